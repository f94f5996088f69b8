#pragma once

#include <QFrame>

// The warning inside the synchronisation progress dialog: keep the screen on and stay in the
// application until the run ends.
class SyncImportantNotice : public QFrame {
    Q_OBJECT
public:
    static QString texto();

    explicit SyncImportantNotice(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();
};
