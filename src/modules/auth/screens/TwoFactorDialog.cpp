/*
 * Asks for the two-factor code and checks it on a worker without closing the dialog. A refused
 * code shows its reason and leaves the field open for another try; an answer without an error
 * closes the dialog, accepted only if it brought a session. During a check verifying_ blocks both
 * a second check and closing, so the caller reads session() after exec() with no check pending.
 */
#include "modules/auth/screens/TwoFactorDialog.h"

#include "core/network/ApiException.h"
#include "services/DrevantAuthService.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/ThreadCalls.h"
#include "utils/UserMessageSanitizer.h"
#include "widgets/BusyButton.h"
#include "widgets/MessageBar.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QtConcurrent>

using namespace ThemeMetrics;

namespace {

// Without a result the check failed and `error` says why. A result can still lack a session, which
// validate() treats differently from a failure.
struct Outcome {
    std::optional<PivraLoginResult> result;
    QString error;
};

} // namespace

TwoFactorDialog::TwoFactorDialog(const TwoFactorChallenge &challenge, Verify verify, QWidget *parent)
    : QDialog(parent)
    , verify_(std::move(verify))
    , code_(new QLineEdit(this))
    , cancel_(new QPushButton(tr("Cancelar"), this))
    , validate_(new BusyButton(tr("Validar"), this)) {
    setObjectName(QStringLiteral("twoFactorDialog"));
    setWindowTitle(tr("Codigo de seguranca"));
    setModal(true);
    setMinimumWidth(380);

    auto *title = new QLabel(windowTitle(), this);
    title->setTextFormat(Qt::PlainText);
    title->setProperty("role", "cardTitle");
    auto *label = new QLabel(tr("Codigo"), this);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("role", "hint");

    code_->setObjectName(QStringLiteral("codeField"));
    code_->setAccessibleName(tr("Codigo"));
    code_->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(code_, &QLineEdit::returnPressed, this, &TwoFactorDialog::validate);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, kSpaceL);
    layout->setSpacing(kSpaceS);
    layout->addWidget(title);
    layout->addSpacing(kSpaceS);
    layout->addWidget(label);
    layout->addWidget(code_);
    // The line is left out when the challenge names no target.
    if (!challenge.deliveryTarget.trimmed().isEmpty()) {
        auto *target = new QLabel(challenge.deliveryTarget, this);
        target->setObjectName(QStringLiteral("deliveryTarget"));
        target->setTextFormat(Qt::PlainText);
        target->setProperty("role", "hint");
        layout->addWidget(target);
    }

    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setProperty("variant", "text");
    // Buttons in a QDialog are auto-default, so Return in the code field would press one of them
    // on top of the validate() call that returnPressed already makes.
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &TwoFactorDialog::reject);
    validate_->setObjectName(QStringLiteral("validateButton"));
    validate_->setAutoDefault(false);
    connect(validate_, &QPushButton::clicked, this, &TwoFactorDialog::validate);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(kSpaceS);
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(validate_);
    layout->addStretch(1);
    // A refused code's reason shows above the buttons, never over "Validar".
    layout->addWidget(new MessageBarSlot(this));
    layout->addSpacing(kSpaceM);
    layout->addLayout(buttons);
    code_->setFocus();
}

void TwoFactorDialog::setVerifying(bool verifying) {
    // The flag guards validate() and reject(); disabling the button alone would not stop the
    // Escape key.
    verifying_ = verifying;
    cancel_->setEnabled(!verifying);
    validate_->setBusy(verifying);
}

void TwoFactorDialog::validate() {
    const QString code = code_->text().trimmed();
    if (code.isEmpty() || verifying_)
        return;
    setVerifying(true);
    auto *watcher = new QFutureWatcher<Outcome>(this);
    QPointer<TwoFactorDialog> guard(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, guard, watcher] {
        const Outcome outcome = watcher->result();
        watcher->deleteLater();
        // An answer that arrives after the dialog was hidden is dropped.
        if (!guard || !isVisible())
            return;
        // Comes before the outcome is judged, so that a refused code leaves the dialog usable
        // again.
        setVerifying(false);
        if (!outcome.result) {
            MessageBar::show(this, UserMessageSanitizer::clean(outcome.error));
            return;
        }
        // Another challenge counts as no session: the login treats it as a cancel.
        session_ = outcome.result->session;
        done(session_ ? Accepted : Rejected);
    });
    // The job works on copies of the function and the code, and never touches the dialog's
    // members.
    const Verify verify = verify_;
    watcher->setFuture(QtConcurrent::run(&longWorkPool(), [verify, code]() -> Outcome {
        // Both kinds of exception become an Outcome, as one let out would be thrown again by
        // watcher->result() on the user-interface thread. An ApiException supplies its own
        // message; others are worded by DrevantAuthService.
        try {
            return Outcome{verify(code), QString()};
        } catch (const ApiException &e) {
            return Outcome{std::nullopt, e.message()};
        } catch (const std::exception &e) {
            return Outcome{std::nullopt, DrevantAuthService::mensagemErroParaUsuario(e)};
        }
    }));
}

// Escape and the window's close button arrive here as well as "Cancelar", so this one check holds
// the dialog open until the running verification has answered.
void TwoFactorDialog::reject() {
    if (verifying_)
        return;
    session_.reset();
    QDialog::reject();
}
