#pragma once

#include "models/TabelaPreco.h"
#include "screens/ConfigOrdemPage.h"

class ReorderableList;

// Sets the display order of the price tables by dragging rows; the first is suggested when an
// order starts and the client has no single table of its own. Every drop is saved at once.
class ConfigOrdemTabelasPrecoPage : public ConfigOrdemPage {
    Q_OBJECT
public:
    explicit ConfigOrdemTabelasPrecoPage(DatabaseHelper &database, QWidget *parent = nullptr);

    const QList<TabelaPreco> &tabelas() const { return tabelas_; }
    void carregar() override;

private:
    void mostrar();

    QList<TabelaPreco> tabelas_;
    ReorderableList *list_ = nullptr;
    QWidget *listPage_ = nullptr;
    QWidget *emptyPage_ = nullptr;
};
