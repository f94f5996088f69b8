/*
 * Shows, replaces and removes the picture that heads printed orders. Three members drive the
 * screen: loading_, busy_ and logoPath_, and refresh() rebuilds the visible state from them.
 * Opening the page reads the stored path on a worker; choosing a file stores it and then runs that
 * same read again, while removing clears the store and drops the path here. Blocking work goes
 * through onWorker, which takes one function for the worker and one for the page's thread, so the
 * page's members change only on the page's thread.
 */
#include "screens/ConfigLogoPedidoPage.h"

#include "platform/FileDialogs.h"
#include "platform/ui/QtFileDialogs.h"
#include "services/LogoPedidoService.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/ErrorText.h"
#include "utils/ThreadCalls.h"
#include "widgets/AppBar.h"
#include "widgets/BusyButton.h"
#include "widgets/BusyIndicator.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"
#include "widgets/PlainLabel.h"
#include "widgets/ScrollColumn.h"

#include <QFile>
#include <QFutureWatcher>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using namespace ThemeMetrics;

namespace {

// Used for the minimum, the hint and the height for width alike, so the grey box keeps one height
// at any width.
constexpr int kBrokenHeight = 120;
constexpr int kLogoMaxHeight = 160;

// The stored picture, drawn whole inside its width with rounded corners, or the grey
// broken-image box when the file cannot be shown.
class LogoPreview : public QWidget {
public:
    // The whole file is read and decoded once, here. The format is found from the bytes, not from
    // the file's suffix. A file that does not open or does not decode leaves image_ null, and the
    // other methods test that to choose the grey box.
    LogoPreview(const QString &path, QWidget *parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("logoPreview"));
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            image_ = QImage::fromData(file.readAll());
        // A picture lower than 48 still gets a widget 48 high; paintEvent then draws it at the top
        // at its own size.
        setMinimumHeight(image_.isNull() ? kBrokenHeight : 48);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    bool broken() const { return image_.isNull(); }
    QSize sizeHint() const override {
        if (image_.isNull())
            return {240, kBrokenHeight};
        return {image_.width(), std::min(image_.height(), kLogoMaxHeight)};
    }
    bool hasHeightForWidth() const override { return true; }
    // Fits the picture in `width` by 160 and never makes it taller than it is. A 1000x500 picture
    // gets 150 at width 300 and 160 at width 600. A 100x40 one would scale up to 400x160 at width
    // 600, so the second limit brings it back to 40.
    int heightForWidth(int width) const override {
        if (image_.isNull())
            return kBrokenHeight;
        const QSize fitted = image_.size().scaled(width, kLogoMaxHeight, Qt::KeepAspectRatio);
        return std::min(fitted.height(), image_.height());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const AppTheme::Colors &colors = AppTheme::current().colors;
        if (image_.isNull()) {
            QPainterPath box;
            box.addRoundedRect(rect(), kInputRadius, kInputRadius);
            painter.fillPath(box, colors.surfaceContainerHighest);
            const QRect icon(rect().center() - QPoint(kIconSize, kIconSize),
                             QSize(2 * kIconSize, 2 * kIconSize));
            PaintedIcons::image(colors.textSecondary).paint(&painter, icon);
            // The crack across the picture that tells a broken image from an empty one.
            painter.setPen(QPen(colors.surfaceContainerHighest, 5));
            painter.drawLine(icon.topRight() + QPoint(-4, 6), icon.bottomLeft() + QPoint(6, -4));
            // This line runs inside the gap just cut in the box's own colour: 2 wide within 5, so
            // a margin of 1.5 stays clear on each side.
            painter.setPen(QPen(colors.textSecondary, 2));
            painter.drawLine(icon.topRight() + QPoint(-4, 6), icon.bottomLeft() + QPoint(6, -4));
            return;
        }
        // Scaling to the widget may enlarge a small picture, which would blur it, so its own size
        // is put back. A 100x40 picture in a 600x48 widget becomes 120x48 here and returns to
        // 100x40.
        QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
        if (fitted.width() > image_.width())
            fitted = image_.size();
        // Centred across and held to the top: a picture 100 wide in a widget 600 wide starts at x
        // = 250.
        const QRect target(QPoint((width() - fitted.width()) / 2, 0), fitted);
        QPainterPath clip;
        clip.addRoundedRect(target, 8, 8);
        // The clip has to be set before the picture is drawn, or its corners stay square.
        painter.setClipPath(clip);
        painter.drawImage(target, image_);
    }

private:
    QImage image_;
};

// Runs `work` on a worker and `done` on the page's thread, skipped when the page has gone.
template <typename T> void onWorker(QObject *page, std::function<T()> work, std::function<void(T)> done) {
    // The watcher belongs to the page, and the page is also the connection's context, so
    // destroying the page drops `done`. Work that has already started still runs to its end, so
    // `work` must not touch the page.
    auto *watcher = new QFutureWatcher<T>(page);
    // Connected before setFuture, so that work which ends at once cannot finish unnoticed.
    QObject::connect(watcher, &QFutureWatcher<T>::finished, page, [watcher, done = std::move(done)] {
        // Deleted later because this runs inside the watcher's own signal; the result is still
        // readable on the next line.
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&longWorkPool(), std::move(work)));
}

} // namespace

