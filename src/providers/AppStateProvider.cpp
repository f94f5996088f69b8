/*
 * Keeps the logged-in user, the staff flag and the chosen seller and shop, and remembers the last
 * two by id in the preferences. The keys carry tenant and login, so one user's choices stay apart
 * from another's. A user who is not staff is tied to the seller of their own person, which is
 * found, corrected or created in the database. Set the user before carregarVendedorELoja, since
 * the keys and the ownership check depend on it. Operations announce their result through
 * changed() after state and preferences are settled.
 */
#include "providers/AppStateProvider.h"

#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "platform/PreferenceStore.h"

#include <QDebug>

#include <exception>

namespace {

QString texto(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

// A name worth showing: trimmed, not empty, and not an e-mail address.
std::optional<QString> textoValidoParaNome(const QString &value) {
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('@')))
        return std::nullopt;
    return trimmed;
}

QString loginDe(const std::optional<Usuario> &usuario) {
    return usuario ? usuario->usuario : QString();
}

} // namespace

AppStateProvider::AppStateProvider(PreferenceStore &preferences, DatabaseHelper &database, Clock &clock,
                                   QObject *parent)
    : QObject(parent)
    , preferences_(preferences)
    , database_(database)
    , clock_(clock) {}

AppStateProvider::AppStateProvider(QObject *parent)
    : AppStateProvider(PreferenceStore::instance(), DatabaseHelper::instance(), Clock::system(), parent) {}

// ---- Keys

QString AppStateProvider::escopo() const {
    // With tenant "123" and login " Ana " the scope is "123.ana". A missing part is left out, and
    // with neither the scope is empty. Lower case lets a login typed differently find the same
    // keys. The tenant comes from the database, so the callers here run this inside a try.
    QStringList partes;
    const std::optional<QString> cnpj = database_.getTenantCnpjAtual();
    if (cnpj && !cnpj->isEmpty())
        partes << *cnpj;
    if (usuario_) {
        const QString login = usuario_->usuario.trimmed().toLower();
        if (!login.isEmpty())
            partes << login;
    }
    return partes.join(QLatin1Char('.'));
}

QString AppStateProvider::chaveEscopada(const QString &baseKey) const {
    const QString scope = escopo();
    // An empty scope gives back the bare key itself, so code that deletes the bare key after
    // writing must first make sure that the two differ.
    return scope.isEmpty() ? baseKey : baseKey + QLatin1Char('.') + scope;
}

void AppStateProvider::removerChaves(const QString &baseKey) {
    // The bare key goes too, so that no unscoped value outlives the scoped one.
    preferences_.remove(chaveEscopada(baseKey));
    preferences_.remove(baseKey);
}

// ---- Operations

void AppStateProvider::setUsuarioLogado(const std::optional<Usuario> &usuario, std::optional<bool> isStaff) {
    // Compared before usuario_ is overwritten. When isStaff is not given, the same login keeps the
    // flag it had, while another login starts without it.
    const bool mesmoLogin = loginDe(usuario_) == loginDe(usuario);
    usuario_ = usuario;
    if (!usuario_)
        isStaff_ = false;
    else if (isStaff)
        isStaff_ = *isStaff;
    else if (!mesmoLogin)
        isStaff_ = false;

    if (!usuario_) {
        // The remembered ids stay, so the same user finds them again at the next login.
        vendedor_.reset();
    } else if (isStaff_) {
        // Staff are not tied to a seller, so a login starts with none. usuario_ already holds the
        // new user, so the key removed is that user's.
        vendedor_.reset();
        limparVendedor();
    } else {
        buscarVendedorPorUsuario(*usuario_);
    }
    emit changed();
}

