/*
 * Restores the window's geometry on construction and stores it again after a move, a resize or a
 * change of state. The event filter merely restarts a single-shot timer whose end calls save, so a
 * drag leads to one write instead of one for each event.
 */
#include "app/WindowGeometry.h"

#include "platform/PreferenceStore.h"

#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

namespace {

// What the system adds around the window's content: the borders and the title bar.
constexpr QMargins kFrame(8, 40, 8, 8);

QRect contentArea(const QRect &available) {
    return available - kFrame;
}

} // namespace

const QString WindowGeometry::kPreferenceKey = QStringLiteral("janela_principal_geometria");

// With 1366x768 available the content area is 1350x720, so the default 1280x800 becomes 1280x720,
// centred in that area.
QRect WindowGeometry::defaultGeometry(const QRect &available) {
    const QRect area = contentArea(available);
    QRect geometry(QPoint(), kDefaultSize.boundedTo(area.size()));
    geometry.moveCenter(area.center());
    return geometry;
}

QSize WindowGeometry::minimumSize(const QRect &available) {
    return kMinimumSize.boundedTo(contentArea(available).size());
}

WindowGeometry::WindowGeometry(QWidget &window, PreferenceStore &preferences)
    : window_(window)
    , preferences_(preferences) {
    pending_.setSingleShot(true);
    pending_.setInterval(kSaveDelayMs);
    connect(&pending_, &QTimer::timeout, this, &WindowGeometry::save);
    restore();
    // Installed after restore, so the events of the restore itself do not schedule a save.
    window_.installEventFilter(this);
}

WindowGeometry::~WindowGeometry() {
    // A running timer means a change not stored yet. save uses both references, so the window and
    // the preferences must outlive this object.
    if (pending_.isActive())
        save();
}

void WindowGeometry::restore() {
    const QScreen *screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(), kDefaultSize);
    window_.setMinimumSize(minimumSize(available));
    const std::optional<QString> stored = preferences_.getString(kPreferenceKey);
    // Qt moves and shrinks a restored geometry into the available area of its screen.
    if (stored && window_.restoreGeometry(QByteArray::fromBase64(stored->toLatin1())))
        return;
    window_.setGeometry(defaultGeometry(available));
}

void WindowGeometry::save() {
    pending_.stop();
    try {
        // saveGeometry gives binary data; base64 turns it into plain text, which restore decodes.
        preferences_.setString(kPreferenceKey, QString::fromLatin1(window_.saveGeometry().toBase64()));
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [JANELA] Tamanho da janela não guardado:" << e.what();
    }
}

bool WindowGeometry::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &window_ && window_.isVisible()) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::WindowStateChange:
            pending_.start();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
