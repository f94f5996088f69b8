/*
 * Nests a width-limited column in a padded widget that the scroll area fits to its viewport.
 */
#include "widgets/ScrollColumn.h"

#include "shared/theme/ThemeMetrics.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ScrollColumn::ScrollColumn(QWidget *parent)
    : QScrollArea(parent) {
    using namespace ThemeMetrics;
    auto *columnWidget = new QWidget;
    columnWidget->setMaximumWidth(kContentMaxWidth);
    column_ = new QVBoxLayout(columnWidget);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(kSpaceL);

    auto *content = new QWidget;
    auto *contentLayout = new QHBoxLayout(content);
    contentLayout->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, kSpaceXl);
    // The column's stretch of 1 takes the spare width first; the two spacers share what is left
    // once it reaches its maximum.
    contentLayout->addStretch();
    contentLayout->addWidget(columnWidget, 1);
    contentLayout->addStretch();

    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setWidget(content);
}
