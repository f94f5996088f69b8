/*
 * Builds the card of one phone and turns the user's edits into changed copies of it. mostrar()
 * stores the phone in telefone_ and fills the widgets; number edits pass through numeroEditado()
 * to the mask and then salvarTelefone(), while note edits and type choices go straight to their
 * own slots. Each slot copies telefone_, alters the copy and hands it to onChanged, so telefone_
 * changes only at the next mostrar(). textoAnterior_ and cursorAnterior_ must follow the number
 * field, because the mask works out an edit from them.
 */
#include "modules/client/widgets/TelefoneCard.h"

#include "modules/client/services/TelefoneMascara.h"
#include "modules/client/widgets/ClienteFormStyle.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/SomenteDigitos.h"
#include "widgets/PaintedIcons.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ThemeMetrics;
using ClienteFormStyle::Tom;

namespace {

QLabel *hint(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setProperty("role", "hint");
    label->setWordWrap(true);
    return label;
}

QLabel *fieldLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setProperty("role", "sectionTitle");
    return label;
}

} // namespace

// tipo_ takes tipoBox_ as its parent, so tipoBox_ has to stay declared before it in the class:
// members are initialised in declaration order.
TelefoneCard::TelefoneCard(QWidget *parent)
    : ContatoCard(Estilo::linha, QStringLiteral("telefoneTitulo"), tr("Remover telefone"), parent)
    , tipoDescricao_(new QLabel(this))
    , tipoBox_(new QWidget(this))
    , tipo_(new QComboBox(tipoBox_))
    , tiposInfo_(new QLabel(tr("Sincronize os dados para carregar os tipos de telefone"), this))
    , numero_(new QLineEdit(this))
    , observacao_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("telefoneCard"));
    tipoDescricao_->setObjectName(QStringLiteral("telefoneTipoDescricao"));
    // The description is data, so it is shown literally even when it contains characters that Qt
    // would read as rich text.
    tipoDescricao_->setTextFormat(Qt::PlainText);
    tipoDescricao_->setProperty("role", "hint");
    QFont italic = tipoDescricao_->font();
    italic.setItalic(true);
    tipoDescricao_->setFont(italic);

    QHBoxLayout *header = montarCabecalho(tipoDescricao_);

    tipo_->setObjectName(QStringLiteral("tipoTelefoneCombo"));
    tipo_->setPlaceholderText(tr("Selecione o tipo"));
    // activated fires only for a choice by the user, also when the current entry is picked again;
    // setCurrentIndex() in mostrar() does not trigger it.
    connect(tipo_, &QComboBox::activated, this, &TelefoneCard::tipoEscolhido);
    auto *tipoLayout = new QVBoxLayout(tipoBox_);
    tipoLayout->setContentsMargins(0, 0, 0, 0);
    tipoLayout->setSpacing(kSpaceXs);
    tipoLayout->addWidget(fieldLabel(tr("Tipo de Telefone"), tipoBox_));
    tipoLayout->addWidget(tipo_);
    tiposInfo_->setObjectName(QStringLiteral("tiposTelefoneInfo"));
    tiposInfo_->setWordWrap(true);

    numero_->setObjectName(QStringLiteral("telefoneEdit"));
    numero_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // textEdited is not emitted by setText(), so filling the field in mostrar() or rewriting it
    // with the mask does not come back here as another edit.
    connect(numero_, &QLineEdit::textEdited, this, &TelefoneCard::numeroEditado);
    connect(numero_, &QLineEdit::cursorPositionChanged, this, &TelefoneCard::lembrarCursor);
    connect(numero_, &QLineEdit::selectionChanged, this, &TelefoneCard::lembrarCursor);
    // Enter in the number field moves on to the note; qOverload<> picks the setFocus() that takes
    // no argument.
    connect(numero_, &QLineEdit::returnPressed, observacao_, qOverload<>(&QWidget::setFocus));
    observacao_->setObjectName(QStringLiteral("observacaoEdit"));
    connect(observacao_, &QLineEdit::textEdited, this, &TelefoneCard::salvarTelefone);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpaceL, kSpaceM, kSpaceL, kSpaceL);
    layout->setSpacing(kSpaceS);
    layout->addLayout(header);
    layout->addWidget(recusa());
    layout->addWidget(tipoBox_);
    layout->addWidget(tiposInfo_);
    layout->addWidget(fieldLabel(tr("Telefone"), this));
    layout->addWidget(numero_);
    layout->addWidget(hint(tr("Digite o número de telefone"), this));
    layout->addWidget(fieldLabel(tr("Observação (opcional)"), this));
    layout->addWidget(observacao_);
    layout->addWidget(hint(tr("Ex: Celular, Comercial, Residencial"), this));
    layout->addStretch();
}

