#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the modal dialogs a test is about to open, in order: each handler gets the next
// modal window that shows (a dialog's exec() blocks the test until it is answered).
class ModalScript : public QObject {
public:
    using Handler = std::function<void(QWidget *dialog)>;

    ModalScript();
    ModalScript &then(Handler handler);
    // Handlers not used yet: a dialog the test expected did not show.
    int pending() const { return int(handlers_.size()); }
    int answered() const { return answered_; }

private:
    void poll();

    QTimer timer_;
    QList<Handler> handlers_;
    QPointer<QWidget> last_;
    int answered_ = 0;
};
