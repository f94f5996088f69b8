#include "database/modules/DatabasePedidos.h"

#include "database/DatabaseMigrations.h"
#include "database/RowModelAccess.h"
#include "database/SqlMotivos.h"
#include "models/RegistroRecusado.h"
#include "utils/DateTimeCodec.h"

#include <QHash>

using Access = RowModelAccess;

namespace {

// Orders with the same date come newest row first, so that lists do not reshuffle.
const QString kMaisRecentes = QStringLiteral(" ORDER BY data_pedido DESC, id DESC");

// The columns that later releases added to pedidos, and their backfills. A restored backup of
// an older release may lack them, and the model writes every one.
void garantirColunasPedidos(Database &db) {
    DatabaseMigrations::verificarEaplicarMigracaoCodPedVendaHadrel(db);
    DatabaseMigrations::verificarEaplicarMigracaoIdPessoaClientePedido(db);
    DatabaseMigrations::verificarEaplicarMigracaoClienteSnapshotPedido(db);
    DatabaseMigrations::verificarEaplicarMigracaoCodFilialPedido(db);
    DatabaseMigrations::verificarEaplicarMigracaoPedidoAlteradoViaErp(db);
    DatabaseMigrations::verificarEaplicarMigracaoErroTipoPedido(db);
    DatabaseMigrations::verificarEaplicarMigracaoPedidoAlteradoAposEnvio(db);
    DatabaseMigrations::verificarEaplicarMigracaoPedidoConteudoEnviado(db);
}

} // namespace

std::optional<Pedido> DatabasePedidos::getPedido(Database &db, qint64 id) {
    return Access::byId<Pedido>(db, id);
}

QList<Pedido> DatabasePedidos::getAllPedidos(Database &db) {
    return Access::list<Pedido>(db.queryTable(QStringLiteral("SELECT * FROM pedidos") + kMaisRecentes));
}

QList<Pedido> DatabasePedidos::getPedidosByRota(Database &db, qint64 idRota) {
    return Access::list<Pedido>(
        db.queryTable(QStringLiteral("SELECT * FROM pedidos WHERE id_rota = ?") + kMaisRecentes, {idRota}));
}

