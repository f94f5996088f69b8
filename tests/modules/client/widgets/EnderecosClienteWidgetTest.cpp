/*
 * Runs the client address section inside a real window on a freshly reset local database and
 * checks what it shows against what it passes to its callback. A test seeds address types, lets
 * the fixture build a section and wait for the types to load, then drives buttons, combos and
 * fields by object name. Each list the section passes on is appended to one shared record, so a
 * test reads the last entry for the current state and the number of entries to see whether
 * anything was passed on at all. Types must be seeded before the section is built, because loading
 * starts with it and the builder returns only after the wait. Two tests also check rendering in
 * both themes and how the card area follows the window height.
 */
#include "modules/client/widgets/EnderecosClienteWidget.h"
#include "database/DatabaseHelper.h"
#include "modules/client/services/EnderecosRegras.h"
#include "modules/client/services/UfService.h"
#include "modules/client/widgets/EnderecoCardWidget.h"
#include "providers/ThemeProvider.h"
#include "shared/theme/AppTheme.h"
#include "support/MessageHistory.h"
#include "support/Screenshots.h"
#include "widgets/MessageBar.h"
#include "widgets/PagedCardView.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Fixture with one window per test. Several tests build sections one after another in it, deleting
// the previous one first so that the next has the layout to itself.
class EnderecosClienteWidgetTest : public testing::Test {
protected:
    void SetUp() override {
        // A fixed style and theme keep the heights and colours measured below independent of the
        // desktop the tests run on.
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        AppTheme::apply(
            *qApp, AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary));
        // The reset comes before the handle is taken, so that `db` refers to the database the test
        // will use.
        DatabaseHelper::instance().resetLocalDatabase();
        db = DatabaseHelper::instance().database();
        // The message history is static and outlives a test; without this, a message from an
        // earlier test could satisfy a check on the last one.
        MessageBar::clearHistory();
        window.resize(520, 1000);
        // Has to exist before secao() is called, which adds the section through window.layout()
        // without a null check.
        window.setLayout(new QHBoxLayout);
    }

    // Inserts one type with situation "A". The id doubles as the type code, so tipo(9, 2, ...) has
    // id 9 and code 9 in branch 2.
    void tipo(qint64 id, qint64 codFilial, const QString &desc) {
        DatabaseHelper::instance().insertTipoEndereco({.idTipoEnd = id,
                                                       .codFilial = codFilial,
                                                       .codTipoEnd = id,
                                                       .descEndereco = desc,
                                                       .situacao = "A"});
    }
    // Ids follow the order in which the tests expect new addresses to take their types: the
    // default first, then ENTREGA, then FATURAMENTO.
    void tiposDaFilial1() {
        tipo(1, 1, "PADRÃO");
        tipo(2, 1, "ENTREGA");
        tipo(3, 1, "FATURAMENTO");
    }

    // A section in the window with its types loaded, recording what it hands on.
    EnderecosClienteWidget *secao(std::optional<QList<EnderecoCliente>> enderecos = std::nullopt,
                                  qint64 codFilial = 1) {
        // The callback stores a copy of each list, so later edits in the section do not change
        // what was recorded. With no addresses given, the section starts as for a new client.
        auto *s = new EnderecosClienteWidget(
            std::nullopt, codFilial, enderecos, [this](const QList<EnderecoCliente> &l) { handed.append(l); },
            &window,
            EnderecoCardWidget::Dependencias{
                .database = &DatabaseHelper::instance(), .ufService = &ufs, .cepBaseUrl = {}});
        window.layout()->addWidget(s);
        window.show();
        // The spy is attached after the section is built and shown, so this relies on the types
        // arriving later, through the event loop. A signal emitted during construction would be
        // missed and the wait would run out.
        QSignalSpy carregou(s, &EnderecosClienteWidget::tiposCarregados);
        // EXPECT rather than ASSERT, since an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(carregou.wait(60000));
        return s;
    }

    // Finds a child at any depth and reports a missing one by name. The cards repeat the same
    // object names, so a field of one card must be looked up with that card as parent; starting
    // from the section would give the first match.
    template <typename T> static T *in(QWidget *parent, const char *name) {
        T *widget = parent->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // QAbstractButton::click() does nothing on a disabled button, so a click without effect may
    // mean either a refusal or a disabled state.
    static void clicar(QWidget *parent, const char *name) { in<QToolButton>(parent, name)->click(); }
    // Asks whether the widget would be visible within its window, which does not depend on the
    // window itself being on screen.
    static bool mostra(QWidget *widget) { return widget->isVisibleTo(widget->window()); }
    // "type:P" per address, P for the default one.
    static QStringList resumo(const QList<EnderecoCliente> &lista) {
        QStringList linhas;
        for (const EnderecoCliente &e : lista)
            linhas << e.descTipoEndereco.value_or("-") + (e.padrao ? ":P" : "");
        return linhas;
    }
    // Gives an empty text when the counter is hidden, so that comparing with "" checks for absent
    // navigation, whatever text the hidden label still holds.
    static QString contador(QWidget *s) {
        QLabel *label = in<QLabel>(s, "pageCounter");
        return mostra(label) ? label->text() : QString();
    }
    QStringList mensagens() const {
        QStringList texts;
        for (const MessageBar::Shown &shown : MessageBar::history())
            texts << shown.text;
        return texts;
    }

    QWidget window;
    std::shared_ptr<Database> db;
    UfService ufs{DatabaseHelper::instance()};
    // Lists in order of arrival. Tests clear it or note its size before a step that must pass
    // nothing on.
    QList<QList<EnderecoCliente>> handed;
};

