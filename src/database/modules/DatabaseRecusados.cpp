#include "database/modules/DatabaseRecusados.h"

#include "database/Database.h"
#include "database/SqlIdList.h"
#include "database/SqlMotivos.h"
#include "models/ValorAlterado.h"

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

using Situacao = RegistroRecusado::Situacao;

Situacao situacaoDe(const QVariant &erroTipo, bool cancelamento = false, bool erpTemPedido = true) {
    return RegistroRecusado::situacaoDe(tipomotivo::ler(opcional(erroTipo)), cancelamento, erpTemPedido);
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
        const QString sql = QStringLiteral("SELECT c.razao_social, %1, t.erro_envio, t.erro_tipo FROM %2 t "
                                           "JOIN clientes c ON c.id = t.id_cliente WHERE %3%4 "
                                           "ORDER BY c.razao_social, t.id")
                                .arg(QLatin1String(c.colunas), QLatin1String(c.tabela), kComMotivo, filtro);
        for (const QVariantList &r : db.queryTable(sql, args).rows)
            recusados.append({c.nome(r, comCliente ? texto(r.value(0)) : QString()),
                              texto(r.value(r.size() - 2)), situacaoDe(r.last())});
    }
    return recusados;
}

// The values an order tells (pedidos.aviso_escritorio, pedidos.alteracoes_erp: ValorAlterado), in
// the words the notice shows.
ValorAlterado::Quem quemDe(Situacao situacao) {
    return situacao == Situacao::escritorioSubstituido ? ValorAlterado::Quem::escritorio
                                                       : ValorAlterado::Quem::erp;
}

QString palavrasDoAviso(const QVariant &guardado, Situacao situacao) {
    return ValorAlterado::palavras(ValorAlterado::ler(opcional(guardado), quemDe(situacao)));
}

// The values an order tells of one kind go once the seller has read them: only while the order
// still tells those (`palavras`, the words the seller read). The column's name is this file's.
bool dispensarValores(Database &db, qint64 idPedido, const char *coluna, Situacao situacao,
                      const QString &palavras) {
    const QString nome = QLatin1StringView(coluna);
    return db.transaction([&] {
        const DbTable lidos =
            db.queryTable(QStringLiteral("SELECT %1 FROM pedidos WHERE id = ?").arg(nome), {idPedido});
        if (lidos.rows.isEmpty())
            return false;
        const QVariant guardado = lidos.rows.first().value(0);
        if (guardado.isNull() || palavrasDoAviso(guardado, situacao) != palavras.trimmed())
            return false;
        return db.update(QStringLiteral("UPDATE pedidos SET %1 = NULL WHERE id = ? AND %1 = ?").arg(nome),
                         {idPedido, guardado}) > 0;
    });
}

// Pedido::aguardaEstadoErp over the columns of "pedidos" as `t`; the dismissed kind bound in its
// place.
const QString kAguardaEstadoErp =
    QStringLiteral("(t.erro_tipo = ? AND CASE WHEN t.status = 'cancelado' THEN t.sincronizado = 1 ELSE "
                   "t.status = 'enviado' AND t.sincronizado IS NOT 1 END)");

