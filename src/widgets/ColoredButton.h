#pragma once

#include <QColor>
#include <QPushButton>

// A button in a colour of its own (the red of a destructive action, the orange of a warning),
// filled with white text or outlined in that colour. The icon painter draws in the text colour.
class ColoredButton : public QPushButton {
    Q_OBJECT
public:
    enum class Style { filled, outlined };

    ColoredButton(const QString &text, const QColor &color, Style style = Style::filled,
                  QWidget *parent = nullptr);

    void setIconPainter(QIcon (*icon)(const QColor &));
    // Left-aligned icon and label in a wide bar of this height and corner radius.
    void setBarShape(int height, int radius);
    QColor color() const { return color_; }

private:
    void restyle();

    QColor color_;
    Style style_;
    QIcon (*iconPainter_)(const QColor &) = nullptr;
    int height_ = 0;
    int radius_ = -1;
};
