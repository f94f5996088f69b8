/*
 * Drives the phone and e-mail sections of the client form through their own buttons and fields,
 * and checks what they pass to the form. A section starts from a list, or from none for a new
 * client, keeps a working copy and hands the full list to its callback after an accepted change.
 * PhonesSection and EmailsSection collect those lists in handed, which the tests compare with the
 * card texts, the page counter and the message history. The database, the message history and the
 * theme are shared by the whole process, so SetUp prepares them before each test.
 */
#include "database/DatabaseHelper.h"
#include "modules/client/services/UfService.h"
#include "modules/client/widgets/EmailCard.h"
#include "modules/client/widgets/EmailsClienteWidget.h"
#include "modules/client/widgets/EnderecoCardWidget.h"
#include "modules/client/widgets/TelefoneCard.h"
#include "modules/client/widgets/TelefonesClienteWidget.h"
#include "providers/ThemeProvider.h"
#include "shared/theme/AppTheme.h"
#include "support/MessageHistory.h"
#include "support/Screenshots.h"
#include "widgets/MessageBar.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class ContatosClienteWidgetTest : public testing::Test {
protected:
    void SetUp() override {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        AppTheme::apply(
            *qApp, AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary));
        DatabaseHelper::instance().resetLocalDatabase();
        db = DatabaseHelper::instance().database();
        // The history outlives a single test, and some tests expect it to be empty or to hold
        // exactly one message.
        MessageBar::clearHistory();
        window.resize(480, 640);
    }

    // A phone refers to a type by id, whereas codigo sets the type's place in the list. A situacao
    // of "A" makes the type selectable; the "I" used below keeps it out.
    void tipo(qint64 id, qint64 codFilial, qint64 codigo, const QString &nome, const char *situacao = "A") {
        DatabaseHelper::instance().insertTipoTelefone(TipoTelefone{.idTipoTelefone = id,
                                                                   .codFilial = codFilial,
                                                                   .codTipTel = codigo,
                                                                   .nomTipTel = nome,
                                                                   .situacao = QString(situacao)});
    }
    // SQLite counts the rows inserted, updated or deleted on this connection since it was opened,
    // so two equal readings mean nothing was written through it in between.
    qint64 changes() { return db->scalar("SELECT total_changes()").toLongLong(); }

    // Looks through all descendants and returns the first match. The cards repeat the same object
    // names, so a control of a card must be looked up from that card and not from the section.
    // EXPECT is used because ASSERT needs a function that returns void.
    template <typename T> static T *in(QWidget *parent, const char *name) {
        T *widget = parent->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Finds the pager at any depth, so a section or a window around it will do. Call it again
    // after a click that changes the page, the order or the number of cards, since an earlier
    // result may no longer be the current one.
    static QWidget *shownCard(QWidget *section) {
        auto *view = section->findChild<PagedCardView *>();
        return view->card(view->currentIndex());
    }
    static QString counter(QWidget *section) { return in<QLabel>(section, "pageCounter")->text(); }
    // Asks whether the widget or an ancestor below the window is hidden, so the answer does not
    // depend on the window itself being on screen.
    static bool shows(QWidget *widget) { return widget->isVisibleTo(widget->window()); }

    QWidget window;
    std::shared_ptr<Database> db;
};

TelefoneCliente telefone(qint64 id, const QString &numero, bool padrao, std::optional<QString> nota = {}) {
    TelefoneCliente t;
    t.id = id;
    t.idCliente = 7;
    t.telefone = numero;
    t.padrao = padrao;
    t.observacao = nota;
    return t;
}