void AppStateProvider::carregarVendedorELoja() {
    try {
        const QString chaveVendedor = chaveEscopada(QString::fromLatin1(kVendedorKey));
        const QString chaveLoja = chaveEscopada(QString::fromLatin1(kLojaKey));
        const std::optional<qint64> vendedorId = preferences_.getInt(chaveVendedor);
        const std::optional<qint64> lojaId = preferences_.getInt(chaveLoja);

        if (isStaff_) {
            vendedor_.reset();
            preferences_.remove(chaveVendedor);
        } else if (vendedorId) {
            std::optional<Vendedor> lido = database_.getVendedor(*vendedorId);
            // A remembered seller counts only while its row exists and matches the user's person.
            // Otherwise its id is forgotten, and the next load does not try it again.
            vendedor_ = vendedorPertenceAoUsuarioLogado(lido) ? lido : std::nullopt;
            if (!vendedor_)
                preferences_.remove(chaveVendedor);
        }

        if (lojaId) {
            loja_ = database_.getLoja(*lojaId, true);
            if (!loja_)
                preferences_.remove(chaveLoja);
        }

        // Only a sole shop is picked unasked. With none, or with two or more, loja_ stays empty
        // until setLoja is called.
        if (!loja_) {
            const QList<Loja> lojas = database_.getAllLojas();
            if (lojas.size() == 1) {
                loja_ = lojas.first();
                salvarLoja();
                qInfo().noquote() << "🏬 [APP STATE] Loja unica selecionada automaticamente: " + loja_->nome;
            }
        }

        // Runs last, so the seller found through the user's person replaces the remembered one.
        // The shop is settled by then, and a successful lookup saves both ids together.
        if (!isStaff_ && usuario_)
            buscarVendedorPorUsuario(*usuario_);
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [APP STATE] Erro ao carregar selecoes: " + texto(e);
        return;
    }
    emit changed();
}

void AppStateProvider::setLoja(const std::optional<Loja> &loja) {
    loja_ = loja;
    if (loja_)
        salvarLoja();
    else
        limparLoja();
    emit changed();
}

void AppStateProvider::setVendedor(const std::optional<Vendedor> &vendedor) {
    // Staff may choose any seller, other users only one that passes the ownership check. A refused
    // seller does not leave the former choice standing: both the selection and its remembered id
    // are cleared.
    if (isStaff_ || vendedorPertenceAoUsuarioLogado(vendedor)) {
        vendedor_ = vendedor;
        salvarSelecoes();
    } else {
        vendedor_.reset();
        limparVendedor();
    }
    emit changed();
}

QString AppStateProvider::nomeVendedorExibicao() const {
    // The first usable name wins. With a seller named " ", a user named "ana@x" and the login
    // "ana", the result is "ana"; if the login were "ana@x" as well, the fixed fallback would be
    // shown.
    for (const std::optional<QString> &candidato :
         {vendedor_ ? textoValidoParaNome(vendedor_->nome) : std::nullopt,
          usuario_ ? textoValidoParaNome(usuario_->nome) : std::nullopt,
          usuario_ ? textoValidoParaNome(usuario_->usuario) : std::nullopt}) {
        if (candidato)
            return *candidato;
    }
    return QString::fromLatin1(kNomeNaoIdentificado);
}

void AppStateProvider::limparSelecoesApos(const std::function<void()> &action) {
    // The keys are named before action runs, so they belong to the tenant and user in force at the
    // call, whatever action changes.
    QStringList chaves = {QString::fromLatin1(kVendedorKey), QString::fromLatin1(kLojaKey)};
    try {
        chaves << chaveEscopada(chaves.at(0)) << chaveEscopada(chaves.at(1));
    } catch (const std::exception &e) {
        // Without the tenant the scoped keys cannot be named; the bare ones still go.
        qWarning().noquote() << "⚠️ [APP STATE] Erro ao limpar vendedor: " + texto(e);
    }
    // If action throws, the exception goes to the caller and the selections stay untouched, in
    // memory and in the preferences.
    action();
    vendedor_.reset();
    loja_.reset();
    try {
        for (const QString &chave : std::as_const(chaves))
            preferences_.remove(chave);
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [APP STATE] Erro ao limpar loja: " + texto(e);
    }
    emit changed();
}

