#include "modules/sync/services/SyncClientesApi.h"

#include "database/DatabaseHelper.h"
#include "database/modules/DatabaseClientes.h"
#include "database/modules/DatabaseSyncControl.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "modules/sync/services/SyncWatermarks.h"
#include "services/DrevantApiService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "utils/DateTimeCodec.h"
#include "utils/JsonValues.h"
#include "utils/LogText.h"
#include "utils/TestHook.h"

#include <QDebug>

#include <chrono>

namespace {

using L = QLatin1StringView;

constexpr std::chrono::seconds kSinceOverlap{2};

TestHook<qint64> &antesDeGravar() {
    static TestHook<qint64> hook;
    return hook;
}

TestHook<> &aposGravarPagina() {
    static TestHook<> hook;
    return hook;
}

// The value under key, or under fallback when key is missing or null.
QJsonValue lookup(const QJsonObject &json, L key, L fallback = {}) {
    const QJsonValue value = json.value(key);
    if ((value.isUndefined() || value.isNull()) && !fallback.isEmpty())
        return json.value(fallback);
    return value;
}

// Documents, address and contact fields are taken only as text: another kind means the record
// is not what this client expects, and it is better skipped than stored wrongly.
std::optional<QString> strictText(const QJsonObject &json, L key) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw JsonTypeError(QStringLiteral("JSON inesperado: \"%1\" deveria ser texto, recebido %2")
                                .arg(key, JsonValues::typeName(value)));
    return value.toString();
}

bool orgaoPublico(const QJsonObject &json) {
    const QJsonValue value = lookup(json, L("orgaoPublico"), L("orgao_publico"));
    if (value.isBool())
        return value.toBool();
    if (value.isString())
        return value.toString().toUpper() == QLatin1String("S");
    return false;
}

bool bloqueado(const QJsonObject &json) {
    const QJsonValue value = json.value(L("bloqueado"));
    if (value.isUndefined() || value.isNull())
        return false;
    if (!value.isBool())
        throw JsonTypeError(QStringLiteral("JSON inesperado: \"bloqueado\" deveria ser booleano, recebido %1")
                                .arg(JsonValues::typeName(value)));
    return value.toBool();
}

// Nameless rows no table refers to; the others would make the delete fail (and with it every
// download), so they stay until the user or the ERP gives them a name.
const QString kLimparInvalidos = QStringLiteral(
    "DELETE FROM clientes WHERE TRIM(COALESCE(razao_social, ''), ' ' || char(9) || char(10) || char(13)) = "
    "'' "
    "AND NOT EXISTS (SELECT 1 FROM pedidos p WHERE p.id_cliente = clientes.id) "
    "AND NOT EXISTS (SELECT 1 FROM clientes_lojas cl WHERE cl.id_cliente = clientes.id) "
    "AND NOT EXISTS (SELECT 1 FROM rotas_clientes rc WHERE rc.id_cliente = clientes.id) "
    "AND NOT EXISTS (SELECT 1 FROM rota_execucao_status rs WHERE rs.id_cliente = clientes.id)");

// Clients with an address, e-mail or phone still to be sent: deleting them would cascade to
// those contacts and lose them.
const QString kComContatoPendente =
    QStringLiteral("SELECT id_cliente FROM enderecos_cliente WHERE COALESCE(sincronizado, 0) = 0 "
                   "UNION SELECT id_cliente FROM emails_cliente WHERE COALESCE(sincronizado, 0) = 0 "
                   "UNION SELECT id_cliente FROM telefones_cliente WHERE COALESCE(sincronizado, 0) = 0");

} // namespace

struct SyncClientesApi::Download {
    explicit Download(Database &database)
        : escrita(database) {}
    DatabaseClientes::EscritaClientes escrita;
    QSet<qint64> vistos;
    QSet<qint64> modificados;
    int count = 0;    // clients of the pages committed
    int daPagina = 0; // clients of the page being written
    SyncWatermarks::MaisRecente maisRecente;
    // A client's "complete data pending" mark could not be written (that client was not written).
    bool marcaFalhou = false;
    // The local rows of the page's clients known by person id, read in one statement at the
    // start of the page (a page inside its transaction sees no other writer), with the values
    // their rows held. A row leaves when it is used or written, so any second look reads the
    // table again.
    QHash<qint64, DatabaseClientes::ClienteLido> lidosDaPagina;
    // The person ids of the clients the page wrote: the store links waiting for them follow.
    QList<qint64> pessoasDaPagina;
    // The clients this download could not keep, named for the run.
    QList<RegistroRecusado> naoGuardados;
};

