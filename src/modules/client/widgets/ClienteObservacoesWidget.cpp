/*
 * Edits the client's notes in a text document and derives everything else on show from that text.
 * Each change of the document reaches refresh(), which reads the position out of the notes again
 * and shows or hides the position box and the map card. Removing the position only rewrites the
 * notes, so the display follows through the same signal. Capturing a position and opening the map
 * are left to the two callbacks; the widget keeps no copy of the coordinates.
 */
#include "modules/client/widgets/ClienteObservacoesWidget.h"

#include "modules/client/services/ClienteGeolocHelper.h"
#include "modules/client/widgets/ClienteFormStyle.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ThemeMetrics;
using ClienteFormStyle::Tom;

namespace {

// Text lines the editor shows at once; longer notes scroll inside it, since its height is fixed
// from this number.
constexpr int kLinhasVisiveis = 3;

} // namespace

// Without a document the widget makes one of its own, as its child; a document passed in keeps its
// owner and must outlive the widget's use of it. Either callback may be empty, and the click that
// would call it then does nothing.
ClienteObservacoesWidget::ClienteObservacoesWidget(QTextDocument *notas, Capturar capturar,
                                                   AbrirMapa abrirMapa, QWidget *parent)
    : QWidget(parent)
    , notas_(notas ? notas : new QTextDocument(this))
    , capturar_(std::move(capturar))
    , abrirMapa_(std::move(abrirMapa))
    , edit_(new QPlainTextEdit(this))
    , capturarButton_(new QToolButton(this)) {
    setObjectName(QStringLiteral("observacoesWidget"));
    // A plain-text editor needs its document laid out as plain text.
    if (!qobject_cast<QPlainTextDocumentLayout *>(notas_->documentLayout()))
        notas_->setDocumentLayout(new QPlainTextDocumentLayout(notas_));

    auto *label = new QLabel(tr("Observações"), this);
    label->setProperty("role", "sectionTitle");
    edit_->setObjectName(QStringLiteral("observacoesEdit"));
    edit_->setDocument(notas_);
    // Tab moves on to the next field of the form instead of writing a tab character into the
    // notes.
    edit_->setTabChangesFocus(true);
    const int lineHeight = edit_->fontMetrics().lineSpacing();
    // Worked out once, from the font the editor has here: with a line spacing of 16 px the three
    // lines take 48 px, to which twice kSpaceM and 4 px are added for the space around the text.
    edit_->setFixedHeight(lineHeight * kLinhasVisiveis + 2 * kSpaceM + 4);

    capturarButton_->setObjectName(QStringLiteral("capturarGeolocButton"));
    capturarButton_->setIconSize(QSize(kIconSize + 4, kIconSize + 4));
    capturarButton_->setCursor(Qt::PointingHandCursor);
    capturarButton_->setAutoRaise(true);
    connect(capturarButton_, &QToolButton::clicked, this, [this] {
        if (capturar_)
            capturar_();
    });

    auto *row = new QHBoxLayout;
    row->setSpacing(kSpaceS);
    row->addWidget(edit_, 1);
    row->addWidget(capturarButton_, 0, Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpaceS);
    layout->addWidget(label);
    layout->addLayout(row);
    layout->addWidget(buildPositionBox());
    layout->addWidget(buildMapCard());

    // Connected only now because refresh() writes to the labels and buttons that the two build
    // methods create; an earlier change of the text would meet null pointers. The direct call
    // covers text already in the document, for which no signal comes.
    connect(notas_, &QTextDocument::contentsChanged, this, &ClienteObservacoesWidget::refresh);
    refresh();
}

// Creates the box with its icon, text and remove button and hands it to the constructor's layout.
// It is left without text, icons or colours: refresh() fills those in and decides whether the box
// shows.
QWidget *ClienteObservacoesWidget::buildPositionBox() {
    positionBox_ = new QFrame(this);
    positionBox_->setObjectName(QStringLiteral("geolocBox"));
    positionIcon_ = new QLabel(positionBox_);
    positionIcon_->setFixedSize(kIconSize, kIconSize);
    positionText_ = new QLabel(positionBox_);
    positionText_->setObjectName(QStringLiteral("geolocTexto"));
    // Keeps the label from guessing the format and reading the text as rich text.
    positionText_->setTextFormat(Qt::PlainText);
    removerButton_ = new QToolButton(positionBox_);
    removerButton_->setObjectName(QStringLiteral("removerGeolocButton"));
    removerButton_->setToolTip(tr("Remover geolocalização"));
    removerButton_->setAutoRaise(true);
    removerButton_->setCursor(Qt::PointingHandCursor);
    connect(removerButton_, &QToolButton::clicked, this, &ClienteObservacoesWidget::remover);

    auto *layout = new QHBoxLayout(positionBox_);
    layout->setContentsMargins(kSpaceM, kSpaceXs, kSpaceXs, kSpaceXs);
    layout->setSpacing(kSpaceS);
    layout->addWidget(positionIcon_);
    layout->addWidget(positionText_, 1);
    layout->addWidget(removerButton_);
    return positionBox_;
}

