// What an order records of a send, at run level against the fake ERP, each by what it keeps from
// going wrong: what goes is kept before a create, so a create whose answer never came back (or the
// application cut right after the server applied it) is met as this computer's own; what the copy
// shows of what was being sent becomes what the server is known to hold; an update whose answer was
// lost is not sent again; nothing stays as being sent once the copy is taken; and an accepted send
// is recorded over an order the seller changed meanwhile, whose change goes at the next run.
// Beside them, a price table only the ERP names rides as the ERP gave it, and the ERP's change of an
// item is told.

#include "support/QtTestPrinters.h"
#include "support/sync/SyncPedidoEnviadoRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace uploadsrun;

const QString kNotasVendedor = QStringLiteral("Vendedor: confirmar o horário com o cliente");
const QString kNotasEscritorio = QStringLiteral("ESCRITÓRIO: entregar só na sexta");
const QString kNotasDeNovo = QStringLiteral("ESCRITÓRIO: agora na segunda");
constexpr qint64 kTabelaSoDoErp = 9999; // a price table this computer has no row of

class SyncPedidoRegistroDoEnvio : public SyncPedidoEnviadoRun {
public:
    // The office edits the copy in the ERP, later than anything before, the totals made again.
    void editarNoErp(qint64 servidor, const QJsonObject &mudancas) {
        QJsonObject c = copiaInteira(servidor);
        for (auto it = mudancas.begin(); it != mudancas.end(); ++it)
            c[it.key()] = it.value();
        double subtotal = 0;
        for (const QJsonValue &v : c.value("itens").toArray())
            subtotal += v.toObject().value("valorTotal").toDouble();
        c["subtotal"] = subtotal;
        c["valorTotal"] = subtotal + c.value("frete").toDouble();
        c["updatedAt"] = depois();
        pedidos.change(servidor, c);
    }
    // The copy's items with the first product's quantity.
    QJsonArray itensCom(qint64 servidor, double quantidade) {
        QJsonArray itens = copiaInteira(servidor).value("itens").toArray();
        for (QJsonValueRef ref : itens) {
            QJsonObject item = ref.toObject();
            if (item.value("idProdutoHadrel").toInteger() == 900) {
                item["quantidade"] = quantidade;
                item["valorTotal"] = std::round(quantidade * 25.9 * 100) / 100;
                ref = item;
            }
        }
        return itens;
    }
    void mudarQuantidade(qint64 id, double quantidade) {
        alterarCom(
            id, [&](OrderFormController &form) { SyncPedidoAlteradoRun::mudarQuantidade(form, quantidade); });
    }
    void mudarNotas(qint64 id, const QString &notas) {
        alterarCom(id, [&](OrderFormController &form) { form.setObservacoes(notas); });
    }
    // The whole order step, the next write of that method applied by the server and its answer lost.
    void rodarComRespostaPerdida(const QByteArray &metodo) {
        pedidos.faultNext(metodo, FakeErpPedidos::Fault::DropAfterCommit);
        rig.clock.advanceSecs(60);
        const SyncResult r = rodarPedidos();
        ASSERT_EQ(pedidosEscritos(metodo), 1) << r.mensagem.toStdString();
        EXPECT_FALSE(r.sucesso) << "a lost answer leaves the run incomplete";
    }
    SyncResult rodar() {
        rig.clock.advanceSecs(60);
        return rodarPedidos();
    }
    // The order's first product's quantity on the server's copy.
    double quantidadeNaCopia(qint64 servidor) {
        for (const QJsonValue &v : copiaInteira(servidor).value("itens").toArray())
            if (v.toObject().value("idProdutoHadrel").toInteger() == 900)
                return v.toObject().value("quantidade").toDouble();
        return 0;
    }
};

// ---- Kept before a create ----

