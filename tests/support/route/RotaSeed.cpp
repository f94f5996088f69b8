/*
 * Builds a database with known rows and an application state that has the same seller and store
 * selected. The constructor must finish first, as it fills db, vendedor and loja, which the row
 * helpers use as defaults or foreign keys. Each row helper returns the id of the row it is named
 * for, to be passed on to the next: clients go into a route, the route into a run, the run into an
 * outcome. Creation times are the fixed kCriacao, so they do not depend on when a test runs.
 */
#include "support/route/RotaSeed.h"

RotaSeed::RotaSeed() {
    // The reset comes before the handle is taken and before any insert, so the seeded rows go into
    // the emptied database.
    helper().resetLocalDatabase();
    db = helper().database();
    Vendedor v{.idPessoa = 501,
               .nome = QStringLiteral("Ana"),
               .codigo = QStringLiteral("7"),
               .dataCriacao = QDateTime(QDate(2025, 1, 10), QTime(9, 0))};
    // The generated id is kept in the member and also put back into v, because setVendedor(v)
    // below must select the seller under its real row id. The store is treated the same way.
    v.id = vendedor = helper().insertVendedor(v);
    Loja l{.nome = QStringLiteral("Centro"),
           .codigo = QStringLiteral("1"),
           .dataCriacao = QDateTime(QDate(2025, 1, 10), QTime(9, 0))};
    l.id = loja = helper().insertLoja(l);
    state = std::make_unique<AppStateProvider>(preferences, helper(), clockEstado);
    // idPessoa repeats the seller's 501, so that user and seller stand for the same ERP person.
    state->setUsuarioLogado(Usuario{.nome = QStringLiteral("Ana"),
                                    .usuario = QStringLiteral("ana"),
                                    .senhaHash = QStringLiteral("x"),
                                    .idPessoa = 501,
                                    .dataCriacao = QDateTime(QDate(2025, 1, 10), QTime(9, 0)),
                                    .ativo = true},
                            true);
    state->setLoja(l);
    state->setVendedor(v);
}

// The name and creation date given here replace entries of the same key in valores; its other
// columns are written as passed. The returned id is the client's, not the link's.
qint64 RotaSeed::cliente(const QString &razaoSocial, QVariantMap valores, bool vinculado) {
    valores.insert(QStringLiteral("razao_social"), razaoSocial);
    valores.insert(QStringLiteral("data_criacao"), kCriacao);
    const qint64 id = db->insertRow(QStringLiteral("clientes"), valores);
    // The link row is written even when vinculado is false, with ativo 0, so that case is an
    // inactive link and not a missing one.
    db->insertRow(
        QStringLiteral("clientes_lojas"),
        {{"id_cliente", id}, {"id_loja", loja}, {"data_vinculacao", kCriacao}, {"ativo", vinculado ? 1 : 0}});
    return id;
}

// Unlike in cliente(), entries in valores win over the defaults for seller, store, creation date
// and ativa; only nome is always replaced. The check is for the key, so {"ativa", 0} gives an
// inactive route.
qint64 RotaSeed::rota(const QString &nome, const QList<qint64> &clientes, QVariantMap valores) {
    valores.insert(QStringLiteral("nome"), nome);
    if (!valores.contains(QStringLiteral("id_vendedor")))
        valores.insert(QStringLiteral("id_vendedor"), vendedor);
    if (!valores.contains(QStringLiteral("id_loja")))
        valores.insert(QStringLiteral("id_loja"), loja);
    if (!valores.contains(QStringLiteral("data_criacao")))
        valores.insert(QStringLiteral("data_criacao"), kCriacao);
    if (!valores.contains(QStringLiteral("ativa")))
        valores.insert(QStringLiteral("ativa"), 1);
    const qint64 id = db->insertRow(QStringLiteral("rotas"), valores);
    // Stops are numbered from 1 in list order: clients {8, 5} get ordem 1 for 8 and 2 for 5. An
    // empty list makes a route without stops.
    int ordem = 0;
    for (const qint64 cliente : clientes)
        parada(id, cliente, ++ordem);
    return id;
}