namespace {

// FROM and WHERE of the order list's query, and their parameters. The index on (id_vendedor,
// id_loja, data_pedido, id, ...) gives the period's orders already newest first, and holds every
// column the list counts and searches with.
QString deOndeComFiltros(const PedidosComFiltrosArgs &args, QVariantList &params) {
    // The end bound is the next day's own midnight, not the start plus 24 hours: on a day when
    // the clocks went back the day is 25 hours long, and its last hour would be lost.
    const QString inicio = DateTimeCodec::toIso(args.dataInicio.startOfDay());
    const QString fim = DateTimeCodec::toIso(args.dataFim.addDays(1).startOfDay());
    QString sql = QStringLiteral(" FROM pedidos p WHERE p.id_vendedor = ? AND p.id_loja = ? AND "
                                 "p.data_pedido >= ? AND p.data_pedido < ?");
    params = {args.idVendedor, args.idLoja, inicio, fim};
    if (args.filtro && !args.filtro->isEmpty()) {
        // The matching clients are found once, rather than joined and matched for every order.
        sql +=
            QStringLiteral(" AND (p.id_cliente IN (SELECT c.id FROM clientes c WHERE c.razao_social LIKE ? "
                           "OR c.nome_fantasia LIKE ? OR c.cnpj LIKE ? OR c.cpf LIKE ?) "
                           "OR p.codigo LIKE ? OR p.cod_ped_venda_hadrel LIKE ?)");
        const QString padrao =
            QLatin1Char('%') + DatabasePedidos::limparFiltroBusca(*args.filtro) + QLatin1Char('%');
        for (int i = 0; i < 6; ++i)
            params << padrao;
    }
    return sql;
}

// The same orders without the search.
PedidosComFiltrosArgs semBusca(const PedidosComFiltrosArgs &args) {
    return {args.idVendedor, args.idLoja, args.dataInicio, args.dataFim};
}

const QString kOrdemLista = QStringLiteral(" ORDER BY p.data_pedido DESC, p.id DESC");
// The status the list counts: a cancellation the seller dismissed is not cancelled while it
// waits for the ERP's state (Pedido::aguardaEstadoErp; only a synchronised order keeps that mark):
// the server still holds the order it sent, and the list counts it as sent
// (PedidoLista::statusNaLista reads the same). Its kind is bound in `params`.
QString statusNaLista(QVariantList &params) {
    params << SqlMotivos::um(TipoMotivo::dispensado);
    return QStringLiteral(
        "CASE WHEN p.erro_tipo = ? AND p.status = 'cancelado' THEN 'enviado' ELSE p.status END");
}
// An upload error: a reason other than that of a record that only waits for the ERP or of an
// order the ERP closed or cancelled before a change saved here (PedidoLista::temErroEnvio reads
// the same). Its kinds are bound in `params`.
QString temErroEnvio(QVariantList &params) {
    params << SqlMotivos::lista(RegistroRecusado::tiposSemErroDeEnvio());
    return QStringLiteral("(p.erro_envio IS NOT NULL AND p.erro_envio <> '' AND (p.erro_tipo IS NULL OR "
                          "NOT %1))")
        .arg(SqlMotivos::em(QStringLiteral("p.erro_tipo")));
}
// The order the ERP closed or cancelled before a change saved here reached it, or one that tells
// the values the ERP changed or the office's values the seller's change replaced, told on its card
// (PedidoLista::temAviso reads the same). Its kind is bound in `params`.
QString temAviso(QVariantList &params) {
    params << SqlMotivos::um(TipoMotivo::encerradoAntesDaAlteracao);
    return QStringLiteral("((p.erro_envio IS NOT NULL AND p.erro_envio <> '' AND p.erro_tipo = ?) OR "
                          "trim(coalesce(p.alteracoes_erp, '')) <> '' OR "
                          "trim(coalesce(p.aviso_escritorio, '')) <> '')");
}

} // namespace

QList<Pedido> DatabasePedidos::getPedidosComFiltros(Database &db, const PedidosComFiltrosArgs &args) {
    QVariantList params;
    const QString deOnde = deOndeComFiltros(args, params);
    return Access::list<Pedido>(db.queryTable(QStringLiteral("SELECT p.*") + deOnde + kOrdemLista, params));
}

QList<PedidoListaLinha> DatabasePedidos::getPedidosListaPagina(Database &db,
                                                               const PedidosListaPaginaArgs &args) {
    // Bound in the order the statement names them: the selected columns, the filters, the
    // conditions; one binding part per statement, since the order of a + chain's operands is
    // not set.
    QVariantList params;
    QString sql = QStringLiteral("SELECT p.id, ") + statusNaLista(params);
    sql += QStringLiteral(", ") + temErroEnvio(params);
    QVariantList filtros;
    sql += deOndeComFiltros(args.filtros, filtros);
    params << filtros;
    for (const PedidoStatusCondicao &c : args.condicoes) {
        sql += QStringLiteral(" AND (") + statusNaLista(params) + QStringLiteral(" = ?");
        params << c.status;
        sql += c.ouComErroEnvio ? QStringLiteral(" OR ") + temErroEnvio(params) + QLatin1Char(')')
                                : QStringLiteral(")");
    }
    sql += kOrdemLista;
    if (args.limite > 0) {
        sql += QStringLiteral(" LIMIT ?");
        params << args.limite;
    }
    QList<PedidoListaLinha> linhas;
    db.forEachRowValues(sql, params, [&](const QVariantList &v) {
        linhas.append({v.at(0).toLongLong(), v.at(1).toString(), v.at(2).toLongLong() != 0});
    });
    return linhas;
}

