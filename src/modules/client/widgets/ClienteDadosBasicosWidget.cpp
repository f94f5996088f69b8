/*
 * Builds the identity inputs of the client form and keeps their look in step with the person type
 * and warnings. The constructor makes one box per input through novoCampo, stacks them in a column
 * and ends with setTipoPessoa. The setters for type and warnings store their value in a member and
 * call atualizarLayout, which derives visibility and wording from those members and then has
 * refreshLook redo icons and colours. What the user typed lives only in the line edits; validar
 * and setAvisosDuplicados pass it with the stored warnings to ClienteDadosValidacao and show the
 * messages that come back.
 */
#include "modules/client/widgets/ClienteDadosBasicosWidget.h"

#include "modules/client/widgets/AvisoDuplicadoLocal.h"
#include "modules/client/widgets/ClienteFormStyle.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/BusyIndicator.h"
#include "widgets/PaintedIcons.h"

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ThemeMetrics;
using ClienteFormStyle::Tom;

namespace {

constexpr int kAlturaSeletor = 40; // the person-type choices, as tall as a button

// Keeps only digits, at most `maximo`, so a pasted "12.345.678/0001-90" is cut to its digits
// instead of being refused whole.
void somenteDigitos(QLineEdit *edit, int maximo) {
    // textEdited fires for user edits only, so the setText below does not call this handler again,
    // and text set from code passes through unfiltered.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, maximo](const QString &texto) {
        QString digitos;
        for (const QChar c : texto)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && digitos.size() < maximo)
                digitos.append(c);
        // Clean text is left alone, because setText clears the undo history and moves the cursor
        // to the end.
        if (digitos != texto) {
            // Read before setText moves it, then held inside the shorter text: pasting "12.345"
            // into an empty field leaves the cursor at 6, and "12345" allows at most 5.
            const int cursor = edit->cursorPosition();
            edit->setText(digitos);
            edit->setCursorPosition(std::min<int>(cursor, digitos.size()));
        }
    });
}

} // namespace