SyncClientesApi::NaoGuardado::NaoGuardado(std::optional<qint64> idPessoa, const QString &razaoSocial,
                                          const QString &motivo)
    : std::runtime_error(
          QStringLiteral("cliente do ERP %1 (%2) não guardado: %3")
              .arg(idPessoa ? QString::number(*idPessoa) : QStringLiteral("sem id"), razaoSocial, motivo)
              .toStdString())
    , idPessoa(idPessoa)
    , razaoSocial(razaoSocial.constData(), razaoSocial.size())
    , motivo(motivo) {}

RegistroRecusado SyncClientesApi::NaoGuardado::registro() const {
    return RegistroRecusado{RegistroRecusado::cliente(razaoSocial), motivo,
                            RegistroRecusado::Situacao::naoGuardado};
}

// ---- Mapping ----

Cliente SyncClientesApi::mapApiClienteToModel(const QJsonValue &record, const Clock &clock) {
    return _mapApiClienteToModelImpl(record, clock);
}

std::optional<QDateTime> SyncClientesApi::parseApiDataAtualizacao(const QJsonValue &value) {
    return _parseApiDataAtualizacao(value);
}

void SyncClientesApi::setGanchoAntesDeGravarParaTeste(std::function<void(qint64)> gancho) {
    antesDeGravar().set(std::move(gancho));
}

void SyncClientesApi::setGanchoAposGravarPaginaParaTeste(std::function<void()> gancho) {
    aposGravarPagina().set(std::move(gancho));
}

Cliente SyncClientesApi::_mapApiClienteToModelImpl(const QJsonValue &record, const Clock &clock) {
    std::optional<QDateTime> ultima;
    Cliente cliente = _lerCliente(record, ultima);
    _carimbar(cliente, ultima, clock.now());
    return cliente;
}

void SyncClientesApi::_carimbar(Cliente &cliente, const std::optional<QDateTime> &ultima,
                                const QDateTime &agora) {
    cliente.dataCriacao = agora;
    cliente.ultimaSincronizacao = ultima.value_or(agora);
}

Cliente SyncClientesApi::_lerCliente(const QJsonValue &record, std::optional<QDateTime> &ultima) {
    if (!record.isObject())
        throw JsonTypeError(QStringLiteral("JSON inesperado: cliente deveria ser objeto, recebido %1")
                                .arg(JsonValues::typeName(record)));
    const QJsonObject json = record.toObject();

    ultima = _parseApiDataAtualizacao(lookup(json, L("ultimaSincronizacao"), L("ultima_sincronizacao")));
    if (!ultima)
        ultima = _parseApiDataAtualizacao(lookup(json, L("dataAtualizacao"), L("data_atualizacao")));

    return Cliente{
        .idPessoa = _intValue(json, L("idPessoaHadrel"), L("id_pessoa_hadrel")),
        .idRemoto = _intValue(json, L("id")),
        .codPessoa = _intValue(json, L("codPessoa"), L("cod_pessoa")),
        .codFilial = _intValue(json, L("codFilial"), L("cod_filial")),
        .razaoSocial = _stringValue(json, L("razaoSocial"), L("razao_social")).value_or(QString()),
        .nomeFantasia = _stringValue(json, L("nomeFantasia"), L("nome_fantasia")),
        .cnpj = strictText(json, L("cnpj")),
        .cpf = strictText(json, L("cpf")),
        .rg = strictText(json, L("rg")),
        .inscricaoEstadual = _stringValue(json, L("inscricaoEstadual"), L("inscricao_estadual")),
        .tipoPessoa = _stringValue(json, L("tipoPessoa"), L("tipo_pessoa")),
        .telefone = strictText(json, L("telefone")),
        .email = strictText(json, L("email")),
        .endereco = strictText(json, L("endereco")),
        .numero = strictText(json, L("numero")),
        .complemento = strictText(json, L("complemento")),
        .bairro = strictText(json, L("bairro")),
        .cidade = strictText(json, L("cidade")),
        .uf = strictText(json, L("uf")),
        .cep = strictText(json, L("cep")),
        .ibge = _stringValue(json, L("ibge")),
        .observacoes = strictText(json, L("observacoes")),
        .regimeTributario = _stringValue(json, L("regimeTributario"), L("regime_tributario")),
        .orgaoPublico = orgaoPublico(json),
        .sincronizado = true,
        .novoCliente = false,
        .temPendenciaFinanceira = false,
        .bloqueado = bloqueado(json),
        .idSituacao = _intValue(json, L("idSituacao"), L("id_situacao")),
        .descricaoSituacao = _stringValue(json, L("descricaoSituacao"), L("descricao_situacao")),
        .avisoClienteServidor = false,
    };
}

