#include "widgets/MessageBar.h"

#include "support/MessageHistory.h"
#include "support/Screenshots.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

class MessageBarTest : public testing::Test {
protected:
    void SetUp() override {
        MessageBar::clearHistory();
        window.resize(480, 320);
        window.show();
        page = new QWidget(&window);
    }

    QWidget window;
    QWidget *page = nullptr;
};

TEST_F(MessageBarTest, ShowsPlainTextOverTheWindowAndReplacesTheLastMessage) {
    MessageBar::error(page, "<b>x</b> falhou");
    MessageBar *bar = MessageBar::current(page);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), &window) << "the bar belongs to the window, not the page";
    EXPECT_EQ(bar->findChild<QLabel *>("messageBarText")->textFormat(), Qt::PlainText);
    EXPECT_EQ(bar->text(), "<b>x</b> falhou");
    EXPECT_EQ(bar->background(), MessageBar::errorColor());
    EXPECT_EQ(bar->durationMs(), MessageBar::kDefaultDurationMs);
    EXPECT_LE(bar->geometry().bottom(), window.height());

    MessageBar::success(page, "Salvo", 2000);
    QCoreApplication::processEvents();
    EXPECT_EQ(MessageBar::current(page)->text(), "Salvo");
    EXPECT_EQ(window.findChildren<MessageBar *>("messageBar").size(), 1);

    ASSERT_EQ(MessageBar::history().size(), 2);
    EXPECT_EQ(MessageHistory::last().text, "Salvo");
    EXPECT_EQ(MessageHistory::last().durationMs, 2000);
}

// A message of several lines (a run naming the records the server refused) shows whole, inside
// the window, whatever the window's width.
TEST_F(MessageBarTest, ALongMessageShowsWholeInsideTheWindow) {
    const QString texto = QString("Sincronização com recusas. O servidor recusou 3 registros. ").repeated(6);
    for (const int largura : {480, 1366}) {
        SCOPED_TRACE(largura);
        window.resize(largura, 768);
        window.setStyleSheet(QString());
        MessageBar::warning(page, texto);
        const MessageBar *bar = MessageBar::current(page);
        const QLabel *label = bar->findChild<QLabel *>("messageBarText");
        // Also once a new look has changed the text's font while the bar shows.
        for (const char *look : {"", "QLabel { font-size: 22px; }"}) {
            SCOPED_TRACE(look);
            window.setStyleSheet(look);
            QCoreApplication::processEvents();
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            EXPECT_TRUE(window.rect().contains(bar->geometry())) << bar->geometry().bottom();
            EXPECT_TRUE(bar->rect().contains(label->geometry()));
        }
    }
    window.setStyleSheet(QString());
}

TEST_F(MessageBarTest, GoesAwayAfterItsDurationAndOutlivesThePage) {
    MessageBar::warning(page, "Aviso", 30);
    delete page;
    ASSERT_NE(MessageBar::current(&window), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return MessageBar::current(&window) == nullptr; }, 60000));
    EXPECT_EQ(MessageHistory::last().background, MessageBar::warningColor());
}

// A reason the user must not miss: no time ends it, nor a key or click in another window;
// the user's next key or click in its own window does.
TEST_F(MessageBarTest, ABarUntilTheNextActionGoesAtAKeyOrClickInItsWindow) {
    QWidget outra;
    outra.show();
    auto *campo = new QLineEdit(page); // takes the keys and clicks itself
    campo->show();
    const struct {
        const char *acao;
        std::function<void(QWidget &)> fazer;
    } cases[] = {{"key", [](QWidget &w) { QTest::keyClick(&w, Qt::Key_A); }},
                 {"click", [](QWidget &w) { QTest::mouseClick(&w, Qt::LeftButton); }}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.acao);
        MessageBar *bar = MessageBar::error(page, "Sem conexão", MessageBar::kUntilNextAction);
        QTest::qWait(50);
        c.fazer(outra);
        QTest::mouseMove(page);
        EXPECT_EQ(MessageBar::current(page), bar);
        c.fazer(*campo);
        EXPECT_EQ(MessageBar::current(page), nullptr);
    }
}

TEST_F(MessageBarTest, ActionRunsOnceAndClosesTheBar) {
    int runs = 0;
    MessageBar::show(page, "PDF salvo", MessageBar::successColor(), 4000, "Abrir", [&] { ++runs; });
    MessageBar *bar = MessageBar::current(page);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->actionText(), "Abrir");
    bar->findChild<QPushButton *>("messageBarAction")->click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(MessageBar::current(page), nullptr);
}

// The screen tests' pictures show a message whatever time drawing them takes on a busy machine:
// its time stands still while they are taken, and runs on afterwards.
TEST_F(MessageBarTest, PicturesTakenSlowlyStillShowTheMessage) {
    MessageBar::warning(page, "Sincronização incompleta", 300);
    QList<bool> mostrada;
    Screenshots::renderLightAndDark(window, "message-bar-held", [&](bool) {
        QThread::msleep(400); // each look drawn later than the message lasts
        QCoreApplication::processEvents();
        const std::vector<std::string> textos = Screenshots::shownTexts(window);
        mostrada << (std::find(textos.cbegin(), textos.cend(), "Sincronização incompleta") != textos.cend());
    });
    EXPECT_EQ(mostrada, QList<bool>({true, true})) << "light, dark";
    ASSERT_NE(MessageBar::current(page), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return MessageBar::current(page) == nullptr; }, 60000))
        << "its time runs on once the pictures are taken";
}

TEST_F(MessageBarTest, RendersInLightAndDark) {
    const QString dir = qEnvironmentVariable("TARNELO_SCREENSHOT_DIR");
    MessageBar::show(page, "Cliente salvo com sucesso!", MessageBar::successColor(), 4000, "Abrir", [] {});
    const QImage image = window.grab().toImage();
    const QRect bar = MessageBar::current(page)->geometry();
    EXPECT_EQ(image.pixelColor(bar.center().x(), bar.top() + 3), MessageBar::successColor());
    if (!dir.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(dir).filePath("message-bar.png")));
    }
}

} // namespace
