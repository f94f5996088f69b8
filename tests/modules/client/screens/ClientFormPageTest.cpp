/*
 * Drives the client form as a user would, by keys and clicks, and checks the widgets, the messages
 * and the rows left in the local database. The fixture resets that database, builds the page with
 * fake registry and postal-code servers, a scripted position source and a recording link opener,
 * and waits until loading is over. Slow work is followed through signals: a test makes a spy,
 * types or clicks, and waits for the signal before it looks at the result. The last test also
 * draws the page in both themes and checks colours and visible texts.
 */
#include "modules/client/screens/ClientFormPage.h"
#include "database/DatabaseHelper.h"
#include "modules/client/services/UfService.h"
#include "modules/client/widgets/AvisoDuplicadoLocal.h"
#include "modules/client/widgets/CidadesSeed.h"
#include "modules/client/widgets/ClienteDadosBasicosWidget.h"
#include "modules/client/widgets/ClienteObservacoesWidget.h"
#include "modules/client/widgets/EnderecoCardWidget.h"
#include "platform/RecordingUrlOpener.h"
#include "providers/ThemeProvider.h"
#include "shared/theme/AppTheme.h"
#include "support/MessageHistory.h"
#include "support/QtTestPrinters.h"
#include "support/Screenshots.h"
#include "support/lookup/FakeCepServer.h"
#include "support/lookup/FakeCnpjServer.h"
#include "support/position/ScriptedPositionProvider.h"
#include "widgets/AppBar.h"
#include "widgets/MessageBar.h"
#include "widgets/PagedCardView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class ClientFormPageTest : public testing::Test {
protected:
    void SetUp() override {
        // A fixed style and theme keep the colours that the drawing test measures independent of
        // the desktop.
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        AppTheme::apply(
            *qApp, AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary));
        // The database helper and the message history are shared by the whole process, so both are
        // emptied here; otherwise clients and messages of an earlier test would be counted in this
        // one. The handle is taken after the reset.
        DatabaseHelper::instance().resetLocalDatabase();
        db = DatabaseHelper::instance().database();
        MessageBar::clearHistory();
    }

    Cliente salvo(const QString &nome, std::optional<QString> cnpj, std::optional<QString> cpf,
                  std::optional<QString> tipo = std::nullopt) {
        Cliente c;
        c.razaoSocial = nome;
        c.cnpj = cnpj;
        c.cpf = cpf;
        c.tipoPessoa = tipo;
        c.dataCriacao = QDateTime::fromString("2024-01-01T00:00:00", Qt::ISODate);
        // The new id is put into the returned object, which is what lets a test open the page on a
        // stored client and write further rows for it. Fields a test changes afterwards are in the
        // object only, not in the row.
        c.id = DatabaseHelper::instance().insertCliente(c);
        return c;
    }

    // The page in a window, loaded.
    ClientFormPage *abrir(const std::optional<Cliente> &cliente, QString mapa = "https://maps.example") {
        ClientFormPage::Dependencias d;
        d.database = &DatabaseHelper::instance();
        // An empty cnpjUrl means the running fake. cnpjUrl, cnpjLimite and loja are read here, so
        // a test has to set them before it calls abrir.
        d.cnpjBaseUrl = cnpjUrl.isEmpty() ? cnpj.baseUrl() : cnpjUrl;
        d.loja = loja;
        d.cnpjTempoLimite = cnpjLimite;
        d.mapaBaseUrl = mapa;
        d.urlOpener = &opener;
        d.posicao = &posicao;
        d.enderecos = {.database = &DatabaseHelper::instance(),
                       .ufService = &ufs,
                       .cepBaseUrl = cep.baseUrl(),
                       .cepTempoLimite = 60s};
        // The pause between the last key and the checks it starts. Waits elsewhere are chosen
        // against this value: the 350 ms of the lookup test lie well past it.
        d.debounceMs = 200;
        d.pausaCargaMs = 5;
        // The earlier page, if there is one, is destroyed by this assignment, so widget pointers
        // and spies taken from it are of no use after a second abrir.
        page = std::make_unique<ClientFormPage>(cliente, d);
        page->resize(520, 900);
        page->show();
        // The spy is made only while loading goes on, since a signal already sent would never
        // arrive. No event loop runs between the question and the spy, so the end of a load driven
        // by that loop cannot slip in between.
        if (page->carregando()) {
            QSignalSpy carregou(page.get(), &ClientFormPage::carregamentoConcluido);
            EXPECT_TRUE(carregou.wait(60000));
        }
        QApplication::processEvents(); // the sections' own loads
        return page.get();
    }
    template <typename T> T *in(const char *name) {
        // The search covers the whole page. For names that several sections share, such as
        // "adicionarButton", use em with the section or card as parent. A missing widget is
        // reported by name and null is returned, because EXPECT does not end the test.
        T *widget = page->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Asks whether the widget would show if the page did, so the answer follows the hiding of the
    // widget and its parents inside the page, not the state of the window.
    bool mostra(const char *name) { return in<QWidget>(name)->isVisibleTo(page.get()); }
    bool podeSalvar() { return in<QToolButton>("salvarTopoButton")->isEnabled(); }
    void digitar(const char *campo, const QString &texto) {
        QLineEdit *edit = in<QLineEdit>(campo);
        edit->setFocus();
        // Real key events make the field emit textEdited, which setText does not. Text goes in at
        // the cursor, so two calls in a row add up: "1234567890" and then "1" give eleven digits.
        QTest::keyClicks(edit, texto);
    }
    // Waits for the duplicate check that follows the pause after typing.
    bool verificado() {
        // The spy may be made after the typing because the check still has to wait out its pause
        // in the event loop. Call this right after the keys: if events were processed in between,
        // the signal could be missed and the wait would run to its limit.
        QSignalSpy spy(page.get(), &ClientFormPage::duplicadoVerificado);
        return spy.wait(60000);
    }
    QStringList mensagens() const {
        QStringList texts;
        for (const MessageBar::Shown &shown : MessageBar::history())
            texts << shown.text;
        return texts;
    }

    // The card shown by a paged section (phones, e-mails, addresses).
    QWidget *cartao(const char *secao) {
        auto *view = in<QWidget>(secao)->findChild<PagedCardView *>();
        // The current card is also the new one just after the section's add button was clicked,
        // and the tests rely on this to fill in what they added.
        return view->card(view->currentIndex());
    }
    template <typename T> static T *em(QWidget *parent, const char *name) {
        T *widget = parent->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    std::shared_ptr<Database> db;
    FakeCnpjServer cnpj;
    QString cnpjUrl; // another registry address (a stopped one) when set
    // Far past any answer of the fake on a busy machine: only the case of a registry slower than
    // the page's limit sets one that its answer passes.
    std::chrono::milliseconds cnpjLimite = 60s;
    FakeCepServer cep;
    std::optional<Loja> loja;
    RecordingUrlOpener opener;
    ScriptedPositionProvider posicao;
    UfService ufs{DatabaseHelper::instance()};
    // Declared last and so destroyed first: the page holds pointers to the opener, the position
    // source and ufs, and these must outlive it.
    std::unique_ptr<ClientFormPage> page;
};

TEST_F(ClientFormPageTest, NewAndStoredClients) {
    abrir(std::nullopt);
    EXPECT_EQ(page->findChild<AppBar *>()->title(), "Novo Cliente");
    EXPECT_FALSE(page->findChild<QWidget *>("pagamentosAutorizados")) << "no payment terms for a new client";
    EXPECT_EQ(page->dados().tipoPessoa, "J");
    EXPECT_TRUE(podeSalvar());

    semearCidades(*db);
    // Stored without a person type, so the "F" expected below has to be worked out from the client
    // having a CPF and no CNPJ.
    Cliente c = salvo("Ana", std::nullopt, "12345678901");
    c.cidade = "são paulo";
    // The row was written before the city was set, so the city is added by hand to make row and
    // object agree. Its small letters differ from the seeded "São Paulo" on purpose of the match
    // tested below.
    db->update("UPDATE clientes SET cidade = ? WHERE id = ?", {*c.cidade, *c.id});
    db->insertRow("clientes_tabelas_preco",
                  {{"id_cliente", *c.id}, {"id_tabela", 2}, {"desc_tabela", "Varejo"}, {"cod_tabela", "V1"}});
    // Built here and not through abrir, which would wait for the load to end and hide the state in
    // between.
    ClientFormPage::Dependencias d;
    d.pausaCargaMs = 5;
    page = std::make_unique<ClientFormPage>(c, d);
    page->show();
    EXPECT_TRUE(page->carregando());
    EXPECT_EQ(in<QStackedWidget>("clienteCorpo")->currentWidget()->objectName(), "carregandoCliente");
    QSignalSpy carregou(page.get(), &ClientFormPage::carregamentoConcluido);
    ASSERT_TRUE(carregou.wait(60000));
    EXPECT_EQ(page->findChild<AppBar *>()->title(), "Editar Cliente");
    EXPECT_EQ(page->dados().tipoPessoa, "F");
    EXPECT_EQ(in<QLineEdit>("cpfEdit")->text(), "12345678901");
    EXPECT_TRUE(mostra("pagamentosAutorizados"));
    // The section is read through its labels: the two lists without rows each show their own
    // sentence, and the price table shows its name and, in brackets, its code.
    QStringList linhas;
    for (QLabel *label : page->findChild<QWidget *>("pagamentosAutorizados")->findChildren<QLabel *>())
        linhas << label->text();
    EXPECT_TRUE(linhas.contains("Nenhuma forma de pagamento autorizada"));
    EXPECT_TRUE(linhas.contains("Nenhuma condição de pagamento autorizada"));
    EXPECT_TRUE(linhas.contains("Varejo"));
    EXPECT_TRUE(linhas.contains("(V1)"));
    EXPECT_FALSE(page->clienteDuplicadoCpf()) << "loading never starts a check";
    ASSERT_TRUE(page->dados().cidadeSelecionada);
    EXPECT_EQ(page->dados().cidadeSelecionada->descCidade, "São Paulo") << "the stored city, matched by case";
    EXPECT_EQ(page->dados().enderecoProprio.cidade, "São Paulo");
}

// A client that keeps a reason shows it above its data as the home screen's notice tells it, in
// its kind's words, then the server's own words as the detail (none where the server said none);
// one with no reason shows none.
TEST_F(ClientFormPageTest, AClientThatWaitsShowsWhatTheNoticeSaysOfItThenTheServersWords) {
    // The stored "Exception: " prefix is dropped from what is shown. In the refusal the closing
    // full stop also goes inside the quotes, yet stays in the detail; in the correction the stored
    // full stop is not doubled before the next sentence. The failure puts the stored words in
    // brackets and adds no detail.
    const struct {
        const char *nome;
        QString cpf;
        QString guardado;
        TipoMotivo tipo;
        QString texto;
    } cases[] = {
        {"correcao", "123", "CPF ou CNPJ incompleto.", TipoMotivo::correcao,
         "Cliente Padaria Nova — não pode ser enviado: CPF ou CNPJ incompleto. Corrija-o neste computador."},
        {"recusa", "12345678901", "Exception: CPF já cadastrado em outra filial.", TipoMotivo::recusa,
         "Cliente Padaria Nova — recusado pelo servidor: “CPF já cadastrado em outra filial”. Corrija e "
         "sincronize novamente.\n\nDetalhe: CPF já cadastrado em outra filial."},
        {"falha", "12345678902", "Exception: Falha HTTP: tempo de espera esgotado", TipoMotivo::falha,
         "Cliente Padaria Nova — não enviado por falha na comunicação (Falha HTTP: tempo de espera "
         "esgotado). Será enviado na próxima sincronização."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        // Clients of earlier cases stay in the database, so each case has its own CPF and none is
        // a duplicate of another.
        Cliente novo = salvo("Padaria Nova", std::nullopt, c.cpf);
        // The reason is set after the insert, so the text expected below can come only from the
        // object handed to the page, not from its row.
        novo.erroEnvio = c.guardado;
        novo.erroTipo = c.tipo;
        abrir(novo);
        ASSERT_TRUE(page->findChild<QLabel *>("motivoCliente"));
        EXPECT_EQ(in<QLabel>("motivoCliente")->text(), c.texto);
        Screenshots::renderLightAndDark(*page, QStringLiteral("client-form-motivo-%1").arg(c.nome));
    }

    abrir(salvo("Ana", std::nullopt, "12345678903"));
    EXPECT_FALSE(page->findChild<QLabel *>("motivoCliente"));
}

TEST_F(ClientFormPageTest, LocalDuplicates) {
    // The stored CPF has punctuation and the typed one has none, so the comparison must go by
    // digits. The tags in the name must come back in the message as plain characters.
    salvo("Outro <b>Cliente</b>", std::nullopt, "123.456.789-01");
    abrir(std::nullopt);
    in<QToolButton>("pessoaFisicaButton")->click();
    digitar("cpfEdit", "1234567890");
    // The eleventh digit completes the CPF. The button is read at once, before any event loop
    // runs, which is why it is still enabled on the next line.
    digitar("cpfEdit", "1");
    EXPECT_TRUE(podeSalvar()) << "not before the pause";
    ASSERT_TRUE(verificado());
    ASSERT_TRUE(page->clienteDuplicadoCpf());
    EXPECT_TRUE(mostra("avisoCpfDuplicado"));
    EXPECT_EQ(in<AvisoDuplicadoLocal>("avisoCpfDuplicado")->mensagem(),
              "Este CPF já está cadastrado: \"Outro <b>Cliente</b>\".");
    EXPECT_FALSE(podeSalvar());
    EXPECT_FALSE(in<QPushButton>("salvarButton")->isEnabled());

    // No wait follows the key: an incomplete number must drop the warning and free the save button
    // straight away, without the pause that a check needs.
    QTest::keyClick(in<QLineEdit>("cpfEdit"), Qt::Key_Backspace);
    EXPECT_FALSE(page->clienteDuplicadoCpf()) << "cleared at once";
    EXPECT_TRUE(podeSalvar());

    digitar("cpfEdit", "1");
    ASSERT_TRUE(verificado());
    ASSERT_TRUE(page->clienteDuplicadoCpf());
    in<QToolButton>("pessoaJuridicaButton")->click();
    EXPECT_FALSE(page->clienteDuplicadoCpf()) << "another person type clears both";
    EXPECT_TRUE(podeSalvar());

    // The edited client never counts as its own duplicate.
    Cliente proprio = salvo("Próprio", std::nullopt, "98765432100", "F");
    abrir(proprio);
    QLineEdit *cpf = in<QLineEdit>("cpfEdit");
    cpf->setFocus();
    // Goes to the end without selecting. Deleting the last digit and typing it again leaves
    // 98765432100 as it was, but counts as an edit and so starts a check that finds the client's
    // own row.
    cpf->end(false);
    QTest::keyClick(cpf, Qt::Key_Backspace);
    QTest::keyClick(cpf, '0');
    ASSERT_TRUE(verificado());
    EXPECT_FALSE(page->clienteDuplicadoCpf());
}

TEST_F(ClientFormPageTest, RegistryLookup) {
    cnpj.serve("12345678000190", FakeCnpjServer::empresa());
    abrir(std::nullopt);
    // Thirteen digits, then a wrong fourteenth that completes a number and would start a lookup.
    // The deletion comes within the pause, and the wait of 350 ms is longer than the 200 ms after
    // which the request would have gone out.
    digitar("cnpjEdit", "1234567800019");
    digitar("cnpjEdit", "9");
    QTest::keyClick(in<QLineEdit>("cnpjEdit"), Qt::Key_Backspace);
    QTest::qWait(350);
    EXPECT_TRUE(cnpj.requests().isEmpty()) << "a change within the pause cancels the lookup";

    // Made before the digit that starts the lookup and used for the later lookups too, as they
    // happen on the same page; each wait needs a further signal.
    QSignalSpy respondeu(page.get(), &ClientFormPage::buscaCnpjConcluida);
    digitar("cnpjEdit", "0");
    ASSERT_TRUE(respondeu.wait(60000));
    ASSERT_EQ(cnpj.requests().size(), 1);
    EXPECT_EQ(in<QLineEdit>("razaoSocialEdit")->text(), "ACME COMERCIO LTDA");
    EXPECT_EQ(in<QLineEdit>("inscricaoEstadualEdit")->text(), "222222222222");
    EXPECT_EQ(page->dados().telefones.size(), 1);
    EXPECT_EQ(page->dados().emails.size(), 1);
    // Exactly one address after the answer. The size is asserted, not just expected, because
    // first() on an empty list is not allowed.
    ASSERT_EQ(page->dados().enderecos.size(), 1);
    EXPECT_EQ(page->dados().enderecos.first().numero, "100");
    EXPECT_EQ(page->dados().regimeTributario, "Simples Nacional");
    ASSERT_FALSE(MessageBar::history().isEmpty()) << "the look-up that found the company said nothing";
    EXPECT_EQ(MessageHistory::last().text, "Dados da empresa carregados com sucesso!");
    EXPECT_EQ(MessageHistory::last().durationMs, 2000);
    EXPECT_FALSE(mostra("cnpjBusy"));

    // Too many queries: the text under the state registration until the next lookup.
    cnpj.route("12345678000190").reply(ScriptedReply::json(429, QJsonObject{{"detalhes", "<b>espere</b>"}}));
    // Deleting and retyping the last digit makes the number incomplete and complete again, which
    // is what starts another lookup for the same CNPJ.
    QTest::keyClick(in<QLineEdit>("cnpjEdit"), Qt::Key_Backspace);
    digitar("cnpjEdit", "0");
    ASSERT_TRUE(respondeu.wait(60000));
    EXPECT_EQ(in<QLabel>("inscricaoEstadualAjuda")->text(), "<b>espere</b>");
    // The text comes from the server, so the label must not read it as markup: the tags are to be
    // seen as typed.
    EXPECT_EQ(in<QLabel>("inscricaoEstadualAjuda")->textFormat(), Qt::PlainText);
    EXPECT_TRUE(mostra("avisoInscricaoEstadual"));
    ASSERT_FALSE(MessageBar::history().isEmpty());
    EXPECT_EQ(MessageHistory::last().text, "<b>espere</b>");
    EXPECT_EQ(MessageHistory::last().background, MessageBar::warningColor());

    // Not found: the warning goes, nothing else changes, no message.
    cnpj.route("12345678000190").reply(ScriptedReply::json(404, QJsonObject{}));
    // A name of the user's own: if an answer without a company cleared or replaced the field, the
    // comparison below would show it.
    in<QLineEdit>("razaoSocialEdit")->setText("Minha");
    const qsizetype vistas = MessageBar::history().size();
    QTest::keyClick(in<QLineEdit>("cnpjEdit"), Qt::Key_Backspace);
    digitar("cnpjEdit", "0");
    ASSERT_TRUE(respondeu.wait(60000));
    EXPECT_FALSE(mostra("avisoInscricaoEstadual"));
    EXPECT_EQ(in<QLineEdit>("razaoSocialEdit")->text(), "Minha");
    EXPECT_EQ(MessageBar::history().size(), vistas);
    EXPECT_FALSE(mostra("cnpjBusy"));
}

TEST_F(ClientFormPageTest, RegistryFailuresLeaveTheFormAlone) {
    // A slow answer (past the page's limit: it comes only when the fake stops), a body that is not
    // JSON, and a stopped service.
    std::optional<FakeCnpjServer> parado(std::in_place);
    // The address has to be read before the fake is destroyed. Afterwards the fake no longer
    // answers there, which plays the stopped service.
    const QString enderecoParado = parado->baseUrl();
    parado.reset();
    // Each case can fail in one way only. The slow answer would come after an hour against a limit
    // of 300 ms, while the others have 60 s, so that their limit is not what ends them. The
    // stopped case has no reply because its request does not go to the running fake.
    const struct {
        const char *caso;
        std::optional<ScriptedReply> resposta;
        QString url;
        std::chrono::milliseconds limite;
    } falhas[] = {
        {"slow", ScriptedReply::json(200, FakeCnpjServer::empresa()).after(1h), {}, 300ms},
        {"garbage", ScriptedReply::bytes(200, "<html>erro</html>", "text/html"), {}, 60s},
        {"stopped", std::nullopt, enderecoParado, 60s},
    };
    for (const auto &f : falhas) {
        if (f.resposta)
            cnpj.route("12345678000190").reply(*f.resposta);
        // Both values are set before abrir copies them into the page; the page of an earlier case
        // is replaced, so no text or running lookup is carried over.
        cnpjUrl = f.url;
        cnpjLimite = f.limite;
        abrir(std::nullopt);
        in<QLineEdit>("razaoSocialEdit")->setText("Minha");
        // State before the lookup. The form and the message count are compared with it, since a
        // failed lookup must neither fill fields nor tell the user anything.
        const QList<EnderecoCliente> enderecos = page->dados().enderecos;
        const qsizetype vistas = MessageBar::history().size();
        QSignalSpy respondeu(page.get(), &ClientFormPage::buscaCnpjConcluida);
        digitar("cnpjEdit", "12345678000190");
        ASSERT_TRUE(respondeu.wait(60000)) << f.caso;
        EXPECT_EQ(in<QLineEdit>("razaoSocialEdit")->text(), "Minha") << f.caso;
        EXPECT_EQ(in<QLineEdit>("inscricaoEstadualEdit")->text(), "") << f.caso;
        EXPECT_TRUE(page->dados().telefones.isEmpty()) << f.caso;
        EXPECT_TRUE(page->dados().emails.isEmpty()) << f.caso;
        EXPECT_EQ(page->dados().enderecos.size(), enderecos.size()) << f.caso;
        EXPECT_EQ(MessageBar::history().size(), vistas) << f.caso << ": no message";
        EXPECT_FALSE(mostra("cnpjBusy")) << f.caso;
        // The search icon is back and the busy sign gone, so the field is ready for another lookup
        // after a failure.
        EXPECT_TRUE(in<QAction>("cnpjBuscaIcone")->isVisible()) << f.caso;
    }

    // A very long company name is taken whole.
    cnpjUrl.clear();
    QJsonObject empresa = FakeCnpjServer::empresa();
    // 10000 characters lie below the default limit of a QLineEdit, 32767, so a shortened name
    // would be the page's doing.
    const QString longo = QString(10000, QLatin1Char('A'));
    empresa["razao_social"] = longo;
    cnpj.serve("12345678000190", empresa);
    abrir(std::nullopt);
    QSignalSpy respondeu(page.get(), &ClientFormPage::buscaCnpjConcluida);
    digitar("cnpjEdit", "12345678000190");
    ASSERT_TRUE(respondeu.wait(60000));
    EXPECT_EQ(in<QLineEdit>("razaoSocialEdit")->text(), longo);

    // An answer for a page that closed meanwhile changes nothing.
    cnpj.route("12345678000190").reply(ScriptedReply::json(200, FakeCnpjServer::empresa()).after(150ms));
    abrir(std::nullopt);
    // The fake counts requests over the whole test, so the new one is recognised by the count
    // rising by one.
    const qsizetype pedidos = cnpj.requests().size();
    digitar("cnpjEdit", "12345678000190");
    // The request must have reached the fake before the page is closed. Closing it during the
    // pause after typing would cancel the lookup, and the test would show nothing about a late
    // answer.
    QTRY_COMPARE_WITH_TIMEOUT(cnpj.requests().size(), pedidos + 1, 60000);
    const qsizetype vistas = MessageBar::history().size();
    page.reset();
    // First the work still running in the pool is allowed to finish, then whatever it queued for
    // this thread is delivered. Counting messages before both steps could miss a late one.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
    QApplication::processEvents();
    EXPECT_EQ(MessageBar::history().size(), vistas);
}

TEST_F(ClientFormPageTest, PhonesThatCouldNotBeReadSurviveASave) {
    Cliente c = salvo("Ana", std::nullopt, "12345678901", "F");
    TelefoneCliente telefone;
    telefone.idCliente = *c.id;
    telefone.telefone = "11987654321";
    telefone.padrao = true;
    DatabaseHelper::instance().insertTelefoneCliente(telefone);
    // With the table gone under its name, the page's reading of the phones fails while it loads.
    // The name is put back before the save, so the save itself finds its table.
    db->execute("ALTER TABLE telefones_cliente RENAME TO telefones_fora");
    abrir(c);
    db->execute("ALTER TABLE telefones_fora RENAME TO telefones_cliente");
    // The form now holds no phones although one is stored. Saving that empty list as it stands
    // would delete the stored phone; the count of 1 at the end shows that a list that could not be
    // read is left alone.
    EXPECT_TRUE(page->dados().telefones.isEmpty());
    in<QToolButton>("salvarTopoButton")->click();
    EXPECT_EQ(MessageHistory::last().text, "Cliente salvo com sucesso!");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM telefones_cliente").toInt(), 1);
}

TEST_F(ClientFormPageTest, PositionCaptureAndMapLink) {
    abrir(std::nullopt);
    QTextDocument *notas = page->findChild<ClienteObservacoesWidget *>()->notas();
    // Known text in the notes, so a failed capture can be seen to add nothing.
    notas->setPlainText("x");
    using P = PositionProvider::Permissao;
    // Every case differs from a working capture at one point. "off" has permission and a reading,
    // so only the switched-off service can stop it. respostas holds what the source answers when
    // asked for permission: "denied twice" is refused before and after asking, while "denied for
    // ever" has no answer ready because none should be needed. leitura false takes the reading
    // away, which gives the time-out.
    const struct {
        const char *caso;
        bool ativo;
        P permissao;
        QList<P> respostas;
        bool leitura;
        QString mensagem;
    } falhas[] = {
        {"off",
         false,
         P::concedida,
         {},
         true,
         "Serviços de localização estão desabilitados. Por favor, habilite no dispositivo."},
        {"denied twice",
         true,
         P::negada,
         {P::negada},
         true,
         "Permissão de localização negada. Não é possível capturar a geolocalização."},
        {"denied for ever on request",
         true,
         P::negada,
         {P::negadaParaSempre},
         true,
         "Permissão de localização negada permanentemente. Por favor, habilite nas configurações do "
         "dispositivo."},
        {"denied for ever",
         true,
         P::negadaParaSempre,
         {},
         true,
         "Permissão de localização negada permanentemente. Por favor, habilite nas configurações do "
         "dispositivo."},
        {"time-out", true, P::concedida, {}, false, "Erro ao capturar geolocalização: Tempo esgotado"},
    };
    for (const auto &f : falhas) {
        // The source is shared by the cases, so all four values are set each time and nothing
        // remains from the case before.
        posicao.ativo = f.ativo;
        posicao.permissao = f.permissao;
        posicao.respostas = f.respostas;
        if (f.leitura)
            posicao.posicao = PositionProvider::Posicao{-23.5, -46.25};
        else
            posicao.posicao.reset();
        page->capturarGeolocalizacao();
        EXPECT_EQ(MessageHistory::last().text, f.mensagem) << f.caso;
        EXPECT_EQ(notas->toPlainText(), "x") << f.caso;
    }
    posicao.ativo = true;
    posicao.permissao = P::negada;
    // Denied at first but granted on request, so the capture has to go on after the question.
    posicao.respostas = {P::concedida};
    posicao.posicao = PositionProvider::Posicao{-23.5, -46.25};
    page->capturarGeolocalizacao();
    // The mark goes on a line of its own after the existing notes, with the numbers in short form,
    // while the message shows six decimals: -46.25 becomes -46.250000.
    EXPECT_EQ(notas->toPlainText(), "x\n[GEOLOC:-23.5,-46.25]");
    EXPECT_EQ(MessageHistory::last().text, "Geolocalização capturada: Lat: -23.500000, Lon: -46.250000");
    EXPECT_EQ(MessageHistory::last().durationMs, 3000);
    EXPECT_EQ(posicao.ultimoLimite, 10000ms);

    // The reading comes later: the notes change only then; after the page closed, nothing.
    posicao.adiar = true;
    // From here the source holds its answer until responder is called, so the state between asking
    // and reading can be looked at.
    notas->setPlainText("y");
    page->capturarGeolocalizacao();
    EXPECT_EQ(MessageHistory::last().text, "Capturando geolocalização...");
    EXPECT_EQ(notas->toPlainText(), "y");
    posicao.responder();
    EXPECT_EQ(notas->toPlainText(), "y\n[GEOLOC:-23.5,-46.25]");
    page->capturarGeolocalizacao();
    const qsizetype vistas = MessageBar::history().size();
    // The page goes away with a capture still open. The answer that follows must find no page to
    // change and show no message; notas came from that page and is not used again.
    page.reset();
    posicao.responder();
    EXPECT_EQ(MessageBar::history().size(), vistas);
    posicao.adiar = false;
    abrir(std::nullopt);

    page->abrirNoGoogleMaps(-23.5, -46.25);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.first().toString(), "https://maps.example/maps/search/?api=1&query=-23.5,-46.25");
    // Only the base differs from the successful call above. With a file or javascript scheme
    // nothing may reach the opener, and the user is told that the map could not be opened.
    for (const char *base : {"file:", "javascript:", "file:///etc", "javascript:alert(1)//"}) {
        abrir(std::nullopt, base);
        // The opener belongs to the fixture and still holds the address of an earlier call.
        opener.opened.clear();
        page->abrirNoGoogleMaps(-23.5, -46.25);
        EXPECT_TRUE(opener.opened.isEmpty()) << base;
        EXPECT_EQ(MessageHistory::last().text, "Não foi possível abrir o Google Maps") << base;
    }
}

TEST_F(ClientFormPageTest, SavingANewClientAndEditingIt) {
    DatabaseHelper::instance().insertTipoEndereco(
        {.idTipoEnd = 1, .codFilial = 1, .codTipoEnd = 1, .descEndereco = "PADRÃO", .situacao = "A"});
    abrir(std::nullopt);
    QSignalSpy fechou(page.get(), &ClientFormPage::fechar);
    // Saving the untouched form: required fields are empty, so the message appears and no row is
    // written.
    in<QPushButton>("salvarButton")->click();
    EXPECT_EQ(MessageHistory::last().text, "Por favor, preencha todos os campos obrigatórios");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM clientes").toInt(), 0);

    in<QToolButton>("pessoaFisicaButton")->click();
    digitar("razaoSocialEdit", "Ana Souza");
    digitar("cpfEdit", "12345678901");
    // Searched inside the phone section because other sections have an add button of the same
    // name.
    page->findChild<QWidget *>("telefonesClienteWidget")
        ->findChild<QToolButton *>("adicionarButton")
        ->click();
    QLineEdit *numero =
        page->findChild<QWidget *>("telefonesClienteWidget")->findChild<QLineEdit *>("telefoneEdit");
    ASSERT_NE(numero, nullptr);
    numero->setFocus();
    // Digits are typed and the field puts in the brackets and the dash; the row checked below must
    // hold the bare digits 11987654321.
    QTest::keyClicks(numero, "11987654321");
    EXPECT_EQ(numero->text(), "(11) 98765-4321");
    // No add button is pressed for addresses: a new client already has a card to fill in.
    QLineEdit *rua =
        page->findChild<QWidget *>("enderecosClienteWidget")->findChild<QLineEdit *>("enderecoEdit");
    ASSERT_NE(rua, nullptr);
    rua->setText("Rua das Flores");
    in<QToolButton>("salvarTopoButton")->click();
    EXPECT_EQ(MessageHistory::last().text, "Cliente salvo com sucesso!");
    EXPECT_EQ(fechou.size(), 1);
    ASSERT_EQ(db->scalar("SELECT count(*) FROM clientes").toInt(), 1);
    const QVariantMap row = db->queryFirst("SELECT * FROM clientes").value();
    // The phone is kept twice, as a row of telefones_cliente and as a copy on the client's own
    // row.
    EXPECT_EQ(row.value("telefone").toString(), "11987654321");
    EXPECT_EQ(row.value("tipo_pessoa").toString(), "F");
    EXPECT_EQ(row.value("novo_cliente").toInt(), 1);
    EXPECT_EQ(db->scalar("SELECT endereco FROM enderecos_cliente WHERE padrao = 1").toString(),
              "Rua das Flores");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM telefones_cliente").toInt(), 1);

    // Another client with the same CPF, typed faster than the check: the final check stops it.
    abrir(std::nullopt);
    in<QToolButton>("pessoaFisicaButton")->click();
    digitar("razaoSocialEdit", "Outra");
    digitar("cpfEdit", "12345678901");
    // Clicked without letting events run, so the check after the pause has not happened and the
    // button is still enabled. The refusal has to come from the look at the database made when
    // saving.
    in<QPushButton>("salvarButton")->click();
    EXPECT_EQ(MessageHistory::last().text,
              "Não é possível salvar: já existe cadastro com este CPF (Ana Souza).");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM clientes").toInt(), 1);

    // A failing write: the error, nothing written, the page open; then saved once.
    db->execute(
        "CREATE TRIGGER falha BEFORE INSERT ON telefones_cliente BEGIN SELECT RAISE(ABORT, 'disco'); END");
    abrir(std::nullopt);
    QSignalSpy fechou2(page.get(), &ClientFormPage::fechar);
    digitar("razaoSocialEdit", "Empresa");
    // No CNPJ is typed in this form. A company with a name and a state registration can still be
    // saved, as the second attempt shows.
    digitar("inscricaoEstadualEdit", "123");
    page->findChild<QWidget *>("telefonesClienteWidget")
        ->findChild<QToolButton *>("adicionarButton")
        ->click();
    QTest::keyClicks(
        page->findChild<QWidget *>("telefonesClienteWidget")->findChild<QLineEdit *>("telefoneEdit"),
        "1133334444");
    in<QPushButton>("salvarButton")->click();
    EXPECT_TRUE(MessageHistory::last().text.startsWith("Erro ao salvar cliente: "))
        << MessageHistory::last().text.toStdString();
    EXPECT_TRUE(MessageHistory::last().text.contains("disco"));
    EXPECT_EQ(fechou2.size(), 0);
    // The phone insert was stopped by the trigger and the client is not there either: the count is
    // still the 1 from before, so no half-saved client remains.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM clientes").toInt(), 1);
    EXPECT_TRUE(in<QPushButton>("salvarButton")->isEnabled());
    db->execute("DROP TRIGGER falha");
    // The same page is used for the retry. One close signal and a count of 2 show that the failed
    // attempt left neither a row nor a pending close behind.
    in<QPushButton>("salvarButton")->click();
    EXPECT_EQ(fechou2.size(), 1);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM clientes").toInt(), 2);
}

TEST_F(ClientFormPageTest, ClickThroughANewClientAndItsEdit) {
    DatabaseHelper &h = DatabaseHelper::instance();
    // The cities are seeded so that the city of the postal-code answer can be found among them.
    semearCidades(*db);
    h.insertTipoEndereco(
        {.idTipoEnd = 1, .codFilial = 1, .codTipoEnd = 1, .descEndereco = "PADRÃO", .situacao = "A"});
    h.insertTipoTelefone(
        {.idTipoTelefone = 1, .codFilial = 1, .codTipTel = 1, .nomTipTel = "CELULAR", .situacao = "A"});
    Loja umaLoja;
    umaLoja.nome = "Loja 1";
    umaLoja.codigo = "1";
    umaLoja.dataCriacao = QDateTime::currentDateTime();
    umaLoja.id = h.insertLoja(umaLoja);
    // Set before abrir so that the page knows the store; the link row checked after the save comes
    // from it.
    loja = umaLoja;
    cep.serve("01001000", FakeCepServer::se());

    abrir(std::nullopt);
    EXPECT_EQ(page->findChild<AppBar *>()->title(), "Novo Cliente");
    QSignalSpy fechou(page.get(), &ClientFormPage::fechar);
    in<QToolButton>("pessoaFisicaButton")->click();
    digitar("razaoSocialEdit", "Ana Souza");
    digitar("cpfEdit", "12345678901");
    em<QToolButton>(in<QWidget>("telefonesClienteWidget"), "adicionarButton")->click();
    QLineEdit *numero = em<QLineEdit>(cartao("telefonesClienteWidget"), "telefoneEdit");
    numero->setFocus();
    QTest::keyClicks(numero, "11987654321");
    EXPECT_EQ(numero->text(), "(11) 98765-4321");
    em<QToolButton>(in<QWidget>("emailsClienteWidget"), "adicionarButton")->click();
    QTest::keyClicks(em<QLineEdit>(cartao("emailsClienteWidget"), "emailEdit"), "ana@exemplo.com.br");
    QWidget *endereco = cartao("enderecosClienteWidget");
    em<QLineEdit>(endereco, "cepEdit")->setText("01001000");
    // The card itself sends the signal, so the widget is cast to its type. The spy is made before
    // the click to be sure of catching the answer.
    QSignalSpy cepAchado(qobject_cast<EnderecoCardWidget *>(endereco),
                         &EnderecoCardWidget::buscaCepConcluida);
    em<QToolButton>(endereco, "buscarCepButton")->click();
    ASSERT_TRUE(cepAchado.wait(60000));
    EXPECT_EQ(em<QLineEdit>(endereco, "cidadeEdit")->text(), "São Paulo");
    QTest::keyClicks(em<QLineEdit>(endereco, "numeroEdit"), "12");
    in<QToolButton>("salvarTopoButton")->click();
    EXPECT_EQ(MessageHistory::last().text, "Cliente salvo com sucesso!");
    EXPECT_EQ(fechou.size(), 1);

    ASSERT_EQ(db->scalar("SELECT count(*) FROM clientes").toInt(), 1);
    const QVariantMap row = db->queryFirst("SELECT * FROM clientes").value();
    const qint64 id = row.value("id").toLongLong();
    EXPECT_EQ(row.value("telefone").toString(), "11987654321");
    EXPECT_EQ(row.value("email").toString(), "ana@exemplo.com.br");
    EXPECT_EQ(row.value("cod_filial").toInt(), 1);
    const QList<QVariantMap> enderecos = db->query("SELECT * FROM enderecos_cliente");
    ASSERT_EQ(enderecos.size(), 1);
    EXPECT_EQ(enderecos.first().value("padrao").toInt(), 1);
    // Neither the city nor this code was typed; they follow from the postal-code search, while the
    // number 12 was entered by hand.
    EXPECT_EQ(enderecos.first().value("ibge").toString(), "3550308");
    EXPECT_EQ(enderecos.first().value("numero").toString(), "12");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM telefones_cliente").toInt(), 1);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM emails_cliente").toInt(), 1);
    const QList<QVariantMap> links = db->query("SELECT * FROM clientes_lojas");
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.first().value("id_cliente").toLongLong(), id);
    // The link starts out waiting for synchronisation.
    EXPECT_EQ(links.first().value("pendente_sync").toInt(), 1);
    const QDateTime editado =
        QDateTime::fromString(links.first().value("edited_at").toString(), Qt::ISODateWithMs);
    EXPECT_TRUE(editado.isValid());
    // Text without a zone mark would be parsed as local time, so this fails if the time was stored
    // without saying that it is UTC.
    EXPECT_EQ(editado.timeSpec(), Qt::UTC) << links.first().value("edited_at").toString().toStdString();

    // Edit, after a synchronisation: a second phone made the default, the e-mail changed.
    db->update("UPDATE clientes SET sincronizado = 1 WHERE id = ?", {id});
    // The ids before the edit. Finding them again afterwards tells an update in place from a
    // deletion followed by a new insert.
    const qint64 telefoneId = db->scalar("SELECT id FROM telefones_cliente").toLongLong();
    const qint64 emailId = db->scalar("SELECT id FROM emails_cliente").toLongLong();
    // Read again from the database, so the page gets the client marked as synchronised. Saving
    // must set that mark back to 0, or the change would look as if it had already been sent.
    abrir(h.getCliente(id));
    EXPECT_EQ(page->findChild<AppBar *>()->title(), "Editar Cliente");
    QSignalSpy fechouEdicao(page.get(), &ClientFormPage::fechar);
    em<QToolButton>(in<QWidget>("telefonesClienteWidget"), "adicionarButton")->click();
    QWidget *segundo = cartao("telefonesClienteWidget");
    QTest::keyClicks(em<QLineEdit>(segundo, "telefoneEdit"), "1133334444");
    // Making the second phone the default has three effects checked below: its padrao becomes 1,
    // that of the first becomes 0, and the copy on the client's row changes to the new number.
    em<QToolButton>(segundo, "definirPadraoButton")->click();
    QLineEdit *email = em<QLineEdit>(cartao("emailsClienteWidget"), "emailEdit");
    // With the old address selected, the typed one replaces it and is not added to it.
    email->selectAll();
    QTest::keyClicks(email, "ana@novo.com.br");
    in<QPushButton>("salvarButton")->click();
    EXPECT_EQ(MessageHistory::last().text, "Cliente salvo com sucesso!");
    EXPECT_EQ(fechouEdicao.size(), 1);

    EXPECT_EQ(db->scalar("SELECT count(*) FROM clientes").toInt(), 1);
    const QVariantMap editadoRow = db->queryFirst("SELECT * FROM clientes").value();
    EXPECT_EQ(editadoRow.value("telefone").toString(), "1133334444") << "the new default";
    EXPECT_EQ(editadoRow.value("email").toString(), "ana@novo.com.br");
    EXPECT_EQ(editadoRow.value("sincronizado").toInt(), 0);
    const QList<QVariantMap> telefones =
        db->query("SELECT id, telefone, padrao FROM telefones_cliente ORDER BY id");
    ASSERT_EQ(telefones.size(), 2);
    EXPECT_EQ(telefones[0].value("id").toLongLong(), telefoneId) << "updated in place";
    EXPECT_EQ(telefones[0].value("telefone").toString(), "11987654321");
    EXPECT_EQ(telefones[0].value("padrao").toInt(), 0);
    EXPECT_EQ(telefones[1].value("telefone").toString(), "1133334444");
    EXPECT_EQ(telefones[1].value("padrao").toInt(), 1);
    const QList<QVariantMap> emails = db->query("SELECT id, email FROM emails_cliente");
    ASSERT_EQ(emails.size(), 1);
    EXPECT_EQ(emails.first().value("id").toLongLong(), emailId);
    EXPECT_EQ(emails.first().value("email").toString(), "ana@novo.com.br");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM clientes_lojas").toInt(), 1) << "no second link";
}

