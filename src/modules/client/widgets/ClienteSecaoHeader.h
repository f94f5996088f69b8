#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// The heading of a list section of the client form: its title and a round add button.
class ClienteSecaoHeader : public QWidget {
    Q_OBJECT
public:
    ClienteSecaoHeader(const QString &title, const QString &addToolTip, QWidget *parent = nullptr);

    QToolButton *addButton() const { return add_; }

signals:
    void adicionar();

protected:
    void changeEvent(QEvent *event) override;

private:
    void refreshLook();

    QLabel *title_;
    QToolButton *add_;
};