struct PhonesSection {
    // Gets one entry per callback call, each a full list: size() counts the hand-overs and last()
    // is the newest state.
    QList<QList<TelefoneCliente>> handed;
    TelefonesClienteWidget *widget;
    PhonesSection(QWidget *window, std::optional<QList<TelefoneCliente>> telefones, qint64 codFilial = 1,
                  std::optional<qint64> idCliente = std::nullopt) {
        // The callback captures this, so the section object must stay where it was built for as
        // long as its widget can report a change. The window given as parent owns the widget.
        widget = new TelefonesClienteWidget(
            idCliente, codFilial, telefones,
            [this](const QList<TelefoneCliente> &list) { handed.append(list); }, window);
        window->setLayout(new QHBoxLayout);
        window->layout()->addWidget(widget);
        window->show();
    }
};

TEST_F(ContatosClienteWidgetTest, ANewClientsFirstPhone) {
    // Read before the section is built, so that the final comparison also covers what the
    // constructor does.
    const qint64 before = changes();
    PhonesSection section(&window, std::nullopt);
    QWidget *w = section.widget;
    EXPECT_TRUE(shows(in<QLabel>(w, "semTelefones")));
    EXPECT_EQ(in<QLabel>(w, "semTelefones")->text(), "Nenhum telefone cadastrado");
    EXPECT_EQ(in<QToolButton>(w, "adicionarButton")->toolTip(), "Adicionar telefone");

    in<QToolButton>(w, "adicionarButton")->click();
    ASSERT_EQ(section.handed.size(), 1);
    const TelefoneCliente novo = section.handed.last().first();
    // The section was built without a client id, so the new phone carries 0 for the client and no
    // id of its own.
    EXPECT_EQ(novo.idCliente, 0);
    // The first phone becomes the default without being asked to, which is why the card offers
    // neither the button to make it default nor the one to remove it.
    EXPECT_TRUE(novo.padrao);
    EXPECT_EQ(novo.telefone, "");
    EXPECT_FALSE(novo.id.has_value());
    EXPECT_FALSE(shows(in<QLabel>(w, "semTelefones")));
    QWidget *card = shownCard(w);
    EXPECT_EQ(in<QLabel>(card, "telefoneTitulo")->text(), "Telefone Padrão");
    EXPECT_EQ(counter(w), "1 de 1");
    EXPECT_TRUE(shows(in<QLabel>(card, "estrelaPadrao")));
    EXPECT_FALSE(shows(in<QToolButton>(card, "definirPadraoButton")));
    EXPECT_FALSE(shows(in<QToolButton>(card, "removerButton")));

    QLineEdit *numero = in<QLineEdit>(card, "telefoneEdit");
    QLineEdit *nota = in<QLineEdit>(card, "observacaoEdit");
    QTest::keyClicks(nota, "Celular");
    EXPECT_EQ(section.handed.size(), 1) << "a note before any digit hands nothing on";
    QTest::keyClicks(numero, "11987654321");
    EXPECT_EQ(numero->text(), "(11) 98765-4321");
    // The mask lives only in the field: "(11) 98765-4321" on screen is handed on as eleven bare
    // digits.
    EXPECT_EQ(section.handed.last().first().telefone, "11987654321");
    // The note typed while the number was empty was not lost; it goes out together with the
    // number.
    EXPECT_EQ(section.handed.last().first().observacao, "Celular");
    EXPECT_TRUE(section.handed.last().first().padrao);

    nota->selectAll();
    QTest::keyClick(nota, Qt::Key_Delete);
    EXPECT_EQ(section.handed.last().first().observacao, std::nullopt) << "a cleared note is no note";
    const qsizetype handedBefore = section.handed.size();
    numero->selectAll();
    QTest::keyClick(numero, Qt::Key_Backspace);
    EXPECT_EQ(section.handed.size(), handedBefore) << "a number without digits hands nothing on";
    // The working list keeps the last number that had digits, even though the field is now empty.
    EXPECT_EQ(section.widget->telefones().first().telefone, "11987654321");
    EXPECT_EQ(changes(), before) << "the section writes nothing";
}

