/*
 * Drives the home screen through what a seller sees and touches: store selector, cards, badge,
 * title bar, sync banner and logout. A test first prepares the database, the `consulta` answer and
 * the login, then calls `abrirHome`, because the page reads all of these while loading. The grant
 * answer comes from a worker, so the load ends in the event loop and the fixture waits for
 * `dadosCarregados`. Changes of the application state or of the sync marks are checked straight
 * after the call, without an event loop turn in between. Tests that loop over cases pop the page
 * at the end of each case but keep the database rows, so their order can matter.
 */
#include "screens/HomePage.h"

#include "app/MainWindow.h"
#include "app/Navigator.h"
#include "app/WindowGeometry.h"
#include "database/Database.h"
#include "database/DatabaseHelper.h"
#include "modules/auth/services/RememberedPivraLoginService.h"
#include "modules/client/screens/ClientListPage.h"
#include "modules/order/screens/OrderListPage.h"
#include "modules/product/screens/ProductListPage.h"
#include "modules/route/screens/RouteListPage.h"
#include "modules/route/widgets/RouteTitleBar.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "platform/Clock.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"
#include "providers/SyncRateLimitProvider.h"
#include "providers/ThemeProvider.h"
#include "screens/HomePageFixture.h"
#include "shared/theme/AppTheme.h"
#include "support/LogFileCapture.h"
#include "support/ModalScript.h"
#include "support/Screenshots.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/ElidedLabel.h"
#include "widgets/MenuCard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using HomePageTest = HomePageFixture;