namespace {

// Every text the mapping gives a client.
template <typename Visit> void forEachText(Cliente &cliente, Visit visit) {
    visit(cliente.razaoSocial);
    for (std::optional<QString> Cliente::*campo :
         {&Cliente::nomeFantasia, &Cliente::cnpj, &Cliente::cpf, &Cliente::rg, &Cliente::inscricaoEstadual,
          &Cliente::tipoPessoa, &Cliente::telefone, &Cliente::email, &Cliente::endereco, &Cliente::numero,
          &Cliente::complemento, &Cliente::bairro, &Cliente::cidade, &Cliente::uf, &Cliente::cep,
          &Cliente::ibge, &Cliente::observacoes, &Cliente::regimeTributario, &Cliente::descricaoSituacao})
        if (cliente.*campo)
            visit(*(cliente.*campo));
}

} // namespace

SyncClientesApi::PaginaDeClientes SyncClientesApi::_lerRegistros(const QJsonArray &lista) {
    PaginaDeClientes pagina;
    QList<RegistroCliente> &registros = pagina.registros;
    registros.reserve(lista.size());
    for (const QJsonValue &valor : lista) {
        RegistroCliente &registro = registros.emplace_back();
        if (valor.isObject()) {
            const QJsonObject json = valor.toObject();
            registro.idPessoa = _intValue(json, L("idPessoaHadrel"), L("id_pessoa_hadrel"));
            registro.dataAtualizacao = _parseApiDataAtualizacao(json.value(L("dataAtualizacao")));
        }
        try {
            registro.cliente = _lerCliente(valor, registro.ultima);
        } catch (...) {
            registro.falha = std::current_exception();
        }
    }
    // The clients' texts copied into one block that they then only view. Each text the worker
    // made is freed here, and what the writer copies of a view counts no reference: a text
    // made on one thread and counted or freed on another costs the writer more than the whole
    // mapping (its allocator's lock, contended with the worker's; its cache lines, fetched back
    // from the worker's core for every count). The block never moves: its room is reserved first.
    qsizetype total = 0;
    for (RegistroCliente &registro : registros)
        if (registro.cliente)
            forEachText(*registro.cliente, [&](const QString &texto) { total += texto.size(); });
    pagina.textos.reserve(total);
    for (RegistroCliente &registro : registros) {
        if (!registro.cliente)
            continue;
        forEachText(*registro.cliente, [&](QString &texto) {
            if (texto.isEmpty())
                return;
            const qsizetype inicio = pagina.textos.size();
            pagina.textos.append(texto.constData(), texto.size());
            texto = QString::fromRawData(pagina.textos.constData() + inicio, texto.size());
        });
    }
    return pagina;
}

std::optional<qint64> SyncClientesApi::_intValue(const QJsonObject &json, L key, L fallback) {
    return JsonValues::lenientInt(lookup(json, key, fallback));
}

std::optional<QString> SyncClientesApi::_stringValue(const QJsonObject &json, L key, L fallback) {
    return JsonValues::scalarText(lookup(json, key, fallback));
}

std::optional<QDateTime> SyncClientesApi::_parseApiDataAtualizacao(const QJsonValue &value) {
    if (!value.isString())
        return std::nullopt;
    return DateTimeCodec::fromIso(value.toString());
}

// ---- Download ----

