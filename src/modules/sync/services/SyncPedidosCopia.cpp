#include "modules/sync/services/SyncPedidosCopia.h"

#include "modules/sync/services/SyncPedidosLado.h"

#include "database/DatabaseHelper.h"
#include "models/RegistroRecusado.h"
#include "modules/order/PedidoEnviado.h"
#include "modules/sync/services/SyncPedidosApi.h"
#include "modules/sync/services/SyncPedidosEnviarApi.h"
#include "modules/sync/services/SyncPedidosEnviarComum.h"
#include "modules/sync/services/SyncPedidosRegistro.h"
#include "modules/sync/services/SyncPedidosUtils.h"
#include "services/DrevantApiService.h"
#include "shared/errors/PlainError.h"

#include <QHash>
#include <QJsonArray>

using Records = SyncPedidosEnviarApi;

namespace {

// One value of the copy: the first of its keys that holds one; null when the copy has one of
// them only as null; undefined when it has none of them.
QJsonValue campo(const QJsonObject &copia, std::initializer_list<const char *> chaves) {
    bool nulo = false;
    for (const char *chave : chaves) {
        const QJsonValue valor = copia.value(QLatin1StringView(chave));
        if (valor.isNull())
            nulo = true;
        else if (!valor.isUndefined())
            return valor;
    }
    return nulo ? QJsonValue(QJsonValue::Null) : QJsonValue(QJsonValue::Undefined);
}

// Thrown inside the reading when a value is not held; the reading then gives none.
struct NaoTem {};

double numero(const QJsonObject &copia, std::initializer_list<const char *> chaves) {
    const auto valor = Records::_parseDoubleApi(campo(copia, chaves));
    if (!valor)
        throw NaoTem{};
    return *valor;
}

qint64 inteiro(const QJsonObject &copia, std::initializer_list<const char *> chaves) {
    const auto valor = Records::_parseIntApi(campo(copia, chaves));
    if (!valor)
        throw NaoTem{};
    return *valor;
}

// An id the order may lack (price table, payment): null is none, a missing key is not held.
std::optional<qint64> idOuNenhum(const QJsonObject &copia, std::initializer_list<const char *> chaves) {
    const QJsonValue valor = campo(copia, chaves);
    if (valor.isUndefined())
        throw NaoTem{};
    if (valor.isNull())
        return std::nullopt;
    return inteiro(copia, chaves);
}

// A value of an item the copy must hold: present, not null, not an empty text (which the download
// reads as none).
void exigirNoItem(const QJsonObject &item, std::initializer_list<const char *> chaves) {
    for (const char *chave : chaves) {
        const QJsonValue valor = item.value(QLatin1StringView(chave));
        if (!valor.isUndefined() && !valor.isNull() &&
            !(valor.isString() && valor.toString().trimmed().isEmpty()))
            return;
    }
    throw NaoTem{};
}

// An item as the download reads it: a value the download refuses (a number as text, a product id
// with a fraction) is not held.
PedidoConteudo::Item item(const QJsonValue &valor) {
    if (!valor.isObject())
        throw NaoTem{};
    const QJsonObject i = valor.toObject();
    exigirNoItem(i, {"idProdutoHadrel", "id_produto_hadrel", "idProduto"});
    for (const char *chave : {"quantidade", "precoUnitario", "precoNegociado", "descontoPercentual",
                              "descontoValor", "acrescimoPercentual", "acrescimoValor", "valorTotal"})
        exigirNoItem(i, {chave});
    SyncPedidosRegistro::Item lido;
    try {
        lido = SyncPedidosRegistro::lerItem(i);
    } catch (const PlainError &) {
        throw NaoTem{};
    }
    const PedidoItem &v = lido.valores;
    return {.produto = lido.produtoErp(),
            .quantidade = PedidoConteudo::quatroDecimais(v.quantidade),
            .precoUnitario = PedidoConteudo::quatroDecimais(v.precoUnitario),
            .precoNegociado = PedidoConteudo::quatroDecimais(v.precoNegociado.value_or(v.precoUnitario)),
            .descontoPercentual = PedidoConteudo::quatroDecimais(v.descontoPercentual.value_or(0)),
            .descontoValor = PedidoConteudo::centavos(v.descontoValor.value_or(0)),
            .acrescimoPercentual = PedidoConteudo::quatroDecimais(v.acrescimoPercentual.value_or(0)),
            .acrescimoValor = PedidoConteudo::centavos(v.acrescimoValor.value_or(0)),
            .valorTotal = PedidoConteudo::centavos(v.valorTotal)};
}

PedidoConteudo ler(const QJsonObject &copia) {
    PedidoConteudo c;
    // The client as the download reads it: its ERP person id.
    c.cliente = inteiro(copia, {"idCliente", "id_cliente"});
    c.codFilial = inteiro(copia, {"codFilial", "cod_filial"});
    c.tabelaPreco = idOuNenhum(copia, {"idTabelaPreco", "id_tabela_preco"});
    const auto data = Records::_parseDateTimeApi(campo(copia, {"dataPedido", "data_pedido"}));
    if (!data)
        throw NaoTem{};
    c.data = PedidoConteudo::minuto(*data);
    const QJsonValue tipo = campo(copia, {"tipo"});
    if (!tipo.isString())
        throw NaoTem{};
    const QString t = tipo.toString().trimmed().toUpper();
    if (t == QStringLiteral("BONIFICACAO"))
        c.tipo = TipoPedido::bonificacao;
    else if (t != QStringLiteral("VENDA"))
        throw NaoTem{};
    c.forma = idOuNenhum(copia, {"idFormaPagamento", "idFormaHadrel", "id_forma_pagamento"});
    c.condicao = idOuNenhum(copia, {"idCondicaoPagamento", "idCondicaoHadrel", "id_condicao_pagamento"});
    // The nine money fields in PedidoConteudo's order: percentages at 4 decimals, amounts to the
    // cent, as they are sent.
    int i = 0;
    for (const auto chaves : {std::initializer_list<const char *>{"valorTotal", "valor_total"},
                              {"subtotal"},
                              {"desconto"},
                              {"descontoPercentual", "desconto_percentual"},
                              {"acrescimo"},
                              {"acrescimoPercentual", "acrescimo_percentual"},
                              {"frete"},
                              {"seguro"},
                              {"outrasDespesas", "outras_despesas"}}) {
        const double valor = numero(copia, chaves);
        c.valores[i] = PedidoConteudo::percentual(i) ? PedidoConteudo::quatroDecimais(valor)
                                                     : PedidoConteudo::centavos(valor);
        ++i;
    }
    const QJsonValue observacoes = campo(copia, {"observacoes", "observacao"});
    if (observacoes.isUndefined() || !(observacoes.isNull() || observacoes.isString()))
        throw NaoTem{};
    c.observacoes =
        PedidoConteudo::texto(observacoes.isString() ? std::optional(observacoes.toString()) : std::nullopt);
    const QJsonValue itens = copia.value(QStringLiteral("itens"));
    if (!itens.isArray())
        throw NaoTem{};
    for (const QJsonValue &valor : itens.toArray())
        c.itens.append(item(valor));
    c.ordenarItens();
    return c;
}

} // namespace