// Each row runs a complete visit: earlier store, login, grant answer, load. The local stores hold
// the codes "007", " 8 " and "9" and get the ids 1, 2 and 3, so a row can name a store by its id.
// A row with no person and one whose source throws both end with an empty list and a disabled
// selector.
TEST_F(HomePageTest, OffersTheGrantedStoresAndKeepsTheChoiceInTheApplicationState) {
    const struct {
        const char *nome;
        std::function<Resposta(qint64)> consulta;
        // An id rather than a `Loja`; the loop reads the row from the database just before the
        // visit.
        std::optional<qint64> lojaGuardada; // chosen on an earlier visit
        std::optional<qint64> idPessoa;
        QStringList lojas;
        std::optional<QString> escolhida;
        bool selectorHabilitado;
        QString rotulo;
        // Kept apart from `escolhida` because the two can differ: without an ERP person the screen
        // chooses nothing, yet store 3 stays in the state.
        std::optional<qint64> lojaNoEstado;
    } cases[] = {
        {"one grant: chosen, stored, fixed",
         [](qint64) {
             // The number 7 has to meet the text "007", so codes are compared as numbers. A single
             // grant also fixes the selector and puts the store's name in the label instead of
             // "Loja".
             return Resposta{filiais(R"([{"codigo": 7}])"), false};
         },
         std::nullopt,
         42,
         {"Centro"},
         "Centro",
         false,
         "Centro",
         1},
        {"two grants, one local match: chosen, switchable",
         [](qint64) {
             // 8.9 is cut to 8, not rounded to 9, and matches the padded " 8 "; 70 matches no
             // local store. The one match is chosen, but the selector stays enabled because two
             // grants came in: the number of grants decides that, not the number of matches.
             return Resposta{filiais(R"([{"codFilial": 8.9}, {"codigo": 70}])"), false};
         },
         std::nullopt,
         42,
         {"Norte"},
         "Norte",
         true,
         "Loja",
         2},
        {"offline: every store, the earlier choice kept",
         [](qint64) {
             // The `true` marks the answer as offline. The empty grant list then means "unknown"
             // rather than "none", and all three local stores are offered.
             return Resposta{{}, true};
         },
         3,
         42,
         {"Centro", "Norte", "Sul"},
         "Sul",
         true,
         "Loja",
         3},
        {"a stored store not offered among several is dropped",
         [](qint64) {
             // Codes may also arrive as text, padded or not. Store 3 is not among the two offered,
             // so it is removed from the state as well, and with two candidates none is chosen in
             // its place.
             return Resposta{filiais(R"([{"codigo": "7"}, {"codigo": " 8 "}])"), false};
         },
         3,
         42,
         {"Centro", "Norte"},
         std::nullopt,
         true,
         "Loja",
         std::nullopt},
        {"no ERP person: none",
         [](qint64) {
             // This answer would offer Centro; the empty list expected below shows that it is not
             // used when the user has no person id.
             return Resposta{filiais(R"([{"codigo": 7}])"), false};
         },
         3,
         std::nullopt,
         {},
         std::nullopt,
         false,
         "Loja",
         3},
        {"a grant source that throws: none",
         [](qint64) -> Resposta { throw std::runtime_error("sem rede"); },
         std::nullopt,
         42,
         {},
         std::nullopt,
         false,
         "Loja",
         std::nullopt},
        {"entries that are no objects are skipped",
         [](qint64) {
             // The bare 9 and "8" are skipped. In the object, "abc" is no number, so the next key
             // is tried and `code` gives 9, which is Sul. Only one entry is usable, yet the
             // selector stays enabled because the answer held three.
             return Resposta{filiais(R"([9, "8", {"codigo": "abc", "code": 9}])"), false};
         },
         std::nullopt,
         42,
         {"Sul"},
         "Sul",
         true,
         "Loja",
         3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        const std::optional<Loja> guardada =
            c.lojaGuardada ? helper().getLoja(*c.lojaGuardada) : std::nullopt;
        // Set before the page exists, so that the load finds it as an earlier choice. An empty
        // value clears the store.
        appState.setLoja(guardada);
        login(c.idPessoa);
        consulta = c.consulta;
        HomePage *page = abrirHome();

        // The page's own list and the selector's items are compared separately, so that the two
        // cannot drift apart.
        QStringList nomes;
        for (const Loja &l : page->lojas())
            nomes << l.nome;
        EXPECT_EQ(nomes, c.lojas);
        QStringList listados;
        for (int i = 0; i < selector(page)->count(); ++i)
            listados << selector(page)->itemText(i);
        EXPECT_EQ(listados, c.lojas);
        EXPECT_EQ(page->lojaSelecionada() ? std::optional(page->lojaSelecionada()->nome) : std::nullopt,
                  c.escolhida);
        // With nothing chosen the box must be blank; a selector resting on its first item would
        // suggest a store the state does not hold.
        EXPECT_EQ(selector(page)->currentText(), c.escolhida.value_or(QString()));
        EXPECT_EQ(selector(page)->isEnabled(), c.selectorHabilitado);
        EXPECT_EQ(rotulo(page), c.rotulo);
        EXPECT_EQ(appState.loja() ? appState.loja()->id : std::nullopt, c.lojaNoEstado);
        EXPECT_EQ(menuVisivel(page), c.escolhida.has_value());
        // Popping deletes the page before the state is cleared, so no old page is left to react to
        // the next row's store and login.
        navigator.pop();
        appState.setLoja(std::nullopt);
    }
}

// Two stores are granted so that none is chosen on its own. The test then changes the choice from
// both sides, selector and application state, and checks that each follows the other without a
// loop.
TEST_F(HomePageTest, ChoosingAStoreCountsItsOrdersAndTheStateFollowsOtherScreens) {
    consulta = [](qint64) { return Resposta{filiais(R"([{"codigo": 7}, {"codigo": 8}])"), false}; };
    pedido(centro, vendedor, "finalizado", false);
    pedido(norte, vendedor, "finalizado", false);
    pedido(norte, vendedor, "finalizado", false);
    login();
    HomePage *page = abrirHome();
    EXPECT_FALSE(page->lojaSelecionada());
    EXPECT_EQ(semAcesso(page), "Selecione uma loja para acessar as funcionalidades");

    selector(page)->setCurrentIndex(1); // programmatic: nothing chosen
    EXPECT_FALSE(appState.loja());
    // Qt emits `activated` only when the user picks an item, so the test calls the signal itself.
    // Index 1 is Norte. A page listening to `currentIndexChanged` instead would have stored a
    // choice at the line above.
    selector(page)->activated(1);
    EXPECT_EQ(appState.loja()->nome, "Norte");
    EXPECT_TRUE(menuVisivel(page));
    // Norte has two unsent orders and Centro one, so a count that ignored the store would show 3.
    EXPECT_EQ(card(page, "pedidos")->badgeText(), "2 a enviar");

    // Another screen choosing a store: the home screen follows, without choosing back.
    appState.setLoja(helper().getLoja(centro));
    EXPECT_EQ(page->lojaSelecionada()->nome, "Centro");
    EXPECT_EQ(selector(page)->currentText(), "Centro");
    // A store that is not offered changes nothing here.
    appState.setLoja(helper().getLoja(sul));
    // The state was given Sul, but only codes 7 and 8 were granted, so the screen stays on its
    // last offered store.
    EXPECT_EQ(page->lojaSelecionada()->nome, "Centro");
}

// Orders pile up from row to row, so the rows depend on their order. Only Centro is granted, which
// leaves Norte's order out; the order already sent and the draft are left out too. The last row,
// as staff, counts one finished order for each of the two sellers plus the cancellations 501 and
// 502: 4, of which 2 are cancellations.
TEST_F(HomePageTest, TheBadgeCountsWhatIsStillToSendOfTheStoreAndSeller) {
    const qint64 outro = helper().insertVendedor({.idPessoa = 99, .nome = "Bia", .dataCriacao = agora()});
    pedido(centro, vendedor, "finalizado", false);
    pedido(centro, outro, "finalizado", false);
    pedido(centro, vendedor, "finalizado", true);
    pedido(centro, vendedor, "rascunho", false);
    pedido(norte, vendedor, "finalizado", false);
    // Cancellations: one the ERP has not taken, of an order it holds; one of an order it never
    // had, which has nothing to send.
    const auto cancelado = [this](qint64 idVendedor, const QVariant &erpId) {
        // The inner `pedido` call inserts the order while the argument list is built, so the row
        // exists and its id is known before the update runs. A null `QVariant` stores NULL,
        // meaning the ERP never had the order.
        helper().database()->update("UPDATE pedidos SET id_ped_venda_hadrel = ? WHERE id = ?",
                                    {erpId, pedido(centro, idVendedor, "cancelado", false)});
    };
    const struct {
        const char *nome;
        std::function<void()> preparar;
        bool staff;
        QString badge;
        QColor cor;
    } cases[] = {
        {"own seller", [] {}, false, "1 a enviar", QColor(0xFB, 0x8C, 0x00)},
        {"staff: every seller of the store", [] {}, true, "2 a enviar", QColor(0xFB, 0x8C, 0x00)},
        {"a cancellation still waiting is counted and named",
         [&] {
             cancelado(vendedor, 501);
             // Adds nothing to the count: one finished order plus cancellation 501 makes 2, with
             // one cancellation named.
             cancelado(vendedor, QVariant());
         },
         false, "2 a enviar (1 cancelamento)", QColor(0xFB, 0x8C, 0x00)},
        {"every seller's", [&] { cancelado(outro, 502); }, true, "4 a enviar (2 cancelamentos)",
         QColor(0xFB, 0x8C, 0x00)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        c.preparar();
        login(42, c.staff);
        HomePage *page = abrirHome();
        EXPECT_EQ(card(page, "pedidos")->badgeText(), c.badge);
        EXPECT_EQ(card(page, "pedidos")->badgeColor(), c.cor);
        navigator.pop();
    }
    // `QColor` ignores the alpha byte of a single packed value, so this is the same opaque grey as
    // 0x5A, 0x65, 0x68, which the card shows at zero.
    EXPECT_EQ(HomePage::badgeColor(0), QColor(0xFF5A6568));
}

// The seller line shows the user's name "Ana", not the seller record's "Ana Souza", and keeps it
// even when no seller is found. Staff get a notice but keep their access; a missing seller puts
// the same text in both the notice and the no-access card.
TEST_F(HomePageTest, SellerLineAndNoAccessCard) {
    const struct {
        const char *nome;
        std::optional<qint64> idPessoa;
        bool staff;
        QString vendedor, aviso, semAcesso;
    } cases[] = {
        {"own seller (renamed after the user)", 42, false, "Vendedor: Ana", "", ""},
        {"staff", 42, true, "Staff: escolha o vendedor no pedido",
         "Usuario staff: o vendedor sera escolhido obrigatoriamente em cada novo pedido.", ""},
        {"no seller", std::nullopt, false, "Vendedor: Ana",
         "Vendedor não encontrado. Sincronize os dados primeiro.",
         "Vendedor não encontrado. Sincronize os dados primeiro."},
    };
    consulta = [](qint64) { return Resposta{{}, true}; }; // offline: every store offered
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        // With a store already in the state, the last row's card must name the missing seller and
        // not ask for a store.
        appState.setLoja(helper().getLoja(centro));
        login(c.idPessoa, c.staff);
        HomePage *page = abrirHome();
        EXPECT_EQ(page->findChild<QLabel *>("vendedorLabel")->text(), c.vendedor);
        auto *aviso = page->findChild<QLabel *>("vendedorAvisoText");
        // A hidden label may still hold text, so only a visible one counts as a notice.
        EXPECT_EQ(aviso->isVisibleTo(page) ? aviso->text() : QString(), c.aviso);
        EXPECT_EQ(semAcesso(page), c.semAcesso);
        navigator.pop();
    }
}

// The orders card comes last because an order is added while its list is open: the badge goes from
// 0 to 1 on return, without the test asking for a reload.
TEST_F(HomePageTest, CardsOpenTheirScreensAndClosingTheOrdersRecounts) {
    login();
    HomePage *page = abrirHome();
    EXPECT_EQ(card(page, "pedidos")->badgeText(), "0 a enviar");
    EXPECT_EQ(card(page, "pedidos")->badgeColor(), QColor(0x5A, 0x65, 0x68));
    const struct {
        const char *id;
        QString titulo;
        const char *tela;
    } cases[] = {{"clientes", "Clientes", ClientListPage::staticMetaObject.className()},
                 {"produtos", "Produtos", ProductListPage::staticMetaObject.className()},
                 {"rotas", "Rotas", RouteListPage::staticMetaObject.className()},
                 {"pedidos", "Pedidos", OrderListPage::staticMetaObject.className()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(card(page, c.id)->title(), c.titulo);
        card(page, c.id)->click();
        QWidget *aberta = navigator.currentPage();
        ASSERT_NE(aberta, page);
        EXPECT_STREQ(aberta->metaObject()->className(), c.tela);
        // Depth 3 is the fixture's bottom page, the home screen and the opened screen. A second
        // click that got through would make it 4.
        card(page, "clientes")->click(); // the home screen is behind: nothing else opens
        EXPECT_EQ(navigator.depth(), 3);
        if (QString(c.id) == "pedidos")
            pedido(centro, vendedor, "finalizado", false);
        // The signal is called by name because the four screens are different classes and `aberta`
        // is a plain `QWidget`.
        QMetaObject::invokeMethod(aberta, "backRequested");
        EXPECT_EQ(navigator.currentPage(), page);
    }
    EXPECT_EQ(card(page, "pedidos")->badgeText(), "1 a enviar");
    EXPECT_EQ(card(page, "pedidos")->badgeColor(), QColor(0xFB, 0x8C, 0x00));
}

TEST_F(HomePageTest, RoutesCardOpensTheRouteList) {
    login(42, true);
    HomePage *page = abrirHome();
    card(page, "rotas")->click();
    auto *lista = qobject_cast<RouteListPage *>(navigator.currentPage());
    // The cast gives null for a page of another class, so the test must stop here before using the
    // pointer.
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->titleBar()->title(), "Rotas");
    emit lista->backRequested();
    EXPECT_EQ(navigator.currentPage(), page);
}

TEST_F(HomePageTest, TitleBarShowsTheServerAndFollowsTheSettings) {
    // Inserted before the page opens, which reads the server while it is being set up.
    helper().insertConfigPostgres({.host = "http://10.0.0.5:8080", .port = 8080, .dataCriacao = agora()});
    login();
    HomePage *page = abrirHome();
    // Only the prefix is compared, so a new version number does not break the test.
    EXPECT_EQ(page->findChild<QLabel *>("homeVersion")->text().left(1), "v");
    EXPECT_EQ(page->findChild<QToolButton *>("settingsButton")->toolTip(), "Configurações");
    EXPECT_EQ(page->findChild<QToolButton *>("logoutButton")->toolTip(), "Sair");
    EXPECT_EQ(page->findChild<QToolButton *>("logoButton")->height(), HomePage::kLogoHeight);
    auto *indicador = page->findChild<QLabel *>("serverIndicator");
    // A property that was never set also reads as false; the check for true after the settings
    // close proves that the page really sets it.
    EXPECT_FALSE(indicador->property("producao").toBool());

    page->findChild<QToolButton *>("settingsButton")->click();
    EXPECT_EQ(navigator.currentRouteName(), "/config");
    // Written straight to the table, so nothing tells the page about the change. It has to notice
    // by reading again when it returns to the front.
    helper().database()->execute("UPDATE config_postgres SET host = ?", {"https://192.0.2.10:443/api"});
    EXPECT_FALSE(indicador->property("producao").toBool()) << "read again only when the settings close";
    navigator.pop();
    EXPECT_TRUE(indicador->property("producao").toBool());
    EXPECT_EQ(page->hostDrevant(), "https://192.0.2.10:443/api");
}

TEST_F(HomePageTest, BannerAndLastSynchronisationLine) {
    login();
    // A run that started and never completed is no synchronisation yet.
    helper().registrarSincronizacao(SyncControlKeys::sincronizacaoIniciada, clock);
    HomePage *page = abrirHome();
    auto *linha = page->findChild<QLabel *>("ultimaSincronizacaoLabel");
    EXPECT_EQ(linha->text(), "Nenhuma sincronização realizada");
    EXPECT_FALSE(page->findChild<QWidget *>("syncBanner")->isVisibleTo(page));
    EXPECT_EQ(page->findChild<QLabel *>("syncButtonLabel")->text(), "Sincronizar");

    // The mark alone shows the banner and the completed mark hides it again, with no reload of the
    // page.
    syncRateLimit.marcarSincronizacaoParcial();
    EXPECT_TRUE(page->findChild<QWidget *>("syncBanner")->isVisibleTo(page));
    EXPECT_EQ(page->findChild<QLabel *>("syncBannerTitle")->text(),
              "Opa, alguns dados ainda não foram atualizados!");
    syncRateLimit.marcarSincronizacaoCompleta();
    EXPECT_FALSE(page->findChild<QWidget *>("syncBanner")->isVisibleTo(page));

    // 2 h 5 min before the fixed clock: the text rounds down to whole hours. The new row reaches
    // the line only through the explicit read that follows.
    helper().registrarSincronizacaoEm("clientes", agora().addSecs(-(2 * 3600 + 5 * 60)));
    page->carregarUltimaSincronizacao();
    EXPECT_EQ(linha->text(), "Última atualização: há 2 horas");
}

// The time of the last synchronisation is the seller's sign of how fresh stock and prices are: it
// keeps up with the clock while the screen shows, and is read again when the screen comes back.
TEST_F(HomePageTest, LastSynchronisationKeepsUpWithTheClock) {
    login();
    helper().registrarSincronizacaoEm("clientes", agora().addSecs(-10));
    HomePage *page = abrirHome();
    auto *linha = page->findChild<QLabel *>("ultimaSincronizacaoLabel");
    EXPECT_EQ(linha->text(), "Última atualização: há alguns segundos");

    auto *relogio = page->findChild<QTimer *>("relogioUltimaSincronizacao");
    ASSERT_NE(relogio, nullptr);
    EXPECT_TRUE(relogio->isActive());
    // The text counts in minutes, so a slower timer would leave it behind.
    EXPECT_LE(relogio->interval(), 60000);
    clock.advanceMs(3 * 60 * 1000);
    // `QTimer::timeout` is a private signal that cannot be emitted from outside, hence the call by
    // name. The clock is moved by hand, so there is no real waiting: 10 s plus 3 min gives "há 3
    // minutos".
    ASSERT_TRUE(QMetaObject::invokeMethod(relogio, "timeout"));
    EXPECT_EQ(linha->text(), "Última atualização: há 3 minutos");

    // Another screen over it: nothing to keep up meanwhile. A run ends while it is open (the
    // automatic retry), and the screen shows that run when it comes back.
    navigator.push(new QWidget);
    EXPECT_FALSE(relogio->isActive());
    // Recorded at the current clock time, 2 minutes before the screen returns. If it only
    // recalculated from the old time, the line would say 5 minutes.
    helper().registrarSincronizacaoEm("clientes", clock.now());
    clock.advanceMs(2 * 60 * 1000);
    navigator.pop();
    EXPECT_EQ(linha->text(), "Última atualização: há 2 minutos");
    EXPECT_TRUE(relogio->isActive());
}

// Goes through a refused and then an accepted logout, followed by a second user's login. Logging
// out must drop the user, the remembered login and the pending retry, while the stored choices of
// store and seller remain.
TEST_F(HomePageTest, LogoutAsksThenForgetsOnlyTheRememberedLogin) {
    RememberedPivraLoginService lembrado(preferences, clock);
    lembrado.save("12345678000199", false, "ana");
    login();
    HomePage *page = abrirHome();
    // The single default grant chose a store during the load; without it there would be no stored
    // choice whose survival could be checked.
    ASSERT_TRUE(appState.loja());
    // Both keys are taken while the user is still signed in, so that the same entries can be
    // looked up after the logout.
    const QString chaveLoja = appState.chaveEscopada(AppStateProvider::kLojaKey);
    const QString chaveVendedor = appState.chaveEscopada(AppStateProvider::kVendedorKey);
    ASSERT_TRUE(preferences.getInt(chaveLoja));
    ASSERT_TRUE(preferences.getInt(chaveVendedor));
    // The callback fails the test if the retry ever fires. `initialize` then lets the provider
    // pick up the waiting retry from the service.
    rateLimitService.scheduleAutoRetry([] { FAIL() << "no rerun after the logout"; });
    syncRateLimit.initialize();
    ASSERT_TRUE(syncRateLimit.isWaitingForRetry());

    // Builds the scripted answer for one dialog. The click that opens the dialog returns only
    // after it is answered, so the script has to be in place first.
    const auto answer = [](bool sair) {
        return ModalScript::step<ConfirmDialog>([sair](ConfirmDialog *dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Sair");
            EXPECT_EQ(dialog->cancelButton()->text(), "Cancelar");
            (sair ? dialog->confirmButton() : dialog->cancelButton())->click();
        });
    };
    {
        ModalScript cancelar;
        cancelar.then(answer(false));
        page->findChild<QToolButton *>("logoutButton")->click();
        EXPECT_EQ(cancelar.answered(), 1);
        EXPECT_EQ(navigator.currentPage(), page);
        EXPECT_TRUE(appState.usuario());
    }
    QPointer<HomePage> home(page);
    ModalScript sair;
    sair.then(answer(true));
    // Copied now, because the state holds no user any more when the log is checked.
    const QString usuario = appState.usuario()->usuario;
    LogFileCapture log;
    page->findChild<QToolButton *>("logoutButton")->click();
    EXPECT_EQ(sair.answered(), 1);
    EXPECT_EQ(log.finish().filter("[HOME] Logout de " + usuario).size(), 1);
    // A deferred delete needs an event loop that the test does not run, so it is delivered here by
    // hand. Before this, `home` could still point to the old page.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(navigator.currentRouteName(), "/login");
    EXPECT_FALSE(home) << "the home screen ends with the logout";
    EXPECT_FALSE(appState.usuario());
    // `lembrado` is a different service object from the one the logout clears; both work on the
    // same preference store, so the cleared login is gone here too.
    EXPECT_FALSE(lembrado.loadValid());
    EXPECT_FALSE(syncRateLimit.isWaitingForRetry());
    EXPECT_TRUE(preferences.getInt(chaveLoja)) << "store and seller choices stay";
    EXPECT_TRUE(preferences.getInt(chaveVendedor));

    // The next login builds a new home screen with that user's stores.
    consulta = [](qint64) { return Resposta{filiais(R"([{"codigo": 9}])"), false}; };
    appState.setUsuarioLogado(Usuario{.nome = "Caio", .usuario = "caio", .idPessoa = 77, .ativo = true});
    // Built by hand with the new `consulta` and empty handlers, which is enough as long as this
    // page only loads and does not sync, log out or open links.
    HomePage *nova = new HomePage(
        {navigator, appState, syncRateLimit, helper(), clock, consulta, {}, preferences, {}, {}, {}});
    navigator.push(nova);
    esperarCarga(nova);
    EXPECT_EQ(nova->lojaSelecionada()->nome, "Sul");
}

// Covers two troubles: tables that cannot be read, where the screen keeps its last good values,
// and a grant answer that arrives after its page is gone.
TEST_F(HomePageTest, FailingReadsKeepTheScreenAndALogoutDuringTheGrantQueryIsHarmless) {
    pedido(centro, vendedor, "finalizado", false);
    login();
    HomePage *page = abrirHome();
    EXPECT_EQ(card(page, "pedidos")->badgeText(), "1 a enviar");
    // Renaming the table makes the count query fail. The badge must keep its 1, since falling to 0
    // would tell the seller that nothing is waiting.
    helper().database()->execute("ALTER TABLE pedidos RENAME TO pedidos_fora");
    page->carregarPedidosAEnviar();
    EXPECT_EQ(card(page, "pedidos")->badgeText(), "1 a enviar");
    helper().database()->execute("ALTER TABLE lojas RENAME TO lojas_fora");
    QSignalSpy carregado(page, &HomePage::dadosCarregados);
    page->carregarDados();
    QApplication::processEvents();
    // A failed load does not announce itself as done, and the earlier store and menu stay.
    EXPECT_EQ(carregado.count(), 0);
    EXPECT_EQ(page->lojaSelecionada()->nome, "Centro");
    EXPECT_TRUE(menuVisivel(page));
    helper().database()->execute("ALTER TABLE lojas_fora RENAME TO lojas");
    helper().database()->execute("ALTER TABLE pedidos_fora RENAME TO pedidos");

    // The grant query still runs while the user leaves: its late answer reaches nobody.
    QSemaphore liberar;
    // Holds the worker until the test releases it, so that the logout surely comes first. The
    // semaphore is a local captured by reference; the worker must finish before this test returns.
    consulta = [&liberar](qint64) {
        liberar.acquire();
        return Resposta{filiais(R"([{"codigo": 8}])"), false};
    };
    page->carregarDados();
    QPointer<HomePage> home(page);
    ModalScript sair;
    sair.then<ConfirmDialog>([](ConfirmDialog *d) { d->confirmButton()->click(); });
    page->findChild<QToolButton *>("logoutButton")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(home);
    liberar.release();
    // The worker has to end first; the event loop turn after it then delivers any queued answer.
    // In the other order, a late answer could slip past the checks.
    QThreadPool::globalInstance()->waitForDone(60000);
    QApplication::processEvents();
    EXPECT_EQ(navigator.currentRouteName(), "/login");
    // The answer granted only code 8, so a page that still acted on it would have switched to
    // Norte.
    EXPECT_EQ(appState.loja()->nome, "Centro") << "the late answer chose nothing";
}

// The store list drops below its box and shows every store whole, at every opening; the box
// has no dark edge by its arrow in either look.
TEST_F(HomePageTest, TheStoreListShowsEveryStoreWhole) {
    // One fixed style, so that popup position and pixels do not depend on the platform's default.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    const AppTheme::Theme claro =
        AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary);
    const AppTheme::Theme escuro =
        AppTheme::darkTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary);
    consulta = [](qint64) { return Resposta{{}, true}; };
    login();
    HomePage *page = abrirHome();
    QComboBox *combo = selector(page);
    ASSERT_EQ(combo->count(), 3);
    // Even rounds are light, odd ones dark. The chosen row also differs, from none at first to 1,
    // 2 and 0, because a popup may place or scroll itself by its current item.
    for (int vez = 0; vez < 4; ++vez) {
        const AppTheme::Theme &tema = vez % 2 ? escuro : claro;
        AppTheme::apply(*qApp, tema);
        QApplication::processEvents();
        combo->showPopup();
        QApplication::processEvents();
        QAbstractItemView *lista = combo->view();
        SCOPED_TRACE(vez);
        // Compared in screen coordinates, as the list is a window of its own; one pixel of overlap
        // with the box is allowed.
        EXPECT_GE(lista->window()->geometry().top(), combo->mapToGlobal(QPoint(0, combo->height())).y() - 1);
        for (int i = 0; i < combo->count(); ++i)
            EXPECT_TRUE(lista->viewport()->rect().contains(lista->visualRect(combo->model()->index(i, 0))))
                << i;
        combo->hidePopup();

        // The two columns inside the right border are no darker than the field's fill and border.
        const QImage imagem = combo->grab().toImage();
        // Lightness runs from 0 to 255. The limit is the darker of fill and border, less 16 to
        // allow for blended pixels.
        const int limite =
            std::min(tema.colors.inputFill.lightness(), tema.colors.inputBorder.lightness()) - 16;
        // Takes the columns `width - 3` and `width - 2`, for example 197 and 198 of 200. The
        // outermost column and three rows at top and bottom are left out.
        for (int x = imagem.width() - 3; x < imagem.width() - 1; ++x)
            for (int y = 3; y < imagem.height() - 3; ++y)
                ASSERT_GE(imagem.pixelColor(x, y).lightness(), limite) << x << "," << y;

        // Setting the index alone counts as no choice, so `activated` follows, as after a user's
        // pick.
        combo->setCurrentIndex((vez + 1) % combo->count());
        emit combo->activated(combo->currentIndex());
        QApplication::processEvents();
    }
    AppTheme::apply(*qApp, claro);
    combo->showPopup();
    QApplication::processEvents();
    QWidget &popup = *combo->view()->window();
    for (const Screenshots::Rendered &r : Screenshots::renderLightAndDark(popup, "home-lojas-lista")) {
        // The chosen store's row is marked; the others keep the list's own fill.
        const QAbstractItemView &lista = *combo->view();
        const auto linha = [&](int i) {
            const QRect area = lista.visualRect(combo->model()->index(i, 0));
            return Screenshots::colourAt(r, popup, *lista.viewport(), {area.right() - 4, area.center().y()});
        };
        // The loop leaves index 1 chosen, so row 2 is the one compared; the remainder keeps the
        // index in range if the last row is chosen.
        const int outra = (combo->currentIndex() + 1) % combo->count();
        EXPECT_NE(linha(combo->currentIndex()), linha(outra)) << r.dark;
    }
    QStringList lojas;
    for (int i = 0; i < combo->count(); ++i)
        lojas << combo->itemText(i);
    EXPECT_EQ(lojas.join('|').toStdString(), "Centro|Norte|Sul");
    combo->hidePopup();
}