// Safe to call again while the user types, as long as preencher is false: the heading, the refusal
// and the type list are refreshed, but the two text fields and the remembered cursor stay
// untouched.
void TelefoneCard::mostrar(const TelefoneCliente &telefone, const QList<TipoTelefone> &tipos,
                           bool podeRemover, bool podeDefinirPadrao, bool preencher) {
    telefone_ = telefone;
    titulo()->setText(telefone.padrao ? tr("Telefone Padrão") : tr("Telefone"));
    const QString desc = telefone.descTipoTelefone.value_or(QString());
    tipoDescricao_->setText(desc);
    tipoDescricao_->setVisible(!desc.isEmpty());
    mostrarCabecalho(telefone.padrao, podeRemover, podeDefinirPadrao);
    mostrarRecusa(telefone.sincronizado, telefone.erroEnvio, telefone.erroTipo);

    {
        const QSignalBlocker block(tipo_);
        tipo_->clear();
        tipo_->addItem(tr("Selecione o tipo de telefone"));
        // Index 0 is the prompt, so the types start at 1. With types 3 and 5 and a phone of type
        // 5, the count is 3 after the second type and the selection becomes 2. The test for 0
        // keeps the first match if an id repeats; an unknown or absent type stays on the prompt.
        int selecionado = 0;
        for (const TipoTelefone &tipo : tipos) {
            tipo_->addItem(tipo.nomTipTel, tipo.idTipoTelefone);
            if (telefone.idTipoTelefone && *telefone.idTipoTelefone == tipo.idTipoTelefone &&
                selecionado == 0)
                selecionado = tipo_->count() - 1;
        }
        tipo_->setCurrentIndex(selecionado);
    }
    // Exactly one of the two shows: the type field when there are types, otherwise the text asking
    // for a synchronisation.
    tipoBox_->setVisible(!tipos.isEmpty());
    tiposInfo_->setVisible(tipos.isEmpty());

    if (preencher) {
        numero_->setText(TelefoneMascara::mascarar(telefone.telefone));
        observacao_->setText(telefone.observacao.value_or(QString()));
        // Taken from the field after setText(), so the remembered text and cursor are what the
        // next edit really starts from.
        textoAnterior_ = numero_->text();
        cursorAnterior_ = numero_->cursorPosition();
    }
    refreshLook();
}

void TelefoneCard::lembrarCursor() {
    // Only moves over an unchanged text count; during an edit the text already differs.
    if (numero_->text() != textoAnterior_)
        return;
    // With a selection, the cursor sits at one end and the base is the other, where the selection
    // began. For a selection from 2 to 5, a cursor at 2 gives 5 and a cursor at 5 gives 2.
    int base = numero_->cursorPosition();
    if (numero_->hasSelectedText())
        base = numero_->cursorPosition() == numero_->selectionStart() ? numero_->selectionEnd()
                                                                      : numero_->selectionStart();
    cursorAnterior_ = base;
}

// Runs after Qt has already applied the keystroke: the mask compares the text and cursor from
// before with the new text and returns the masked text and where the cursor belongs.
void TelefoneCard::numeroEditado(const QString &texto) {
    const TelefoneMascara::Edicao edicao =
        TelefoneMascara::formatEditUpdate(textoAnterior_, cursorAnterior_, texto);
    // Stored before setText(), which moves the cursor to the end and may make lembrarCursor()
    // record that position. The setCursorPosition() below then moves it back and records the right
    // one.
    textoAnterior_ = edicao.texto;
    cursorAnterior_ = edicao.cursor;
    if (numero_->text() != edicao.texto)
        numero_->setText(edicao.texto);
    numero_->setCursorPosition(edicao.cursor);
    salvarTelefone();
}

void TelefoneCard::salvarTelefone() {
    // The mask is stripped again before the phone is handed on. Without a digit nothing is handed
    // on, so emptying the number, or typing a note before any number, does not reach the owner.
    const QString digitos = somenteDigitos(numero_->text().trimmed());
    if (digitos.isEmpty())
        return;
    TelefoneCliente editado = telefone_;
    editado.telefone = digitos;
    const QString nota = observacao_->text().trimmed();
    // A blank note is handed on as absent, not as an empty string.
    editado.observacao = nota.isEmpty() ? std::nullopt : std::optional<QString>(nota);
    if (onChanged)
        onChanged(editado);
}

// Starts from telefone_, so the number and note go on as mostrar() last received them, with only
// the type and its description replaced.
void TelefoneCard::tipoEscolhido(int index) {
    TelefoneCliente editado = telefone_;
    // The prompt was added without data, so its QVariant is invalid; onChanged still runs then,
    // with the phone unchanged.
    const QVariant id = tipo_->itemData(index);
    // The first entry stands for no type: the phone keeps the one it has.
    if (id.isValid()) {
        editado.idTipoTelefone = id.toLongLong();
        editado.descTipoTelefone = tipo_->itemText(index);
    }
    if (onChanged)
        onChanged(editado);
}

// Also called at the end of mostrar(), because the icon's tone depends on whether the phone is the
// default one.
void TelefoneCard::refreshLook() {
    pintarCabecalho(telefone_.padrao, PaintedIcons::phone(ClienteFormStyle::cor(
                                          telefone_.padrao ? Tom::primario : Tom::neutro)));
    ClienteFormStyle::aplicarEstilo(
        tiposInfo_, ClienteFormStyle::caixaTingida(QStringLiteral("QLabel"), Tom::azul, kInputRadius) +
                        QStringLiteral(" QLabel { color: %1; padding: %2px; }")
                            .arg(ClienteFormStyle::cor(Tom::azul).name())
                            .arg(kSpaceM));
}
