#pragma once

#include <QMainWindow>

class Navigator;
class QStackedWidget;

// The application root: one window whose content is the navigation stack of named routes.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char *kTitle = "Corvenne Tarnelo V2";
    static constexpr const char *kLoginRoute = "/login";
    static constexpr const char *kHomeRoute = "/home";
    static constexpr const char *kConfigRoute = "/config";

    explicit MainWindow(QWidget *parent = nullptr);

    Navigator &navigator() { return *navigator_; }

private:
    void registerRoutes();

    QStackedWidget *stack_;
    Navigator *navigator_;
};