PedidosListaPeriodo DatabasePedidos::getPedidosListaPeriodo(Database &db, const PedidosComFiltrosArgs &args) {
    // One binding part per statement: the order of a + chain's operands is not set.
    QVariantList params;
    QString colunas = QStringLiteral("SELECT p.id, ") + statusNaLista(params);
    colunas += QStringLiteral(", ") + temErroEnvio(params) + QStringLiteral(", p.valor_total, ");
    colunas += temAviso(params);
    QVariantList filtros;
    const QString deOnde = deOndeComFiltros(semBusca(args), filtros);
    params << filtros;
    PedidosListaPeriodo periodo;
    // Orders come in runs of one status often enough that the last one is tried first.
    QList<QByteArray> lidos;
    qint32 ultimo = -1;
    db.forEachRowView(colunas + deOnde + kOrdemLista, params, [&](const DbRowView &row) {
        const QByteArrayView status = row.utf8(1);
        if (ultimo < 0 || lidos.at(ultimo) != status) {
            ultimo = qint32(lidos.indexOf(status));
            if (ultimo < 0) {
                ultimo = qint32(lidos.size());
                lidos.append(status.toByteArray());
                periodo.status.append(QString::fromUtf8(status));
            }
        }
        periodo.pedidos.append(
            {row.toInt64(0), row.toDouble(3), ultimo, row.toInt64(2) != 0, row.toInt64(4) != 0});
    });
    return periodo;
}

void TextosBusca::adicionar(QByteArrayView campo) {
    if (const qsizetype nul = campo.indexOf('\0'); nul >= 0)
        campo = campo.first(nul);
    const qsizetype antes = textos.size();
    const qsizetype depois = antes + campo.size() + 1;
    if (textos.capacity() < depois)
        textos.reserve(2 * depois);
    textos.resize(depois);
    char *destino = textos.data() + antes;
    for (const char c : campo)
        *destino++ = c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
    *destino = '\0';
}

PedidosListaBusca DatabasePedidos::getPedidosListaBusca(Database &db, const PedidosComFiltrosArgs &args) {
    QVariantList params;
    const QString deOnde = deOndeComFiltros(semBusca(args), params);
    PedidosListaBusca busca;
    db.forEachRowView(QStringLiteral("SELECT p.id, p.id_cliente, p.codigo, p.cod_ped_venda_hadrel") + deOnde +
                          kOrdemLista,
                      params, [&](const DbRowView &row) {
                          busca.ids.append(row.toInt64(0));
                          busca.idCliente.append(row.toInt64(1));
                          busca.temCliente.append(!row.isNull(1));
                          busca.codigos.novaEntrada();
                          for (int coluna : {2, 3})
                              if (!row.isNull(coluna))
                                  busca.codigos.adicionar(row.utf8(coluna));
                      });
    return busca;
}

ClientesListaBusca DatabasePedidos::getClientesListaBusca(Database &db) {
    ClientesListaBusca clientes;
    db.forEachRowView(QStringLiteral("SELECT c.id, c.razao_social, c.nome_fantasia, c.cnpj, c.cpf "
                                     "FROM clientes c ORDER BY c.id"),
                      {}, [&](const DbRowView &row) {
                          clientes.ids.append(row.toInt64(0));
                          clientes.textos.novaEntrada();
                          for (int coluna = 1; coluna <= 4; ++coluna)
                              if (!row.isNull(coluna))
                                  clientes.textos.adicionar(row.utf8(coluna));
                      });
    return clientes;
}

QString DatabasePedidos::limparFiltroBusca(const QString &texto) {
    QString limpo;
    limpo.reserve(texto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        const bool ascii = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (ascii || u == u'_' || c.isSpace())
            limpo += c;
    }
    return limpo;
}

QList<Pedido> DatabasePedidos::getPedidosByIds(Database &db, const QList<qint64> &ids) {
    const QList<Pedido> lidos = Access::byIds<Pedido>(db, ids);
    QHash<qint64, int> posicao;
    for (int i = 0; i < lidos.size(); ++i)
        posicao.insert(lidos.at(i).id.value_or(0), i);
    QList<Pedido> ordenados;
    ordenados.reserve(lidos.size());
    for (const qint64 id : ids)
        if (const auto it = posicao.constFind(id); it != posicao.constEnd())
            ordenados.append(lidos.at(*it));
    return ordenados;
}

