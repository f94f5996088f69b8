// What the seller does to an order is judged on the order as stored when the seller acts, at run
// level against the fake ERP: an order the ERP cancels or closes, or the seller cancels from the
// list, while its form is open takes no save (nor an add from the client's last products), and the
// order, the server and the next runs are as if the save had not been tried. The list's actions read
// the order as stored too. The run that sends a cancellation made here tells what the office changed
// in the copy before it went.

#include "modules/order/PedidoAcaoDoVendedor.h"
#include "modules/order/PedidoLista.h"
#include "support/QtTestPrinters.h"
#include "support/sync/SyncPedidoEnviadoRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace uploadsrun;
using Verificacao = OrderFormController::Verificacao;

// What happens to the order while its form is open.
enum class Evento { erpCancela, erpFecha, vendedorCancelaNaLista };

struct Caso {
    Evento evento;
    const char *nome;
    const char *recusa; // the save's words
    const char *statusNoServidor;
};

const Caso kCasos[] = {
    {Evento::erpCancela, "TheErpCancels",
     "Pedido não salvo: este pedido foi cancelado no Hadrel e agora é apenas para consulta.", "cancelado"},
    {Evento::erpFecha, "TheErpCloses",
     "Pedido não salvo: este pedido foi fechado no Hadrel e agora é apenas para consulta.", "fechado"},
    {Evento::vendedorCancelaNaLista, "TheSellerCancelsFromTheList",
     "Pedido não salvo: este pedido foi cancelado neste computador; o cancelamento vai para o Hadrel na "
     "próxima sincronização.",
     "cancelado"},
};

class SyncPedidoAcaoSobreArmazenado : public SyncPedidoEnviadoRun {
public:
    void acontecer(Evento evento, qint64 id, qint64 servidor) {
        switch (evento) {
        case Evento::erpCancela:
            pedidos.cancel(servidor, depois());
            rodarPedidos();
            break;
        case Evento::erpFecha:
            pedidos.close(servidor, depois());
            rodarPedidos();
            break;
        case Evento::vendedorCancelaNaLista:
            PedidoLista::escreverStatus(db, *db.getPedido(id), QStringLiteral("cancelado"));
            break;
        }
    }
    QJsonObject copiaSemTempos(qint64 servidor) {
        QJsonObject c = *pedidos.record(servidor);
        c.remove("updatedAt");
        return c;
    }
    QString ultimaMensagem() const { return mensagens.isEmpty() ? QString() : mensagens.last(); }
};

class SyncPedidoFormularioAbertoAoEncerrar : public SyncPedidoAcaoSobreArmazenado,
                                             public testing::WithParamInterface<Caso> {};

