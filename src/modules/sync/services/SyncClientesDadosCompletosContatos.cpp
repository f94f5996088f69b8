// The contact merges of the complete-data batch: a client's addresses, phones and e-mails as
// the ERP lists them, merged into the local rows without overwriting a contact the device still
// has to send. The three kinds share one merge; what differs (how an entry is read, what makes
// two contacts the same, which fields an update takes) is a small set of rules per kind.

#include "modules/sync/services/SyncClientesDadosCompletosApi.h"

#include "database/Database.h"
#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncClientesEnviarEnderecosApi.h"
#include "utils/JsonValues.h"
#include "utils/TestHook.h"

#include <algorithm>
#include <utility>

namespace {

using J = JsonValues;
using L = QLatin1StringView;

TestHook<qint64> &antesDeGravar() {
    static TestHook<qint64> hook;
    return hook;
}

// Texts the merges compare as the upload sends them: trimmed, nothing and empty alike.
QString aparado(const std::optional<QString> &valor) {
    return valor ? valor->trimmed() : QString();
}

// A field the entry gives must equal the local one; one it leaves out keeps the local value in
// an update, so it counts as equal.
template <typename T> bool igualOuAusente(const std::optional<T> &entrada, const std::optional<T> &local) {
    return !entrada || entrada == local;
}
bool textoIgualOuAusente(const std::optional<QString> &entrada, const std::optional<QString> &local) {
    return !entrada || aparado(entrada) == aparado(local);
}
bool padraoIgualOuAusente(const std::optional<bool> &entrada, bool local) {
    return !entrada || *entrada == local;
}

// Fills an ERP id the row lacks; answers whether it did.
bool preencher(std::optional<qint64> &local, const std::optional<qint64> &entrada) {
    if (local || !entrada)
        return false;
    local = entrada;
    return true;
}

template <typename T> void seDado(std::optional<T> &local, const std::optional<T> &entrada) {
    if (entrada)
        local = entrada;
}

// ---- Addresses ----

struct EnderecoEntrada {
    std::optional<qint64> idPesEnd{}, codPesEnd{}, idTipoEnd{};
    std::optional<QString> descTipoEndereco{}, endereco{}, numero{}, complemento{}, bairro{}, cidade{}, uf{},
        cep{}, ibge{}, codPais{}, pontoReferencia{};
    std::optional<bool> padrao{};
};

// The address key the upload matches with, so both sides agree on what is the same address.
QString chaveLocal(const EnderecoCliente &e) {
    return SyncClientesEnviarEnderecosApi::_chaveEndereco(e);
}

struct RegrasEnderecos {
    using Linha = EnderecoCliente;
    using Entrada = EnderecoEntrada;
    static constexpr const char *kTipo = "endereço";

    // The ERP ids the answer lists, also of entries that fail after their id was read: the
    // removal after the merge spares them.
    QSet<qint64> recebidos;
    // No address is added while one of the client's waits for upload: the pending one may be
    // this very address, sent with its answer lost and edited since. One the server refused is
    // not there (a refusal stores nothing), so it holds nothing back: it waits, as it is, for
    // the seller's correction, which may take long.
    bool haPendente = false;
    bool tinhaEnderecos = false;

    void lidos(qint64, const QList<Linha> &locais) {
        tinhaEnderecos = !locais.isEmpty();
        haPendente = std::any_of(locais.cbegin(), locais.cend(), [](const Linha &e) {
            return !e.sincronizado && e.erroEnvio.value_or(QString()).isEmpty();
        });
    }
    std::optional<Entrada> ler(const QJsonObject &e) {
        const std::optional<qint64> idPesEnd = J::optionalInteger(e, L("idPesEndHadrel"));
        if (!idPesEnd)
            return std::nullopt; // an address is known by its ERP id only
        recebidos.insert(*idPesEnd);
        return Entrada{
            .idPesEnd = idPesEnd,
            .codPesEnd = J::optionalInteger(e, L("codPesEnd")),
            .idTipoEnd = J::optionalInteger(e, L("idTipoEnd")),
            .descTipoEndereco = J::optionalString(e, L("descTipoEndereco")),
            .endereco = J::optionalString(e, L("endereco")),
            .numero = J::optionalString(e, L("numero")),
            .complemento = J::optionalString(e, L("complemento")),
            .bairro = J::optionalString(e, L("bairro")),
            .cidade = J::optionalString(e, L("cidade")),
            .uf = J::optionalString(e, L("uf")),
            .cep = J::optionalString(e, L("cep")),
            .ibge = J::optionalString(e, L("ibge")),
            .codPais = J::optionalString(e, L("codPais")),
            .pontoReferencia = J::optionalString(e, L("pontoReferencia")),
            .padrao = J::optionalBool(e, L("padrao")),
        };
    }
    bool podeInserir() const { return !haPendente; }

