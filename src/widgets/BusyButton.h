#pragma once

#include <QPushButton>

class BusyIndicator;

// A button that stands for work under way: while busy it is disabled and shows a small spinning
// arc in place of its label, or beside a label of its own ("Entrando...").
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(const QString &text, QWidget *parent = nullptr);

    void setBusy(bool busy, const QString &busyText = {});
    bool isBusy() const { return busy_; }
    // The label shown while not busy.
    QString idleText() const { return idleText_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeIndicator();

    BusyIndicator *indicator_;
    QString idleText_;
    QIcon idleIcon_;
    bool busy_ = false;
};