// The orders the upload refused, held back or left waiting, the cancellations not sent, the orders
// the seller dismissed while they wait for the ERP, those the ERP closed or cancelled before a
// change saved here reached it, those whose ERP copy names what this computer lacks (these two
// synchronised), and those whose update replaced values the office had given, that `filtro` (SQL
// of this file, its arguments last) selects, newest first.
QList<RegistroRecusado> lerPedidos(Database &db, const QString &filtro, const QVariantList &args) {
    // An order kept back here (with no answer of the server about it) waits for its client while
    // the ERP has not given that client its person id: for its correction when the client keeps a
    // reason other than a failure on the way, for its upload when the client failed on the way,
    // else for the ERP.
    static const QList<TipoMotivo> kRetidoAqui{TipoMotivo::correcao, TipoMotivo::falha};
    // Whether the order waits with a reason the notice lists (column 12), and the office's values
    // a change of the seller's replaced (13), each a record of its own.
    const QString estado =
        QStringLiteral("((%1 AND (t.status = 'erro_sync' OR t.status = 'cancelado' OR %2)) OR %3 OR "
                       "(t.erro_tipo = ? AND t.status IN ('fechado', 'cancelado') AND "
                       "trim(coalesce(t.erro_envio, '')) <> '') OR "
                       "(t.erro_tipo = ? AND trim(coalesce(t.erro_envio, '')) <> ''))")
            .arg(kComMotivo, SqlMotivos::em(QStringLiteral("t.erro_tipo")), kAguardaEstadoErp);
    const QString sql =
        QStringLiteral(
            "SELECT * FROM (SELECT t.id, t.codigo, t.status, t.erro_envio, c.razao_social, t.erro_tipo, "
            "(t.erro_tipo IS NULL OR %1) AND c.id IS NOT NULL AND c.id_pessoa IS NULL, "
            "trim(coalesce(c.erro_envio, '')) <> '', c.erro_tipo, "
            "t.id_ped_venda_hadrel, t.cod_ped_venda_hadrel, t.alterado_apos_envio = 1, ")
            .arg(SqlMotivos::em(QStringLiteral("t.erro_tipo"))) +
        estado +
        QStringLiteral(" AS estado, trim(coalesce(t.aviso_escritorio, '')) AS aviso, t.data_pedido AS data, "
                       "trim(coalesce(t.alteracoes_erp, '')) AS erp "
                       "FROM pedidos t LEFT JOIN clientes c ON c.id = t.id_cliente WHERE ") +
        filtro + QStringLiteral(") WHERE estado OR aviso <> '' OR erp <> '' ORDER BY data DESC, id DESC");
    const QVariantList valores =
        QVariantList{SqlMotivos::lista(kRetidoAqui), SqlMotivos::lista(RegistroRecusado::tiposDeEspera()),
                     SqlMotivos::um(TipoMotivo::dispensado),
                     SqlMotivos::um(TipoMotivo::encerradoAntesDaAlteracao),
                     SqlMotivos::um(TipoMotivo::semCorrespondencia)} +
        args;
    QList<RegistroRecusado> lidos;
    for (const QVariantList &r : db.queryTable(sql, valores).rows) {
        const qint64 id = r.value(0).toLongLong();
        const QString cliente = texto(r.value(4));
        // What the order tells until read: the office's values its update replaced, and the values
        // the ERP changed.
        for (const auto &[coluna, situacao] :
             {std::pair{13, Situacao::escritorioSubstituido}, std::pair{15, Situacao::alteradoNoErp}}) {
            if (const QString aviso = palavrasDoAviso(r.value(coluna), situacao); !aviso.isEmpty()) {
                RegistroRecusado registro{RegistroRecusado::pedido(opcional(r.value(1)), id, cliente), aviso,
                                          situacao};
                registro.pedidoNomeado = id;
                registro.idPedido = id; // read, it is dismissed
                if (situacao == Situacao::alteradoNoErp)
                    registro.statusDoErp =
                        ValorAlterado::statusDoErp(
                            ValorAlterado::ler(opcional(r.value(coluna)), quemDe(situacao)))
                            .value_or(QString());
                lidos.append(registro);
            }
        }
        if (!r.value(12).toBool())
            continue;
        const QString motivo = texto(r.value(3));
        const QString status = texto(r.value(2));
        const bool erpTemPedido = !r.value(9).isNull() || !texto(r.value(10)).trimmed().isEmpty();
        const bool cancelado = status == QLatin1String("cancelado");
        const Situacao situacao =
            RegistroRecusado::situacaoDoPedido(tipomotivo::ler(opcional(r.value(5))), cancelado, erpTemPedido,
                                               !texto(r.value(10)).trimmed().isEmpty(), r.value(11).toBool());
        // A cancellation not sent is named as one; an order the ERP cancelled is the order itself.
        if (cancelado && !RegistroRecusado::encerradoAntesDaAlteracao(situacao)) {
            RegistroRecusado registro{RegistroRecusado::cancelamento(opcional(r.value(1)), id, cliente),
                                      motivo, situacao};
            registro.pedidoNomeado = id;
            // What only the office settles can be dismissed once settled.
            if (registro.doServidor())
                registro.idPedido = id;
            lidos.append(registro);
            continue;
        }
        RegistroRecusado registro{RegistroRecusado::pedido(opcional(r.value(1)), id, cliente), motivo,
                                  situacao};
        registro.pedidoNomeado = id;
        // So can a change that did not reach the ERP: refused for good while the change is still
        // marked (as the dismissal finds it), or come too late for an order the ERP closed or
        // cancelled.
        const bool recusadaMarcada = situacao == Situacao::alteracaoRecusada &&
                                     status == QLatin1String("erro_sync") && r.value(11).toBool();
        if (recusadaMarcada || RegistroRecusado::encerradoAntesDaAlteracao(situacao))
            registro.idPedido = id;
        if (r.value(6).toBool()) {
            // A client's reason kept without a kind was a refusal: its order waits for a correction.
            const bool clienteComMotivo = r.value(7).toBool();
            registro.situacao = !clienteComMotivo ? Situacao::aguardaErp
                                : tipomotivo::ler(opcional(r.value(8))) == TipoMotivo::falha
                                    ? Situacao::aguardaEnvioCliente
                                    : Situacao::aguardaCorrecao;
            registro.aguarda = cliente;
        }
        lidos.append(registro);
    }
    return lidos;
}

} // namespace

