#include "modules/sync/services/SyncClientesDadosCompletosApi.h"

#include "database/Database.h"
#include "database/DatabaseHelper.h"
#include "database/modules/DatabaseClientes.h"
#include "database/modules/DatabaseSyncControl.h"
#include "modules/sync/services/SyncNextRequest.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "platform/StopFlag.h"
#include "services/DrevantApiService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PayloadTooLargeException.h"
#include "shared/errors/RateLimitException.h"
#include "utils/JsonValues.h"

#include <QDebug>
#include <QHash>

#include <functional>

namespace {

using L = QLatin1StringView;
using J = JsonValues;

const QString kEndpoint = QStringLiteral("clientes/dados-completos-batch");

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

} // namespace

QMap<QString, int> SyncClientesDadosCompletosApi::zeros() {
    QMap<QString, int> map;
    for (const QString &k : chaves())
        map.insert(k, 0);
    return map;
}

void SyncClientesDadosCompletosApi::porEntrada(Database &database, const char *tipo,
                                               const std::function<void()> &aplicar) {
    try {
        aplicar();
    } catch (const std::exception &error) {
        ignorar(database, tipo, error);
    }
}

void SyncClientesDadosCompletosApi::ignorar(Database &database, const char *tipo,
                                            const std::exception &error) {
    // SQLite itself may have ended the whole transaction (a full disk, say): then nothing of
    // the answer is kept, and the answer fails.
    if (!database.inTransaction())
        throw;
    qWarning().noquote() << "⚠️ [SYNC API] Dados completos:" << tipo << "ignorado:" << texto(error);
}

QJsonObject SyncClientesDadosCompletosApi::objeto(const QJsonValue &valor, const char *tipo) {
    if (!valor.isObject())
        throw JsonTypeError(QStringLiteral("JSON inesperado: %1 deveria ser objeto, recebido %2")
                                .arg(QLatin1String(tipo), J::typeName(valor)));
    return valor.toObject();
}

// ---- Selection and slices ----

QMap<QString, int>
SyncClientesDadosCompletosApi::sincronizarDadosCompletos(DatabaseHelper &db, DrevantApiService &api,
                                                         const QSet<qint64> &idPessoasModificados,
                                                         const Clock &clock) {
    return sincronizar(db, api, idPessoasModificados, clock).contadores;
}

SyncClientesDadosCompletosApi::Resultado
SyncClientesDadosCompletosApi::sincronizar(DatabaseHelper &db, DrevantApiService &api,
                                           const QSet<qint64> &idPessoasModificados, const Clock &clock) {
    Resultado resultado{.contadores = zeros()};
    QList<qint64> idPessoas;
    Selecao selecao;
    // A read of the selection that fails leaves out clients that wait for their data: they are
    // still marked, so the next run takes them, and this one must not say it is complete.
    const auto selecaoFalhou = [&](const char *oque, const std::exception &error) {
        qWarning().noquote() << "⚠️ [SYNC API] Dados completos:" << oque << texto(error);
        resultado.selecaoCompleta = false;
    };
    try {
        // Every client still marked, whichever run marked it, and those this run's download
        // changed (the same ones, unless the download failed to write them).
        QSet<qint64> selecionados = idPessoasModificados;
        QSet<qint64> marcados;
        try {
            marcados = DatabaseSyncControl::getDadosCompletosPendentes(*db.database());
            selecionados.unite(marcados);
        } catch (const std::exception &error) {
            selecaoFalhou("clientes marcados ilegíveis:", error);
        }
        try {
            selecionados.unite(_idPessoasComDadosRelacionadosIncompletos(db));
        } catch (const std::exception &error) {
            selecaoFalhou("clientes incompletos ilegíveis:", error);
        }
        if (selecionados.isEmpty())
            return resultado;
        // Only the keys, in the order of the client list.
        const DbTable clientes = db.database()->queryTable(QStringLiteral(
            "SELECT id, id_pessoa FROM clientes WHERE id IS NOT NULL AND id_pessoa IS NOT NULL "
            "ORDER BY razao_social"));
        for (const QVariantList &row : clientes.rows) {
            const qint64 idPessoa = row[1].toLongLong();
            if (!selecionados.contains(idPessoa))
                continue;
            idPessoas.append(idPessoa);
            selecao.localPorPessoa.insert(idPessoa, row[0].toLongLong());
        }
        // A mark whose client is gone has nothing left to receive; every other mark stays until
        // its client's data is applied.
        QList<qint64> semCliente;
        for (const qint64 idPessoa : std::as_const(marcados))
            if (!selecao.localPorPessoa.contains(idPessoa))
                semCliente.append(idPessoa);
        if (!semCliente.isEmpty())
            DatabaseSyncControl::limparDadosCompletosPendentes(*db.database(), semCliente);
        if (!idPessoas.isEmpty())
            selecao.tabelasPreco = db.getAllTabelasPreco();
    } catch (const RateLimitException &) {
        throw;
    } catch (const std::exception &error) {
        selecaoFalhou("seleção falhou:", error);
        return resultado;
    }
    if (idPessoas.isEmpty())
        return resultado;

    // Each slice's request is made on a worker while the slice before is applied: the overlap
    // hides the server's time. The answers are still applied one after the other, in order.
    SyncNextRequest proximo(api);
    for (qsizetype inicio = 0; inicio < idPessoas.size(); inicio += kLote)
        resultado.pendentes +=
            processarLote(db, api, {idPessoas.mid(inicio, kLote), idPessoas.mid(inicio + kLote, kLote)},
                          proximo, selecao, resultado.contadores, clock);
    qDebug().noquote() << "[SYNC API] Dados completos de clientes:" << resultado.contadores;
    if (!resultado.pendentes.isEmpty())
        qWarning().noquote() << "⚠️ [SYNC API] Dados completos de" << resultado.pendentes.size()
                             << "cliente(s) ficam para a próxima sincronização";
    return resultado;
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
    const DbTable tabela = db.database()->queryTable(sql, {kMaxIncompletos});
    for (const QVariantList &row : tabela.rows)
        if (row[0].typeId() == QMetaType::LongLong || row[0].typeId() == QMetaType::Int)
            ids.insert(row[0].toLongLong());
    return ids;
}