// Renders the page twice: with its menu, and then without a chosen store but with the warning
// banner. Colours are checked by tendency, such as blue at least 41 above red, so small changes of
// shade do not break the test.
TEST_F(HomePageTest, RendersInLightAndDark) {
    helper().registrarSincronizacaoEm("clientes", agora().addSecs(-30 * 3600));
    pedido(centro, vendedor, "finalizado", false);
    login();
    HomePage *page = abrirHome();
    const QWidget *barra = page->findChild<QWidget *>("homeBottomBar");
    for (const Screenshots::Rendered &r : Screenshots::renderLightAndDark(*page, "home-menu")) {
        const QColor fundo = Screenshots::fillOf(r, *page, *barra, 4);
        EXPECT_GT(fundo.blue(), fundo.red() + 40) << "the bottom bar in the primary colour, " << r.dark;
    }
    const auto menu = Screenshots::shownTexts(*page);
    EXPECT_THAT(menu, testing::IsSupersetOf({"Vendedor: Ana", "Clientes", "Produtos", "Rotas", "Pedidos",
                                             "1 a enviar", "Sincronizar"}));
    EXPECT_THAT(menu, testing::Not(testing::Contains("Opa, alguns dados ainda não foram atualizados!")));

    syncRateLimit.marcarSincronizacaoParcial();
    consulta = [](qint64) { return Resposta{filiais(R"([{"codigo": 7}, {"codigo": 8}])"), false}; };
    // Centro is among the two new grants and would be kept as the earlier choice; the state must
    // be empty for the no-access card to appear.
    appState.setLoja(std::nullopt);
    page->carregarDados();
    // The wait starts after the load was requested. That works because the end of a load is
    // signalled from the event loop and not inside `carregarDados`.
    esperarCarga(page);
    ASSERT_EQ(semAcesso(page), "Selecione uma loja para acessar as funcionalidades");
    const QWidget *banner = page->findChild<QWidget *>("syncBanner");
    for (const Screenshots::Rendered &r : Screenshots::renderLightAndDark(*page, "home-sem-acesso")) {
        const QColor aviso = Screenshots::fillOf(r, *page, *banner, 6);
        EXPECT_GT(aviso.red(), aviso.blue()) << "the warning in warm colours, " << r.dark;
    }
    const auto semAcessoTextos = Screenshots::shownTexts(*page);
    EXPECT_THAT(semAcessoTextos,
                testing::IsSupersetOf({"Opa, alguns dados ainda não foram atualizados!",
                                       "Selecione uma loja para acessar as funcionalidades"}));
    EXPECT_THAT(semAcessoTextos, testing::Not(testing::Contains("Clientes")));
}

