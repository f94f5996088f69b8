// Whole synchronisation runs (order download, upload, confirmation pass, cancellations) against an
// ERP that takes orders in by hand, for an order the seller changes with the order form after a
// run sent it: the change goes to the server's copy as an update; a copy that lacks it is never
// merged over the seller's order; a refused change keeps the seller's values and is told as what
// it is, in the run, the notice and the order list, until the server's copy holds the change.

#include "support/sync/SyncPedidoAlteradoRun.h"
#include "database/modules/DatabaseNaoEnviados.h"
#include "modules/order/OrderFormController.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/order/PedidoLista.h"
#include "modules/order/PedidoValoresTextos.h"
#include "modules/order/widgets/PedidoStatusVisual.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"
#include "support/QtTestPrinters.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>

namespace {

using namespace uploadsrun;
using Refusal = FakeErpServer::Refusal;
using Situacao = RegistroRecusado::Situacao;

// The change reaches the copy the server holds for the ERP (an update of that copy, never a
// second create), and the order keeps waiting for the ERP with the seller's values. The ERP then
// takes in the copy as the seller saved it: both sides read the same, "Sincronizado", one
// server order for the code. The first run already tells that the order waits for the ERP.
TEST_F(SyncPedidoAlteradoRun, AChangeToAnOrderTheServerHoldsReachesItAndTheErpTakesItInAsSaved) {
    const qint64 id = pedido(QStringLiteral("ALT1"));
    SyncResult r = rodarPedidos();
    EXPECT_EQ(pedidosEscritos("POST"), 1);
    EXPECT_EQ(db.getPedido(id)->status, "enviado");
    EXPECT_EQ(db.getPedido(id)->tipoMotivo(), TipoMotivo::aguardaErp) << "told at the first run";
    EXPECT_TRUE(nomeia(r, Situacao::recebidoAguardaErp)) << r.mensagem.toStdString();
    EXPECT_EQ(r.mensagem, "Sincronização concluída. Um pedido aguarda a entrada no ERP: nada a corrigir e "
                          "nada a reenviar.");
    EXPECT_EQ(aviso(), linhaAguarda("ALT1").toStdString());

    alterar(id, 3, kObservacoes);
    EXPECT_TRUE(db.getPedido(id)->alteradoAposEnvio);
    // Told as what it is, alike everywhere: finished, with a change still to send.
    EXPECT_EQ(db.getPedido(id)->status, "finalizado");
    EXPECT_EQ(PedidoStatusVisual::de(*db.getPedido(id)).texto, "Finalizado");
    EXPECT_EQ(aviso(), "") << "no longer \"nada a reenviar\"";
    EXPECT_EQ(db.countPedidosAEnviar(seed.loja, std::nullopt), 1) << "the change waits to be sent";
    EXPECT_EQ(DatabaseNaoEnviados::contar(*db.database()).pedidos, 1) << "a restore warns of it";
    EXPECT_EQ(copia("ALT1"), std::make_pair(2.0, QString()));

    r = rodarPedidos();
    EXPECT_EQ(pedidosEscritos("POST"), 0) << "never a create the server can only refuse";
    EXPECT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(copia("ALT1"), std::make_pair(3.0, kObservacoes));
    EXPECT_DOUBLE_EQ(pedidos.recordsWithCode("ALT1").first().value("valorTotal").toDouble(), 77.7);
    Pedido p = *db.getPedido(id);
    EXPECT_EQ(p.status, "enviado");
    EXPECT_EQ(p.tipoMotivo(), TipoMotivo::aguardaErp);
    EXPECT_FALSE(p.alteradoAposEnvio) << "the server's copy holds the change";
    EXPECT_EQ(local(id), std::make_pair(3.0, kObservacoes));
    EXPECT_TRUE(nomeia(r, Situacao::recebidoAguardaErp)) << r.mensagem.toStdString();
    EXPECT_EQ(aviso(), linhaAguarda("ALT1").toStdString());
    EXPECT_EQ(db.countPedidosAEnviar(seed.loja, std::nullopt), 0);

    pedidos.confirm(servidor("ALT1"), 77.7); // the office keys it in, as the server holds it
    r = rodarPedidos();
    EXPECT_TRUE(r.sucesso) << r.mensagem.toStdString();
    p = *db.getPedido(id);
    EXPECT_EQ(p.status, "sincronizado");
    EXPECT_TRUE(p.sincronizado);
    EXPECT_FALSE(p.erroEnvio);
    EXPECT_EQ(PedidoStatusVisual::de(p).texto, "Sincronizado");
    EXPECT_EQ(local(id), std::make_pair(3.0, kObservacoes));
    EXPECT_DOUBLE_EQ(p.valorTotal, 77.7);
    EXPECT_EQ(copia("ALT1"), std::make_pair(3.0, kObservacoes));
    EXPECT_EQ(pedidos.recordsWithCode("ALT1").size(), 1);
    EXPECT_EQ(pedidos.count(), 1);
    EXPECT_EQ(aviso(), "");
}

// The server refuses the change: the ERP took the order in before the change went (an update of
// an order it synchronised is answered "SYNCED_ORDER"), or it refuses the update in its own words
// (a 4xx, or "success" false). The seller's values stay; the run, the notice, the order list and
// the order form say the change did not reach the ERP and to settle it with the office; neither
// the download nor the confirmation pass merges the server's copy over it. Every later run sends
// the change again and tells the same until the server's copy holds it: the office keys it into
// the ERP, or the server takes the update.
TEST_F(SyncPedidoAlteradoRun, ARefusedChangeKeepsTheSellersValuesAndIsToldUntilTheServerHoldsIt) {
    const struct Caso {
        const char *codigo;
        const char *nome;
        // Before the run that sends the change: how the server will answer it.
        std::function<void(SyncPedidoAlteradoRun &, qint64 servidor)> recusar;
        QString resposta; // the server's words, as the seller reads them
        // The office settles it; the next run finds the server's copy holding the change.
        std::function<void(SyncPedidoAlteradoRun &, qint64 servidor)> resolver;
        const char *statusFinal;
    } casos[] = {
        {"REC1", "the ERP took the order in before the change went",
         [](SyncPedidoAlteradoRun &t, qint64 servidor) {
             t.pedidos.setRefuseUpdatesOnceTakenIn(true);
             t.pedidos.confirm(servidor, 51.8);
             // Taken in after the seller's save: the download and the confirmation pass see it.
             t.pedidos.change(
                 servidor,
                 {{"updatedAt", t.rig.clock.now().addSecs(600).toUTC().toString(Qt::ISODateWithMs)}});
         },
         QStringLiteral("Pedido já sincronizado (SYNCED_ORDER)"),
         [](SyncPedidoAlteradoRun &t, qint64 servidor) {
             // Keyed into the ERP as the seller saved it.
             QJsonObject copia = t.ultimoPut();
             copia["updatedAt"] = t.rig.clock.now().addSecs(3600).toUTC().toString(Qt::ISODateWithMs);
             t.pedidos.keyIn(servidor, copia);
         },
         "sincronizado"},
        {"REC2", "a 4xx in the server's own words",
         [](SyncPedidoAlteradoRun &t, qint64) {
             t.pedidos.refuseNext("PUT", Refusal::status400, "Pedido em conferência pelo escritório");
         },
         QStringLiteral("Pedido em conferência pelo escritório"), [](SyncPedidoAlteradoRun &, qint64) {},
         "enviado"},
        {"REC3", "\"success\" false with the server's own error",
         [](SyncPedidoAlteradoRun &t, qint64) {
             t.pedidos.refuseNext("PUT", Refusal::successFalse, "Pedido bloqueado para alteração");
         },
         QStringLiteral("Pedido bloqueado para alteração"), [](SyncPedidoAlteradoRun &, qint64) {},
         "enviado"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString codigo = QString::fromLatin1(caso.codigo);
        const qint64 id = pedido(codigo);
        rodarPedidos();
        const qint64 servidor = this->servidor(codigo);
        alterar(id, 3, kObservacoes);
        const std::pair<double, QString> antes = copia(codigo);

        for (int vez = 0; vez < 2; ++vez) {
            SCOPED_TRACE(vez == 0 ? "the run that sends the change" : "the next run");
            caso.recusar(*this, servidor);
            const SyncResult r = rodarPedidos();
            EXPECT_EQ(pedidosEscritos("PUT"), 1) << "the change is sent again at every run";
            EXPECT_EQ(pedidosEscritos("POST"), 0);
            const Pedido p = *db.getPedido(id);
            EXPECT_EQ(p.status, "erro_sync");
            EXPECT_EQ(p.tipoMotivo(), TipoMotivo::alteracaoRecusada);
            EXPECT_TRUE(p.alteradoAposEnvio);
            // The ERP took in the copy whose update it refuses: the order shows its number.
            EXPECT_EQ(p.idPedVendaHadrel.has_value(), caso.codigo == std::string("REC1"));
            EXPECT_EQ(p.codPedVendaHadrel.has_value(), caso.codigo == std::string("REC1"));
            EXPECT_EQ(local(id), std::make_pair(3.0, kObservacoes)) << "nothing merged over it";
            EXPECT_DOUBLE_EQ(p.valorTotal, 77.7);
            EXPECT_EQ(copia(codigo), antes) << "the server's copy lacks the change";
            const QString linha = linhaRecusada(codigo, caso.resposta);
            EXPECT_FALSE(r.sucesso);
            EXPECT_TRUE(r.mensagem.contains("O servidor recusou 1 registro (Envio de pedidos: 1)."))
                << r.mensagem.toStdString();
            ASSERT_EQ(r.recusas.size(), 1) << r.mensagem.toStdString();
            EXPECT_EQ(RegistroRecusado::linha(r.recusas.first()), linha);
            EXPECT_FALSE(r.mensagem.contains("nada a reenviar")) << r.mensagem.toStdString();
            EXPECT_TRUE(r.incompletos.isEmpty());
            EXPECT_EQ(aviso(), linha.toStdString());
            EXPECT_EQ(PedidoStatusVisual::de(p).texto, "Erro SYNC");
            EXPECT_TRUE(PedidoLista::temErroSincronizacao(p.status, PedidoLista::temErroEnvio(p)));
            EXPECT_EQ(db.countPedidosAEnviar(seed.loja, std::nullopt), 1);
        }

        caso.resolver(*this, servidor);
        const SyncResult r = rodarPedidos();
        const Pedido p = *db.getPedido(id);
        EXPECT_EQ(p.status, caso.statusFinal) << r.mensagem.toStdString();
        EXPECT_FALSE(p.alteradoAposEnvio);
        EXPECT_NE(p.tipoMotivo(), TipoMotivo::alteracaoRecusada);
        EXPECT_EQ(local(id), std::make_pair(3.0, kObservacoes));
        EXPECT_EQ(copia(codigo), std::make_pair(3.0, kObservacoes));
        EXPECT_EQ(pedidos.recordsWithCode(codigo).size(), 1);
        EXPECT_FALSE(r.mensagem.contains("não chegou ao ERP")) << r.mensagem.toStdString();
        pedidos.setRefuseUpdatesOnceTakenIn(false);
        sql("DELETE FROM pedidos WHERE id = ?", {id}); // the next case's notice reads its order alone
    }
}

// A change whose update fails on the way (a 5xx, a lost answer) is no refusal: the order keeps
// its mark and its values, the run is incomplete and promises the next one, and the next run
// sends the change.
TEST_F(SyncPedidoAlteradoRun, AChangeThatFailedOnTheWayGoesAtTheNextRun) {
    const qint64 id = pedido(QStringLiteral("FAL1"));
    rodarPedidos();
    alterar(id, 3, kObservacoes);
    pedidos.refuseNext("PUT", Refusal::status500, "Erro interno");

    SyncResult r = rodarPedidos();
    Pedido p = *db.getPedido(id);
    EXPECT_EQ(p.tipoMotivo(), TipoMotivo::falha);
    EXPECT_TRUE(p.alteradoAposEnvio);
    EXPECT_EQ(local(id), std::make_pair(3.0, kObservacoes));
    EXPECT_EQ(copia("FAL1"), std::make_pair(2.0, QString()));
    EXPECT_FALSE(r.incompletos.isEmpty()) << r.mensagem.toStdString();
    EXPECT_EQ(aviso(), "Pedido FAL1 de Mercado Central Ltda — não enviado por falha na comunicação (Erro "
                       "interno). Será enviado na próxima sincronização.");

    r = rodarPedidos();
    p = *db.getPedido(id);
    EXPECT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(copia("FAL1"), std::make_pair(3.0, kObservacoes));
    EXPECT_EQ(p.status, "enviado");
    EXPECT_EQ(p.tipoMotivo(), TipoMotivo::aguardaErp);
    EXPECT_FALSE(p.alteradoAposEnvio);
    EXPECT_TRUE(r.incompletos.isEmpty()) << r.mensagem.toStdString();
}

// One change the seller can make to a held order with the order form, and the changed value as the
// order and the server's copy read it.
struct Mudanca {
    const char *nome;
    std::function<void(SyncPedidoAlteradoRun &, OrderFormController &)> fazer;
    std::function<QVariant(SyncPedidoAlteradoRun &, qint64 id)> local;
    std::function<QVariant(SyncPedidoAlteradoRun &)> localEsperado;
    std::function<QJsonValue(const QJsonObject &copia)> servidor;
    QJsonValue servidorEsperado;
    QStringList chaves; // what of the payload the change moves, and nothing else
};

template <class T> std::optional<T> comId(const QList<T> &lista, qint64 id) {
    for (const T &t : lista)
        if (t.id == id)
            return t;
    return std::nullopt;
}

QVariant coluna(SyncPedidoAlteradoRun &t, qint64 id, const char *nome) {
    return t.db.getPedido(id)->toMap().value(QString::fromLatin1(nome));
}

const Mudanca kMudancas[] = {
    {"type",
     [](SyncPedidoAlteradoRun &, OrderFormController &form) {
         form.selecionarTipoPedido(TipoPedido::bonificacao);
     },
     [](SyncPedidoAlteradoRun &t, qint64 id) { return coluna(t, id, "tipo"); },
     [](SyncPedidoAlteradoRun &) { return QVariant("BONIFICACAO"); },
     [](const QJsonObject &c) { return c.value("tipo"); },
     "BONIFICACAO",
     // A bonus carries no payment: the form drops it with the type.
     {"tipo", "idFormaPagamento", "idFormaHadrel", "idCondicaoPagamento", "idCondicaoHadrel"}},
    {"payment form",
     [](SyncPedidoAlteradoRun &t, OrderFormController &form) {
         const auto boleto = comId(form.formasPagamentoDisponiveis(), t.seed.formaBoleto);
         ASSERT_TRUE(boleto);
         form.selecionarFormaPagamento(boleto);
     },
     [](SyncPedidoAlteradoRun &t, qint64 id) { return coluna(t, id, "id_forma"); },
     [](SyncPedidoAlteradoRun &t) { return QVariant(t.seed.formaBoleto); },
     [](const QJsonObject &c) { return c.value("idFormaPagamento"); },
     2,
     {"idFormaPagamento", "idFormaHadrel"}},
    {"payment condition",
     [](SyncPedidoAlteradoRun &t, OrderFormController &form) {
         const auto condicao = comId(form.condicoesPagamentoDisponiveis(), t.seed.condicao3060);
         ASSERT_TRUE(condicao);
         form.selecionarCondicaoPagamento(condicao);
     },
     [](SyncPedidoAlteradoRun &t, qint64 id) { return coluna(t, id, "id_condicao"); },
     [](SyncPedidoAlteradoRun &t) { return QVariant(t.seed.condicao3060); },
     [](const QJsonObject &c) { return c.value("idCondicaoPagamento"); },
     10,
     {"idCondicaoPagamento", "idCondicaoHadrel"}},
    {"notes",
     [](SyncPedidoAlteradoRun &, OrderFormController &form) { form.setObservacoes(kObservacoes); },
     [](SyncPedidoAlteradoRun &t, qint64 id) { return coluna(t, id, "observacoes"); },
     [](SyncPedidoAlteradoRun &) { return QVariant(kObservacoes); },
     [](const QJsonObject &c) { return c.value("observacoes"); },
     kObservacoes,
     {"observacoes"}},
    {"freight",
     [](SyncPedidoAlteradoRun &, OrderFormController &form) {
         form.valores().setTexto(PedidoValoresTextos::Campo::frete, QStringLiteral("5"));
     },
     [](SyncPedidoAlteradoRun &t, qint64 id) { return coluna(t, id, "frete"); },
     [](SyncPedidoAlteradoRun &) { return QVariant(5.0); },
     [](const QJsonObject &c) { return c.value("frete"); },
     5.0,
     {"frete", "valorTotal"}},
    {"items",
     [](SyncPedidoAlteradoRun &, OrderFormController &form) {
         SyncPedidoAlteradoRun::mudarQuantidade(form, 3);
     },
     [](SyncPedidoAlteradoRun &t, qint64 id) {
         return QVariant(t.db.getPedidoItensByPedido(id).first().quantidade);
     },
     [](SyncPedidoAlteradoRun &) { return QVariant(3.0); },
     [](const QJsonObject &c) { return c.value("itens").toArray().first().toObject().value("quantidade"); },
     3.0,
     {"itens", "subtotal", "valorTotal"}},
};

// A change confined to one part of a held order (the type, the payment form or condition, the
// notes, one amount of the header, the items), with the office keying the server's copy into the
// ERP before the run that sends the change, or not, and the server taking or refusing the update.
// Taken, the server's copy and the order hold the seller's value, one server order per code, and
// the order ends "Sincronizado"; refused, the seller's value stays, and the run and the notice say
// that the change did not reach the ERP. No copy that lacks the change is merged over the order,
// however alike the two read.
class SyncPedidoAlteradoMudancaRun : public SyncPedidoAlteradoRun,
                                     public testing::WithParamInterface<std::tuple<int, bool, bool>> {};

TEST_P(SyncPedidoAlteradoMudancaRun, TheSellersValueReachesTheServerOrIsToldNeverMergedOver) {
    const auto [indice, digitadaAntes, recusada] = GetParam();
    const Mudanca &mudanca = kMudancas[indice];
    const QString codigo = QStringLiteral("MUD%1").arg(indice);
    const qint64 id = pedido(codigo);
    sql("UPDATE pedidos SET id_condicao = ? WHERE id = ?", {seed.condicaoVista, id});
    rodarPedidos();
    const qint64 servidor = this->servidor(codigo);
    const QJsonValue original = mudanca.servidor(pedidos.recordsWithCode(codigo).first());
    QJsonObject primeiroPost;
    for (const LoggedRequest &request : rig.erp.requests())
        if (request.method == "POST" && request.path == FakeErpServer::appBase() + "/pedidos")
            primeiroPost = request.jsonBody();
    ASSERT_NE(original, mudanca.servidorEsperado) << "the change must be one";

    alterarCom(id, [&](OrderFormController &form) { mudanca.fazer(*this, form); });
    ASSERT_EQ(mudanca.local(*this, id), mudanca.localEsperado(*this))
        << mudanca.local(*this, id).toString().toStdString();
    ASSERT_TRUE(db.getPedido(id)->alteradoAposEnvio);
    if (digitadaAntes)
        digitarNoErp(servidor); // as the server holds it: without the change
    if (recusada && digitadaAntes)
        pedidos.setRefuseUpdatesOnceTakenIn(true);
    else if (recusada)
        pedidos.refuseNext("PUT", Refusal::status400, "Pedido em conferência pelo escritório");

    SyncResult r = rodarPedidos();
    EXPECT_EQ(pedidosEscritos("POST"), 0);
    EXPECT_EQ(pedidosEscritos("PUT"), 1) << "the change goes as an update";
    QStringList movidas;
    const QJsonObject put = ultimoPut();
    for (auto it = put.begin(); it != put.end(); ++it)
        if (it.key() != "updatedAt" && it.value() != primeiroPost.value(it.key()))
            movidas << it.key();
    movidas.sort();
    QStringList chaves = mudanca.chaves;
    chaves.sort();
    EXPECT_EQ(movidas.join(", ").toStdString(), chaves.join(", ").toStdString())
        << "the change and what follows from it, nothing else";
    EXPECT_EQ(mudanca.local(*this, id), mudanca.localEsperado(*this)) << "nothing merged over it";
    EXPECT_EQ(pedidos.recordsWithCode(codigo).size(), 1);
    Pedido p = *db.getPedido(id);
    if (recusada) {
        const QString resposta = digitadaAntes ? QStringLiteral("Pedido já sincronizado (SYNCED_ORDER)")
                                               : QStringLiteral("Pedido em conferência pelo escritório");
        EXPECT_EQ(mudanca.servidor(pedidos.recordsWithCode(codigo).first()), original);
        EXPECT_TRUE(p.alteradoAposEnvio);
        EXPECT_EQ(p.status, "erro_sync");
        EXPECT_EQ(p.tipoMotivo(), TipoMotivo::alteracaoRecusada);
        EXPECT_FALSE(r.sucesso);
        ASSERT_EQ(r.recusas.size(), 1) << r.mensagem.toStdString();
        EXPECT_EQ(RegistroRecusado::linha(r.recusas.first()), linhaRecusada(codigo, resposta));
        EXPECT_EQ(aviso(), linhaRecusada(codigo, resposta).toStdString());
        return;
    }
    EXPECT_EQ(mudanca.servidor(pedidos.recordsWithCode(codigo).first()), mudanca.servidorEsperado);
    EXPECT_FALSE(p.alteradoAposEnvio) << "the server accepted the order as stored";
    // The copy waits for the ERP again (an update of a copy it took in goes back to its queue).
    EXPECT_EQ(p.tipoMotivo(), TipoMotivo::aguardaErp);
    digitarNoErp(servidor); // now with the change
    r = rodarPedidos();
    EXPECT_EQ(pedidosEscritos("PUT"), 0);
    EXPECT_EQ(pedidosEscritos("POST"), 0);
    p = *db.getPedido(id);
    EXPECT_EQ(p.status, "sincronizado") << r.mensagem.toStdString();
    EXPECT_EQ(PedidoStatusVisual::de(p).texto, "Sincronizado");
    EXPECT_EQ(mudanca.local(*this, id), mudanca.localEsperado(*this));
    EXPECT_EQ(mudanca.servidor(pedidos.recordsWithCode(codigo).first()), mudanca.servidorEsperado);
    EXPECT_EQ(pedidos.recordsWithCode(codigo).size(), 1);
    EXPECT_EQ(aviso(), "");
}

INSTANTIATE_TEST_SUITE_P(Mudancas, SyncPedidoAlteradoMudancaRun,
                         testing::Combine(testing::Range(0, static_cast<int>(std::size(kMudancas))),
                                          testing::Bool(), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<int, bool, bool>> &info) {
                             std::string nome = kMudancas[std::get<0>(info.param)].nome;
                             std::ranges::replace(nome, ' ', '_');
                             return nome + (std::get<1>(info.param) ? "_KeyedInFirst" : "_StillHeld") +
                                    (std::get<2>(info.param) ? "_Refused" : "_Taken");
                         });

// The office keys a refused change into the ERP by hand. The mark ends, with no update, when the
// server's copy shows every value the update would send (the items in any order), or shows them but
// for a value the seller did not change, which the office gave (its edit, taken); a copy that shows
// the order's old value of what the seller changed keeps the mark, and the change goes again and is
// told.
TEST_F(SyncPedidoAlteradoRun, AChangeKeyedInByHandEndsTheMarkOnlyWhenTheCopyShowsEveryValue) {
    enum class Fim { copiaTemTudo, edicaoDoEscritorio, vaiDeNovo };
    const struct Caso {
        const char *codigo;
        const char *nome;
        std::function<void(QJsonObject &copia)> digitar; // from what the seller's update carried
        Fim fim;
    } casos[] = {
        {"MAN1", "every value", [](QJsonObject &) {}, Fim::copiaTemTudo},
        {"MAN2", "texts padded and amounts at more decimals",
         [](QJsonObject &c) {
             c["observacoes"] = "  " + c.value("observacoes").toString() + " ";
             c["valorTotal"] = c.value("valorTotal").toDouble() + 0.00001;
         },
         Fim::copiaTemTudo},
        {"MAN3", "without the payment form", [](QJsonObject &c) { c["idFormaPagamento"] = QJsonValue::Null; },
         Fim::edicaoDoEscritorio},
        {"MAN4", "another type", [](QJsonObject &c) { c["tipo"] = "BONIFICACAO"; }, Fim::edicaoDoEscritorio},
        {"MAN5", "an item as the order had it",
         [](QJsonObject &c) {
             QJsonArray itens = c.value("itens").toArray();
             QJsonObject item = itens.first().toObject();
             item["quantidade"] = 2;
             item["valorTotal"] = 51.8;
             itens[0] = item;
             c["itens"] = itens;
         },
         Fim::vaiDeNovo},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString codigo = QString::fromLatin1(caso.codigo);
        const qint64 id = pedido(codigo);
        rodarPedidos();
        const qint64 servidor = this->servidor(codigo);
        alterar(id, 3, kObservacoes);
        pedidos.setRefuseUpdatesOnceTakenIn(true);
        digitarNoErp(servidor);
        rodarPedidos();
        ASSERT_EQ(db.getPedido(id)->tipoMotivo(), TipoMotivo::alteracaoRecusada);

        QJsonObject copia = ultimoPut();
        caso.digitar(copia);
        copia["updatedAt"] = rig.clock.now().addSecs(3600).toUTC().toString(Qt::ISODateWithMs);
        pedidos.keyIn(servidor, copia);
        const SyncResult r = rodarPedidos();
        const Pedido p = *db.getPedido(id);
        EXPECT_EQ(db.getPedidoItensByPedido(id).first().quantidade, 3.0);
        EXPECT_EQ(p.observacoes.value_or("").trimmed(), kObservacoes);
        if (caso.fim != Fim::vaiDeNovo) {
            EXPECT_EQ(pedidosEscritos("PUT"), 0) << "nothing left to send";
            EXPECT_FALSE(p.alteradoAposEnvio);
            EXPECT_EQ(p.status, "sincronizado") << r.mensagem.toStdString();
            // The office's own value is told as the ERP's change.
            const std::string mudou = QLatin1String(caso.codigo) == QLatin1String("MAN3")
                                          ? "Forma de pagamento de “Dinheiro” para “nenhuma”"
                                          : "Tipo de “Venda” para “Bonificação”";
            EXPECT_EQ(aviso(), caso.fim == Fim::copiaTemTudo
                                   ? std::string()
                                   : "Pedido " + codigo.toStdString() +
                                         " de Mercado Central Ltda — o ERP alterou " + mudou +
                                         ". O pedido mostra os valores do ERP.");
        } else {
            EXPECT_EQ(pedidosEscritos("PUT"), 1) << "the change goes again";
            EXPECT_TRUE(p.alteradoAposEnvio);
            EXPECT_EQ(p.tipoMotivo(), TipoMotivo::alteracaoRecusada);
            EXPECT_EQ(aviso(), linhaRecusada(codigo, "Pedido já sincronizado (SYNCED_ORDER)").toStdString());
        }
        // The office's own edit of a value the seller left alone is what the order now holds.
        if (caso.fim == Fim::edicaoDoEscritorio) {
            EXPECT_TRUE(QLatin1String(caso.codigo) == QLatin1String("MAN3")
                            ? !p.idForma
                            : p.tipo == TipoPedido::bonificacao)
                << "the office's value";
        }
        pedidos.setRefuseUpdatesOnceTakenIn(false);
        sql("DELETE FROM pedidos WHERE id = ?", {id}); // the next case's notice reads its order alone
    }
}

// An order the server holds for the ERP, which the seller did not change, is not written again:
// each run looks it up, finds it held and says it waits, with no update and no create.
TEST_F(SyncPedidoAlteradoRun, AnUnchangedHeldOrderIsNotWrittenAgainAndStillWaits) {
    const qint64 id = pedido(QStringLiteral("RET1"));
    rodarPedidos();
    ASSERT_EQ(pedidosEscritos("POST"), 1);
    for (int vez = 1; vez <= 3; ++vez) {
        SCOPED_TRACE(vez);
        const SyncResult r = rodarPedidos();
        EXPECT_EQ(pedidosEscritos("PUT"), 0);
        EXPECT_EQ(pedidosEscritos("POST"), 0);
        const Pedido p = *db.getPedido(id);
        EXPECT_EQ(p.status, "enviado");
        EXPECT_EQ(p.tipoMotivo(), TipoMotivo::aguardaErp);
        EXPECT_EQ(aviso(), linhaAguarda("RET1").toStdString());
        EXPECT_EQ(r.mensagem,
                  "Sincronização concluída. Um pedido aguarda a entrada no ERP: nada a corrigir e "
                  "nada a reenviar.");
    }
    EXPECT_EQ(pedidos.count(), 1);
}

// Whether an update's answer means "not found" comes from its status or the API's code, never from
// its words: a refusal that quotes a 404 (an amount, an id) is the change refused, for a held order
// and for one the ERP took in alike, with no second look-up and no second update.
TEST_F(SyncPedidoAlteradoRun, ARefusalWhoseWordsHoldA404IsTheChangeRefused) {
    const QString resposta = QStringLiteral("Desconto de R$ 404,00 acima do limite do vendedor");
    for (const bool tomado : {false, true}) {
        SCOPED_TRACE(tomado ? "taken in by the ERP" : "held for the ERP");
        const QString codigo = tomado ? QStringLiteral("QN2") : QStringLiteral("QN1");
        const qint64 id = pedido(codigo);
        rodarPedidos();
        if (tomado) {
            digitarNoErp(servidor(codigo));
            rodarPedidos();
            ASSERT_TRUE(db.getPedido(id)->idPedVendaHadrel);
        }
        alterar(id, 3, kObservacoes);
        pedidos.refuseNext("PUT", Refusal::status400, resposta);

        const SyncResult r = rodarPedidos();
        EXPECT_EQ(pedidosEscritos("PUT"), 1);
        EXPECT_EQ(pedidosEscritos("POST"), 0);
        const Pedido p = *db.getPedido(id);
        EXPECT_EQ(p.tipoMotivo(), TipoMotivo::alteracaoRecusada);
        EXPECT_TRUE(p.alteradoAposEnvio);
        ASSERT_EQ(r.recusas.size(), 1) << r.mensagem.toStdString();
        EXPECT_EQ(RegistroRecusado::linha(r.recusas.first()), linhaRecusada(codigo, resposta));
        EXPECT_EQ(aviso(), linhaRecusada(codigo, resposta).toStdString());
        sql("DELETE FROM pedidos WHERE id = ?", {id}); // the next case's notice reads its order alone
    }
}

// Amounts leave the device as the seller reads them: an order of three at R$ 27,90, whose sums
// leave 83.69999999999999, is sent as 83.7.
TEST_F(SyncPedidoAlteradoRun, ThePayloadCarriesAmountsToTheCent) {
    const qint64 id = pedido(QStringLiteral("CEN1"));
    const double total = 27.9 * 3;
    ASSERT_NE(total, 83.7) << "the sum must carry the noise";
    sql("UPDATE pedidos SET valor_total = ?, subtotal = ? WHERE id = ?", {total, total, id});
    sql("UPDATE pedidos_itens SET quantidade = 3, preco_unitario = 27.9, valor_total = ? WHERE id_pedido = ?",
        {total, id});
    rodarPedidos();
    std::optional<LoggedRequest> post;
    for (const LoggedRequest &request : rig.erp.requests())
        if (request.method == "POST" && request.path == FakeErpServer::appBase() + "/pedidos")
            post = request;
    ASSERT_TRUE(post);
    const QJsonObject payload = post->jsonBody();
    EXPECT_EQ(payload.value("valorTotal").toDouble(), 83.7) << post->body.toStdString();
    EXPECT_EQ(payload.value("subtotal").toDouble(), 83.7) << post->body.toStdString();
    const QJsonObject item = payload.value("itens").toArray().first().toObject();
    EXPECT_EQ(item.value("valorTotal").toDouble(), 83.7) << post->body.toStdString();
    EXPECT_EQ(item.value("precoUnitario").toDouble(), 27.9) << post->body.toStdString();
    EXPECT_FALSE(post->body.contains("83.69999")) << post->body.toStdString();
}

} // namespace