// Two forms are open on the order when it happens: one saves straight through the write (its check
// passed before), the other asks the checks before a save. Each is refused with the same words,
// writes nothing, and shows the order as stored, read-only; neither tells a success. The next two
// runs send no update, and the server keeps what it held.
TEST_P(SyncPedidoFormularioAbertoAoEncerrar, TheSaveIsRefusedWithItsWordsAndNothingIsWritten) {
    const Caso &caso = GetParam();
    const qint64 id = pedidoTomado(QStringLiteral("ARM1"));
    const qint64 servidor = this->servidor(QStringLiteral("ARM1"));
    const auto pelaGravacao = abrir(id);
    const auto pelaVerificacao = abrir(id);
    ASSERT_TRUE(pelaGravacao->podeEditar());
    ASSERT_TRUE(pelaVerificacao->podeEditar());

    acontecer(caso.evento, id, servidor);
    const QList<QVariantMap> antes = armazenado(id);
    const QJsonObject noServidor = copiaSemTempos(servidor);
    const double quantidade = quantidadeDoPrimeiro(id);
    ASSERT_NE(quantidade, 3);
    mensagens.clear();

    // The write alone: the form's own checks were passed before it happened.
    SyncPedidoAlteradoRun::mudarQuantidade(*pelaGravacao, 3);
    EXPECT_EQ(pelaGravacao->salvarPedido(), std::nullopt) << "the write is refused";
    EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(caso.recusa));
    EXPECT_EQ(mensagens.filter(QStringLiteral("sucesso")), QStringList()) << "no success is told";
    EXPECT_EQ(armazenado(id), antes) << "nothing of the order was written";
    EXPECT_FALSE(pelaGravacao->podeEditar()) << "the form shows the order as stored, read-only";
    ASSERT_FALSE(pelaGravacao->itens().isEmpty());
    EXPECT_EQ(pelaGravacao->itens().first().quantidade, quantidade) << "the stored quantity";
    EXPECT_FALSE(pelaGravacao->temAlteracoesNaoSalvas()) << "leaving asks nothing";

    // The checks alone.
    mensagens.clear();
    SyncPedidoAlteradoRun::mudarQuantidade(*pelaVerificacao, 3);
    EXPECT_EQ(pelaVerificacao->verificarAntesDeSalvar(), Verificacao::somenteConsulta);
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8(caso.recusa)});
    EXPECT_EQ(armazenado(id), antes);
    EXPECT_FALSE(pelaVerificacao->podeEditar());
    ASSERT_FALSE(pelaVerificacao->itens().isEmpty());
    EXPECT_EQ(pelaVerificacao->itens().first().quantidade, quantidade);

    rig.clock.advanceSecs(60);
    const SyncResult primeira = rodarPedidos();
    EXPECT_EQ(pedidosEscritos("PUT"), 0) << "no update goes";
    const bool cancelaAqui = caso.evento == Evento::vendedorCancelaNaLista;
    EXPECT_EQ(escritas("DELETE", QStringLiteral("pedidos/%1").arg(servidor)), cancelaAqui ? 1 : 0);
    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(pedidosEscritos("PUT") + pedidosEscritos("DELETE"), 0) << "nothing goes again";

    const QJsonObject depois = *pedidos.record(servidor);
    EXPECT_EQ(depois.value("status").toString(), caso.statusNoServidor) << "what the server holds";
    QJsonObject semStatus = copiaSemTempos(servidor);
    semStatus.remove("status");
    QJsonObject antesSemStatus = noServidor;
    antesSemStatus.remove("status");
    EXPECT_EQ(semStatus.value("itens"), antesSemStatus.value("itens")) << "the server's items as they were";
    EXPECT_EQ(copia(QStringLiteral("ARM1")).first, quantidade);
    const Pedido local = *db.getPedido(id);
    EXPECT_EQ(local.status, caso.statusNoServidor);
    EXPECT_TRUE(local.sincronizado);
    EXPECT_EQ(quantidadeDoPrimeiro(id), quantidade) << "the order's items as they were";
    EXPECT_TRUE(primeira.incompletos.isEmpty()) << primeira.incompletos.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Casos, SyncPedidoFormularioAbertoAoEncerrar, testing::ValuesIn(kCasos),
                         [](const testing::TestParamInfo<Caso> &i) { return std::string(i.param.nome); });