    // The ERP id and code, in the row and in the entry.
    static constexpr auto kId = std::pair{&Linha::idPesEnd, &Entrada::idPesEnd};
    static constexpr auto kCodigo = std::pair{&Linha::codPesEnd, &Entrada::codPesEnd};
    static QString chave(const Linha &l) { return chaveLocal(l); }
    // The five parts of the key are texts (or absent) once read, so the key of a row holding
    // them is the entry's own.
    static QString chave(const Entrada &e) { return chaveLocal(nova(0, e)); }
    // Every field the address upload sends (the ERP ids aside) is what the entry says.
    static bool igual(const Linha &l, const Entrada &e) {
        return igualOuAusente(e.codPesEnd, l.codPesEnd) && igualOuAusente(e.idTipoEnd, l.idTipoEnd) &&
               textoIgualOuAusente(e.descTipoEndereco, l.descTipoEndereco) &&
               textoIgualOuAusente(e.endereco, l.endereco) && textoIgualOuAusente(e.numero, l.numero) &&
               textoIgualOuAusente(e.complemento, l.complemento) && textoIgualOuAusente(e.bairro, l.bairro) &&
               textoIgualOuAusente(e.cidade, l.cidade) && textoIgualOuAusente(e.uf, l.uf) &&
               textoIgualOuAusente(e.cep, l.cep) && textoIgualOuAusente(e.ibge, l.ibge) &&
               textoIgualOuAusente(e.codPais, l.codPais) &&
               textoIgualOuAusente(e.pontoReferencia, l.pontoReferencia) &&
               padraoIgualOuAusente(e.padrao, l.padrao);
    }
    static Linha nova(qint64 idCliente, const Entrada &e) {
        return Linha{.idCliente = idCliente,
                     .idPesEnd = e.idPesEnd,
                     .codPesEnd = e.codPesEnd,
                     .idTipoEnd = e.idTipoEnd,
                     .descTipoEndereco = e.descTipoEndereco,
                     .endereco = e.endereco,
                     .numero = e.numero,
                     .complemento = e.complemento,
                     .bairro = e.bairro,
                     .cidade = e.cidade,
                     .uf = e.uf,
                     .cep = e.cep,
                     .ibge = e.ibge,
                     .codPais = e.codPais,
                     .pontoReferencia = e.pontoReferencia,
                     .padrao = e.padrao.value_or(false)};
    }
    static void atualizar(Linha &l, const Entrada &e) {
        l.idPesEnd = e.idPesEnd;
        seDado(l.codPesEnd, e.codPesEnd);
        seDado(l.idTipoEnd, e.idTipoEnd);
        seDado(l.descTipoEndereco, e.descTipoEndereco);
        seDado(l.endereco, e.endereco);
        seDado(l.numero, e.numero);
        seDado(l.complemento, e.complemento);
        seDado(l.bairro, e.bairro);
        seDado(l.cidade, e.cidade);
        seDado(l.uf, e.uf);
        seDado(l.cep, e.cep);
        seDado(l.ibge, e.ibge);
        seDado(l.codPais, e.codPais);
        seDado(l.pontoReferencia, e.pontoReferencia);
        l.padrao = e.padrao.value_or(l.padrao);
    }
    static void gravar(DatabaseHelper &db, const Linha &l, const Clock &clock) {
        db.updateEnderecoCliente(l, clock);
    }
};

// ---- Phones ----

struct TelefoneEntrada {
    QString telefone; // trimmed
    std::optional<qint64> idTelefone, codTelefone, idTipoTelefone;
    std::optional<QString> descTipoTelefone, observacao;
    std::optional<bool> padrao;
};

struct RegrasTelefones {
    using Linha = TelefoneCliente;
    using Entrada = TelefoneEntrada;
    static constexpr const char *kTipo = "telefone";

    static void lidos(qint64 idCliente, const QList<Linha> &) { antesDeGravar()(idCliente); }
    static std::optional<Entrada> ler(const QJsonObject &e) {
        const std::optional<QString> telefone = J::optionalString(e, L("telefone"));
        if (!telefone || telefone->trimmed().isEmpty())
            return std::nullopt;
        return Entrada{
            .telefone = telefone->trimmed(),
            .idTelefone = J::optionalInteger(e, L("idTelefoneHadrel")),
            .codTelefone = J::optionalInteger(e, L("codTelefone")),
            .idTipoTelefone = J::optionalInteger(e, L("idTipoTelefone")),
            .descTipoTelefone = J::optionalString(e, L("descTipoTelefone")),
            .observacao = J::optionalString(e, L("observacao")),
            .padrao = J::optionalBool(e, L("padrao")),
        };
    }
    // Unlike addresses, a pending phone holds no new one back.
    static bool podeInserir() { return true; }

