/*
 * Shows a modal, searchable list of company groups and hands back the one picked. Each change of
 * the search text runs refresh, which filters groups_ into shown_ and rebuilds the list rows in
 * the same order. A click or activation passes the row number to choose, which looks it up in
 * shown_ and accepts; cancelling goes through reject, which leaves no choice. The list and the
 * "nothing found" label share a stack, so one of them is visible at a time.
 */
#include "modules/auth/screens/CompanyGroupSelectionDialog.h"

#include "models/ConfigPostgres.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace ThemeMetrics;

namespace {

constexpr int kContentWidth = 520;
constexpr int kRowHeight = 60;
// Carries the second line of a row from refresh, which sets it on the item, to the delegate, which
// paints it.
constexpr int kSubtitleRole = Qt::UserRole + 1;

QString normalize(const QString &text) {
    return text.trimmed().toLower();
}

// Two lines per group (title, subtitle), each cut with an ellipsis, an icon in front and a
// divider between rows.
class GroupRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override {
        return QSize(option.rect.width(), kRowHeight);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const AppTheme::Colors &colors = AppTheme::current().colors;
        // The view uses the same painter for other rows, so font, pen and render hints are put
        // back by restore() at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
            QColor hover = colors.accent;
            hover.setAlphaF(0.08);
            painter->fillRect(option.rect, hover);
        }
        const QRect rect = option.rect.adjusted(kSpaceM, 0, -kSpaceM, 0);
        const QRect iconRect(rect.left(), rect.center().y() - kIconSize / 2, kIconSize, kIconSize);
        PaintedIcons::business(colors.accent).paint(painter, iconRect);

        // The text runs from after the icon to the right padding, and this width is also the limit
        // for the ellipsis.
        const int textLeft = iconRect.right() + kSpaceL;
        const int textWidth = rect.right() - textLeft;
        QFont titleFont = option.font;
        titleFont.setPixelSize(kBodyTextPx);
        titleFont.setWeight(QFont::DemiBold);
        QFont subtitleFont = option.font;
        subtitleFont.setPixelSize(kSmallTextPx);
        const QFontMetrics titleMetrics(titleFont);
        const QFontMetrics subtitleMetrics(subtitleFont);
        // Centres both lines and the 2 px gap between them as one block. With line heights of 18
        // and 14 the block is 34 px high and starts 17 px above the row's centre.
        const int top = option.rect.center().y() - (titleMetrics.height() + subtitleMetrics.height() + 2) / 2;

