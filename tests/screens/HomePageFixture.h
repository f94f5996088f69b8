#pragma once

// The home screen over a temporary database, a scripted grant source and scripted
// synchronisation runs.

#include "screens/HomePage.h"

#include "app/MainWindow.h"
#include "app/Navigator.h"
#include "app/NavigatorOrderFormLauncher.h"
#include "database/Database.h"
#include "database/DatabaseHelper.h"
#include "modules/auth/services/RememberedPivraLoginService.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "modules/sync/services/SyncRunner.h"
#include "platform/Clock.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"
#include "providers/SyncRateLimitProvider.h"
#include "widgets/ElidedLabel.h"
#include "widgets/MenuCard.h"
#include "widgets/MessageBar.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

// Records each start; the test reports progress and ends the run, as the real runner does
// (nothing reaches a receiver that is gone).
class ScriptedSyncRunner : public SyncRunner {
public:
    struct Run {
        SyncRunArgs args;
        QPointer<QObject> receiver;
        SyncProgressHandler onProgress;
        SyncFinishedHandler onFinished;

        void report(const SyncProgress &progress) const {
            if (receiver)
                onProgress(progress);
        }
        void finish(const SyncOutcome &outcome) const {
            if (receiver)
                onFinished(outcome);
        }
    };

    explicit ScriptedSyncRunner(std::shared_ptr<QList<Run>> runs)
        : runs_(std::move(runs)) {}

    bool iniciar(const SyncRunArgs &args, QObject *receiver, SyncProgressHandler onProgress,
                 SyncFinishedHandler onFinished) override {
        if (recusar)
            return false;
        runs_->append({args, receiver, std::move(onProgress), std::move(onFinished)});
        return true;
    }
    // A scripted run counts as under way until the test ends it, unless the test says its worker
    // has ended it already (`emAndamento` false: its end not heard yet).
    bool parar() override {
        ++paradas;
        return emAndamento;
    }

    static inline bool recusar = false;    // a run already under way elsewhere in the process
    static inline int paradas = 0;         // stop requests, of every runner
    static inline bool emAndamento = true; // what a stop request finds

private:
    std::shared_ptr<QList<Run>> runs_;
};

using Resposta = UsuarioPermissaoService::FiliaisDisponiveis;

inline QJsonArray filiais(const char *json) {
    return QJsonDocument::fromJson(json).array();
}