// ---- Seller lookup

void AppStateProvider::buscarVendedorPorUsuario(const Usuario &usuario) {
    try {
        // Without a person id there is nothing to match a seller by, so the selection is emptied
        // instead of guessed from the name.
        if (!usuario.idPessoa) {
            vendedor_.reset();
            limparVendedor();
            qInfo().noquote() << QStringLiteral(
                                     "ℹ️ [APP STATE] Usuario %1 sem idPessoa do Hadrel; vendedor nao "
                                     "sera selecionado.")
                                     .arg(usuario.usuario);
            return;
        }
        const qint64 idPessoa = *usuario.idPessoa;
        const QString codigoPessoa = QString::number(idPessoa);

        // The search goes from the strongest link to the weakest: the person id, then a matching
        // code, and only then a new row.
        std::optional<Vendedor> vendedor = database_.getVendedorByPessoa(idPessoa);
        if (!vendedor) {
            // A row found by code is only taken when no other person owns it: renaming another
            // person's seller would hand this user that person's orders.
            for (const Vendedor &candidato : database_.getAllVendedores()) {
                // For person 42, a row with code " 42 " and no idPessoa is taken, while the same
                // code under person 7 is passed over.
                if (candidato.codigo && candidato.codigo->trimmed() == codigoPessoa &&
                    (!candidato.idPessoa || *candidato.idPessoa == idPessoa)) {
                    vendedor = candidato;
                    break;
                }
            }
        }
        if (!vendedor)
            vendedor = criarVendedorDoUsuarioHadrel(usuario);
        if (!vendedor || !vendedor->id) {
            vendedor_.reset();
            limparVendedor();
            qInfo().noquote() << QStringLiteral(
                                     "ℹ️ [APP STATE] Nenhum vendedor encontrado com idPessoa Hadrel %1 "
                                     "para o usuario %2.")
                                     .arg(codigoPessoa, usuario.usuario);
            return;
        }

        const std::optional<QString> nomeUsuario = textoValidoParaNome(usuario.nome);
        const std::optional<QString> nomeVendedor = textoValidoParaNome(vendedor->nome);
        // Only letter case is forgiven: "João" against "JOAO" is a real correction.
        const bool nomesDiferem =
            nomeUsuario && (!nomeVendedor || nomeUsuario->toLower() != nomeVendedor->toLower());
        // A row without a person is claimed even when the names agree. For person 42 and user
        // "Ana", a row "ana" with code "42" gets idPessoa 42 and keeps its name. A code already
        // present is never replaced.
        if (!vendedor->idPessoa || nomesDiferem) {
            Vendedor corrigido = *vendedor;
            corrigido.idPessoa = idPessoa;
            if (nomesDiferem)
                corrigido.nome = *nomeUsuario;
            if (!corrigido.codigo || corrigido.codigo->isEmpty())
                corrigido.codigo = codigoPessoa;
            corrigido.ultimaSincronizacao = clock_.now();
            database_.updateVendedor(corrigido);
            vendedor = corrigido;
        }
        vendedor_ = vendedor;
        salvarSelecoes();
    } catch (const std::exception &e) {
        // After a failure no seller is selected, but the remembered id stays in the preferences,
        // unlike in the not-found cases above.
        vendedor_.reset();
        qWarning().noquote() << "⚠️ [APP STATE] Erro ao buscar vendedor por usuario: " + texto(e);
    }
}

