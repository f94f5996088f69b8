#pragma once

#include "services/PivraManagedAppUpdateDecision.h"

class QWidget;
class UrlOpener;

// The update notices of the login: the identity platform's decision before entering, and the
// notice of an update that synchronisation requires.
class PivraUpdateNotice {
public:
    // The notice's text: the package's version, build and release notes, else the decision's message.
    static QString text(const PivraManagedAppUpdateDecision &decision);
    // Asks before the login goes on; true to continue. An optional update offers "Continuar" and
    // can be dismissed; a forced one can only be downloaded, which ends the login.
    static bool ask(QWidget *parent, const PivraManagedAppUpdateDecision &decision, UrlOpener &opener);
    static void showRequired(QWidget *parent, const QString &downloadUrl, UrlOpener &opener);
};