// An address of an existing client, 9, as opposed to the 0 a new client's address carries. Fields
// not set here keep their defaults.
EnderecoCliente endereco(std::optional<qint64> idTipo, const QString &desc, bool padrao, const QString &rua) {
    EnderecoCliente e;
    e.idCliente = 9;
    e.idTipoEnd = idTipo;
    e.descTipoEndereco = desc;
    e.padrao = padrao;
    e.endereco = rua;
    return e;
}

TEST_F(EnderecosClienteWidgetTest, ANewClientGetsItsDefaultAddressAndAddsUpToTheTypes) {
    tiposDaFilial1();
    // A type of another branch, which must not raise the limit: with it counted, a fourth address
    // would be accepted below.
    tipo(9, 2, "OUTRA FILIAL");
    // SQLite's total_changes() counts the rows changed on this connection since it opened. It is
    // read after the seeding, so the same number at the end means the section changed no row
    // through it.
    const qint64 antes = db->scalar("SELECT total_changes()").toLongLong();
    EnderecosClienteWidget *s = secao();
    // The default address is passed on without any user action, so the form has it even if the
    // section is never touched.
    ASSERT_FALSE(handed.isEmpty());
    EXPECT_EQ(resumo(handed.last()), QStringList{"PADRÃO:P"});
    EXPECT_EQ(handed.last().first().idCliente, 0);
    EXPECT_EQ(handed.last().first().idTipoEnd, 1);
    EXPECT_EQ(contador(s), "") << "no navigation for one address";
    // A sole address cannot be removed, which keeps at least one in the list.
    EXPECT_FALSE(mostra(in<QToolButton>(s->card(0), "removerButton")));

    clicar(s, "adicionarButton");
    EXPECT_EQ(resumo(handed.last()), (QStringList{"PADRÃO:P", "ENTREGA"}));
    EXPECT_EQ(contador(s), "2 de 2");
    clicar(s, "adicionarButton");
    EXPECT_EQ(resumo(handed.last()), (QStringList{"PADRÃO:P", "ENTREGA", "FATURAMENTO"}));
    EXPECT_EQ(contador(s), "3 de 3");
    EXPECT_TRUE(mostra(in<QToolButton>(s->card(2), "removerButton")));
    // Noted before the refused click, since a refusal must show a warning and leave both the list
    // and the record alone.
    const qsizetype vezes = handed.size();
    clicar(s, "adicionarButton");
    EXPECT_EQ(handed.size(), vezes) << "the fourth is refused";
    EXPECT_EQ(s->enderecos().size(), 3);
    ASSERT_FALSE(MessageBar::history().isEmpty());
    EXPECT_EQ(MessageHistory::last().text, "Limite de endereços atingido para os tipos disponíveis.");
    EXPECT_EQ(MessageHistory::last().background, MessageBar::warningColor());
    EXPECT_EQ(db->scalar("SELECT total_changes()").toLongLong(), antes) << "the section writes nothing";
}

