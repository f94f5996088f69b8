#include "support/TestEnvironment.h"

#include "database/DatabaseHelper.h"
#include "modules/route/controllers/ExecuteRouteController.h"
#include "modules/sync/services/SyncEstoqueApi.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "platform/AppPaths.h"
#include "platform/DurableFiles.h"
#include "platform/HttpClient.h"
#include "platform/InMemorySecureStore.h"
#include "platform/PreferenceStore.h"
#include "services/DrevantApiService.h"
#include "shared/theme/AppTheme.h"
#include "utils/ThreadCalls.h"
#include "widgets/MessageBar.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QSet>
#include <QStyle>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <optional>

namespace {

// Waits for the pool while this thread goes on answering the workers that call back to it
// (callOnThreadOf), which plain waiting would deadlock.
void drain(QThreadPool &pool) {
    while (!pool.waitForDone(10))
        QCoreApplication::processEvents();
}

// The look of the application before any test themed it: Qt's own style and palette, no style
// sheet.
struct ThemeState {
    AppTheme::Theme current;
    QString style;
    QPalette palette;
    QString styleSheet;
};

class TestIsolation : public testing::EmptyTestEventListener {
public:
    TestIsolation()
        : poolThreads_(QThreadPool::globalInstance()->maxThreadCount()) {
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            theme_ = ThemeState{AppTheme::current(), QApplication::style()->name(), QApplication::palette(),
                                app->styleSheet()};
    }

    void OnTestStart(const testing::TestInfo &) override {
        dataDir_ = std::make_unique<QTemporaryDir>();
        qputenv("TARNELO_DATA_DIR", dataDir_->path().toUtf8());
        SecureStore::setInstance(std::make_shared<InMemorySecureStore>());
        const QObjectList children = QCoreApplication::instance()->children();
        applicationChildren_ = QSet<QObject *>(children.begin(), children.end());
    }

    void OnTestEnd(const testing::TestInfo &) override {
        finishBackgroundWork();
        deleteTimersLeftOnTheApplication();
        closeWindows();
        resetProcessWideObjects();
        restoreTheme();
        qunsetenv("TARNELO_DATA_DIR");
        dataDir_.reset();
    }

private:
    void finishBackgroundWork() {
        drain(*QThreadPool::globalInstance());
        drain(longWorkPool());
        ExecuteRouteController::aguardarGravacoes();
        QThreadPool::globalInstance()->setMaxThreadCount(poolThreads_);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A timer a test parented to the application object (a poller waiting for a dialog) would
    // otherwise go on acting in later tests.
    void deleteTimersLeftOnTheApplication() {
        QList<QPointer<QTimer>> added;
        for (QObject *child : QCoreApplication::instance()->children())
            if (auto *timer = qobject_cast<QTimer *>(child); timer && !applicationChildren_.contains(child))
                added.append(timer);
        for (const QPointer<QTimer> &timer : added)
            delete timer.data();
    }

    static void closeWindows() {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        QList<QPointer<QWidget>> windows;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (!window->parentWidget())
                windows.append(window);
        for (const QPointer<QWidget> &window : windows)
            delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void resetProcessWideObjects() {
        SyncRateLimitService &rateLimit = SyncRateLimitService::instance();
        if (rateLimit.hasPendingRerun())
            rateLimit.cancelScheduledRetry();
        DrevantApiService &api = DrevantApiService::instance();
        api.setAuthService(nullptr);
        api.setTimeouts({});
        api.setAccessToken(std::nullopt);
        api.setRefreshToken(std::nullopt);
        api.setTokensCarregados(false);
        ExecuteRouteController::setGanchoGravacaoParaTeste({});
        SyncEstoqueApi::setGanchoAoGravarPaginaParaTeste({});
        DurableFiles::setReplaceStepHook({});
        MessageBar::clearHistory();

        DatabaseHelper::instance().setLifecycle(DatabaseLifecycle::standard()); // closes the connection too
        PreferenceStore::setInstance(nullptr);
        SecureStore::setInstance(nullptr);
        HttpClient::setInstance(nullptr);
    }

    void restoreTheme() const {
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        if (!app || !theme_)
            return;
        if (QApplication::style()->name() != theme_->style)
            QApplication::setStyle(theme_->style);
        if (AppTheme::current().styleSheet != theme_->current.styleSheet)
            AppTheme::apply(*app, theme_->current);
        if (QApplication::palette() != theme_->palette)
            QApplication::setPalette(theme_->palette);
        if (app->styleSheet() != theme_->styleSheet)
            app->setStyleSheet(theme_->styleSheet);
    }

    const int poolThreads_;
    std::optional<ThemeState> theme_;
    std::unique_ptr<QTemporaryDir> dataDir_;
    QSet<QObject *> applicationChildren_;
};

} // namespace

void TestEnvironment::prepareProcess() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    // Qt keeps its own settings (a file dialog's history, for one) in the user's configuration
    // folder; the tests' go to a folder of the process's own, removed when it ends.
    static QTemporaryDir configuracao;
    qputenv("XDG_CONFIG_HOME", configuracao.path().toUtf8());
    // Qt makes a runtime folder in the temporary folder when the session names none; the tests'
    // (and the programs they start) is the process's own too.
    static QTemporaryDir execucao;
    qputenv("XDG_RUNTIME_DIR", execucao.path().toUtf8());
}

void TestEnvironment::install() {
    AppPaths::setApplicationIdentity();
    testing::UnitTest::GetInstance()->listeners().Append(new TestIsolation);
}