// The list's actions on an order as the list loaded it, judged on the order as stored when the
// seller confirms: the ERP cancelled or closed it meanwhile, or the seller cancelled it already, or
// a run sent it since. Each refusal writes nothing and says why; an action the order still takes
// goes.
TEST_F(SyncPedidoAcaoSobreArmazenado, TheListsActionsReadTheOrderAsStoredWhenTheSellerConfirms) {
    using A = PedidoAcaoDoVendedor::Acao;
    const struct {
        const char *nome;
        std::function<void(qint64 id, qint64 servidor)> meanwhile;
        A acao;
        const char *recusa; // none: the action goes
    } casos[] = {
        {"the ERP cancelled it; Cancelar",
         [this](qint64, qint64 s) {
             pedidos.cancel(s, depois());
             rodarPedidos();
         },
         A::cancelar,
         "Pedido não cancelado: este pedido foi cancelado no Hadrel e agora é apenas para consulta."},
        {"the ERP closed it; Re-finalizar",
         [this](qint64, qint64 s) {
             pedidos.close(s, depois());
             rodarPedidos();
         },
         A::refinalizar,
         "Pedido não re-finalizado: este pedido foi fechado no Hadrel e agora é apenas para consulta."},
        {"cancelled here already; Re-finalizar",
         [this](qint64 id, qint64) { PedidoLista::escreverStatus(db, *db.getPedido(id), "cancelado"); },
         A::refinalizar,
         "Pedido não re-finalizado: este pedido foi cancelado neste computador; o cancelamento vai para o "
         "Hadrel na próxima sincronização."},
        {"cancelled here already; Cancelar",
         [this](qint64 id, qint64) { PedidoLista::escreverStatus(db, *db.getPedido(id), "cancelado"); },
         A::cancelar,
         "Pedido não cancelado: este pedido foi cancelado neste computador; o cancelamento vai para o Hadrel "
         "na próxima sincronização."},
        {"nothing happened; Cancelar", [](qint64, qint64) {}, A::cancelar, nullptr},
    };
    int n = 0;
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString codigo = QStringLiteral("LST%1").arg(++n);
        const qint64 id = pedidoTomado(codigo);
        const Pedido naLista = *db.getPedido(id);
        caso.meanwhile(id, servidor(codigo));
        const QList<QVariantMap> antes = armazenado(id);
        std::optional<QString> recusa;
        try {
            if (caso.acao == A::refinalizar)
                PedidoLista::refinalizar(db, naLista);
            else
                PedidoLista::escreverStatus(db, naLista,
                                            caso.acao == A::cancelar ? "cancelado" : "finalizado");
        } catch (const AcaoRecusada &e) {
            recusa = e.message();
        }
        if (!caso.recusa) {
            EXPECT_EQ(recusa, std::nullopt);
            EXPECT_EQ(db.getPedido(id)->status, "cancelado");
            continue;
        }
        EXPECT_EQ(recusa, QString::fromUtf8(caso.recusa));
        EXPECT_EQ(armazenado(id), antes) << "nothing was written";
    }
}

// A finished order the list showed; a run sent it since: the list's "Finalizar" writes nothing, for
// the menu would no longer offer it, and the order stays as the run left it.
TEST_F(SyncPedidoAcaoSobreArmazenado, FinalisingAnOrderARunSentSinceTheListLoadedWritesNothing) {
    const qint64 id = pedidoDeDoisItens(QStringLiteral("LST9"));
    const Pedido naLista = *db.getPedido(id);
    ASSERT_EQ(naLista.status, "finalizado");
    rodarPedidos();
    const QList<QVariantMap> antes = armazenado(id);
    ASSERT_NE(db.getPedido(id)->status, "finalizado");
    try {
        PedidoLista::escreverStatus(db, naLista, "finalizado");
        ADD_FAILURE() << "finalised an order a run sent";
    } catch (const AcaoRecusada &e) {
        EXPECT_EQ(e.message(),
                  QString::fromUtf8("Pedido não finalizado: a situação deste pedido mudou depois que a lista "
                                    "foi mostrada."));
    }
    EXPECT_EQ(armazenado(id), antes);
    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(escritasDoPedido(), 0) << "nothing goes again";
}

// The office changes the copy's notes before the run that sends a cancellation made here: that run
// sends the DELETE and tells the office's notes, which the order takes; the next run sends and tells
// nothing more. Through the whole order step, and through the cancellations' sender alone.
class SyncPedidoCancelamentoComEdicaoDoEscritorio : public SyncPedidoAcaoSobreArmazenado,
                                                    public testing::WithParamInterface<bool> {};