SyncClientesRecebidos SyncClientesApi::sincronizarClientes(DatabaseHelper &db, DrevantApiService &api,
                                                           const Clock &clock) {
    const QDateTime inicio = clock.now();
    bool delta = SyncWatermarks::usarDelta(db, kSinceKey, kLastFullKey, clock);
    if (delta && _deveForcarFullPorDivergenciaDeTotal(db, api)) {
        qDebug().noquote()
            << "[SYNC API] Clientes: o ERP lista mais clientes que o aparelho; download completo";
        delta = false;
    }
    DrevantApiService::QueryParams extra;
    if (delta)
        if (const std::optional<QDateTime> since = db.getUltimaSincronizacao(kSinceKey))
            extra.append({QStringLiteral("since"), SyncWatermarks::sinceText(*since, kSinceOverlap)});

    _limparClientesInvalidosLocais(db);

    const std::shared_ptr<Database> database = db.database();
    const std::optional<QString> tenant = db.getTenantCnpjAtual();
    Download download(*database);
    // The match indexes are read once and kept true by every write of the download. They are
    // read again only when something else wrote in between (the data version moved since the
    // last page's writes) or a page failed (its writes were rolled back).
    std::optional<Indices> indices;
    DbDataVersion versaoLida;
    const SyncPageLoopConfig config{.path = QStringLiteral("clientes"),
                                    .limit = kPageSize,
                                    .extraQuery = extra,
                                    .listKeys = {L("clientes")},
                                    .what = QStringLiteral("clientes"),
                                    .prefetchNextPage = true};
    // The records are read into clients on the worker that fetches the pages, while the page
    // before is written.
    const auto preparar = [](const QJsonArray &lista) -> std::any { return _lerRegistros(lista); };
    const SyncLoopEnd fim = SyncPageLoop::run(
        api, clock, config, preparar, [&](const QJsonArray &lista, const QJsonObject &data, std::any &lidos) {
            const QJsonValue pagination = data.value(L("pagination"));
            if (!pagination.isUndefined() && !pagination.isNull() && !pagination.isObject())
                throw JsonTypeError(
                    QStringLiteral("JSON inesperado: \"pagination\" deveria ser objeto, recebido %1")
                        .arg(JsonValues::typeName(pagination)));
            if (lista.isEmpty())
                return;
            // The page's reads and writes in one transaction: a client the user saves meanwhile waits
            // and is then seen as pending, and the page costs one commit. A record's writes undo
            // themselves when they fail, so a failing record loses only itself. What the page
            // counts is only added once it is committed.
            download.daPagina = 0;
            QList<RegistroCliente> &registros = std::any_cast<PaginaDeClientes &>(lidos).registros;
            try {
                database->transaction([&] {
                    if (!indices || database->dataVersion() != versaoLida) {
                        indices = lerIndices(db);
                        download.vistos.reserve(indices->porIdPessoa.size());
                        download.modificados.reserve(indices->porIdPessoa.size());
                    }
                    lerClientesDaPagina(*database, registros, *indices, download);
                    download.pessoasDaPagina.clear();
                    for (RegistroCliente &registro : registros) {
                        try {
                            download.maisRecente.gravar(registro.dataAtualizacao, [&] {
                                processarRegistro(db, registro, *indices, download, clock);
                            });
                        } catch (const NaoGuardado &naoGuardado) {
                            if (!database->inTransaction())
                                throw;
                            // Named, and asked for again by the next run: the since row stays
                            // at it, and the step is incomplete.
                            download.maisRecente.retida(registro.dataAtualizacao);
                            download.naoGuardados.append(naoGuardado.registro());
                            qWarning().noquote()
                                << "⚠️ [SYNC API]" << QString::fromStdString(naoGuardado.what());
                        } catch (const std::exception &error) {
                            // SQLite itself may have ended the page's transaction (a full disk):
                            // then the page fails, rather than go on writing outside it.
                            if (!database->inTransaction())
                                throw;
                            qWarning().noquote()
                                << "⚠️ [SYNC API] Cliente ignorado:" << LogText::failure(error);
                        }
                    }
                    // The store links the server sent before these clients were here.
                    DatabaseClientes::aplicarVinculosSemCliente(*database, download.pessoasDaPagina, tenant,
                                                                clock);
                    // Read before the commit lets another writer in: a save that lands right
                    // after it moves the version the next page compares with.
                    versaoLida = database->dataVersion();
                });
                aposGravarPagina()();
                download.count += download.daPagina;
            } catch (...) {
                indices.reset();
                throw;
            }
        });

    // Only a download that reached its last page knows the whole list: an early stop removes
    // nothing and moves no watermark, so the next run asks for the same changes again.
    bool completo = fim == SyncLoopEnd::lastPage;
    if (completo && !delta && !download.vistos.isEmpty()) {
        try {
            const SyncCount removidos =
                _removerClientesNaoSincronizados(db, download.vistos, db.countPedidosGroupByCliente());
            qDebug().noquote() << "[SYNC API] Clientes removidos (fora da lista do ERP):" << removidos.count;
            completo = removidos.complete;
        } catch (const std::exception &error) {
            qWarning().noquote() << "⚠️ [SYNC API] Remoção de clientes interrompida:"
                                 << LogText::failure(error);
            completo = false;
        }
    }
    // A removal that could not do its work counts as a download that stopped early: the
    // watermarks stay, and the next run downloads in full again. So does a watermark that
    // cannot be written.
    if (completo && !download.maisRecente.reter()) {
        if (!delta)
            completo = db.registrarSincronizacaoEm(kLastFullKey, clock.now().toUTC());
        if (const std::optional<QDateTime> since = download.maisRecente.valor())
            completo = db.registrarSincronizacaoEm(kSinceKey, since->toUTC()) && completo;
        else if (!db.getUltimaSincronizacao(kSinceKey))
            completo = db.registrarSincronizacaoEm(kSinceKey, inicio.toUTC()) && completo;
    }
    qDebug().noquote() << "[SYNC API] Clientes recebidos:" << download.count;
    return SyncClientesRecebidos{.count = download.count,
                                 .idPessoasModificados = download.modificados,
                                 .completo = completo && !download.marcaFalhou &&
                                             download.maisRecente.todasGravadas(),
                                 .naoGuardados = download.naoGuardados};
}

