/*
 * Checks that text containing markup reaches the user as written when it is used as a tooltip. The
 * conversion is first tried alone, then through the widgets that show stored names: the route
 * form's client model, the route title bar and the city search. Each tooltip goes through a helper
 * that renders it as Qt would, and the result is compared with the original name.
 */
#include "widgets/PlainToolTip.h"

#include "modules/client/widgets/CidadeSearchSheet.h"
#include "modules/route/screens/RouteFormPage.h"
#include "modules/route/widgets/ClientesRotaModel.h"
#include "modules/route/widgets/RouteTitleBar.h"
#include "support/route/RotaSeed.h"

#include <QLabel>
#include <QListWidget>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// What a tooltip shows: Qt draws text that might be markup as markup.
QString mostrado(const QString &dica) {
    // Plain text is returned as it is; markup goes through a document, which drops tags and
    // decodes entities. An unescaped "<b>x</b> & Cia" would come out as "x & Cia" and fail the
    // comparison.
    if (!Qt::mightBeRichText(dica))
        return dica;
    QTextDocument documento;
    documento.setHtml(dica);
    return documento.toPlainText();
}

TEST(PlainToolTipTest, NamesFromOutsideShowAsWritten) {
    const QString marcado = QStringLiteral("<b>x</b> & Cia");
    for (const QString &texto : {marcado, QStringLiteral("<i>Rota</i>"), QStringLiteral("Padaria Sol")})
        EXPECT_EQ(mostrado(plainToolTip(texto)), texto) << texto.toStdString();
    EXPECT_EQ(plainToolTip(QStringLiteral("Padaria Sol")), "Padaria Sol") << "plain text stays as it is";

    // A client's name from the ERP in the route form's client list, a route's name in the bar.
    RotaSeed seed;
    seed.cliente(marcado);
    ManualClock clock{QDateTime(QDate(2025, 3, 5), QTime(10, 0))};
    RouteFormPage form(std::nullopt, seed.helper(), *seed.state, clock);
    ClientesRotaModel *clientes = form.clientesModel();
    // Row 0 is read next, so the test stops here unless the seeded client is there.
    ASSERT_EQ(clientes->rowCount(), 1);
    EXPECT_EQ(mostrado(clientes->data(clientes->index(0), Qt::ToolTipRole).toString()), marcado);
    RouteTitleBar barra;
    barra.setTitle(marcado);
    EXPECT_EQ(mostrado(barra.findChild<QLabel *>("appBarTitle")->toolTip()), marcado);

    // A city's name in the city search.
    seed.db->insertRow("cidades", {{"id_cidade", 1},
                                   {"id_uf", 25},
                                   {"id_pais", 1058},
                                   {"desc_cidade", marcado},
                                   {"ibge", "3550308"},
                                   {"cod_cidade", 100},
                                   {"situacao", "A"},
                                   {"data_criacao", "2024-01-01T00:00:00.000"}});
    CidadeSearchSheet cidades(seed.helper(), QStringLiteral("Cia"), {}, {});
    cidades.show();
    auto *lista = cidades.findChild<QListWidget *>("cidadesList");
    ASSERT_EQ(lista->count(), 1);
    // The tooltip belongs to a label inside the row's widget, not to the list item.
    EXPECT_EQ(mostrado(lista->itemWidget(lista->item(0))->findChild<QLabel *>("cidadeNome")->toolTip()),
              marcado);
}

} // namespace
