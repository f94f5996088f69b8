#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;

// A field for the six-digit lock PIN: label above, the digits hidden behind "•" with an eye
// button that shows them, ASCII digits only and at most six of them, and an optional error text
// below.
class PinField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDigits = 6;

    explicit PinField(const QString &label, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return edit_; }
    QAction *eyeAction() const { return eye_; }
    QString text() const;
    void clear();
    void setLabel(const QString &label);
    QString label() const;
    // Empty hides the error line.
    void setErrorText(const QString &text);
    QString errorText() const;
    bool digitsHidden() const { return hidden_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    QLabel *label_;
    QLineEdit *edit_;
    QAction *eye_;
    QLabel *error_;
    bool hidden_ = true;
};
