#include "modules/sync/services/SyncClientes.h"

#include "database/DatabaseHelper.h"
#include "database/DatabaseTables.h"
#include "database/modules/DatabaseClientes.h"

#include <QDebug>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>

namespace {

// The digits of a document; an absent or empty text has none (not an empty text).
std::optional<QString> digitos(const std::optional<QString> &documento) {
    if (!documento || documento->isEmpty())
        return std::nullopt;
    QString d;
    for (const QChar c : *documento)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d += c;
    return d;
}

bool preenchido(const std::optional<QString> &texto) {
    return texto && !texto->isEmpty();
}

// ---- Grouping and keep order

QList<QList<qint64>> agrupar(const QList<Cliente> &clientes) {
    QSet<qint64> colocados;
    QList<QList<qint64>> grupos;
    for (const Cliente &primeiro : clientes) {
        if (!primeiro.id || colocados.contains(*primeiro.id))
            continue;
        colocados.insert(*primeiro.id);
        QList<qint64> grupo{*primeiro.id};
        // Only the first member's own keys count: a client sharing a key with another member
        // alone does not join.
        const auto juntar = [&](const auto &combina) {
            for (const Cliente &outro : clientes) {
                if (outro.id && !colocados.contains(*outro.id) && combina(outro)) {
                    colocados.insert(*outro.id);
                    grupo << *outro.id;
                }
            }
        };
        if (primeiro.idPessoa)
            juntar([&](const Cliente &c) { return c.idPessoa == primeiro.idPessoa; });
        if (const auto cnpj = digitos(primeiro.cnpj); cnpj && cnpj->size() == 14)
            juntar([&](const Cliente &c) { return digitos(c.cnpj) == cnpj; });
        if (const auto cpf = digitos(primeiro.cpf); cpf && cpf->size() == 11 && !preenchido(primeiro.cnpj))
            juntar([&](const Cliente &c) { return digitos(c.cpf) == cpf; });
        if (grupo.size() >= 2)
            grupos << grupo;
    }
    return grupos;
}

void ordenarParaManter(QList<Cliente> &grupo) {
    std::stable_sort(grupo.begin(), grupo.end(), [](const Cliente &a, const Cliente &b) {
        if (a.idPessoa.has_value() != b.idPessoa.has_value())
            return a.idPessoa.has_value();
        const int ca = SyncClientes::camposPreenchidos(a);
        const int cb = SyncClientes::camposPreenchidos(b);
        if (ca != cb)
            return ca > cb;
        return a.dataCriacao > b.dataCriacao;
    });
}

// ---- Merge

// Takes in one duplicate; `herdou` turns true when any value the client carries came from it.
void mesclar(Cliente &m, const Cliente &d, bool &herdou) {
    const auto seAusente = [&](auto &mantido, const auto &duplicata) {
        if (!mantido && duplicata) {
            mantido = duplicata;
            herdou = true;
        }
    };
    const auto seVazio = [&](std::optional<QString> &mantido, const std::optional<QString> &duplicata) {
        if (!preenchido(mantido) && preenchido(duplicata)) {
            mantido = duplicata;
            herdou = true;
        }
    };
    const auto seFalso = [&](bool &mantido, bool duplicata) {
        if (!mantido && duplicata) {
            mantido = true;
            herdou = true;
        }
    };

    seAusente(m.idPessoa, d.idPessoa);
    seAusente(m.idRemoto, d.idRemoto);
    seAusente(m.codPessoa, d.codPessoa);
    seAusente(m.codFilial, d.codFilial);
    seAusente(m.tipoPessoa, d.tipoPessoa);
    seAusente(m.horarioAtendimento, d.horarioAtendimento);
    seAusente(m.regimeTributario, d.regimeTributario);
    seAusente(m.idSituacao, d.idSituacao);
    seAusente(m.descricaoSituacao, d.descricaoSituacao);

    if (m.razaoSocial.isEmpty() && !d.razaoSocial.isEmpty()) {
        m.razaoSocial = d.razaoSocial;
        herdou = true;
    }
    for (auto campo : {&Cliente::nomeFantasia, &Cliente::cnpj, &Cliente::cpf, &Cliente::rg,
                       &Cliente::inscricaoEstadual, &Cliente::telefone, &Cliente::email, &Cliente::endereco,
                       &Cliente::numero, &Cliente::complemento, &Cliente::bairro, &Cliente::cidade,
                       &Cliente::uf, &Cliente::cep, &Cliente::ibge, &Cliente::observacoes})
        seVazio(m.*campo, d.*campo);

    seFalso(m.orgaoPublico, d.orgaoPublico);
    seFalso(m.temPendenciaFinanceira, d.temPendenciaFinanceira);
    seFalso(m.bloqueado, d.bloqueado);
    seFalso(m.avisoClienteServidor, d.avisoClienteServidor);

    m.novoCliente = m.novoCliente && d.novoCliente;
    if (d.dataCriacao.isValid() && (!m.dataCriacao.isValid() || d.dataCriacao < m.dataCriacao))
        m.dataCriacao = d.dataCriacao;
    if (d.ultimaSincronizacao && (!m.ultimaSincronizacao || *d.ultimaSincronizacao > *m.ultimaSincronizacao))
        m.ultimaSincronizacao = d.ultimaSincronizacao;
    m.erroEnvio = std::nullopt;
    m.erroTipo.reset();
}

// ---- Moving a duplicate's rows to the kept client

bool flag(const QVariant &valor) {
    return !valor.isNull() && valor.toLongLong() == 1;
}

struct TabelaContato {
    QString tabela;
    // The client's unique indexes on the table, the ERP id's first: a moved row that one of
    // them would refuse is the same contact as the kept client's row it collides with.
    QStringList indices;
    QStringList idsErp;
};

const QList<TabelaContato> &tabelasContato() {
    static const QList<TabelaContato> tabelas{
        {QStringLiteral("enderecos_cliente"),
         {QStringLiteral("ux_enderecos_cliente_cliente_pes_end"),
          QStringLiteral("ux_enderecos_cliente_cliente_composto")},
         {QStringLiteral("id_pes_end"), QStringLiteral("cod_pes_end")}},
        {QStringLiteral("telefones_cliente"),
         {QStringLiteral("ux_telefones_cliente_cliente_id_telefone"),
          QStringLiteral("ux_telefones_cliente_cliente_numero")},
         {QStringLiteral("id_telefone"), QStringLiteral("cod_telefone")}},
        {QStringLiteral("emails_cliente"),
         {QStringLiteral("ux_emails_cliente_cliente_id_email"),
          QStringLiteral("ux_emails_cliente_cliente_email")},
         {QStringLiteral("id_email"), QStringLiteral("cod_email")}},
    };
    return tabelas;
}

// The kept client's (?1) row that the index would hold equal to the row ?2, compared with the
// index's own expression and filter.
QString montarSqlColisao(const QString &tabela, const QString &indice) {
    const DatabaseTables::IndexKey chave = DatabaseTables::indexKey(indice);
    static const QRegularExpression cliente(QStringLiteral(R"(^id_cliente\s*,\s*)"));
    QString resto = chave.key;
    if (!resto.contains(cliente))
        throw DatabaseError(QStringLiteral("Índice sem o cliente: %1").arg(indice), SQLITE_MISUSE);
    resto.remove(cliente);
    const QString filtro = chave.where.isEmpty() ? QStringLiteral("1") : chave.where;
    return QStringLiteral("SELECT * FROM %1 WHERE id_cliente = ?1 AND (%2) AND (%3) = "
                          "(SELECT %3 FROM %1 WHERE id = ?2 AND (%2)) ORDER BY id LIMIT 1")
        .arg(tabela, filtro, resto);
}

const QString &sqlColisao(const QString &indice) {
    static const QHash<QString, QString> sql = [] {
        QHash<QString, QString> todos;
        for (const TabelaContato &t : tabelasContato())
            for (const QString &i : t.indices)
                todos.insert(i, montarSqlColisao(t.tabela, i));
        return todos;
    }();
    return sql.find(indice).value();
}

// A contact of the duplicate goes to the kept client. When the kept client has the same
// contact, the two become one row: the kept client's, which takes the duplicate's values when
// those are an edit not yet sent and its own are synchronised; otherwise it only takes the ERP
// ids it lacks. A moved contact keeps its synchronisation state, and stops being the default
// where the kept client has one.
void moverContatos(Database &db, const TabelaContato &t, qint64 deId, qint64 paraId) {
    const DbRows linhas =
        db.query(QStringLiteral("SELECT * FROM %1 WHERE id_cliente = ? ORDER BY id").arg(t.tabela), {deId});
    for (const DbRow &linha : linhas) {
        const qint64 id = linha.value(QStringLiteral("id")).toLongLong();
        std::optional<DbRow> igual;
        for (const QString &indice : t.indices)
            if ((igual = db.queryFirst(sqlColisao(indice), {paraId, id})))
                break;
        if (!igual) {
            db.update(QStringLiteral("UPDATE %1 SET id_cliente = ?1, padrao = CASE WHEN EXISTS "
                                     "(SELECT 1 FROM %1 WHERE id_cliente = ?1 AND padrao = 1) THEN 0 "
                                     "ELSE padrao END WHERE id = ?2")
                          .arg(t.tabela),
                      {paraId, id});
            continue;
        }
        QVariantMap valores;
        if (!flag(linha.value(QStringLiteral("sincronizado"))) &&
            flag(igual->value(QStringLiteral("sincronizado")))) {
            valores = linha;
            for (const char *proprio : {"id", "id_cliente", "padrao", "data_criacao"})
                valores.remove(QString::fromLatin1(proprio));
            for (const QString &coluna : t.idsErp)
                if (linha.value(coluna).isNull())
                    valores.remove(coluna);
        } else {
            for (const QString &coluna : t.idsErp)
                if (igual->value(coluna).isNull() && !linha.value(coluna).isNull())
                    valores.insert(coluna, linha.value(coluna));
        }
        db.deleteRows(t.tabela, QStringLiteral("id = ?"), {id});
        if (!valores.isEmpty())
            db.updateRows(t.tabela, valores, QStringLiteral("id = ?"), {igual->value(QStringLiteral("id"))});
    }
}

void moverDependentes(Database &db, qint64 deId, qint64 paraId) {
    const QVariantList ids{deId, paraId};
    db.update(QStringLiteral("UPDATE pedidos SET id_cliente = ?2 WHERE id_cliente = ?1"), ids);
    // In a route or run that both are in, the kept client's stop and outcome stay.
    db.remove(QStringLiteral("DELETE FROM rotas_clientes WHERE id_cliente = ?1 AND id_rota IN "
                             "(SELECT id_rota FROM rotas_clientes WHERE id_cliente = ?2)"),
              ids);
    db.update(QStringLiteral("UPDATE rotas_clientes SET id_cliente = ?2 WHERE id_cliente = ?1"), ids);
    db.remove(QStringLiteral("DELETE FROM rota_execucao_status WHERE id_cliente = ?1 AND id_execucao IN "
                             "(SELECT id_execucao FROM rota_execucao_status WHERE id_cliente = ?2)"),
              ids);
    db.update(QStringLiteral("UPDATE rota_execucao_status SET id_cliente = ?2 WHERE id_cliente = ?1"), ids);
    // A store the kept client is not linked to takes the duplicate's link; the others go.
    db.update(
        QStringLiteral("UPDATE clientes_lojas SET id_cliente = ?2 WHERE id_cliente = ?1 AND id_loja NOT IN "
                       "(SELECT id_loja FROM clientes_lojas WHERE id_cliente = ?2)"),
        ids);
    db.remove(QStringLiteral("DELETE FROM clientes_lojas WHERE id_cliente = ?1"), {deId});
    db.update(QStringLiteral("UPDATE responsaveis SET id_cliente = ?2 WHERE id_cliente = ?1 AND NOT EXISTS "
                             "(SELECT 1 FROM responsaveis WHERE id_cliente = ?2)"),
              ids);
    db.update(QStringLiteral("UPDATE clientes_fotos SET id_cliente = ?2, padrao = CASE WHEN EXISTS "
                             "(SELECT 1 FROM clientes_fotos WHERE id_cliente = ?2 AND padrao = 1) THEN 0 "
                             "ELSE padrao END WHERE id_cliente = ?1"),
              ids);
    for (const TabelaContato &t : tabelasContato())
        moverContatos(db, t, deId, paraId);
}

// What stays of a duplicate besides its row (its responsible person when the kept client has
// one, its payment and price-table links) goes with it. The payment links are removed first,
// each under its own savepoint: a failure there is only logged, the client's delete cascades.
void removerDuplicata(Database &db, qint64 id) {
    const auto tentar = [&](const char *oque, const auto &passo) {
        try {
            db.transaction(passo);
        } catch (const std::exception &e) {
            qWarning().noquote() << "⚠️ [DUPLICATAS] Cliente" << id << "- falha ao remover" << oque << ":"
                                 << e.what();
        }
    };
    tentar("formas de pagamento", [&] { DatabaseClientes::deleteClienteFormasPagamento(db, id); });
    tentar("condições de pagamento", [&] { DatabaseClientes::deleteClienteCondicoesPagamento(db, id); });
    DatabaseClientes::deleteCliente(db, id);
}

} // namespace

