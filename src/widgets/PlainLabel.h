#pragma once

#include <QLabel>

// A wrapped label whose text is never read as markup (names and server texts stay text); the
// role picks one of the theme's text styles (cardTitle, sectionTitle, hint).
class PlainLabel : public QLabel {
    Q_OBJECT
public:
    explicit PlainLabel(const QString &text, const char *role = nullptr, QWidget *parent = nullptr);
};
