#pragma once

#include "models/PedidoHistorico.h"
#include "utils/WorkerTask.h"
#include "widgets/ThemedIcon.h"

#include <QColor>
#include <QList>
#include <QWidget>

class DatabaseHelper;
class QStackedLayout;
class QVBoxLayout;

// "Histórico de Alterações": the change log of one stored order, newest first, one expandable
// entry per change (kind, origin, who, when, and the field's old and new values). Every text is
// shown as stored, as plain text. F5 and the reload button read it again; a failed read keeps
// what was shown. Nothing here changes data.
class PedidoHistoricoPage : public QWidget {
    Q_OBJECT
public:
    struct Aparencia {
        IconPainter icone;
        QColor cor;
    };
    // The icon and colour of a kind of change (compared exactly; others get the information mark).
    static Aparencia aparenciaTipo(const QString &tipo);
    // "hadrel" (a change made in the ERP) purple, any other origin blue.
    static QColor corOrigem(const QString &origem);

    PedidoHistoricoPage(DatabaseHelper &database, qint64 idPedido,
                        worker::Executor executor = worker::defaultExecutor(), QWidget *parent = nullptr);

    void carregar();
    const QList<PedidoHistorico> &historico() const { return historico_; }
    bool carregando() const { return carregando_; }

signals:
    void backRequested();

private:
    void mostrar();
    QWidget *entrada(const PedidoHistorico &linha, int indice);

    DatabaseHelper &database_;
    qint64 idPedido_;
    worker::Executor executor_;
    QList<PedidoHistorico> historico_;
    bool carregando_ = true;
    QStackedLayout *estados_ = nullptr;
    QVBoxLayout *listaLayout_ = nullptr;
    QList<QWidget *> entradas_;
};
