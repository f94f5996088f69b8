// When a run reads the server's copy of an order whole (GET "pedidos/<id>"), at run level against
// the fake ERP: only when the copy changed since this computer last read, sent or took it (its
// header, a look-up's or a list's entry, tells), or when the order carries something to judge
// against it (a change of the seller's). A run where nothing changed reads no order whole; the
// office's edit of one copy is read once and reaches the seller; an order in step with its closed
// or cancelled copy is read again only when that copy changes; a copy the run read once is not
// asked for again in the same run. Each path that meets copies is tried: the whole run with a
// download whose batch gives whole records, one whose batch lists headers only, and the upload and
// confirmation pass without the download.

#include "modules/sync/services/SyncPedidosCopia.h"
#include "support/QtTestPrinters.h"
#include "support/sync/SyncPedidoEnviadoRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

namespace {

using namespace uploadsrun;

const QString kNotasEscritorio = QStringLiteral("ESCRITÓRIO: entregar só na sexta");

// How the run meets the server's copies.
enum class Caminho {
    inteiros,    // the whole order step; the download's batch gives whole records
    cabecalhos,  // the whole order step; the download's batch lists each record's header alone
    semDownload, // the upload, the confirmation pass and the cancellations alone
};
const char *const kCaminhos[] = {"WholeBatches", "HeaderBatches", "WithoutDownload"};
void PrintTo(Caminho c, std::ostream *os) {
    *os << kCaminhos[static_cast<int>(c)];
}
std::string nomeDoCaminho(const testing::TestParamInfo<Caminho> &info) {
    return kCaminhos[static_cast<int>(info.param)];
}

class SyncPedidoLeitura : public SyncPedidoEnviadoRun {
public:
    SyncResult rodarPor(Caminho caminho) {
        pedidos.setBatchItems(caminho != Caminho::cabecalhos);
        rig.clock.advanceSecs(60);
        return caminho == Caminho::semDownload ? rodarPedidosSemDownload() : rodarPedidos();
    }
    // The servers' ids of the orders the last run read whole, in the order read.
    QList<qint64> leiturasInteiras() {
        QList<qint64> ids;
        const QString prefixo = FakeErpServer::appBase() + QStringLiteral("/pedidos/");
        for (const LoggedRequest &r : rig.erp.requests())
            if (r.method == "GET" && r.path.startsWith(prefixo))
                ids.append(r.path.mid(prefixo.size()).toLongLong());
        return ids;
    }
    // Reads before the first write of the order to the server (PUT), and after it.
    std::pair<int, int> leiturasAntesEDepoisDoPut() {
        int antes = 0;
        int depois = 0;
        bool escrito = false;
        const QString prefixo = FakeErpServer::appBase() + QStringLiteral("/pedidos/");
        for (const LoggedRequest &r : rig.erp.requests()) {
            escrito = escrito || r.method == "PUT";
            if (r.method == "GET" && r.path.startsWith(prefixo))
                ++(escrito ? depois : antes);
        }
        return {antes, depois};
    }
    // The order sent, and its copy held on the server for the ERP.
    qint64 retido(const QString &codigo) { return pedidoDeDoisItens(codigo); }
    // The office edits the copy's notes, later than anything before.
    void escritorioEdita(const QString &codigo, const QString &notas) {
        pedidos.change(servidor(codigo), {{"observacoes", notas}, {"updatedAt", depois()}});
    }
};

class SyncPedidoLeituraPorCaminho : public SyncPedidoLeitura, public testing::WithParamInterface<Caminho> {};

// Orders in every state the ERP leaves them in, after the runs settled: waiting on the server,
// taken in, waiting for the totals to agree, closed, cancelled. A run where nothing changed reads
// none of them whole, and writes nothing to the server.
TEST_P(SyncPedidoLeituraPorCaminho, ASettledRunReadsNoOrderWhole) {
    const Caminho caminho = GetParam();
    const qint64 retido1 = retido(QStringLiteral("RET1"));
    const qint64 retido2 = retido(QStringLiteral("RET2"));
    const qint64 tomado = retido(QStringLiteral("TOM1"));
    const qint64 paridade = retido(QStringLiteral("PAR1"));
    const qint64 fechado = retido(QStringLiteral("FEC1"));
    const qint64 cancelado = retido(QStringLiteral("CAN1"));
    rodarPor(caminho);
    pedidos.confirm(servidor(QStringLiteral("TOM1")), 54.55);
    pedidos.change(servidor(QStringLiteral("TOM1")), {{"updatedAt", depois()}});
    pedidos.confirm(servidor(QStringLiteral("PAR1")), 60.0); // another total, its time unchanged
    pedidos.confirm(servidor(QStringLiteral("FEC1")), 54.55);
    pedidos.close(servidor(QStringLiteral("FEC1")), depois());
    pedidos.confirm(servidor(QStringLiteral("CAN1")), 54.55);
    pedidos.cancel(servidor(QStringLiteral("CAN1")), depois());
    rodarPor(caminho);
    rodarPor(caminho);

    const SyncResult r = rodarPor(caminho);
    EXPECT_EQ(leiturasInteiras(), QList<qint64>{}) << "no order read whole";
    EXPECT_EQ(escritasDoPedido(), 0);
    EXPECT_TRUE(r.incompletos.isEmpty()) << r.mensagem.toStdString();
    for (const qint64 id : {retido1, retido2}) {
        const Pedido p = *db.getPedido(id);
        EXPECT_EQ(p.status, "enviado");
        EXPECT_EQ(p.tipoMotivo(), TipoMotivo::aguardaErp);
    }
    EXPECT_EQ(linhaDoPedido(retido1), linhaAguarda(QStringLiteral("RET1")).toStdString())
        << "the waiting order is still told";
    EXPECT_EQ(db.getPedido(tomado)->status, "sincronizado");
    EXPECT_EQ(db.getPedido(paridade)->tipoMotivo(), TipoMotivo::aguardaParidade);
    EXPECT_EQ(db.getPedido(fechado)->status, "fechado");
    EXPECT_EQ(db.getPedido(cancelado)->status, "cancelado");
}

// The office edits the notes of one of three waiting copies: the next run reads that copy at most
// once (none where the download's batch brought it whole) and no other, the seller sees the
// office's words on the order, which still waits; the run after reads none.
TEST_P(SyncPedidoLeituraPorCaminho, TheOfficesEditOfOneWaitingCopyIsReadOnceAndReachesTheSeller) {
    const Caminho caminho = GetParam();
    const qint64 outro1 = retido(QStringLiteral("ESC1"));
    const qint64 editado = retido(QStringLiteral("ESC2"));
    const qint64 outro2 = retido(QStringLiteral("ESC3"));
    rodarPor(caminho);
    rodarPor(caminho);

    escritorioEdita(QStringLiteral("ESC2"), kNotasEscritorio);
    const SyncResult r = rodarPor(caminho);
    const QList<qint64> esperadas =
        caminho == Caminho::inteiros ? QList<qint64>{} : QList<qint64>{servidor(QStringLiteral("ESC2"))};
    EXPECT_EQ(leiturasInteiras(), esperadas) << "only the edited copy, once";
    EXPECT_EQ(escritasDoPedido(), 0);
    EXPECT_EQ(db.getPedido(editado)->observacoes, kNotasEscritorio) << "the seller sees the office's words";
    EXPECT_EQ(db.getPedido(outro1)->observacoes, kObservacoes);
    EXPECT_EQ(db.getPedido(outro2)->observacoes, kObservacoes);
    const Pedido p = *db.getPedido(editado);
    EXPECT_EQ(p.status, "enviado");
    EXPECT_EQ(p.tipoMotivo(), TipoMotivo::aguardaErp);
    EXPECT_TRUE(r.incompletos.isEmpty()) << r.mensagem.toStdString();

    rodarPor(caminho);
    EXPECT_EQ(leiturasInteiras(), QList<qint64>{}) << "the edit was read once";
    EXPECT_EQ(db.getPedido(editado)->observacoes, kNotasEscritorio);
}

// The server moves a copy's change time and nothing else (a waiting copy, a closed one): the copy
// is read once, the order keeps the new time though nothing else of it changed, and the run after
// reads nothing.
TEST_P(SyncPedidoLeituraPorCaminho, ACopyTouchedWithoutAChangeIsReadOnceAndItsTimeKept) {
    const Caminho caminho = GetParam();
    const qint64 retido = this->retido(QStringLiteral("TOQ1"));
    const qint64 fechado = this->retido(QStringLiteral("TOQ2"));
    rodarPor(caminho);
    pedidos.confirm(servidor(QStringLiteral("TOQ2")), 54.55);
    pedidos.close(servidor(QStringLiteral("TOQ2")), depois());
    rodarPor(caminho);
    rodarPor(caminho);

    const QString tempo = depois();
    for (const QString &codigo : {QStringLiteral("TOQ1"), QStringLiteral("TOQ2")})
        pedidos.change(servidor(codigo), {{"updatedAt", tempo}});
    rodarPor(caminho);
    EXPECT_EQ(leiturasInteiras().size(), caminho == Caminho::inteiros ? 0 : 2) << "each copy read once";
    for (const qint64 id : {retido, fechado})
        EXPECT_EQ(
            db.getPedido(id)->servidorUpdatedAt.value_or(QDateTime()).toUTC().toString(Qt::ISODateWithMs),
            tempo)
            << "the time of the copy read is kept";
    EXPECT_EQ(db.getPedido(retido)->status, "enviado");
    EXPECT_EQ(db.getPedido(fechado)->status, "fechado");

    rodarPor(caminho);
    EXPECT_EQ(leiturasInteiras(), QList<qint64>{}) << "read once";
}

// A change the seller saved is judged against the whole copy: where the download read that copy
// whole, the upload uses it, and the copy is read once before the update (none where the batch
// brought it whole), then once after it (the update's result).
TEST_P(SyncPedidoLeituraPorCaminho, TheSellersChangeIsJudgedAgainstTheCopyReadOnce) {
    const Caminho caminho = GetParam();
    const qint64 id = retido(QStringLiteral("ALT1"));
    rodarPor(caminho);
    rodarPor(caminho);

    alterar(id, 3, QStringLiteral("Vendedor: entregar cedo"));
    rodarPor(caminho);
    EXPECT_EQ(pedidosEscritos("PUT"), 1);
    const auto [antes, depois] = leiturasAntesEDepoisDoPut();
    EXPECT_EQ(antes, caminho == Caminho::inteiros ? 0 : 1) << "reads before the update";
    EXPECT_EQ(depois, 1) << "the update's result";
    EXPECT_EQ(copia(QStringLiteral("ALT1")).second, "Vendedor: entregar cedo");
    EXPECT_FALSE(db.getPedido(id)->alteradoAposEnvio);

    rodarPor(caminho);
    EXPECT_EQ(leiturasInteiras(), QList<qint64>{}) << "settled again";
    EXPECT_EQ(escritasDoPedido(), 0);
}

INSTANTIATE_TEST_SUITE_P(Caminhos, SyncPedidoLeituraPorCaminho,
                         testing::Values(Caminho::inteiros, Caminho::cabecalhos, Caminho::semDownload),
                         nomeDoCaminho);

// An order in step with the copy the ERP closed or cancelled is not read again, run after run, on
// any path; when the office changes that copy, the next run reads it (none where the download's
// batch brought it whole) and the order takes it, and the run after reads nothing again.
using Encerramento = std::tuple<bool, Caminho>; // cancelled (else closed), path
class SyncPedidoLeituraEncerrado : public SyncPedidoLeitura,
                                   public testing::WithParamInterface<Encerramento> {};

TEST_P(SyncPedidoLeituraEncerrado, AnOrderInStepWithItsClosedCopyIsReadOnlyWhenTheCopyChanges) {
    const auto [cancelado, caminho] = GetParam();
    const QString status = cancelado ? QStringLiteral("cancelado") : QStringLiteral("fechado");
    const qint64 id = retido(QStringLiteral("ENC1"));
    rodarPor(caminho);
    const qint64 servidor = this->servidor(QStringLiteral("ENC1"));
    pedidos.confirm(servidor, 54.55);
    if (cancelado)
        pedidos.cancel(servidor, depois());
    else
        pedidos.close(servidor, depois());
    rodarPor(caminho);
    ASSERT_EQ(db.getPedido(id)->status, status);

    for (int i = 0; i < 2; ++i) {
        rodarPor(caminho);
        EXPECT_EQ(leiturasInteiras(), QList<qint64>{}) << "run " << i + 1 << ": in step, not read";
    }

    escritorioEdita(QStringLiteral("ENC1"), kNotasEscritorio);
    rodarPor(caminho);
    EXPECT_EQ(leiturasInteiras(), caminho == Caminho::inteiros ? QList<qint64>{} : QList<qint64>{servidor})
        << "the changed copy is read";
    const Pedido p = *db.getPedido(id);
    EXPECT_EQ(p.observacoes, kNotasEscritorio) << "and taken";
    EXPECT_EQ(p.status, status);
    EXPECT_TRUE(p.sincronizado);

    rodarPor(caminho);
    EXPECT_EQ(leiturasInteiras(), QList<qint64>{}) << "in step again";
    EXPECT_EQ(escritasDoPedido(), 0);
}

std::string nomeDoEncerramento(const testing::TestParamInfo<Encerramento> &info) {
    return std::string(std::get<0>(info.param) ? "Cancelled_" : "Closed_") +
           kCaminhos[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Encerramentos, SyncPedidoLeituraEncerrado,
                         testing::Combine(testing::Bool(),
                                          testing::Values(Caminho::inteiros, Caminho::cabecalhos,
                                                          Caminho::semDownload)),
                         nomeDoEncerramento);

// The whole copies a run keeps: a copy read once is given again while the entry met shows it as it
// was read; an entry showing it changed, or an order written to the server meanwhile, reads it
// again; outside a run nothing is kept.
TEST_F(SyncPedidoLeitura, ACopyReadInARunIsKeptWhileItsEntryShowsItUnchanged) {
    retido(QStringLiteral("CAC1"));
    rodarPedidos();
    const qint64 servidor = this->servidor(QStringLiteral("CAC1"));
    const auto entrada = [&] {
        QJsonObject r = *pedidos.record(servidor);
        r.remove("itens");
        return r;
    };
    const auto lidas = [&] { return rig.erp.appRequests(QStringLiteral("pedidos/%1").arg(servidor)).size(); };
    rig.erp.http().clearLog();

    const struct Caso {
        const char *nome;
        std::function<void()> antes; // what happens before the entry is met again
        qsizetype leituras;          // whole reads it costs
    } casos[] = {
        {"the same entry again", [] {}, 0},
        {"the copy changed since",
         [&] {
             pedidos.change(servidor, {{"observacoes", "Outra"}, {"updatedAt", depois()}});
         },
         1},
        {"the same entry after that", [] {}, 0},
        {"its status changed, not its time", [&] { pedidos.confirm(servidor, 54.55); }, 1},
        {"written to the server", [&] { SyncPedidosCopia::esquecer(servidor); }, 1},
    };
    {
        SyncPedidosCopia::Execucao execucao;
        EXPECT_EQ(SyncPedidosCopia::inteira(rig.api, entrada()).value("itens").toArray().size(), 2);
        ASSERT_EQ(lidas(), 1) << "read a first time";
        for (const Caso &caso : casos) {
            SCOPED_TRACE(caso.nome);
            caso.antes();
            const qsizetype antes = lidas();
            const QJsonObject inteira = SyncPedidosCopia::inteira(rig.api, entrada());
            EXPECT_EQ(lidas() - antes, caso.leituras);
            EXPECT_EQ(inteira, *pedidos.record(servidor)) << "the copy as the server holds it";
        }
    }
    const qsizetype antes = lidas();
    SyncPedidosCopia::inteira(rig.api, entrada());
    SyncPedidosCopia::inteira(rig.api, entrada());
    EXPECT_EQ(lidas() - antes, 2) << "outside a run, every entry is read";
}

} // namespace
