/*
 * Runs the order-logo settings page on a real LogoPedidoService, with an in-memory preference
 * store, a temporary documents folder and scripted dialog answers. Each test opens the page with
 * abrir(), queues an answer or sets a preference, clicks, and compares the stored preference, the
 * message history and the drawn pixels. The page finishes its work after the click returns, so the
 * tests wait on isBusy() and isLoading() before reading a result. One test holds the copy midway
 * through DocumentosRetidos, whose two semaphores pass control between the test and the thread
 * that looks up the folder.
 */
#include "screens/ConfigLogoPedidoPage.h"

#include "platform/DocumentsLocation.h"
#include "platform/InMemoryPreferenceStore.h"
#include "platform/ScriptedFileDialogs.h"
#include "services/LogoPedidoService.h"
#include "support/MessageHistory.h"
#include "support/Screenshots.h"
#include "widgets/Animations.h"
#include "widgets/BusyButton.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/MessageBar.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// A documents folder whose look-up waits until the test lets it go: the copy stays under way.
class DocumentosRetidos final : public DocumentsLocation {
public:
    explicit DocumentosRetidos(QString path)
        : fixo_(std::move(path)) {}
    // While reter is set, a call reports its arrival through entrou and then blocks on solta. Each
    // held call uses up one permit of solta, so the test has to release one for every call it lets
    // in.
    QString path() override {
        if (reter) {
            entrou.release();
            solta.acquire();
        }
        return fixo_.path();
    }
    // Does not wait even while reter is set, so a look-up through here cannot stall the page.
    QString existingPath() override { return fixo_.existingPath(); }
    // Atomic because the test's thread writes it while the thread running path() reads it.
    std::atomic<bool> reter = false;
    QSemaphore entrou;
    QSemaphore solta;

private:
    FixedDocumentsLocation fixo_;
};

// Encodes a flat 160 by 60 picture in memory. As it is one colour throughout, whichever pixel of
// the preview is sampled tells which picture is shown; JPEG is lossy, so callers check colour
// ranges and not exact values.
QByteArray imagem(const QColor &cor, const char *formato) {
    QImage image(160, 60, QImage::Format_RGB32);
    image.fill(cor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, formato);
    return bytes;
}

class ConfigLogoPedidoPageTest : public ::testing::Test {
protected:
    // The order of the members matters: documentos and copia take their paths from dir, logo is
    // built on preferencias and documentos, and page, declared after them, is destroyed before the
    // service it points to.
    QTemporaryDir dir;
    DocumentosRetidos documentos{dir.filePath("Documentos")};
    InMemoryPreferenceStore preferencias;
    LogoPedidoService logo{preferencias, documentos};
    std::shared_ptr<ScriptedFileDialogs> dialogs = std::make_shared<ScriptedFileDialogs>();
    std::unique_ptr<ConfigLogoPedidoPage> page;
    // The stored copy has this one name whatever the source was called: escolhida.jpg ends up here
    // as well, under a .png name.
    const QString copia = dir.filePath("Documentos/logo_pedido.png");

    void SetUp() override {
        // With animations off, pixels read right after a change are not those of a half-finished
        // transition. The message history is static and outlives a test, so it is emptied here.
        Animations::setEnabled(false);
        MessageBar::clearHistory();
    }

    // Returns void because ASSERT_TRUE needs that. The processEvents() after the wait handles what
    // is still queued when loading ends, before the test looks at the widgets.
    void abrir() {
        page = std::make_unique<ConfigLogoPedidoPage>(ConfigLogoPedidoPage::Services{&logo, dialogs});
        page->resize(480, 620);
        page->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isLoading(); }, 60000));
        QApplication::processEvents();
    }

    QString escrever(const QString &nome, const QByteArray &bytes) {
        const QString path = dir.filePath(nome);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    BusyButton *principal() { return page->findChild<BusyButton *>("btnSelecionarImagem"); }
    // Returns the visible card, or null when no logo is shown; hidden widgets of the same name are
    // passed over. It is looked up anew on each call, so no pointer is kept across a change of the
    // page.
    QWidget *cartaoLogo() {
        for (auto *card : page->findChildren<QWidget *>("logoCard"))
            if (card->isVisible())
                return card;
        return nullptr;
    }

    // The answer must be queued before the click, which is what makes the page ask for a file.
    // Both flags are awaited because a picture is first copied and then loaded for the preview.
    void escolher(const QString &path) {
        dialogs->answerOpenPath(path);
        principal()->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isBusy() && !page->isLoading(); }, 60000));
        QApplication::processEvents();
    }

    // Needs a visible card, as the result of cartaoLogo() is used unchecked.
    QColor centroDaImagem() {
        QWidget *preview = cartaoLogo()->findChild<QWidget *>("logoPreview");
        const QImage grab = preview->grab().toImage();
        return grab.pixelColor(grab.width() / 2, grab.height() / 2);
    }

    // The main button's fill in each look: the theme's strong colour, or a grey while busy.
    void principalPreenchido(const QList<Screenshots::Rendered> &shots, bool ocupado) {
        // hslSaturation() runs from 0 to 255, and below 60 counts as grey. Comparing the outcome
        // with ocupado checks both ways: a coloured fill fails when busy is expected, a grey one
        // when it is not.
        for (const auto &r : shots)
            EXPECT_EQ(Screenshots::fillOf(r, *page, *principal()).hslSaturation() < 60, ocupado) << r.dark;
    }

    // Gives an empty string when there is no message, since last() must not be called on an empty
    // list.
    QString ultima() const {
        return MessageBar::history().isEmpty() ? QString() : MessageBar::history().last().text;
    }
};

