#pragma once

#include <QDialog>
#include <QList>

class QHBoxLayout;
class QIcon;
class QLabel;
class QPushButton;
class QVBoxLayout;

// A titled message with a row of answer buttons of any style on the right (ConfirmDialog is
// the fixed form for destructive confirmations). Texts are plain text. Each button closes the
// dialog with its answer (accepted for true); a dialog that is not dismissible ignores Esc and
// the window's close button.
class MessageDialog : public QDialog {
    Q_OBJECT
public:
    enum class ButtonStyle {
        Text,        // a plain text button
        Destructive, // red text
        Filled,      // the theme's raised button
    };
    // Where the title icon sits: on the title's line before it, or centred above it (the title
    // is then centred too).
    enum class IconPlacement { BeforeTitle, AboveTitle };

    MessageDialog(const QString &title, const QString &text, QWidget *parent = nullptr);

    QPushButton *addButton(const QString &text, bool answer, ButtonStyle style, const QString &objectName);
    // An icon before the title (none by default); a null icon takes it away.
    void setTitleIcon(const QIcon &icon);
    // The same icon at `size` pixels, before or above the title.
    void setTitleIcon(const QIcon &icon, int size, IconPlacement placement);
    void setDismissible(bool dismissible) { dismissible_ = dismissible; }
    // Puts a widget (a choice, a scrolling text) between the text and the buttons.
    void addContent(QWidget *widget);
    // Puts a widget (a warning that must be read first) between the title and the text.
    void addContentAboveText(QWidget *widget);
    // Shows long text in a scrolling area instead of the plain label.
    void setScrollingText(bool scrolling);
    // Spaces the text's lines at `percent` of the font's line height (still the text as given,
    // markup shown as written).
    void setLineHeight(int percent);
    QString text() const;

    // The usual question: "Cancelar"-like answer false, confirm answer true.
    static bool ask(QWidget *parent, const QString &title, const QString &text, const QString &cancelText,
                    const QString &confirmText, ButtonStyle confirmStyle);

public slots:
    void reject() override;

private:
    QLabel *titleIcon_;
    QLabel *text_;
    QString plainText_;
    QVBoxLayout *content_;
    QHBoxLayout *buttons_;
    bool dismissible_ = true;
};
