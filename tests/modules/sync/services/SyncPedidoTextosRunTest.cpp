// What an order tells of the ERP's and the office's values, at run level against the fake ERP, when
// those values are texts holding the marks its words are made of (a "; ", quotes, the words " de “"
// and " para “", line breaks): the order keeps each as a value, and the words read every text whole,
// through a change of the office's, a second one, and the seller's own change over a third.

#include "support/QtTestPrinters.h"
#include "support/sync/SyncPedidoEnviadoRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace uploadsrun;

struct Textos {
    const char *nome;
    const char *primeira; // the office's first notes
    const char *segunda;  // its second
    const char *terceira; // its third, which the seller's own notes replace
};

const Textos kTextos[] = {
    {"Semicolons", "Entregar de manhã; portão lateral", "Entregar à tarde; portão da frente",
     "Ligar antes; não deixar na portaria; conferir a nota"},
    {"CurlyQuotesAndTheirWords", "Trocar de “caixa” para “fardo”", "Ver com “Seu Zé” de “Compras”",
     "Observações de “ontem” para “hoje”"},
    {"StraightQuotes", "Deixar com \"João\"", "Deixar com \"Maria\" ou \"Ana\"", "\"Fechado\" às 18h"},
    {"LineBreaks", "Entregar de manhã\nportão lateral", "Entregar à tarde\n\nportão da frente",
     "Primeira linha\nsegunda linha; terceira"},
};

class SyncPedidoTextos : public SyncPedidoEnviadoRun {
public:
    // The office keys new notes into the copy the ERP took in.
    void notasNoErp(qint64 servidor, const QString &notas) {
        pedidos.change(servidor, {{"observacoes", notas}, {"updatedAt", depois()}});
    }
    // The order's line of the notice that tells the ERP's changes, whole, or "".
    std::string linhaDoErp(qint64 id) {
        for (const RegistroRecusado &r : db.getRegistrosDoPedido(id))
            if (r.situacao == RegistroRecusado::Situacao::alteradoNoErp)
                return RegistroRecusado::linha(r, RegistroRecusado::Extensao::inteira).toStdString();
        return {};
    }
    static std::string entre(const QString &texto) { return "“" + texto.toStdString() + "”"; }
};

TEST_F(SyncPedidoTextos, EveryTextReadsWholeThroughTheChangesAndTheSellersReplacement) {
    const QString notasVendedor = QStringLiteral("Vendedor: entregar na segunda; ligar antes");
    int n = 0;
    for (const Textos &t : kTextos) {
        SCOPED_TRACE(t.nome);
        const QString codigo = QStringLiteral("TXT%1").arg(++n);
        const QString primeira = QString::fromUtf8(t.primeira);
        const QString segunda = QString::fromUtf8(t.segunda);
        const QString terceira = QString::fromUtf8(t.terceira);
        const std::string pedido = "Pedido " + codigo.toStdString() + " de Mercado Central Ltda — ";
        const qint64 id = tomadoPeloErp(codigo);
        const qint64 servidor = this->servidor(codigo);

        // The office's change: told from what was sent to what the copy holds.
        notasNoErp(servidor, primeira);
        rodarPedidos();
        ASSERT_EQ(db.getPedido(id)->observacoes, primeira);
        EXPECT_EQ(linhaDoErp(id), pedido + "o ERP alterou Observações de " + entre(kObservacoes) + " para " +
                                      entre(primeira) + ". O pedido mostra os valores do ERP.");

        // A second change of the same value, not read yet: only the latest stands, whole.
        notasNoErp(servidor, segunda);
        rodarPedidos();
        ASSERT_EQ(db.getPedido(id)->observacoes, segunda);
        EXPECT_EQ(linhaDoErp(id), pedido + "o ERP alterou Observações de " + entre(primeira) + " para " +
                                      entre(segunda) + ". O pedido mostra os valores do ERP.");

        // The seller has the order open when a run takes a third change, and saves notes of the
        // seller's own over it: the office's is told as replaced, and no longer as the ERP's.
        auto form = std::make_unique<OrderFormController>(
            OrderFormController::Argumentos{.pedido = db.getPedido(id)}, appState, db, rig.clock);
        form->carregarDados();
        notasNoErp(servidor, terceira);
        rodarPedidos();
        ASSERT_EQ(db.getPedido(id)->observacoes, terceira);
        form->setObservacoes(notasVendedor);
        ASSERT_EQ(form->verificarAntesDeSalvar(), OrderFormController::Verificacao::ok);
        ASSERT_TRUE(form->salvarPedido());
        const std::string substituida = pedido + "o escritório tinha alterado Observações para " +
                                        entre(terceira) + "; foi enviada a sua alteração.";
        EXPECT_EQ(linhaDoErp(id), "") << "nothing of the notes is left told as the ERP's";
        EXPECT_EQ(avisoDoEscritorio(), substituida);

        // The run sends the seller's notes; the words stay as they are until read.
        rig.clock.advanceSecs(60);
        rodarPedidos();
        ASSERT_EQ(pedidosEscritos("PUT"), 1);
        EXPECT_EQ(ultimoPut().value("observacoes").toString(), notasVendedor);
        EXPECT_EQ(linhaDoErp(id), "");
        EXPECT_EQ(avisoDoEscritorio(), substituida);
        // Read and dismissed: the next order starts with a clean notice.
        for (const RegistroRecusado &r : db.getRegistrosDoPedido(id)) {
            if (r.situacao == RegistroRecusado::Situacao::escritorioSubstituido) {
                ASSERT_TRUE(db.dispensarRegistro(r)) << "dismissed by the words the seller read";
            }
        }
        EXPECT_EQ(avisoDoEscritorio(), "");
    }
}

} // namespace