// The server applies the create and its answer never comes back, or the application is cut right
// then (the order reads as it did while the create went). Before the next run the office edits the
// notes of the copy the server holds, and the seller changes a quantity: the next run creates
// nothing again and sends one update with the seller's quantity and the office's notes.
TEST_F(SyncPedidoRegistroDoEnvio, ACreateWhoseAnswerWasLostIsMetAsThisComputersOwn) {
    for (const bool cortado : {false, true}) {
        SCOPED_TRACE(cortado ? "cut right after the server applied it" : "answer lost");
        const QString codigo = cortado ? QStringLiteral("CRI2") : QStringLiteral("CRI1");
        const qint64 id = pedidoDeDoisItens(codigo);
        std::optional<Pedido> noEnvio;
        QList<PedidoItem> itensNoEnvio;
        pedidos.onCreate([&, id](const LoggedRequest &) {
            noEnvio = db.getPedido(id);
            itensNoEnvio = db.getPedidoItensByPedido(id);
        });
        rodarComRespostaPerdida("POST");
        pedidos.onCreate({});
        ASSERT_TRUE(noEnvio);
        if (cortado) {
            db.updatePedido(*noEnvio);
            db.deletePedidoItensByPedido(id);
            for (PedidoItem i : itensNoEnvio) {
                i.id.reset();
                db.insertPedidoItem(i);
            }
        }
        const qint64 servidor = this->servidor(codigo);
        ASSERT_GT(servidor, 0);
        editarNoErp(servidor, {{"observacoes", kNotasEscritorio}});
        rig.clock.advanceSecs(60);
        mudarQuantidade(id, 3);

        rodar();
        EXPECT_EQ(pedidosEscritos("POST"), 0) << "never created again";
        ASSERT_EQ(pedidosEscritos("PUT"), 1) << "the seller's change goes";
        EXPECT_EQ(ultimoPut().value("observacoes"), kNotasEscritorio) << "with the office's notes";
        EXPECT_EQ(copia(codigo), std::pair(3.0, kNotasEscritorio)) << "what the server holds";
        EXPECT_EQ(local(id), std::pair(3.0, kNotasEscritorio)) << "what the order holds";
        EXPECT_EQ(avisoDoEscritorio(), "") << "no office value replaced";
        EXPECT_EQ(pedidos.recordsWithCode(codigo).size(), 1);
    }
}

// ---- Promoted: what the copy shows of what was being sent ----

// Two changes of the seller's go one after another, each answer lost; the copy shows both. The
// office then puts the value of the first change back as it was before it: that is the office's
// edit (the server was known to hold the first change), so nothing goes over it, and the order
// reads it.
TEST_F(SyncPedidoRegistroDoEnvio, WhatTheCopyShowsOfALostSendIsWhatTheServerHolds) {
    for (const bool notasPrimeiro : {true, false}) {
        SCOPED_TRACE(notasPrimeiro ? "the notes first" : "the quantity first");
        const QString codigo = notasPrimeiro ? QStringLiteral("PRO1") : QStringLiteral("PRO2");
        const qint64 id = tomadoPeloErp(codigo);
        const qint64 servidor = this->servidor(codigo);
        if (notasPrimeiro)
            mudarNotas(id, kNotasVendedor);
        else
            mudarQuantidade(id, 3);
        rodarComRespostaPerdida("PUT");
        if (notasPrimeiro)
            mudarQuantidade(id, 3);
        else
            mudarNotas(id, kNotasVendedor);
        rodarComRespostaPerdida("PUT");
        ASSERT_EQ(copia(codigo), std::pair(3.0, kNotasVendedor)) << "the server applied both";

        // The office puts the first change's value back.
        if (notasPrimeiro)
            editarNoErp(servidor, {{"observacoes", kObservacoes}});
        else
            editarNoErp(servidor, {{"itens", itensCom(servidor, 2)}});
        const std::pair<double, QString> doEscritorio =
            notasPrimeiro ? std::pair(3.0, kObservacoes) : std::pair(2.0, kNotasVendedor);

        rodar();
        EXPECT_EQ(escritasDoPedido(), 0) << "nothing goes over the office's edit";
        EXPECT_EQ(copia(codigo), doEscritorio) << "what the server holds";
        EXPECT_EQ(local(id), doEscritorio) << "the order reads the office's edit";
        EXPECT_FALSE(db.getPedido(id)->alteradoAposEnvio) << "both changes reached the server";
        EXPECT_EQ(avisoDoEscritorio(), "") << "no office value replaced";
    }
}

