// What the order form shows of an order's money against what the upload then sends of it to the
// fake ERP: the item cards and the summary show the amounts the payload carries, and the summary's
// total is the sum of the cards.

#include "modules/order/OrderNumberText.h"
#include "modules/order/screens/OrderFormPage.h"
#include "modules/order/widgets/PedidoItensListaWidget.h"
#include "modules/order/widgets/PedidoResumoWidget.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"
#include "support/Screenshots.h"
#include "support/sync/SyncUploadsRun.h"
#include "widgets/Animations.h"
#include "widgets/MessageBar.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace uploadsrun;

// Runs one order through both places that show or send its money. The form is filled by its
// controller and saved by a click on its button, a second controller finalises the stored row, and
// the upload run sends it, so the payload comes from what was saved and not from the form's
// memory. The texts read off the cards and the summary are kept aside and compared with the
// payload's numbers written as the screens write them. The user, store and seller must be set
// before the form opens.
class OrderFormUploadAmountsTest : public SyncUploadsRun {
public:
    OrderFormUploadAmountsTest() {
        Animations::setEnabled(false);
        MessageBar::clearHistory();
        // The seeded payment methods take the CNPJ the fake ERP's rig works with. The test later
        // looks for the cash method among those the form offers, and its loop selects nothing when
        // that method is not there.
        sql("UPDATE formas_pagamento SET tenant_cnpj = ?", {ErpClientRig::cnpjDigits()});
        appState.setUsuarioLogado(db.getUsuarioByUsuario(QStringLiteral("ana")), false);
        appState.setLoja(db.getLoja(seed.loja));
        appState.setVendedor(db.getVendedor(seed.vendedor));
    }

    // Amounts as the screens write them ("R$ 1.02") read back as whole cents.
    static qint64 centavos(const QString &reais) { return std::llround(reais.mid(3).toDouble() * 100); }

    // Declared before appState, whose initialiser takes it: members are built in the order they
    // are declared. The database, seed and rig come from the base class, so they exist before
    // both.
    InMemoryPreferenceStore preferences;
    AppStateProvider appState{preferences, db, rig.clock};
};

// Three items of R$ 0,335: each card shows R$ 0.34, the summary R$ 1.02, and the upload sends
// 0.34 three times and 1.02.
TEST_F(OrderFormUploadAmountsTest, TheCardsAndTheSummaryShowWhatTheUploadSends) {
    auto page = std::make_unique<OrderFormPage>(
        OrderFormController::Argumentos{.clienteInicial = db.getCliente(seed.cliente1)},
        OrderFormPage::Contexto{appState, db, rig.clock});
    bool fechou = false;
    QObject::connect(page.get(), &OrderFormPage::fechar, [&](const QVariant &) { fechou = true; });
    page->resize(760, 1100);
    page->show();
    QApplication::processEvents();
    OrderFormController &form = page->controller();
    for (const FormaPagamento &forma : form.formasPagamentoDisponiveis())
        if (forma.id == seed.formaDinheiro)
            form.selecionarFormaPagamento(forma);
    // The price has half a cent so that the order of rounding shows. Rounded card by card, 0.34 +
    // 0.34 + 0.34 = 1.02; summed first, 3 × 0.335 = 1.005, which no rounding to cents turns into
    // 1.02.
    for (int i = 0; i < 3; ++i) {
        const qint64 produto =
            seed.produto(QStringLiteral("Bala %1").arg(i + 1), {{"codigo", QStringLiteral("BL%1").arg(i + 1)},
                                                                {"unidade", "UN"},
                                                                {"preco", 0.335},
                                                                {"id_produto_hadrel", 910 + i}});
        form.adicionarOuAtualizarProduto(*db.getProduto(produto), 1, 0.335, false, std::nullopt);
    }
    QApplication::processEvents();

    auto *lista = page->findChild<PedidoItensListaWidget *>();
    ASSERT_NE(lista, nullptr);
    QStringList cartoes;
    qint64 somaCartoes = 0;
    for (int i = 0; i < 3; ++i) {
        QWidget *cartao = page->findChild<QWidget *>(QStringLiteral("itemCard_%1").arg(i));
        ASSERT_NE(cartao, nullptr) << i;
        cartoes << cartao->findChild<QLabel *>(QStringLiteral("total"))->text();
        // Summed as whole cents, 34 + 34 + 34 = 102, so that the comparison with the summary's
        // total has no binary fraction in it.
        somaCartoes += centavos(cartoes.last());
    }
    const QString subtotal = lista->resumo()->valor(QStringLiteral("subtotal"));
    const QString total = lista->resumo()->valor(QStringLiteral("total"));
    EXPECT_EQ(cartoes.join(" | ").toStdString(), "R$ 0.34 | R$ 0.34 | R$ 0.34");
    EXPECT_EQ(subtotal.toStdString(), "R$ 1.02");
    EXPECT_EQ(total.toStdString(), "R$ 1.02");
    EXPECT_EQ(centavos(total), somaCartoes) << "the summary adds up the cards";
    Screenshots::renderLightAndDark(*lista, "pedido-itens-centavos");

    page->findChild<QPushButton *>(QStringLiteral("btnSalvarPedido"))->click();
    QApplication::processEvents();
    ASSERT_TRUE(fechou) << (MessageBar::history().isEmpty()
                                ? std::string()
                                : MessageBar::history().last().text.toStdString());
    // The page goes before the order is finalised, so what follows works on the stored row. The id
    // is read without a condition, which holds as long as the form's order is the table's one row.
    page.reset();
    const qint64 id = db.database()->scalar(QStringLiteral("SELECT id FROM pedidos")).toLongLong();
    ASSERT_TRUE(OrderFormController({}, appState, db, rig.clock).finalizarPedidoSalvo(id));

    rodar();
    const QList<QJsonObject> criados = pedidosCriados();
    ASSERT_EQ(criados.size(), 1);
    const QJsonObject &payload = criados.first();
    QStringList enviados;
    // The payload's numbers pass through the application's own formatter, so a difference the
    // screens would not show, such as a last binary digit, does not fail the test.
    for (const QJsonValue &item : payload.value("itens").toArray())
        enviados << OrderNumberText::reais(item.toObject().value("valorTotal").toDouble());
    EXPECT_EQ(enviados.join(" | ").toStdString(), cartoes.join(" | ").toStdString());
    EXPECT_EQ(OrderNumberText::reais(payload.value("subtotal").toDouble()).toStdString(),
              subtotal.toStdString());
    EXPECT_EQ(OrderNumberText::reais(payload.value("valorTotal").toDouble()).toStdString(),
              total.toStdString());
}

} // namespace