ClienteDadosBasicosWidget::ClienteDadosBasicosWidget(TipoCallback onTipoPessoaChanged, QWidget *parent)
    : QWidget(parent)
    , onTipoPessoaChanged_(std::move(onTipoPessoaChanged))
    , tipos_(new QButtonGroup(this))
    , fisica_(new QToolButton(this))
    , juridica_(new QToolButton(this)) {
    setObjectName(QStringLiteral("clienteDadosBasicosWidget"));
    auto *tipoLabel = new QLabel(tr("Tipo de pessoa"), this);
    tipoLabel->setProperty("role", "sectionTitle");
    fisica_->setObjectName(QStringLiteral("pessoaFisicaButton"));
    fisica_->setText(tr("Pessoa Física"));
    juridica_->setObjectName(QStringLiteral("pessoaJuridicaButton"));
    juridica_->setText(tr("Pessoa Jurídica"));
    tipos_->setExclusive(false); // an unknown stored type selects neither
    for (QToolButton *botao : {fisica_, juridica_}) {
        botao->setCheckable(true);
        botao->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        botao->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        botao->setMinimumHeight(kAlturaSeletor);
        botao->setCursor(Qt::PointingHandCursor);
        tipos_->addButton(botao);
    }
    // A click has already toggled the button, so clicking the selected one would switch it off;
    // setTipoPessoa sets both checks anew. The callback may be empty, and it also runs when the
    // same type is clicked again. A type set from code does not reach it.
    connect(fisica_, &QToolButton::clicked, this, [this] {
        setTipoPessoa(QStringLiteral("F"));
        if (onTipoPessoaChanged_)
            onTipoPessoaChanged_(QStringLiteral("F"));
    });
    connect(juridica_, &QToolButton::clicked, this, [this] {
        setTipoPessoa(QStringLiteral("J"));
        if (onTipoPessoaChanged_)
            onTipoPessoaChanged_(QStringLiteral("J"));
    });
    auto *tipoRow = new QHBoxLayout;
    tipoRow->setSpacing(0);
    tipoRow->addWidget(fisica_);
    tipoRow->addWidget(juridica_);

    cnpjCampo_ = novoCampo("cnpjEdit");
    cnpjCampo_.label->setText(tr("CNPJ"));
    cnpj_ = cnpjCampo_.edit;
    cnpj_->setInputMethodHints(Qt::ImhDigitsOnly);
    // The handler does the limiting. A maxLength of 14 would cut "12.345.678/0001-90" to
    // "12.345.678/000" before the digits were taken, leaving 11 of the 14.
    somenteDigitos(cnpj_, 14);
    cnpjBusca_ = cnpj_->addAction(QIcon(), QLineEdit::TrailingPosition);
    cnpjBusca_->setObjectName(QStringLiteral("cnpjBuscaIcone"));
    cnpjBusy_ = new BusyIndicator(cnpjCampo_.box, 18);
    cnpjBusy_->setObjectName(QStringLiteral("cnpjBusy"));
    cnpjBusy_->hide();
    // Index 2 puts the indicator between the edit and the error label. The cast relies on
    // novoCampo giving the box a QVBoxLayout.
    qobject_cast<QVBoxLayout *>(cnpjCampo_.box->layout())->insertWidget(2, cnpjBusy_, 0, Qt::AlignRight);
    avisoCnpjBox_ = new AvisoDuplicadoLocal(AvisoDuplicadoLocal::Icone::aviso, this);
    avisoCnpjBox_->setObjectName(QStringLiteral("avisoCnpjDuplicado"));

    razaoCampo_ = novoCampo("razaoSocialEdit");
    razaoSocial_ = razaoCampo_.edit;
    fantasiaCampo_ = novoCampo("nomeFantasiaEdit");
    nomeFantasia_ = fantasiaCampo_.edit;
    cpfCampo_ = novoCampo("cpfEdit");
    cpf_ = cpfCampo_.edit;
    cpf_->setInputMethodHints(Qt::ImhDigitsOnly);
    somenteDigitos(cpf_, 11);
    avisoCpfBox_ = new AvisoDuplicadoLocal(AvisoDuplicadoLocal::Icone::aviso, this);
    avisoCpfBox_->setObjectName(QStringLiteral("avisoCpfDuplicado"));
    rgCampo_ = novoCampo("rgEdit");
    rgCampo_.label->setText(tr("RG"));
    rg_ = rgCampo_.edit;

    ieCampo_ = novoCampo("inscricaoEstadualEdit");
    ieCampo_.label->setText(tr("Inscrição Estadual (IE) *"));
    inscricaoEstadual_ = ieCampo_.edit;
    inscricaoEstadual_->setPlaceholderText(tr("Obrigatória para NFe"));
    ieAjuda_ = new QLabel(ieCampo_.box);
    ieAjuda_->setObjectName(QStringLiteral("inscricaoEstadualAjuda"));
    ieAjuda_->setTextFormat(Qt::PlainText);
    ieAjuda_->setWordWrap(true);
    ieCampo_.box->layout()->addWidget(ieAjuda_);
    avisoIeBox_ = new AvisoDuplicadoLocal(AvisoDuplicadoLocal::Icone::info, this);
    avisoIeBox_->setObjectName(QStringLiteral("avisoInscricaoEstadual"));

    // The notices sit beside the field boxes, not inside them, so hiding a box does not hide its
    // notice; atualizarLayout handles both.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpaceS);
    layout->addWidget(tipoLabel);
    layout->addLayout(tipoRow);
    layout->addWidget(cnpjCampo_.box);
    layout->addWidget(avisoCnpjBox_);
    layout->addWidget(razaoCampo_.box);
    layout->addWidget(fantasiaCampo_.box);
    layout->addWidget(cpfCampo_.box);
    layout->addWidget(avisoCpfBox_);
    layout->addWidget(rgCampo_.box);
    layout->addWidget(ieCampo_.box);
    layout->addWidget(avisoIeBox_);
    // Must come last: atualizarLayout and refreshLook reach the fields, notices and icons made
    // above.
    setTipoPessoa(std::nullopt);
}

