#include "modules/sync/services/SyncClientesEnviarApi.h"

#include "database/DatabaseHelper.h"
#include "models/TipoMotivo.h"
#include "modules/sync/services/SyncRecusas.h"
#include "services/DrevantApiService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PayloadTooLargeException.h"
#include "shared/errors/PlainError.h"
#include "shared/errors/RateLimitException.h"
#include "utils/ErrorText.h"
#include "utils/JsonValues.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QSet>

namespace {

using Api = SyncClientesEnviarApi;
using L = QLatin1StringView;

const QString kClientes = QStringLiteral("clientes");
const QString kErroDesconhecido = QStringLiteral("Erro desconhecido");
const QString kErroPendente = QStringLiteral("Erro desconhecido ao atualizar cliente pendente");

// The server refusing the client in an answer (status 2xx, "success" not true); the text is
// stored as it is, without the "Exception: " of raised errors.
class Recusa : public RecusaDoServidor {
public:
    using RecusaDoServidor::RecusaDoServidor;
};

// An answer that says nothing usable about the client (a search without its list): the client
// waits for the next run. Its text is stored as it is too.
class RespostaInvalida : public std::runtime_error {
public:
    explicit RespostaInvalida(const QString &texto)
        : std::runtime_error(texto.toStdString())
        , texto_(texto) {}
    QString texto() const { return texto_; }

private:
    QString texto_;
};

QString textoFalha(const std::exception &e) {
    if (const auto *recusa = dynamic_cast<const Recusa *>(&e))
        return recusa->message();
    if (const auto *invalida = dynamic_cast<const RespostaInvalida *>(&e))
        return invalida->texto();
    if (const auto *rate = dynamic_cast<const RateLimitException *>(&e))
        return QStringLiteral("Exception: ") + rate->mensagem();
    if (const auto *reauth = dynamic_cast<const DrevantReauthRequiredException *>(&e))
        return QStringLiteral("Exception: ") + reauth->message();
    if (const auto *grande = dynamic_cast<const PayloadTooLargeException *>(&e))
        return QStringLiteral("Exception: ") + grande->message();
    return errorText(e);
}

bool sucesso(const QJsonObject &answer) {
    return answer.value(L("success")) == QJsonValue(true);
}

std::optional<QString> mensagemServidor(const QJsonObject &answer) {
    const QJsonValue message = answer.value(L("error")).toObject().value(L("message"));
    if (!message.isString() || message.toString().isEmpty())
        return std::nullopt;
    return message.toString();
}

QString digitos(const std::optional<QString> &texto) {
    QString d;
    if (texto)
        for (const QChar c : *texto)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                d.append(c);
    return d;
}

QJsonValue texto(const std::optional<QString> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue inteiro(const std::optional<qint64> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QString caminho(qint64 id) {
    return kClientes + QLatin1Char('/') + QString::number(id);
}

std::optional<qint64> idPessoaDe(const QJsonObject &record) {
    return JsonValues::lenientInt(
        JsonValues::firstPresent(record, {L("idPessoaHadrel"), L("id_pessoa_hadrel")}));
}

// A document of a search record: absent, or text.
QString documentoDe(const QJsonObject &record, L key) {
    const QJsonValue value = record.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw JsonTypeError(QStringLiteral("JSON inesperado: \"%1\" deveria ser texto, recebido %2")
                                .arg(key, JsonValues::typeName(value)));
    return digitos(value.toString());
}

// The records of a search answer. Only a clean answer ("success" true, "data" an object whose
// "clientes" is a list of objects) tells what the server holds; anything else throws: a new
// client is not created after an answer that might have hidden it, and a changed client is not
// taken for one the ERP no longer has.
QList<QJsonObject> registrosDaBusca(const QJsonObject &answer) {
    if (!sucesso(answer))
        throw Recusa(mensagemServidor(answer).value_or(kErroDesconhecido));
    const QJsonValue data = answer.value(L("data"));
    const QJsonValue lista = data.toObject().value(L("clientes"));
    if (!data.isObject() || !lista.isArray())
        throw RespostaInvalida(mensagemServidor(answer).value_or(kErroDesconhecido));
    QList<QJsonObject> registros;
    for (const QJsonValue &item : lista.toArray()) {
        if (!item.isObject())
            throw JsonTypeError(
                QStringLiteral("JSON inesperado: cliente da busca deveria ser objeto, recebido %1")
                    .arg(JsonValues::typeName(item)));
        registros.append(item.toObject());
    }
    return registros;
}

// ---- Write-backs ----

// The row as its body was built. A result is written whole only while the row still reads so.
struct Envio {
    Cliente cliente;
    QVariantMap linha;
};

Envio envioDe(const Cliente &cliente) {
    return {cliente, cliente.toMap()};
}

// Sent: the ERP id, and, when the row is unchanged, synchronised with no error. A row saved
// meanwhile keeps the user's values and stays pending with the ids; a row gone is left alone.
void gravarEnviado(DatabaseHelper &db, const Envio &envio, std::optional<qint64> idRemoto, bool novoCliente,
                   const Clock &clock) {
    const qint64 id = *envio.cliente.id;
    db.database()->transaction([&] {
        std::optional<Cliente> atual = db.getCliente(id);
        if (!atual)
            return;
        const bool inalterado = atual->toMap() == envio.linha;
        if (idRemoto)
            atual->idRemoto = idRemoto;
        if (inalterado) {
            atual->ultimaSincronizacao = clock.now();
            atual->sincronizado = true;
            atual->novoCliente = novoCliente;
            atual->erroEnvio.reset();
            atual->erroTipo.reset();
            atual->erroTipo.reset();
        }
        db.updateCliente(*atual);
    });
}

// Found on the server by its document, with an ERP person id: the row takes the ERP identity
// as the download's adoption does and keeps its pending state, so what the seller typed is
// still sent by the changed-client upload.
void gravarAdocao(DatabaseHelper &db, const Envio &envio, qint64 idPessoa, qint64 idRemoto) {
    const qint64 id = *envio.cliente.id;
    db.database()->transaction([&] {
        std::optional<Cliente> atual = db.getCliente(id);
        if (!atual)
            return;
        atual->idPessoa = idPessoa;
        atual->idRemoto = idRemoto;
        atual->novoCliente = false;
        atual->erroEnvio.reset();
        atual->erroTipo.reset();
        db.updateCliente(*atual);
    });
}

void gravarErro(DatabaseHelper &db, const Cliente &cliente, const QString &erro, TipoMotivo tipo) {
    try {
        db.database()->update(
            QStringLiteral("UPDATE clientes SET erro_envio = ?, erro_tipo = ? WHERE id = ?"),
            {Api::_limitarErro(erro), tipomotivo::texto(tipo), *cliente.id});
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [SYNC API] Erro de envio do cliente" << *cliente.id
                             << "não registrado:" << errorText(e);
    }
}

// A new client that cannot be sent says why on its card. Written only while the row still holds
// what was judged (a correction saved meanwhile clears the reason and is sent next) and only when
// the reason changes, so a row waiting for its correction is not rewritten at every run.
void gravarMotivo(DatabaseHelper &db, const Cliente &cliente, const QString &motivo) {
    try {
        db.database()->update(
            QStringLiteral("UPDATE clientes SET erro_envio = ?1, erro_tipo = ?2 WHERE id = ?3 AND "
                           "novo_cliente = 1 AND sincronizado = 0 AND razao_social IS ?4 AND cpf IS ?5 AND "
                           "cnpj IS ?6 AND (erro_envio IS NOT ?1 OR erro_tipo IS NOT ?2)"),
            {motivo, tipomotivo::texto(TipoMotivo::correcao), *cliente.id, cliente.razaoSocial,
             cliente.cpf ? QVariant(*cliente.cpf) : QVariant(),
             cliente.cnpj ? QVariant(*cliente.cnpj) : QVariant()});
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [SYNC API] Motivo de não envio do cliente" << *cliente.id
                             << "não registrado:" << errorText(e);
    }
}

void exigirSucesso(const QJsonObject &answer, const QString &semMensagem) {
    if (!sucesso(answer))
        throw RecusaDoServidor(mensagemServidor(answer).value_or(semMensagem));
}

// How the log names a client: "Cliente 12 (ERP 7001)", or "(novo)" before the ERP knows it.
QString nomeNoLog(const Cliente &cliente) {
    return QStringLiteral("Cliente %1 (%2)")
        .arg(cliente.id.value_or(0))
        .arg(cliente.idPessoa ? QStringLiteral("ERP %1").arg(*cliente.idPessoa) : QStringLiteral("novo"));
}

// A client that could not be sent keeps the reason on its row; the server refusing it counts as
// refused, any other failure leaves the upload incomplete. It stays pending either way.
void registrarFalha(DatabaseHelper &db, const Cliente &cliente, const std::exception &e,
                    SyncCount &contagem) {
    gravarErro(db, cliente, textoFalha(e), SyncRecusas::tipo(e));
    SyncRecusas::contarFalha(e, nomeNoLog(cliente), contagem, RegistroRecusado::cliente(cliente.razaoSocial));
}

// ---- One new client ----

// Whether a search record is the client: same document digits of the key's kind, and an id.
std::optional<QJsonObject> registroDoCliente(const QList<QJsonObject> &registros, const QString &chave) {
    const bool cpf = chave.startsWith(QLatin1String("cpf_"));
    const QString documento = chave.section(QLatin1Char('_'), 1);
    for (const QJsonObject &registro : registros) {
        const QString digitosRegistro = documentoDe(registro, cpf ? L("cpf") : L("cnpj"));
        const int tamanho = cpf ? 11 : 14;
        if (digitosRegistro.size() != tamanho || digitosRegistro != documento)
            continue;
        if (Api::_intValue(registro.value(L("id"))))
            return registro;
    }
    return std::nullopt;
}

bool enviarNovo(DatabaseHelper &db, DrevantApiService &api, const Cliente &cliente, const QString &chave,
                const std::optional<QString> &nomeUsuario, const Clock &clock) {
    const Envio envio = envioDe(cliente);
    const QJsonObject body = Api::_buildClienteData(cliente, nomeUsuario, true);

    if (cliente.idRemoto) {
        exigirSucesso(api.put(caminho(*cliente.idRemoto), body), kErroPendente);
        gravarEnviado(db, envio, std::nullopt, true, clock);
        return true;
    }

    const QString documento = chave.section(QLatin1Char('_'), 1);
    const QJsonObject busca = api.get(
        kClientes, {{QStringLiteral("search"), documento}, {QStringLiteral("limit"), QStringLiteral("5")}});
    if (const auto registro = registroDoCliente(registrosDaBusca(busca), chave)) {
        const qint64 idRegistro = *Api::_intValue(registro->value(L("id")));
        if (const auto idPessoa = idPessoaDe(*registro)) {
            gravarAdocao(db, envio, *idPessoa, idRegistro);
            return true;
        }
        exigirSucesso(api.put(caminho(idRegistro), body), kErroPendente);
        gravarEnviado(db, envio, idRegistro, true, clock);
        return true;
    }

    const QJsonObject criado = api.post(kClientes, body);
    const QJsonValue data = criado.value(L("data"));
    if (!sucesso(criado) || data.isUndefined() || data.isNull())
        throw Recusa(mensagemServidor(criado).value_or(kErroDesconhecido));
    const std::optional<qint64> novoId =
        data.isObject() ? Api::_intValue(data.toObject().value(L("id"))) : std::nullopt;
    gravarEnviado(db, envio, novoId ? novoId : cliente.idRemoto, true, clock);
    return true;
}

// ---- One changed client ----

enum class Alteracao { enviada, naoEncontrada };

Alteracao enviarAlteracao(DatabaseHelper &db, DrevantApiService &api, const Cliente &cliente,
                          const std::optional<QString> &nomeUsuario, const Clock &clock) {
    const Envio envio = envioDe(cliente);
    const QString busca = cliente.cnpj ? *cliente.cnpj : (cliente.cpf ? *cliente.cpf : cliente.razaoSocial);
    const QJsonObject answer = api.get(kClientes, {{QStringLiteral("search"), busca}});
    std::optional<qint64> idRemoto;
    for (const QJsonObject &registro : registrosDaBusca(answer)) {
        if (idPessoaDe(registro) == cliente.idPessoa) {
            idRemoto = Api::_intValue(registro.value(L("id")));
            break;
        }
    }
    if (!idRemoto)
        return Alteracao::naoEncontrada;
    const QJsonObject resposta =
        api.put(caminho(*idRemoto), Api::_buildClienteData(cliente, nomeUsuario, false));
    if (!sucesso(resposta))
        throw Recusa(mensagemServidor(resposta).value_or(kErroDesconhecido));
    gravarEnviado(db, envio, idRemoto, false, clock);
    return Alteracao::enviada;
}

} // namespace

SyncCount SyncClientesEnviarApi::enviarNovosClientes(DatabaseHelper &db, DrevantApiService &api,
                                                     const std::optional<QString> &nomeUsuario,
                                                     const Clock &clock) {
    QList<Cliente> validos;
    QList<RegistroRecusado> naoEnviaveis;
    for (const Cliente &cliente : db.getAllClientes()) {
        if (!cliente.id || !cliente.novoCliente || cliente.sincronizado)
            continue;
        if (const std::optional<QString> motivo = _motivoNaoEnviavel(cliente)) {
            gravarMotivo(db, cliente, *motivo);
            // Named in the run's message as the notice names it: it waits for a correction here,
            // and no refusal of the server.
            naoEnviaveis.append({RegistroRecusado::cliente(cliente.razaoSocial), *motivo,
                                 RegistroRecusado::Situacao::corrigir});
        } else {
            validos.append(cliente);
        }
    }
    SyncCount contagem;
    contagem.recusas = naoEnviaveis;
    for (const Cliente &cliente : _deduplicarClientesParaEnvio(validos)) {
        try {
            if (enviarNovo(db, api, cliente, *_chaveCliente(cliente), nomeUsuario, clock))
                ++contagem.count;
        } catch (const std::exception &e) {
            DrevantReauthRequiredException::rethrowIfReauth(e);
            registrarFalha(db, cliente, e, contagem);
        }
    }
    qDebug().noquote() << "[SYNC API] Novos clientes enviados:" << contagem.count;
    return contagem;
}

SyncCount SyncClientesEnviarApi::enviarAlteracoesClientes(DatabaseHelper &db, DrevantApiService &api,
                                                          const std::optional<QString> &nomeUsuario,
                                                          const Clock &clock) {
    QList<Cliente> candidatos;
    for (const Cliente &cliente : db.getAllClientes())
        if (cliente.id && cliente.idPessoa && !cliente.sincronizado && !cliente.novoCliente)
            candidatos.append(cliente);
    SyncCount contagem;
    for (const Cliente &cliente : _deduplicarPorIdPessoa(candidatos)) {
        try {
            if (enviarAlteracao(db, api, cliente, nomeUsuario, clock) == Alteracao::enviada) {
                ++contagem.count;
            } else {
                // The row stays as it is, with no reason on it, and is offered again at the next
                // run; until then the seller's change has not reached the ERP.
                contagem.complete = false;
                SyncRecusas::logPendente(nomeNoLog(cliente),
                                         QStringLiteral("a busca do servidor não encontrou o cliente"));
            }
        } catch (const std::exception &e) {
            DrevantReauthRequiredException::rethrowIfReauth(e);
            registrarFalha(db, cliente, e, contagem);
        }
    }
    qDebug().noquote() << "[SYNC API] Alterações de clientes enviadas:" << contagem.count;
    return contagem;
}

QJsonObject SyncClientesEnviarApi::_buildClienteData(const Cliente &c,
                                                     const std::optional<QString> &nomeUsuario, bool novo) {
    QJsonObject body{
        {QStringLiteral("razaoSocial"), c.razaoSocial},
        {QStringLiteral("nomeUsuario"), texto(nomeUsuario)},
        {QStringLiteral("nomeFantasia"), texto(c.nomeFantasia)},
        {QStringLiteral("cnpj"), texto(c.cnpj)},
        {QStringLiteral("cpf"), texto(c.cpf)},
        {QStringLiteral("rg"), texto(c.rg)},
        {QStringLiteral("tipoPessoa"), texto(c.tipoPessoa)},
        {QStringLiteral("inscricaoEstadual"), texto(c.inscricaoEstadual)},
        {QStringLiteral("telefone"), texto(c.telefone)},
        {QStringLiteral("email"), texto(c.email)},
        {QStringLiteral("endereco"), texto(c.endereco)},
        {QStringLiteral("numero"), texto(c.numero)},
        {QStringLiteral("complemento"), texto(c.complemento)},
        {QStringLiteral("bairro"), texto(c.bairro)},
        {QStringLiteral("cidade"), texto(c.cidade)},
        {QStringLiteral("uf"), texto(c.uf)},
        {QStringLiteral("cep"), texto(c.cep)},
        {QStringLiteral("ibge"), texto(c.ibge)},
        {QStringLiteral("observacoes"), texto(c.observacoes)},
        {QStringLiteral("regimeTributario"), texto(c.regimeTributario)},
        {QStringLiteral("orgaoPublico"), c.orgaoPublico ? QStringLiteral("S") : QStringLiteral("N")},
    };
    if (novo)
        body.insert(QStringLiteral("codFilial"), inteiro(c.codFilial));
    return body;
}

std::optional<QString> SyncClientesEnviarApi::_chaveCliente(const Cliente &cliente) {
    if (const QString cpf = digitos(cliente.cpf); cpf.size() == 11)
        return QStringLiteral("cpf_") + cpf;
    if (const QString cnpj = digitos(cliente.cnpj); cnpj.size() == 14)
        return QStringLiteral("cnpj_") + cnpj;
    return std::nullopt;
}

bool SyncClientesEnviarApi::_clienteValidoParaEnvio(const Cliente &cliente) {
    return !_motivoNaoEnviavel(cliente);
}

std::optional<QString> SyncClientesEnviarApi::_motivoNaoEnviavel(const Cliente &cliente) {
    if (cliente.razaoSocial.trimmed().isEmpty())
        return QStringLiteral("Razão social em branco.");
    if (!_chaveCliente(cliente))
        return QStringLiteral("CPF ou CNPJ incompleto.");
    return std::nullopt;
}

QList<Cliente> SyncClientesEnviarApi::_deduplicarClientesParaEnvio(const QList<Cliente> &clientes) {
    QStringList ordem;
    QHash<QString, Cliente> porChave;
    for (const Cliente &cliente : clientes) {
        const std::optional<QString> chave = _chaveCliente(cliente);
        if (!chave)
            continue;
        const auto it = porChave.find(*chave);
        if (it == porChave.end()) {
            ordem.append(*chave);
            porChave.insert(*chave, cliente);
        } else if (cliente.idPessoa && !it->idPessoa) {
            *it = cliente;
        }
    }
    QList<Cliente> resultado;
    for (const QString &chave : std::as_const(ordem))
        resultado.append(porChave.value(chave));
    return resultado;
}

QList<Cliente> SyncClientesEnviarApi::_deduplicarPorIdPessoa(const QList<Cliente> &clientes) {
    QSet<qint64> vistos;
    QList<Cliente> resultado;
    for (const Cliente &cliente : clientes) {
        if (!cliente.idPessoa || vistos.contains(*cliente.idPessoa))
            continue;
        vistos.insert(*cliente.idPessoa);
        resultado.append(cliente);
    }
    return resultado;
}

std::optional<qint64> SyncClientesEnviarApi::_intValue(const QJsonValue &value) {
    return JsonValues::lenientInt(value);
}

QString SyncClientesEnviarApi::_limitarErro(const QString &erro) {
    if (erro.size() <= kMaxErro)
        return erro;
    return erro.left(kMaxErro) + QStringLiteral("...");
}
