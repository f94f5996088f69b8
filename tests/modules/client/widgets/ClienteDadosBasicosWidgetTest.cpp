/*
 * Shows one ClienteDadosBasicosWidget in a window and checks what the user would see for each
 * person type: the visible fields, the filtered digits, the error and warning texts, and the
 * rendering in both looks. The fixture builds a new window and section for each test and gathers
 * the types reported by the callback in escolhidos. Tests set a state through the section's
 * setters, call validar() where error labels are needed, then find children by object name, so
 * those names must match the widget's.
 */
#include "modules/client/widgets/ClienteDadosBasicosWidget.h"
#include "modules/client/widgets/AvisoDuplicadoLocal.h"
#include "providers/ThemeProvider.h"
#include "shared/theme/AppTheme.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class ClienteDadosBasicosWidgetTest : public testing::Test {
protected:
    // Style and theme belong to the whole application, so they are set again before each test,
    // whatever look an earlier one left behind.
    void SetUp() override {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        AppTheme::apply(
            *qApp, AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary));
        window.resize(480, 900);
        auto *layout = new QVBoxLayout(&window);
        // The window is the parent and destroys the section with itself, so the fixture never
        // deletes this pointer.
        secao = new ClienteDadosBasicosWidget([this](const QString &t) { escolhidos << t; }, &window);
        layout->addWidget(secao);
        layout->addStretch();
        window.show();
    }
    // A child that is not found fails the test by name, and the null pointer still goes back to
    // the caller.
    template <typename T> T *in(const char *name) {
        T *widget = secao->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // isVisibleTo() follows the hide flags between the widget and the window, so the answer does
    // not depend on whether the platform has already put the window on screen.
    bool mostra(const char *name) { return in<QWidget>(name)->isVisibleTo(&window); }
    // A hidden label and a visible label without text both give an empty string, so expecting ""
    // means that the user sees no error.
    QString erro(const char *name) {
        QLabel *label = in<QLabel>(name);
        return label->isVisibleTo(&window) ? label->text() : QString();
    }

    QWidget window;
    ClienteDadosBasicosWidget *secao = nullptr;
    QStringList escolhidos;
};

TEST_F(ClienteDadosBasicosWidgetTest, LayoutsByPersonType) {
    secao->setTipoPessoa(std::nullopt);
    EXPECT_TRUE(in<QToolButton>("pessoaJuridicaButton")->isChecked()) << "none counts as a company";
    EXPECT_TRUE(mostra("cnpjEdit"));
    EXPECT_TRUE(mostra("inscricaoEstadualEdit"));
    EXPECT_FALSE(mostra("rgEdit"));
    EXPECT_EQ(in<QLabel>("inscricaoEstadualAjuda")->text(), "Campo obrigatório para emissão de NFe");

    in<QLineEdit>("cnpjEdit")->setText("123");
    in<QToolButton>("pessoaFisicaButton")->click();
    // The single entry also shows that the setTipoPessoa() call above reported nothing; the click
    // did.
    EXPECT_EQ(escolhidos, QStringList{"F"});
    EXPECT_FALSE(mostra("cnpjEdit"));
    EXPECT_TRUE(mostra("rgEdit"));
    EXPECT_EQ(secao->cnpj()->text(), "123") << "a hidden field keeps its text";

    secao->setTipoPessoa(QString("X"));
    EXPECT_FALSE(in<QToolButton>("pessoaFisicaButton")->isChecked());
    EXPECT_FALSE(in<QToolButton>("pessoaJuridicaButton")->isChecked()) << "an unknown type selects neither";
    EXPECT_TRUE(mostra("cnpjEdit")) << "but shows the company layout";

    // Typing or pasting keeps digits only, up to the field's count.
    QLineEdit *cnpj = in<QLineEdit>("cnpjEdit");
    // The field still holds "123" from above, which would take three of its fourteen places.
    cnpj->clear();
    cnpj->setFocus();
    // These keys hold 17 digits. The punctuation is dropped, the first 14 digits stay and the
    // final "123" finds no room.
    QTest::keyClicks(cnpj, "12.345.678/0001-90123");
    EXPECT_EQ(cnpj->text(), "12345678000190");
    QLineEdit *cpf = in<QLineEdit>("cpfEdit");
    // Of the 13 digits typed here the first 11 stay, so the last "99" is lost along with the
    // letters and punctuation.
    QTest::keyClicks(cpf, "abc123.456.789-0199");
    EXPECT_EQ(cpf->text(), "12345678901");
}

