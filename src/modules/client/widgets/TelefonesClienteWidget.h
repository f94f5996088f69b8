#pragma once

#include "models/TelefoneCliente.h"
#include "models/TipoTelefone.h"
#include "modules/client/widgets/CartoesComPadrao.h"
#include "modules/client/widgets/SecaoContatosCliente.h"
#include "modules/client/widgets/TelefoneCard.h"

#include <functional>
#include <optional>

class DatabaseHelper;

// The phones section of the client form: the client's phones one card at a time, with their
// types, the phone mask and the default-phone rule (one default, always first, never removed
// while it is the only phone). Hands the whole working list to the form after every change;
// writes nothing (the form's save does).
class TelefonesClienteWidget : public SecaoContatosCliente {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const QList<TelefoneCliente> &)>;

    // codFilial: the selected store's branch code (the form passes 1 without one). telefones: the
    // form's list, none when it holds no phone.
    TelefonesClienteWidget(std::optional<qint64> idCliente, qint64 codFilial,
                           const std::optional<QList<TelefoneCliente>> &telefones, OnChanged onChanged,
                           QWidget *parent = nullptr, DatabaseHelper *database = nullptr);

    // The form's list after a rebuild; taken over only when it is another list (other length, or
    // another row by local or ERP id at some position).
    void setTelefones(const std::optional<QList<TelefoneCliente>> &telefones) { cartoes_.receber(telefones); }

    QList<TelefoneCliente> telefones() const { return cartoes_.valores(); }
    QList<TipoTelefone> tiposTelefone() const { return tiposTelefone_; }

protected:
    void adicionar() override { cartoes_.adicionarNovo(idCliente_); }

private:
    void carregarTiposTelefone();

    std::optional<qint64> idCliente_;
    qint64 codFilial_;
    OnChanged onChanged_;
    DatabaseHelper &database_;
    QList<TipoTelefone> tiposTelefone_;
    CartoesComPadrao<TelefoneCliente, TelefoneCard> cartoes_;
};