QList<RegistroRecusado> DatabaseRecusados::listar(Database &db, std::optional<qint64> idLoja,
                                                  std::optional<qint64> idVendedor) {
    // In the order a run meets them: clients, their contacts, then orders.
    QList<RegistroRecusado> recusados;
    for (const QVariantList &r :
         db.queryTable(
               QStringLiteral("SELECT t.razao_social, t.erro_envio, t.erro_tipo FROM clientes t WHERE ") +
               kComMotivo + QStringLiteral(" ORDER BY t.razao_social, t.id"))
             .rows)
        recusados.append(
            {RegistroRecusado::cliente(texto(r.value(0))), texto(r.value(1)), situacaoDe(r.value(2))});
    recusados.append(lerContatos(db, QString(), {}, true));
    if (!idLoja)
        return recusados;
    recusados.append(lerPedidos(db, QStringLiteral("t.id_loja = ? AND (? IS NULL OR t.id_vendedor = ?)"),
                                {*idLoja, idVendedor ? QVariant(*idVendedor) : QVariant(),
                                 idVendedor ? QVariant(*idVendedor) : QVariant()}));
    return recusados;
}

std::optional<RegistroRecusado> DatabaseRecusados::doPedido(Database &db, qint64 idPedido) {
    const QList<RegistroRecusado> lidos = registrosDoPedido(db, idPedido);
    // The order's state before a note of the office's values or of the ERP's changes.
    for (const RegistroRecusado &r : lidos)
        if (r.situacao != Situacao::escritorioSubstituido && r.situacao != Situacao::alteradoNoErp)
            return r;
    return lidos.isEmpty() ? std::nullopt : std::optional(lidos.first());
}

QList<RegistroRecusado> DatabaseRecusados::registrosDoPedido(Database &db, qint64 idPedido) {
    return lerPedidos(db, QStringLiteral("t.id = ?"), {idPedido});
}

QList<RegistroRecusado> DatabaseRecusados::comoNoAviso(Database &db,
                                                       const QList<RegistroRecusado> &registros) {
    QList<RegistroRecusado> lidos;
    QSet<qint64> pedidos;
    // The last record of each order stands for it; the others keep their places.
    for (qsizetype i = registros.size() - 1; i >= 0; --i) {
        const RegistroRecusado &r = registros.at(i);
        if (!r.pedidoNomeado) {
            lidos.prepend(r);
            continue;
        }
        if (pedidos.contains(*r.pedidoNomeado))
            continue;
        pedidos.insert(*r.pedidoNomeado);
        const QList<RegistroRecusado> agora = registrosDoPedido(db, *r.pedidoNomeado);
        for (auto it = agora.crbegin(); it != agora.crend(); ++it)
            lidos.prepend(*it);
    }
    return lidos;
}