int DatabasePedidos::marcarStatusPedido(Database &db, qint64 id, const QString &status) {
    return db.update(QStringLiteral("UPDATE pedidos SET status = ?, sincronizado = 0, alterado_via_erp = 0, "
                                    "erro_envio = NULL, erro_tipo = NULL, ultima_sincronizacao = NULL, "
                                    "servidor_updated_at = NULL WHERE id = ?"),
                     {status, id});
}

int DatabasePedidos::refinalizarPedido(Database &db, qint64 id,
                                       const std::optional<QString> &conteudoEnviado) {
    // The seller's word that the order's saved content is to reach the ERP again: the next run
    // compares it with the server's copy and sends only what the copy lacks of it. The times of
    // the last run and of the copy last read stay, as a save keeps them: an office's edit of the
    // copy since is then told from the order's own state, and taken as at rest.
    return db.update(QStringLiteral("UPDATE pedidos SET status = 'finalizado', sincronizado = 0, "
                                    "alterado_apos_envio = 1, alterado_via_erp = 0, erro_envio = NULL, "
                                    "erro_tipo = NULL, conteudo_enviado = coalesce(?, conteudo_enviado) "
                                    "WHERE id = ?"),
                     {conteudoEnviado ? QVariant(*conteudoEnviado) : QVariant(), id});
}

qint64 DatabasePedidos::insertPedido(Database &db, const Pedido &pedido) {
    garantirColunasPedidos(db);
    return Access::insert(db, pedido);
}

int DatabasePedidos::updatePedido(Database &db, const Pedido &pedido) {
    garantirColunasPedidos(db);
    // A kind goes with its reason; only a dismissal's mark stands alone (Pedido::dispensado).
    if (!pedido.tipoMotivo() && pedido.erroTipo && !pedido.dispensado()) {
        Pedido semTipo = pedido;
        semTipo.erroTipo.reset();
        return Access::updateById(db, semTipo);
    }
    return Access::updateById(db, pedido);
}

int DatabasePedidos::reenfileirarPedidoSemCodigoErp(Database &db, qint64 id) {
    garantirColunasPedidos(db);
    // Guarded by the stored row, not by a caller's copy that may be older than what a
    // synchronisation stored meanwhile; only the five queue columns change.
    return db.update(QStringLiteral("UPDATE pedidos SET status = ?, sincronizado = 0, alterado_via_erp = 0, "
                                    "erro_envio = NULL, erro_tipo = NULL, servidor_updated_at = NULL "
                                    "WHERE id = ? AND sincronizado = 1 AND status = ? "
                                    "AND id_ped_venda_hadrel IS NOT NULL "
                                    "AND (cod_ped_venda_hadrel IS NULL OR cod_ped_venda_hadrel = '')"),
                     {QStringLiteral("finalizado"), id, QStringLiteral("sincronizado")});
}

int DatabasePedidos::deletePedido(Database &db, qint64 id) {
    return db.remove(QStringLiteral("DELETE FROM pedidos WHERE id = ?"), {id});
}

void DatabasePedidos::deleteAllPedidos(Database &db) {
    db.transaction([&] {
        db.remove(QStringLiteral("DELETE FROM pedidos_itens"));
        db.remove(QStringLiteral("DELETE FROM pedidos"));
    });
}

QList<PedidoItem> DatabasePedidos::getPedidoItensByPedido(Database &db, qint64 idPedido) {
    return Access::list<PedidoItem>(db.queryTable(
        QStringLiteral("SELECT * FROM pedidos_itens WHERE id_pedido = ? ORDER BY id"), {idPedido}));
}

qint64 DatabasePedidos::insertPedidoItem(Database &db, const PedidoItem &item) {
    return Access::insert(db, item);
}

int DatabasePedidos::deletePedidoItensByPedido(Database &db, qint64 idPedido) {
    return db.remove(QStringLiteral("DELETE FROM pedidos_itens WHERE id_pedido = ?"), {idPedido});
}

QList<qint64> DatabasePedidos::substituirItensPedido(Database &db, qint64 idPedido,
                                                     const QList<PedidoItem> &itens) {
    return db.transaction([&] {
        deletePedidoItensByPedido(db, idPedido);
        QList<qint64> ids;
        ids.reserve(itens.size());
        for (PedidoItem item : itens) {
            item.idPedido = idPedido;
            ids << insertPedidoItem(db, item);
        }
        return ids;
    });
}