TEST_F(ContatosClienteWidgetTest, DefaultAndRemovalRulesOfThePhones) {
    const QList<TelefoneCliente> tres = {telefone(1, "1133334444", true, "Loja"),
                                         telefone(2, "1144445555", false),
                                         telefone(3, "11987654321", false, "Dono")};
    PhonesSection section(&window, tres);
    QWidget *w = section.widget;
    EXPECT_EQ(in<QLineEdit>(shownCard(w), "telefoneEdit")->text(), "(11) 3333-4444");

    in<QToolButton>(w, "nextPageButton")->click();
    in<QToolButton>(w, "nextPageButton")->click();
    EXPECT_EQ(counter(w), "3 de 3");
    // The new default moves to the front, so ids 1, 2, 3 become 3, 1, 2 with only the first one
    // marked, and the pager follows it back to page 1.
    in<QToolButton>(shownCard(w), "definirPadraoButton")->click();
    QList<TelefoneCliente> handed = section.handed.last();
    EXPECT_EQ(handed[0].id, 3);
    EXPECT_EQ((QList<bool>{handed[0].padrao, handed[1].padrao, handed[2].padrao}),
              (QList<bool>{true, false, false}));
    EXPECT_EQ(counter(w), "1 de 3");
    EXPECT_EQ(in<QLabel>(shownCard(w), "telefoneTitulo")->text(), "Telefone Padrão");
    EXPECT_EQ(in<QLineEdit>(shownCard(w), "telefoneEdit")->text(), "(11) 98765-4321")
        << "cards follow the list";

    in<QToolButton>(w, "nextPageButton")->click(); // the old default, now second
    // Removing id 1 from page 2 leaves 3, 2 and shows the card before the removed one, hence "1 de
    // 2".
    in<QToolButton>(shownCard(w), "removerButton")->click();
    handed = section.handed.last();
    ASSERT_EQ(handed.size(), 2);
    EXPECT_EQ(counter(w), "1 de 2");
    EXPECT_EQ(in<QLineEdit>(shownCard(w), "telefoneEdit")->text(), "(11) 98765-4321");
    EXPECT_EQ(in<QLineEdit>(shownCard(w), "observacaoEdit")->text(), "Dono");

    // A default can be removed while another phone remains. Id 2 is then promoted, so a list that
    // is not empty still has a default, and its remove button disappears because it is now the
    // only one.
    in<QToolButton>(shownCard(w), "removerButton")->click(); // the default of two
    handed = section.handed.last();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0].id, 2);
    EXPECT_TRUE(handed[0].padrao);
    EXPECT_EQ(in<QLabel>(shownCard(w), "telefoneTitulo")->text(), "Telefone Padrão");
    EXPECT_FALSE(shows(in<QToolButton>(shownCard(w), "removerButton")));
    EXPECT_TRUE(MessageBar::history().isEmpty());
}