std::optional<PedidoConteudo> SyncPedidosCopia::conteudo(const QJsonObject &copia) {
    try {
        return ler(copia);
    } catch (const NaoTem &) {
        return std::nullopt;
    }
}

PedidoConteudo SyncPedidosCopia::conteudoDoPedido(DatabaseHelper &db, const Pedido &pedido) {
    const QList<PedidoItem> itens = pedido.id ? db.getPedidoItensByPedido(*pedido.id) : QList<PedidoItem>{};
    PedidoConteudo c = PedidoConteudo::de(pedido, itens);
    const std::optional<Cliente> cliente = db.getCliente(pedido.idCliente);
    c.cliente = cliente ? cliente->idPessoa : std::nullopt;
    c.codFilial = pedidosenviar::codFilialDoPedido(db, pedido);
    const qint64 filial = c.codFilial.value_or(0);
    c.forma = Records::_resolverIdFormaHadrel(db, pedido.idForma, filial);
    c.condicao = Records::_resolverIdCondicaoHadrel(db, pedido.idCondicao, filial);
    const QHash<qint64, std::optional<qint64>> erp = pedidosenviar::idsHadrelDosProdutos(db, itens);
    // Each item with its product's ERP id (none for a product the ERP does not know).
    for (PedidoConteudo::Item &item : c.itens)
        item.produto = erp.value(item.produto.value_or(0));
    c.ordenarItens();
    return c;
}

