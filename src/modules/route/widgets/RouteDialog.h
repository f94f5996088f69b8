#pragma once

#include <QDialog>
#include <QIcon>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The frame of the route screens' dialogs: an optional coloured icon beside the title, a body
// column and a row of buttons at the bottom right. Every text is plain text.
class RouteDialog : public QDialog {
    Q_OBJECT
public:
    using IconPainter = QIcon (*)(const QColor &);
    explicit RouteDialog(const QString &titulo, QWidget *parent = nullptr);

    void setTitleIcon(IconPainter icone, const QColor &cor, int px = 24);
    QVBoxLayout *body() const { return body_; }
    QLabel *addText(const QString &texto, const QString &style = {});
    // A text button that closes the dialog with `resultado`.
    QPushButton *addButton(const QString &texto, int resultado, const char *objectName);
    // A filled button in its own colour that closes the dialog with `resultado`.
    QPushButton *addColoredButton(const QString &texto, const QColor &cor, int resultado,
                                  const char *objectName, IconPainter icone = nullptr);
    QString titulo() const;

    // Runs the dialog modally. None when the dialog (or its parent) was deleted meanwhile,
    // which a caller must treat as "no answer" without touching anything the parent owned.
    static std::optional<int> run(RouteDialog *dialog);

private:
    QLabel *titleIcon_;
    QLabel *title_;
    QVBoxLayout *body_;
    QHBoxLayout *buttons_;
};
