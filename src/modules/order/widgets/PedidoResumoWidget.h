#pragma once

#include "modules/order/PedidoCalculosHelper.h"

#include <QHash>
#include <QWidget>

class QLabel;

// The totals of the order, line by line: subtotal, item and order discounts and increases, the
// larger of the two totals, the expenses and the total (PedidoCalculosHelper::calcularResumo).
// Each line is a child named "resumo_<key>" holding the labels "rotulo" and "valor"; keys:
// subtotal, descontoItens, descontoPedido, acrescimoItens, acrescimoPedido, totalDescontos,
// totalAcrescimos, frete, seguro, outrasDespesas, total.
class PedidoResumoWidget : public QWidget {
    Q_OBJECT
public:
    explicit PedidoResumoWidget(QWidget *parent = nullptr);

    void atualizar(const QList<PedidoItem> &itens, const PedidoCalculosHelper::AjustesPedido &ajustes);

    // What a line shows, for tests and screenshots; empty for a hidden line.
    QString valor(const QString &linha) const;

private:
    struct Linha {
        QWidget *widget = nullptr;
        QLabel *valor = nullptr;
    };
    void adicionarLinha(const QString &chave, const QString &rotulo, const QString &estiloValor,
                        bool grande = false);
    void mostrar(const QString &chave, bool visivel, const QString &texto);

    QHash<QString, Linha> linhas_;
};