class HomePageFixture : public testing::Test {
public:
    void SetUp() override {
        helper().resetLocalDatabase();
        centro = helper().insertLoja({.nome = "Centro", .codigo = "007", .dataCriacao = agora()});
        norte = helper().insertLoja({.nome = "Norte", .codigo = " 8 ", .dataCriacao = agora()});
        sul = helper().insertLoja({.nome = "Sul", .codigo = "9", .dataCriacao = agora()});
        vendedor = helper().insertVendedor({.idPessoa = 42, .nome = "Ana Souza", .dataCriacao = agora()});
        cliente = helper().database()->insertRow(
            "clientes", {{"razao_social", "Mercado Bom Preço"}, {"data_criacao", "2025-03-10T09:00:00.000"}});
        // The login and the settings hub have tests of their own; plain pages stand in here.
        navigator.registerRoute(MainWindow::kLoginRoute, [] { return new QWidget; });
        navigator.registerRoute(MainWindow::kConfigRoute, [] { return new QWidget; });
        stack.resize(480, 860);
        stack.show();
        // Something under the home screens the tests open, so that popping one deletes it.
        navigator.push(new QWidget);
    }
    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }
    static QDateTime agora() { return QDateTime(QDate(2025, 3, 10), QTime(10, 0)); }

    void login(std::optional<qint64> idPessoa = 42, bool staff = false) {
        appState.setUsuarioLogado(
            Usuario{
                .nome = "Ana", .usuario = "ana", .idPessoa = idPessoa, .dataCriacao = agora(), .ativo = true},
            staff);
    }
    // The home screen as the login leaves it: the first page, its loads done.
    HomePage *abrirHome() {
        auto *page =
            new HomePage({navigator, appState, syncRateLimit, helper(), clock,
                          // Called on the page's workers, several at once after quick reloads:
                          // it must touch no unguarded fixture state.
                          [this](qint64 idPessoa) { return consulta(idPessoa); },
                          [this] { RememberedPivraLoginService(preferences, clock).clear(); }, preferences,
                          [this]() -> std::unique_ptr<SyncRunner> {
                              if (fabricaRunner)
                                  return fabricaRunner();
                              return std::make_unique<ScriptedSyncRunner>(runs);
                          },
                          [this](QWidget *, const std::optional<QString> &login) {
                              relogins << login.value_or("(nenhum)");
                              return reloginAceito;
                          },
                          [this](const QUrl &url) {
                              abertos << url.toString();
                              return true;
                          },
                          &formularioPedido});
        navigator.push(page);
        esperarCarga(page);
        return page;
    }
    static void esperarCarga(HomePage *page) {
        QSignalSpy carregado(page, &HomePage::dadosCarregados);
        ASSERT_TRUE(carregado.wait(60000));
    }
    static QComboBox *selector(HomePage *page) { return page->findChild<QComboBox *>("lojaSelector"); }
    static QString rotulo(HomePage *page) { return page->findChild<ElidedLabel *>("lojaLabel")->fullText(); }
    static MenuCard *card(HomePage *page, const char *id) {
        return page->findChild<MenuCard *>(QString("menu_") + id);
    }
    static bool menuVisivel(HomePage *page) {
        return page->findChild<QWidget *>("menuGrid")->isVisibleTo(page);
    }
    static QString semAcesso(HomePage *page) {
        return page->findChild<QWidget *>("semAcessoCard")->isVisibleTo(page)
                   ? page->findChild<QLabel *>("semAcessoText")->text()
                   : QString();
    }
    qint64 pedido(qint64 idLoja, std::optional<qint64> idVendedor, const QString &status, bool sincronizado) {
        return helper().database()->insertRow("pedidos", {{"id_loja", idLoja},
                                                          {"id_vendedor", idVendedor.value_or(vendedor)},
                                                          {"id_cliente", cliente},
                                                          {"status", status},
                                                          {"sincronizado", sincronizado ? 1 : 0},
                                                          {"data_pedido", "2025-03-10T09:00:00.000"},
                                                          {"data_criacao", "2025-03-10T09:00:00.000"}});
    }

    InMemoryPreferenceStore preferences;
    ManualClock clock{agora()};
    AppStateProvider appState{preferences, helper(), clock};
    SyncRateLimitService rateLimitService{preferences, clock};
    SyncRateLimitProvider syncRateLimit{rateLimitService, preferences};
    QStackedWidget stack;
    Navigator navigator{&stack, nullptr};
    std::function<Resposta(qint64)> consulta = [](qint64) {
        return Resposta{filiais(R"([{"codigo": 7}])"), false};
    };
    std::shared_ptr<QList<ScriptedSyncRunner::Run>> runs = std::make_shared<QList<ScriptedSyncRunner::Run>>();
    std::function<std::unique_ptr<SyncRunner>()> fabricaRunner; // none: scripted runs
    QStringList relogins;
    bool reloginAceito = false;
    QStringList abertos;
    // The order list opens the real order form on this navigator.
    NavigatorOrderFormLauncher formularioPedido{navigator, appState, helper(), clock};
    qint64 centro = 0, norte = 0, sul = 0, vendedor = 0, cliente = 0;
};

// The home screen of a signed-in seller, with its sync button and what the message bar showed.
class HomeSyncFixture : public HomePageFixture {
public:
    void SetUp() override {
        HomePageFixture::SetUp();
        MessageBar::clearHistory();
        ScriptedSyncRunner::recusar = false;
        ScriptedSyncRunner::emAndamento = true;
        login();
        page = abrirHome();
    }
    QPushButton *botao() const { return page->findChild<QPushButton *>("syncButton"); }
    bool bannerVisivel() const { return page->findChild<QWidget *>("syncBanner")->isVisibleTo(page); }
    MessageBar::Shown ultimaMensagem() const {
        const QList<MessageBar::Shown> h = MessageBar::history();
        return h.isEmpty() ? MessageBar::Shown{} : h.last();
    }

    HomePage *page = nullptr;
};
