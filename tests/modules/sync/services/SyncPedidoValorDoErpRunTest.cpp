// Whatever way a value of the ERP's reaches an order, the seller reads it once and truly, at run
// level against the fake ERP: merged into the seller's update, at an intake while the seller's
// change waits, in an accepted update's read-back, or in a copy taken whole. Each path meets each
// kind of value (a money field, an item, the total, the notes, a price table only the ERP names);
// each row checks what the server holds, what the order holds, and the words of the card (its chip
// and "Ver aviso"), of the home screen's notice and of the run: from what to what, the total in reais
// included, told as the ERP's, never as a record that was not sent. A total both sides changed
// names the ERP's and says the seller's went.

#include "models/RegistroRecusado.h"
#include "modules/order/PedidoEnviado.h"
#include "modules/order/PedidoLista.h"
#include "modules/order/widgets/PedidoCardDelegate.h"
#include "support/QtTestPrinters.h"
#include "support/sync/SyncPedidoEnviadoRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

namespace {

using namespace uploadsrun;

constexpr qint64 kErpFeijao = 902;  // a product the office adds, as the ERP knows it
constexpr qint64 kTabelaDoErp = 55; // a price table only the ERP names
const QString kNotasEscritorio = QStringLiteral("ESCRITÓRIO: cliente pediu entrega só na sexta");
const QString kNotasVendedor = QStringLiteral("Vendedor: entregar na segunda cedo");

// How the ERP's value reaches the order.
enum class Caminho {
    mescladoNaAtualizacao, // the office edits the held copy; the seller's change goes merged with it
    entradaComAlteracao,   // the ERP takes the held copy in with it while the seller's change waits
    leituraAceita,         // the ERP takes the seller's update with it: the read-back brings it
    copiaInteira,          // the office edits a copy the ERP took in; the run takes it whole
};
const char *const kCaminho[] = {"MergedUpdate", "IntakeWhileAChangeWaits", "AcceptedReadBack",
                                "CopyTakenWhole"};

// The ERP's value.
enum class Valor { frete, item, total, observacoes, tabelaSoDoErp };
const char *const kValor[] = {"Freight", "AddedItem", "Total", "Notes", "PriceTableOnlyTheErpNames"};

using Linha = std::tuple<Caminho, Valor>;

class SyncPedidoValorDoErp : public SyncPedidoEnviadoRun, public testing::WithParamInterface<Linha> {
public:
    SyncPedidoValorDoErp() {
        feijao = seed.produto(
            QStringLiteral("Feijão Carioca 1kg"),
            {{"codigo", "F300"}, {"unidade", "UN"}, {"preco", 10.0}, {"id_produto_hadrel", kErpFeijao}});
    }

    // The order of two items with notes and R$ 12.50 of freight: R$ 67.05.
    qint64 pedidoComFrete(const QString &codigo) {
        const qint64 id = pedidoDeDoisItens(codigo);
        sql("UPDATE pedidos SET frete = 12.5, valor_total = 67.05 WHERE id = ?", {id});
        return id;
    }

    // The ERP's value over a copy (its keys, the totals made again where its parts move).
    static QJsonObject comValor(QJsonObject c, Valor v) {
        switch (v) {
        case Valor::frete:
            c["frete"] = 20.0;
            c["valorTotal"] = c.value("valorTotal").toDouble() + 7.5;
            break;
        case Valor::item: {
            QJsonArray itens = c.value("itens").toArray();
            itens.append(QJsonObject{{"idProduto", kErpFeijao},
                                     {"idProdutoHadrel", kErpFeijao},
                                     {"quantidade", 4},
                                     {"precoUnitario", 10},
                                     {"precoNegociado", 10},
                                     {"descontoPercentual", 0},
                                     {"descontoValor", 0},
                                     {"acrescimoPercentual", 0},
                                     {"acrescimoValor", 0},
                                     {"valorTotal", 40}});
            c["itens"] = itens;
            c["subtotal"] = c.value("subtotal").toDouble() + 40;
            c["valorTotal"] = c.value("valorTotal").toDouble() + 40;
            break;
        }
        case Valor::total:
            c["valorTotal"] = 70.0; // the ERP's own total: its parts stay
            break;
        case Valor::observacoes:
            c["observacoes"] = kNotasEscritorio;
            break;
        case Valor::tabelaSoDoErp:
            c["idTabelaPreco"] = kTabelaDoErp;
            break;
        }
        return c;
    }
    void editarNoErp(qint64 servidor, Valor v) {
        QJsonObject c = comValor(copiaInteira(servidor), v);
        c["updatedAt"] = depois();
        pedidos.change(servidor, c);
    }