bool SyncClientesApi::_deveForcarFullPorDivergenciaDeTotal(DatabaseHelper &db, DrevantApiService &api) {
    try {
        const QJsonObject answer =
            api.get(QStringLiteral("clientes"), {{QStringLiteral("page"), QStringLiteral("1")},
                                                 {QStringLiteral("limit"), QStringLiteral("1")}});
        if (answer.value(L("success")) != QJsonValue(true))
            return false;
        const QJsonValue data = answer.value(L("data"));
        if (!data.isObject() || !data.toObject().value(L("pagination")).isObject())
            return false;
        const QJsonObject pagination = data.toObject().value(L("pagination")).toObject();
        const qint64 remoto = _intValue(pagination, L("total"), L("total_count")).value_or(0);
        if (remoto < 1)
            return false;
        const qint64 local =
            db.database()->scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toLongLong();
        return local < remoto;
    } catch (const std::exception &error) {
        DrevantReauthRequiredException::rethrowIfReauth(error);
        qWarning().noquote() << "⚠️ [SYNC API] Total de clientes indisponível:"
                             << LogText::failure(error);
        return false;
    }
}

void SyncClientesApi::_limparClientesInvalidosLocais(DatabaseHelper &db) {
    const std::shared_ptr<Database> database = db.database();
    database->execute(kLimparInvalidos);
    if (const qint64 removidos = database->changes(); removidos > 0)
        qDebug().noquote() << "[SYNC API] Clientes sem nome removidos:" << removidos;
}