bool SyncPedidosCopia::temPedido(const std::optional<PedidoConteudo> &copia, const PedidoConteudo &pedido) {
    return copia && *copia == pedido;
}

namespace {

thread_local SyncPedidosCopia::Execucao *execucaoAtual = nullptr;

// What a header tells of its copy: two alike are the same copy as far as any entry can show.
bool mesmoCabecalho(const QJsonObject &a, const QJsonObject &b) {
    return pedidosenviar::servidorTempo(a) == pedidosenviar::servidorTempo(b) &&
           Records::_apiPedidoStatus(a) == Records::_apiPedidoStatus(b) &&
           Records::_apiSyncStatus(a) == Records::_apiSyncStatus(b) &&
           Records::_apiIdPedVendaHadrel(a) == Records::_apiIdPedVendaHadrel(b) &&
           Records::_apiCodPedVendaHadrel(a) == Records::_apiCodPedVendaHadrel(b) &&
           Records::_apiValorTotal(a) == Records::_apiValorTotal(b);
}

std::optional<QString> codigoErp(const std::optional<QString> &codigo) {
    const QString texto = codigo.value_or(QString()).trimmed();
    return texto.isEmpty() ? std::nullopt : std::optional(texto);
}

} // namespace

SyncPedidosCopia::Execucao::Execucao()
    : anterior_(execucaoAtual) {
    execucaoAtual = this;
}

SyncPedidosCopia::Execucao::~Execucao() {
    execucaoAtual = anterior_;
}

void SyncPedidosCopia::guardar(const QJsonObject &inteira) {
    const auto id = pedidosenviar::idInteiro(inteira);
    if (execucaoAtual && id && inteira.value(QStringLiteral("itens")).isArray())
        execucaoAtual->copias_.insert(*id, inteira);
}

void SyncPedidosCopia::esquecer(qint64 servidorId) {
    if (execucaoAtual)
        execucaoAtual->copias_.remove(servidorId);
}

QJsonObject SyncPedidosCopia::inteira(DrevantApiService &api, const QJsonObject &copia) {
    if (copia.value(QStringLiteral("itens")).isArray())
        return copia;
    const auto id = pedidosenviar::idInteiro(copia);
    if (!id)
        return copia;
    if (execucaoAtual) {
        const auto lida = execucaoAtual->copias_.constFind(*id);
        if (lida != execucaoAtual->copias_.constEnd() && mesmoCabecalho(*lida, copia))
            return *lida;
    }
    const std::optional<QJsonObject> lida = pedidosenviar::lerPedido(api, *id);
    if (!lida)
        throw PlainError(QStringLiteral("Erro ao ler pedido na API: resposta sem o pedido %1.").arg(*id));
    guardar(*lida);
    return *lida;
}