    // The kind's value as the server holds it and as the order holds it, in one text.
    std::string doServidor(qint64 servidor, Valor v) {
        const QJsonObject c = copiaInteira(servidor);
        switch (v) {
        case Valor::frete:
            return "frete " + QString::number(c.value("frete").toDouble(), 'f', 2).toStdString();
        case Valor::item:
            for (const QJsonValue &i : c.value("itens").toArray())
                if (i.toObject().value("idProdutoHadrel").toInteger() == kErpFeijao)
                    return "feijão " +
                           QString::number(i.toObject().value("quantidade").toDouble()).toStdString();
            return "sem feijão";
        case Valor::total:
            break;
        case Valor::observacoes:
            return c.value("observacoes").toString().toStdString();
        case Valor::tabelaSoDoErp:
            return "tabela " + std::to_string(c.value("idTabelaPreco").toInteger());
        }
        return "total " + QString::number(c.value("valorTotal").toDouble(), 'f', 2).toStdString();
    }
    std::string doPedido(qint64 id, Valor v) {
        const Pedido p = *db.getPedido(id);
        switch (v) {
        case Valor::frete:
            return "frete " + QString::number(p.frete, 'f', 2).toStdString();
        case Valor::item:
            for (const PedidoItem &i : db.getPedidoItensByPedido(id))
                if (i.idProduto == feijao)
                    return "feijão " + QString::number(i.quantidade).toStdString();
            return "sem feijão";
        case Valor::total:
            break;
        case Valor::observacoes:
            return p.observacoes.value_or("").toStdString();
        case Valor::tabelaSoDoErp:
            // This computer has no such table: the order shows none, and keeps the ERP's as what it
            // took, so that a later update carries it.
            {
                const std::optional<PedidoEnviado> tomado = PedidoEnviado::ler(p);
                const std::optional<qint64> erp =
                    tomado && tomado->erp ? tomado->erp->tabelaPreco : std::nullopt;
                return p.idTabelaPreco ? "tabela local " + std::to_string(*p.idTabelaPreco)
                       : erp           ? "tabela " + std::to_string(*erp)
                                       : "sem tabela";
            }
        }
        return "total " + QString::number(p.valorTotal, 'f', 2).toStdString();
    }

    // The order's records of a kind in the notice, whole.
    std::string noAviso(qint64 id, RegistroRecusado::Situacao situacao) {
        QStringList linhas;
        for (const RegistroRecusado &r : db.getRegistrosDoPedido(id))
            if (r.situacao == situacao)
                linhas << RegistroRecusado::linha(r, RegistroRecusado::Extensao::inteira);
        return linhas.join('\n').toStdString();
    }
    // What the card's "Ver aviso" opens: the notice's record of the ERP's changes, with the detail.
    // What the card's "Ver aviso" shows: the notice's lines of what the order tells, the office's
    // values replaced and the ERP's changes.
    std::string verAviso(qint64 id) {
        const Pedido p = *db.getPedido(id);
        if (!PedidoLista::temAviso(p))
            return "(no \"Ver aviso\")";
        QStringList linhas;
        for (const RegistroRecusado &r : db.getRegistrosDoPedido(id))
            if (r.situacao == RegistroRecusado::Situacao::alteradoNoErp ||
                r.situacao == RegistroRecusado::Situacao::escritorioSubstituido)
                linhas << RegistroRecusado::comDetalhe(r);
        return linhas.isEmpty() ? "(\"Ver aviso\" with nothing to show)" : linhas.join("\n\n").toStdString();
    }
    QStringList chips(qint64 id) {
        QStringList textos;
        for (const PedidoCardDelegate::Chip &c : PedidoCardDelegate::chips(*db.getPedido(id)))
            textos << c.texto;
        return textos;
    }
    // The run's records of the order, as lines, and those of the notice: the same.
    static QStringList nomeados(const SyncResult &r, qint64 id) {
        QStringList linhas;
        for (const RegistroRecusado &x : r.recusas)
            if (x.pedidoNomeado == id)
                linhas << RegistroRecusado::linha(x, RegistroRecusado::Extensao::inteira);
        linhas.sort();
        return linhas;
    }
    QStringList listados(qint64 id) {
        QStringList linhas;
        for (const RegistroRecusado &x : db.getRegistrosDoPedido(id))
            linhas << RegistroRecusado::linha(x, RegistroRecusado::Extensao::inteira);
        linhas.sort();
        return linhas;
    }

