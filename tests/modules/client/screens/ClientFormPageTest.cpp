#include "modules/client/screens/ClientFormPage.h"
#include "database/DatabaseHelper.h"
#include "modules/client/services/UfService.h"
#include "modules/client/widgets/AvisoDuplicadoLocal.h"
#include "modules/client/widgets/ClienteDadosBasicosWidget.h"
#include "modules/client/widgets/ClienteObservacoesWidget.h"
#include "platform/RecordingUrlOpener.h"
#include "providers/ThemeProvider.h"
#include "shared/theme/AppTheme.h"
#include "support/Screenshots.h"
#include "support/lookup/FakeCnpjServer.h"
#include "support/position/ScriptedPositionProvider.h"
#include "widgets/AppBar.h"
#include "widgets/MessageBar.h"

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
#include <QToolButton>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class ClientFormPageTest : public testing::Test {
protected:
    void SetUp() override {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        AppTheme::apply(
            *qApp, AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary));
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
        c.id = DatabaseHelper::instance().insertCliente(c);
        return c;
    }

    // The page in a window, loaded.
    ClientFormPage *abrir(const std::optional<Cliente> &cliente, QString mapa = "https://maps.example") {
        ClientFormPage::Dependencias d;
        d.database = &DatabaseHelper::instance();
        d.cnpjBaseUrl = cnpj.baseUrl();
        d.cnpjTempoLimite = 300ms;
        d.mapaBaseUrl = mapa;
        d.urlOpener = &opener;
        d.posicao = &posicao;
        d.enderecos = {.database = &DatabaseHelper::instance(), .ufService = &ufs, .cepBaseUrl = {}};
        d.debounceMs = 200;
        d.pausaCargaMs = 5;
        page = std::make_unique<ClientFormPage>(cliente, d);
        page->resize(520, 900);
        page->show();
        if (page->carregando()) {
            QSignalSpy carregou(page.get(), &ClientFormPage::carregamentoConcluido);
            EXPECT_TRUE(carregou.wait(2000));
        }
        QApplication::processEvents(); // the sections' own loads
        return page.get();
    }
    template <typename T> T *in(const char *name) {
        T *widget = page->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    bool mostra(const char *name) { return in<QWidget>(name)->isVisibleTo(page.get()); }
    bool podeSalvar() { return in<QToolButton>("salvarTopoButton")->isEnabled(); }
    void digitar(const char *campo, const QString &texto) {
        QLineEdit *edit = in<QLineEdit>(campo);
        edit->setFocus();
        QTest::keyClicks(edit, texto);
    }
    // Waits for the duplicate check that follows the pause after typing.
    bool verificado() {
        QSignalSpy spy(page.get(), &ClientFormPage::duplicadoVerificado);
        return spy.wait(2000);
    }
    QStringList mensagens() const {
        QStringList texts;
        for (const MessageBar::Shown &shown : MessageBar::history())
            texts << shown.text;
        return texts;
    }

    std::shared_ptr<Database> db;
    FakeCnpjServer cnpj;
    RecordingUrlOpener opener;
    ScriptedPositionProvider posicao;
    UfService ufs{DatabaseHelper::instance()};
    std::unique_ptr<ClientFormPage> page;
};

TEST_F(ClientFormPageTest, NewAndStoredClients) {
    abrir(std::nullopt);
    EXPECT_EQ(page->findChild<AppBar *>()->title(), "Novo Cliente");
    EXPECT_FALSE(page->findChild<QWidget *>("pagamentosAutorizados")) << "no payment terms for a new client";
    EXPECT_EQ(page->dados().tipoPessoa, "J");
    EXPECT_TRUE(podeSalvar());

    Cliente c = salvo("Ana", std::nullopt, "12345678901");
    db->insertRow("clientes_tabelas_preco",
                  {{"id_cliente", *c.id}, {"id_tabela", 2}, {"desc_tabela", "Varejo"}, {"cod_tabela", "V1"}});
    ClientFormPage::Dependencias d;
    d.pausaCargaMs = 5;
    page = std::make_unique<ClientFormPage>(c, d);
    page->show();
    EXPECT_TRUE(page->carregando());
    EXPECT_EQ(in<QStackedWidget>("clienteCorpo")->currentWidget()->objectName(), "carregandoCliente");
    QSignalSpy carregou(page.get(), &ClientFormPage::carregamentoConcluido);
    ASSERT_TRUE(carregou.wait(2000));
    EXPECT_EQ(page->findChild<AppBar *>()->title(), "Editar Cliente");
    EXPECT_EQ(page->dados().tipoPessoa, "F");
    EXPECT_EQ(in<QLineEdit>("cpfEdit")->text(), "12345678901");
    EXPECT_TRUE(mostra("pagamentosAutorizados"));
    QStringList linhas;
    for (QLabel *label : page->findChild<QWidget *>("pagamentosAutorizados")->findChildren<QLabel *>())
        linhas << label->text();
    EXPECT_TRUE(linhas.contains("Nenhuma forma de pagamento autorizada"));
    EXPECT_TRUE(linhas.contains("Nenhuma condição de pagamento autorizada"));
    EXPECT_TRUE(linhas.contains("Varejo"));
    EXPECT_TRUE(linhas.contains("(V1)"));
    EXPECT_FALSE(page->clienteDuplicadoCpf()) << "loading never starts a check";
}

