#pragma once

#include "models/Loja.h"
#include "models/Usuario.h"
#include "models/Vendedor.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Clock;
class DatabaseHelper;
class PreferenceStore;

// Who is logged in, whether that user is the maker's staff, and which seller and store the
// screens work for. Made once by the application root and kept for the whole run.
//
// The chosen seller and store are remembered in the preference store under keys scoped by the
// tenant company and the login ("loja_selecionada_id.<cnpj digits>.<login>"), so that another
// company or another login on the same machine keeps its own choice. Every operation notifies
// `changed()` exactly once at its end (carregarVendedorELoja not after a failure); none of them
// throws: database and preference failures are logged and leave the state as far as it got.
class AppStateProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kVendedorKey = "vendedor_selecionado_id";
    static constexpr const char *kLojaKey = "loja_selecionada_id";
    static constexpr const char *kNomeNaoIdentificado = "Nao identificado";

    explicit AppStateProvider(PreferenceStore &preferences, DatabaseHelper &database, Clock &clock,
                              QObject *parent = nullptr);
    // The process-wide preference store, database and clock.
    explicit AppStateProvider(QObject *parent = nullptr);

    const std::optional<Vendedor> &vendedor() const { return vendedor_; }
    const std::optional<Loja> &loja() const { return loja_; }
    const std::optional<Usuario> &usuario() const { return usuario_; }
    bool isStaff() const { return isStaff_; }

    // Sets the user and the staff flag, then clears or looks up the user's seller. Without a
    // staff flag, a user with the same login keeps the previous flag and another login gets
    // false. Logging out (no user) keeps the store and the remembered ids.
    void setUsuarioLogado(const std::optional<Usuario> &usuario, std::optional<bool> isStaff = std::nullopt);
    // Restores seller and store from the preferences, selects the tenant's only store, and
    // looks up the user's own seller again.
    void carregarVendedorELoja();
    void setLoja(const std::optional<Loja> &loja);
    // Staff may take any seller; anyone else only a seller of their own ERP person.
    void setVendedor(const std::optional<Vendedor> &vendedor);
    // Seller's name, else the user's name, else the login; never an e-mail address.
    QString nomeVendedorExibicao() const;

    // Runs `action` and, only when it returns, forgets the selected seller and store (memory
    // and remembered ids). The keys are taken before the action, since a replaced database no
    // longer knows the tenant they were scoped by. The action's exception reaches the caller.
    void limparSelecoesApos(const std::function<void()> &action);

    // The key of `baseKey` for the current tenant and login (the bare key without either).
    QString chaveEscopada(const QString &baseKey) const;

signals:
    void changed();

private:
    QString escopo() const;
    void buscarVendedorPorUsuario(const Usuario &usuario);
    std::optional<Vendedor> criarVendedorDoUsuarioHadrel(const Usuario &usuario);
    bool vendedorPertenceAoUsuarioLogado(const std::optional<Vendedor> &vendedor) const;
    void salvarSelecoes();
    void salvarLoja();
    void limparLoja();
    void limparVendedor();
    void removerChaves(const QString &baseKey);

    PreferenceStore &preferences_;
    DatabaseHelper &database_;
    Clock &clock_;
    std::optional<Vendedor> vendedor_;
    std::optional<Loja> loja_;
    std::optional<Usuario> usuario_;
    bool isStaff_ = false;
};
