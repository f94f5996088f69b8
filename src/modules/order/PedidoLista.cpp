#include "modules/order/PedidoLista.h"

#include "database/DatabaseHelper.h"
#include "models/PedidoItem.h"
#include "modules/order/OrderFormController.h"
#include "shared/errors/PlainError.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRandomGenerator>

namespace PedidoLista {

namespace {

QString tr(const char *text) {
    return QCoreApplication::translate("PedidoLista", text);
}

} // namespace

bool temErroEnvio(const Pedido &pedido) {
    return pedido.erroEnvio && !pedido.erroEnvio->isEmpty();
}

bool temErroSincronizacao(const QString &status, bool erroEnvio) {
    return erroEnvio || status == QLatin1String("erro_sync");
}

QList<qint64> Carga::ids() const {
    QList<qint64> ids;
    ids.reserve(primeira.linhas.size());
    for (const PedidoListaLinha &l : primeira.linhas)
        ids.append(l.id);
    return ids;
}

Contadores contar(const QList<PedidosListaGrupo> &grupos) {
    Contadores c;
    for (const PedidosListaGrupo &g : grupos) {
        if (g.status == QLatin1String("rascunho"))
            c.rascunho += g.quantidade;
        else if (g.status == QLatin1String("finalizado"))
            c.finalizado += g.quantidade;
        else if (g.status == QLatin1String("enviado"))
            c.enviado += g.quantidade;
        else if (g.status == QLatin1String("sincronizado"))
            c.sincronizado += g.quantidade;
        else if (g.status == QLatin1String("fechado"))
            c.fechado += g.quantidade;
        else if (g.status == QLatin1String("cancelado"))
            c.cancelado += g.quantidade;
        if (temErroSincronizacao(g.status, g.erroEnvio))
            c.erroSincronizacao += g.quantidade;
        if (g.status != QLatin1String("cancelado"))
            c.total += g.valorTotal;
    }
    return c;
}

namespace {

PedidosComFiltrosArgs argumentos(qint64 idVendedor, qint64 idLoja, const Filtros &filtros) {
    const QString busca = filtros.busca.trimmed();
    return {.idVendedor = idVendedor,
            .idLoja = idLoja,
            .dataInicio = filtros.dataInicial,
            .dataFim = filtros.dataFinal,
            .filtro = busca.isEmpty() ? std::nullopt : std::optional<QString>(busca)};
}

// The status filter as a condition on the rows.
QList<PedidoStatusCondicao> condicoes(const Filtros &filtros) {
    if (!filtros.status)
        return {};
    if (*filtros.status == kFiltroErroSincronizacao)
        return {{QStringLiteral("erro_sync"), true}};
    return {{*filtros.status, false}};
}

// Up to `quantas` rows after `depois`; one more is read to know whether others follow.
Pagina pagina(DatabaseHelper &db, PedidosListaPaginaArgs args, int quantas) {
    args.limite = quantas + 1;
    Pagina p;
    p.linhas = db.getPedidosListaPagina(args);
    p.haMais = p.linhas.size() > quantas;
    if (p.haMais)
        p.linhas.resize(quantas);
    return p;
}

} // namespace

Carga carregar(DatabaseHelper &db, qint64 idVendedor, qint64 idLoja, const Filtros &filtros, int primeiras) {
    const PedidosComFiltrosArgs args = argumentos(idVendedor, idLoja, filtros);
    Carga carga;
    carga.contadores = contar(db.contarPedidosComFiltros(args));
    carga.primeira = pagina(db, {.filtros = args, .condicoes = condicoes(filtros)}, primeiras);
    return carga;
}

Pagina seguintes(DatabaseHelper &db, qint64 idVendedor, qint64 idLoja, const Filtros &filtros,
                 const PedidoListaLinha &ultima, int quantas) {
    return pagina(db,
                  {.filtros = argumentos(idVendedor, idLoja, filtros),
                   .condicoes = condicoes(filtros),
                   .depois = ultima},
                  quantas);
}

QList<qint64> rascunhosMostrados(DatabaseHelper &db, qint64 idVendedor, qint64 idLoja,
                                 const Filtros &filtros) {
    QList<PedidoStatusCondicao> c = condicoes(filtros);
    c.append({QStringLiteral("rascunho"), false});
    QList<qint64> ids;
    for (const PedidoListaLinha &l :
         db.getPedidosListaPagina({.filtros = argumentos(idVendedor, idLoja, filtros), .condicoes = c}))
        ids.append(l.id);
    return ids;
}

QStringList entradasMenu(const QString &status, const std::optional<qint64> &idPedVendaHadrel) {
    QStringList chaves{QStringLiteral("editar"), QStringLiteral("duplicar")};
    if (status == QLatin1String("rascunho") || status == QLatin1String("finalizado"))
        chaves << QStringLiteral("finalizar");
    if (status == QLatin1String("rascunho"))
        chaves << QStringLiteral("excluir");
    if ((status == QLatin1String("enviado") || status == QLatin1String("sincronizado")) && idPedVendaHadrel)
        chaves << QStringLiteral("refinalizar") << QStringLiteral("cancelar");
    chaves << QString() << QStringLiteral("salvar_pdf") << QStringLiteral("imprimir")
           << QStringLiteral("compartilhar") << QStringLiteral("email");
    return chaves;
}

void escreverStatus(DatabaseHelper &db, const Pedido &pedido, const QString &status) {
    if (!pedido.id)
        throw PlainError(tr("Pedido sem ID"));
    db.marcarStatusPedido(*pedido.id, status);
}

qint64 duplicar(DatabaseHelper &db, const Pedido &pedido, const QDateTime &agora, QRandomGenerator *random) {
    if (!pedido.id)
        throw PlainError(tr("Pedido sem ID"));
    const QList<PedidoItem> itens = db.getPedidoItensByPedido(*pedido.id);
    const std::optional<Vendedor> vendedor = db.getVendedor(pedido.idVendedor);
    const qint64 numero = vendedor && vendedor->idPessoa ? *vendedor->idPessoa : pedido.idVendedor;

    Pedido copia = pedido;
    copia.id.reset();
    copia.codigo = random ? Pedido::gerarCodigo(numero, agora, *random) : Pedido::gerarCodigo(numero, agora);
    copia.dataPedido = agora;
    copia.observacoes = pedido.observacoes ? tr("Cópia de: ") + *pedido.observacoes : tr("Pedido duplicado");
    copia.status = QStringLiteral("rascunho");
    copia.dataCriacao = agora;
    copia.sincronizado = false;
    copia.alteradoViaErp = false;
    copia.ultimaSincronizacao.reset();
    copia.idPedVendaHadrel.reset();
    copia.codPedVendaHadrel.reset();
    copia.erroEnvio.reset();
    copia.clienteSnapshot.reset();
    copia.servidorUpdatedAt.reset();

    return db.database()->transaction([&] {
        const qint64 idCopia = db.insertPedido(copia);
        for (PedidoItem item : itens) {
            item.id.reset();
            item.idPedido = idCopia;
            item.valorFrete.reset();
            item.valorSeguro.reset();
            item.valorOutrasDespesas.reset();
            db.insertPedidoItem(item);
        }
        return idCopia;
    });
}

QString ResultadoFinalizarTodos::mensagem() const {
    QStringList partes;
    if (sucesso > 0)
        partes << QString::number(sucesso) + tr(" pedido(s) finalizado(s) com sucesso!");
    if (ignorados > 0)
        partes << QString::number(ignorados) + tr(" pedido(s) ignorado(s) por não terem itens.");
    if (erros > 0)
        partes << QString::number(erros) + tr(" erro(s) ao finalizar.");
    return partes.join(QLatin1Char('\n'));
}

ResultadoFinalizarTodos finalizarTodos(DatabaseHelper &db, const QList<Pedido> &pedidos) {
    ResultadoFinalizarTodos r;
    for (const Pedido &p : pedidos) {
        if (!p.id) {
            ++r.erros;
            continue;
        }
        try {
            if (db.getPedidoItensByPedido(*p.id).isEmpty()) {
                ++r.ignorados;
                continue;
            }
            escreverStatus(db, p, QStringLiteral("finalizado"));
            ++r.sucesso;
        } catch (const std::exception &e) {
            qWarning().noquote() << "❌ [PEDIDOS] finalizar" << *p.id << ":" << e.what();
            ++r.erros;
        }
    }
    return r;
}

QList<Vendedor> vendedoresLocaisValidos(DatabaseHelper &db) {
    QList<Vendedor> validos;
    for (const Vendedor &v : db.getAllVendedores())
        if (OrderFormController::vendedorPodeAssinarPedido(v))
            validos << v;
    return validos;
}

} // namespace PedidoLista