QJsonObject SyncClientesDadosCompletosApi::_bodyBatch(const QList<qint64> &idPessoas) {
    QJsonArray ids;
    for (const qint64 id : idPessoas)
        ids.append(id);
    return QJsonObject{{QStringLiteral("idPessoas"), ids}, {QStringLiteral("includeFotos"), false}};
}

QList<qint64> SyncClientesDadosCompletosApi::processarLote(DatabaseHelper &db, DrevantApiService &api,
                                                           const Lotes &lotes, SyncNextRequest &proximo,
                                                           const Selecao &selecao,
                                                           QMap<QString, int> &contadores,
                                                           const Clock &clock) {
    const QList<qint64> &idPessoas = lotes.este;
    bool reduzir = false;
    try {
        // This slice's answer may already be on its way (asked for while the one before was
        // applied); its failure is handled here all the same.
        QJsonObject resposta =
            proximo.pending() ? proximo.take() : api.post(kEndpoint, _bodyBatch(idPessoas));
        // A run asked to stop applies no further answer, not even one asked for early or come
        // while the stop was asked: its clients stay marked for the next run.
        StopFlag::throwIfRaised();
        if (!lotes.seguinte.isEmpty())
            proximo.start([&api, corpo = _bodyBatch(lotes.seguinte)] { return api.post(kEndpoint, corpo); });
        const QList<qint64> pendentes = aplicarResposta(db, resposta, idPessoas, selecao, contadores, clock);
        // Fifty clients' entries are many small blocks: freed where they were parsed, not here.
        proximo.release(std::move(resposta));
        return pendentes;
    } catch (const RateLimitException &) {
        throw;
    } catch (const DrevantReauthRequiredException &) {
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
        return idPessoas;
    // Every kind of the smaller answers is applied, as for a whole slice: leaving some out would
    // keep those clients' lists stale until the ERP changes them again.
    qDebug().noquote() << "[SYNC API] Dados completos: lote grande demais; em partes de" << kLoteReduzido;
    QList<qint64> pendentes;
    for (qsizetype inicio = 0; inicio < idPessoas.size(); inicio += kLoteReduzido) {
        const QList<qint64> parte = idPessoas.mid(inicio, kLoteReduzido);
        try {
            const QJsonObject resposta = api.post(kEndpoint, _bodyBatch(parte));
            StopFlag::throwIfRaised();
            pendentes += aplicarResposta(db, resposta, parte, selecao, contadores, clock);
        } catch (const std::exception &error) {
            DrevantReauthRequiredException::rethrowIfReauth(error);
            qWarning().noquote() << "⚠️ [SYNC API] Dados completos: parte ignorada:" << texto(error);
            pendentes += parte;
        }
    }
    return pendentes;
}

QList<qint64> SyncClientesDadosCompletosApi::aplicarResposta(DatabaseHelper &db, const QJsonObject &resposta,
                                                             const QList<qint64> &pedidos,
                                                             const Selecao &selecao,
                                                             QMap<QString, int> &contadores,
                                                             const Clock &clock) {
    if (resposta.value(L("success")) != QJsonValue(true)) {
        qWarning().noquote() << "⚠️ [SYNC API] Dados completos: lote recusado pelo servidor";
        return pedidos;
    }
    const QJsonValue dataValue = resposta.value(L("data"));
    if (dataValue.isUndefined() || dataValue.isNull()) {
        qWarning().noquote() << "⚠️ [SYNC API] Dados completos: lote sem dados";
        return pedidos;
    }
    // An answer without a client list knows none of the clients asked for.
    const QJsonArray clientes =
        J::optionalArray(objeto(dataValue, "\"data\""), L("clientes")).value_or(QJsonArray());

    // The whole answer in one transaction: the clients' rows are read and written inside it (a
    // contact the user saves meanwhile waits and is then seen by the merge), and a client's mark
    // goes in the same commit as its data. That commit does not wait for the disk: a power cut
    // that drops it drops the cleared marks with the data, so the next run asks for those
    // clients again. What the server got wrong costs only itself: a client object, a kind or an
    // entry of the wrong shape is logged and passed over, and the answer still settles its
    // clients (a bad entry asked for again would come back the same, run after run). A write
    // that fails outside an entry (a local fault) undoes the whole answer: its clients stay
    // marked, and the next run applies them again.
    const std::shared_ptr<Database> database = db.database();
    QMap<QString, int> deste;
    const Database::RelaxedCommits relaxed;
    // Every row the answer writes carries the moment it began: they go in in one commit.
    const FixedClock momento(clock.now());
    database->transaction([&] {
        const Locais locais = lerLocais(db, clientes, selecao);
        Novas novas(db, deste, momento);
        for (const QJsonValue &valor : clientes) {
            std::optional<qint64> idPessoa;
            try {
                idPessoa = J::optionalInteger(objeto(valor, "cliente"), L("idPessoaHadrel"));
            } catch (const std::exception &error) {
                qWarning().noquote() << "⚠️ [SYNC API] Dados completos: cliente ignorado:"
                                     << texto(error);
                continue;
            }
            if (!idPessoa)
                continue;
            const auto local = selecao.localPorPessoa.constFind(*idPessoa);
            if (local == selecao.localPorPessoa.constEnd()) {
                qDebug().noquote() << "[SYNC API] Dados completos: cliente" << *idPessoa
                                   << "não encontrado localmente";
                continue;
            }
            try {
                aplicarCliente({db, *idPessoa, *local, locais, momento, novas}, valor.toObject(), deste);
            } catch (const std::exception &error) {
                throw std::runtime_error(
                    QStringLiteral("cliente %1: %2").arg(*idPessoa).arg(texto(error)).toStdString());
            }
        }
        novas.gravar();
        // Read to its end, the answer has settled every client asked for: those it left out are
        // unknown to the server, and waiting for them would not bring anything.
        DatabaseSyncControl::limparDadosCompletosPendentes(*database, pedidos);
    });
    for (auto it = deste.cbegin(); it != deste.cend(); ++it)
        contadores[it.key()] += it.value();
    return {};
}

SyncClientesDadosCompletosApi::Locais SyncClientesDadosCompletosApi::lerLocais(DatabaseHelper &db,
                                                                               const QJsonArray &clientes,
                                                                               const Selecao &selecao) {
    QList<qint64> ids;
    for (const QJsonValue &valor : clientes) {
        const QJsonValue idPessoa = valor.toObject().value(L("idPessoaHadrel"));
        if (const auto local = selecao.localPorPessoa.constFind(idPessoa.toInteger(-1));
            idPessoa.isDouble() && local != selecao.localPorPessoa.constEnd())
            ids.append(*local);
    }
    Database &database = *db.database();
    return Locais{
        .emails = DatabaseClientes::getEmailsClientes(database, ids),
        .telefones = DatabaseClientes::getTelefonesClientes(database, ids),
        .enderecos = DatabaseClientes::getEnderecosClientes(database, ids),
        .responsaveis = DatabaseClientes::getResponsaveisClientes(database, ids),
        .formas = lerAutorizacoes(database, formasPagamento(), ids),
        .condicoes = lerAutorizacoes(database, condicoesPagamento(), ids),
        .tabelas = lerAutorizacoes(database, tabelasPreco(), ids),
        .tabelasPreco = selecao.tabelasPreco,
    };
}

void SyncClientesDadosCompletosApi::aplicarCliente(const Alvo &alvo, const QJsonObject &cliente,
                                                   QMap<QString, int> &contadores) {
    // The kinds in the order they are applied, each with the counter it feeds.
    struct Tipo {
        QLatin1StringView chave;
        QLatin1StringView contador;
        bool lista; // else an object
        int (*aplicar)(const Alvo &, const QJsonValue &);
    };
    static const Tipo tipos[] = {
        {L("emails"), L("emails"), true,
         [](const Alvo &a, const QJsonValue &v) {
             return _processarEmails(a.db, a.idCliente, v.toArray(), a.locais.emails.value(a.idCliente),
                                     a.clock, a.novas);
         }},
        {L("telefones"), L("telefones"), true,
         [](const Alvo &a, const QJsonValue &v) {
             return _processarTelefones(a.db, a.idCliente, v.toArray(), a.locais.telefones.value(a.idCliente),
                                        a.clock, a.novas);
         }},
        {L("enderecos"), L("enderecos"), true,
         [](const Alvo &a, const QJsonValue &v) {
             return _processarEnderecos(a.db, a.idCliente, v.toArray(), a.locais.enderecos.value(a.idCliente),
                                        a.clock, a.novas);
         }},
        {L("fotos"), L("fotos"), true,
         [](const Alvo &a, const QJsonValue &v) {
             return _processarFotos(a.db, a.idCliente, v.toArray(), a.clock);
         }},
        {L("responsavel"), L("responsaveis"), false,
         [](const Alvo &a, const QJsonValue &v) {
             const auto atual = a.locais.responsaveis.constFind(a.idCliente);
             return _processarResponsavel(
                 a.db, a.idCliente, v.toObject(),
                 atual == a.locais.responsaveis.constEnd() ? std::nullopt : std::optional(*atual), a.novas);
         }},
        {L("formasPagamento"), L("formasPagamento"), true,
         [](const Alvo &a, const QJsonValue &v) {
             return _processarFormasPagamento(*a.db.database(), a.idCliente, v.toArray(),
                                              a.locais.formas.value(a.idCliente), a.novas);
         }},
        {L("condicoesPagamento"), L("condicoesPagamento"), true,
         [](const Alvo &a, const QJsonValue &v) {
             return _processarCondicoesPagamento(*a.db.database(), a.idCliente, v.toArray(),
                                                 a.locais.condicoes.value(a.idCliente), a.novas);
         }},
        {L("tabelasPreco"), L("tabelasPreco"), true,
         [](const Alvo &a, const QJsonValue &v) {
             return _processarTabelasPreco(*a.db.database(), a.idCliente, v.toArray(), a.locais.tabelasPreco,
                                           a.locais.tabelas.value(a.idCliente), a.novas);
         }},
    };
    for (const Tipo &tipo : tipos) {
        const QJsonValue valor = cliente.value(tipo.chave);
        if (valor.isUndefined() || valor.isNull())
            continue; // left as it is
        if (tipo.lista ? !valor.isArray() : !valor.isObject()) {
            // This kind is left as it is; the client's other kinds are still applied.
            qWarning().noquote() << "⚠️ [SYNC API] Dados completos: cliente" << alvo.idPessoa << "-"
                                 << tipo.chave << "ignorado: deveria ser" << (tipo.lista ? "lista" : "objeto")
                                 << "e veio" << J::typeName(valor);
            continue;
        }
        contadores[QString(tipo.contador)] += tipo.aplicar(alvo, valor);
    }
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
            const std::optional<qint64> idFoto = J::optionalInteger(e, L("idFotoHadrel"));
            const std::optional<bool> padrao = J::optionalBool(e, L("padrao"));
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
                                                         const QJsonObject &r,
                                                         const std::optional<Responsavel> &atual,
                                                         Novas &novas) {
    // One statement writes it, so a failure leaves nothing behind without a savepoint.
    int aplicado = 0;
    porEntrada(*db.database(), "responsável", [&] {
        const auto campo = [&](const char *chave) {
            return std::optional<QString>(J::optionalString(r, QLatin1StringView(chave)).value_or(QString()));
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
        if (atual) {
            novas.antesDe(Responsavel::schema().table());
            db.updateResponsavel(novo);
        } else {
            novas.inserir(novo);
        }
        aplicado = 1;
    });
    return aplicado;
}