TEST_F(ContatosClienteWidgetTest, TypesOfTheBranchOrOfEveryBranch) {
    // Branch 1 owns ids 10 and 11, branch 2 owns 12 and the inactive 13, and branch 9, used at the
    // end, owns none.
    tipo(10, 1, 2, "Comercial");
    tipo(11, 1, 1, "Celular");
    tipo(12, 2, 1, "Fax");
    tipo(13, 2, 3, "Antigo", "I");
    TelefoneCliente comTipo = telefone(1, "1133334444", true);
    comTipo.idTipoTelefone = 10;
    comTipo.descTipoTelefone = "Comercial";
    {
        PhonesSection section(&window, QList<TelefoneCliente>{comTipo}, 1);
        QComboBox *combo = in<QComboBox>(shownCard(section.widget), "tipoTelefoneCombo");
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i)
            entries << combo->itemText(i);
        EXPECT_EQ(entries, (QStringList{"Selecione o tipo de telefone", "Celular", "Comercial"}));
        EXPECT_EQ(combo->currentText(), "Comercial");
        EXPECT_EQ(in<QLabel>(shownCard(section.widget), "telefoneTipoDescricao")->text(), "Comercial");

        combo->setCurrentIndex(1);
        // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the
        // test emits it by hand to reach the code that stores the type.
        emit combo->activated(1);
        EXPECT_EQ(section.handed.last().first().idTipoTelefone, 11);
        EXPECT_EQ(section.handed.last().first().descTipoTelefone, "Celular");
        // Index 0 is the prompt and not a type. Picking it leaves id 11 in the phone and puts the
        // combo back on "Celular".
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        EXPECT_EQ(section.handed.last().first().idTipoTelefone, 11) << "the first entry keeps the type";
        EXPECT_EQ(combo->currentText(), "Celular");
        // The callback points into section, which ends with this block, while the window would
        // keep the widget alive. Deleting it also clears the window for the next section.
        delete section.widget;
    }
    // A branch without types of its own falls back to the active types of all branches.
    PhonesSection semTiposProprios(&window, QList<TelefoneCliente>{comTipo}, 9);
    QStringList names;
    for (const TipoTelefone &t : semTiposProprios.widget->tiposTelefone())
        names << t.nomTipTel;
    // The order follows codigo and not the name or the id: Celular and Fax both have 1, Comercial
    // has 2. "Antigo" is inactive and stays out.
    EXPECT_EQ(names, (QStringList{"Celular", "Fax", "Comercial"})) << "every branch's active types";
}

// Qt takes a plain function pointer as message handler, which cannot capture anything, so the
// lines are gathered in a variable at namespace scope.
QStringList logged;
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message) {
    logged << message;
}

TEST_F(ContatosClienteWidgetTest, UnreadableTypesLeaveTheInfoBoxOnEveryCard) {
    db->execute("DROP TABLE tipos_telefone");
    // The types are loaded while the section is being built, so the handler is needed only around
    // that statement, and the previous one is put back before any check can end the test.
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    PhonesSection section(&window, QList<TelefoneCliente>{telefone(1, "1", true), telefone(2, "2", false)});
    qInstallMessageHandler(previous);
    const QStringList lines = logged.filter("❌ [TELEFONES WIDGET] Erro ao carregar tipos de telefone: ");
    // One line for two cards shows that the section loads the types once and not once per card.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith("❌")) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains("tipos_telefone")) << "the error itself follows";
    for (int i = 0; i < 2; ++i) {
        QWidget *card = section.widget->findChild<PagedCardView *>()->card(i);
        // Visibility is asked relative to the card, because the second card sits on a page that is
        // not shown and would count as hidden relative to the window.
        EXPECT_TRUE(in<QLabel>(card, "tiposTelefoneInfo")->isVisibleTo(card));
        EXPECT_EQ(in<QLabel>(card, "tiposTelefoneInfo")->text(),
                  "Sincronize os dados para carregar os tipos de telefone");
        EXPECT_FALSE(in<QComboBox>(card, "tipoTelefoneCombo")->isVisibleTo(card));
    }
}

TEST_F(ContatosClienteWidgetTest, TheFormsListIsAdoptedOnlyWhenItIsAnotherList) {
    const QList<TelefoneCliente> dois = {telefone(1, "1133334444", true), telefone(2, "1144445555", false)};
    PhonesSection section(&window, dois);
    QLineEdit *numero = in<QLineEdit>(shownCard(section.widget), "telefoneEdit");
    // Deleting the last digit hands on a list with a changed number but the same ids, 1 and 2.
    QTest::keyClick(numero, Qt::Key_Backspace);
    EXPECT_EQ(numero->text(), "(11) 3333-444");

    section.widget->setTelefones(section.handed.last()); // the form gives back what it got
    EXPECT_EQ(numero->text(), "(11) 3333-444");
    QList<TelefoneCliente> outra = dois;
    // Ids 1 and 9 differ from 1 and 2, so this list is adopted. It was copied from dois and still
    // has the full number, so seeing the last digit return proves the card was refilled.
    outra[1].id = 9;
    section.widget->setTelefones(outra);
    EXPECT_EQ(section.widget->telefones()[1].id, 9);
    EXPECT_EQ(numero->text(), "(11) 3333-4444") << "another list refills the cards";
}