TEST_F(ClientFormPageTest, LocalDuplicates) {
    salvo("Outro <b>Cliente</b>", std::nullopt, "123.456.789-01");
    abrir(std::nullopt);
    in<QToolButton>("pessoaFisicaButton")->click();
    digitar("cpfEdit", "1234567890");
    digitar("cpfEdit", "1");
    EXPECT_TRUE(podeSalvar()) << "not before the pause";
    ASSERT_TRUE(verificado());
    ASSERT_TRUE(page->clienteDuplicadoCpf());
    EXPECT_TRUE(mostra("avisoCpfDuplicado"));
    EXPECT_EQ(in<AvisoDuplicadoLocal>("avisoCpfDuplicado")->mensagem(),
              "Este CPF já está cadastrado: \"Outro <b>Cliente</b>\".");
    EXPECT_FALSE(podeSalvar());
    EXPECT_FALSE(in<QPushButton>("salvarButton")->isEnabled());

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
    cpf->end(false);
    QTest::keyClick(cpf, Qt::Key_Backspace);
    QTest::keyClick(cpf, '0');
    ASSERT_TRUE(verificado());
    EXPECT_FALSE(page->clienteDuplicadoCpf());
}

TEST_F(ClientFormPageTest, RegistryLookup) {
    cnpj.serve("12345678000190", FakeCnpjServer::empresa());
    abrir(std::nullopt);
    digitar("cnpjEdit", "1234567800019");
    digitar("cnpjEdit", "9");
    QTest::keyClick(in<QLineEdit>("cnpjEdit"), Qt::Key_Backspace);
    QTest::qWait(350);
    EXPECT_TRUE(cnpj.requests().isEmpty()) << "a change within the pause cancels the lookup";

    QSignalSpy respondeu(page.get(), &ClientFormPage::buscaCnpjConcluida);
    digitar("cnpjEdit", "0");
    ASSERT_TRUE(respondeu.wait(3000));
    ASSERT_EQ(cnpj.requests().size(), 1);
    EXPECT_EQ(in<QLineEdit>("razaoSocialEdit")->text(), "ACME COMERCIO LTDA");
    EXPECT_EQ(in<QLineEdit>("inscricaoEstadualEdit")->text(), "222222222222");
    EXPECT_EQ(page->dados().telefones.size(), 1);
    EXPECT_EQ(page->dados().emails.size(), 1);
    ASSERT_EQ(page->dados().enderecos.size(), 1);
    EXPECT_EQ(page->dados().enderecos.first().numero, "100");
    EXPECT_EQ(page->dados().regimeTributario, "Simples Nacional");
    EXPECT_EQ(mensagens().last(), "Dados da empresa carregados com sucesso!");
    EXPECT_EQ(MessageBar::history().last().durationMs, 2000);
    EXPECT_FALSE(mostra("cnpjBusy"));

    // Too many queries: the text under the state registration until the next lookup.
    cnpj.route("12345678000190").reply(ScriptedReply::json(429, QJsonObject{{"detalhes", "<b>espere</b>"}}));
    QTest::keyClick(in<QLineEdit>("cnpjEdit"), Qt::Key_Backspace);
    digitar("cnpjEdit", "0");
    ASSERT_TRUE(respondeu.wait(3000));
    EXPECT_EQ(in<QLabel>("inscricaoEstadualAjuda")->text(), "<b>espere</b>");
    EXPECT_EQ(in<QLabel>("inscricaoEstadualAjuda")->textFormat(), Qt::PlainText);
    EXPECT_TRUE(mostra("avisoInscricaoEstadual"));
    EXPECT_EQ(mensagens().last(), "<b>espere</b>");
    EXPECT_EQ(MessageBar::history().last().background, MessageBar::warningColor());

    // Not found: the warning goes, nothing else changes, no message.
    cnpj.route("12345678000190").reply(ScriptedReply::json(404, QJsonObject{}));
    in<QLineEdit>("razaoSocialEdit")->setText("Minha");
    const qsizetype vistas = MessageBar::history().size();
    QTest::keyClick(in<QLineEdit>("cnpjEdit"), Qt::Key_Backspace);
    digitar("cnpjEdit", "0");
    ASSERT_TRUE(respondeu.wait(3000));
    EXPECT_FALSE(mostra("avisoInscricaoEstadual"));
    EXPECT_EQ(in<QLineEdit>("razaoSocialEdit")->text(), "Minha");
    EXPECT_EQ(MessageBar::history().size(), vistas);
}

