#pragma once

#include "models/Cliente.h"

#include <QDialog>

class ClientesBuscaModel;
class DatabaseHelper;
class QLabel;
class QLineEdit;
class QListView;
class QStackedLayout;
class QToolButton;

// The client search of the order form (buscaClienteSheet): a resizable sheet, 70 % of the
// window's height (between 40 % and 95 %), with the search field focused, "Fechar", and the
// clients that match the text on every keystroke. Rows are painted on demand, so a photo is read
// only when its row comes into view. A click on a row emits `clienteSelecionado` and closes.
class BuscaClienteSheet : public QDialog {
    Q_OBJECT
public:
    BuscaClienteSheet(const QList<Cliente> &clientes, DatabaseHelper &database, QWidget *parent = nullptr);

    // The rows on show, in order.
    QList<Cliente> resultado() const;
    // The photo reads made so far (the rows that were painted).
    int leiturasDeFoto() const;

signals:
    void clienteSelecionado(const Cliente &cliente);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void filtrar();

    ClientesBuscaModel *model_;
    QLineEdit *busca_;
    QListView *lista_;
    QLabel *vazio_;
    QStackedLayout *estados_;
};
