/*
 * Checks position requests against a scripted source, then runs the platform's own provider in a
 * probe process. `pedir` sends one request and gathers both outcomes in a `Respostas`, where
 * `total()` counts answers of either kind. Tests then run the event loop and call `esvaziar`,
 * after which `script.vivas` has to be zero: a finished or abandoned request leaves no source
 * behind. The script can change after the provider is built, and the next call follows the change.
 */
#include "platform/QtPositionProvider.h"
#include "support/position/ScriptedGeoSource.h"

#include <QCoreApplication>
#include <QEvent>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The callbacks fill it by reference, so it must outlive a pending request. A reading followed by
// a failure gives `total()` 2, so a double answer shows even when its kinds differ.
struct Respostas {
    QList<PositionProvider::Posicao> lidas;
    QStringList falhas;
    int total() const { return static_cast<int>(lidas.size() + falhas.size()); }
};

void pedir(PositionProvider &provider, QObject *contexto, Respostas &r,
           std::chrono::milliseconds limite = 10s) {
    provider.pedirPosicao(
        limite, contexto, [&r](const PositionProvider::Posicao &p) { r.lidas << p; },
        [&r](const QString &t) { r.falhas << t; });
}

// Outside a running event loop, `processEvents` does not carry out a `deleteLater`, so the
// deferred deletions are sent explicitly; the null receiver means those of all objects. Without
// this, `script.vivas` could still count a source already given up.
void esvaziar() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(QtPositionProviderTest, NoSourceOrNoMethodIsAServiceSwitchedOff) {
    GeoSourceScript script;
    QtPositionProvider provider(script.fonte());
    EXPECT_TRUE(provider.servicoAtivo());
    EXPECT_EQ(provider.verificarPermissao(), PositionProvider::Permissao::concedida);
    EXPECT_EQ(provider.solicitarPermissao(), PositionProvider::Permissao::concedida);
    script.semMetodos = true;
    EXPECT_FALSE(provider.servicoAtivo());
    script.existe = false;
    EXPECT_FALSE(provider.servicoAtivo());

    // Asked anyway: a failure, from the event loop.
    QObject contexto;
    Respostas r;
    pedir(provider, &contexto, r);
    // Still zero straight after the call: the failure must not arrive from inside `pedirPosicao`,
    // before the caller has finished its own work.
    EXPECT_EQ(r.total(), 0);
    esvaziar();
    EXPECT_EQ(r.falhas, QStringList{"nenhum serviço de localização disponível"});
    EXPECT_EQ(script.vivas, 0);
}

TEST(QtPositionProviderTest, OneAnswerPerReadingAndTheSourceGoes) {
    using R = GeoSourceScript::Resposta;
    const struct {
        const char *caso;
        R resposta;
        bool ja;
        QString falha; // empty: read
    } casos[] = {
        {"position", R::posicao, false, {}},
        {"position at once", R::posicao, true, {}},
        {"invalid position", R::posicaoInvalida, false, "posição inválida"},
        {"access refused", R::erroAcesso, false, "o sistema negou o acesso à localização"},
        {"access refused at once", R::erroAcesso, true, "o sistema negou o acesso à localização"},
        {"the source's time-out", R::tempoEsgotado, false, "tempo esgotado sem uma posição"},
        {"a source that never answers", R::silencio, false, "tempo esgotado sem uma posição"},
    };
    for (const auto &c : casos) {
        GeoSourceScript script;
        script.resposta = c.resposta;
        script.responderJa = c.ja;
        // Even added together, these 50 ms and the request's 100 ms make 150 ms, less than the 200
        // ms waited below, so a second answer from a late timer would be counted.
        QtPositionProvider provider(script.fonte(), 50ms);
        QObject contexto;
        Respostas r;
        pedir(provider, &contexto, r, 100ms);
        QTRY_COMPARE_WITH_TIMEOUT(r.total(), 1, 60000);
        // The caller's limit must also reach the source, in milliseconds.
        EXPECT_EQ(script.ultimoTimeout, 100) << c.caso;
        EXPECT_TRUE(script.satelitePreferido) << c.caso << ": high accuracy";
        if (c.falha.isEmpty()) {
            ASSERT_EQ(r.lidas.size(), 1) << c.caso;
            // Both coordinates are exact in binary, so plain equality is enough.
            EXPECT_EQ(r.lidas.first().latitude, -23.5) << c.caso;
            EXPECT_EQ(r.lidas.first().longitude, -46.25) << c.caso;
        } else {
            EXPECT_EQ(r.falhas, QStringList{c.falha}) << c.caso;
        }
        QTest::qWait(200); // past our own limit too
        esvaziar();
        EXPECT_EQ(r.total(), 1) << c.caso << ": one answer only";
        EXPECT_EQ(script.vivas, 0) << c.caso;
    }
}

TEST(QtPositionProviderTest, AnAnswerForAContextThatIsGoneIsDropped) {
    GeoSourceScript script;
    QtPositionProvider provider(script.fonte(), 50ms);
    Respostas r;
    auto contexto = std::make_unique<QObject>();
    pedir(provider, contexto.get(), r, 100ms);
    // Destroyed before the event loop runs, while the request is still pending. `r` lives on, so
    // an answer delivered by mistake would be counted.
    contexto.reset();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            esvaziar();
            return script.vivas == 0;
        },
        60000))
        << "the source still goes";
    EXPECT_EQ(r.total(), 0);

    // With no answer to end the request, only the time limit can release the source.
    script.resposta = GeoSourceScript::Resposta::silencio;
    contexto = std::make_unique<QObject>();
    pedir(provider, contexto.get(), r, 100ms);
    contexto.reset();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            esvaziar();
            return script.vivas == 0;
        },
        60000))
        << "a silent source is given up all the same";
    EXPECT_EQ(r.total(), 0);
}

// The real provider in a process of its own: without any position plugin the service is off and a
// reading fails at once; with the plugins this machine has, a reading is answered in time.
TEST(QtPositionProviderTest, ThePlatformProviderNeverHangs) {
    const struct {
        const char *modo;
        bool desligado;
    } casos[] = {{"sem-plugins", true}, {"plataforma", false}};
    for (const auto &c : casos) {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral(TARNELO_TEST_BINARY_DIR "/position_probe"), {c.modo});
        // This is the check for hanging: a probe still running after 20 s makes the wait return
        // false.
        ASSERT_TRUE(probe.waitForFinished(20000)) << c.modo;
        const QString saida = QString::fromUtf8(probe.readAll());
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << c.modo << ": " << saida.toStdString();
        EXPECT_EQ(probe.exitCode(), 0) << c.modo << ": " << saida.toStdString();
        // With the machine's own plugins either outcome is acceptable, so that case checks only
        // how the probe ended.
        if (c.desligado) {
            EXPECT_TRUE(saida.startsWith("ativo=0\n")) << saida.toStdString();
            // Not the reading's time-out: no source was there to wait for.
            EXPECT_TRUE(saida.contains("falhou: nenhum serviço de localização disponível"))
                << saida.toStdString();
        }
    }
}

} // namespace
