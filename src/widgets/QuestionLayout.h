#pragma once

class QDialog;
class QLabel;
class QPushButton;
class QString;
class QWidget;

// The frame the small modal questions share (ConfirmDialog, SenhaBloqueioDialog): `title` as
// the window's title and as a heading, `text` as plain wrapped text at least `textWidth` wide,
// `content` (may be null) below it, and `cancel` (a text button that rejects) beside `confirm`
// at the bottom right. Which button is the default and what confirming does stay with the
// dialog. Returns the text's label.
QLabel *layOutQuestion(QDialog *dialog, const QString &title, const QString &text, int textWidth,
                       QWidget *content, QPushButton *cancel, QPushButton *confirm);