TEST_F(ContatosClienteWidgetTest, TheOnlyDefaultPhoneIsNeverRemoved) {
    PhonesSection section(&window, QList<TelefoneCliente>{telefone(1, "1133334444", true)});
    auto *card = static_cast<TelefoneCard *>(shownCard(section.widget));
    // The card hides its remove button for a lone default phone, so the slot is called directly to
    // reach the section's own refusal, which shows a message and hands nothing on.
    card->onRemover();
    ASSERT_EQ(MessageBar::history().size(), 1);
    EXPECT_EQ(MessageHistory::last().text, "Não é possível remover o único telefone padrão");
    EXPECT_EQ(MessageHistory::last().background, MessageBar::errorColor());
    EXPECT_EQ(MessageHistory::last().durationMs, 4000);
    EXPECT_TRUE(section.handed.isEmpty());
}

EmailCliente email(qint64 id, const QString &endereco, bool padrao) {
    EmailCliente e;
    e.id = id;
    e.idCliente = 7;
    e.email = endereco;
    e.padrao = padrao;
    return e;
}

struct EmailsSection {
    QList<QList<EmailCliente>> handed;
    EmailsClienteWidget *widget;
    EmailsSection(QWidget *window, std::optional<QList<EmailCliente>> emails) {
        // As with the phones, the callback captures this, so the object must stay in place while
        // its widget is in use.
        widget = new EmailsClienteWidget(
            std::nullopt, emails, [this](const QList<EmailCliente> &list) { handed.append(list); }, window);
        window->setLayout(new QHBoxLayout);
        window->layout()->addWidget(widget);
        window->show();
    }
};

TEST_F(ContatosClienteWidgetTest, EmailsAreCheckedAsTypedAndHandedOnTrimmed) {
    const qint64 before = changes();
    EmailsSection section(&window, std::nullopt);
    QWidget *w = section.widget;
    EXPECT_EQ(in<QLabel>(w, "semEmails")->text(), "Nenhum e-mail cadastrado");
    in<QToolButton>(w, "adicionarButton")->click();
    QWidget *card = shownCard(w);
    EXPECT_EQ(in<QLabel>(card, "emailTitulo")->text(), "E-mail Padrão");
    EXPECT_EQ(counter(w), "1 de 1");
    EXPECT_FALSE(shows(in<QLabel>(card, "emailErro")));
    EXPECT_EQ(section.handed.last().first().idCliente, 0);

    QLineEdit *campo = in<QLineEdit>(card, "emailEdit");
    // The check looks at the text as typed, so the leading space makes it invalid, while the
    // address handed on is already trimmed. An error on the card therefore does not stop the
    // hand-over.
    QTest::keyClicks(campo, " ana@empresa.com");
    EXPECT_TRUE(shows(in<QLabel>(card, "emailErro")));
    EXPECT_EQ(in<QLabel>(card, "emailErro")->text(), "E-mail inválido");
    EXPECT_EQ(section.handed.last().first().email, "ana@empresa.com");
    // Moves the cursor to the start without selecting, so that Delete takes away just the space
    // and the error goes with it.
    campo->home(false);
    QTest::keyClick(campo, Qt::Key_Delete);
    EXPECT_FALSE(shows(in<QLabel>(card, "emailErro")));

    const qsizetype count = section.handed.size();
    campo->selectAll();
    QTest::keyClick(campo, Qt::Key_Delete);
    EXPECT_EQ(section.handed.size(), count) << "a cleared field hands nothing on";
    // Clearing the field does not clear the entry: the last address handed on stays in the working
    // list.
    EXPECT_EQ(section.widget->emails().first().email, "ana@empresa.com");
    EXPECT_EQ(changes(), before) << "the section writes nothing";
}

