#include "modules/sync/services/SyncClientesDadosCompletosApi.h"

#include "database/Database.h"
#include "database/DatabaseHelper.h"
#include "database/modules/DatabaseSyncControl.h"
#include "modules/sync/services/SyncNextRequest.h"
#include "modules/sync/services/SyncPageLoop.h"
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
        database.transaction(aplicar);
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [SYNC API] Dados completos:" << tipo << "ignorado:" << texto(error);
    }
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
    Resultado resultado{.contadores = zeros(), .pendentes = {}};
    QList<qint64> idPessoas;
    QMap<qint64, qint64> localPorPessoa;
    try {
        // Every client still marked, whichever run marked it, and those this run's download
        // changed (the same ones, unless the mark could not be written).
        const QSet<qint64> marcados = DatabaseSyncControl::getDadosCompletosPendentes(*db.database());
        QSet<qint64> selecionados = idPessoasModificados;
        selecionados.unite(marcados);
        selecionados.unite(_idPessoasComDadosRelacionadosIncompletos(db));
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
            localPorPessoa.insert(idPessoa, row[0].toLongLong());
        }
        // A mark whose client is gone has nothing left to receive.
        QList<qint64> semCliente;
        for (const qint64 idPessoa : marcados)
            if (!localPorPessoa.contains(idPessoa))
                semCliente.append(idPessoa);
        if (!semCliente.isEmpty())
            DatabaseSyncControl::limparDadosCompletosPendentes(*db.database(), semCliente);
    } catch (const RateLimitException &) {
        throw;
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [SYNC API] Dados completos: seleção falhou:" << texto(error);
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
                          proximo, localPorPessoa, resultado.contadores, clock);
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