TEST_F(EnderecosClienteWidgetTest, WhereTheTypesComeFrom) {
    {
        EnderecosClienteWidget *s = secao();
        EXPECT_EQ(s->enderecos().first().descTipoEndereco, "PADRÃO") << "the built-in default without types";
        // The built-in default has a description but no id, because no row stands behind it.
        EXPECT_EQ(s->enderecos().first().idTipoEnd, std::nullopt);
        // Without types the limit is not what refuses the second address, so the message asks for
        // a synchronisation instead.
        clicar(s, "adicionarButton");
        EXPECT_EQ(s->enderecos().size(), 1);
        EXPECT_EQ(MessageHistory::last().text,
                  "Tipos de endereço não sincronizados. Faça uma sincronização para habilitar.");
        delete s;
    }
    {
        // Seeded for branch 2 only, while the section asks for branch 1. The default address takes
        // PRINCIPAL, not ENTREGA, although ENTREGA was inserted first.
        tipo(5, 2, "ENTREGA");
        tipo(4, 2, "PRINCIPAL");
        EnderecosClienteWidget *s = secao(std::nullopt, 1);
        EXPECT_EQ(s->tiposEndereco().size(), 2) << "another branch's types when the branch has none";
        EXPECT_EQ(resumo(s->enderecos()), QStringList{"PRINCIPAL:P"});
        delete s;
    }
    {
        // Makes the load query fail. The next test starts from a reset database again.
        db->execute("DROP TABLE tipos_endereco");
        QStringList logged;
        // A Qt message handler is a plain function pointer, so the lambda cannot capture `logged`;
        // a static pointer carries the target instead.
        static QStringList *destino = nullptr;
        destino = &logged;
        const QtMessageHandler anterior = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &m) { destino->append(m); });
        EnderecosClienteWidget *s = secao();
        // Put back before the checks: ASSERT_EQ may leave the test early, and the handler would
        // then go on writing to a list that no longer exists.
        qInstallMessageHandler(anterior);
        const QStringList linhas = logged.filter("❌ [ENDEREÇOS WIDGET] Erro ao carregar tipos de endereço: ");
        ASSERT_EQ(linhas.size(), 1);
        // filter() matches the text anywhere in a line, so this adds that nothing comes before it.
        EXPECT_TRUE(linhas.first().startsWith("❌"));
        EXPECT_EQ(resumo(s->enderecos()), QStringList{"PADRÃO:P"}) << "still usable with the built-in type";
        EXPECT_FALSE(s->carregando());
        EXPECT_TRUE(in<QToolButton>(s, "adicionarButton")->isEnabled());
    }
}

