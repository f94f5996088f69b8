/*
 * Shows rows as painted cards and turns a drag by a row's handle into one rowMoved signal. The
 * model holds the rows, the delegate paints them, and the view keeps the drag in pressedRow_,
 * dragging_ and dropGap_, which the mouse handlers write and paintEvent reads. A press on a handle
 * arms the drag, enough movement starts it, and the release clears the state and reports the gap.
 * The order shown changes only when setRows is called again.
 */
#include "widgets/ReorderableList.h"

#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>

using namespace ThemeMetrics;

// Flat store of the rows. The view reads `rows` directly, but a change must go through setRows,
// whose reset tells the view that its indexes and layout are stale.
class ReorderableListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override {
        // A flat list has rows only under the invalid root index; a row has no children.
        return parent.isValid() ? 0 : int(rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid() || index.row() >= rows.size())
            return {};
        const ReorderableList::Row &row = rows.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return row.title;
        case ReorderableList::KeyRole:
            return row.key;
        case ReorderableList::SubtitleRole:
            return row.subtitle;
        default:
            return {};
        }
    }
    void setRows(const QList<ReorderableList::Row> &newRows) {
        beginResetModel();
        rows = newRows;
        endResetModel();
    }

    QList<ReorderableList::Row> rows;
};

namespace {

// One row: a card with the drag handle, title and subtitle, and the chip on the first row.
class RowDelegate : public QStyledItemDelegate {
public:
    // A QObject parent must be non-const, hence the cast; the delegate itself only reads from the
    // list.
    RowDelegate(const ReorderableList *list)
        : QStyledItemDelegate(const_cast<ReorderableList *>(list))
        , list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        // The height has to stay kRowHeight: gapAt, updateHeight and the drop bar compute
        // positions from that constant instead of asking the view.
        return {200, ReorderableList::kRowHeight};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const AppTheme::Colors &c = AppTheme::current().colors;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Half of kSpaceXs stays free above and below, so neighbouring cards stand one kSpaceXs
        // apart.
        const QRectF card = QRectF(option.rect).adjusted(1, kSpaceXs / 2.0, -1, -kSpaceXs / 2.0);
        p->setPen(QPen(c.cardBorder, 1));
        p->setBrush(c.card);
        // The pen is centred on the outline, so moving in by half its width keeps the border
        // within the card.
        p->drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kInputRadius, kInputRadius);

        const QRect handle(option.rect.left(), option.rect.top(), ReorderableList::kHandleWidth,
                           option.rect.height());
        PaintedIcons::dragHandle(c.textSecondary)
            .paint(p, QRect(QPoint(0, 0), QSize(kIconSize, kIconSize))
                          .translated(handle.center() - QPoint(kIconSize / 2, kIconSize / 2)));

        // `right` is where the text must end. A chip moves it further left, so title and subtitle
        // are elided before they reach it.
        int right = option.rect.right() - kSpaceL;
        const QString chip = index.row() == 0 ? list_->firstRowChip() : QString();
        if (!chip.isEmpty()) {
            QFont chipFont = option.font;
            chipFont.setPixelSize(kSmallTextPx);
            chipFont.setWeight(QFont::DemiBold);
            const QFontMetrics fm(chipFont);
            const int w = fm.horizontalAdvance(chip) + 2 * kSpaceM;
            const QRectF chipRect(right - w, option.rect.center().y() - 12, w, 24);
            QColor fill = c.accent;
            fill.setAlphaF(0.14f);
            p->setPen(Qt::NoPen);
            p->setBrush(fill);
            p->drawRoundedRect(chipRect, 12, 12);
            p->setFont(chipFont);
            p->setPen(c.accent);
            p->drawText(chipRect, Qt::AlignCenter, chip);
            right = int(chipRect.left()) - kSpaceM;
        }

        const int left = handle.right() + kSpaceXs;
        const QString subtitle = index.data(ReorderableList::SubtitleRole).toString();
        QFont titleFont = option.font;
        titleFont.setPixelSize(kBodyTextPx);
        titleFont.setWeight(QFont::Medium);
        QFont subtitleFont = option.font;
        subtitleFont.setPixelSize(kSmallTextPx);
        const QFontMetrics tfm(titleFont), sfm(subtitleFont);
        const int textHeight = tfm.height() + (subtitle.isEmpty() ? 0 : sfm.height() + 2);
        int y = option.rect.center().y() - textHeight / 2;
        // A wide chip in a narrow list can push `right` past `left`; the width then stops at zero
        // instead of going negative.
        const int width = qMax(0, right - left);
        p->setFont(titleFont);
        p->setPen(c.onSurface);
        p->drawText(QRect(left, y, width, tfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    tfm.elidedText(index.data().toString(), Qt::ElideRight, width));
        if (!subtitle.isEmpty()) {
            y += tfm.height() + 2;
            p->setFont(subtitleFont);
            p->setPen(c.textSecondary);
            p->drawText(QRect(left, y, width, sfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        sfm.elidedText(subtitle, Qt::ElideRight, width));
        }
        p->restore();
    }

private:
    const ReorderableList *list_;
};

} // namespace

ReorderableList::ReorderableList(QWidget *parent)
    : QListView(parent)
    , model_(new ReorderableListModel(this)) {
    setModel(model_);
    setItemDelegate(new RowDelegate(this));
    // Holds because sizeHint is the same for every row; the view can measure one and reuse the
    // result.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // The scroll bar then counts pixels, which scrollWhileDragging relies on when it steps by a
    // quarter of a row.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Moves must arrive without a pressed button too, so that the open hand shows over a handle
    // before the press.
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
}