std::optional<Vendedor> AppStateProvider::criarVendedorDoUsuarioHadrel(const Usuario &usuario) {
    if (!usuario.idPessoa)
        return std::nullopt;
    QString nome;
    // The name in the local user table comes before the one passed in, and the login stands in
    // when both are blank.
    const std::optional<Usuario> local = database_.getUsuarioByUsuario(usuario.usuario);
    if (local && !local->nome.trimmed().isEmpty())
        nome = local->nome;
    else
        nome = usuario.nome;
    nome = nome.trimmed();
    if (nome.isEmpty())
        nome = usuario.usuario;

    const QDateTime agora = clock_.now();
    Vendedor vendedor{
        .idPessoa = usuario.idPessoa,
        .nome = nome,
        .codigo = QString::number(*usuario.idPessoa),
        .dataCriacao = agora,
        .ultimaSincronizacao = agora,
    };
    // The caller treats a seller without an id as not found, so the new row's id must be filled in
    // before returning.
    vendedor.id = database_.insertVendedor(vendedor);
    qInfo().noquote() << QStringLiteral(
                             "🧑‍💼 [APP STATE] Vendedor local criado a partir do usuario Hadrel %1 "
                             "(idPessoa: %2).")
                             .arg(usuario.usuario)
                             .arg(*usuario.idPessoa);
    return vendedor;
}

bool AppStateProvider::vendedorPertenceAoUsuarioLogado(const std::optional<Vendedor> &vendedor) const {
    // With no seller, or no person id to compare with, there is nothing to contradict, so the
    // answer is true.
    if (!vendedor || !usuario_ || !usuario_->idPessoa)
        return true;
    std::optional<qint64> pessoa = vendedor->idPessoa;
    // The code stands in only when the seller has no person id. For person 42, " 42 " matches;
    // "A42" is not a number and leaves pessoa empty, which counts as not belonging.
    if (!pessoa && vendedor->codigo) {
        bool ok = false;
        const qint64 codigo = vendedor->codigo->trimmed().toLongLong(&ok);
        if (ok)
            pessoa = codigo;
    }
    return pessoa && *pessoa == *usuario_->idPessoa;
}

// ---- Remembered ids

void AppStateProvider::salvarSelecoes() {
    try {
        // When the scope is empty, the scoped keys are the bare ones, and the cleanup below would
        // erase the ids just written.
        const bool escopado = !escopo().isEmpty();
        const QString chaveVendedor = chaveEscopada(QString::fromLatin1(kVendedorKey));
        if (vendedor_ && vendedor_->id)
            preferences_.setInt(chaveVendedor, *vendedor_->id);
        else
            preferences_.remove(chaveVendedor);
        // An absent shop leaves its scoped key alone, whereas an absent seller has its key
        // removed; forgetting the shop is left to limparLoja and salvarLoja.
        if (loja_ && loja_->id)
            preferences_.setInt(chaveEscopada(QString::fromLatin1(kLojaKey)), *loja_->id);
        if (escopado) {
            preferences_.remove(QString::fromLatin1(kVendedorKey));
            preferences_.remove(QString::fromLatin1(kLojaKey));
        }
    } catch (const std::exception &e) {
        // A failed save is only logged: the selection in memory stands and holds until the process
        // ends or it is changed.
        qWarning().noquote() << "⚠️ [APP STATE] Erro ao salvar selecoes: " + texto(e);
    }
}

void AppStateProvider::salvarLoja() {
    try {
        const QString chave = chaveEscopada(QString::fromLatin1(kLojaKey));
        if (loja_ && loja_->id)
            preferences_.setInt(chave, *loja_->id);
        else
            preferences_.remove(chave);
        // Equal keys mean that there is no scope, and removing the bare key would then undo the
        // save.
        if (chave != QLatin1String(kLojaKey))
            preferences_.remove(QString::fromLatin1(kLojaKey));
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [APP STATE] Erro ao salvar loja: " + texto(e);
    }
}

void AppStateProvider::limparLoja() {
    try {
        removerChaves(QString::fromLatin1(kLojaKey));
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [APP STATE] Erro ao limpar loja: " + texto(e);
    }
}

void AppStateProvider::limparVendedor() {
    // The failure ends here, so callers go on to emit changed() with the seller already cleared in
    // memory.
    try {
        removerChaves(QString::fromLatin1(kVendedorKey));
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [APP STATE] Erro ao limpar vendedor: " + texto(e);
    }
}