TEST_F(EnderecosClienteWidgetTest, TheDefaultRulesOnTheCards) {
    tiposDaFilial1();
    // A second type that counts as a default one beside PADRÃO, needed for the combo and the
    // two-defaults cases below.
    tipo(4, 1, "PRINCIPAL");
    const QList<EnderecoCliente> tres = {endereco(1, "PADRÃO", true, "a"), endereco(2, "ENTREGA", false, "b"),
                                         endereco(3, "FATURAMENTO", false, "c")};
    // Adds the street to the summary, as in "a:PADRÃO:P", because addresses change place and type
    // here and only the street still tells them apart.
    const auto ruas = [](const QList<EnderecoCliente> &l) {
        QStringList r;
        for (const EnderecoCliente &e : l)
            r << e.endereco.value_or("-") + ":" + e.descTipoEndereco.value_or("-") + (e.padrao ? ":P" : "");
        return r;
    };

    // Star on the third while it is shown.
    EnderecosClienteWidget *s = secao(tres);
    in<PagedCardView>(s, "enderecosPaginas")->setCurrentIndex(2);
    // Typed before the star is clicked, to see whether unsaved text moves along when the third
    // address becomes the first.
    in<QLineEdit>(s->card(2), "numeroEdit")->setText("typed on c");
    clicar(s->card(2), "definirPadraoButton");
    // Address c moves to the front and keeps its type. The former default a may not keep PADRÃO
    // and becomes FATURAMENTO, even though c already has that type.
    EXPECT_EQ(ruas(handed.last()), (QStringList{"c:FATURAMENTO:P", "a:FATURAMENTO", "b:ENTREGA"}));
    EXPECT_EQ(contador(s), "1 de 3");
    EXPECT_EQ(in<QLineEdit>(s->card(0), "numeroEdit")->text(), "typed on c")
        << "the card followed its address";
    delete s;

    // "PRINCIPAL" chosen in the second card.
    s = secao(QList<EnderecoCliente>{tres[0], tres[1]});
    QComboBox *combo = in<QComboBox>(s->card(1), "tipoEnderecoCombo");
    const int principal = combo->findText("PRINCIPAL");
    ASSERT_GE(principal, 0);
    combo->setCurrentIndex(principal);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user, so
    // the test emits it itself.
    emit combo->activated(principal);
    // Choosing a default type works like the star: b becomes the default and comes first, and a
    // drops from PADRÃO to FATURAMENTO.
    EXPECT_EQ(ruas(handed.last()), (QStringList{"b:PRINCIPAL:P", "a:FATURAMENTO"}));
    EXPECT_EQ(s->paginaAtual(), 0);
    // After the move, the second card is the one of address a.
    EXPECT_EQ(in<QComboBox>(s->card(1), "tipoEnderecoCombo")->findText("PRINCIPAL"), -1)
        << "the other card no longer offers the default type";
    delete s;

    // Removing the default of two.
    s = secao(QList<EnderecoCliente>{tres[0], tres[1]});
    clicar(s->card(0), "removerButton");
    // Lets pending events run before the cards are looked up again.
    QApplication::processEvents();
    // The remaining address inherits the default mark but keeps ENTREGA: here the mark moves and
    // the type does not.
    EXPECT_EQ(ruas(handed.last()), QStringList{"b:ENTREGA:P"});
    EXPECT_FALSE(mostra(in<QToolButton>(s->card(0), "removerButton")));
    EXPECT_EQ(contador(s), "");
    delete s;

    // Removing the last of three while it is shown shows the new last.
    s = secao(tres);
    in<PagedCardView>(s, "enderecosPaginas")->setCurrentIndex(2);
    clicar(s->card(2), "removerButton");
    QApplication::processEvents();
    EXPECT_EQ(ruas(handed.last()), (QStringList{"a:PADRÃO:P", "b:ENTREGA"}));
    EXPECT_EQ(contador(s), "2 de 2");
    delete s;

    // Loaded with two defaults: the first marked stays, at load.
    s = secao(QList<EnderecoCliente>{endereco(4, "PRINCIPAL", false, "a"), endereco(1, "PADRÃO", true, "b")});
    // The mark decides, not the position: a has a default type without the mark, so it is turned
    // into FATURAMENTO and stays first. The corrected list is passed on at load.
    EXPECT_EQ(ruas(handed.last()), (QStringList{"a:FATURAMENTO", "b:PADRÃO:P"}));
}