TEST_F(ContatosClienteWidgetTest, DefaultAndRemovalRulesOfTheEmails) {
    const QList<EmailCliente> tres = {email(1, "a@x.com", true), email(2, "b@x.com", false),
                                      email(3, "c@x.com", false)};
    EmailsSection section(&window, tres);
    QWidget *w = section.widget;
    in<QToolButton>(w, "pageDot2")->click();
    in<QToolButton>(shownCard(w), "removerButton")->click();
    EXPECT_EQ(counter(w), "2 de 2");
    EXPECT_EQ(in<QLineEdit>(shownCard(w), "emailEdit")->text(), "b@x.com");

    // The list b, c is never formed here: what remains is a, b, and making b the default turns it
    // into b, a with the pager on page 1.
    in<QToolButton>(shownCard(w), "definirPadraoButton")->click();
    QList<EmailCliente> handed = section.handed.last();
    EXPECT_EQ(handed[0].email, "b@x.com");
    EXPECT_TRUE(handed[0].padrao);
    EXPECT_FALSE(handed[1].padrao);
    EXPECT_EQ(counter(w), "1 de 2");

    in<QToolButton>(shownCard(w), "removerButton")->click();
    handed = section.handed.last();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0].email, "a@x.com");
    EXPECT_TRUE(handed[0].padrao);
    EXPECT_FALSE(shows(in<QToolButton>(shownCard(w), "removerButton")));

    static_cast<EmailCard *>(shownCard(w))->onRemover();
    EXPECT_EQ(MessageHistory::last().text, "Não é possível remover o único email padrão");
    EXPECT_EQ(MessageHistory::last().background, MessageBar::errorColor());
}

TEST_F(ContatosClienteWidgetTest, AnEmailListWithTheSameIdsIsNotAdopted) {
    const QList<EmailCliente> dois = {email(1, "a@x.com", true), email(2, "b@x.com", false)};
    EmailsSection section(&window, dois);
    QList<EmailCliente> outra = dois;
    // Only the addresses change. Lists are compared by their ids, which are still 1 and 2, so the
    // section takes this for its own list coming back and keeps its working copy.
    outra[0].email = "z@x.com";
    outra[1].email = "y@x.com";
    section.widget->setEmails(outra);
    EXPECT_EQ(section.widget->emails()[0].email, "a@x.com");
    EXPECT_EQ(in<QLineEdit>(shownCard(section.widget), "emailEdit")->text(), "a@x.com");
    section.widget->setEmails(std::nullopt);
    EXPECT_EQ(section.widget->emails().size(), 2) << "an absent list leaves the working list";
}

