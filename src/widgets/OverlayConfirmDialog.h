#pragma once

#include "widgets/ConfirmDialog.h"

// A ConfirmDialog asked over another dialog (the home screen's records list): a dialog of its own,
// on a raised surface of the theme with an edge in the theme's outline, so that it never reads as
// part of the dialog under it, wherever the window system draws no frame round it.
class OverlayConfirmDialog : public ConfirmDialog {
    Q_OBJECT
public:
    using ConfirmDialog::ConfirmDialog;

    // The width of its edge, inside its own rectangle.
    static constexpr int kBorda = 2;

protected:
    void paintEvent(QPaintEvent *event) override;
};