// The orders card's badge is the home screen's one sign of work still to send: it shows whole,
// on one line inside its chip, in both looks, at the window's smallest size and maximised on a
// 1366x768 screen with a task bar.
TEST_F(HomePageTest, TheOrdersBadgeShowsWholeOnOneLine) {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    pedido(centro, vendedor, "finalizado", false);
    // The inner call adds a cancelled order, and the update gives it an ERP number. Without the
    // number it would not count, and the badge would lack its long "(1 cancelamento)" part.
    helper().database()->update("UPDATE pedidos SET id_ped_venda_hadrel = ? WHERE id = ?",
                                {501, pedido(centro, vendedor, "cancelado", false)});
    login();
    HomePage *page = abrirHome();
    MenuCard *pedidos = card(page, "pedidos");
    ASSERT_EQ(pedidos->badgeText(), "2 a enviar (1 cancelamento)");
    const auto *badge = pedidos->findChild<QLabel *>("badge");
    // The second size is the 1366x768 screen less 40 pixels of height for the task bar.
    const struct {
        const char *nome;
        QSize janela;
    } telas[] = {{"minimo", WindowGeometry::kMinimumSize}, {"1366x768", QSize(1366, 728)}};
    for (const auto &t : telas) {
        SCOPED_TRACE(t.nome);
        // The page lives in this stack, so resizing it stands for resizing the window; the event
        // turn lets the layout settle before anything is measured.
        stack.resize(t.janela);
        QApplication::processEvents();
        for (const Screenshots::Rendered &r :
             Screenshots::renderLightAndDark(*page, QStringLiteral("home-badge-%1").arg(t.nome))) {
            SCOPED_TRACE(r.dark ? "dark" : "light");
            const QFontMetrics fm(badge->font());
            const QRect texto = badge->contentsRect();
            // Compares the room inside the label's margins with the text's width on one line; a
            // narrower label would wrap or cut it.
            EXPECT_GE(texto.width(), fm.horizontalAdvance(badge->text())) << "one line, nothing cut";
            EXPECT_GE(texto.height(), fm.height()) << "the whole line, top and bottom";
            // The label's position is translated into the card's coordinates, so a chip that
            // sticks out of the card on any side fails.
            EXPECT_TRUE(pedidos->rect().contains(QRect(badge->mapTo(pedidos, QPoint()), badge->size())));
            // A chip with round ends: its corner shows the card, its edge's middle the chip.
            EXPECT_NE(Screenshots::colourAt(r, *page, *badge, {0, 0}),
                      Screenshots::colourAt(r, *page, *badge, {badge->width() / 2, 0}));
        }
    }
}

} // namespace