bool DatabaseRecusados::dispensarCancelamento(Database &db, qint64 idPedido, const QString &motivo) {
    // The kind stays as the order's mark until a run brings the ERP's state back; the reason goes.
    // A reason kept without a kind was a refusal.
    return db.update(QStringLiteral("UPDATE pedidos SET sincronizado = 1, erro_envio = NULL, erro_tipo = ?, "
                                    "servidor_updated_at = NULL WHERE id = ? AND status = 'cancelado' AND "
                                    "sincronizado IS NOT 1 AND (erro_tipo IS NULL OR %1) AND erro_envio = ?")
                         .arg(SqlMotivos::em(QStringLiteral("erro_tipo"))),
                     {SqlMotivos::um(TipoMotivo::dispensado), idPedido,
                      SqlMotivos::lista(RegistroRecusado::tiposDispensaveis()), motivo}) > 0;
}

bool DatabaseRecusados::dispensarAlteracaoRecusada(Database &db, qint64 idPedido, const QString &motivo) {
    // Sent as it was before the change, which no run sends any more: the order waits for the ERP's
    // copy, which replaces the seller's values; the kind stays as its mark until then.
    return db.update(QStringLiteral("UPDATE pedidos SET status = 'enviado', sincronizado = 0, "
                                    "alterado_apos_envio = 0, erro_envio = NULL, erro_tipo = ?, "
                                    "servidor_updated_at = NULL WHERE id = ? AND status = 'erro_sync' AND "
                                    "sincronizado IS NOT 1 AND alterado_apos_envio = 1 AND erro_tipo = ? AND "
                                    "erro_envio = ?"),
                     {SqlMotivos::um(TipoMotivo::dispensado), idPedido,
                      SqlMotivos::um(TipoMotivo::alteracaoRecusada), motivo}) > 0;
}

bool DatabaseRecusados::dispensarEncerradoAntesDaAlteracao(Database &db, qint64 idPedido,
                                                           const QString &motivo) {
    // The notice goes; its kind stays without it (Pedido::dispensado), so that the next run that
    // reads the ERP's copy takes it whole, whatever its change time.
    return db.update(
               QStringLiteral("UPDATE pedidos SET erro_envio = NULL, servidor_updated_at = NULL WHERE id = ? "
                              "AND status IN ('fechado', 'cancelado') AND erro_tipo = ? AND erro_envio = ?"),
               {idPedido, SqlMotivos::um(TipoMotivo::encerradoAntesDaAlteracao), motivo}) > 0;
}

bool DatabaseRecusados::dispensarAvisoEscritorio(Database &db, qint64 idPedido, const QString &aviso) {
    return dispensarValores(db, idPedido, "aviso_escritorio", Situacao::escritorioSubstituido, aviso);
}

bool DatabaseRecusados::dispensarAlteracoesErp(Database &db, qint64 idPedido, const QString &alteracoes) {
    return dispensarValores(db, idPedido, "alteracoes_erp", Situacao::alteradoNoErp, alteracoes);
}

bool DatabaseRecusados::dispensar(Database &db, const RegistroRecusado &registro) {
    if (!registro.idPedido)
        return false;
    if (registro.situacao == Situacao::escritorioSubstituido)
        return dispensarAvisoEscritorio(db, *registro.idPedido, registro.motivo);
    if (registro.situacao == Situacao::alteradoNoErp)
        return dispensarAlteracoesErp(db, *registro.idPedido, registro.motivo);
    if (RegistroRecusado::encerradoAntesDaAlteracao(registro.situacao))
        return dispensarEncerradoAntesDaAlteracao(db, *registro.idPedido, registro.motivo);
    if (registro.situacao == Situacao::alteracaoRecusada)
        return dispensarAlteracaoRecusada(db, *registro.idPedido, registro.motivo);
    return dispensarCancelamento(db, *registro.idPedido, registro.motivo);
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