TEST_F(EnderecosClienteWidgetTest, TheFormsListAndTheCollectedFields) {
    tiposDaFilial1();
    QList<EnderecoCliente> tres = {endereco(1, "PADRÃO", true, "a"), endereco(2, "ENTREGA", false, "b"),
                                   endereco(3, "FATURAMENTO", false, "c")};
    EnderecosClienteWidget *s = secao(tres);
    in<QLineEdit>(s->card(1), "numeroEdit")->setText(" 12 ");
    in<QLineEdit>(s->card(2), "enderecoEdit")->setText("Rua C nova");
    // Drops what loading passed on, so that the checks below see only later calls.
    handed.clear();

    // Same streets in the same order, but another mark, type and complement. The section treats
    // such a list as the one it already has, so a form passing its own data back does not wipe
    // what is being typed.
    QList<EnderecoCliente> mesmoComOutroTipo = tres;
    mesmoComOutroTipo[1].padrao = true;
    mesmoComOutroTipo[1].idTipoEnd = 3;
    mesmoComOutroTipo[1].complemento = "x";
    s->setEnderecos(tres);
    s->setEnderecos(mesmoComOutroTipo);
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_EQ(resumo(s->enderecos()), (QStringList{"PADRÃO:P", "ENTREGA", "FATURAMENTO"})) << "not adopted";
    EXPECT_EQ(in<QLineEdit>(s->card(1), "numeroEdit")->text(), " 12 ") << "typing survives";

    // Reads the fields of all cards and passes the list on once. The typed " 12 " arrives as "12",
    // while the field itself had kept its spaces.
    s->atualizarTodosEnderecos();
    ASSERT_EQ(handed.size(), 1);
    // A reference into the record, to be read only before another list is appended.
    const QList<EnderecoCliente> &coletados = handed.last();
    ASSERT_EQ(coletados.size(), 3);
    EXPECT_EQ(coletados[0].endereco, "a");
    EXPECT_EQ(coletados[1].numero, "12");
    EXPECT_EQ(coletados[2].endereco, "Rua C nova");
    EXPECT_EQ(resumo(coletados), (QStringList{"PADRÃO:P", "ENTREGA", "FATURAMENTO"}));

    QList<EnderecoCliente> outra = {endereco(1, "PADRÃO", true, "z")};
    s->setEnderecos(outra);
    EXPECT_EQ(s->enderecos().size(), 1) << "another street: adopted";
    EXPECT_EQ(in<QLineEdit>(s->card(0), "enderecoEdit")->text(), "z");
}