    qint64 feijao = 0;
};

// What each row tells: the ERP's changes (joined as the notice joins them), the office's value the
// seller's change replaced, and the order's total after the run.
struct Esperado {
    QString alteracoes;
    QString substituido;
    double total = 0;
};

Esperado esperado(Caminho caminho, Valor valor) {
    // The seller's change: the notes on a merged update (the first item's quantity where the ERP's
    // value is the notes), the first item's quantity on every other path.
    const bool quantidade = caminho != Caminho::mescladoNaAtualizacao || valor == Valor::observacoes;
    const bool alterou = caminho != Caminho::copiaInteira;
    const double doVendedor = alterou && quantidade ? 92.95 : 67.05;
    const auto reais = [](double v) { return QStringLiteral("R$ %1").arg(v, 0, 'f', 2); };
    const auto total = [&](double para) {
        return QStringLiteral("Total de “%1” para “%2”").arg(reais(doVendedor), reais(para));
    };
    switch (valor) {
    case Valor::frete:
        return {QStringLiteral("Frete de “R$ 12.50” para “R$ 20.00”; ") + total(doVendedor + 7.5),
                {},
                doVendedor + 7.5};
    case Valor::item:
        return {QStringLiteral(
                    "o item Feijão Carioca 1kg de “fora do pedido” para “quantidade 4.0, R$ 40.00”; ") +
                    total(doVendedor + 40),
                {},
                doVendedor + 40};
    case Valor::total:
        // Taken in at another total while the seller's change of the money waited: the seller's
        // goes, and the ERP's is named.
        if (caminho == Caminho::entradaComAlteracao)
            return {{}, QStringLiteral("o escritório tinha alterado Total para “R$ 70.00”"), doVendedor};
        return {total(70), {}, 70};
    case Valor::observacoes:
        return {"Observações de “" + kObservacoes + "” para “" + kNotasEscritorio + "”", {}, doVendedor};
    case Valor::tabelaSoDoErp:
        return {QStringLiteral("Tabela de preço de “nenhuma” para “código 55 do ERP”"), {}, doVendedor};
    }
    return {};
}

TEST_P(SyncPedidoValorDoErp, EachValueOfTheErpsIsToldOnceAndTruly) {
    const auto [caminho, valor] = GetParam();
    const QString codigo = QStringLiteral("VDE1");
    const qint64 id = pedidoComFrete(codigo);
    rodarPedidos(); // created: the server holds it for the ERP
    const qint64 servidor = this->servidor(codigo);
    ASSERT_GT(servidor, 0);
    ASSERT_NEAR(copiaInteira(servidor).value("valorTotal").toDouble(), 67.05, 0.001);
    if (caminho == Caminho::leituraAceita || caminho == Caminho::copiaInteira) {
        pedidos.confirm(servidor, 67.05);
        pedidos.change(servidor, {{"updatedAt", depois()}});
        rodarPedidos();
        ASSERT_EQ(db.getPedido(id)->status, "sincronizado");
    }
    const auto mudarQuantidade = [&] {
        alterarCom(id, [](OrderFormController &form) { SyncPedidoAlteradoRun::mudarQuantidade(form, 3); });
    };

    switch (caminho) {
    case Caminho::mescladoNaAtualizacao:
        editarNoErp(servidor, valor);
        rig.clock.advanceSecs(60);
        if (valor == Valor::observacoes)
            mudarQuantidade();
        else
            alterarCom(id, [](OrderFormController &form) { form.setObservacoes(kNotasVendedor); });
        break;
    case Caminho::entradaComAlteracao:
        mudarQuantidade();
        rig.clock.advanceSecs(60);
        // Taken in with the ERP's value; with the total, its total is the intake's.
        pedidos.confirm(servidor, valor == Valor::total ? std::optional(70.0) : std::nullopt);
        if (valor == Valor::total)
            pedidos.change(servidor, {{"updatedAt", depois()}});
        else
            editarNoErp(servidor, valor);
        break;
    case Caminho::leituraAceita:
        mudarQuantidade();
        // The ERP takes the update, with its own value.
        pedidos.onUpdate([&, servidor, valor](const LoggedRequest &) {
            pedidos.change(servidor, comValor(*pedidos.record(servidor), valor));
        });
        break;
    case Caminho::copiaInteira:
        editarNoErp(servidor, valor);
        break;
    }
    rig.clock.advanceSecs(60);
    const SyncResult r = rodarPedidos();
    pedidos.onUpdate({});

    const Esperado e = esperado(caminho, valor);
    // The server and the order hold the same: the ERP's value, the seller's change kept.
    EXPECT_EQ(pedidosEscritos("PUT"), caminho == Caminho::copiaInteira ? 0 : 1) << "updates";
    EXPECT_EQ(pedidosEscritos("POST"), 0);
    const std::string valorEsperado = valor == Valor::frete         ? "frete 20.00"
                                      : valor == Valor::item        ? "feijão 4"
                                      : valor == Valor::observacoes ? kNotasEscritorio.toStdString()
                                      : valor == Valor::tabelaSoDoErp
                                          ? "tabela 55"
                                          : "total " + QString::number(e.total, 'f', 2).toStdString();
    EXPECT_EQ(doServidor(servidor, valor), valorEsperado) << "what the server holds";
    EXPECT_EQ(doPedido(id, valor), valorEsperado) << "what the order holds";
    const Pedido p = *db.getPedido(id);
    EXPECT_NEAR(p.valorTotal, e.total, 0.001) << "the order's total";
    EXPECT_NEAR(copiaInteira(servidor).value("valorTotal").toDouble(), e.total, 0.001)
        << "the server's total";
    EXPECT_FALSE(p.alteradoAposEnvio) << "nothing of the seller's left to send";

    // The words: the ERP's values, from what to what, on the card, in the notice and in the run.
    const std::string nome = "Pedido " + codigo.toStdString() + " de Mercado Central Ltda — ";
    const std::string alterado =
        e.alteracoes.isEmpty()
            ? std::string()
            : nome + "o ERP alterou " + e.alteracoes.toStdString() + ". O pedido mostra os valores do ERP.";
    const std::string substituido =
        e.substituido.isEmpty() ? std::string()
                                : nome + e.substituido.toStdString() + "; foi enviada a sua alteração.";
    EXPECT_EQ(noAviso(id, RegistroRecusado::Situacao::alteradoNoErp), alterado) << "the notice";
    EXPECT_EQ(noAviso(id, RegistroRecusado::Situacao::escritorioSubstituido), substituido)
        << "the office's value the seller's change replaced";
    QStringList avisos;
    for (const std::string &linha : {substituido, alterado})
        if (!linha.empty())
            avisos << QString::fromStdString(linha);
    EXPECT_EQ(verAviso(id), avisos.isEmpty() ? "(no \"Ver aviso\")" : avisos.join("\n\n").toStdString())
        << "the card's \"Ver aviso\"";
    EXPECT_EQ(chips(id).contains("Alterado via ERP"), !alterado.empty())
        << chips(id).join(", ").toStdString();
    EXPECT_EQ(nomeados(r, id), listados(id)) << "the run names the order as the notice lists it";
    // Told as what the ERP did, never as a record that was not sent.
    for (const RegistroRecusado &x : db.getRegistrosDoPedido(id))
        EXPECT_TRUE(x.espera()) << RegistroRecusado::linha(x).toStdString();
    EXPECT_TRUE(r.sucesso) << r.mensagem.toStdString();
    EXPECT_FALSE(r.mensagem.contains("pendências")) << r.mensagem.toStdString();
    // The order says what it waits for while its copy waits on the server: its taking in while the
    // ERP has not numbered it, else the change the server holds for it.
    const QJsonObject copia = copiaInteira(servidor);
    const bool aguarda = copia.value("syncStatus").toString() != "synced";
    const bool numerado = !p.codPedVendaHadrel.value_or("").isEmpty();
    EXPECT_EQ(chips(id).contains("Aguardando entrada no ERP"), aguarda && !numerado)
        << chips(id).join(", ").toStdString();
    EXPECT_EQ(chips(id).contains("Aguardando o ERP"), aguarda && numerado)
        << chips(id).join(", ").toStdString();

    // The next run sends nothing and tells nothing new.
    rig.clock.advanceSecs(60);
    const SyncResult depois = rodarPedidos();
    EXPECT_EQ(pedidosEscritos("PUT") + pedidosEscritos("POST"), 0);
    EXPECT_EQ(noAviso(id, RegistroRecusado::Situacao::alteradoNoErp), alterado) << "told until read";
    EXPECT_FALSE(depois.mensagem.contains("pendências")) << depois.mensagem.toStdString();

    // Read and dismissed, it is told no more, and no run brings it back.
    for (const RegistroRecusado &x : db.getRegistrosDoPedido(id)) {
        if (x.dispensa() == RegistroRecusado::Dispensa::aviso) {
            EXPECT_TRUE(db.dispensarRegistro(x)) << RegistroRecusado::linha(x).toStdString();
        }
    }
    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(noAviso(id, RegistroRecusado::Situacao::alteradoNoErp), "") << "dismissed once read";
    EXPECT_FALSE(chips(id).contains("Alterado via ERP"));
    EXPECT_EQ(doPedido(id, valor), valorEsperado);
}

std::string nomeDaLinha(const testing::TestParamInfo<Linha> &info) {
    return std::string(kCaminho[static_cast<int>(std::get<0>(info.param))]) + "_" +
           kValor[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Caminhos, SyncPedidoValorDoErp,
                         testing::Combine(testing::Values(Caminho::mescladoNaAtualizacao,
                                                          Caminho::entradaComAlteracao,
                                                          Caminho::leituraAceita, Caminho::copiaInteira),
                                          testing::Values(Valor::frete, Valor::item, Valor::total,
                                                          Valor::observacoes, Valor::tabelaSoDoErp)),
                         nomeDaLinha);

using SyncPedidoValorDoErpPalavras = SyncPedidoValorDoErp;

// The ERP changes the freight twice before the seller reads it: only the latest line of the freight
// stands, and of the total.
TEST_F(SyncPedidoValorDoErpPalavras, OnlyTheLatestLineOfAValueStands) {
    const qint64 id = pedidoComFrete(QStringLiteral("ULT1"));
    rodarPedidos();
    const qint64 servidor = this->servidor(QStringLiteral("ULT1"));
    pedidos.confirm(servidor, 67.05);
    pedidos.change(servidor, {{"updatedAt", depois()}});
    rodarPedidos();
    editarNoErp(servidor, Valor::frete);
    rodarPedidos();
    pedidos.change(servidor, {{"frete", 25.0}, {"valorTotal", 79.55}, {"updatedAt", depois()}});
    const SyncResult r = rodarPedidos();
    EXPECT_EQ(
        noAviso(id, RegistroRecusado::Situacao::alteradoNoErp),
        "Pedido ULT1 de Mercado Central Ltda — o ERP alterou Frete de “R$ 20.00” para “R$ 25.00”; Total "
        "de “R$ 74.55” para “R$ 79.55”. O pedido mostra os valores do ERP.");
    EXPECT_EQ(nomeados(r, id), listados(id));
    EXPECT_DOUBLE_EQ(db.getPedido(id)->frete, 25.0);
}

// A run takes the office's notes while the seller's form is open; the seller then saves notes of
// their own: the seller's go, the office's are told as replaced, and no line says the order shows
// the ERP's notes.
TEST_F(SyncPedidoValorDoErpPalavras, TheSellersNotesOverTheOfficesAreNotToldAsTheErps) {
    const qint64 id = pedidoComFrete(QStringLiteral("FRM1"));
    rodarPedidos();
    const qint64 servidor = this->servidor(QStringLiteral("FRM1"));
    pedidos.confirm(servidor, 67.05);
    pedidos.change(servidor, {{"updatedAt", depois()}});
    rodarPedidos();

    OrderFormController form({.pedido = db.getPedido(id)}, appState, db, rig.clock);
    form.carregarDados();
    editarNoErp(servidor, Valor::observacoes);
    rig.clock.advanceSecs(60);
    rodarPedidos();
    ASSERT_EQ(db.getPedido(id)->observacoes, kNotasEscritorio) << "the run took the office's notes";
    ASSERT_NE(noAviso(id, RegistroRecusado::Situacao::alteradoNoErp), "");
    form.setObservacoes(kNotasVendedor);
    ASSERT_EQ(form.verificarAntesDeSalvar(), OrderFormController::Verificacao::ok);
    ASSERT_TRUE(form.salvarPedido());

    EXPECT_EQ(db.getPedido(id)->observacoes, kNotasVendedor);
    EXPECT_EQ(noAviso(id, RegistroRecusado::Situacao::escritorioSubstituido),
              "Pedido FRM1 de Mercado Central Ltda — o escritório tinha alterado Observações para “" +
                  kNotasEscritorio.toStdString() + "”; foi enviada a sua alteração.");
    EXPECT_EQ(noAviso(id, RegistroRecusado::Situacao::alteradoNoErp), "")
        << "not told as the ERP's while the order shows the seller's";
    rig.clock.advanceSecs(60);
    const SyncResult r = rodarPedidos();
    EXPECT_EQ(ultimoPut().value("observacoes"), kNotasVendedor);
    EXPECT_EQ(noAviso(id, RegistroRecusado::Situacao::alteradoNoErp), "");
    EXPECT_EQ(nomeados(r, id), listados(id));
}

// How the seller's save over the ERP's value finds the order.
enum class Gravacao {
    comoCarregado,   // as the form loaded it: no run came while the form was open
    sobreUmaExecucao // merged over a run that brought the ERP's freight while the form was open
};

// A run tells the office's value as the ERP's. The seller opens the order afterwards and replaces it:
// the notes with notes of their own, the price table only the ERP names with none ("Sem tabela").
// From the save on, the ERP's value is told as the office's, replaced, and no longer as the ERP's
// (the order shows the seller's), whichever way the save goes: finding the order as loaded, or
// merged over a run that came while the form was open (whose freight stays told as the ERP's). So
// read the card (its chips and its "Ver aviso"), the home screen's notice and the whole list of
// records, and so they stay after the run that sends the seller's value.
TEST_F(SyncPedidoValorDoErpPalavras, AnErpValueTheSellerReplacesIsToldAsReplacedWhicheverWayTheSaveGoes) {
    int n = 0;
    for (const Gravacao gravacao : {Gravacao::comoCarregado, Gravacao::sobreUmaExecucao})
        for (const Valor valor : {Valor::observacoes, Valor::tabelaSoDoErp}) {
            const bool sobreExecucao = gravacao == Gravacao::sobreUmaExecucao;
            const bool notas = valor == Valor::observacoes;
            SCOPED_TRACE(std::string(sobreExecucao ? "merged over a run" : "as loaded") +
                         (notas ? ", notes" : ", price table given up for none"));
            const QString codigo = QStringLiteral("SUB%1").arg(++n);
            const std::string nome = "Pedido " + codigo.toStdString() + " de Mercado Central Ltda — ";
            const qint64 id = pedidoComFrete(codigo);
            rodarPedidos();
            const qint64 servidor = this->servidor(codigo);
            pedidos.confirm(servidor, 67.05);
            pedidos.change(servidor, {{"updatedAt", depois()}});
            rodarPedidos();
            ASSERT_EQ(db.getPedido(id)->status, "sincronizado");
            editarNoErp(servidor, valor);
            rig.clock.advanceSecs(60);
            rodarPedidos();
            const std::string doErp = notas ? "Observações de “" + kObservacoes.toStdString() + "” para “" +
                                                  kNotasEscritorio.toStdString() + "”"
                                            : "Tabela de preço de “nenhuma” para “código 55 do ERP”";
            ASSERT_EQ(noAviso(id, RegistroRecusado::Situacao::alteradoNoErp),
                      nome + "o ERP alterou " + doErp + ". O pedido mostra os valores do ERP.")
                << "the run told the office's value as the ERP's";

            OrderFormController form({.pedido = db.getPedido(id)}, appState, db, rig.clock);
            form.carregarDados();
            if (sobreExecucao) {
                editarNoErp(servidor, Valor::frete);
                rig.clock.advanceSecs(60);
                rodarPedidos();
                ASSERT_DOUBLE_EQ(db.getPedido(id)->frete, 20.0) << "the run took the office's freight";
            }
            if (notas) {
                form.setObservacoes(kNotasVendedor);
            } else {
                ASSERT_EQ(form.valoresSoDoErp().tabelaPreco, "Tabela de preço 55 do ERP");
                form.selecionarTabelaPreco(std::nullopt);
                ASSERT_TRUE(form.semTabelaPreco());
            }
            ASSERT_EQ(form.verificarAntesDeSalvar(), OrderFormController::Verificacao::ok);
            ASSERT_TRUE(form.salvarPedido());

            const std::string substituido =
                nome + "o escritório tinha alterado " +
                (notas ? "Observações para “" + kNotasEscritorio.toStdString() + "”"
                       : std::string("Tabela de preço para “código 55 do ERP”")) +
                "; foi enviada a sua alteração.";
            const std::string alterado =
                sobreExecucao
                    ? nome + "o ERP alterou Frete de “R$ 12.50” para “R$ 20.00”; Total de “R$ 67.05” "
                             "para “R$ 74.55”. O pedido mostra os valores do ERP."
                    : std::string();
            const auto conferir = [&](const char *quando) {
                SCOPED_TRACE(quando);
                EXPECT_EQ(noAviso(id, RegistroRecusado::Situacao::alteradoNoErp), alterado)
                    << "no longer told as the ERP's";
                EXPECT_EQ(noAviso(id, RegistroRecusado::Situacao::escritorioSubstituido), substituido);
                EXPECT_EQ(verAviso(id), sobreExecucao ? substituido + "\n\n" + alterado : substituido)
                    << "the card's \"Ver aviso\"";
                EXPECT_TRUE(chips(id).contains("Alteração do escritório substituída"))
                    << chips(id).join(", ").toStdString();
                EXPECT_EQ(chips(id).contains("Alterado via ERP"), sobreExecucao)
                    << chips(id).join(", ").toStdString();
                // The home screen's notice (short lines) and the whole list of records it opens.
                QStringList naNoticia;
                QStringList naLista;
                for (const RegistroRecusado &r : db.getRegistrosRecusados(seed.loja, std::nullopt))
                    if (r.pedidoNomeado == id &&
                        (r.situacao == RegistroRecusado::Situacao::escritorioSubstituido ||
                         r.situacao == RegistroRecusado::Situacao::alteradoNoErp)) {
                        naNoticia << RegistroRecusado::linha(r);
                        naLista << RegistroRecusado::linha(r, RegistroRecusado::Extensao::inteira);
                    }
                QStringList esperadas{QString::fromStdString(substituido)};
                if (sobreExecucao)
                    esperadas << QString::fromStdString(alterado);
                EXPECT_EQ(naNoticia, esperadas) << "the home screen's notice";
                EXPECT_EQ(naLista, esperadas) << "the whole list of records";
            };
            conferir("saved");
            EXPECT_EQ(notas ? db.getPedido(id)->observacoes.value_or("") : QString(),
                      notas ? kNotasVendedor : QString());
            EXPECT_TRUE(db.getPedido(id)->alteradoAposEnvio);

            rig.clock.advanceSecs(60);
            const SyncResult r = rodarPedidos();
            ASSERT_EQ(pedidosEscritos("PUT"), 1) << "the seller's value goes";
            if (notas) {
                EXPECT_EQ(ultimoPut().value("observacoes"), kNotasVendedor);
            } else {
                EXPECT_TRUE(ultimoPut().value("idTabelaPreco").isNull()) << "no table";
            }
            if (sobreExecucao) {
                EXPECT_DOUBLE_EQ(ultimoPut().value("frete").toDouble(), 20.0) << "the office's freight stays";
            }
            conferir("sent");
            EXPECT_EQ(nomeados(r, id), listados(id));
        }
}

// What the ERP did to the order itself, closing or cancelling it, is told in the order's line of the
// notice and in the run's message, once, with whatever else the ERP changed: the order is counted
// once, by what happened to it. A later run that only reads the order again does not repeat what
// the order tells, whatever it tells: the close, the cancellation, a value of the ERP's this
// computer lacks, a change of the notes; the notice keeps telling it until read.
TEST_F(SyncPedidoValorDoErpPalavras, TheErpsCloseOrCancellationIsToldOnceWithItsOtherChanges) {
    const std::string fechado = "a situação do pedido para “Fechado”";
    const std::string notas =
        "Observações de “" + kObservacoes.toStdString() + "” para “" + kNotasEscritorio.toStdString() + "”";
    const struct {
        const char *nome;
        std::function<void(qint64 servidor)> noErp;
        std::string palavras;
        QString titulo;
    } casos[] = {
        {"closed alone", [&](qint64 s) { pedidos.close(s, depois()); }, fechado,
         "Um pedido foi fechado no ERP"},
        {"cancelled with its notes changed",
         [&](qint64 s) {
             editarNoErp(s, Valor::observacoes);
             pedidos.cancel(s, depois());
         },
         "a situação do pedido para “Cancelado”; " + notas, "Um pedido foi cancelado no ERP"},
        {"a price table only the ERP names", [&](qint64 s) { editarNoErp(s, Valor::tabelaSoDoErp); },
         "Tabela de preço de “nenhuma” para “código 55 do ERP”", "Um pedido foi alterado no ERP"},
        {"notes changed", [&](qint64 s) { editarNoErp(s, Valor::observacoes); }, notas,
         "Um pedido foi alterado no ERP"},
    };
    int n = 0;
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString codigo = QStringLiteral("ENC%1").arg(++n);
        const qint64 id = pedidoComFrete(codigo);
        rodarPedidos();
        const qint64 servidor = this->servidor(codigo);
        pedidos.confirm(servidor, 67.05);
        pedidos.change(servidor, {{"updatedAt", depois()}});
        rodarPedidos();
        ASSERT_EQ(db.getPedido(id)->status, "sincronizado");

        caso.noErp(servidor);
        rig.clock.advanceSecs(60);
        const SyncResult r = rodarPedidos();
        const std::string linha = "Pedido " + codigo.toStdString() +
                                  " de Mercado Central Ltda — o ERP alterou " + caso.palavras +
                                  ". O pedido mostra os valores do ERP.";
        EXPECT_EQ(noAviso(id, RegistroRecusado::Situacao::alteradoNoErp), linha) << "the notice";
        EXPECT_EQ(verAviso(id), linha) << "the card's \"Ver aviso\"";
        EXPECT_EQ(nomeados(r, id), listados(id)) << "the run names the order as the notice lists it";
        EXPECT_EQ(r.mensagem,
                  "Sincronização concluída. " + caso.titulo + ": nada a corrigir e nada a reenviar.")
            << "the run's message counts the order once, by what happened to it";
        QList<RegistroRecusado> doPedido;
        for (const RegistroRecusado &x : db.getRegistrosRecusados(seed.loja, std::nullopt))
            if (x.pedidoNomeado == id)
                doPedido << x;
        EXPECT_EQ(RegistroRecusado::titulo(doPedido), caso.titulo) << "the notice's title";

        rig.clock.advanceSecs(60);
        const SyncResult seguinte = rodarPedidos();
        EXPECT_EQ(nomeados(seguinte, id), QStringList())
            << "a run that only reads it again does not repeat it";
        EXPECT_EQ(seguinte.mensagem, "Sincronização concluída");
        EXPECT_EQ(noAviso(id, RegistroRecusado::Situacao::alteradoNoErp), linha) << "told until read";
    }
}

// The office's notes were told as the ERP's, and the seller's change of them was saved without the
// words being judged (as an earlier version saved it: marked, the words as they were). The office
// changes the notes again before the change goes: the update carries the seller's notes, the office's
// latest are told as replaced, and the ERP's words no longer tell the notes the order does not show.
TEST_F(SyncPedidoValorDoErpPalavras, TheUploadNoLongerTellsAsTheErpsAValueTheSellersChangeReplaced) {
    const QString notasDeNovo = QStringLiteral("ESCRITÓRIO: agora na segunda");
    const qint64 id = pedidoComFrete(QStringLiteral("UPL1"));
    rodarPedidos();
    const qint64 servidor = this->servidor(QStringLiteral("UPL1"));
    pedidos.confirm(servidor, 67.05);
    pedidos.change(servidor, {{"updatedAt", depois()}});
    rodarPedidos();
    editarNoErp(servidor, Valor::observacoes);
    rig.clock.advanceSecs(60);
    rodarPedidos();
    ASSERT_NE(noAviso(id, RegistroRecusado::Situacao::alteradoNoErp), "");
    sql("UPDATE pedidos SET observacoes = ?, alterado_apos_envio = 1, status = 'finalizado', sincronizado = "
        "0 "
        "WHERE id = ?",
        {kNotasVendedor, id});
    pedidos.change(servidor, {{"observacoes", notasDeNovo}, {"updatedAt", depois()}});

    rig.clock.advanceSecs(60);
    const SyncResult r = rodarPedidos();
    ASSERT_EQ(pedidosEscritos("PUT"), 1);
    EXPECT_EQ(ultimoPut().value("observacoes"), kNotasVendedor);
    EXPECT_EQ(db.getPedido(id)->observacoes, kNotasVendedor);
    EXPECT_EQ(noAviso(id, RegistroRecusado::Situacao::alteradoNoErp), "")
        << "the notes the update replaced are no longer told as the ERP's";
    EXPECT_EQ(noAviso(id, RegistroRecusado::Situacao::escritorioSubstituido),
              "Pedido UPL1 de Mercado Central Ltda — o escritório tinha alterado Observações para “" +
                  notasDeNovo.toStdString() + "”; foi enviada a sua alteração.");
    EXPECT_EQ(nomeados(r, id), listados(id));
}

// The seller reads what the ERP changed and is asked whether to dismiss it; a run tells a further
// change meanwhile. The answer dismisses nothing the seller has not read: the words stay whole, the
// new change with them, until read and dismissed again.
TEST_F(SyncPedidoValorDoErpPalavras, ADismissalLeavesWhatARunToldWhileItsQuestionWasOpen) {
    const qint64 id = pedidoComFrete(QStringLiteral("DIS1"));
    rodarPedidos();
    const qint64 servidor = this->servidor(QStringLiteral("DIS1"));
    pedidos.confirm(servidor, 67.05);
    pedidos.change(servidor, {{"updatedAt", depois()}});
    rodarPedidos();
    editarNoErp(servidor, Valor::frete);
    rig.clock.advanceSecs(60);
    rodarPedidos();
    std::optional<RegistroRecusado> lido;
    for (const RegistroRecusado &x : db.getRegistrosDoPedido(id))
        if (x.situacao == RegistroRecusado::Situacao::alteradoNoErp)
            lido = x;
    ASSERT_TRUE(lido) << "the seller reads the ERP's freight";

    editarNoErp(servidor, Valor::observacoes);
    rig.clock.advanceSecs(60);
    rodarPedidos();
    const std::string tudo = noAviso(id, RegistroRecusado::Situacao::alteradoNoErp);
    ASSERT_NE(tudo.find("Observações de"), std::string::npos) << tudo;
    EXPECT_FALSE(db.dispensarRegistro(*lido)) << "the words read are not the words told now";
    EXPECT_EQ(noAviso(id, RegistroRecusado::Situacao::alteradoNoErp), tudo) << "left whole";
    EXPECT_TRUE(chips(id).contains("Alterado via ERP"));

    for (const RegistroRecusado &x : db.getRegistrosDoPedido(id)) {
        if (x.situacao == RegistroRecusado::Situacao::alteradoNoErp) {
            EXPECT_TRUE(db.dispensarRegistro(x));
        }
    }
    EXPECT_EQ(noAviso(id, RegistroRecusado::Situacao::alteradoNoErp), "") << "read and dismissed";
}

} // namespace
