#pragma once

#include <QWidget>

// Stands in for a screen that is not built yet, plainly labelled as such.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    PlaceholderPage(const QString &title, const QString &routeName, QWidget *parent = nullptr);
};