void SyncClientesApi::processarRegistro(DatabaseHelper &db, RegistroCliente &registro, Indices &indices,
                                        Download &download, const Clock &clock) {
    if (registro.falha) {
        // Still listed by the ERP: its local copy must survive the removal pass.
        if (registro.idPessoa)
            download.vistos.insert(*registro.idPessoa);
        std::rethrow_exception(registro.falha);
    }
    // Its texts still view the page's block: nothing of it may outlive this record but through
    // a write that copies (the database, an index key of its digits).
    Cliente recebido = std::move(*registro.cliente);
    _carimbar(recebido, registro.ultima, clock.now());
    if (!recebido.idPessoa && recebido.razaoSocial.trimmed().isEmpty())
        return;
    if (recebido.idPessoa)
        download.vistos.insert(*recebido.idPessoa);

    const QString cnpj = _normDigits(recebido.cnpj);
    const QString cpf = _cpfDePessoa(recebido.cpf, recebido.cnpj); // a company's finds no one
    std::optional<qint64> hit;
    if (const auto porId = recebido.idPessoa ? indices.porIdPessoa.constFind(*recebido.idPessoa)
                                             : indices.porIdPessoa.cend();
        porId != indices.porIdPessoa.cend())
        hit = *porId;
    else if (cnpj.size() == 14 && indices.porCnpj.contains(cnpj))
        hit = indices.porCnpj.value(cnpj);
    else if (cpf.size() == 11 && indices.porCpf.contains(cpf))
        hit = indices.porCpf.value(cpf);

    // A record writes at most two rows, each with one statement, and has no savepoint of its own
    // (one per record copied every page it touched; a statement that fails undoes itself). The
    // mark goes first: the watermark moves on at the end of this download, so the mark is all
    // that brings this client's complete data to a later run, and a client whose mark cannot be
    // written is not written either (the record fails and the step is incomplete). A mark whose
    // client then fails to be written costs one more look at that client's complete data, or is
    // dropped by the batch when the client is not here.
    const auto marcar = [&] {
        if (!recebido.idPessoa)
            return;
        try {
            DatabaseSyncControl::marcarDadosCompletosPendentes(*db.database(), *recebido.idPessoa);
        } catch (...) {
            download.marcaFalhou = true;
            throw;
        }
    };
    // Once the client is written: what the rest of the download knows of it.
    const auto contar = [&](const Cliente &antes, const Cliente &depois) {
        if (recebido.idPessoa) {
            download.modificados.insert(*recebido.idPessoa);
            download.pessoasDaPagina.append(*recebido.idPessoa);
        }
        _moverIndicesCliente(antes, depois, indices);
        ++download.daPagina;
    };

    // A local client found by a document that carries another ERP person id is never taken: the
    // ERP holds two persons with one document, and this one is not kept here.
    const auto outraPessoa = [&](const Cliente &local) {
        if (!local.idPessoa || !recebido.idPessoa || local.idPessoa == recebido.idPessoa)
            return;
        const bool cnpjIgual = cnpj.size() == 14 && _normDigits(local.cnpj) == cnpj;
        throw NaoGuardado(
            recebido.idPessoa, recebido.razaoSocial,
            QStringLiteral("o %1 %2 é, neste computador, do cliente %3, da pessoa %4 do ERP")
                .arg(cnpjIgual ? QStringLiteral("CNPJ") : QStringLiteral("CPF"),
                     cnpjIgual ? recebido.cnpj->trimmed() : recebido.cpf.value_or(QString()).trimmed(),
                     local.razaoSocial.simplified())
                .arg(*local.idPessoa));
    };
    // A write the database refuses by a unique key would be refused again: the client is not kept.
    const auto gravar = [&](auto &&write) {
        try {
            write();
        } catch (const DatabaseError &error) {
            if (!error.isConstraintViolation())
                throw;
            throw NaoGuardado(recebido.idPessoa, recebido.razaoSocial,
                              QStringLiteral("o banco de dados deste computador recusou o cliente (%1)")
                                  .arg(LogText::failure(error)));
        }
    };

    if (hit) {
        std::optional<DatabaseClientes::ClienteLido> lido;
        if (const auto daPagina = download.lidosDaPagina.find(*hit);
            daPagina != download.lidosDaPagina.end()) {
            lido = std::move(*daPagina);
            download.lidosDaPagina.erase(daPagina);
        } else if (std::optional<Cliente> cliente = db.getCliente(*hit)) {
            // Read alone: nothing known of its row, so it is written whatever the merge gives.
            lido = DatabaseClientes::ClienteLido{std::move(*cliente), {}};
        }
        if (!lido)
            throw std::runtime_error("cliente local não encontrado");
        const Cliente &local = lido->model;
        outraPessoa(local);
        const Cliente mesclado = mesclar(local, recebido, !local.sincronizado);
        antesDeGravar()(*hit);
        marcar();
        gravar([&] { download.escrita.update(mesclado, *lido); });
        contar(local, mesclado);
        return;
    }

    std::optional<Cliente> achado;
    if (cnpj.size() == 14 && indices.documentosRemovidos.contains(cnpj))
        achado = db.getClienteByCnpj(*recebido.cnpj);
    if (!achado && cpf.size() == 11 && indices.documentosRemovidos.contains(cpf))
        achado = DatabaseClientes::getPessoaByCpf(*db.database(), *recebido.cpf);
    if (achado) {
        _adicionarIndicesCliente(*achado, indices);
        // A document match never overwrites a client that already carries an ERP person id.
        outraPessoa(*achado);
        if (achado->idPessoa || !recebido.idPessoa)
            return;
        Cliente adotado = *achado;
        adotado.idPessoa = recebido.idPessoa;
        adotado.idRemoto = recebido.idRemoto ? recebido.idRemoto : achado->idRemoto;
        adotado.codPessoa = recebido.codPessoa ? recebido.codPessoa : achado->codPessoa;
        adotado.ultimaSincronizacao = clock.now();
        adotado.novoCliente = false;
        adotado.erroEnvio.reset();
        adotado.erroTipo.reset();
        adotado.avisoClienteServidor = false;
        if (adotado.id)
            download.lidosDaPagina.remove(*adotado.id);
        marcar();
        gravar([&] { download.escrita.update(adotado); });
        contar(*achado, adotado);
        return;
    }

    marcar();
    gravar([&] { recebido.id = download.escrita.insert(recebido); });
    contar(Cliente{}, recebido);
}

