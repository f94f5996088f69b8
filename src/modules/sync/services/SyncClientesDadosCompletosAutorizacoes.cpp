// The payment forms, payment conditions and price tables a client may use, as the complete-data
// batch brings them: the client's rows of each list become the server's, written only where
// they differ, so a run over unchanged data keeps every row and id.

#include "modules/sync/services/SyncClientesDadosCompletosApi.h"

#include "database/Database.h"
#include "database/DatabaseHelper.h"
#include "database/SqlIdList.h"
#include "utils/JsonValues.h"

#include <QSet>

namespace {

using J = JsonValues;
using L = QLatin1StringView;

} // namespace

// Builds the SQL for the three authorisation tables and brings a client's stored rows in line with
// the answer's. The constructor derives each table's statements from its column names, and three
// accessors hand out one shared instance each. lerAutorizacoes loads the stored rows for many
// clients at once; the _processar methods turn each JSON list into wanted rows, and
// gravarAutorizacoes compares the two, queuing inserts on Novas but running updates and deletes
// directly. Values travel by position, so the order of `outras` must be the same in the
// statements, the stored rows and the wanted ones.
SyncClientesDadosCompletosApi::TabelaAutorizacao::TabelaAutorizacao(const QString &tabela,
                                                                    const QString &coluna,
                                                                    const QStringList &outras,
                                                                    const char *contador)
    : tabela(tabela)
    , coluna(coluna)
    , outras(outras)
    , contador(QLatin1String(contador)) {
    // The names are this file's own constants, never outside input.
    ler = QStringLiteral("SELECT id, id_cliente, %1, %2 FROM %3 WHERE id_cliente IN (%4)")
              .arg(coluna, outras.join(QStringLiteral(", ")), tabela, SqlIdList::marks());
    cabecalho = QStringLiteral("INSERT INTO %1 (id_cliente, %2, %3)")
                    .arg(tabela, coluna, outras.join(QStringLiteral(", ")));
    // One mark each for the client and the ERP id, then one per other column: with desc_tabela and
    // cod_tabela this gives "(?, ?, ?, ?)", matching the four columns of the head.
    linha = QStringLiteral("(?, ?%1)").arg(QStringLiteral(", ?").repeated(outras.size()));
    // For the price tables this reads "SET desc_tabela = ?, cod_tabela = ? WHERE id = ?", so the
    // values are bound first, in the order of `outras`, and the row id last.
    atualizar = QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?")
                    .arg(tabela, outras.join(QStringLiteral(" = ?, ")));
    apagar = QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(tabela);
}

const SyncClientesDadosCompletosApi::TabelaAutorizacao &SyncClientesDadosCompletosApi::formasPagamento() {
    // A function-local static is built on the first call and lives until the program ends, so the
    // reference returned can be kept.
    static const TabelaAutorizacao tabela(QStringLiteral("clientes_formas_pagamento"),
                                          QStringLiteral("id_forma"), {QStringLiteral("desc_forma")},
                                          "formasPagamento");
    return tabela;
}

const SyncClientesDadosCompletosApi::TabelaAutorizacao &SyncClientesDadosCompletosApi::condicoesPagamento() {
    static const TabelaAutorizacao tabela(QStringLiteral("clientes_condicoes_pagamento"),
                                          QStringLiteral("id_condicao"), {QStringLiteral("desc_condicao")},
                                          "condicoesPagamento");
    return tabela;
}

const SyncClientesDadosCompletosApi::TabelaAutorizacao &SyncClientesDadosCompletosApi::tabelasPreco() {
    // Description before code: _processarTabelasPreco builds its values in this same order, and
    // swapping only one of them would write each value into the other's column.
    static const TabelaAutorizacao tabela(
        QStringLiteral("clientes_tabelas_preco"), QStringLiteral("id_tabela"),
        {QStringLiteral("desc_tabela"), QStringLiteral("cod_tabela")}, "tabelasPreco");
    return tabela;
}

// Groups the stored rows by client, then by ERP id. The indexes follow the SELECT: 0 is the row
// id, 1 the client, 2 the ERP id, and from 3 on come the other columns in table order. A client
// with no rows gets no entry in the result.
QHash<qint64, SyncClientesDadosCompletosApi::Guardadas>
SyncClientesDadosCompletosApi::lerAutorizacoes(Database &database, const TabelaAutorizacao &tabela,
                                               const QList<qint64> &idClientes) {
    QHash<qint64, Guardadas> porCliente;
    for (const QVariantList &ids : SqlIdList::chunks(idClientes))
        for (const QVariantList &row : database.queryTable(tabela.ler, ids).rows)
            porCliente[row[1].toLongLong()].insert(row[2].toLongLong(),
                                                   Guardada{row[0].toLongLong(), row.mid(3)});
    return porCliente;
}

QList<SyncClientesDadosCompletosApi::Autorizacao>
SyncClientesDadosCompletosApi::lerIdEDescricao(Database &database, const QJsonArray &lista, const char *tipo,
                                               QLatin1StringView chaveId, QLatin1StringView chaveDescricao) {
    QList<Autorizacao> desejadas;
    // Each entry is read inside its own porEntrada, so one with a wrong type is logged and the
    // loop goes on; one lacking its id or description is dropped without a log.
    for (const QJsonValue &valor : lista)
        porEntrada(database, tipo, [&] {
            const QJsonObject e = objeto(valor, tipo);
            const std::optional<qint64> id = J::optionalInteger(e, chaveId);
            const std::optional<QString> descricao = J::optionalString(e, chaveDescricao);
            if (id && descricao)
                desejadas.append({*id, {*descricao}});
        });
    return desejadas;
}