TEST_F(ClientFormPageTest, PositionCaptureAndMapLink) {
    abrir(std::nullopt);
    QTextDocument *notas = page->findChild<ClienteObservacoesWidget *>()->notas();
    notas->setPlainText("x");
    using P = PositionProvider::Permissao;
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
        posicao.ativo = f.ativo;
        posicao.permissao = f.permissao;
        posicao.respostas = f.respostas;
        if (f.leitura)
            posicao.posicao = PositionProvider::Posicao{-23.5, -46.25};
        else
            posicao.posicao.reset();
        page->capturarGeolocalizacao();
        EXPECT_EQ(mensagens().last(), f.mensagem) << f.caso;
        EXPECT_EQ(notas->toPlainText(), "x") << f.caso;
    }
    posicao.ativo = true;
    posicao.permissao = P::negada;
    posicao.respostas = {P::concedida};
    posicao.posicao = PositionProvider::Posicao{-23.5, -46.25};
    page->capturarGeolocalizacao();
    EXPECT_EQ(notas->toPlainText(), "x\n[GEOLOC:-23.5,-46.25]");
    EXPECT_EQ(mensagens().last(), "Geolocalização capturada: Lat: -23.500000, Lon: -46.250000");
    EXPECT_EQ(MessageBar::history().last().durationMs, 3000);
    EXPECT_EQ(posicao.ultimoLimite, 10000ms);

    page->abrirNoGoogleMaps(-23.5, -46.25);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.first().toString(), "https://maps.example/maps/search/?api=1&query=-23.5,-46.25");
    for (const char *base : {"file:", "javascript:", "file:///etc", "javascript:alert(1)//"}) {
        abrir(std::nullopt, base);
        opener.opened.clear();
        page->abrirNoGoogleMaps(-23.5, -46.25);
        EXPECT_TRUE(opener.opened.isEmpty()) << base;
        EXPECT_EQ(mensagens().last(), "Não foi possível abrir o Google Maps") << base;
    }
}