qint64 RotaSeed::parada(qint64 idRota, qint64 idCliente, int ordem) {
    return db->insertRow(
        QStringLiteral("rotas_clientes"),
        {{"id_rota", idRota}, {"id_cliente", idCliente}, {"ordem", ordem}, {"data_criacao", kCriacao}});
}

// Both times fall on dia: for 2025-03-05 the run is dated "2025-03-05T00:00:00.000" and last
// updated at "2025-03-05T08:30:00.000". indice is stored as given, without a check against the
// route's stops.
qint64 RotaSeed::execucao(qint64 idRota, const QDate &dia, int indice, bool finalizada) {
    return db->insertRow(
        QStringLiteral("rota_execucao"),
        {{"id_rota", idRota},
         {"data_execucao", dia.toString(QStringLiteral("yyyy-MM-dd")) + "T00:00:00.000"},
         {"indice_atual", indice},
         {"data_ultima_atualizacao", dia.toString(QStringLiteral("yyyy-MM-dd")) + "T08:30:00.000"},
         {"finalizada", finalizada ? 1 : 0}});
}

qint64 RotaSeed::status(qint64 idExecucao, qint64 idCliente, const QString &palavra,
                        std::optional<QString> justificativa) {
    // Without a justification the column gets an empty QVariant rather than an empty text, so
    // "none given" stays distinct.
    return db->insertRow(QStringLiteral("rota_execucao_status"),
                         {{"id_execucao", idExecucao},
                          {"id_cliente", idCliente},
                          {"status", palavra},
                          {"data_atualizacao", kCriacao},
                          {"justificativa", justificativa ? QVariant(*justificativa) : QVariant()}});
}

// Only tipo can be overridden through valores, VENDA being the default; the other columns set here
// replace what valores holds for them. It can still add further columns. data sets data_pedido
// alone, while data_criacao stays at kCriacao.
qint64 RotaSeed::pedido(qint64 idCliente, std::optional<qint64> idRota, const QDateTime &data, double valor,
                        const QString &status, QVariantMap valores) {
    valores.insert(QStringLiteral("id_vendedor"), vendedor);
    valores.insert(QStringLiteral("id_loja"), loja);
    valores.insert(QStringLiteral("id_cliente"), idCliente);
    valores.insert(QStringLiteral("id_rota"), idRota ? QVariant(*idRota) : QVariant());
    valores.insert(QStringLiteral("data_pedido"), data.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    valores.insert(QStringLiteral("valor_total"), valor);
    valores.insert(QStringLiteral("status"), status);
    if (!valores.contains(QStringLiteral("tipo")))
        valores.insert(QStringLiteral("tipo"), QStringLiteral("VENDA"));
    valores.insert(QStringLiteral("data_criacao"), kCriacao);
    return db->insertRow(QStringLiteral("pedidos"), valores);
}

void RotaSeed::apagarCliente(qint64 idCliente) {
    db->execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    db->remove(QStringLiteral("DELETE FROM clientes_lojas WHERE id_cliente = ?"), {idCliente});
    db->remove(QStringLiteral("DELETE FROM clientes WHERE id = ?"), {idCliente});
    // Turning enforcement back on does not check existing rows, so the orphans stay while later
    // writes are checked again.
    db->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
}

void RotaSeed::semSelecao() {
    state->setVendedor(std::nullopt);
    state->setLoja(std::nullopt);
}

qint64 RotaSeed::count(const QString &table) const {
    // The table name is joined into the text because a bound parameter cannot stand for an
    // identifier.
    return db->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

DbRows RotaSeed::rows(const QString &sql, const QVariantList &args) const {
    return db->query(sql, args);
}

// Writes each table's name on a line, then one line per row with key=value pairs joined by "|".
// Rows are ordered by id, so two dumps of unchanged tables list them alike. Client and link tables
// are not included, so a change there does not show.
QString RotaSeed::dump() const {
    QString texto;
    for (const char *tabela :
         {"rotas", "rotas_clientes", "rota_execucao", "rota_execucao_status", "pedidos"}) {
        texto += QString::fromLatin1(tabela) + QLatin1Char('\n');
        for (const DbRow &row :
             db->query(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QLatin1String(tabela)))) {
            QStringList valores;
            for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                valores << it.key() + QLatin1Char('=') + it.value().toString();
            texto += valores.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return texto;
}
