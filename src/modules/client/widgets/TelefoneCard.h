#pragma once

#include "models/TelefoneCliente.h"
#include "models/TipoTelefone.h"

#include "modules/client/widgets/ContatoCard.h"

class QComboBox;
class QLabel;
class QLineEdit;

// One phone of the client's phone section: its type, the number in the on-screen mask and an
// optional note. Every edit hands the phone on with the digits alone; the card writes nothing.
class TelefoneCard : public ContatoCard {
    Q_OBJECT
public:
    explicit TelefoneCard(QWidget *parent = nullptr);

    // Shows the phone at the card's position. With preencher, the fields take its stored number
    // and note (another phone now sits at this position); otherwise the fields keep what the
    // user typed. Nothing is handed on.
    void mostrar(const TelefoneCliente &telefone, const QList<TipoTelefone> &tipos, bool podeRemover,
                 bool podeDefinirPadrao, bool preencher);

    std::function<void(const TelefoneCliente &)> onChanged;

protected:
    void refreshLook() override;

private:
    void numeroEditado(const QString &texto);
    void lembrarCursor();
    void salvarTelefone();
    void tipoEscolhido(int index);

    TelefoneCliente telefone_;
    QLabel *tipoDescricao_;
    QWidget *tipoBox_;
    QComboBox *tipo_;
    QLabel *tiposInfo_;
    QLineEdit *numero_;
    QLineEdit *observacao_;
    // The number field as it was before the edit under way, for the mask's cursor rule.
    QString textoAnterior_;
    int cursorAnterior_ = 0;
};
