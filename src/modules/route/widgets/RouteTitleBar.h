#pragma once

#include <QFrame>
#include <QIcon>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

// The bar at the top of a route screen: back button, an optional icon, a one-line title cut
// with an ellipsis, and icon actions on the right that the screen replaces as its view changes.
class RouteTitleBar : public QFrame {
    Q_OBJECT
public:
    using IconPainter = QIcon (*)(const QColor &);
    explicit RouteTitleBar(IconPainter icone = nullptr, QWidget *parent = nullptr);

    void setTitle(const QString &titulo);
    QString title() const { return titulo_; }
    void clearActions();
    // An icon action (objectName `nome`, tooltip `dica`).
    QToolButton *addAction(const char *nome, const QString &dica, IconPainter icone,
                           std::function<void()> acao);
    QToolButton *action(const char *nome) const;

signals:
    void backClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void elide();

    QString titulo_;
    QLabel *title_;
    QHBoxLayout *actions_;
};