QList<PedidoHistorico> DatabasePedidos::getHistoricoPedido(Database &db, qint64 idPedido) {
    return Access::list<PedidoHistorico>(
        db.queryTable(QStringLiteral("SELECT * FROM historico_pedidos WHERE id_pedido = ? "
                                     "ORDER BY data_alteracao DESC, id DESC"),
                      {idPedido}));
}

qint64 DatabasePedidos::insertPedidoHistorico(Database &db, const PedidoHistorico &historico) {
    return Access::insert(db, historico);
}

DbRows DatabasePedidos::getUltimosItensPedidosByCliente(Database &db, qint64 idCliente) {
    // With a single MAX() aggregate SQLite takes the bare columns from the row holding the
    // maximum, so each product's prices are those of its latest order.
    return db.query(
        QStringLiteral("SELECT pi.id_produto, pi.quantidade, pi.preco_unitario, pi.preco_negociado, "
                       "pi.desconto_percentual, pi.desconto_valor, pi.acrescimo_percentual, "
                       "pi.acrescimo_valor, pi.valor_total, MAX(p.data_pedido) AS data_ultimo_pedido "
                       "FROM pedidos_itens pi INNER JOIN pedidos p ON pi.id_pedido = p.id "
                       "WHERE p.id_cliente = ? GROUP BY pi.id_produto "
                       "ORDER BY data_ultimo_pedido DESC LIMIT ?"),
        {idCliente, kUltimosItensLimite});
}

QMap<qint64, int> DatabasePedidos::countPedidosGroupByCliente(Database &db) {
    QMap<qint64, int> contagem;
    for (const DbRow &row : db.query(QStringLiteral("SELECT id_cliente, COUNT(*) AS c FROM pedidos "
                                                    "WHERE id_cliente IS NOT NULL GROUP BY id_cliente")))
        contagem.insert(row.value(QStringLiteral("id_cliente")).toLongLong(),
                        int(row.value(QStringLiteral("c")).toLongLong()));
    return contagem;
}

namespace {

// Orders of the store meeting `condicao` (SQL of this file, never outside text), of one seller
// when idVendedor is given.
int contarDaLoja(Database &db, const QString &condicao, qint64 idLoja, std::optional<qint64> idVendedor) {
    QString sql = QStringLiteral("SELECT COUNT(*) FROM pedidos WHERE id_loja = ? AND ") + condicao;
    QVariantList args{idLoja};
    if (idVendedor) {
        sql += QStringLiteral(" AND id_vendedor = ?");
        args << *idVendedor;
    }
    return int(db.scalar(sql, args).toLongLong());
}

} // namespace

int DatabasePedidos::countPedidosAEnviar(Database &db, qint64 idLoja, std::optional<qint64> idVendedor) {
    // The order model reads sincronizado as true only for the integer 1; "IS NOT 1" says the same.
    // An order the server refused ("erro_sync") is still to be sent: the seller must see it, and
    // so is a change saved to a sent order (a save writes it "finalizado").
    return contarDaLoja(db, aEnviarSql(), idLoja, idVendedor);
}

QString DatabasePedidos::aEnviarSql() {
    return QStringLiteral("(status IN ('finalizado', 'erro_sync') AND sincronizado IS NOT 1)");
}

QString DatabasePedidos::cancelamentoPendenteSql() {
    // trim folds only ASCII blanks where QString::trimmed folds more; codes are plain text.
    return QStringLiteral(
        "(status = 'cancelado' AND sincronizado IS NOT 1 AND "
        "(id_ped_venda_hadrel IS NOT NULL OR TRIM(COALESCE(cod_ped_venda_hadrel, '')) <> '' "
        "OR COALESCE(erro_envio, '') <> ''))");
}

int DatabasePedidos::countCancelamentosPendentes(Database &db, qint64 idLoja,
                                                 std::optional<qint64> idVendedor) {
    return contarDaLoja(db, cancelamentoPendenteSql(), idLoja, idVendedor);
}
