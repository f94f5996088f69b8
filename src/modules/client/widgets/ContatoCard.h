#pragma once

#include "models/TipoMotivo.h"

#include <QFrame>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QToolButton;

// The chrome every contact card of the client form wears (phones, e-mails, addresses): the card
// frame and its header, with the entry's icon, its title (and a line under it where the card has
// one), the button that makes the entry the default, the star of the default entry and the
// remove button, repainted whenever the palette changes. The card fills in the rest.
class ContatoCard : public QFrame {
    Q_OBJECT
public:
    std::function<void()> onRemover;
    std::function<void()> onDefinirPadrao;

protected:
    // How the header shows the default entry.
    enum class Estilo {
        // In the card's first row; the default entry has a filled star of its own beside the
        // button and its title in the primary colour, bold.
        linha,
        // In a box of its own (the card's `cabecalho()`), tinted by the card; the button's own
        // star fills on the default entry.
        caixa,
    };

    ContatoCard(Estilo estilo, const QString &nomeTitulo, const QString &dicaRemover, QWidget *parent);

    // The header's row: icon, title over `sobTitulo` (none: the title alone), then the buttons.
    // With Estilo::caixa it is the layout of cabecalho().
    QHBoxLayout *montarCabecalho(QWidget *sobTitulo);
    // Which of the header's buttons and marks show.
    void mostrarCabecalho(bool padrao, bool podeRemover, bool podeDefinirPadrao);
    // Repaints the header for the entry's default flag, with the entry's icon.
    void pintarCabecalho(bool padrao, const QIcon &icone);

    // Why the entry as last sent waits, in its kind's words before the reason ("Recusado pelo
    // servidor: “…”", in red): shown while the entry waits to be sent with a reason, hidden
    // otherwise. The card places `recusa()` under its header.
    void mostrarRecusa(bool sincronizado, const std::optional<QString> &erroEnvio,
                       const std::optional<TipoMotivo> &erroTipo);
    QLabel *recusa() const { return recusa_; }

    // Called on every palette change (also while the card is still being built or torn down,
    // hence not pure).
    virtual void refreshLook() {}
    void changeEvent(QEvent *event) override;

    QFrame *cabecalho() const { return cabecalho_; }
    QLabel *titulo() const { return title_; }
    QToolButton *definirPadraoButton() const { return definirPadrao_; }
    QToolButton *removerButton() const { return remover_; }

private:
    Estilo estilo_;
    QFrame *cabecalho_ = nullptr;
    QLabel *icon_;
    QLabel *title_;
    QToolButton *definirPadrao_;
    QLabel *estrelaPadrao_ = nullptr;
    QToolButton *remover_;
    QLabel *recusa_;
};
