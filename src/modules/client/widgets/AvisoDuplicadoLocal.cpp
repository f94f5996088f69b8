/*
 * Shows one message in a tinted box beside a warning or info icon. The icon is chosen at
 * construction and the text is set through setMensagem; the colours live in a pixmap and a style
 * sheet, so refreshLook builds both at the start and again on each palette change.
 */
#include "modules/client/widgets/AvisoDuplicadoLocal.h"

#include "modules/client/widgets/ClienteFormStyle.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

using namespace ThemeMetrics;
using ClienteFormStyle::Tom;

AvisoDuplicadoLocal::AvisoDuplicadoLocal(Icone icone, QWidget *parent)
    : QFrame(parent)
    , icone_(icone)
    , icon_(new QLabel(this))
    , texto_(new QLabel(this)) {
    // refreshLook's style sheet picks the box and its text by these two object names; renaming one
    // here without changing the selector there drops its style.
    setObjectName(QStringLiteral("avisoDuplicadoLocal"));
    texto_->setObjectName(QStringLiteral("avisoTexto"));
    texto_->setTextFormat(Qt::PlainText);
    texto_->setWordWrap(true);
    icon_->setFixedSize(kIconSize, kIconSize);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kSpaceM, kSpaceS, kSpaceM, kSpaceS);
    layout->setSpacing(kSpaceS);
    // Top alignment keeps the icon at the first line when the text wraps over several.
    layout->addWidget(icon_, 0, Qt::AlignTop);
    layout->addWidget(texto_, 1);
    refreshLook();
}

void AvisoDuplicadoLocal::setMensagem(const QString &mensagem) {
    texto_->setText(mensagem);
}

QString AvisoDuplicadoLocal::mensagem() const {
    return texto_->text();
}

void AvisoDuplicadoLocal::refreshLook() {
    const QColor cor = ClienteFormStyle::cor(Tom::laranja);
    icon_->setPixmap((icone_ == Icone::aviso ? PaintedIcons::warning(cor) : PaintedIcons::info(cor))
                         .pixmap(kIconSize, kIconSize));
    ClienteFormStyle::aplicarEstilo(
        this,
        ClienteFormStyle::caixaTingida(QStringLiteral("#avisoDuplicadoLocal"), Tom::laranja, kInputRadius) +
            QStringLiteral(" #avisoTexto { color: %1; font-size: 13px; }").arg(cor.name()));
}

void AvisoDuplicadoLocal::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange)
        refreshLook();
    QFrame::changeEvent(event);
}
