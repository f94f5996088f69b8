/*
 * Packs its separate arguments into the options of GlassContainer, which does the layout and
 * painting.
 */
#include "widgets/GlassCard.h"

GlassCard::GlassCard(QWidget *child, int padding, qreal radius, std::optional<QColor> color,
                     qreal borderWidth, std::optional<QColor> borderColor, QWidget *parent)
    : GlassContainer(child, {padding, radius, color, borderWidth, borderColor}, parent) {}
