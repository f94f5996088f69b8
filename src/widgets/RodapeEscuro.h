#pragma once

#include <QFrame>

// The lists' dark footer bar (grey 900 with a grey 700 line on top, whatever the theme) and its
// soft shadow on what lies above it. The shadow is painted in a band of the footer's own: a
// graphics effect would render and blur the whole footer again at every repaint of the list
// behind it, scrolling included.
class RodapeEscuro : public QFrame {
public:
    static constexpr int kSombra = 6; // the band's height, above the bar

    // `estilo` adds rules of the footer's own children to its style sheet.
    explicit RodapeEscuro(const QString &objectName, const QString &estilo = {}, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