        painter->setFont(titleFont);
        painter->setPen(colors.onSurface);
        painter->drawText(
            QRect(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
            titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
        painter->setFont(subtitleFont);
        painter->setPen(colors.textSecondary);
        painter->drawText(
            QRect(textLeft, top + titleMetrics.height() + 2, textWidth, subtitleMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            subtitleMetrics.elidedText(index.data(kSubtitleRole).toString(), Qt::ElideRight, textWidth));
        // The last row gets no divider below it.
        if (index.row() + 1 < index.model()->rowCount()) {
            painter->setPen(QPen(colors.cardBorder, 1));
            painter->drawLine(option.rect.left(), option.rect.bottom(), option.rect.right(),
                              option.rect.bottom());
        }
        painter->restore();
    }
};

} // namespace

// list_ and empty_ take body_ as parent while the members are being initialised. Members are
// initialised in the order the class declares them, so body_ must stay declared before those two.
CompanyGroupSelectionDialog::CompanyGroupSelectionDialog(QList<CompanyGroupAccess> groups,
                                                         std::function<void()> onCancel, QWidget *parent)
    : QDialog(parent)
    , groups_(std::move(groups))
    , onCancel_(std::move(onCancel))
    , search_(new QLineEdit(this))
    , body_(new QStackedWidget(this))
    , list_(new QListWidget(body_))
    , empty_(new QLabel(tr("Nenhum grupo empresarial encontrado para esta busca."), body_)) {
    setObjectName(QStringLiteral("companyGroupDialog"));
    setWindowTitle(tr("Escolha o grupo empresarial"));
    setModal(true);
    const AppTheme::Colors &colors = AppTheme::current().colors;

    auto *title = new QLabel(windowTitle(), this);
    title->setProperty("role", "cardTitle");
    title->setTextFormat(Qt::PlainText);

    search_->setObjectName(QStringLiteral("groupSearch"));
    search_->setPlaceholderText(tr("Buscar por nome ou CNPJ"));
    search_->addAction(PaintedIcons::search(colors.textSecondary), QLineEdit::LeadingPosition);
    clear_ = search_->addAction(PaintedIcons::clear(colors.textSecondary), QLineEdit::TrailingPosition);
    clear_->setObjectName(QStringLiteral("clearSearch"));
    clear_->setToolTip(tr("Limpar busca"));
    clear_->setVisible(false);
    connect(clear_, &QAction::triggered, search_, &QLineEdit::clear);
    // Also fires when the clear action empties the field, so the full list comes back without
    // further code. refresh reads the text from the field itself.
    connect(search_, &QLineEdit::textChanged, this, &CompanyGroupSelectionDialog::refresh);

    list_->setObjectName(QStringLiteral("groupList"));
    list_->setItemDelegate(new GroupRowDelegate(list_));
    list_->setMouseTracking(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    list_->setCursor(Qt::PointingHandCursor);
    // The row number is what links an item to its group, so the list must not be sorted or
    // reordered apart from shown_.
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { choose(list_->row(item)); });
    // Activation covers the keyboard, such as Enter on the current row.
    connect(list_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { choose(list_->row(item)); });
    empty_->setObjectName(QStringLiteral("groupEmpty"));
    empty_->setTextFormat(Qt::PlainText);
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setProperty("role", "hint");
    body_->addWidget(list_);
    body_->addWidget(empty_);
    body_->setMinimumHeight(kRowHeight * 4);

    auto *cancel = new QPushButton(tr("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("variant", "text");
    // Push buttons in a QDialog are auto-default, so Enter in the search field could otherwise
    // press "Cancelar".
    cancel->setAutoDefault(false);
    // Goes to the same override that QDialog calls for Esc, so both ways out run the cancel
    // callback.
    connect(cancel, &QPushButton::clicked, this, &CompanyGroupSelectionDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, kSpaceL);
    layout->setSpacing(kSpaceM);
    layout->addWidget(title);
    layout->addWidget(search_);
    layout->addWidget(body_, 1);
    layout->addLayout(buttons);
    // The layout has a margin on both sides, so adding them leaves exactly kContentWidth for the
    // content.
    setFixedWidth(kContentWidth + 2 * kSpaceXl);
    resize(width(), 460);

    // Fills the list for the first time, with the search still empty and so with every group. It
    // needs clear_, list_ and both pages of body_ in place.
    refresh();
    search_->setFocus();
}

std::optional<CompanyGroupAccess> CompanyGroupSelectionDialog::choose(QWidget *parent,
                                                                      const QList<CompanyGroupAccess> &groups,
                                                                      std::function<void()> onCancel) {
    // The dialog lives on the stack and exec() blocks until it closes. The result is copied into
    // the return value before the dialog is destroyed.
    CompanyGroupSelectionDialog dialog(groups, std::move(onCancel), parent);
    dialog.exec();
    return dialog.chosen();
}

QList<CompanyGroupAccess> CompanyGroupSelectionDialog::filteredGroups(const QList<CompanyGroupAccess> &groups,
                                                                      const QString &query) {
    // The text is searched in two forms: trimmed and lower-cased for names and ids, and through
    // somenteDigitos for documents. Documents go through the same function, so query and document
    // are compared in one form.
    const QString q = normalize(query);
    const QString digits = ConfigPostgres::somenteDigitos(query);
    if (q.isEmpty() && digits.isEmpty())
        return groups;
    QList<CompanyGroupAccess> shown;
    for (const CompanyGroupAccess &group : groups) {
        // A group is listed when its own name or id matches or when at least one of its stores
        // does; the whole group is shown, not just the matching store.
        bool match = normalize(group.name).contains(q) || normalize(group.id).contains(q);
        // The check on digits matters because contains() with an empty string is true: without it,
        // a search with no digits would match every group that has a store.
        for (const StoreAccess &store : group.stores)
            match = match || normalize(store.name).contains(q) ||
                    (!digits.isEmpty() && ConfigPostgres::somenteDigitos(store.document).contains(digits));
        if (match)
            shown.append(group);
    }
    return shown;
}

QString CompanyGroupSelectionDialog::title(const CompanyGroupAccess &group) {
    // A blank name falls back to the id, so a group with id 42 shows as "Grupo 42".
    return group.name.trimmed().isEmpty() ? QStringLiteral("Grupo ") + group.id : group.name;
}

QString CompanyGroupSelectionDialog::subtitle(const CompanyGroupAccess &group) {
    QStringList parts;
    // Just a count of one takes the singular; an empty group reads "0 lojas".
    parts << (group.stores.size() == 1 ? QStringLiteral("1 loja")
                                       : QStringLiteral("%1 lojas").arg(group.stores.size()));
    // Stores with a blank document are passed over, and the search stops at the first one filled
    // in. When there is none, the part is left out along with its separator.
    for (const StoreAccess &store : group.stores) {
        if (!store.document.trimmed().isEmpty()) {
            parts << store.document.trimmed();
            break;
        }
    }
    if (!group.tenantId.trimmed().isEmpty())
        parts << QStringLiteral("Tenant ") + group.tenantId.trimmed();
    return parts.join(QStringLiteral(" - "));
}

void CompanyGroupSelectionDialog::refresh() {
    // Spaces alone don't show the clear button, in line with the filter, which trims them away.
    clear_->setVisible(!search_->text().trimmed().isEmpty());
    // shown_ is replaced together with the rows below, because choose uses a row number as an
    // index into it.
    shown_ = filteredGroups(groups_, search_->text());
    list_->clear();
    for (const CompanyGroupAccess &group : std::as_const(shown_)) {
        // Giving list_ as parent appends the item and hands its ownership to the list, whose
        // clear() deletes it on the next refresh.
        auto *item = new QListWidgetItem(title(group), list_);
        item->setData(kSubtitleRole, subtitle(group));
    }
    // The cast gives both branches a common type, since QLabel and QListWidget pointers don't
    // convert to each other.
    body_->setCurrentWidget(shown_.isEmpty() ? static_cast<QWidget *>(empty_) : list_);
}

void CompanyGroupSelectionDialog::choose(int row) {
    // QListWidget::row gives -1 for an item it doesn't hold; such a row is ignored and the dialog
    // stays open.
    if (row < 0 || row >= shown_.size())
        return;
    // Taken from shown_, not groups_: under a search, row 0 may be the fifth group of the full
    // list.
    chosen_ = shown_.at(row);
    accept();
}

void CompanyGroupSelectionDialog::reject() {
    // The callback is optional, and calling an empty std::function would throw. It runs while the
    // dialog is still open, before the base class closes it and ends exec().
    if (onCancel_)
        onCancel_();
    chosen_.reset();
    QDialog::reject();
}
