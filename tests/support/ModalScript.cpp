#include "support/ModalScript.h"

#include <QApplication>

ModalScript::ModalScript() {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &ModalScript::poll);
    timer_.start();
}

ModalScript &ModalScript::then(Handler handler) {
    handlers_.append(std::move(handler));
    return *this;
}

void ModalScript::poll() {
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == last_ || handlers_.isEmpty() || !modal->isVisible())
        return;
    last_ = modal;
    ++answered_;
    handlers_.takeFirst()(modal);
}