    static constexpr auto kId = std::pair{&Linha::idTelefone, &Entrada::idTelefone};
    static constexpr auto kCodigo = std::pair{&Linha::codTelefone, &Entrada::codTelefone};
    static QString chave(const Linha &l) {
        return SyncClientesDadosCompletosApi::_normalizarTelefone(l.telefone);
    }
    static QString chave(const Entrada &e) {
        return SyncClientesDadosCompletosApi::_normalizarTelefone(e.telefone);
    }
    static bool igual(const Linha &l, const Entrada &e) {
        return e.telefone == l.telefone.trimmed() && igualOuAusente(e.codTelefone, l.codTelefone) &&
               igualOuAusente(e.idTipoTelefone, l.idTipoTelefone) &&
               textoIgualOuAusente(e.descTipoTelefone, l.descTipoTelefone) &&
               textoIgualOuAusente(e.observacao, l.observacao) && padraoIgualOuAusente(e.padrao, l.padrao);
    }
    static Linha nova(qint64 idCliente, const Entrada &e) {
        return Linha{.idCliente = idCliente,
                     .idTelefone = e.idTelefone,
                     .codTelefone = e.codTelefone,
                     .idTipoTelefone = e.idTipoTelefone,
                     .descTipoTelefone = e.descTipoTelefone,
                     .telefone = e.telefone,
                     .padrao = e.padrao.value_or(false),
                     .observacao = e.observacao};
    }
    static void atualizar(Linha &l, const Entrada &e) {
        seDado(l.idTelefone, e.idTelefone);
        seDado(l.codTelefone, e.codTelefone);
        seDado(l.idTipoTelefone, e.idTipoTelefone);
        seDado(l.descTipoTelefone, e.descTipoTelefone);
        seDado(l.observacao, e.observacao);
        l.padrao = e.padrao.value_or(l.padrao);
        l.telefone = e.telefone;
    }
    static void gravar(DatabaseHelper &db, const Linha &l, const Clock &) { db.updateTelefoneCliente(l); }
};

// ---- E-mails ----

struct EmailEntrada {
    QString email; // trimmed
    std::optional<qint64> idEmail, codEmail;
    std::optional<bool> padrao;
};

struct RegrasEmails {
    using Linha = EmailCliente;
    using Entrada = EmailEntrada;
    static constexpr const char *kTipo = "e-mail";

    static void lidos(qint64, const QList<Linha> &) {}
    static std::optional<Entrada> ler(const QJsonObject &e) {
        const std::optional<QString> email = J::optionalString(e, L("email"));
        if (!email || email->trimmed().isEmpty())
            return std::nullopt;
        return Entrada{
            .email = email->trimmed(),
            .idEmail = J::optionalInteger(e, L("idEmailHadrel")),
            .codEmail = J::optionalInteger(e, L("codEmail")),
            .padrao = J::optionalBool(e, L("padrao")),
        };
    }
    static bool podeInserir() { return true; }

    static constexpr auto kId = std::pair{&Linha::idEmail, &Entrada::idEmail};
    static constexpr auto kCodigo = std::pair{&Linha::codEmail, &Entrada::codEmail};
    static QString chave(const Linha &l) { return l.email.trimmed().toLower(); }
    static QString chave(const Entrada &e) { return e.email.toLower(); }
    static bool igual(const Linha &l, const Entrada &e) {
        return e.email == l.email.trimmed() && igualOuAusente(e.codEmail, l.codEmail) &&
               padraoIgualOuAusente(e.padrao, l.padrao);
    }
    static Linha nova(qint64 idCliente, const Entrada &e) {
        return Linha{.idCliente = idCliente,
                     .idEmail = e.idEmail,
                     .codEmail = e.codEmail,
                     .email = e.email,
                     .padrao = e.padrao.value_or(false)};
    }
    static void atualizar(Linha &l, const Entrada &e) {
        seDado(l.idEmail, e.idEmail);
        seDado(l.codEmail, e.codEmail);
        l.email = e.email;
        l.padrao = e.padrao.value_or(l.padrao);
    }
    static void gravar(DatabaseHelper &db, const Linha &l, const Clock &clock) {
        db.updateEmailCliente(l, clock);
    }
};

// The first local row that is the same contact by value; a key of nothing matches nothing.
template <typename Linha, typename Chave>
std::optional<Linha> porChave(const QList<Linha> &locais, const QString &alvo, Chave chave) {
    if (alvo.isEmpty())
        return std::nullopt;
    for (const Linha &local : locais)
        if (chave(local) == alvo)
            return local;
    return std::nullopt;
}

} // namespace

// ---- The shared merge ----