TEST_F(ClientFormPageTest, RendersInLightAndDark) {
    // The chosen person type is the filled one of the pair.
    const auto tipoEscolhido = [this](const Screenshots::Rendered &r, const char *escolhido,
                                      const char *outro) {
        const QColor cheio = Screenshots::fillOf(r, *page, *in<QWidget>(escolhido), 8);
        // The fill of the chosen button must be clearly greener than it is red, by more than 40
        // steps, and the other button must have a different fill. r.dark in the message tells
        // which theme failed.
        EXPECT_GT(cheio.green(), cheio.red() + 40) << escolhido << " " << r.dark;
        EXPECT_NE(Screenshots::fillOf(r, *page, *in<QWidget>(outro), 8), cheio) << r.dark;
    };
    abrir(std::nullopt);
    for (const auto &r : Screenshots::renderLightAndDark(*page, "cliente-form-novo"))
        tipoEscolhido(r, "pessoaJuridicaButton", "pessoaFisicaButton");
    // Other texts may be on the page too; the list names just those that must be among them. The
    // checks with ElementsAre further down demand the full list in order.
    EXPECT_THAT(Screenshots::shownTexts(*page),
                testing::IsSupersetOf({"Novo Cliente", "Dados do Cliente", "Responsável", "Razão Social *",
                                       "Nenhum telefone cadastrado", "Nenhum e-mail cadastrado", "PADRÃO"}));

    salvo("Outro", std::nullopt, "12345678901");
    abrir(std::nullopt);
    in<QToolButton>("pessoaFisicaButton")->click();
    digitar("razaoSocialEdit", "Ana Souza");
    digitar("cpfEdit", "12345678901");
    ASSERT_TRUE(verificado());
    for (const auto &r : Screenshots::renderLightAndDark(*page, "cliente-form-cpf-duplicado")) {
        tipoEscolhido(r, "pessoaFisicaButton", "pessoaJuridicaButton");
        // Colour is looked for within each widget's own area: red in the error below the field and
        // orange in the notice, in both themes.
        EXPECT_TRUE(Screenshots::anyPixel(r, *page, *in<QWidget>("cpfEditErro"), Screenshots::isRed))
            << r.dark;
        EXPECT_TRUE(Screenshots::anyPixel(r, *page, *in<QWidget>("avisoCpfDuplicado"), Screenshots::isOrange))
            << r.dark;
    }
    EXPECT_THAT(Screenshots::shownTexts(*page),
                testing::IsSupersetOf({"Nome completo *", "Ana Souza", "12345678901",
                                       "CPF já cadastrado — não é possível salvar duplicado",
                                       "Este CPF já está cadastrado: \"Outro\"."}));

    cnpj.route("12345678000190")
        .reply(ScriptedReply::json(429, QJsonObject{{"detalhes", "Limite atingido"}}));
    abrir(std::nullopt);
    QSignalSpy respondeu(page.get(), &ClientFormPage::buscaCnpjConcluida);
    digitar("cnpjEdit", "12345678000190");
    ASSERT_TRUE(respondeu.wait(60000));
    for (const auto &r : Screenshots::renderLightAndDark(*page, "cliente-form-limite"))
        EXPECT_TRUE(
            Screenshots::anyPixel(r, *page, *in<QWidget>("avisoInscricaoEstadual"), Screenshots::isOrange))
            << r.dark;
    EXPECT_THAT(Screenshots::shownTexts(*page), testing::IsSupersetOf({"12345678000190", "Limite atingido"}));
    // No stored client has this CNPJ yet, so the duplicate notice must stay hidden. The client
    // that uses it is inserted only after this check, and that order matters.
    EXPECT_FALSE(mostra("avisoCnpjDuplicado"));

    Cliente c = salvo("Mercado", "12345678000190", std::nullopt, "J");
    // One payment form and nothing else, so the section shows a filled list beside two empty ones.
    db->insertRow("clientes_formas_pagamento",
                  {{"id_cliente", *c.id}, {"id_forma", 1}, {"desc_forma", "Boleto"}});
    abrir(c);
    QWidget *pagamentos = in<QWidget>("pagamentosAutorizados");
    Screenshots::renderLightAndDark(*pagamentos, "cliente-form-pagamentos");
    EXPECT_THAT(Screenshots::shownTexts(*pagamentos),
                testing::ElementsAre("Formas e Condições de Pagamento Autorizadas",
                                     "Estas informações são definidas no Hadrel pelo administrador",
                                     "Formas de Pagamento:", "Boleto",
                                     "Condições de Pagamento:", "Nenhuma condição de pagamento autorizada",
                                     "Tabelas de Preço Autorizadas:", "Nenhuma tabela de preço autorizada"));

    // Made without abrir, as the page has to be caught while it is still loading.
    ClientFormPage::Dependencias d;
    d.pausaCargaMs = 5;
    page = std::make_unique<ClientFormPage>(c, d);
    page->resize(520, 600);
    page->show();
    ASSERT_TRUE(page->carregando());
    // Drawn without running the event loop, which would end the load.
    const QString dir = qEnvironmentVariable("TARNELO_SCREENSHOT_DIR");
    // The dark theme is left applied to the application when the loop ends; SetUp puts the light
    // one back before the next test.
    for (const bool dark : {false, true}) {
        AppTheme::apply(
            *qApp,
            dark ? AppTheme::darkTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary)
                 : AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary));
        const QImage image = page->grab().toImage();
        // Pictures are written only when a directory is named in the environment. Without one the
        // page is still drawn, and the checks below still run.
        if (!dir.isEmpty()) {
            EXPECT_TRUE(
                image.save(QString("%1/cliente-form-carregando-%2.png").arg(dir, dark ? "dark" : "light")));
        }
    }
    // Asked again after the drawing: had the load ended meanwhile, the pictures and the texts
    // would be those of the loaded form.
    ASSERT_TRUE(page->carregando());
    EXPECT_THAT(Screenshots::shownTexts(*page),
                testing::ElementsAre("Editar Cliente", "Carregando dados do cliente..."));
}

} // namespace
