#pragma once

#include "models/TabelaPreco.h"

#include <QWidget>

class AppBar;
class DatabaseHelper;
class QLabel;
class QStackedWidget;
class ReorderableList;

// Sets the display order of the price tables by dragging rows; the first is suggested when an
// order starts and the client has no single table of its own. Every drop is saved at once.
class ConfigOrdemTabelasPrecoPage : public QWidget {
    Q_OBJECT
public:
    explicit ConfigOrdemTabelasPrecoPage(DatabaseHelper &database, QWidget *parent = nullptr);

    bool isLoading() const { return loading_; }
    const QList<TabelaPreco> &tabelas() const { return tabelas_; }
    void carregar();

signals:
    void backRequested();

private:
    void setLoading(bool loading);
    void mostrar();
    void persistirOrdem();

    DatabaseHelper &database_;
    bool loading_ = true;
    QList<TabelaPreco> tabelas_;
    QStackedWidget *stack_ = nullptr;
    ReorderableList *list_ = nullptr;
    QWidget *listPage_ = nullptr;
    QWidget *emptyPage_ = nullptr;
};
