// A seller on a route opens the day's run all day long, and leaving its screen saves the run again
// with a new time of last change. A restore of a backup that holds that very run must not take the
// run for work it would leave behind: each restore of the same backup warns of nothing and the
// copies restores keep do not pile up.

#include "modules/route/screens/ExecuteRoutePage.h"

#include "platform/InMemoryPreferenceStore.h"
#include "platform/RecordingUrlOpener.h"
#include "platform/ScriptedFileDialogs.h"
#include "services/BackupRestoreService.h"

#include "support/route/RotaSeed.h"
#include "support/route/ScriptedExecuteRouteDialogs.h"
#include "support/route/ScriptedOrderFormLauncher.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

const QDate kHoje(2025, 3, 5);

class ExecuteRouteRestoreTest : public testing::Test {
protected:
    ~ExecuteRouteRestoreTest() override {
        for (const QString &kept : service.copiasAnteriores().all())
            service.copiasAnteriores().remove(kept);
    }

    // Opens the run's screen, waits for it to show the run, and leaves it.
    void abrirESair(qint64 idRota) {
        {
            ExecuteRoutePage pagina(*seed.helper().getRota(idRota), seed.helper(), *seed.state, clock, opener,
                                    formulario, &dialogs);
            pagina.show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !pagina.controller().carregando(); }, 60000));
            ASSERT_EQ(pagina.controller().indiceAtual(), 1) << "resumed where the run stood";
        }
        for (int i = 0; i < 3; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            ExecuteRouteController::aguardarGravacoes();
            QCoreApplication::processEvents();
        }
    }
    QString ultimaAtualizacao() {
        return seed.helper()
            .database()
            ->scalar("SELECT data_ultima_atualizacao FROM rota_execucao")
            .toString();
    }

    RotaSeed seed;
    ManualClock clock{QDateTime(kHoje, QTime(10, 0))};
    RecordingUrlOpener opener;
    ScriptedExecuteRouteDialogs dialogs;
    ScriptedOrderFormLauncher formulario;
    InMemoryPreferenceStore preferences;
    BackupRestoreService service{seed.helper(), preferences, clock};
    ScriptedFileDialogs fileDialogs;
    QTemporaryDir dir;
};

// Today's run of a route of two clients, the first visited without an order (with its reason),
// saved in a backup. Four times: the run's screen is opened and left, which saves the run with the
// time of that moment, then the backup is restored. The run differs from the backup's only in that
// time: nothing is named as left behind, and one copy stays, the latest.
TEST_F(ExecuteRouteRestoreTest, ARunOpenedBeforeEachRestoreIsNotWorkLeftBehind) {
    const qint64 a = seed.cliente("A");
    const qint64 b = seed.cliente("B");
    const qint64 rota = seed.rota("Rota Centro", {a, b});
    const qint64 execucao = seed.execucao(rota, kHoje, 1);
    seed.status(execucao, a, "sem_pedido", QStringLiteral("Fechado"));
    seed.db.reset(); // the restores replace the file: the helper's connection is the one to use
    fileDialogs.answerSave(QDir(dir.path()).filePath("rota"));
    ASSERT_EQ(service.salvarBackup(fileDialogs).value("success"), true);
    const QString backup = QDir(dir.path()).filePath("rota.db");

    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        clock.advanceSecs(600);
        const QString antes = ultimaAtualizacao();
        abrirESair(rota);
        ASSERT_NE(ultimaAtualizacao(), antes) << "leaving the screen saved the run";

        EXPECT_EQ(service.avisoDadosNaoEnviados(backup), "");
        const QVariantMap result = service.restaurarBackup(backup);
        ASSERT_EQ(result.value("success"), true) << result.value("message").toString().toStdString();
        EXPECT_EQ(service.copiasAnteriores().all(), QStringList{result.value("copiaAnterior").toString()});
        for (const RestoreKeptCopies::Copia &copia : service.lerCopiasAnteriores())
            EXPECT_EQ(copia.conteudo, DadosNaoEnviados{}) << copia.path.toStdString();
    }
}

} // namespace
