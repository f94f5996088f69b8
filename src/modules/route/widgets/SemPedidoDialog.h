#pragma once

#include "models/Cliente.h"
#include "modules/route/controllers/ExecuteRouteDialogs.h"
#include "modules/route/widgets/RouteDialog.h"

#include <QList>

class QPlainTextEdit;
class QPushButton;

// "Sem Pedido": the justification of a visit without an order, one of the usual ones as a chip
// or typed. A chip empties the field; typing replaces the chip; emptying the field keeps a
// chip's label but drops typed text.
class SemPedidoDialog : public RouteDialog {
    Q_OBJECT
public:
    static const QStringList &justificativasPadrao();

    explicit SemPedidoDialog(const Cliente &cliente, QWidget *parent = nullptr);

    // The chip of `rotulo` (objectName "chip_<index>"), the text field ("justificativaEdit").
    QPushButton *chip(const QString &rotulo) const;
    QPlainTextEdit *campo() const { return campo_; }
    QString selecao() const { return selecao_; }
    // What "Confirmar" answers: the selection, else the trimmed text, else none.
    RespostaSemPedido resposta() const;

private:
    void escolherChip(const QString &rotulo, bool escolhido);
    void textoEditado();
    void atualizarChips();

    QString selecao_;
    QList<QPushButton *> chips_;
    QPlainTextEdit *campo_;
    bool atualizando_ = false;
};