bool SyncPedidosCopia::emDia(const Pedido &pedido, const QJsonObject &cabecalho) {
    const std::optional<TipoMotivo> tipo = pedido.tipoMotivo();
    if (pedido.alteradoAposEnvio || pedido.dispensado() || tipo == TipoMotivo::semCorrespondencia)
        return false;
    // What was last sent or taken, read once: one naming a value this computer lacked is judged
    // again until a run maps it, and an order at rest with none (an earlier version's) takes its
    // record from the copy.
    const std::optional<PedidoEnviado> guardado = PedidoEnviado::ler(pedido);
    if (guardado ? SyncPedidosLado::temValorSoDoErp(*guardado)
                 : pedido.sincronizado && !PedidoEnviado::emEnvio(pedido))
        return false;
    const std::optional<QDateTime> tempo = pedidosenviar::servidorTempo(cabecalho);
    if (!tempo || !pedido.servidorUpdatedAt || *pedido.servidorUpdatedAt < *tempo)
        return false;
    const std::optional<qint64> erpId = Records::_apiIdPedVendaHadrel(cabecalho);
    const std::optional<QString> erpCodigo = Records::_apiCodPedVendaHadrel(cabecalho);
    if (erpId != pedido.idPedVendaHadrel || erpCodigo != codigoErp(pedido.codPedVendaHadrel))
        return false;
    // The state the copy leaves the order in, as SyncPedidosDesfecho decides it; and whether the
    // order then holds the copy's values (not the seller's, kept while the totals disagree or after
    // the ERP closed the order before a change saved here).
    bool valoresDaCopia = true;
    if (const std::optional<QString> encerrada = statusEncerrado(cabecalho)) {
        if (pedido.status != *encerrada || !pedido.sincronizado)
            return false;
        valoresDaCopia = tipo != TipoMotivo::encerradoAntesDaAlteracao;
    } else if (SyncPedidosRegistro::statusLocal(cabecalho) == QStringLiteral("sincronizado") && erpId &&
               erpCodigo) {
        const bool tomada = pedido.status == QStringLiteral("sincronizado") && pedido.sincronizado;
        // Still waiting: the copy's total still is not the one sent.
        const bool aguardaParidade =
            pedido.status == QStringLiteral("enviado") && !pedido.sincronizado &&
            tipo == TipoMotivo::aguardaParidade &&
            !Records::temParidade(pedido.valorTotal, Records::_apiValorTotal(cabecalho));
        if (!tomada && !aguardaParidade)
            return false;
        valoresDaCopia = tomada;
    } else if (pedido.status != QStringLiteral("enviado") || pedido.sincronizado ||
               tipo != TipoMotivo::aguardaErp) {
        return false;
    }
    const std::optional<double> total = Records::_apiValorTotal(cabecalho);
    return !valoresDaCopia || !total ||
           PedidoConteudo::centavos(*total) == PedidoConteudo::centavos(pedido.valorTotal);
}

std::optional<QString> SyncPedidosCopia::statusEncerrado(const QJsonObject &copia) {
    const QString status = Records::_apiPedidoStatus(copia).value_or(QString());
    if (SyncPedidosApi::_isClosedStatus(status))
        return QStringLiteral("fechado");
    if (SyncPedidosApi::_isCancelStatus(status))
        return QStringLiteral("cancelado");
    return std::nullopt;
}

Pedido SyncPedidosCopia::encerradoAntesDaAlteracao(const Pedido &pedido, const QJsonObject &copia,
                                                   const Clock &clock) {
    Pedido p = pedido;
    p.status = statusEncerrado(copia).value_or(pedido.status);
    p.sincronizado = true;
    if (const auto erpId = Records::_apiIdPedVendaHadrel(copia))
        p.idPedVendaHadrel = erpId;
    if (const auto erpCodigo = Records::_apiCodPedVendaHadrel(copia))
        p.codPedVendaHadrel = erpCodigo;
    p.alteradoAposEnvio = false;
    p.alteradoViaErp = false;
    p.comMotivo(RegistroRecusado::motivoEncerradoAntesDaAlteracao(p.status == QStringLiteral("cancelado")),
                TipoMotivo::encerradoAntesDaAlteracao);
    p.ultimaSincronizacao = clock.now();
    if (const auto tempo = Records::_parseDateTimeApi(
            Records::_apiValue(copia, {"updatedAt", "updated_at", "sourceUpdatedAt", "source_updated_at"})))
        p.servidorUpdatedAt = tempo;
    return p;
}

RegistroRecusado SyncPedidosCopia::registroEncerrado(DatabaseHelper &db, const Pedido &encerrado) {
    const std::optional<Cliente> cliente = db.getCliente(encerrado.idCliente);
    const bool cancelado = encerrado.status == QStringLiteral("cancelado");
    return {RegistroRecusado::pedido(encerrado.codigo, encerrado.id.value_or(0),
                                     cliente ? cliente->razaoSocial : QString()),
            RegistroRecusado::motivoEncerradoAntesDaAlteracao(cancelado),
            RegistroRecusado::situacaoDe(TipoMotivo::encerradoAntesDaAlteracao, cancelado)};
}
