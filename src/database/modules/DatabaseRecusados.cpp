#include "database/modules/DatabaseRecusados.h"

#include "database/Database.h"
#include "database/SqlIdList.h"

#include <functional>

namespace {

// A reason counts while its row waits to be sent; blanks are no reason.
const QString kComMotivo =
    QStringLiteral("t.sincronizado IS NOT 1 AND trim(coalesce(t.erro_envio, '')) <> ''");

QString texto(const QVariant &value) {
    return value.isNull() ? QString() : value.toString();
}

std::optional<QString> opcional(const QVariant &value) {
    return value.isNull() ? std::nullopt : std::optional(value.toString());
}

// One kind of contact: its table, the columns that name a row, and the name made of them.
struct Contato {
    const char *tabela;
    const char *colunas; // after the client's name, before erro_envio
    std::function<QString(const QVariantList &row, const QString &cliente)> nome;
};

const QList<Contato> &contatos() {
    static const QList<Contato> lista{
        {"enderecos_cliente", "t.endereco, t.numero, t.cidade",
         [](const QVariantList &r, const QString &cliente) {
             return RegistroRecusado::endereco(opcional(r.value(1)), opcional(r.value(2)),
                                               opcional(r.value(3)), cliente);
         }},
        {"emails_cliente", "t.email",
         [](const QVariantList &r, const QString &cliente) {
             return RegistroRecusado::email(texto(r.value(1)), cliente);
         }},
        {"telefones_cliente", "t.telefone",
         [](const QVariantList &r, const QString &cliente) {
             return RegistroRecusado::telefone(texto(r.value(1)), cliente);
         }},
    };
    return lista;
}

// The refused rows of each contact kind; `filtro` narrows them (SQL of this file).
QList<RegistroRecusado> lerContatos(Database &db, const QString &filtro, const QVariantList &args,
                                    bool comCliente) {
    QList<RegistroRecusado> recusados;
    for (const Contato &c : contatos()) {
        const QString sql = QStringLiteral("SELECT c.razao_social, %1, t.erro_envio FROM %2 t "
                                           "JOIN clientes c ON c.id = t.id_cliente WHERE %3%4 "
                                           "ORDER BY c.razao_social, t.id")
                                .arg(QLatin1String(c.colunas), QLatin1String(c.tabela), kComMotivo, filtro);
        for (const QVariantList &r : db.queryTable(sql, args).rows)
            recusados.append({c.nome(r, comCliente ? texto(r.value(0)) : QString()), texto(r.last())});
    }
    return recusados;
}

} // namespace

QList<RegistroRecusado> DatabaseRecusados::listar(Database &db, std::optional<qint64> idLoja,
                                                  std::optional<qint64> idVendedor) {
    // In the order a run meets them: clients, their contacts, then orders.
    QList<RegistroRecusado> recusados;
    for (const QVariantList &r :
         db.queryTable(QStringLiteral("SELECT t.razao_social, t.erro_envio FROM clientes t WHERE ") +
                       kComMotivo + QStringLiteral(" ORDER BY t.razao_social, t.id"))
             .rows)
        recusados.append({RegistroRecusado::cliente(texto(r.value(0))), texto(r.value(1))});
    recusados.append(lerContatos(db, QString(), {}, true));
    if (!idLoja)
        return recusados;
    const QString prefixo = prefixoCancelamentoRecusado();
    const QString sql =
        QStringLiteral("SELECT t.id, t.codigo, t.status, t.erro_envio, c.razao_social FROM pedidos t "
                       "LEFT JOIN clientes c ON c.id = t.id_cliente WHERE t.id_loja = ?1 AND (?2 IS NULL OR "
                       "t.id_vendedor = ?2) AND ") +
        kComMotivo +
        QStringLiteral(" AND (t.status = 'erro_sync' OR (t.status = 'cancelado' AND "
                       "substr(t.erro_envio, 1, ?3) = ?4)) ORDER BY t.data_pedido DESC, t.id DESC");
    const QVariantList args{*idLoja, idVendedor ? QVariant(*idVendedor) : QVariant(), qint64(prefixo.size()),
                            prefixo};
    for (const QVariantList &r : db.queryTable(sql, args).rows) {
        const qint64 id = r.value(0).toLongLong();
        const QString cliente = texto(r.value(4));
        if (texto(r.value(2)) == QLatin1String("cancelado"))
            recusados.append({RegistroRecusado::cancelamento(opcional(r.value(1)), id, cliente),
                              texto(r.value(3)).mid(prefixo.size())});
        else
            recusados.append(
                {RegistroRecusado::pedido(opcional(r.value(1)), id, cliente), texto(r.value(3))});
    }
    return recusados;
}

QSet<qint64> DatabaseRecusados::clientesComContatoRecusado(Database &db,
                                                           const std::optional<QList<qint64>> &entre) {
    const QString filtro =
        entre ? QStringLiteral(" AND t.id_cliente IN (") + SqlIdList::marks() + QLatin1Char(')') : QString();
    QStringList partes;
    for (const Contato &c : contatos())
        partes.append(QStringLiteral("SELECT t.id_cliente FROM %1 t WHERE ").arg(QLatin1String(c.tabela)) +
                      kComMotivo + filtro);
    const QString sql = partes.join(QStringLiteral(" UNION "));
    QSet<qint64> ids;
    const auto ler = [&](const QVariantList &args) {
        for (const QVariantList &r : db.queryTable(sql, args).rows)
            ids.insert(r.value(0).toLongLong());
    };
    if (!entre) {
        ler({});
        return ids;
    }
    // The same ids in each part of the union: bound once per part.
    for (const QVariantList &chunk : SqlIdList::chunks(*entre))
        ler(chunk + chunk + chunk);
    return ids;
}

QList<RegistroRecusado> DatabaseRecusados::contatosRecusados(Database &db, qint64 idCliente) {
    return lerContatos(db, QStringLiteral(" AND t.id_cliente = ?"), {idCliente}, false);
}
