#pragma once

#include "models/CondicaoPagamento.h"
#include "models/FormaPagamento.h"
#include "screens/ConfigOrdemPage.h"

class QLabel;
class ReorderableList;

// Sets the display order of payment forms and payment conditions by dragging rows; the first
// of each list is the one suggested when an order starts. A form or condition synchronised for
// several branches shows once. Every drop is saved at once; F5 or the reload button reads the
// lists again.
class ConfigOrdemFormasCondicoesPagamentoPage : public ConfigOrdemPage {
    Q_OBJECT
public:
    explicit ConfigOrdemFormasCondicoesPagamentoPage(DatabaseHelper &database, QWidget *parent = nullptr);

    const QList<FormaPagamento> &formas() const { return formas_; }
    const QList<CondicaoPagamento> &condicoes() const { return condicoes_; }

    // Reads both lists again (the page does it once by itself when it opens); loading ends when
    // the read is back.
    void carregar() override;

private:
    QWidget *buildContent();
    void mostrarFormas();
    void mostrarCondicoes();

    QList<FormaPagamento> formas_;
    QList<CondicaoPagamento> condicoes_;
    QWidget *content_ = nullptr;
    ReorderableList *formasList_ = nullptr;
    ReorderableList *condicoesList_ = nullptr;
    QLabel *formasVazias_ = nullptr;
    QLabel *condicoesVazias_ = nullptr;
    QObject *watcher_ = nullptr; // the read under way, if any
};