TEST_F(ClienteDadosBasicosWidgetTest, WarningsAndMessages) {
    secao->setTipoPessoa(QString("F"));
    EXPECT_FALSE(secao->validar());
    EXPECT_EQ(erro("razaoSocialEditErro"), "Informe o nome completo");
    EXPECT_EQ(erro("cpfEditErro"), "Informe o CPF");

    secao->razaoSocial()->setText("Ana");
    secao->cpf()->setText("12345678901");
    // The markup inside the name must reach the screen as typed, so the label has to be plain
    // text; as rich text the tags would vanish and "x" turn bold.
    secao->setAvisosDuplicados(std::nullopt, QString("Este CPF já está cadastrado: \"<b>x</b>\"."));
    EXPECT_TRUE(mostra("avisoCpfDuplicado"));
    EXPECT_EQ(in<AvisoDuplicadoLocal>("avisoCpfDuplicado")->findChild<QLabel *>("avisoTexto")->textFormat(),
              Qt::PlainText);
    EXPECT_EQ(in<AvisoDuplicadoLocal>("avisoCpfDuplicado")->mensagem(),
              "Este CPF já está cadastrado: \"<b>x</b>\".");
    // No validar() runs between the warning and this check: setting the warning is enough to
    // replace "Informe o CPF" in the error label.
    EXPECT_EQ(erro("cpfEditErro"), "CPF já cadastrado — não é possível salvar duplicado");
    secao->setAvisosDuplicados(std::nullopt, std::nullopt);
    EXPECT_FALSE(mostra("avisoCpfDuplicado"));
    EXPECT_TRUE(secao->validar());
    EXPECT_EQ(erro("cpfEditErro"), "");

    secao->setTipoPessoa(QString("J"));
    secao->setAvisoInscricaoEstadual(QString("Limite <i>x</i>"));
    EXPECT_EQ(in<QLabel>("inscricaoEstadualAjuda")->text(), "Limite <i>x</i>");
    EXPECT_TRUE(mostra("avisoInscricaoEstadual"));
    // The name "Ana" survives the change of type, so the empty Inscrição Estadual is what makes
    // this fail.
    EXPECT_FALSE(secao->validar());
    EXPECT_EQ(erro("inscricaoEstadualEditErro"),
              "Inscrição Estadual é obrigatória para NFe (Pessoa Jurídica)");
    EXPECT_EQ(erro("cnpjEditErro"), "") << "an empty CNPJ passes";
    secao->setAvisoInscricaoEstadual(std::nullopt);
    EXPECT_FALSE(mostra("avisoInscricaoEstadual"));

    secao->setBuscandoCnpj(true);
    EXPECT_TRUE(mostra("cnpjBusy"));
    secao->setBuscandoCnpj(false);
    EXPECT_FALSE(mostra("cnpjBusy"));
}

TEST_F(ClienteDadosBasicosWidgetTest, RendersInLightAndDark) {
    secao->setTipoPessoa(QString("J"));
    secao->razaoSocial()->setText("Mercado Bom Preço Ltda");
    secao->cnpj()->setText("12345678000190");
    secao->setBuscandoCnpj(true);
    secao->setAvisoInscricaoEstadual(QString("Limite de consultas excedido. Tente novamente mais tarde."));
    secao->setAvisosDuplicados(QString("Este CNPJ já está cadastrado: \"Mercado Antigo\"."), std::nullopt);
    // Called for its side effect: it brings out the error labels that the red checks below look
    // for. The result does not matter here.
    secao->validar();
    const auto vermelho = [this](const Screenshots::Rendered &r, const char *nome) {
        return Screenshots::anyPixel(r, window, *in<QWidget>(nome), Screenshots::isRed);
    };
    const auto laranja = [this](const Screenshots::Rendered &r, const char *nome) {
        return Screenshots::anyPixel(r, window, *in<QWidget>(nome), Screenshots::isOrange);
    };
    // The checked button is told by its fill, whose green must exceed its red by more than 40. A
    // white or grey fill has equal channels, a difference of 0, and counts as not filled.
    const auto cheio = [this](const Screenshots::Rendered &r, const char *nome) {
        const QColor c = Screenshots::fillOf(r, window, *in<QWidget>(nome), 8);
        return c.green() > c.red() + 40;
    };
    for (const Screenshots::Rendered &r :
         Screenshots::renderLightAndDark(window, "cliente-dados-basicos-empresa")) {
        EXPECT_TRUE(cheio(r, "pessoaJuridicaButton") && !cheio(r, "pessoaFisicaButton")) << r.dark;
        EXPECT_TRUE(vermelho(r, "cnpjEditErro")) << r.dark;
        EXPECT_TRUE(vermelho(r, "inscricaoEstadualEditErro")) << r.dark;
        EXPECT_TRUE(laranja(r, "avisoCnpjDuplicado")) << r.dark;
        EXPECT_TRUE(Screenshots::drawsIn(r, window, *in<QWidget>("cnpjBusy")))
            << "the lookup spins, " << r.dark;
    }
    EXPECT_THAT(
        Screenshots::shownTexts(window),
        testing::IsSupersetOf({"12345678000190", "CNPJ já cadastrado — não é possível salvar duplicado",
                               "Este CNPJ já está cadastrado: \"Mercado Antigo\".", "Mercado Bom Preço Ltda",
                               "Inscrição Estadual é obrigatória para NFe (Pessoa Jurídica)",
                               "Limite de consultas excedido. Tente novamente mais tarde."}));

    // The same section is reused with its company texts and the Inscrição Estadual warning still
    // set, so the list of shown texts below also proves that the person layout hides them.
    secao->setBuscandoCnpj(false);
    secao->setTipoPessoa(QString("F"));
    secao->razaoSocial()->setText("Ana Souza");
    secao->cpf()->setText("12345678901");
    secao->setAvisosDuplicados(std::nullopt, QString("Este CPF já está cadastrado: \"João\"."));
    for (const Screenshots::Rendered &r :
         Screenshots::renderLightAndDark(window, "cliente-dados-basicos-pessoa")) {
        EXPECT_TRUE(cheio(r, "pessoaFisicaButton") && !cheio(r, "pessoaJuridicaButton")) << r.dark;
        EXPECT_TRUE(vermelho(r, "cpfEditErro")) << r.dark;
        EXPECT_TRUE(laranja(r, "avisoCpfDuplicado")) << r.dark;
    }
    // ElementsAre wants exactly these texts in this order, unlike the superset check above, so one
    // company text left visible fails the test.
    EXPECT_THAT(Screenshots::shownTexts(window),
                testing::ElementsAre("Tipo de pessoa", "Pessoa Física", "Pessoa Jurídica", "Nome completo *",
                                     "Ana Souza", "Nome fantasia / Apelido (opcional)", "CPF *",
                                     "12345678901", "CPF já cadastrado — não é possível salvar duplicado",
                                     "Este CPF já está cadastrado: \"João\".", "RG"));
}

} // namespace