// Makes a label, an edit and a hidden error label in a box of their own. The Campo returned is
// only a set of pointers; the widgets belong to their Qt parents. The caller places the box, and
// the label's text comes from the constructor or, when it depends on the person type, from
// atualizarLayout.
ClienteDadosBasicosWidget::Campo ClienteDadosBasicosWidget::novoCampo(const char *nome) {
    Campo campo;
    campo.box = new QWidget(this);
    campo.label = new QLabel(campo.box);
    campo.label->setProperty("role", "sectionTitle");
    campo.edit = new QLineEdit(campo.box);
    campo.edit->setObjectName(QString::fromLatin1(nome));
    campo.icon = campo.edit->addAction(QIcon(), QLineEdit::LeadingPosition);
    campo.erro = new QLabel(campo.box);
    campo.erro->setObjectName(QString::fromLatin1(nome) + QStringLiteral("Erro"));
    campo.erro->setTextFormat(Qt::PlainText);
    campo.erro->setWordWrap(true);
    campo.erro->hide();
    auto *layout = new QVBoxLayout(campo.box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpaceXs);
    layout->addWidget(campo.label);
    layout->addWidget(campo.edit);
    layout->addWidget(campo.erro);
    return campo;
}

// Keeps the value as given and uses a fallback only for the buttons: none checks "J", while "X"
// checks neither. tipoPessoa_ stays empty for none, so the validation receives that state and not
// an assumed "J".
void ClienteDadosBasicosWidget::setTipoPessoa(const std::optional<QString> &tipoPessoa) {
    tipoPessoa_ = tipoPessoa;
    const QString efetivo = tipoPessoa.value_or(QStringLiteral("J"));
    fisica_->setChecked(efetivo == QLatin1String("F"));
    juridica_->setChecked(efetivo == QLatin1String("J"));
    atualizarLayout();
}

void ClienteDadosBasicosWidget::setBuscandoCnpj(bool buscando) {
    cnpjBusy_->setVisible(buscando);
    cnpjBusca_->setVisible(!buscando);
}

void ClienteDadosBasicosWidget::setAvisoInscricaoEstadual(const std::optional<QString> &aviso) {
    avisoInscricaoEstadual_ = aviso;
    atualizarLayout();
}

// Clearing both warnings refreshes messages that are showing, but brings up none if there were
// none. isVisibleTo(this) looks at visibility inside the section, so the test also holds while the
// page itself is hidden.
void ClienteDadosBasicosWidget::setAvisosDuplicados(const std::optional<QString> &cnpj,
                                                    const std::optional<QString> &cpf) {
    avisoCnpj_ = cnpj;
    avisoCpf_ = cpf;
    atualizarLayout();
    // The field's message follows the warning at once once the save has shown messages.
    if (cnpjCampo_.erro->isVisibleTo(this) || cpfCampo_.erro->isVisibleTo(this) || cnpj || cpf) {
        // The whole section is validated, but just the CNPJ and CPF messages are used, so the name
        // and state registration keep what they showed. The CNPJ's text is not among the inputs.
        const ClienteDadosValidacao::Mensagens m =
            ClienteDadosValidacao::validar({tipoPessoa_, razaoSocial_->text(), cpf_->text(),
                                            inscricaoEstadual_->text(), avisoCnpj_, avisoCpf_});
        mostrarErro(cnpjCampo_, m.cnpj);
        // A new CNPJ warning alone must not bring up a CPF message that was not showing.
        if (avisoCpf_ || cpfCampo_.erro->isVisibleTo(this))
            mostrarErro(cpfCampo_, m.cpf);
    }
}

// Each call rewrites the messages, so a field put right loses its old one. The values in braces go
// by position; their order here and in setAvisosDuplicados must match the struct they fill.
bool ClienteDadosBasicosWidget::validar() {
    const ClienteDadosValidacao::Mensagens m = ClienteDadosValidacao::validar(
        {tipoPessoa_, razaoSocial_->text(), cpf_->text(), inscricaoEstadual_->text(), avisoCnpj_, avisoCpf_});
    mostrarErro(cnpjCampo_, m.cnpj);
    mostrarErro(razaoCampo_, m.razaoSocial);
    mostrarErro(cpfCampo_, m.cpf);
    mostrarErro(ieCampo_, m.inscricaoEstadual);
    return m.valido();
}

void ClienteDadosBasicosWidget::mostrarErro(const Campo &campo, const std::optional<QString> &mensagem) {
    campo.erro->setText(mensagem.value_or(QString()));
    campo.erro->setVisible(mensagem.has_value());
}

