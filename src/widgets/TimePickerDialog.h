#pragma once

#include <QDialog>
#include <QTime>

#include <optional>

class QSpinBox;

// Picks a time of day in 24-hour form: hour 00-23 and minute 00-59, both wrapping.
// "OK" accepts, "Cancelar" closes without a time.
class TimePickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit TimePickerDialog(QTime initial, QWidget *parent = nullptr);

    QTime time() const;

    // Shows the dialog modally; nothing when cancelled.
    static std::optional<QTime> pick(QWidget *parent, QTime initial);

private:
    QSpinBox *hour_;
    QSpinBox *minute_;
};