int SyncClientesDadosCompletosApi::_processarFormasPagamento(Database &database, qint64 idCliente,
                                                             const QJsonArray &formas,
                                                             const Guardadas &guardadas, Novas &novas) {
    return gravarAutorizacoes(
        database, formasPagamento(), idCliente,
        lerIdEDescricao(database, formas, "forma de pagamento", L("idForma"), L("descForma")), guardadas,
        novas);
}

int SyncClientesDadosCompletosApi::_processarCondicoesPagamento(Database &database, qint64 idCliente,
                                                                const QJsonArray &condicoes,
                                                                const Guardadas &guardadas, Novas &novas) {
    return gravarAutorizacoes(
        database, condicoesPagamento(), idCliente,
        lerIdEDescricao(database, condicoes, "condição de pagamento", L("idCondicao"), L("descCondicao")),
        guardadas, novas);
}

// Ties each entry to a local price table and authorises that table's own id, not the idTabela
// sent. An entry that matches no local table, or one without an id, is neither written nor
// counted.
int SyncClientesDadosCompletosApi::_processarTabelasPreco(Database &database, qint64 idCliente,
                                                          const QJsonArray &tabelas,
                                                          const QList<TabelaPreco> &locais,
                                                          const Guardadas &guardadas, Novas &novas) {
    QList<Autorizacao> desejadas;
    for (const QJsonValue &valor : tabelas)
        porEntrada(database, "tabela de preço", [&] {
            const QJsonObject e = objeto(valor, "tabela de preço");
            J::optionalInteger(e, L("idTabela")); // only its type is checked
            const std::optional<QString> descricao = J::optionalString(e, L("descTabela"));
            const std::optional<QString> codigo = J::optionalString(e, L("codTabela"));
            if (!descricao)
                return;
            // The code is tried first and the name only when no code matched; in both, the first
            // match in list order wins. With codTabela "B2" and descTabela "Atacado", and a single
            // local table coded "A1" and named "Atacado", the code finds nothing and the name
            // picks "A1".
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
            // The description and code kept are the server's, even when the local table's differ;
            // an absent code is stored as NULL, not as an empty text.
            desejadas.append({*achada->id, {*descricao, codigo ? QVariant(*codigo) : QVariant()}});
        });
    return gravarAutorizacoes(database, tabelasPreco(), idCliente, desejadas, guardadas, novas);
}

int SyncClientesDadosCompletosApi::gravarAutorizacoes(Database &database, const TabelaAutorizacao &tabela,
                                                      qint64 idCliente, const QList<Autorizacao> &desejadas,
                                                      const Guardadas &guardadas, Novas &novas) {
    // Compares by position and as text, so a number and its text form count as equal. Nullness is
    // checked first because a null QVariant also converts to an empty string, which would hide a
    // change between NULL and "".
    const auto igual = [](const QVariantList &atuais, const QVariantList &novos) {
        for (qsizetype i = 0; i < novos.size(); ++i) {
            const QVariant atual = atuais.value(i);
            if (atual.isNull() != novos[i].isNull() ||
                (!novos[i].isNull() && atual.toString() != novos[i].toString()))
                return false;
        }
        return true;
    };
    QSet<qint64> vistas;
    int aplicadas = 0;
    for (const Autorizacao &desejada : desejadas) {
        // Wanted ids 7, 9, 7 apply two rows, the second 7 being ignored. Price tables can repeat
        // too, when two entries match the same local table.
        if (vistas.contains(desejada.id))
            continue; // the client's unique key keeps the first
        // Marked before the write is tried, so an id whose update fails still counts as wanted and
        // the loop below doesn't delete its stored row.
        vistas.insert(desejada.id);
        const auto guardada = guardadas.constFind(desejada.id);
        // Each write is one statement: one that fails leaves nothing behind. A new row waits to
        // go in with the answer's others (and, refused, is taken off the count then).
        porEntrada(database, "autorização do cliente", [&] {
            if (guardada == guardadas.constEnd()) {
                novas.inserir(tabela, QVariantList{idCliente, desejada.id} + desejada.valores);
            } else if (!igual(guardada->valores, desejada.valores)) {
                novas.antesDe(tabela.tabela);
                database.update(tabela.atualizar, desejada.valores + QVariantList{guardada->id});
            }
            // Reached for an unchanged row too, so the count is of authorisations in force rather
            // than of writes; a write that throws skips it.
            ++aplicadas;
        });
    }
    // What the server no longer authorises goes; what it still does keeps its row and id.
    for (auto it = guardadas.cbegin(); it != guardadas.cend(); ++it)
        if (!vistas.contains(it.key()))
            porEntrada(database, "autorização do cliente", [&] {
                // An empty wanted list brings each stored row here. Removals don't touch the
                // count.
                novas.antesDe(tabela.tabela);
                database.remove(tabela.apagar, {it->id});
            });
    return aplicadas;
}