// Works from the members alone, so repeated calls give the same result. Hiding a box keeps its
// text: going from "J" to "F" and back shows the CNPJ typed before.
void ClienteDadosBasicosWidget::atualizarLayout() {
    const bool fisica = tipoPessoa_ == QStringLiteral("F");
    cnpjCampo_.box->setVisible(!fisica);
    avisoCnpjBox_->setVisible(!fisica && avisoCnpj_.has_value());
    avisoCnpjBox_->setMensagem(avisoCnpj_.value_or(QString()));
    razaoCampo_.label->setText(fisica ? tr("Nome completo *") : tr("Razão Social *"));
    fantasiaCampo_.label->setText(fisica ? tr("Nome fantasia / Apelido (opcional)") : tr("Nome Fantasia"));
    cpfCampo_.label->setText(fisica ? tr("CPF *") : tr("CPF"));
    avisoCpfBox_->setVisible(avisoCpf_.has_value());
    avisoCpfBox_->setMensagem(avisoCpf_.value_or(QString()));
    rgCampo_.box->setVisible(fisica);
    ieCampo_.box->setVisible(!fisica);
    // The warning shows twice, as the help line under the field and in the notice below; without
    // one the help line returns to its default text.
    ieAjuda_->setText(avisoInscricaoEstadual_.value_or(tr("Campo obrigatório para emissão de NFe")));
    avisoIeBox_->setVisible(!fisica && avisoInscricaoEstadual_.has_value());
    avisoIeBox_->setMensagem(avisoInscricaoEstadual_.value_or(QString()));
    refreshLook();
}

// The icons are painted in a given colour and do not follow the palette, so a theme change has to
// make them again. The checks must be set before this runs, because the checked button's icon
// takes the colour meant for the filled background.
void ClienteDadosBasicosWidget::refreshLook() {
    const AppTheme::Colors &colors = AppTheme::current().colors;
    const QColor icone = colors.textSecondary;
    const bool fisica = tipoPessoa_ == QStringLiteral("F");
    fisica_->setIcon(PaintedIcons::person(fisica_->isChecked() ? colors.onLeading : icone));
    juridica_->setIcon(PaintedIcons::business(juridica_->isChecked() ? colors.onLeading : icone));
    const QString botao = QStringLiteral(
        "QToolButton { border: 1px solid %1; padding: 6px 12px; background: transparent; color: %2; }"
        "QToolButton:checked { background: %3; color: %4; border-color: %3; }");
    const QString corpo = botao.arg(colors.inputBorder.name(), colors.onSurface.name(), colors.leading.name(),
                                    colors.onLeading.name());
    // Each button rounds only its outer corners; with no spacing in the row the pair reads as one
    // control.
    ClienteFormStyle::aplicarEstilo(
        fisica_,
        corpo + QStringLiteral("QToolButton { border-top-left-radius: %1px; border-bottom-left-radius: "
                               "%1px; }")
                    .arg(kInputRadius));
    ClienteFormStyle::aplicarEstilo(juridica_,
                                    corpo + QStringLiteral("QToolButton { border-top-right-radius: %1px; "
                                                           "border-bottom-right-radius: %1px; }")
                                                .arg(kInputRadius));
    cnpjCampo_.icon->setIcon(PaintedIcons::receipt(icone));
    cnpjBusca_->setIcon(PaintedIcons::search(icone));
    razaoCampo_.icon->setIcon(fisica ? PaintedIcons::person(icone) : PaintedIcons::business(icone));
    fantasiaCampo_.icon->setIcon(PaintedIcons::cart(icone));
    cpfCampo_.icon->setIcon(PaintedIcons::tag(icone));
    rgCampo_.icon->setIcon(PaintedIcons::tag(icone));
    ieCampo_.icon->setIcon(PaintedIcons::note(icone));
    const QString erro = QStringLiteral("color: %1;").arg(ClienteFormStyle::cor(Tom::vermelho).name());
    for (const Campo *campo : {&cnpjCampo_, &razaoCampo_, &fantasiaCampo_, &cpfCampo_, &rgCampo_, &ieCampo_})
        ClienteFormStyle::aplicarEstilo(campo->erro, erro);
    ClienteFormStyle::aplicarEstilo(ieAjuda_, QStringLiteral("color: %1; font-size: 11px;")
                                                  .arg(avisoInscricaoEstadual_
                                                           ? ClienteFormStyle::cor(Tom::laranja).name()
                                                           : colors.textSecondary.name()));
}

// Only the look depends on the palette, so visibility and texts are left as they are.
void ClienteDadosBasicosWidget::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange)
        refreshLook();
    QWidget::changeEvent(event);
}