// ---- Not sent again ----

// A server that keeps no notes applies an update of a quantity and its answer is lost: its copy
// lacks the notes, which the update carried. The next run sends nothing again: the update was
// applied, and the server keeps no notes to send them to.
TEST_F(SyncPedidoRegistroDoEnvio, AnUpdateWhoseAnswerWasLostIsNotSentAgain) {
    const qint64 id = tomadoPeloErp(QStringLiteral("DUA1"));
    const qint64 servidor = this->servidor(QStringLiteral("DUA1"));
    pedidos.onUpdate([&](const LoggedRequest &) {
        QJsonObject semNotas = *pedidos.record(servidor);
        semNotas.remove("observacoes");
        pedidos.replace(servidor, semNotas);
    });
    mudarQuantidade(id, 3);
    rodarComRespostaPerdida("PUT");
    ASSERT_FALSE(copiaInteira(servidor).contains("observacoes"));
    ASSERT_DOUBLE_EQ(quantidadeNaCopia(servidor), 3);

    rodar();
    EXPECT_EQ(escritasDoPedido(), 0) << "the same update is not sent twice";
    EXPECT_FALSE(db.getPedido(id)->alteradoAposEnvio) << "the change reached the server";
    EXPECT_EQ(local(id), std::pair(3.0, kObservacoes)) << "the order keeps its notes";
    pedidos.onUpdate({});
    rodar();
    EXPECT_EQ(escritasDoPedido(), 0) << "nor at the run after";
}

// ---- Cleared ----

// A change whose answer was lost reaches the order with the office's notes the copy took on since
// (the copy is taken, the change in it). Later the office edits the notes again and the seller
// changes a quantity: the notes are the office's, not a change of the seller's, so the update
// carries the office's later notes and tells nothing replaced.
TEST_F(SyncPedidoRegistroDoEnvio, NothingStaysBeingSentOnceTheCopyIsTaken) {
    const qint64 id = tomadoPeloErp(QStringLiteral("LIM1"));
    const qint64 servidor = this->servidor(QStringLiteral("LIM1"));
    mudarQuantidade(id, 3);
    rodarComRespostaPerdida("PUT");
    editarNoErp(servidor, {{"observacoes", kNotasEscritorio}});
    rodar();
    EXPECT_EQ(escritasDoPedido(), 0) << "the copy holds the change";
    ASSERT_EQ(local(id), std::pair(3.0, kNotasEscritorio));
    ASSERT_FALSE(db.getPedido(id)->alteradoAposEnvio);

    editarNoErp(servidor, {{"observacoes", kNotasDeNovo}});
    rig.clock.advanceSecs(60);
    mudarQuantidade(id, 4);
    rodar();
    ASSERT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(ultimoPut().value("observacoes"), kNotasDeNovo) << "the office's later notes";
    EXPECT_EQ(copia(QStringLiteral("LIM1")), std::pair(4.0, kNotasDeNovo));
    EXPECT_EQ(local(id), std::pair(4.0, kNotasDeNovo));
    EXPECT_EQ(avisoDoEscritorio(), "") << "no office value replaced";
}

// ---- Recorded over an order edited meanwhile ----

