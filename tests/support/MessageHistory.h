#pragma once

#include "widgets/MessageBar.h"

// The message bar's history as the tests read it. A check of the last message reads a blank one
// when none was shown (its text says so), so that a message that never came fails the check
// instead of ending the test binary, and the tests after it, on the last of an empty list.
namespace MessageHistory {

inline MessageBar::Shown last() {
    const QList<MessageBar::Shown> shown = MessageBar::history();
    if (!shown.isEmpty())
        return shown.last();
    MessageBar::Shown none;
    none.text = QStringLiteral("(no message shown)");
    return none;
}

} // namespace MessageHistory
