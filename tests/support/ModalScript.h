#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

// Answers the modal dialogs a test is about to open, in order (a dialog's exec() blocks the
// test until it is answered). Each step names the kind of dialog it answers, its class and, when
// given, its object name, and is handed only an active modal window of that kind: any other modal
// (a busy dialog, a question of the application's own) is left to whoever closes it. A step that
// meets no dialog of its kind within the script's deadline fails the test, naming what was active
// instead; the script then closes every modal it sees, so that the test reaches its own checks
// rather than waiting in an exec() for ever. Steps still expected when the script goes fail too.
//
//     ModalScript script;
//     script.then<ConfirmDialog>([](ConfirmDialog *d) { d->confirmButton()->click(); })
//         .then<MessageDialog>("importSummaryDialog", [](MessageDialog *d) { ... });
class ModalScript : public QObject {
public:
    struct Step {
        const QMetaObject *kind = nullptr;
        QString objectName; // empty: any object name
        std::function<void(QWidget *)> handler;
        QString why;            // for a step that no dialog must meet: the reason, in its failure
        bool forbidden = false; // see never()
    };

    // The step that answers the next active modal that is a W (named `objectName`, when given).
    // qobject_cast, not a static one: it refuses at compile time a W without Q_OBJECT, whose
    // meta-object would be its base's and match any dialog of that.
    template <class W> static Step step(std::function<void(W *)> handler) {
        return step<W>(QString(), std::move(handler));
    }
    template <class W> static Step step(const QString &objectName, std::function<void(W *)> handler) {
        return {&W::staticMetaObject,
                objectName,
                [handler = std::move(handler)](QWidget *w) { handler(qobject_cast<W *>(w)); },
                {},
                false};
    }

    explicit ModalScript(std::chrono::milliseconds deadline = std::chrono::seconds(30));
    ~ModalScript() override;

    ModalScript &then(Step step);
    template <class W> ModalScript &then(std::function<void(W *)> handler) {
        return then(step<W>(std::move(handler)));
    }
    template <class W> ModalScript &then(const QString &objectName, std::function<void(W *)> handler) {
        return then(step<W>(objectName, std::move(handler)));
    }
    // Ends the script: from here on no modal W shows. One that does fails the test, saying `why`,
    // and is closed.
    template <class W = QDialog> ModalScript &never(const QString &why) {
        Step forbidden = step<W>([](W *) {});
        forbidden.why = why;
        forbidden.forbidden = true;
        return then(std::move(forbidden));
    }

    // Dialogs expected and not met yet (a step ended by never() aside).
    int pending() const;
    // Dialogs handed to a step, a forbidden one included.
    int answered() const { return answered_; }

private:
    void poll();
    void fail(const QString &what, QWidget *active);

    QTimer timer_;
    QList<Step> steps_;
    QPointer<QWidget> last_;
    QElapsedTimer headSince_; // since the step first in line came there
    std::chrono::milliseconds deadline_;
    int answered_ = 0;
    int missed_ = 0;
    bool failed_ = false;
};