TEST_P(SyncPedidoCancelamentoComEdicaoDoEscritorio, TheRunThatSendsTheCancellationTellsTheOfficesEdit) {
    const bool soOEnvio = GetParam();
    const qint64 id = pedidoTomado(QStringLiteral("CED1"));
    const qint64 servidor = this->servidor(QStringLiteral("CED1"));
    PedidoLista::escreverStatus(db, *db.getPedido(id), QStringLiteral("cancelado"));
    const QString notas = QStringLiteral("Escritório: entregar só na sexta");
    pedidos.change(servidor, {{"observacoes", notas}, {"updatedAt", depois()}});

    rig.clock.advanceSecs(60);
    rig.erp.http().clearLog();
    const SyncResult run =
        soOEnvio
            ? syncRunResult(rig, rateLimit, syncOnly(&SyncOperations::enviarCancelamentos),
                            {.idPessoa = OrderSeed::kPessoaVendedor, .nomeUsuario = QStringLiteral("ana")})
            : rodarPedidos();
    EXPECT_TRUE(run.incompletos.isEmpty()) << run.incompletos.join('\n').toStdString();
    EXPECT_EQ(escritas("DELETE", QStringLiteral("pedidos/%1").arg(servidor)), 1);
    const Pedido cancelado = *db.getPedido(id);
    EXPECT_TRUE(cancelado.canceladoNoErp());
    EXPECT_EQ(cancelado.observacoes, notas) << "the order takes the office's notes";
    const std::string linha = linhaDoPedido(id);
    EXPECT_NE(linha.find("o ERP alterou Observações de “" + kObservacoes.toStdString() + "” para “" +
                         notas.toStdString() + "”"),
              std::string::npos)
        << "told in the run that sent the cancellation: " << linha;
    EXPECT_TRUE(std::ranges::any_of(run.recusas, [&](const RegistroRecusado &r) {
        return r.pedidoNomeado == id;
    })) << "the run names it as the notice does";

    rig.clock.advanceSecs(60);
    const SyncResult seguinte = rodarPedidos();
    EXPECT_EQ(pedidosEscritos("PUT") + pedidosEscritos("DELETE"), 0) << "nothing goes again";
    EXPECT_EQ(db.getPedido(id)->observacoes, notas);
    EXPECT_EQ(linhaDoPedido(id), linha) << "told once";
    EXPECT_TRUE(seguinte.incompletos.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Caminhos, SyncPedidoCancelamentoComEdicaoDoEscritorio, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &i) {
                             return std::string(i.param ? "ThroughTheCancellationsAlone"
                                                        : "ThroughTheOrderStep");
                         });

// The copy cannot be read after the cancellation went (the server fails on the way): the
// cancellation is done, the run says it did not end, and the next run takes the copy and tells the
// office's notes.
TEST_F(SyncPedidoAcaoSobreArmazenado, ACopyNotReadAfterTheCancellationIsToldByTheNextRun) {
    const qint64 id = pedidoTomado(QStringLiteral("CED2"));
    const qint64 servidor = this->servidor(QStringLiteral("CED2"));
    PedidoLista::escreverStatus(db, *db.getPedido(id), QStringLiteral("cancelado"));
    const QString notas = QStringLiteral("Escritório: portão dos fundos");
    pedidos.change(servidor, {{"observacoes", notas}, {"updatedAt", depois()}});
    rig.erp.appRouteMatching("GET", R"(pedidos/\d+)").then(FakeErpServer::failureReply(500, "X", "Falha"));

    rig.clock.advanceSecs(60);
    rig.erp.http().clearLog();
    const SyncResult falhou =
        syncRunResult(rig, rateLimit, syncOnly(&SyncOperations::enviarCancelamentos),
                      {.idPessoa = OrderSeed::kPessoaVendedor, .nomeUsuario = QStringLiteral("ana")});
    EXPECT_FALSE(falhou.incompletos.isEmpty()) << "the run says it did not end";
    EXPECT_EQ(escritas("DELETE", QStringLiteral("pedidos/%1").arg(servidor)), 1);
    EXPECT_TRUE(db.getPedido(id)->canceladoNoErp()) << "the cancellation went, and is not counted failed";
    EXPECT_FALSE(db.getPedido(id)->tipoMotivo());

    rig.clock.advanceSecs(60);
    const SyncResult seguinte = rodarPedidos();
    EXPECT_TRUE(seguinte.incompletos.isEmpty()) << seguinte.incompletos.join('\n').toStdString();
    EXPECT_EQ(pedidosEscritos("DELETE"), 0) << "the cancellation does not go again";
    EXPECT_EQ(db.getPedido(id)->observacoes, notas);
    EXPECT_NE(linhaDoPedido(id).find(notas.toStdString()), std::string::npos) << linhaDoPedido(id);
}

} // namespace
