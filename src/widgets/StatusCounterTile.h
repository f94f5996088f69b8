#pragma once

#include <QAbstractButton>
#include <QIcon>

// One counter of a status footer (clients, orders, route summary): an icon, the count in full and
// a small label, in the tile's colour; a selected tile gets a faint fill and a border in that
// colour. The whole tile is the tap target.
class StatusCounterTile : public QAbstractButton {
    Q_OBJECT
public:
    using IconPainter = QIcon (*)(const QColor &);

    StatusCounterTile(IconPainter icon, const QString &label, QWidget *parent = nullptr);

    void setCount(qint64 count);
    qint64 count() const { return count_; }
    // The colour follows the selection: the caller gives both.
    void setColors(const QColor &normal, const QColor &selected);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QString label() const { return label_; }
    QColor currentColor() const { return selected_ ? selectedColor_ : normalColor_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconPainter icon_;
    QString label_;
    qint64 count_ = 0;
    QColor normalColor_;
    QColor selectedColor_;
    bool selected_ = false;
};