void ReorderableList::setRows(const QList<Row> &rows) {
    // A row held by the pointer is of the rows that go: the drag ends without a move.
    pressedRow_ = -1;
    dragging_ = false;
    dropGap_ = -1;
    model_->setRows(rows);
    updateHeight();
}

QList<ReorderableList::Row> ReorderableList::rows() const {
    return model_->rows;
}

void ReorderableList::setFirstRowChip(const QString &text) {
    chip_ = text;
    // The chip is not model data, so no model signal would repaint it.
    viewport()->update();
}

void ReorderableList::setFitsContent(bool fits) {
    fitsContent_ = fits;
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, fits ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    updateHeight();
}

void ReorderableList::updateHeight() {
    // Three rows, for example, need 3 * 64 = 192 pixels plus the frame's two edges.
    if (fitsContent_)
        setFixedHeight(int(model_->rows.size()) * kRowHeight + 2 * frameWidth());
}

QRect ReorderableList::handleRect(int row) const {
    const QRect rect = visualRect(model_->index(row));
    return QRect(rect.left(), rect.top(), kHandleWidth, rect.height());
}

// Finds the gap nearest to the pointer by rounding its content position to a row boundary. Row 1
// covers 64 to 127: at 90 the result is (90 + 32) / 64 = 1, before it, and at 100 it is 132 / 64 =
// 2, after it. A pointer above or below the rows is held to the first or last gap.
int ReorderableList::gapAt(const QPoint &viewportPos) const {
    const int contentY = viewportPos.y() + verticalOffset();
    const int gap = (contentY + kRowHeight / 2) / kRowHeight;
    return qBound(0, gap, int(model_->rows.size()));
}

void ReorderableList::mousePressEvent(QMouseEvent *event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only a left press on the handle arms a drag, and it is kept from the base class; other
    // presses go on to QListView.
    if (event->button() == Qt::LeftButton && index.isValid() &&
        handleRect(index.row()).contains(event->position().toPoint())) {
        pressedRow_ = index.row();
        pressPos_ = event->position().toPoint();
        dragging_ = false;
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void ReorderableList::mouseMoveEvent(QMouseEvent *event) {
    const QPoint pos = event->position().toPoint();
    if (pressedRow_ < 0) {
        const QModelIndex index = indexAt(pos);
        viewport()->setCursor(index.isValid() && handleRect(index.row()).contains(pos) ? Qt::OpenHandCursor
                                                                                       : Qt::ArrowCursor);
        QListView::mouseMoveEvent(event);
        return;
    }
    // Until the pointer has gone the platform's drag distance this is still a click, and its
    // release reports nothing. Once started, the drag goes on even if the pointer comes back to
    // where it was pressed.
    if (!dragging_ && (pos - pressPos_).manhattanLength() < QApplication::startDragDistance())
        return;
    dragging_ = true;
    viewport()->setCursor(Qt::ClosedHandCursor);
    // Scrolling comes first because gapAt reads the offset it leaves behind.
    scrollWhileDragging(pos);
    const int gap = gapAt(pos);
    if (gap != dropGap_) {
        dropGap_ = gap;
        viewport()->update();
    }
}

void ReorderableList::mouseReleaseEvent(QMouseEvent *event) {
    if (pressedRow_ < 0) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    // The drag is copied and cleared before the signal goes out, since a receiver may call setRows
    // at once.
    const int from = pressedRow_;
    const bool dropped = dragging_;
    const int gap = gapAt(event->position().toPoint());
    pressedRow_ = -1;
    dragging_ = false;
    dropGap_ = -1;
    viewport()->setCursor(Qt::OpenHandCursor);
    viewport()->update();
    // The gap counts the rows with the dragged one still in place. Row 1 dropped on gap 3 ends at
    // index 2 once it is taken out, and gaps 1 and 2 leave it where it was; these are reported
    // too.
    if (dropped)
        emit rowMoved(from, gap);
}

// Runs once per drag move, so the list stops scrolling while the pointer rests.
void ReorderableList::scrollWhileDragging(const QPoint &viewportPos) {
    constexpr int kEdge = kRowHeight / 2;
    if (fitsContent_) {
        // The page scrolls: keep the pointer's surroundings in its view.
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(w)) {
                const QPoint inPage = viewport()->mapTo(area->widget(), viewportPos);
                area->ensureVisible(inPage.x(), inPage.y(), 0, kEdge);
                return;
            }
        }
        return;
    }
    // Within 32 pixels of the top or bottom edge each move scrolls 16 pixels; the bar itself stops
    // at its limits.
    QScrollBar *bar = verticalScrollBar();
    if (viewportPos.y() < kEdge)
        bar->setValue(bar->value() - kRowHeight / 4);
    else if (viewportPos.y() > viewport()->height() - kEdge)
        bar->setValue(bar->value() + kRowHeight / 4);
}

void ReorderableList::paintEvent(QPaintEvent *event) {
    QListView::paintEvent(event);
    // dropGap_ can still be -1 just after dragging_ turns true, as mouseMoveEvent scrolls before
    // it sets the gap.
    if (!dragging_ || dropGap_ < 0)
        return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppTheme::current().colors.accent;
    // The dragged row is dimmed; a bar marks the gap it would land in.
    const QRect source = visualRect(model_->index(pressedRow_));
    QColor veil = AppTheme::current().colors.background;
    veil.setAlphaF(0.55f);
    p.fillRect(source, veil);
    // From content to viewport coordinates: gap 2 with the list scrolled by 40 is drawn at 128 -
    // 40 = 88.
    const int y = dropGap_ * kRowHeight - verticalOffset();
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(kSpaceS, y - 1.5, viewport()->width() - 2 * kSpaceS, 3), 1.5, 1.5);
    p.drawEllipse(QPointF(kSpaceS, y), 4, 4);
}
