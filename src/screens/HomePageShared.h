#pragma once

#include "widgets/ThemedIcon.h"

#include <QColor>
#include <QPixmap>
#include <QString>

#include <exception>

// What the files of the home screen (HomePage*.cpp) share.
namespace homepage {

// The warnings' orange: the incomplete-synchronisation banner, the seller notice, the badge of
// orders to send.
inline const QColor kAvisoLaranja(0xFB, 0x8C, 0x00);

inline QPixmap iconPixmap(IconPainter painter, const QColor &color, int size) {
    return painter(color).pixmap(size, size);
}

inline QString texto(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

} // namespace homepage