// The seller saves a change while the create is on its way, and the server takes the create in at
// once: the order shows the ERP's number all the same, and keeps the change, still to go. The
// office then edits the notes; the next run sends the seller's change as an update of that copy,
// with the office's notes, and never creates the order again.
TEST_F(SyncPedidoRegistroDoEnvio, AnAcceptedSendIsRecordedOverAnOrderEditedMeanwhile) {
    pedidos.setAutoConfirm(true);
    const qint64 id = pedidoDeDoisItens(QStringLiteral("MEI1"));
    pedidos.onCreate([&, id](const LoggedRequest &) { mudarQuantidade(id, 3); });
    rodar();
    pedidos.onCreate({});
    ASSERT_EQ(pedidosEscritos("POST"), 1);
    const qint64 servidor = this->servidor(QStringLiteral("MEI1"));
    const QJsonObject criada = copiaInteira(servidor);
    Pedido p = *db.getPedido(id);
    EXPECT_EQ(p.idPedVendaHadrel, criada.value("idPedVendaHadrel").toInteger()) << "the ERP's id";
    EXPECT_EQ(p.codPedVendaHadrel, criada.value("codPedVendaHadrel").toString()) << "the ERP's code";
    EXPECT_TRUE(p.alteradoAposEnvio) << "the change made meanwhile still to go";
    EXPECT_DOUBLE_EQ(quantidadeDoPrimeiro(id), 3);
    EXPECT_DOUBLE_EQ(quantidadeNaCopia(servidor), 2) << "the create carried the order as it went";

    editarNoErp(servidor, {{"observacoes", kNotasEscritorio}});
    rodar();
    EXPECT_EQ(pedidosEscritos("POST"), 0) << "never created again";
    ASSERT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(ultimoPut().value("observacoes"), kNotasEscritorio) << "the office's notes";
    EXPECT_EQ(copia(QStringLiteral("MEI1")), std::pair(3.0, kNotasEscritorio));
    EXPECT_EQ(local(id), std::pair(3.0, kNotasEscritorio));
    EXPECT_FALSE(db.getPedido(id)->alteradoAposEnvio);
}

// ---- A price table only the ERP names ----

// The office gives the copy a price table this computer has no row of. Whether a run brought it to
// the order first or not, the seller's change goes with the ERP's table as the ERP gave it (never
// none, never the table the order had here); the order shows no table, names the ERP's, and takes
// every other value of the copy (no write of it fails).
TEST_F(SyncPedidoRegistroDoEnvio, APriceTableOnlyTheErpNamesRidesAsTheErpGaveIt) {
    for (const bool trazidaAntes : {true, false}) {
        SCOPED_TRACE(trazidaAntes ? "a run brought it first" : "the seller changed the order first");
        const QString codigo = trazidaAntes ? QStringLiteral("TAB1") : QStringLiteral("TAB2");
        const qint64 id = pedidoDeDoisItens(codigo);
        sql("UPDATE pedidos SET id_tabela_preco = ? WHERE id = ?", {seed.tabela10, id});
        rodarPedidos();
        const qint64 servidor = this->servidor(codigo);
        pedidos.confirm(servidor, 54.55);
        pedidos.change(servidor, {{"updatedAt", depois()}});
        rodarPedidos();
        ASSERT_EQ(db.getPedido(id)->status, "sincronizado");
        ASSERT_EQ(copiaInteira(servidor).value("idTabelaPreco").toInteger(), seed.tabela10);

        editarNoErp(servidor, {{"idTabelaPreco", kTabelaSoDoErp}, {"observacoes", kNotasEscritorio}});
        if (trazidaAntes) {
            rodar();
            EXPECT_EQ(escritasDoPedido(), 0);
            const Pedido p = *db.getPedido(id);
            EXPECT_EQ(p.observacoes, kNotasEscritorio) << "the order took the copy";
            EXPECT_FALSE(p.idTabelaPreco) << "and shows no table it has no row of";
            // Told as the ERP's change, never as the order's reason (which would list it as not sent).
            EXPECT_NE(p.tipoMotivo(), TipoMotivo::semCorrespondencia)
                << p.erroEnvio.value_or("").toStdString();
            const QString alteracoes = QString::fromStdString(alteracoesDoErp(id));
            EXPECT_TRUE(alteracoes.contains("Tabela de preço de “") &&
                        alteracoes.contains("” para “código 9999 do ERP”"))
                << "naming the ERP's: " << alteracoes.toStdString();
        }
        rig.clock.advanceSecs(60);
        mudarQuantidade(id, 3);

        rodar();
        ASSERT_EQ(pedidosEscritos("PUT"), 1) << "the seller's change goes";
        const QJsonObject corpo = ultimoPut();
        EXPECT_EQ(corpo.value("idTabelaPreco").toInteger(-1), kTabelaSoDoErp) << "the ERP's table";
        EXPECT_EQ(corpo.value("observacoes"), kNotasEscritorio) << "the office's notes";
        const QJsonObject c = copiaInteira(servidor);
        EXPECT_EQ(c.value("idTabelaPreco").toInteger(-1), kTabelaSoDoErp) << "what the server holds";
        EXPECT_DOUBLE_EQ(quantidadeNaCopia(servidor), 3);
        const Pedido p = *db.getPedido(id);
        EXPECT_FALSE(p.idTabelaPreco) << "the order shows no table it has no row of";
        EXPECT_EQ(local(id), std::pair(3.0, kNotasEscritorio));
        EXPECT_FALSE(p.alteradoAposEnvio) << "the change reached the server";

        rodar();
        EXPECT_EQ(escritasDoPedido(), 0) << "settled";
    }
}