// Builds the card that leads to the map. Like the position box it gets its icons and its
// visibility from refresh(), so it must exist before the first call.
QWidget *ClienteObservacoesWidget::buildMapCard() {
    mapCard_ = new QFrame(this);
    mapCard_->setObjectName(QStringLiteral("mapaCard"));
    mapCard_->setProperty("role", "card");
    mapIcon_ = new QLabel(mapCard_);
    mapIcon_->setFixedSize(kIconSize, kIconSize);
    auto *title = new QLabel(tr("Navegar até o cliente"), mapCard_);
    title->setProperty("role", "sectionTitle");
    mapButton_ = new QPushButton(tr("Abrir no Google Maps"), mapCard_);
    mapButton_->setObjectName(QStringLiteral("abrirMapaButton"));
    mapButton_->setCursor(Qt::PointingHandCursor);
    connect(mapButton_, &QPushButton::clicked, this, [this] {
        // The numbers come from the tag as it is now, never from an older reading.
        const auto posicao = ClienteGeolocHelper::extrairGeolocalizacao(notas_->toPlainText());
        // Notes that hold no readable position at the moment of the click open nothing, and
        // neither does an empty callback.
        if (posicao && abrirMapa_)
            abrirMapa_(posicao->latitude, posicao->longitude);
    });

    auto *heading = new QHBoxLayout;
    heading->setSpacing(kSpaceS);
    heading->addWidget(mapIcon_);
    heading->addWidget(title, 1);
    auto *layout = new QVBoxLayout(mapCard_);
    layout->setContentsMargins(kSpaceL, kSpaceM, kSpaceL, kSpaceM);
    layout->setSpacing(kSpaceM);
    layout->addLayout(heading);
    layout->addWidget(mapButton_);
    return mapCard_;
}

// Brings every part that depends on the notes or the theme up to date. It reads the whole text
// anew and keeps nothing between calls, so it can run at any time after construction, whether the
// text or only the colours changed.
void ClienteObservacoesWidget::refresh() {
    const QString texto = notas_->toPlainText();
    // Two separate readings of the same text: this one chooses the look and tooltip of the capture
    // button, while the extraction below decides whether the box and the card are visible.
    const bool tem = ClienteGeolocHelper::temGeolocalizacao(texto);
    capturarButton_->setToolTip(tem ? tr("Geolocalização capturada. Toque para atualizar.")
                                    : tr("Capturar geolocalização atual"));
    capturarButton_->setIcon(PaintedIcons::location(ClienteFormStyle::cor(tem ? Tom::verde : Tom::azul)));
    capturarButton_->setProperty("tone", tem ? "success" : "info");

    const auto posicao = ClienteGeolocHelper::extrairGeolocalizacao(texto);
    positionBox_->setVisible(posicao.has_value());
    mapCard_->setVisible(posicao.has_value());
    // Without a position the label keeps its previous text, which is not seen because the box
    // around it is hidden.
    if (posicao)
        positionText_->setText(
            ClienteGeolocHelper::formatarGeolocalizacaoParaExibicao(posicao->latitude, posicao->longitude));

    // Pixmaps and style sheets hold the colour they were made with, so they are made again on each
    // pass; that is what lets a theme change be handled by calling this method.
    const QColor verde = ClienteFormStyle::cor(Tom::verde);
    ClienteFormStyle::aplicarEstilo(
        positionBox_, ClienteFormStyle::caixaTingida(QStringLiteral("#geolocBox"), Tom::verde, kInputRadius) +
                          QStringLiteral(" #geolocTexto { color: %1; font-weight: 600; }").arg(verde.name()));
    positionIcon_->setPixmap(PaintedIcons::location(verde).pixmap(kIconSize, kIconSize));
    removerButton_->setIcon(PaintedIcons::close(verde));
    const QColor accent = AppTheme::current().colors.accent;
    mapIcon_->setPixmap(PaintedIcons::navigation(accent).pixmap(kIconSize, kIconSize));
    mapButton_->setIcon(PaintedIcons::map(AppTheme::current().colors.onLeading));
}

// Writes the notes back without the position. Replacing the whole text emits contentsChanged, so
// refresh() hides the box and the card without being called here. It also resets the document's
// undo history: the removal can't be undone in the editor.
void ClienteObservacoesWidget::remover() {
    notas_->setPlainText(ClienteGeolocHelper::removerGeolocalizacao(notas_->toPlainText()));
}

// A new palette means the icons and the tinted box carry old colours, so they are painted again
// before the base class handles the event.
void ClienteObservacoesWidget::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}
