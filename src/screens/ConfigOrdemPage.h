#pragma once

#include <QList>
#include <QWidget>

#include <optional>

class DatabaseHelper;
class QStackedWidget;

// What the screens that order a synchronised list by dragging share: the app bar over a stack
// whose first page is the busy indicator, the introduction that heads the lists, the rows' keys
// and code lines, and the save that follows every drop.
class ConfigOrdemPage : public QWidget {
    Q_OBJECT
public:
    bool isLoading() const { return loading_; }

    // Reads the lists again; loading ends when the read is back.
    virtual void carregar() = 0;

signals:
    void backRequested();

protected:
    ConfigOrdemPage(DatabaseHelper &database, const QString &titulo, QWidget *parent);

    // The stack under the app bar; page 0 is the busy indicator.
    QStackedWidget *stack() const { return stack_; }
    // Shows the busy indicator until mostrarConteudo shows `pagina`, one of the stack's pages.
    void mostrarCarregando();
    void mostrarConteudo(QWidget *pagina);
    // The introduction above the lists, with the reload button (F5's twin) at its side when asked.
    QWidget *introducao(const QString &texto, bool recarregar, QWidget *parent);

    // A row's stable name: prefix, local id ("null" without one) and position.
    static QString chave(const char *prefixo, const std::optional<qint64> &id, int posicao);
    // "Código: X" for a code with more than blanks; empty otherwise.
    static QString linhaCodigo(const std::optional<QString> &codigo);

    // Writes the shown order by local ids, and says so; without ids (a row has no local id)
    // nothing is written and nothing is said. A failed write says why and reads the lists again,
    // so that what is stored shows.
    void gravarOrdem(const std::optional<QList<qint64>> &ids,
                     void (DatabaseHelper::*gravar)(const QList<qint64> &), const QString &mensagem);

    DatabaseHelper &database_;

private:
    bool loading_ = true;
    QStackedWidget *stack_ = nullptr;
};
