#include "modules/sync/services/SyncClientesDadosCompletosApi.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncClientesEnviarEnderecosApi.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "services/DrevantApiService.h"
#include "shared/errors/PayloadTooLargeException.h"
#include "shared/errors/RateLimitException.h"
#include "utils/JsonValues.h"
#include "utils/TestHook.h"

#include <QDebug>

#include <algorithm>
#include <functional>

namespace {

using L = QLatin1StringView;
using J = JsonValues;

const QString kEndpoint = QStringLiteral("clientes/dados-completos-batch");

TestHook<qint64> &antesDeGravar() {
    static TestHook<qint64> hook;
    return hook;
}

// The counters, in the order of the result.
const QStringList &chaves() {
    static const QStringList list{QStringLiteral("emails"),
                                  QStringLiteral("telefones"),
                                  QStringLiteral("enderecos"),
                                  QStringLiteral("fotos"),
                                  QStringLiteral("responsaveis"),
                                  QStringLiteral("formasPagamento"),
                                  QStringLiteral("condicoesPagamento"),
                                  QStringLiteral("tabelasPreco")};
    return list;
}

QString texto(const std::exception &error) {
    return SyncPageLoop::errorText(error);
}

// Runs one entry of an applier in its own savepoint: its failure undoes only its own writes and
// is logged; the merge goes on with the next entry.
void porEntrada(Database &database, const char *tipo, const std::function<void()> &aplicar) {
    try {
        database.transaction(aplicar);
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [SYNC API] Dados completos:" << tipo << "ignorado:" << texto(error);
    }
}

QJsonObject objeto(const QJsonValue &valor, const char *tipo) {
    if (!valor.isObject())
        throw JsonTypeError(QStringLiteral("JSON inesperado: %1 deveria ser objeto, recebido %2")
                                .arg(QLatin1String(tipo), J::typeName(valor)));
    return valor.toObject();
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

QMap<QString, int> SyncClientesDadosCompletosApi::zeros() {
    QMap<QString, int> map;
    for (const QString &k : chaves())
        map.insert(k, 0);
    return map;
}

// ---- Selection and slices ----

QMap<QString, int>
SyncClientesDadosCompletosApi::sincronizarDadosCompletos(DatabaseHelper &db, DrevantApiService &api,
                                                         const QSet<qint64> &idPessoasModificados,
                                                         const Clock &clock) {
    QMap<QString, int> contadores = zeros();
    QList<qint64> idPessoas;
    QMap<qint64, qint64> localPorPessoa;
    try {
        QSet<qint64> selecionados = idPessoasModificados;
        selecionados.unite(_idPessoasComDadosRelacionadosIncompletos(db));
        if (selecionados.isEmpty())
            return contadores;
        for (const Cliente &cliente : db.getAllClientes()) {
            if (!cliente.id || !cliente.idPessoa || !selecionados.contains(*cliente.idPessoa))
                continue;
            idPessoas.append(*cliente.idPessoa);
            localPorPessoa.insert(*cliente.idPessoa, *cliente.id);
        }
    } catch (const RateLimitException &) {
        throw;
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [SYNC API] Dados completos: seleção falhou:" << texto(error);
        return contadores;
    }
    if (idPessoas.isEmpty())
        return contadores;

    for (qsizetype inicio = 0; inicio < idPessoas.size(); inicio += kLote)
        processarLote(db, api, idPessoas.mid(inicio, kLote), localPorPessoa, contadores, clock);
    qDebug().noquote() << "[SYNC API] Dados completos de clientes:" << contadores;
    return contadores;
}

QSet<qint64> SyncClientesDadosCompletosApi::_idPessoasComDadosRelacionadosIncompletos(DatabaseHelper &db) {
    static const QString sql =
        QStringLiteral("SELECT c.id_pessoa FROM clientes c "
                       "WHERE c.id_pessoa IS NOT NULL AND c.id IS NOT NULL AND ("
                       " (TRIM(COALESCE(c.endereco, '')) = '' AND NOT EXISTS "
                       "   (SELECT 1 FROM enderecos_cliente e WHERE e.id_cliente = c.id))"
                       " OR (TRIM(COALESCE(c.email, '')) = '' AND NOT EXISTS "
                       "   (SELECT 1 FROM emails_cliente m WHERE m.id_cliente = c.id))"
                       " OR (TRIM(COALESCE(c.telefone, '')) = '' AND NOT EXISTS "
                       "   (SELECT 1 FROM telefones_cliente t WHERE t.id_cliente = c.id))) "
                       "ORDER BY c.ultima_sincronizacao IS NOT NULL, c.ultima_sincronizacao, c.id LIMIT ?");
    QSet<qint64> ids;
    try {
        const DbTable tabela = db.database()->queryTable(sql, {kMaxIncompletos});
        for (const QVariantList &row : tabela.rows)
            if (row[0].typeId() == QMetaType::LongLong || row[0].typeId() == QMetaType::Int)
                ids.insert(row[0].toLongLong());
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [SYNC API] Dados completos: clientes incompletos ilegíveis:"
                             << texto(error);
        return {};
    }
    return ids;
}

QJsonObject SyncClientesDadosCompletosApi::_bodyBatch(const QList<qint64> &idPessoas) {
    QJsonArray ids;
    for (const qint64 id : idPessoas)
        ids.append(id);
    return QJsonObject{{QStringLiteral("idPessoas"), ids}, {QStringLiteral("includeFotos"), false}};
}

void SyncClientesDadosCompletosApi::processarLote(DatabaseHelper &db, DrevantApiService &api,
                                                  const QList<qint64> &idPessoas,
                                                  const QMap<qint64, qint64> &localPorPessoa,
                                                  QMap<QString, int> &contadores, const Clock &clock) {
    bool reduzir = false;
    try {
        aplicarResposta(db, api.post(kEndpoint, _bodyBatch(idPessoas)), localPorPessoa, contadores, clock);
        return;
    } catch (const RateLimitException &) {
        throw;
    } catch (const PayloadTooLargeException &) {
        reduzir = true;
    } catch (const std::exception &error) {
        const QString mensagem = texto(error);
        if (mensagem.contains(QLatin1String("Payload muito grande")) ||
            mensagem.contains(QLatin1String("PAYLOAD_TOO_LARGE"))) {
            reduzir = true;
        } else if (mensagem.contains(QStringLiteral("Muitas requisições")) ||
                   mensagem.contains(QLatin1String("rate limit")) ||
                   mensagem.contains(QLatin1String("RATE_LIMIT"))) {
            throw RateLimitException::standard(clock);
        } else {
            qWarning().noquote() << "⚠️ [SYNC API] Dados completos: lote ignorado:" << mensagem;
        }
    }
    if (!reduzir)
        return;
    // Every kind of the smaller answers is applied, as for a whole slice: leaving some out would
    // keep those clients' lists stale until the ERP changes them again.
    qDebug().noquote() << "[SYNC API] Dados completos: lote grande demais; em partes de" << kLoteReduzido;
    for (qsizetype inicio = 0; inicio < idPessoas.size(); inicio += kLoteReduzido) {
        try {
            aplicarResposta(db, api.post(kEndpoint, _bodyBatch(idPessoas.mid(inicio, kLoteReduzido))),
                            localPorPessoa, contadores, clock);
        } catch (const std::exception &error) {
            qWarning().noquote() << "⚠️ [SYNC API] Dados completos: parte ignorada:" << texto(error);
        }
    }
}

void SyncClientesDadosCompletosApi::aplicarResposta(DatabaseHelper &db, const QJsonObject &resposta,
                                                    const QMap<qint64, qint64> &localPorPessoa,
                                                    QMap<QString, int> &contadores, const Clock &clock) {
    if (resposta.value(L("success")) != QJsonValue(true))
        return;
    const QJsonValue dataValue = resposta.value(L("data"));
    if (dataValue.isUndefined() || dataValue.isNull())
        return;
    const std::optional<QJsonArray> clientes =
        J::optionalArray(objeto(dataValue, "\"data\""), QStringLiteral("clientes"));
    if (!clientes)
        return;
    for (const QJsonValue &valor : *clientes) {
        const QJsonObject cliente = objeto(valor, "cliente");
        const std::optional<qint64> idPessoa = J::optionalInteger(cliente, QStringLiteral("idPessoaHadrel"));
        if (!idPessoa)
            continue;
        const auto local = localPorPessoa.constFind(*idPessoa);
        if (local == localPorPessoa.constEnd()) {
            qDebug().noquote() << "[SYNC API] Dados completos: cliente" << *idPessoa
                               << "não encontrado localmente";
            continue;
        }
        aplicarCliente(db, *local, cliente, contadores, clock);
    }
}

void SyncClientesDadosCompletosApi::aplicarCliente(DatabaseHelper &db, qint64 idCliente,
                                                   const QJsonObject &cliente, QMap<QString, int> &contadores,
                                                   const Clock &clock) {
    using Lista = std::function<int(const QJsonArray &)>;
    const QList<std::pair<QString, Lista>> listas{
        {QStringLiteral("emails"),
         [&](const QJsonArray &l) { return _processarEmails(db, idCliente, l, clock); }},
        {QStringLiteral("telefones"),
         [&](const QJsonArray &l) { return _processarTelefones(db, idCliente, l, clock); }},
        {QStringLiteral("enderecos"),
         [&](const QJsonArray &l) { return _processarEnderecos(db, idCliente, l, clock); }},
        {QStringLiteral("fotos"),
         [&](const QJsonArray &l) { return _processarFotos(db, idCliente, l, clock); }},
    };
    const QList<std::pair<QString, Lista>> autorizacoes{
        {QStringLiteral("formasPagamento"),
         [&](const QJsonArray &l) { return _processarFormasPagamento(db, idCliente, l); }},
        {QStringLiteral("condicoesPagamento"),
         [&](const QJsonArray &l) { return _processarCondicoesPagamento(db, idCliente, l); }},
        {QStringLiteral("tabelasPreco"),
         [&](const QJsonArray &l) { return _processarTabelasPreco(db, idCliente, l); }},
    };

    // The client's rows are read and written in one transaction: a contact the user saves
    // meanwhile waits and is then seen by the merge, and a failure half-way (after a list's
    // delete, say) leaves the client as it was.
    QMap<QString, int> deste;
    db.database()->transaction([&] {
        for (const auto &[nome, aplicar] : listas)
            if (const std::optional<QJsonArray> lista = J::optionalArray(cliente, nome))
                deste[nome] += aplicar(*lista);
        if (const std::optional<QJsonObject> responsavel =
                J::optionalObject(cliente, QStringLiteral("responsavel")))
            deste[QStringLiteral("responsaveis")] += _processarResponsavel(db, idCliente, *responsavel);
        for (const auto &[nome, aplicar] : autorizacoes)
            if (const std::optional<QJsonArray> lista = J::optionalArray(cliente, nome))
                deste[nome] += aplicar(*lista);
    });
    for (auto it = deste.cbegin(); it != deste.cend(); ++it)
        contadores[it.key()] += it.value();
}

// ---- Photos, responsible person, authorisations ----

int SyncClientesDadosCompletosApi::_processarFotos(DatabaseHelper &db, qint64 idCliente,
                                                   const QJsonArray &fotos, const Clock &clock) {
    const QList<ClienteFoto> locais = db.getClienteFotosByCliente(idCliente);
    int aplicadas = 0;
    for (const QJsonValue &valor : fotos) {
        porEntrada(*db.database(), "foto", [&] {
            const QJsonObject e = objeto(valor, "foto");
            const QJsonValue base64 = e.value(L("foto"));
            if (!base64.isString())
                throw JsonTypeError(QStringLiteral("foto sem texto Base64"));
            // The plain decoder never fails: it skips what is not Base64.
            const auto decodificada = QByteArray::fromBase64Encoding(base64.toString().toLatin1(),
                                                                     QByteArray::AbortOnBase64DecodingErrors);
            if (!decodificada)
                throw JsonTypeError(QStringLiteral("foto com Base64 inválido"));
            if (decodificada.decoded.isEmpty())
                return;
            const std::optional<qint64> idFoto = J::optionalInteger(e, QStringLiteral("idFotoHadrel"));
            const std::optional<bool> padrao = J::optionalBool(e, QStringLiteral("padrao"));
            const QDateTime agora = clock.now();
            std::optional<ClienteFoto> local;
            if (idFoto)
                for (const ClienteFoto &f : locais)
                    if (f.codFoto == idFoto) {
                        local = f;
                        break;
                    }
            if (local) {
                local->foto = decodificada.decoded;
                local->padrao = padrao.value_or(local->padrao);
                local->ultimaSincronizacao = agora;
                local->sincronizado = true;
                db.updateClienteFoto(*local);
            } else {
                db.insertClienteFoto(ClienteFoto{.idCliente = idCliente,
                                                 .codFoto = idFoto,
                                                 .foto = decodificada.decoded,
                                                 .padrao = padrao.value_or(false),
                                                 .dataCriacao = agora,
                                                 .ultimaSincronizacao = agora,
                                                 .sincronizado = true});
            }
            ++aplicadas;
        });
    }
    return aplicadas;
}

int SyncClientesDadosCompletosApi::_processarResponsavel(DatabaseHelper &db, qint64 idCliente,
                                                         const QJsonObject &r) {
    try {
        return db.database()->transaction([&] {
            const std::optional<Responsavel> atual = db.getResponsavelByCliente(idCliente);
            const auto campo = [&](const char *chave) {
                return std::optional<QString>(
                    J::optionalString(r, QString::fromLatin1(chave)).value_or(QString()));
            };
            const Responsavel novo{.id = atual ? atual->id : std::nullopt,
                                   .idCliente = idCliente,
                                   .nome = campo("nome"),
                                   .estadoCivil = campo("estadoCivil"),
                                   .rg = campo("rg"),
                                   .cpf = campo("cpf"),
                                   .endereco = campo("endereco"),
                                   .bairro = campo("bairro"),
                                   .cidade = campo("cidade"),
                                   .uf = campo("uf"),
                                   .cep = campo("cep"),
                                   .numero = campo("numero"),
                                   .ibge = campo("ibge"),
                                   .codPais = campo("codPais")};
            if (atual)
                db.updateResponsavel(novo);
            else
                db.insertResponsavel(novo);
            return 1;
        });
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [SYNC API] Dados completos: responsável ignorado:" << texto(error);
        return 0;
    }
}

int SyncClientesDadosCompletosApi::_processarFormasPagamento(DatabaseHelper &db, qint64 idCliente,
                                                             const QJsonArray &formas) {
    db.deleteClienteFormasPagamento(idCliente);
    int inseridas = 0;
    for (const QJsonValue &valor : formas)
        porEntrada(*db.database(), "forma de pagamento", [&] {
            const QJsonObject e = objeto(valor, "forma de pagamento");
            const std::optional<qint64> id = J::optionalInteger(e, QStringLiteral("idForma"));
            const std::optional<QString> descricao = J::optionalString(e, QStringLiteral("descForma"));
            if (!id || !descricao)
                return;
            db.insertClienteFormaPagamento(idCliente, *id, *descricao);
            ++inseridas;
        });
    return inseridas;
}

int SyncClientesDadosCompletosApi::_processarCondicoesPagamento(DatabaseHelper &db, qint64 idCliente,
                                                                const QJsonArray &condicoes) {
    db.deleteClienteCondicoesPagamento(idCliente);
    int inseridas = 0;
    for (const QJsonValue &valor : condicoes)
        porEntrada(*db.database(), "condição de pagamento", [&] {
            const QJsonObject e = objeto(valor, "condição de pagamento");
            const std::optional<qint64> id = J::optionalInteger(e, QStringLiteral("idCondicao"));
            const std::optional<QString> descricao = J::optionalString(e, QStringLiteral("descCondicao"));
            if (!id || !descricao)
                return;
            db.insertClienteCondicaoPagamento(idCliente, *id, *descricao);
            ++inseridas;
        });
    return inseridas;
}

int SyncClientesDadosCompletosApi::_processarTabelasPreco(DatabaseHelper &db, qint64 idCliente,
                                                          const QJsonArray &tabelas) {
    db.deleteClienteTabelasPreco(idCliente);
    const QList<TabelaPreco> locais = db.getAllTabelasPreco();
    int inseridas = 0;
    for (const QJsonValue &valor : tabelas)
        porEntrada(*db.database(), "tabela de preço", [&] {
            const QJsonObject e = objeto(valor, "tabela de preço");
            J::optionalInteger(e, QStringLiteral("idTabela")); // only its type is checked
            const std::optional<QString> descricao = J::optionalString(e, QStringLiteral("descTabela"));
            const std::optional<QString> codigo = J::optionalString(e, QStringLiteral("codTabela"));
            if (!descricao)
                return;
            const TabelaPreco *achada = nullptr;
            if (codigo && !codigo->isEmpty())
                for (const TabelaPreco &t : locais)
                    if (t.codigo == *codigo) {
                        achada = &t;
                        break;
                    }
            if (!achada)
                for (const TabelaPreco &t : locais)
                    if (t.nome == *descricao) {
                        achada = &t;
                        break;
                    }
            if (!achada || !achada->id)
                return;
            db.insertClienteTabelaPreco(idCliente, *achada->id, *descricao, codigo);
            ++inseridas;
        });
    return inseridas;
}

// ---- Contact merges ----

void SyncClientesDadosCompletosApi::setGanchoAntesDeGravarParaTeste(std::function<void(qint64)> gancho) {
    antesDeGravar().set(std::move(gancho));
}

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

    // The ERP's list is whole: a synchronised address it no longer has is gone there.
    for (const EnderecoCliente &l : db.getEnderecosCliente(idCliente))
        if (l.sincronizado && l.idPesEnd && !recebidos.contains(*l.idPesEnd) && l.id)
            db.deleteEnderecoCliente(*l.id);
    return aplicados;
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
