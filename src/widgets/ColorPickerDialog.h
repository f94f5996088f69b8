#pragma once

#include "providers/ThemeProvider.h"

#include <QDialog>

#include <optional>

class QFrame;
class QLabel;
class QSlider;
class QGridLayout;

// Picks an opaque colour with red, green and blue sliders, showing a preview bar and the
// hexadecimal code. "Aplicar" accepts, "Cancelar" closes without a colour.
class ColorPickerDialog : public QDialog {
    Q_OBJECT
public:
    ColorPickerDialog(const QString &title, Argb initial, QWidget *parent = nullptr);

    // The chosen colour (always opaque).
    Argb color() const;
    QString hexText() const;

    // Shows the dialog modally; nothing when cancelled.
    static std::optional<Argb> pick(QWidget *parent, const QString &title, Argb initial);

private:
    QSlider *addChannel(const QString &name, const QString &objectName, int value);
    void refresh();

    QFrame *preview_;
    QLabel *hex_;
    QSlider *red_ = nullptr;
    QSlider *green_ = nullptr;
    QSlider *blue_ = nullptr;
    QGridLayout *channels_;
};
