#pragma once

#include "widgets/GlassContainer.h"

// The card form of the glass panel, as the client list and the product catalogue use it.
class GlassCard : public GlassContainer {
    Q_OBJECT
public:
    GlassCard(QWidget *child, int padding, qreal radius, std::optional<QColor> color = {},
              qreal borderWidth = 1, std::optional<QColor> borderColor = {}, QWidget *parent = nullptr);
};