ConfigLogoPedidoPage::ConfigLogoPedidoPage(QWidget *parent)
    : ConfigLogoPedidoPage(Services{}, parent) {}

ConfigLogoPedidoPage::ConfigLogoPedidoPage(Services services, QWidget *parent)
    : QWidget(parent)
    , services_(std::move(services)) {
    setObjectName(QStringLiteral("configLogoPedidoPage"));
    // Both services are filled in before any button is connected, so the handlers use them without
    // a null check.
    if (!services_.logo)
        services_.logo = &LogoPedidoService::instance();
    if (!services_.fileDialogs)
        services_.fileDialogs = std::make_shared<QtFileDialogs>(this);

    auto *appBar = new AppBar(tr("Logo nos pedidos (PDF)"), this);
    appBar->setTitleIcon(&PaintedIcons::image);
    connect(appBar, &AppBar::backClicked, this, &ConfigLogoPedidoPage::backRequested);

    auto *scroll = new ScrollColumn(this);
    column_ = scroll->column();
    column_->setSpacing(kSpaceL);
    // The info card is item 0 and the button item 1. refresh() inserts the logo card at index 1,
    // which puts it between them; a widget added above the info card would shift that place.
    column_->addWidget(buildInfoCard());
    // Made without a label; refresh() gives it one that depends on whether a logo is stored.
    selecionar_ = new BusyButton(QString(), scroll);
    selecionar_->setObjectName(QStringLiteral("btnSelecionarImagem"));
    connect(selecionar_, &QPushButton::clicked, this, &ConfigLogoPedidoPage::selecionarImagem);
    column_->addWidget(selecionar_);
    column_->addStretch();

    body_ = new QStackedWidget(this);
    // The busy page must be added first: refresh() picks index 0 while loading and 1 otherwise.
    body_->addWidget(BusyIndicator::page(body_));
    body_->addWidget(scroll);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    layout->addWidget(body_, 1);
    refresh();
    carregarLogo();
}

QWidget *ConfigLogoPedidoPage::buildInfoCard() {
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("infoCard"));
    card->setProperty("role", "card");
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    layout->setSpacing(kSpaceS);
    layout->addWidget(new PlainLabel(tr("Imagem nos pedidos"), "cardTitle", card));
    layout->addWidget(
        new PlainLabel(tr("A imagem escolhida será exibida no topo dos pedidos de venda ao imprimir ou "
                          "exportar em PDF."),
                       nullptr, card));
    return card;
}

// Needs a value in logoPath_, which it dereferences unchecked; refresh() tests for it first. It
// also sets remover_, which lives and goes with the card.
QWidget *ConfigLogoPedidoPage::buildLogoCard() {
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("logoCard"));
    card->setProperty("role", "card");
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    layout->setSpacing(kSpaceM);
    layout->addWidget(new PlainLabel(tr("Logo atual"), "cardTitle", card));
    layout->addWidget(new LogoPreview(*logoPath_, card));
    const QColor red = AppTheme::current().colors.error;
    remover_ = new QPushButton(PaintedIcons::trash(red), tr("Remover logo"), card);
    remover_->setObjectName(QStringLiteral("btnRemoverLogo"));
    remover_->setProperty("variant", "outlined");
    remover_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(red.name()));
    connect(remover_, &QPushButton::clicked, this, &ConfigLogoPedidoPage::removerLogo);
    layout->addWidget(remover_, 0, Qt::AlignLeft);
    return card;
}

// Takes the old card away at once and shows the new one when the path is back. imageVersion_ grows
// with every finished read, even when the path is the same, so a replaced picture can be told from
// the earlier one.
void ConfigLogoPedidoPage::carregarLogo() {
    loading_ = true;
    refresh();
    // The pointer is copied so that the worker reads nothing from the page, which may be gone
    // before the work ends.
    LogoPedidoService *logo = services_.logo;
    onWorker<std::optional<QString>>(
        this, [logo] { return logo->getLogoPath(); },
        [this](std::optional<QString> path) {
            logoPath_ = std::move(path);
            ++imageVersion_;
            loading_ = false;
            refresh();
        });
}

