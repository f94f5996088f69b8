/*
 * Checks that clicking the tiles of the client status footer asks for the right filter, and that
 * the footer paints properly in both themes. The fixture plays the owning screen: the callback
 * records each requested filter in pedidos, keeps it in filtro and gives it back through setDados
 * with the same counts. A test therefore follows the whole loop from click to request to new
 * selection, reading the tiles by their label.
 */
#include "modules/client/widgets/RodapeStatusClientesWidget.h"
#include "providers/ThemeProvider.h"
#include "shared/theme/AppTheme.h"
#include "support/Screenshots.h"
#include "widgets/StatusCounterTile.h"

#include <QApplication>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class RodapeStatusClientesWidgetTest : public testing::Test {
protected:
    void SetUp() override {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        AppTheme::apply(
            *qApp, AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary));
        window.resize(520, 120);
        auto *layout = new QVBoxLayout(&window);
        // The lambda reads the member rodape when it runs, not when it is built, so it can name
        // the pointer this statement is still assigning.
        rodape = new RodapeStatusClientesWidget(
            [this](const std::optional<QString> &f) {
                pedidos.append(f);
                filtro = f;
                rodape->setDados(contagens, filtro);
            },
            &window);
        layout->addStretch();
        layout->addWidget(rodape);
        window.show();
    }
    void tocar(const char *label) { rodape->tile(label)->click(); }

    QWidget window;
    RodapeStatusClientesWidget *rodape = nullptr;
    RodapeStatusClientesWidget::Contagens contagens{1234567, 0, 3, 4, 5, 6};
    std::optional<QString> filtro;
    QList<std::optional<QString>> pedidos;
};

TEST_F(RodapeStatusClientesWidgetTest, TilesSelectAndClearTheFilter) {
    rodape->setDados(contagens, std::nullopt);
    EXPECT_TRUE(rodape->tile("TOTAL")->isSelected());
    EXPECT_EQ(rodape->tile("TOTAL")->currentColor(), QColor(Qt::white));
    EXPECT_EQ(rodape->tile("TOTAL")->count(), 1234567);
    EXPECT_EQ(rodape->tile("NOVOS")->count(), 0);

    // The rows depend on their order, as each click starts from the filter the row before left.
    // NOVOS selects "novo", a second click on it clears the filter, and a third selects it again.
    const struct {
        const char *tile;
        std::optional<QString> esperado;
    } toques[] = {
        {"TOTAL", std::nullopt},           {"NOVOS", "novo"},
        {"NOVOS", std::nullopt},           {"NOVOS", "novo"},
        {"PENDENTES", "modificado"},       {"TOTAL", std::nullopt},
        {"INCOMPLETOS", "incompleto"},     {"ERRO SYNC", "erro_sincronizacao"},
        {"SINCRONIZADOS", "sincronizado"},
    };
    for (const auto &t : toques) {
        tocar(t.tile);
        EXPECT_EQ(pedidos.last(), t.esperado) << t.tile;
        EXPECT_EQ(rodape->tile("TOTAL")->isSelected(), !t.esperado.has_value()) << t.tile;
    }
    EXPECT_TRUE(rodape->tile("SINCRONIZADOS")->isSelected());
    EXPECT_EQ(rodape->tile("SINCRONIZADOS")->currentColor(), QColor(0x81, 0xC7, 0x84));
    EXPECT_FALSE(rodape->tile("NOVOS")->isSelected());
}

TEST_F(RodapeStatusClientesWidgetTest, RendersInLightAndDark) {
    rodape->setDados(contagens, QString("modificado"));
    for (const auto &r : Screenshots::renderLightAndDark(window, "rodape-status-clientes")) {
        const QImage &img = r.image;
        // The point is in window coordinates, while the image is in device pixels: at a ratio of
        // 2, (100, 50) is read at (200, 100).
        const QPoint fundo = rodape->mapTo(&window, QPoint(rodape->width() / 2, rodape->height() - 2));
        EXPECT_LT(QColor(img.pixel(fundo * img.devicePixelRatio())).lightness(), 60) << "dark in both themes";
        // The chosen filter's tile is framed in its own blue; "TOTAL" is not framed.
        const auto borda = [&](const char *tile) {
            const QWidget &t = *rodape->tile(tile);
            // One pixel in from the left edge, halfway down, lands on the frame and misses the
            // tile's text.
            return Screenshots::colourAt(r, window, t, {1, t.height() / 2});
        };
        EXPECT_GT(borda("PENDENTES").blue(), borda("PENDENTES").red() + 60) << r.dark;
        EXPECT_LT(borda("TOTAL").lightness(), 60) << r.dark;
    }
    EXPECT_TRUE(rodape->tile("PENDENTES")->isSelected());
    EXPECT_FALSE(rodape->tile("TOTAL")->isSelected());
}

} // namespace