TEST_F(ClientFormPageTest, SavingANewClientAndEditingIt) {
    DatabaseHelper::instance().insertTipoEndereco(
        {.idTipoEnd = 1, .codFilial = 1, .codTipoEnd = 1, .descEndereco = "PADRÃO", .situacao = "A"});
    abrir(std::nullopt);
    QSignalSpy fechou(page.get(), &ClientFormPage::fechar);
    in<QPushButton>("salvarButton")->click();
    EXPECT_EQ(mensagens().last(), "Por favor, preencha todos os campos obrigatórios");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM clientes").toInt(), 0);

    in<QToolButton>("pessoaFisicaButton")->click();
    digitar("razaoSocialEdit", "Ana Souza");
    digitar("cpfEdit", "12345678901");
    page->findChild<QWidget *>("telefonesClienteWidget")
        ->findChild<QToolButton *>("adicionarButton")
        ->click();
    QLineEdit *numero =
        page->findChild<QWidget *>("telefonesClienteWidget")->findChild<QLineEdit *>("telefoneEdit");
    ASSERT_NE(numero, nullptr);
    numero->setFocus();
    QTest::keyClicks(numero, "11987654321");
    EXPECT_EQ(numero->text(), "(11) 98765-4321");
    QLineEdit *rua =
        page->findChild<QWidget *>("enderecosClienteWidget")->findChild<QLineEdit *>("enderecoEdit");
    ASSERT_NE(rua, nullptr);
    rua->setText("Rua das Flores");
    in<QToolButton>("salvarTopoButton")->click();
    EXPECT_EQ(mensagens().last(), "Cliente salvo com sucesso!");
    EXPECT_EQ(fechou.size(), 1);
    ASSERT_EQ(db->scalar("SELECT count(*) FROM clientes").toInt(), 1);
    const QVariantMap row = db->queryFirst("SELECT * FROM clientes").value();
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
    in<QPushButton>("salvarButton")->click();
    EXPECT_EQ(mensagens().last(), "Não é possível salvar: já existe cadastro com este CPF (Ana Souza).");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM clientes").toInt(), 1);

    // A failing write: the error, nothing written, the page open; then saved once.
    db->execute(
        "CREATE TRIGGER falha BEFORE INSERT ON telefones_cliente BEGIN SELECT RAISE(ABORT, 'disco'); END");
    abrir(std::nullopt);
    QSignalSpy fechou2(page.get(), &ClientFormPage::fechar);
    digitar("razaoSocialEdit", "Empresa");
    digitar("inscricaoEstadualEdit", "123");
    page->findChild<QWidget *>("telefonesClienteWidget")
        ->findChild<QToolButton *>("adicionarButton")
        ->click();
    QTest::keyClicks(
        page->findChild<QWidget *>("telefonesClienteWidget")->findChild<QLineEdit *>("telefoneEdit"),
        "1133334444");
    in<QPushButton>("salvarButton")->click();
    EXPECT_TRUE(mensagens().last().startsWith("Erro ao salvar cliente: "))
        << mensagens().last().toStdString();
    EXPECT_TRUE(mensagens().last().contains("disco"));
    EXPECT_EQ(fechou2.size(), 0);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM clientes").toInt(), 1);
    EXPECT_TRUE(in<QPushButton>("salvarButton")->isEnabled());
    db->execute("DROP TRIGGER falha");
    in<QPushButton>("salvarButton")->click();
    EXPECT_EQ(fechou2.size(), 1);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM clientes").toInt(), 2);
}

TEST_F(ClientFormPageTest, RendersInLightAndDark) {
    abrir(std::nullopt);
    for (const auto &r : Screenshots::renderLightAndDark(*page, "cliente-form-novo"))
        EXPECT_FALSE(r.image.isNull());

    salvo("Outro", std::nullopt, "12345678901");
    abrir(std::nullopt);
    in<QToolButton>("pessoaFisicaButton")->click();
    digitar("razaoSocialEdit", "Ana Souza");
    digitar("cpfEdit", "12345678901");
    ASSERT_TRUE(verificado());
    for (const auto &r : Screenshots::renderLightAndDark(*page, "cliente-form-cpf-duplicado"))
        EXPECT_FALSE(r.image.isNull());

    cnpj.route("12345678000190")
        .reply(ScriptedReply::json(429, QJsonObject{{"detalhes", "Limite atingido"}}));
    abrir(std::nullopt);
    QSignalSpy respondeu(page.get(), &ClientFormPage::buscaCnpjConcluida);
    digitar("cnpjEdit", "12345678000190");
    ASSERT_TRUE(respondeu.wait(3000));
    for (const auto &r : Screenshots::renderLightAndDark(*page, "cliente-form-limite"))
        EXPECT_FALSE(r.image.isNull());

    Cliente c = salvo("Mercado", "12345678000190", std::nullopt, "J");
    db->insertRow("clientes_formas_pagamento",
                  {{"id_cliente", *c.id}, {"id_forma", 1}, {"desc_forma", "Boleto"}});
    abrir(c);
    QWidget *pagamentos = in<QWidget>("pagamentosAutorizados");
    for (const auto &r : Screenshots::renderLightAndDark(*pagamentos, "cliente-form-pagamentos"))
        EXPECT_FALSE(r.image.isNull());

    ClientFormPage::Dependencias d;
    d.pausaCargaMs = 5;
    page = std::make_unique<ClientFormPage>(c, d);
    page->resize(520, 600);
    page->show();
    ASSERT_TRUE(page->carregando());
    // Drawn without running the event loop, which would end the load.
    const QString dir = qEnvironmentVariable("TARNELO_SCREENSHOT_DIR");
    for (const bool dark : {false, true}) {
        AppTheme::apply(
            *qApp,
            dark ? AppTheme::darkTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary)
                 : AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary));
        const QImage image = page->grab().toImage();
        if (!dir.isEmpty()) {
            EXPECT_TRUE(
                image.save(QString("%1/cliente-form-carregando-%2.png").arg(dir, dark ? "dark" : "light")));
        }
    }
    ASSERT_TRUE(page->carregando());
}

} // namespace