QList<qint64> SyncClientesDadosCompletosApi::processarLote(DatabaseHelper &db, DrevantApiService &api,
                                                           const Lotes &lotes, SyncNextRequest &proximo,
                                                           const QMap<qint64, qint64> &localPorPessoa,
                                                           QMap<QString, int> &contadores,
                                                           const Clock &clock) {
    const QList<qint64> &idPessoas = lotes.este;
    bool reduzir = false;
    try {
        // This slice's answer may already be on its way (asked for while the one before was
        // applied); its failure is handled here all the same.
        const QJsonObject resposta =
            proximo.pending() ? proximo.take() : api.post(kEndpoint, _bodyBatch(idPessoas));
        if (!lotes.seguinte.isEmpty())
            proximo.start([&api, corpo = _bodyBatch(lotes.seguinte)] { return api.post(kEndpoint, corpo); });
        return aplicarResposta(db, resposta, idPessoas, localPorPessoa, contadores, clock);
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
            pendentes += aplicarResposta(db, api.post(kEndpoint, _bodyBatch(parte)), parte, localPorPessoa,
                                         contadores, clock);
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
                                                             const QMap<qint64, qint64> &localPorPessoa,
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
        J::optionalArray(objeto(dataValue, "\"data\""), QStringLiteral("clientes")).value_or(QJsonArray());

    // The whole answer in one transaction, each client in a savepoint of its own: the clients'
    // rows are read and written inside it (a contact the user saves meanwhile waits and is then
    // seen by the merge), a client that fails rolls back alone, and a client's mark goes in the
    // same commit as its data. That commit does not wait for the disk: a power cut that drops it
    // drops the cleared marks with the data, so the next run asks for those clients again.
    const std::shared_ptr<Database> database = db.database();
    QList<qint64> aplicados;
    bool inteira = true;
    QMap<QString, int> deste;
    const Database::RelaxedCommits relaxed;
    database->transaction([&] {
        // Every client of the answer matches its price tables against the same few local ones;
        // the batch writes none of them.
        const QList<TabelaPreco> tabelasPreco = db.getAllTabelasPreco();
        for (const QJsonValue &valor : clientes) {
            std::optional<qint64> idPessoa;
            try {
                idPessoa = J::optionalInteger(objeto(valor, "cliente"), QStringLiteral("idPessoaHadrel"));
            } catch (const std::exception &error) {
                qWarning().noquote() << "⚠️ [SYNC API] Dados completos: resto do lote ignorado:"
                                     << texto(error);
                inteira = false;
                break;
            }
            if (!idPessoa)
                continue;
            const auto local = localPorPessoa.constFind(*idPessoa);
            if (local == localPorPessoa.constEnd()) {
                qDebug().noquote() << "[SYNC API] Dados completos: cliente" << *idPessoa
                                   << "não encontrado localmente";
                continue;
            }
            QMap<QString, int> doCliente;
            try {
                database->transaction(
                    [&] { aplicarCliente(db, *local, valor.toObject(), tabelasPreco, doCliente, clock); });
            } catch (const std::exception &error) {
                // SQLite itself may have ended the whole transaction (a full disk, say): nothing
                // of this answer is kept then.
                if (!database->inTransaction())
                    throw;
                qWarning().noquote() << "⚠️ [SYNC API] Dados completos: cliente" << *idPessoa
                                     << "e o resto do lote ignorados:" << texto(error);
                inteira = false;
                break;
            }
            aplicados.append(*idPessoa);
            for (auto it = doCliente.cbegin(); it != doCliente.cend(); ++it)
                deste[it.key()] += it.value();
        }
        // Read to its end, the answer has settled every client asked for: those it left out are
        // unknown to the server, and waiting for them would not bring anything.
        DatabaseSyncControl::limparDadosCompletosPendentes(*database, inteira ? pedidos : aplicados);
    });
    for (auto it = deste.cbegin(); it != deste.cend(); ++it)
        contadores[it.key()] += it.value();
    if (inteira)
        return {};
    QList<qint64> pendentes;
    for (const qint64 idPessoa : pedidos)
        if (!aplicados.contains(idPessoa))
            pendentes.append(idPessoa);
    return pendentes;
}

void SyncClientesDadosCompletosApi::aplicarCliente(DatabaseHelper &db, qint64 idCliente,
                                                   const QJsonObject &cliente,
                                                   const QList<TabelaPreco> &tabelasPreco,
                                                   QMap<QString, int> &contadores, const Clock &clock) {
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
         [&](const QJsonArray &l) { return _processarTabelasPreco(db, idCliente, l, tabelasPreco); }},
    };
    for (const auto &[nome, aplicar] : listas)
        if (const std::optional<QJsonArray> lista = J::optionalArray(cliente, nome))
            contadores[nome] += aplicar(*lista);
    if (const std::optional<QJsonObject> responsavel =
            J::optionalObject(cliente, QStringLiteral("responsavel")))
        contadores[QStringLiteral("responsaveis")] += _processarResponsavel(db, idCliente, *responsavel);
    for (const auto &[nome, aplicar] : autorizacoes)
        if (const std::optional<QJsonArray> lista = J::optionalArray(cliente, nome))
            contadores[nome] += aplicar(*lista);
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
    QList<Autorizacao> desejadas;
    for (const QJsonValue &valor : formas)
        porEntrada(*db.database(), "forma de pagamento", [&] {
            const QJsonObject e = objeto(valor, "forma de pagamento");
            const std::optional<qint64> id = J::optionalInteger(e, QStringLiteral("idForma"));
            const std::optional<QString> descricao = J::optionalString(e, QStringLiteral("descForma"));
            if (id && descricao)
                desejadas.append({*id, {{QStringLiteral("desc_forma"), *descricao}}});
        });
    return gravarAutorizacoes(*db.database(), QStringLiteral("clientes_formas_pagamento"),
                              QStringLiteral("id_forma"), idCliente, desejadas);
}

