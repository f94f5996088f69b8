#pragma once

#include <QDialog>

class QLabel;

// A modal window with a spinner and a line of text, shown over a screen while work it must
// not touch runs on a worker. The person cannot close it; its owner does when the work ends.
class BusyDialog : public QDialog {
    Q_OBJECT
public:
    explicit BusyDialog(const QString &text, QWidget *parent = nullptr);
    QString text() const;

public slots:
    void reject() override; // Esc and the close button do nothing

private:
    QLabel *text_;
};