// The order took a price table only the ERP names. The seller gives it up for none ("Sem tabela"),
// straight away or after picking one of this computer's tables first: the form no longer shows the
// ERP's table, the update carries no table, the server holds none, and so does the order; the next
// load of the form shows none, and the run after sends nothing.
TEST_F(SyncPedidoRegistroDoEnvio, APriceTableOnlyTheErpNamesCanBeGivenUpForNone) {
    for (const bool outraAntes : {false, true}) {
        SCOPED_TRACE(outraAntes ? "after a table of this computer's" : "straight away");
        const QString codigo = outraAntes ? QStringLiteral("SEM2") : QStringLiteral("SEM1");
        const qint64 id = tomadoPeloErp(codigo);
        const qint64 servidor = this->servidor(codigo);
        editarNoErp(servidor, {{"idTabelaPreco", kTabelaSoDoErp}});
        rodar();
        ASSERT_FALSE(db.getPedido(id)->idTabelaPreco);
        ASSERT_EQ(escritasDoPedido(), 0);

        alterarCom(id, [&](OrderFormController &form) {
            ASSERT_EQ(form.valoresSoDoErp().tabelaPreco, "Tabela de preço 9999 do ERP");
            if (outraAntes) {
                ASSERT_FALSE(form.tabelasPrecoDisponiveis().isEmpty());
                form.selecionarTabelaPreco(form.tabelasPrecoDisponiveis().first());
                ASSERT_EQ(form.valoresSoDoErp().tabelaPreco, "");
            }
            form.selecionarTabelaPreco(std::nullopt);
            EXPECT_EQ(form.valoresSoDoErp().tabelaPreco, "") << "the form shows no table";
        });

        rodar();
        ASSERT_EQ(pedidosEscritos("PUT"), 1) << "the seller's choice goes";
        EXPECT_TRUE(ultimoPut().value("idTabelaPreco").isNull()) << "no table";
        EXPECT_TRUE(copiaInteira(servidor).value("idTabelaPreco").isNull()) << "what the server holds";
        EXPECT_FALSE(db.getPedido(id)->idTabelaPreco);
        EXPECT_FALSE(db.getPedido(id)->alteradoAposEnvio);
        OrderFormController form({.pedido = db.getPedido(id)}, appState, db, rig.clock);
        form.carregarDados();
        EXPECT_EQ(form.valoresSoDoErp().tabelaPreco, "") << "the next load shows none";
        EXPECT_FALSE(form.tabelaPrecoSelecionada());

        rodar();
        EXPECT_EQ(escritasDoPedido(), 0) << "settled";
    }
}

