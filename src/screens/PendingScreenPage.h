#pragma once

#include <QWidget>

// Stands in for a settings screen that is not available yet: its title in the app bar, a plain
// note, and the way back.
class PendingScreenPage : public QWidget {
    Q_OBJECT
public:
    explicit PendingScreenPage(const QString &title, QWidget *parent = nullptr);
    QString title() const { return title_; }

signals:
    void backRequested();

private:
    QString title_;
};
