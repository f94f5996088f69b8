/*
 * Watches for modal windows with a timer, which keeps firing inside a dialog's exec() while the
 * test itself is blocked there. then() queues steps, and poll() compares the active modal with the
 * first one only, handing it over or, past the deadline, calling fail(). After a failure poll()
 * just closes what it sees.
 */
#include "support/ModalScript.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString describe(const QWidget *w) {
    if (!w)
        return QStringLiteral("no modal window");
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(w->objectName());
    if (!w->windowTitle().isEmpty())
        text += QStringLiteral(" titled \"%1\"").arg(w->windowTitle());
    return text;
}

QString describe(const ModalScript::Step &step) {
    QString text = QString::fromLatin1(step.kind->className());
    if (!step.objectName.isEmpty())
        text += QStringLiteral(" \"%1\"").arg(step.objectName);
    return text;
}

bool matches(const ModalScript::Step &step, const QWidget *w) {
    // inherits() accepts subclasses too, so a QDialog step matches any dialog.
    return w->metaObject()->inherits(step.kind) &&
           (step.objectName.isEmpty() || w->objectName() == step.objectName);
}

// done() rather than reject(): a busy dialog or a message that must be answered ignores a reject.
void dismiss(QWidget *w) {
    if (auto *dialog = qobject_cast<QDialog *>(w))
        dialog->done(QDialog::Rejected);
    else
        w->close();
}

} // namespace

ModalScript::ModalScript(std::chrono::milliseconds deadline)
    : deadline_(deadline) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &ModalScript::poll);
    timer_.start();
}

ModalScript::~ModalScript() {
    // A failed script has already reported its missing steps.
    if (failed_ || pending() == 0)
        return;
    QStringList expected;
    for (const Step &step : std::as_const(steps_))
        if (!step.forbidden)
            expected << describe(step);
    ADD_FAILURE() << "the modal script ended with " << pending() << " dialog(s) expected and never shown: "
                  << expected.join(QStringLiteral(", ")).toStdString();
}

ModalScript &ModalScript::then(Step step) {
    steps_.append(std::move(step));
    // The deadline runs for the first step only; later ones start their clock on reaching the
    // front.
    if (steps_.size() == 1)
        headSince_.start();
    return *this;
}

int ModalScript::pending() const {
    return missed_ +
           int(std::count_if(steps_.begin(), steps_.end(), [](const Step &s) { return !s.forbidden; }));
}

void ModalScript::poll() {
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && !modal->isVisible())
        modal = nullptr;
    if (failed_) {
        if (modal)
            dismiss(modal);
        return;
    }
    if (steps_.isEmpty())
        return;
    const Step &head = steps_.first();
    // A dialog may still be active after its answer, and last_ keeps it from using up the next
    // step as well. Being a QPointer, it clears once the dialog is destroyed.
    if (modal && modal != last_ && matches(head, modal)) {
        last_ = modal;
        ++answered_;
        // The forbidden step stays first, so it catches later dialogs too.
        if (head.forbidden) {
            ADD_FAILURE() << describe(modal).toStdString() << " showed: " << head.why.toStdString();
            dismiss(modal);
            return;
        }
        // Taken off the list before the handler runs, so pending() no longer counts it there and
        // the handler may add steps.
        const Step step = steps_.takeFirst();
        headSince_.start();
        step.handler(modal);
        return;
    }
    // A forbidden step has no deadline, as meeting nothing is its success.
    if (head.forbidden || headSince_.elapsed() <= deadline_.count())
        return;
    const int number = answered_ + missed_ + 1;
    fail(QStringLiteral("modal script step %1, a %2, met no such dialog within %3 ms")
             .arg(number)
             .arg(describe(head))
             .arg(deadline_.count()),
         modal);
}

void ModalScript::fail(const QString &what, QWidget *active) {
    failed_ = true;
    // Counted before the list is cleared, so pending() still reports the unmet steps afterwards.
    missed_ = pending();
    steps_.clear();
    ADD_FAILURE() << what.toStdString() << "; active modal: " << describe(active).toStdString();
    if (active)
        dismiss(active);
}
