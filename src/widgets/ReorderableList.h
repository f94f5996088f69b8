#pragma once

#include <QListView>

class ReorderableListModel;

// A list whose rows the user reorders by dragging them by their handle. Rows are painted by a
// delegate (no widget per row), so thousands of them stay cheap. The list only reports the
// drop; whoever owns the data moves it and hands the rows back.
class ReorderableList : public QListView {
    Q_OBJECT
public:
    struct Row {
        QString key; // stable name of the row, for tests and accessibility
        QString title;
        QString subtitle; // empty: none
    };
    enum Role { KeyRole = Qt::UserRole + 1, SubtitleRole };

    static constexpr int kRowHeight = 64;
    static constexpr int kHandleWidth = 44;

    explicit ReorderableList(QWidget *parent = nullptr);

    // Replaces the rows; a drag under way ends without a move.
    void setRows(const QList<Row> &rows);
    QList<Row> rows() const;
    // A chip shown at the end of the first row (the item suggested first).
    void setFirstRowChip(const QString &text);
    QString firstRowChip() const { return chip_; }
    // When on, the list is exactly as tall as its rows and leaves scrolling to the page.
    void setFitsContent(bool fits);

    // Where the drag handle of a row is, in viewport coordinates.
    QRect handleRect(int row) const;

signals:
    // The row at `oldIndex` was dropped on gap `newIndex`: 0 is before the first row, the row
    // count after the last. The row itself did not move yet.
    void rowMoved(int oldIndex, int newIndex);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int gapAt(const QPoint &viewportPos) const;
    void scrollWhileDragging(const QPoint &viewportPos);
    void updateHeight();

    ReorderableListModel *model_;
    QString chip_;
    bool fitsContent_ = false;
    int pressedRow_ = -1;
    QPoint pressPos_;
    bool dragging_ = false;
    int dropGap_ = -1;
};