void ConfigLogoPedidoPage::refresh() {
    body_->setCurrentIndex(loading_ ? 0 : 1);
    // The logo card is made again at every refresh, so the picture is read from the file anew.
    if (logoCard_) {
        // deleteLater only acts once control is back in the event loop, so the card is hidden now
        // to keep it from showing beside its replacement. Both pointers are cleared because
        // remover_ is a child of the card.
        logoCard_->hide();
        logoCard_->deleteLater();
        logoCard_ = nullptr;
        remover_ = nullptr;
    }
    if (!loading_ && logoPath_) {
        logoCard_ = buildLogoCard();
        column_->insertWidget(1, logoCard_);
    }
    // The button keeps its idle label while busy and gives it back afterwards: the label is
    // set only when idle.
    if (busy_) {
        selecionar_->setBusy(true);
    } else {
        selecionar_->setBusy(false);
        selecionar_->setIcon(PaintedIcons::image(AppTheme::current().colors.onLeading));
        selecionar_->setText(logoPath_ ? tr("Trocar imagem") : tr("Selecionar imagem"));
    }
    if (remover_)
        remover_->setEnabled(!busy_);
}

// Changes only the buttons. Unlike refresh(), it keeps the logo card, so the picture is not read
// again when work starts or fails.
void ConfigLogoPedidoPage::setBusy(bool busy) {
    busy_ = busy;
    selecionar_->setBusy(busy_);
    if (remover_)
        remover_->setEnabled(!busy_);
}

// Ignored while a read or a write is under way. Getting no file back ends it silently, while a
// file without a path gets a warning, since the service needs a path to read from.
void ConfigLogoPedidoPage::selecionarImagem() {
    if (busy_ || loading_)
        return;
    std::optional<PickedFile> escolhido;
    try {
        escolhido =
            services_.fileDialogs->openFile({tr("Selecionar logo para pedidos (PDF)"),
                                             {{tr("Imagens"), {"bmp", "gif", "jpeg", "jpg", "png", "webp"}}},
                                             false});
    } catch (const FileDialogError &error) {
        MessageBar::error(this, tr("Erro ao selecionar imagem: ") +
                                    (error.message().isEmpty() ? error.code() : error.message()));
        return;
    }
    if (!escolhido)
        return;
    if (escolhido->path.isEmpty()) {
        MessageBar::warning(this, tr("Não foi possível obter o caminho do arquivo."));
        return;
    }
    setBusy(true);
    LogoPedidoService *logo = services_.logo;
    onWorker<bool>(
        this, [logo, path = escolhido->path] { return logo->setLogoFromFile(path); },
        [this](bool salvo) {
            // Busy ends before the result is looked at, so the buttons work again after a failure
            // too, with the earlier logo still shown.
            setBusy(false);
            if (!salvo) {
                MessageBar::error(this, tr("Erro ao salvar a imagem. Tente novamente."));
                return;
            }
            // The path is read back from the service instead of being taken from the chosen file,
            // since the service decides where the logo is stored.
            carregarLogo();
            MessageBar::success(this, tr("Logo salva. Ela será exibida nos pedidos impressos e em PDF."));
        });
}

void ConfigLogoPedidoPage::removerLogo() {
    if (busy_)
        return;
    auto *dialog = new ConfirmDialog(tr("Remover logo"),
                                     tr("Deseja remover a imagem de logo dos pedidos? Ela não aparecerá mais "
                                        "nos PDFs e impressões."),
                                     tr("Remover"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and the answer arrives here later, so busy_ is tested again: other
    // work may have begun while the dialog was up.
    connect(dialog, &QDialog::finished, this, [this](int resultado) {
        if (resultado != QDialog::Accepted || busy_)
            return;
        setBusy(true);
        LogoPedidoService *logo = services_.logo;
        onWorker<bool>(
            this,
            [logo] {
                // clearLogo gives no result to pass on; the true only fills the value onWorker
                // expects.
                logo->clearLogo();
                return true;
            },
            [this](bool) {
                // No new read is needed, as the path is known to be gone. busy_ is cleared
                // directly because refresh() then updates the button, removes the card and sets
                // the label back to "Selecionar imagem".
                logoPath_.reset();
                busy_ = false;
                refresh();
                MessageBar::warning(this, tr("Logo removida."));
            });
    });
    dialog->open();
}
