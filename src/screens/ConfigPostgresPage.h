#pragma once

#include "core/config/EndpointConfigRepository.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class BusyButton;
class Clock;
class DatabaseHelper;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// "Configuração do Pivra": the identity platform's address, and the reset of the 15-day window
// of the city download. Opened from the settings hub and from the login screen. The ERP API
// address and test mode are kept as loaded: the page shows no control for them.
//
// The secure store may be a desktop keyring that answers slowly, so loading and saving run on a
// worker while the page shows that it is busy.
class ConfigPostgresPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCitySyncWindowDays = 15;

    // The process-wide secure store, database and clock.
    explicit ConfigPostgresPage(QWidget *parent = nullptr);
    ConfigPostgresPage(EndpointConfigRepository repository, DatabaseHelper &database, const Clock &clock,
                       QWidget *parent = nullptr);

    // Loading or saving.
    bool isBusy() const;

    // The line under "Sincronização de Cidades" for the last city download.
    static QString cityStatusText(const std::optional<QDateTime> &last, const QDateTime &now);
    // Nothing when the text is a usable http or https address; else the message for the field.
    static std::optional<QString> validateRequiredUrl(const QString &text, const QString &fieldName);

signals:
    // The back arrow, and a successful save: whoever opened the page closes it.
    void backRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildConnectionCard();
    QWidget *buildSyncCard();
    void load();
    void save();
    void refreshCityStatus();
    void resetCityWindow();
    void showFieldError(const std::optional<QString> &error);
    void refreshColors();

    EndpointConfigRepository repository_;
    DatabaseHelper &database_;
    const Clock &clock_;
    // Kept as loaded and written back as they were.
    bool loadedTestMode_ = false;
    QString loadedTestUrl_;
    bool loading_ = true;

    QStackedWidget *stack_ = nullptr;
    QLineEdit *urlField_ = nullptr;
    QLabel *urlError_ = nullptr;
    BusyButton *saveButton_ = nullptr;
    QLabel *cityStatus_ = nullptr;
    QPushButton *resetButton_ = nullptr;
};