TEST_F(ConfigLogoPedidoPageTest, ChoosingAndReplacingTheLogo) {
    abrir();
    EXPECT_EQ(principal()->text(), "Selecionar imagem");
    EXPECT_EQ(cartaoLogo(), nullptr);
    principalPreenchido(Screenshots::renderLightAndDark(*page, "logo-pedidos-vazio"), false);
    EXPECT_THAT(Screenshots::shownTexts(*page), testing::Not(testing::Contains("Logo atual")));

    // The bytes are kept to compare with the stored file later. The colour has red 198 and green
    // 40, which the limits of 150 and 90 below leave room for.
    const QByteArray jpeg = imagem(QColor(0xC6, 0x28, 0x28), "JPEG");
    escolher(escrever("escolhida.jpg", jpeg));
    // ASSERT, not EXPECT: the next line indexes the list and needs an entry there.
    ASSERT_EQ(dialogs->openRequests().size(), 1);
    const OpenFileRequest pedido = dialogs->openRequests()[0];
    EXPECT_EQ(pedido.title, "Selecionar logo para pedidos (PDF)");
    ASSERT_EQ(pedido.filters.size(), 1);
    EXPECT_EQ(pedido.filters[0].extensions, (QStringList{"bmp", "gif", "jpeg", "jpg", "png", "webp"}));
    QFile gravada(copia);
    ASSERT_TRUE(gravada.open(QIODevice::ReadOnly));
    // The copy is byte for byte: JPEG data stays JPEG under the .png name, with no re-encoding.
    EXPECT_EQ(gravada.readAll(), jpeg);
    EXPECT_EQ(preferencias.getString(LogoPedidoService::kPreferencia), copia);
    EXPECT_EQ(ultima(), "Logo salva. Ela será exibida nos pedidos impressos e em PDF.");
    EXPECT_EQ(MessageHistory::last().background, MessageBar::successColor());
    EXPECT_EQ(principal()->text(), "Trocar imagem");
    ASSERT_NE(cartaoLogo(), nullptr);
    EXPECT_GT(centroDaImagem().red(), 150);
    const auto *previa = cartaoLogo()->findChild<QWidget *>("logoPreview");
    for (const auto &r : Screenshots::renderLightAndDark(*page, "logo-pedidos-com-imagem")) {
        const QColor logo = Screenshots::colourAt(r, *page, *previa, previa->rect().center());
        EXPECT_GT(logo.red(), 150) << "the chosen red picture, in both looks";
        EXPECT_LT(logo.green(), 90);
    }
    EXPECT_THAT(Screenshots::shownTexts(*page),
                testing::IsSupersetOf({"Logo atual", "Remover logo", "Trocar imagem"}));

    // Same stored name, new picture: the screen shows it at once.
    escolher(escrever("nova.png", imagem(QColor(0x15, 0x65, 0xC0), "PNG")));
    // The new picture has blue 192 and red 21. If the page still drew the old one, cached under
    // the unchanged path, red would be near 198 and both checks would fail.
    EXPECT_GT(centroDaImagem().blue(), 150);
    EXPECT_LT(centroDaImagem().red(), 60);
}

TEST_F(ConfigLogoPedidoPageTest, WhatTheDialogGivesBackDecides) {
    abrir();
    // Each row is one answer of the dialog and the message it must lead to. The "no path" row
    // carries bytes but an empty path, and is still refused; the "unreadable source" row names a
    // file that was not created in dir.
    const struct {
        const char *caso;
        ScriptedFileDialogs::OpenAnswer resposta;
        const char *mensagem; // none: nothing shown
        QColor cor;
    } casos[] = {
        {"cancelled", ScriptedFileDialogs::Cancel{}, nullptr, {}},
        {"no path", PickedFile{"foto.png", QString(), QByteArray("x")},
         "Não foi possível obter o caminho do arquivo.", MessageBar::warningColor()},
        {"unreadable source", PickedFile{"sumiu.png", dir.filePath("sumiu.png"), std::nullopt},
         "Erro ao salvar a imagem. Tente novamente.", MessageBar::errorColor()},
        {"dialog failure", FileDialogError("no_ui", "sem gerenciador de arquivos"),
         "Erro ao selecionar imagem: sem gerenciador de arquivos", MessageBar::errorColor()},
    };
    // All rows use the same page, so each one also shows that the main button still works after
    // the outcome before it. Clearing the history lets the size check count the messages of this
    // row alone.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        MessageBar::clearHistory();
        dialogs->answerOpen(c.resposta);
        principal()->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isBusy(); }, 60000));
        if (c.mensagem) {
            ASSERT_EQ(MessageBar::history().size(), 1);
            EXPECT_EQ(ultima(), QString::fromUtf8(c.mensagem));
            EXPECT_EQ(MessageHistory::last().background, c.cor);
        } else {
            EXPECT_TRUE(MessageBar::history().isEmpty());
        }
        // The preference must be absent, not merely empty, after every one of these outcomes.
        EXPECT_EQ(preferencias.getString(LogoPedidoService::kPreferencia), std::nullopt);
        EXPECT_EQ(cartaoLogo(), nullptr);
    }
}