template <typename Regras>
int SyncClientesDadosCompletosApi::mesclarContatos(DatabaseHelper &db, qint64 idCliente,
                                                   const QJsonArray &entradas,
                                                   const QList<typename Regras::Linha> &locais,
                                                   const Clock &clock, Regras &regras, Novas &novas) {
    using Linha = typename Regras::Linha;
    // Matching works on the rows as they were before the merge: rows it writes are not matched
    // again by a later entry.
    regras.lidos(idCliente, locais);
    Database &database = *db.database();
    int aplicados = 0;
    for (const QJsonValue &valor : entradas) {
        porEntrada(database, Regras::kTipo, [&] {
            const auto e = regras.ler(objeto(valor, Regras::kTipo));
            if (!e)
                return;
            std::optional<Linha> local;
            if (const std::optional<qint64> &id = (*e).*Regras::kId.second)
                for (const Linha &l : locais)
                    if (l.*Regras::kId.first == id) {
                        local = l;
                        break;
                    }
            // The key costs more than the lookup it serves: none is made for a client without rows.
            if (!local && !locais.isEmpty())
                local = porChave(locais, Regras::chave(*e), [](const Linha &l) { return Regras::chave(l); });
            const QDateTime agora = clock.now();

            if (!local) {
                if (!regras.podeInserir())
                    return;
                Linha nova = Regras::nova(idCliente, *e);
                nova.dataCriacao = agora;
                nova.ultimaSincronizacao = agora;
                nova.sincronizado = true;
                novas.inserir(nova);
                ++aplicados;
                return;
            }

            Linha linha = *local;
            if (!local->sincronizado) {
                if (Regras::chave(*local) != Regras::chave(*e))
                    return; // the local edit wins
                if (!Regras::igual(*local, *e)) {
                    // Same contact, other details: the edit still has to reach the ERP; it only
                    // learns the ERP's ids, so the upload updates instead of adding.
                    const bool id = preencher(linha.*Regras::kId.first, (*e).*Regras::kId.second);
                    const bool codigo = preencher(linha.*Regras::kCodigo.first, (*e).*Regras::kCodigo.second);
                    if (!id && !codigo)
                        return;
                    novas.antesDe(Linha::schema().table());
                    Regras::gravar(db, linha, clock);
                    ++aplicados;
                    return;
                }
            }
            Regras::atualizar(linha, *e);
            linha.ultimaSincronizacao = agora;
            linha.sincronizado = true;
            // The table's new rows go in first, so that this write meets them as it would have.
            novas.antesDe(Linha::schema().table());
            Regras::gravar(db, linha, clock);
            ++aplicados;
        });
    }
    return aplicados;
}

QString SyncClientesDadosCompletosApi::_normalizarTelefone(const QString &telefone) {
    QString digitos;
    for (const QChar c : telefone)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos.append(c);
    return digitos;
}

int SyncClientesDadosCompletosApi::_processarEnderecos(DatabaseHelper &db, qint64 idCliente,
                                                       const QJsonArray &enderecos,
                                                       const QList<EnderecoCliente> &locais,
                                                       const Clock &clock, Novas &novas) {
    RegrasEnderecos regras;
    const int aplicados = mesclarContatos(db, idCliente, enderecos, locais, clock, regras, novas);
    // The ERP's list is whole: a synchronised address it no longer has is gone there. A client
    // that had no address before the merge has only those of this list, each under an ERP id
    // it gave.
    if (!regras.tinhaEnderecos)
        return aplicados;
    novas.antesDe(EnderecoCliente::schema().table());
    for (const EnderecoCliente &l : db.getEnderecosCliente(idCliente))
        if (l.sincronizado && l.idPesEnd && !regras.recebidos.contains(*l.idPesEnd) && l.id)
            db.deleteEnderecoCliente(*l.id);
    return aplicados;
}

void SyncClientesDadosCompletosApi::setGanchoAntesDeGravarParaTeste(std::function<void(qint64)> gancho) {
    antesDeGravar().set(std::move(gancho));
}

int SyncClientesDadosCompletosApi::_processarTelefones(DatabaseHelper &db, qint64 idCliente,
                                                       const QJsonArray &telefones,
                                                       const QList<TelefoneCliente> &locais,
                                                       const Clock &clock, Novas &novas) {
    RegrasTelefones regras;
    return mesclarContatos(db, idCliente, telefones, locais, clock, regras, novas);
}

int SyncClientesDadosCompletosApi::_processarEmails(DatabaseHelper &db, qint64 idCliente,
                                                    const QJsonArray &emails,
                                                    const QList<EmailCliente> &locais, const Clock &clock,
                                                    Novas &novas) {
    RegrasEmails regras;
    return mesclarContatos(db, idCliente, emails, locais, clock, regras, novas);
}
