#pragma once

#include "models/CondicaoPagamento.h"
#include "models/FormaPagamento.h"

#include <QWidget>

class AppBar;
class DatabaseHelper;
class QLabel;
class QStackedWidget;
class ReorderableList;

// Sets the display order of payment forms and payment conditions by dragging rows; the first
// of each list is the one suggested when an order starts. A form or condition synchronised for
// several branches shows once. Every drop is saved at once; F5 or the reload button reads the
// lists again.
class ConfigOrdemFormasCondicoesPagamentoPage : public QWidget {
    Q_OBJECT
public:
    explicit ConfigOrdemFormasCondicoesPagamentoPage(DatabaseHelper &database, QWidget *parent = nullptr);

    bool isLoading() const { return loading_; }
    const QList<FormaPagamento> &formas() const { return formas_; }
    const QList<CondicaoPagamento> &condicoes() const { return condicoes_; }

    // Reads both lists again (the page does it once by itself when it opens); loading ends when
    // the read is back.
    void carregar();

signals:
    void backRequested();

private:
    QWidget *buildContent();
    void setLoading(bool loading);
    void mostrarFormas();
    void mostrarCondicoes();
    void persistirFormas();
    void persistirCondicoes();
    void persistir(const std::optional<QList<qint64>> &ids,
                   void (DatabaseHelper::*gravar)(const QList<qint64> &), const QString &mensagem);

    DatabaseHelper &database_;
    bool loading_ = true;
    QList<FormaPagamento> formas_;
    QList<CondicaoPagamento> condicoes_;
    AppBar *appBar_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    ReorderableList *formasList_ = nullptr;
    ReorderableList *condicoesList_ = nullptr;
    QLabel *formasVazias_ = nullptr;
    QLabel *condicoesVazias_ = nullptr;
    QObject *watcher_ = nullptr; // the read under way, if any
};
