#pragma once

#include "models/Usuario.h"
#include "widgets/ThemedIcon.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class AppStateProvider;
class DatabaseHelper;
class Navigator;
class QVBoxLayout;
class SenhaBloqueioService;
class ThemeProvider;

// What the settings screens opened from the hub are made from.
struct ConfigAcessoContext {
    Navigator &navigator;
    AppStateProvider &appState;
    ThemeProvider &theme;
    DatabaseHelper &database;
    SenhaBloqueioService &senha;
};

// The settings hub ("Configurações"): one card per settings screen. It works without a logged-in
// user; the administrator entries show only for the support user and open behind the lock PIN.
// Which entries show is decided each time the hub is shown.
class ConfigAcessoPage : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kUsuarioSuporte = "VORUVIR";

    struct Entry {
        const char *id; // object name of its card: "entry_" + id
        IconPainter icon;
        QString title;
        QString subtitle;
        bool somenteSuporte = false;
        // Title of the lock PIN prompt awaited before opening; empty: opens directly.
        QString senhaTitulo;
        // Builds the screen; it is pushed on the navigator and closed on its backRequested().
        std::function<QWidget *(const ConfigAcessoContext &)> page;
    };
    // Every entry of the hub, in order. Point an entry at its screen here.
    static QList<Entry> entries();
    // The support user is recognised by the display name (not the login), in any case, trimmed.
    static bool isUsuarioSuporte(const std::optional<Usuario> &usuario);

    explicit ConfigAcessoPage(ConfigAcessoContext context, QWidget *parent = nullptr);

signals:
    void backRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void closeOpenedPage();

private:
    void rebuildEntries();
    void open(const Entry &entry);
    void refreshInfoCard();

    ConfigAcessoContext context_;
    QVBoxLayout *entriesLayout_ = nullptr;
    QWidget *infoCard_ = nullptr;
};
