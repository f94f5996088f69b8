#pragma once

#include <QScrollArea>

class QVBoxLayout;

// The body of a settings-style page: a column of readable width, centred on wide windows,
// with the theme's page margins, that scrolls as a whole.
class ScrollColumn : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollColumn(QWidget *parent = nullptr);
    QVBoxLayout *column() const { return column_; }

private:
    QVBoxLayout *column_;
};