int SyncClientes::camposPreenchidos(const Cliente &c) {
    int pontos = c.razaoSocial.isEmpty() ? 0 : 1;
    for (const auto *campo :
         {&c.nomeFantasia, &c.cnpj, &c.cpf, &c.email, &c.endereco, &c.telefone, &c.inscricaoEstadual})
        pontos += preenchido(*campo) ? 1 : 0;
    return pontos;
}

SyncClientes::Resultado SyncClientes::corrigirDuplicatas(DatabaseHelper &helper) {
    Resultado resultado;
    const QList<QList<qint64>> grupos = agrupar(helper.getAllClientes());
    if (grupos.isEmpty())
        return resultado;
    const std::shared_ptr<Database> conexao = helper.database();
    Database &db = *conexao;
    for (const QList<qint64> &ids : grupos) {
        // The members are read again inside the transaction, so an edit saved since the list
        // was read is merged, not overwritten.
        const auto feito = db.transaction(
            [&]() -> std::optional<std::pair<qint64, QList<qint64>>> {
                QList<Cliente> grupo;
                for (const qint64 id : ids)
                    if (std::optional<Cliente> c = DatabaseClientes::getCliente(db, id))
                        grupo << *c;
                if (grupo.size() < 2)
                    return std::nullopt;
                ordenarParaManter(grupo);
                Cliente mantido = grupo.first();
                bool herdou = false;
                bool todosSincronizados = mantido.sincronizado;
                QList<qint64> removidos;
                for (qsizetype i = 1; i < grupo.size(); ++i) {
                    mesclar(mantido, grupo[i], herdou);
                    todosSincronizados = todosSincronizados && grupo[i].sincronizado;
                    moverDependentes(db, *grupo[i].id, *mantido.id);
                }
                // A synchronised row would hide values the server has not seen.
                mantido.sincronizado = todosSincronizados && !herdou;
                for (qsizetype i = 1; i < grupo.size(); ++i) {
                    removerDuplicata(db, *grupo[i].id);
                    removidos << *grupo[i].id;
                }
                DatabaseClientes::updateCliente(db, mantido);
                return std::pair{*mantido.id, removidos};
            },
            TransactionMode::Immediate);
        if (!feito)
            continue;
        ++resultado.gruposProcessados;
        ++resultado.clientesConsolidados;
        resultado.idsConsolidados << feito->first;
        resultado.idsRemovidos << feito->second;
        resultado.clientesRemovidos += int(feito->second.size());
        qDebug().noquote() << "🧹 [DUPLICATAS] Cliente" << feito->first
                           << "consolidado; removidos:" << feito->second;
    }
    return resultado;
}