// The seller gives the ERP's price table up for none; the server refuses the change for good, and
// the seller dismisses it: the next run takes the ERP's copy whole, its table included. The order
// no longer reads "Sem tabela": the form offers the ERP's table as the choice, and a later change of
// the seller's carries it.
TEST_F(SyncPedidoRegistroDoEnvio, TakingTheErpsCopyEndsAPriceTableGivenUpForNone) {
    const qint64 id = tomadoPeloErp(QStringLiteral("SEM3"));
    const qint64 servidor = this->servidor(QStringLiteral("SEM3"));
    editarNoErp(servidor, {{"idTabelaPreco", kTabelaSoDoErp}});
    rodar();
    alterarCom(id, [](OrderFormController &form) { form.selecionarTabelaPreco(std::nullopt); });
    ASSERT_TRUE(db.getPedido(id)->semTabelaPreco);
    pedidos.refuseNextPutAsSynced();
    rodar();
    ASSERT_EQ(db.getPedido(id)->status, "erro_sync");
    bool dispensado = false;
    for (const RegistroRecusado &r : db.getRegistrosDoPedido(id))
        if (r.dispensa() == RegistroRecusado::Dispensa::alteracao)
            dispensado = db.dispensarRegistro(r);
    ASSERT_TRUE(dispensado);

    rodar();
    EXPECT_FALSE(db.getPedido(id)->semTabelaPreco) << "the copy's table is the order's";
    alterarCom(id, [](OrderFormController &form) {
        EXPECT_EQ(form.valoresSoDoErp().tabelaPreco, "Tabela de preço 9999 do ERP")
            << "offered as the choice";
        EXPECT_FALSE(form.semTabelaPreco());
        SyncPedidoAlteradoRun::mudarQuantidade(form, 3);
    });
    rodar();
    ASSERT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(ultimoPut().value("idTabelaPreco").toInteger(-1), kTabelaSoDoErp) << "the ERP's table goes";
}

// Giving the ERP's price table up for none is a change of its own: with nothing else changed (the
// order's item keeps its price without a table), the save marks the order, and the next run sends
// none.
TEST_F(SyncPedidoRegistroDoEnvio, GivingTheErpsPriceTableUpForNoneAloneIsAChangeToSend) {
    const qint64 id = pedido(QStringLiteral("SEM4"));
    rodar();
    const qint64 servidor = this->servidor(QStringLiteral("SEM4"));
    pedidos.confirm(servidor, 51.8);
    pedidos.change(servidor, {{"updatedAt", depois()}});
    rodar();
    ASSERT_EQ(db.getPedido(id)->status, "sincronizado");
    editarNoErp(servidor, {{"idTabelaPreco", kTabelaSoDoErp}});
    rodar();
    ASSERT_EQ(escritasDoPedido(), 0);
    const QList<PedidoItem> antes = db.getPedidoItensByPedido(id);

    alterarCom(id, [](OrderFormController &form) { form.selecionarTabelaPreco(std::nullopt); });
    const QList<PedidoItem> salvos = db.getPedidoItensByPedido(id);
    ASSERT_EQ(salvos.size(), antes.size());
    EXPECT_DOUBLE_EQ(salvos.first().precoUnitario, antes.first().precoUnitario) << "nothing else changed";
    EXPECT_TRUE(db.getPedido(id)->alteradoAposEnvio) << "the choice is to go";
    EXPECT_EQ(db.getPedido(id)->status, "finalizado");

    rodar();
    ASSERT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_TRUE(ultimoPut().value("idTabelaPreco").isNull()) << "no table";
    EXPECT_TRUE(copiaInteira(servidor).value("idTabelaPreco").isNull());
}

// ---- The ERP's change of an item told ----

// The office changes an item's quantity in the copy the ERP took in: the order takes it and tells it
// by its own name, from what was sent to what the copy holds, the total with it.
TEST_F(SyncPedidoRegistroDoEnvio, TheErpsChangeOfAnItemIsTold) {
    const qint64 id = tomadoPeloErp(QStringLiteral("ITE1"));
    const qint64 servidor = this->servidor(QStringLiteral("ITE1"));
    editarNoErp(servidor, {{"itens", itensCom(servidor, 5)}});
    rodar();
    EXPECT_EQ(escritasDoPedido(), 0);
    EXPECT_DOUBLE_EQ(quantidadeDoPrimeiro(id), 5);
    EXPECT_TRUE(chips(id).contains("Alterado via ERP"));
    EXPECT_EQ(alteracoesDoErp(id),
              "a quantidade de Arroz Tipo 1 5kg de “2.0” para “5.0”; Total de “R$ 54.55” para “R$ 132.25”");
}

} // namespace