SyncClientesApi::Guardados SyncClientesApi::guardarClientesDoErp(DatabaseHelper &db,
                                                                 const QList<Cliente> &recebidos,
                                                                 const Clock &clock) {
    Guardados guardados;
    if (recebidos.isEmpty())
        return guardados;
    const std::shared_ptr<Database> database = db.database();
    const std::optional<QString> tenant = db.getTenantCnpjAtual();
    database->transaction([&] {
        Download download(*database);
        Indices indices = lerIndices(db);
        for (const Cliente &cliente : recebidos) {
            RegistroCliente registro;
            registro.cliente = cliente;
            registro.ultima = cliente.ultimaSincronizacao;
            registro.idPessoa = cliente.idPessoa;
            try {
                processarRegistro(db, registro, indices, download, clock);
            } catch (const NaoGuardado &naoGuardado) {
                // As in a page: left out alone, with its reason (what waits for it says so); any
                // other failure undoes them all.
                if (!database->inTransaction())
                    throw;
                if (cliente.idPessoa)
                    guardados.naoGuardados.insert(*cliente.idPessoa, naoGuardado.motivo);
                qWarning().noquote() << "⚠️ [SYNC API]" << QString::fromStdString(naoGuardado.what());
            }
        }
        DatabaseClientes::aplicarVinculosSemCliente(*database, download.pessoasDaPagina, tenant, clock);
        for (const Cliente &cliente : recebidos)
            if (const auto local = cliente.idPessoa ? indices.porIdPessoa.constFind(*cliente.idPessoa)
                                                    : indices.porIdPessoa.cend();
                local != indices.porIdPessoa.cend())
                guardados.locais.insert(*cliente.idPessoa, *local);
    });
    return guardados;
}

void SyncClientesApi::lerClientesDaPagina(Database &database, const QList<RegistroCliente> &registros,
                                          const Indices &indices, Download &download) {
    download.lidosDaPagina.clear();
    try {
        QList<qint64> ids;
        for (const RegistroCliente &registro : registros) {
            const auto local = registro.idPessoa ? indices.porIdPessoa.constFind(*registro.idPessoa)
                                                 : indices.porIdPessoa.cend();
            if (local != indices.porIdPessoa.cend())
                ids.append(*local);
        }
        for (DatabaseClientes::ClienteLido &lido : DatabaseClientes::getClientesLidos(database, ids))
            download.lidosDaPagina.insert(*lido.model.id, std::move(lido));
    } catch (const std::exception &) {
        // A row that cannot be read fails its own record, read again one at a time.
        download.lidosDaPagina.clear();
    }
}

