#pragma once

#include "models/Cliente.h"
#include "modules/route/controllers/ExecuteRouteDialogs.h"

#include <QDialog>
#include <QList>

#include <optional>

class QToolButton;

// The skipped clients still pending, in a sheet docked at the bottom of the window (60 % of its
// height): a line per client with its letter, names and two actions. A tap on the line looks at
// the client. Closes with the choice made, if any.
class ClientesPuladosSheet : public QDialog {
    Q_OBJECT
public:
    explicit ClientesPuladosSheet(const QList<Cliente> &pulados, QWidget *parent = nullptr);

    const std::optional<EscolhaPulado> &escolha() const { return escolha_; }
    // The line of the n-th client ("puladoLinha"), its buttons "verClienteButton" and
    // "iniciarPedidoButton".
    QWidget *linha(int n) const { return linhas_.value(n); }
    void escolher(EscolhaPulado::Acao acao, qint64 idCliente);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildLinha(const Cliente &cliente);

    QList<QWidget *> linhas_;
    std::optional<EscolhaPulado> escolha_;
};