TEST_F(ConfigLogoPedidoPageTest, RemovingALogoWhoseFileIsGone) {
    // The preference is set before the page opens and no file is written at that path, so the page
    // finds a logo configured but has no picture to load.
    preferencias.setString(LogoPedidoService::kPreferencia, copia);
    abrir();
    ASSERT_NE(cartaoLogo(), nullptr);
    EXPECT_EQ(principal()->text(), "Trocar imagem");
    const auto *previa = cartaoLogo()->findChild<QWidget *>("logoPreview");
    for (const auto &r : Screenshots::renderLightAndDark(*page, "logo-pedidos-quebrada")) {
        // No picture to show: the preview is its own plain fill around the broken-image mark.
        const QColor canto = Screenshots::colourAt(r, *page, *previa, {8, 8});
        // The two points lie 8 pixels in from opposite corners: the last column is width - 1, so
        // width - 9 mirrors 8. Equal colours there mean one plain fill.
        EXPECT_EQ(canto,
                  Screenshots::colourAt(r, *page, *previa, {previa->width() - 9, previa->height() - 9}));
        // The card near its top edge has another colour, so the fill belongs to the preview and is
        // not the card showing through.
        EXPECT_NE(canto, Screenshots::colourAt(r, *page, *cartaoLogo(), {cartaoLogo()->width() / 2, 6}));
    }
    EXPECT_THAT(Screenshots::shownTexts(*page), testing::IsSupersetOf({"Logo atual", "Remover logo"}));

    // Clicks the remove button and answers the question. The dialog can be looked up straight
    // after click(), so opening it does not block; the wait then covers the removal itself.
    const auto confirmar = [this](bool sim) {
        cartaoLogo()->findChild<QPushButton *>("btnRemoverLogo")->click();
        ConfirmDialog *dialog = page->findChild<ConfirmDialog *>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Remover logo");
        (sim ? dialog->confirmButton() : dialog->cancelButton())->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isBusy(); }, 60000));
        QApplication::processEvents();
    };
    // Refusing comes first because it must leave preference and messages untouched, which gives
    // the second call the same starting state.
    confirmar(false);
    EXPECT_EQ(preferencias.getString(LogoPedidoService::kPreferencia), copia);
    EXPECT_TRUE(MessageBar::history().isEmpty());

    confirmar(true);
    // Removal clears the preference although there is no file to delete.
    EXPECT_EQ(preferencias.getString(LogoPedidoService::kPreferencia), std::nullopt);
    EXPECT_EQ(ultima(), "Logo removida.");
    EXPECT_EQ(MessageHistory::last().background, MessageBar::warningColor());
    EXPECT_EQ(cartaoLogo(), nullptr);
    EXPECT_EQ(principal()->text(), "Selecionar imagem");
}

TEST_F(ConfigLogoPedidoPageTest, ButtonsWaitWhileTheCopyRuns) {
    abrir();
    // Set after abrir(), so the first load is not held, and before the click, so the copy is.
    documentos.reter = true;
    dialogs->answerOpenPath(escrever("escolhida.png", imagem(Qt::darkGreen, "PNG")));
    principal()->click();
    // Blocks the test's own thread until the look-up has begun on another one. From here the copy
    // is certain to be under way, and it stays so until solta is released.
    ASSERT_TRUE(documentos.entrou.tryAcquire(1, 5000));
    EXPECT_TRUE(page->isBusy());
    EXPECT_FALSE(principal()->isEnabled());
    // A second click while busy asks nothing.
    principal()->click();
    EXPECT_EQ(dialogs->openRequests().size(), 1);
    principalPreenchido(Screenshots::renderLightAndDark(*page, "logo-pedidos-ocupada"), true);
    EXPECT_THAT(Screenshots::shownTexts(*page), testing::Not(testing::Contains("Selecionar imagem")));
    // The flag is cleared before the release: a single permit is given, so a later path() call
    // that still saw reter set would wait for good.
    documentos.reter = false;
    documentos.solta.release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isBusy() && !page->isLoading(); }, 60000));
    EXPECT_TRUE(principal()->isEnabled());
}

} // namespace