// A phone, e-mail or address the server refused shows the server's reason beside it, in red,
// after its kind's words (those of the home screen's notice: a refusal, or an answer only the
// office settles), while it waits to be sent; one sent since (or with no reason) shows none.
TEST_F(ContatosClienteWidgetTest, ARefusedContactShowsTheServersReasonBesideIt) {
    TelefoneCliente telefoneRecusado = telefone(1, "1932321010", true);
    // The card leaves out the leading "Exception: " and the final full stop, so only “Telefone sem
    // DDD válido” is quoted.
    telefoneRecusado.erroEnvio = "Exception: Telefone sem DDD válido.";
    TelefoneCliente telefoneEnviado = telefone(2, "1933334444", false);
    // The old reason is still stored here; being marked as sent is what keeps it off the card.
    telefoneEnviado.sincronizado = true;
    telefoneEnviado.erroEnvio = "Recusado antes de uma correção.";
    EmailCliente emailRecusado = email(1, "compras@mercado.com.br", true);
    emailRecusado.erroEnvio = "E-mail já usado por outro cliente.";
    EmailCliente emailEmBranco = email(2, "b@x.com", false);
    // A reason made only of spaces counts as none.
    emailEmBranco.erroEnvio = "   ";
    EnderecoCliente enderecoRecusado;
    enderecoRecusado.id = 1;
    enderecoRecusado.padrao = true;
    enderecoRecusado.endereco = "Rua das Flores";
    enderecoRecusado.numero = "10";
    enderecoRecusado.erroEnvio = "Sem permissão para alterar endereços da filial 1.";
    enderecoRecusado.erroTipo = TipoMotivo::resposta; // an answer only the office settles

    QWidget form;
    form.resize(1280, 700);
    auto *colunas = new QHBoxLayout(&form);
    // The layout makes both widgets children of form although they live on the stack. They must be
    // declared after form, so that they are destroyed first and detach themselves; otherwise form
    // would delete them too.
    QWidget phones, emails;
    colunas->addWidget(&phones);
    colunas->addWidget(&emails);
    PhonesSection telefones(&phones, QList<TelefoneCliente>{telefoneRecusado, telefoneEnviado});
    EmailsSection mails(&emails, QList<EmailCliente>{emailRecusado, emailEmBranco});
    UfService ufs{DatabaseHelper::instance()};
    EnderecoCardWidget::Dependencias dependencias;
    dependencias.database = &DatabaseHelper::instance();
    dependencias.ufService = &ufs;
    auto *endereco = new EnderecoCardWidget(dependencias, &form);
    endereco->setDados(enderecoRecusado, {}, false, false, {});
    colunas->addWidget(endereco, 0, Qt::AlignTop);
    form.show();
    QApplication::processEvents();

    const auto motivo = [](QWidget *card) { return card->findChild<QLabel *>("motivoRecusa"); };
    // Each section has two cards but shows one. The other is picked below by comparing pointers,
    // so the order in which findChildren returns them does not matter.
    const QList<TelefoneCard *> phoneCards = phones.findChildren<TelefoneCard *>();
    const QList<EmailCard *> emailCards = emails.findChildren<EmailCard *>();
    ASSERT_EQ(phoneCards.size(), 2);
    ASSERT_EQ(emailCards.size(), 2);
    const struct {
        QWidget *card;
        const char *texto; // none: no reason shows
    } cases[] = {
        {shownCard(telefones.widget), "Recusado pelo servidor: “Telefone sem DDD válido”"},
        {shownCard(mails.widget), "Recusado pelo servidor: “E-mail já usado por outro cliente”"},
        {endereco,
         "Resposta do servidor, a resolver com o escritório: “Sem permissão para alterar endereços da "
         "filial 1”"},
        {phoneCards.at(0) == shownCard(telefones.widget) ? phoneCards.at(1) : phoneCards.at(0), nullptr},
        {emailCards.at(0) == shownCard(mails.widget) ? emailCards.at(1) : emailCards.at(0), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.texto ? c.texto : "none");
        QLabel *label = motivo(c.card);
        ASSERT_NE(label, nullptr);
        // isHidden reads the label's own flag, so the check also holds for a card whose page is
        // not shown. The label exists on every card tested and is merely hidden when there is no
        // reason.
        EXPECT_EQ(!label->isHidden(), c.texto != nullptr);
        if (c.texto) {
            EXPECT_EQ(label->text(), QString::fromUtf8(c.texto));
        }
    }
    // Only the cards on a shown page can be checked by colour, as the others are not painted.
    for (const auto &shot : Screenshots::renderLightAndDark(form, "client-form-contatos-recusados"))
        for (QWidget *card :
             {shownCard(telefones.widget), shownCard(mails.widget), static_cast<QWidget *>(endereco)})
            EXPECT_TRUE(Screenshots::anyPixel(shot, form, *motivo(card), Screenshots::isRed))
                << card->objectName().toStdString() << " " << shot.dark;
}