Cliente SyncClientesApi::mesclar(const Cliente &local, const Cliente &recebido, bool pendente) {
    Cliente m = local;
    const auto presente = [&](auto Cliente::*campo) {
        if (recebido.*campo)
            m.*campo = recebido.*campo;
    };
    const auto seNaoPendente = [&](auto Cliente::*campo) {
        if (!pendente)
            presente(campo);
    };

    presente(&Cliente::idPessoa);
    presente(&Cliente::idRemoto);
    presente(&Cliente::codPessoa);
    if (!pendente && !recebido.razaoSocial.trimmed().isEmpty())
        m.razaoSocial = recebido.razaoSocial;
    seNaoPendente(&Cliente::codFilial);
    seNaoPendente(&Cliente::nomeFantasia);
    seNaoPendente(&Cliente::cnpj);
    seNaoPendente(&Cliente::cpf);
    seNaoPendente(&Cliente::rg);
    seNaoPendente(&Cliente::inscricaoEstadual);
    seNaoPendente(&Cliente::tipoPessoa);
    seNaoPendente(&Cliente::telefone);
    seNaoPendente(&Cliente::email);
    seNaoPendente(&Cliente::endereco);
    seNaoPendente(&Cliente::numero);
    seNaoPendente(&Cliente::complemento);
    seNaoPendente(&Cliente::bairro);
    seNaoPendente(&Cliente::cidade);
    seNaoPendente(&Cliente::uf);
    seNaoPendente(&Cliente::cep);
    seNaoPendente(&Cliente::ibge);
    seNaoPendente(&Cliente::observacoes);
    seNaoPendente(&Cliente::regimeTributario);
    if (!pendente)
        m.orgaoPublico = recebido.orgaoPublico;
    m.ultimaSincronizacao = recebido.ultimaSincronizacao;
    if (recebido.idPessoa)
        m.novoCliente = false;
    m.temPendenciaFinanceira = recebido.temPendenciaFinanceira;
    m.bloqueado = recebido.bloqueado;
    presente(&Cliente::idSituacao);
    presente(&Cliente::descricaoSituacao);
    m.erroEnvio.reset();
    m.erroTipo.reset();
    m.avisoClienteServidor = false;
    return m;
}

SyncCount SyncClientesApi::_removerClientesNaoSincronizados(DatabaseHelper &db, const QSet<qint64> &vistos,
                                                            const QMap<qint64, int> &pedidosPorCliente) {
    // The candidates from a narrow read, in the table's order (a download that removes nothing,
    // the daily case, sorts nothing); the full row only for the few that change.
    QList<qint64> candidatos;
    QSet<qint64> comContatoPendente;
    try {
        db.database()->forEachRowValues(
            QStringLiteral(
                "SELECT id, id_pessoa FROM clientes WHERE id_pessoa IS NOT NULL AND sincronizado = 1"),
            {}, [&](const QVariantList &row) {
                if (!vistos.contains(row[1].toLongLong()))
                    candidatos.append(row[0].toLongLong());
            });
        if (candidatos.isEmpty())
            return {0, true};
        for (const QVariantMap &row : db.database()->query(kComContatoPendente))
            comContatoPendente.insert(row.value(QStringLiteral("id_cliente")).toLongLong());
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [SYNC API] Clientes locais ilegíveis; nada removido:"
                             << LogText::failure(error);
        return {0, false};
    }

    int removidos = 0;
    bool completo = true;
    const std::shared_ptr<Database> database = db.database();
    database->transaction([&] {
        for (const qint64 id : std::as_const(candidatos)) {
            if (comContatoPendente.contains(id))
                continue;
            try {
                database->transaction([&] {
                    if (pedidosPorCliente.value(id) > 0) {
                        // Its orders still need it: it stays, with a note that only this device has it.
                        std::optional<Cliente> cliente = db.getCliente(id);
                        if (cliente && !cliente->avisoClienteServidor) {
                            cliente->avisoClienteServidor = true;
                            db.updateCliente(*cliente);
                        }
                    } else if (db.deleteCliente(id) > 0) {
                        ++removidos;
                    }
                });
            } catch (const std::exception &error) {
                // A store link or a route stop still refers to it: it stays for good. Any other
                // failure is the pass's own.
                completo = completo && DatabaseError::refusedByForeignKey(error);
                qWarning().noquote() << "⚠️ [SYNC API] Cliente" << id
                                     << "mantido:" << LogText::failure(error);
            }
        }
    });
    return {removidos, completo};
}
