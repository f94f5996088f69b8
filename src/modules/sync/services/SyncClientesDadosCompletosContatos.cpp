// The contact merges of the complete-data batch: a client's addresses, phones and e-mails as
// the ERP lists them, merged into the local rows without overwriting a contact the device still
// has to send.

#include "modules/sync/services/SyncClientesDadosCompletosApi.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncClientesEnviarEnderecosApi.h"
#include "utils/JsonValues.h"
#include "utils/TestHook.h"

#include <algorithm>

namespace {

using J = JsonValues;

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

// ---- Answer entries, read with strict types ----

struct EnderecoEntrada {
    qint64 idPesEnd = 0;
    QString chave;
    std::optional<qint64> codPesEnd, idTipoEnd;
    std::optional<QString> descTipoEndereco, endereco, numero, complemento, bairro, cidade, uf, cep, ibge,
        codPais, pontoReferencia;
    std::optional<bool> padrao;
};

EnderecoEntrada lerEndereco(const QJsonObject &e, qint64 idPesEnd) {
    EnderecoEntrada r;
    r.idPesEnd = idPesEnd;
    r.chave = SyncClientesEnviarEnderecosApi::_chaveEnderecoMap(e);
    r.codPesEnd = J::optionalInteger(e, QStringLiteral("codPesEnd"));
    r.idTipoEnd = J::optionalInteger(e, QStringLiteral("idTipoEnd"));
    r.descTipoEndereco = J::optionalString(e, QStringLiteral("descTipoEndereco"));
    r.endereco = J::optionalString(e, QStringLiteral("endereco"));
    r.numero = J::optionalString(e, QStringLiteral("numero"));
    r.complemento = J::optionalString(e, QStringLiteral("complemento"));
    r.bairro = J::optionalString(e, QStringLiteral("bairro"));
    r.cidade = J::optionalString(e, QStringLiteral("cidade"));
    r.uf = J::optionalString(e, QStringLiteral("uf"));
    r.cep = J::optionalString(e, QStringLiteral("cep"));
    r.ibge = J::optionalString(e, QStringLiteral("ibge"));
    r.codPais = J::optionalString(e, QStringLiteral("codPais"));
    r.pontoReferencia = J::optionalString(e, QStringLiteral("pontoReferencia"));
    r.padrao = J::optionalBool(e, QStringLiteral("padrao"));
    return r;
}

// The address key the upload matches with, so both sides agree on what is the same address.
QString chaveLocal(const EnderecoCliente &e) {
    return SyncClientesEnviarEnderecosApi::_chaveEndereco(e);
}

// Every field the address upload sends (the ERP ids aside) is what the entry says.
bool enderecoIgual(const EnderecoCliente &l, const EnderecoEntrada &e) {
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

struct TelefoneEntrada {
    QString telefone; // trimmed
    std::optional<qint64> idTelefone, codTelefone, idTipoTelefone;
    std::optional<QString> descTipoTelefone, observacao;
    std::optional<bool> padrao;
};

bool telefoneIgual(const TelefoneCliente &l, const TelefoneEntrada &e) {
    return e.telefone == l.telefone.trimmed() && igualOuAusente(e.codTelefone, l.codTelefone) &&
           igualOuAusente(e.idTipoTelefone, l.idTipoTelefone) &&
           textoIgualOuAusente(e.descTipoTelefone, l.descTipoTelefone) &&
           textoIgualOuAusente(e.observacao, l.observacao) && padraoIgualOuAusente(e.padrao, l.padrao);
}

struct EmailEntrada {
    QString email; // trimmed
    std::optional<qint64> idEmail, codEmail;
    std::optional<bool> padrao;
};

bool emailIgual(const EmailCliente &l, const EmailEntrada &e) {
    return e.email == l.email.trimmed() && igualOuAusente(e.codEmail, l.codEmail) &&
           padraoIgualOuAusente(e.padrao, l.padrao);
}

} // namespace

// ---- Contact merges ----

QString SyncClientesDadosCompletosApi::_normalizarTelefone(const QString &telefone) {
    QString digitos;
    for (const QChar c : telefone)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos.append(c);
    return digitos;
}

std::optional<EnderecoCliente>
SyncClientesDadosCompletosApi::_buscarEnderecoPorDados(const QList<EnderecoCliente> &locais,
                                                       const QJsonObject &entrada) {
    const QString alvo = SyncClientesEnviarEnderecosApi::_chaveEnderecoMap(entrada);
    if (alvo.isEmpty())
        return std::nullopt;
    for (const EnderecoCliente &local : locais)
        if (chaveLocal(local) == alvo)
            return local;
    return std::nullopt;
}

std::optional<TelefoneCliente>
SyncClientesDadosCompletosApi::_buscarTelefonePorValor(const QList<TelefoneCliente> &locais,
                                                       const QString &telefone) {
    const QString digitos = _normalizarTelefone(telefone);
    if (digitos.isEmpty())
        return std::nullopt;
    for (const TelefoneCliente &local : locais)
        if (_normalizarTelefone(local.telefone) == digitos)
            return local;
    return std::nullopt;
}

std::optional<EmailCliente>
SyncClientesDadosCompletosApi::_buscarEmailPorValor(const QList<EmailCliente> &locais, const QString &email) {
    const QString alvo = email.trimmed().toLower();
    for (const EmailCliente &local : locais)
        if (local.email.trimmed().toLower() == alvo)
            return local;
    return std::nullopt;
}

int SyncClientesDadosCompletosApi::_processarEnderecos(DatabaseHelper &db, qint64 idCliente,
                                                       const QJsonArray &enderecos, const Clock &clock) {
    const QList<EnderecoCliente> locais = db.getEnderecosCliente(idCliente);
    const bool haPendente =
        std::any_of(locais.cbegin(), locais.cend(), [](const EnderecoCliente &e) { return !e.sincronizado; });
    QSet<qint64> recebidos;
    int aplicados = 0;
    for (const QJsonValue &valor : enderecos) {
        porEntrada(*db.database(), "endereço", [&] {
            const QJsonObject json = objeto(valor, "endereço");
            const std::optional<qint64> idPesEnd = J::optionalInteger(json, QStringLiteral("idPesEndHadrel"));
            if (!idPesEnd)
                return;
            recebidos.insert(*idPesEnd);
            const EnderecoEntrada e = lerEndereco(json, *idPesEnd);
            const QDateTime agora = clock.now();

            std::optional<EnderecoCliente> local;
            for (const EnderecoCliente &l : locais)
                if (l.idPesEnd == *idPesEnd) {
                    local = l;
                    break;
                }
            if (!local)
                local = _buscarEnderecoPorDados(locais, json);

            if (!local) {
                // No address is added while one of the client's waits for upload: the pending one
                // may be this very address, edited.
                if (haPendente)
                    return;
                db.insertEnderecoCliente(EnderecoCliente{.idCliente = idCliente,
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
                                                         .padrao = e.padrao.value_or(false),
                                                         .dataCriacao = agora,
                                                         .ultimaSincronizacao = agora,
                                                         .sincronizado = true},
                                         clock);
                ++aplicados;
                return;
            }

            EnderecoCliente linha = *local;
            if (!local->sincronizado) {
                if (chaveLocal(*local) != e.chave)
                    return; // the local edit wins
                if (!enderecoIgual(*local, e)) {
                    // Same address, other details: the edit still has to reach the ERP; it only
                    // learns the ERP's ids, so the upload updates instead of adding.
                    const bool id = preencher(linha.idPesEnd, e.idPesEnd);
                    const bool codigo = preencher(linha.codPesEnd, e.codPesEnd);
                    if (!id && !codigo)
                        return;
                    db.updateEnderecoCliente(linha, clock);
                    ++aplicados;
                    return;
                }
            }
            linha.idPesEnd = e.idPesEnd;
            seDado(linha.codPesEnd, e.codPesEnd);
            seDado(linha.idTipoEnd, e.idTipoEnd);
            seDado(linha.descTipoEndereco, e.descTipoEndereco);
            seDado(linha.endereco, e.endereco);
            seDado(linha.numero, e.numero);
            seDado(linha.complemento, e.complemento);
            seDado(linha.bairro, e.bairro);
            seDado(linha.cidade, e.cidade);
            seDado(linha.uf, e.uf);
            seDado(linha.cep, e.cep);
            seDado(linha.ibge, e.ibge);
            seDado(linha.codPais, e.codPais);
            seDado(linha.pontoReferencia, e.pontoReferencia);
            linha.padrao = e.padrao.value_or(linha.padrao);
            linha.ultimaSincronizacao = agora;
            linha.sincronizado = true;
            db.updateEnderecoCliente(linha, clock);
            ++aplicados;
        });
    }

    // The ERP's list is whole: a synchronised address it no longer has is gone there. A client
    // that had no address has only those of this list, each under an ERP id it gave.
    if (locais.isEmpty())
        return aplicados;
    for (const EnderecoCliente &l : db.getEnderecosCliente(idCliente))
        if (l.sincronizado && l.idPesEnd && !recebidos.contains(*l.idPesEnd) && l.id)
            db.deleteEnderecoCliente(*l.id);
    return aplicados;
}

void SyncClientesDadosCompletosApi::setGanchoAntesDeGravarParaTeste(std::function<void(qint64)> gancho) {
    antesDeGravar().set(std::move(gancho));
}

int SyncClientesDadosCompletosApi::_processarTelefones(DatabaseHelper &db, qint64 idCliente,
                                                       const QJsonArray &telefones, const Clock &clock) {
    const QList<TelefoneCliente> locais = db.getTelefonesCliente(idCliente);
    antesDeGravar()(idCliente);
    int aplicados = 0;
    for (const QJsonValue &valor : telefones) {
        porEntrada(*db.database(), "telefone", [&] {
            const QJsonObject json = objeto(valor, "telefone");
            const std::optional<QString> bruto = J::optionalString(json, QStringLiteral("telefone"));
            if (!bruto || bruto->trimmed().isEmpty())
                return;
            const TelefoneEntrada e{
                .telefone = bruto->trimmed(),
                .idTelefone = J::optionalInteger(json, QStringLiteral("idTelefoneHadrel")),
                .codTelefone = J::optionalInteger(json, QStringLiteral("codTelefone")),
                .idTipoTelefone = J::optionalInteger(json, QStringLiteral("idTipoTelefone")),
                .descTipoTelefone = J::optionalString(json, QStringLiteral("descTipoTelefone")),
                .observacao = J::optionalString(json, QStringLiteral("observacao")),
                .padrao = J::optionalBool(json, QStringLiteral("padrao")),
            };
            const QDateTime agora = clock.now();

            std::optional<TelefoneCliente> local;
            if (e.idTelefone)
                for (const TelefoneCliente &l : locais)
                    if (l.idTelefone == e.idTelefone) {
                        local = l;
                        break;
                    }
            if (!local)
                local = _buscarTelefonePorValor(locais, e.telefone);

            if (!local) {
                db.insertTelefoneCliente(TelefoneCliente{.idCliente = idCliente,
                                                         .idTelefone = e.idTelefone,
                                                         .codTelefone = e.codTelefone,
                                                         .idTipoTelefone = e.idTipoTelefone,
                                                         .descTipoTelefone = e.descTipoTelefone,
                                                         .telefone = e.telefone,
                                                         .padrao = e.padrao.value_or(false),
                                                         .observacao = e.observacao,
                                                         .dataCriacao = agora,
                                                         .ultimaSincronizacao = agora,
                                                         .sincronizado = true},
                                         clock);
                ++aplicados;
                return;
            }

            TelefoneCliente linha = *local;
            if (!local->sincronizado) {
                if (_normalizarTelefone(local->telefone) != _normalizarTelefone(e.telefone))
                    return;
                if (!telefoneIgual(*local, e)) {
                    const bool id = preencher(linha.idTelefone, e.idTelefone);
                    const bool codigo = preencher(linha.codTelefone, e.codTelefone);
                    if (!id && !codigo)
                        return;
                    db.updateTelefoneCliente(linha);
                    ++aplicados;
                    return;
                }
            }
            seDado(linha.idTelefone, e.idTelefone);
            seDado(linha.codTelefone, e.codTelefone);
            seDado(linha.idTipoTelefone, e.idTipoTelefone);
            seDado(linha.descTipoTelefone, e.descTipoTelefone);
            seDado(linha.observacao, e.observacao);
            linha.padrao = e.padrao.value_or(linha.padrao);
            linha.telefone = e.telefone;
            linha.ultimaSincronizacao = agora;
            linha.sincronizado = true;
            db.updateTelefoneCliente(linha);
            ++aplicados;
        });
    }
    return aplicados;
}

int SyncClientesDadosCompletosApi::_processarEmails(DatabaseHelper &db, qint64 idCliente,
                                                    const QJsonArray &emails, const Clock &clock) {
    const QList<EmailCliente> locais = db.getEmailsCliente(idCliente);
    int aplicados = 0;
    for (const QJsonValue &valor : emails) {
        porEntrada(*db.database(), "e-mail", [&] {
            const QJsonObject json = objeto(valor, "e-mail");
            const std::optional<QString> bruto = J::optionalString(json, QStringLiteral("email"));
            if (!bruto || bruto->trimmed().isEmpty())
                return;
            const EmailEntrada e{
                .email = bruto->trimmed(),
                .idEmail = J::optionalInteger(json, QStringLiteral("idEmailHadrel")),
                .codEmail = J::optionalInteger(json, QStringLiteral("codEmail")),
                .padrao = J::optionalBool(json, QStringLiteral("padrao")),
            };
            const QDateTime agora = clock.now();

            std::optional<EmailCliente> local;
            if (e.idEmail)
                for (const EmailCliente &l : locais)
                    if (l.idEmail == e.idEmail) {
                        local = l;
                        break;
                    }
            if (!local)
                local = _buscarEmailPorValor(locais, e.email);

            if (!local) {
                db.insertEmailCliente(EmailCliente{.idCliente = idCliente,
                                                   .idEmail = e.idEmail,
                                                   .codEmail = e.codEmail,
                                                   .email = e.email,
                                                   .padrao = e.padrao.value_or(false),
                                                   .dataCriacao = agora,
                                                   .ultimaSincronizacao = agora,
                                                   .sincronizado = true},
                                      clock);
                ++aplicados;
                return;
            }

            EmailCliente linha = *local;
            if (!local->sincronizado) {
                if (local->email.trimmed().toLower() != e.email.toLower())
                    return;
                if (!emailIgual(*local, e)) {
                    const bool id = preencher(linha.idEmail, e.idEmail);
                    const bool codigo = preencher(linha.codEmail, e.codEmail);
                    if (!id && !codigo)
                        return;
                    db.updateEmailCliente(linha, clock);
                    ++aplicados;
                    return;
                }
            }
            seDado(linha.idEmail, e.idEmail);
            seDado(linha.codEmail, e.codEmail);
            linha.email = e.email;
            linha.padrao = e.padrao.value_or(linha.padrao);
            linha.ultimaSincronizacao = agora;
            linha.sincronizado = true;
            db.updateEmailCliente(linha, clock);
            ++aplicados;
        });
    }
    return aplicados;
}