TEST_F(EnderecosClienteWidgetTest, RendersInLightAndDark) {
    tiposDaFilial1();
    EnderecoCliente a = endereco(1, "PADRÃO", true, "Praça da Sé");
    a.numero = "100";
    a.bairro = "Sé";
    a.cep = "01001000";
    EnderecoCliente b = endereco(2, "ENTREGA", false, "Rua B");
    b.cidade = "São Paulo";
    b.uf = "SP";
    EnderecosClienteWidget *s = secao(QList<EnderecoCliente>{a, b, endereco(3, "FATURAMENTO", false, "")});
    // The height of a window on a 1366x768 screen: the card with its type scrolls in its area.
    window.resize(520, 690);
    clicar(s, "nextPageButton");
    // The second of three pages: its dot is the one in the primary colour.
    for (const Screenshots::Rendered &r : Screenshots::renderLightAndDark(window, "enderecos-cliente")) {
        for (int i = 0; i < 3; ++i) {
            // The temporary byte array lives until the whole call has ended, so the pointer stays
            // valid during the lookup.
            QWidget *ponto = in<QWidget>(s, QStringLiteral("pageDot%1").arg(i).toLatin1().constData());
            EXPECT_EQ(
                Screenshots::isPrimary(Screenshots::colourAt(r, window, *ponto, ponto->rect().center())),
                i == 1)
                << i << " " << r.dark;
        }
    }
    EXPECT_TRUE(mostra(s->card(1)));
    EXPECT_FALSE(mostra(s->card(0)));
    EXPECT_THAT(
        Screenshots::shownTexts(window),
        testing::IsSupersetOf({"Endereços do Cliente", "2 de 3", "ENTREGA", "Rua B", "São Paulo", "SP"}));
    EXPECT_GE(in<QLineEdit>(s->card(1), "cidadeEdit")->height(), 36);
    delete s;

    // Before the types arrive: drawn without running the event loop, which would load them.
    QWidget carregando;
    carregando.resize(520, 240);
    auto *layout = new QHBoxLayout(&carregando);
    // A section in its own window, built without secao(), because that helper would wait for the
    // types and end the loading state.
    auto *antes = new EnderecosClienteWidget(std::nullopt, 1, std::nullopt, {}, &carregando);
    layout->addWidget(antes);
    carregando.show();
    // Images are saved only when this variable is set; the drawing itself runs either way.
    const QString dir = qEnvironmentVariable("TARNELO_SCREENSHOT_DIR");
    for (const bool dark : {false, true}) {
        AppTheme::apply(
            *qApp,
            dark ? AppTheme::darkTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary)
                 : AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary));
        // Checked in each pass, as it proves the drawing has not let the types in. grab() paints
        // directly and needs no event loop.
        ASSERT_TRUE(antes->carregando());
        const QImage image = carregando.grab().toImage();
        if (!dir.isEmpty()) {
            EXPECT_TRUE(image.save(QDir(dir).filePath(
                QString("enderecos-cliente-carregando-%1.png").arg(dark ? "dark" : "light"))));
        }
    }
    EXPECT_TRUE(mostra(in<QWidget>(antes, "enderecosCarregando")));
    EXPECT_FALSE(in<QToolButton>(antes, "adicionarButton")->isEnabled());
    // From here the event loop runs and the pending load can finish, which replaces the loading
    // state by the card.
    QSignalSpy carregou(antes, &EnderecosClienteWidget::tiposCarregados);
    ASSERT_TRUE(carregou.wait(60000));
    EXPECT_EQ(in<QLabel>(antes->card(0), "enderecoTitulo")->text(), "PADRÃO");
}

TEST_F(EnderecosClienteWidgetTest, TheCardsTakeTheirShareOfTheWindowHeight) {
    // The values fit 62 % of the window height, held between 420 and 560: 800 gives 496, 677 gives
    // 419.7 and so the lower bound, 903 gives 559.9 and so the upper one.
    for (const auto &[tela, altura] : {std::pair{500, 420}, {677, 420}, {800, 496}, {903, 560}, {1400, 560}})
        EXPECT_EQ(EnderecosRegras::alturaAreaCartoes(tela), altura) << tela;
    tiposDaFilial1();
    EnderecosClienteWidget *s = secao();
    auto *paginas = in<PagedCardView>(s, "enderecosPaginas");
    // Shrinks and then grows the window, so the area has to follow in both directions and not just
    // at first show.
    for (const int tela : {1000, 760, 1200}) {
        window.resize(520, tela);
        QApplication::processEvents();
        // Compares with the height the window really has, which a window system may have adjusted
        // from the one asked for.
        EXPECT_EQ(paginas->cardAreaHeight(), EnderecosRegras::alturaAreaCartoes(window.height())) << tela;
    }

    // A window of a 1366x768 screen: a card with its type shown is taller than its area, and
    // scrolls in it; no field is squeezed below the theme's field height.
    clicar(s, "adicionarButton");
    window.resize(520, 690);
    QApplication::processEvents();
    QWidget *card = s->card(1);
    for (const char *nome : {"cidadeEdit", "ufEdit", "tipoEnderecoCombo", "cepEdit", "bairroEdit"}) {
        QWidget *campo = in<QWidget>(card, nome);
        // The size hint carries the theme's height, so a field below it has been squeezed by the
        // layout.
        EXPECT_GE(campo->height(), campo->sizeHint().height()) << nome;
    }
}

} // namespace
