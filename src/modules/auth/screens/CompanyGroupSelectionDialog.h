#pragma once

#include "modules/auth/models/CompanyGroupAccess.h"

#include <QDialog>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;

// Lets the user pick the company group to work in, searching by group name or id and by store
// name or document. A row click closes the dialog with that group; "Cancelar" (or Esc) closes it
// without one.
class CompanyGroupSelectionDialog : public QDialog {
    Q_OBJECT
public:
    CompanyGroupSelectionDialog(QList<CompanyGroupAccess> groups, std::function<void()> onCancel = {},
                                QWidget *parent = nullptr);

    // Shows the dialog modally; the chosen group, or none when cancelled.
    static std::optional<CompanyGroupAccess> choose(QWidget *parent, const QList<CompanyGroupAccess> &groups,
                                                    std::function<void()> onCancel = {});

    const std::optional<CompanyGroupAccess> &chosen() const { return chosen_; }
    // The groups shown for a search text, in their order.
    static QList<CompanyGroupAccess> filteredGroups(const QList<CompanyGroupAccess> &groups,
                                                    const QString &query);
    static QString title(const CompanyGroupAccess &group);
    // Store count, first store document, tenant, joined by " - ".
    static QString subtitle(const CompanyGroupAccess &group);

public slots:
    void reject() override;

private:
    void refresh();
    void choose(int row);

    QList<CompanyGroupAccess> groups_;
    QList<CompanyGroupAccess> shown_;
    std::function<void()> onCancel_;
    std::optional<CompanyGroupAccess> chosen_;
    QLineEdit *search_;
    QAction *clear_;
    QStackedWidget *body_;
    QListWidget *list_;
    QLabel *empty_;
};
