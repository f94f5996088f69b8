/*
 * Keeps one answer, selecao_, in step with two inputs: a grid of checkable chips and a free text
 * field. A toggled chip goes through escolherChip() and a text change through textoEditado(); both
 * end in atualizarChips(), which sets the chips' checked state from selecao_. Changing a chip or
 * the field from code emits the same signals as the user's input, so atualizando_ is raised around
 * those changes and the connected lambdas do nothing while it is up.
 */
#include "modules/route/widgets/SemPedidoDialog.h"

#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ThemeMetrics;

// The order matters: a label's index fixes its chip's grid cell and object name and is how chip()
// finds the button. The labels are translated once, on the first call, so a translator installed
// later does not change them.
const QStringList &SemPedidoDialog::justificativasPadrao() {
    static const QStringList lista = {tr("Ausente"), tr("Abastecido"),      tr("Voltar outro dia"),
                                      tr("Fechado"), tr("Sem necessidade"), tr("Recusou atendimento")};
    return lista;
}

SemPedidoDialog::SemPedidoDialog(const Cliente &cliente, QWidget *parent)
    : RouteDialog(tr("Sem Pedido"), parent)
    , campo_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("semPedidoDialog"));
    addText(tr("Cliente: ") + cliente.razaoSocial);
    addText(tr("Selecione uma justificativa ou digite uma:"), QStringLiteral("font-weight: 700;"));

    const AppTheme::Colors &cores = AppTheme::current().colors;
    auto *caixa = new QWidget(this);
    // Three chips a row, so that the dialog's height never depends on a wrap it cannot foresee.
    auto *grade = new QGridLayout(caixa);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setSpacing(kSpaceS);
    for (int i = 0; i < justificativasPadrao().size(); ++i) {
        const QString rotulo = justificativasPadrao().at(i);
        auto *chip = new QPushButton(rotulo, caixa);
        chip->setObjectName(QStringLiteral("chip_%1").arg(i));
        chip->setCheckable(true);
        // Push buttons in a dialog are auto-default, so without this Enter could toggle a chip.
        chip->setAutoDefault(false);
        chip->setCursor(Qt::PointingHandCursor);
        // Palette roles, so that the chips follow the look in use.
        chip->setStyleSheet(QStringLiteral(
            "QPushButton { border: 1px solid palette(mid); border-radius: 8px; padding: 6px 12px; "
            "background: transparent; color: palette(text); }"
            "QPushButton:checked { background: palette(alternate-base); border-color: palette(highlight); "
            "color: palette(highlight); font-weight: 700; }"));
        connect(chip, &QPushButton::toggled, this, [this, rotulo](bool escolhido) {
            if (!atualizando_)
                escolherChip(rotulo, escolhido);
        });
        // Index 4, for example, lands in row 1, column 1 (4 / 3 and 4 % 3).
        grade->addWidget(chip, i / 3, i % 3);
        chips_.append(chip);
    }
    body()->addWidget(caixa);

    auto *rotuloCampo = new QLabel(tr("Ou digite uma justificativa personalizada"), this);
    rotuloCampo->setTextFormat(Qt::PlainText);
    rotuloCampo->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(cores.textSecondary.name()));
    body()->addWidget(rotuloCampo);
    campo_->setObjectName(QStringLiteral("justificativaEdit"));
    campo_->setPlaceholderText(tr("Digite aqui..."));
    campo_->setTabChangesFocus(true);
    const int linha = QFontMetrics(campo_->font()).lineSpacing();
    campo_->setFixedHeight(linha * 3 + 2 * kSpaceM);
    connect(campo_, &QPlainTextEdit::textChanged, this, [this] {
        if (!atualizando_)
            textoEditado();
    });
    body()->addWidget(campo_);

    addButton(tr("Cancelar"), QDialog::Rejected, "cancelButton");
    addColoredButton(tr("Confirmar"), cores.accent, QDialog::Accepted, "confirmButton");
}

// Relies on chips_ having been filled in the order of justificativasPadrao(); an unknown label
// gives null.
QPushButton *SemPedidoDialog::chip(const QString &rotulo) const {
    const int i = int(justificativasPadrao().indexOf(rotulo));
    return i < 0 ? nullptr : chips_.at(i);
}

// Clicking the checked chip again leaves nothing selected. The chips are in no exclusive group, so
// the refresh at the end is what unchecks the one chosen before.
void SemPedidoDialog::escolherChip(const QString &rotulo, bool escolhido) {
    if (escolhido) {
        selecao_ = rotulo;
        atualizando_ = true;
        campo_->clear();
        atualizando_ = false;
    } else if (selecao_ == rotulo) {
        selecao_.clear();
    }
    atualizarChips();
}

// Typed text equal to a label checks that chip. With "Fechado" pasted in, deleting it in one go
// leaves the chip checked, while erasing it letter by letter passes through "F", which is no
// label, and ends with nothing selected.
void SemPedidoDialog::textoEditado() {
    const QString texto = campo_->toPlainText();
    if (!texto.isEmpty())
        selecao_ = texto;
    else if (!justificativasPadrao().contains(selecao_))
        selecao_.clear();
    atualizarChips();
}

void SemPedidoDialog::atualizarChips() {
    atualizando_ = true;
    for (QPushButton *chip : chips_)
        chip->setChecked(chip->text() == selecao_);
    atualizando_ = false;
}

RespostaSemPedido SemPedidoDialog::resposta() const {
    if (!selecao_.isEmpty())
        return {selecao_};
    const QString texto = campo_->toPlainText().trimmed();
    if (!texto.isEmpty())
        return {texto};
    return {std::nullopt};
}