// Phones with three cards and types, phones with the info box, e-mails with an invalid address,
// in both looks. With TARNELO_SCREENSHOT_DIR set, the pictures are kept there.
TEST_F(ContatosClienteWidgetTest, RendersInLightAndDark) {
    const QString dir = qEnvironmentVariable("TARNELO_SCREENSHOT_DIR");
    tipo(10, 1, 1, "Celular");
    tipo(11, 1, 2, "Comercial");
    TelefoneCliente primeiro = telefone(1, "11987654321", true, "Falar com Ana");
    primeiro.idTipoTelefone = 10;
    primeiro.descTipoTelefone = "Celular";
    QWidget phones;
    phones.resize(420, 520);
    PhonesSection comTipos(&phones, QList<TelefoneCliente>{primeiro, telefone(2, "1133334444", false),
                                                           telefone(3, "1144445555", false)});
    QWidget semTipos;
    semTipos.resize(420, 480);
    // The first section has already loaded its types and keeps them. Emptying the table only now
    // gives the second section none, so it shows the info box.
    db->execute("DELETE FROM tipos_telefone");
    PhonesSection info(&semTipos, QList<TelefoneCliente>{telefone(1, "1133334444", true)});
    QWidget emails;
    emails.resize(420, 360);
    // "ana@empresa" is refused as soon as the card is filled, without any typing, so the picture
    // includes the error text.
    EmailsSection invalido(&emails,
                           QList<EmailCliente>{email(1, "ana@empresa", true), email(2, "b@x.com", false)});

    const struct {
        AppTheme::Theme theme;
        const char *name;
    } looks[] = {
        {AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary), "light"},
        {AppTheme::darkTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary), "dark"}};
    for (const auto &look : looks) {
        AppTheme::apply(*qApp, look.theme);
        // Lets the widgets, which are already built, take in the new theme before they are
        // grabbed.
        QApplication::processEvents();
        const struct {
            QWidget *widget;
            const char *file;
            std::vector<std::string> texts;
            const char *redPart; // the part told in red, if any
        } shots[] = {
            {&phones,
             "telefones",
             {"Telefones", "Telefone Padrão", "Celular", "(11) 98765-4321", "Falar com Ana", "1 de 3"},
             nullptr},
            {&semTipos,
             "telefones-sem-tipos",
             {"Telefone Padrão", "Sincronize os dados para carregar os tipos de telefone", "(11) 3333-4444",
              "1 de 1"},
             nullptr},
            {&emails,
             "emails",
             {"E-mails", "E-mail Padrão", "ana@empresa", "E-mail inválido", "1 de 2"},
             "emailErro"},
        };
        for (const auto &shot : shots) {
            const QImage image = shot.widget->grab().toImage();
            // The bottom left corner lies outside the cards, so it shows the bare background and
            // must match the theme's colour exactly.
            EXPECT_EQ(image.pixelColor(1, image.height() - 1), look.theme.colors.background) << shot.file;
            EXPECT_THAT(Screenshots::shownTexts(*shot.widget), testing::IsSupersetOf(shot.texts))
                << shot.file;
            // The shown card is the default one: its star is filled in orange.
            const Screenshots::Rendered rendered{look.theme.dark, image};
            QWidget *card = shownCard(shot.widget);
            // The search is limited to the top 48 pixels of the card, where the star is, so orange
            // further down cannot satisfy it.
            EXPECT_TRUE(Screenshots::anyPixel(rendered, *shot.widget, *card, Screenshots::isOrange,
                                              {0, 0, card->width(), 48}))
                << shot.file;
            if (shot.redPart) {
                EXPECT_TRUE(Screenshots::anyPixel(
                    rendered, *shot.widget, *card->findChild<QWidget *>(shot.redPart), Screenshots::isRed))
                    << shot.file;
            }
            if (!dir.isEmpty()) {
                // The name joins section and look, for example "telefones-dark.png", so the six
                // pictures do not overwrite one another.
                EXPECT_TRUE(image.save(QDir(dir).filePath(QString("%1-%2.png").arg(shot.file, look.name))));
            }
        }
    }
}

} // namespace