int SyncClientesDadosCompletosApi::_processarCondicoesPagamento(DatabaseHelper &db, qint64 idCliente,
                                                                const QJsonArray &condicoes) {
    QList<Autorizacao> desejadas;
    for (const QJsonValue &valor : condicoes)
        porEntrada(*db.database(), "condição de pagamento", [&] {
            const QJsonObject e = objeto(valor, "condição de pagamento");
            const std::optional<qint64> id = J::optionalInteger(e, QStringLiteral("idCondicao"));
            const std::optional<QString> descricao = J::optionalString(e, QStringLiteral("descCondicao"));
            if (id && descricao)
                desejadas.append({*id, {{QStringLiteral("desc_condicao"), *descricao}}});
        });
    return gravarAutorizacoes(*db.database(), QStringLiteral("clientes_condicoes_pagamento"),
                              QStringLiteral("id_condicao"), idCliente, desejadas);
}

int SyncClientesDadosCompletosApi::_processarTabelasPreco(DatabaseHelper &db, qint64 idCliente,
                                                          const QJsonArray &tabelas,
                                                          const QList<TabelaPreco> &locais) {
    QList<Autorizacao> desejadas;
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
            desejadas.append({*achada->id,
                              {{QStringLiteral("desc_tabela"), *descricao},
                               {QStringLiteral("cod_tabela"), codigo ? QVariant(*codigo) : QVariant()}}});
        });
    return gravarAutorizacoes(*db.database(), QStringLiteral("clientes_tabelas_preco"),
                              QStringLiteral("id_tabela"), idCliente, desejadas);
}

int SyncClientesDadosCompletosApi::gravarAutorizacoes(Database &database, const QString &tabela,
                                                      const QString &coluna, qint64 idCliente,
                                                      const QList<Autorizacao> &desejadas) {
    // The stored rows by the ERP id; table and column names are this file's own constants.
    QHash<qint64, DbRow> guardadas;
    for (const DbRow &row :
         database.query(QStringLiteral("SELECT * FROM %1 WHERE id_cliente = ?").arg(tabela), {idCliente}))
        guardadas.insert(row.value(coluna).toLongLong(), row);

    QSet<qint64> vistas;
    int aplicadas = 0;
    for (const Autorizacao &desejada : desejadas) {
        if (vistas.contains(desejada.id))
            continue; // the client's unique key keeps the first
        vistas.insert(desejada.id);
        const auto guardada = guardadas.constFind(desejada.id);
        bool igual = guardada != guardadas.constEnd();
        for (auto it = desejada.valores.cbegin(); igual && it != desejada.valores.cend(); ++it) {
            const QVariant atual = guardada->value(it.key());
            igual = atual.isNull() == it.value().isNull() &&
                    (it.value().isNull() || atual.toString() == it.value().toString());
        }
        bool aplicada = false;
        porEntrada(database, "autorização do cliente", [&] {
            if (igual) {
                aplicada = true;
                return;
            }
            if (guardada == guardadas.constEnd()) {
                QVariantMap row = desejada.valores;
                row.insert(QStringLiteral("id_cliente"), idCliente);
                row.insert(coluna, desejada.id);
                database.insertRow(tabela, row);
                aplicada = true;
                return;
            }
            QStringList colunas;
            QVariantList valores;
            for (auto it = desejada.valores.cbegin(); it != desejada.valores.cend(); ++it) {
                colunas.append(it.key() + QStringLiteral(" = ?"));
                valores.append(it.value());
            }
            valores.append(guardada->value(QStringLiteral("id")));
            database.update(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?")
                                .arg(tabela, colunas.join(QStringLiteral(", "))),
                            valores);
            aplicada = true;
        });
        aplicadas += aplicada ? 1 : 0;
    }
    // What the server no longer authorises goes; what it still does keeps its row and id.
    for (auto it = guardadas.cbegin(); it != guardadas.cend(); ++it)
        if (!vistas.contains(it.key()))
            porEntrada(database, "autorização do cliente", [&] {
                database.remove(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(tabela),
                                {it.value().value(QStringLiteral("id"))});
            });
    return aplicadas;
}
