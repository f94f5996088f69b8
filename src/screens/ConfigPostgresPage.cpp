/*
 * Edits the address of the Pivra API and shows when cities were last synchronised, with a button
 * to reset that count. load() fills the form on a worker, and save() checks the address, writes
 * the configuration on a worker and asks to go back once it is stored. The city status and its
 * reset use the database directly on the page's thread. Settings that have no field here are
 * carried from load() to save(), so that saving does not lose them.
 */
#include "screens/ConfigPostgresPage.h"

#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/AppBar.h"
#include "widgets/BusyButton.h"
#include "widgets/BusyIndicator.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"
#include "widgets/ScrollColumn.h"
#include "widgets/ThemedIcon.h"

#include <QDebug>
#include <QEvent>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent>

using namespace ThemeMetrics;

namespace {

// One text for the field's heading, its accessible name and the validation message, which becomes
// "Informe a API do Pivra."
const QString kFieldName = QStringLiteral("API do Pivra");

// Plain text format makes markup characters show as they are written. `role` is a property for the
// style sheet to select on, and null leaves it unset.
QLabel *newLabel(const QString &text, const char *role, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (role)
        label->setProperty("role", role);
    return label;
}

QFrame *newCard(QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setProperty("role", "card");
    return card;
}

// Day and month with two digits, the year as it is.
QString formatDate(const QDateTime &time) {
    // The day is the local one: 01:00 UTC on 6 March 2024 reads "05/03/2024" where the clock is
    // three hours behind UTC.
    const QDate date = time.toLocalTime().date();
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

QString errorText(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

// Runs `work` on a worker and hands its result (or its failure's text) to `done` on the page's
// thread, unless the page is gone by then.
template <typename T, typename Work, typename Done> void runOnWorker(QWidget *page, Work work, Done done) {
    // An absent value is what marks a failure. The error text may itself be empty, so `done`
    // should test the value.
    struct Outcome {
        std::optional<T> value;
        QString error;
    };
    // As a child of the page the watcher goes away with it, and the page as context drops the
    // connection too. The work may still be running then, so `work` must own copies of what it
    // uses.
    auto *watcher = new QFutureWatcher<Outcome>(page);
    QPointer<QWidget> guard(page);
    // Connected before the future is set, so a very short piece of work cannot finish before
    // anyone listens.
    QObject::connect(watcher, &QFutureWatcher<Outcome>::finished, page, [watcher, guard, done] {
        const Outcome outcome = watcher->result();
        watcher->deleteLater();
        if (guard)
            done(outcome.value, outcome.error);
    });
    watcher->setFuture(QtConcurrent::run([work]() -> Outcome {
        // The exception becomes text on the worker; left alone, it would come out where the result
        // is read, in the page's event handling.
        try {
            return Outcome{work(), QString()};
        } catch (const std::exception &e) {
            return Outcome{std::nullopt, errorText(e)};
        }
    }));
}

} // namespace

ConfigPostgresPage::ConfigPostgresPage(QWidget *parent)
    : ConfigPostgresPage(EndpointConfigRepository(), DatabaseHelper::instance(), Clock::system(), parent) {}

ConfigPostgresPage::ConfigPostgresPage(EndpointConfigRepository repository, DatabaseHelper &database,
                                       const Clock &clock, QWidget *parent)
    : QWidget(parent)
    , repository_(repository)
    , database_(database)
    , clock_(clock) {
    setObjectName(QStringLiteral("configPostgresPage"));
    auto *appBar = new AppBar(tr("Configuração do Pivra"), this);
    appBar->setTitleIcon(&PaintedIcons::cloud);
    connect(appBar, &AppBar::backClicked, this, &ConfigPostgresPage::backRequested);

    auto *busyPage = new QWidget(this);
    auto *busyLayout = new QVBoxLayout(busyPage);
    busyLayout->addWidget(new BusyIndicator(busyPage), 0, Qt::AlignCenter);

    auto *form = new ScrollColumn(this);
    form->column()->addWidget(buildConnectionCard());
    form->column()->addWidget(buildSyncCard());
    form->column()->addStretch();

    stack_ = new QStackedWidget(this);
    // load() selects these pages by index, 0 for busy and 1 for the form, so they must be added in
    // this order.
    stack_->addWidget(busyPage);
    stack_->addWidget(form);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    layout->addWidget(stack_, 1);

    // Needs resetButton_ and urlError_, so it comes after both cards are built. load() is last
    // because it switches the stack and later fills the fields.
    refreshColors();
    load();
}

QWidget *ConfigPostgresPage::buildConnectionCard() {
    auto *card = newCard(this);
    card->setObjectName(QStringLiteral("connectionCard"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    layout->setSpacing(kSpaceS);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(kSpaceS);
    titleRow->addWidget(new IconLabel(&PaintedIcons::cloud, &AppTheme::Colors::accent, kIconSize, card));
    titleRow->addWidget(newLabel(tr("Conexão com o Pivra"), "cardTitle", card), 1);
    layout->addLayout(titleRow);
    layout->addWidget(
        newLabel(tr("A empresa, o CNPJ e o Drevant são definidos pelo Pivra no login."), "hint", card));
    layout->addSpacing(kSpaceS);

    layout->addWidget(newLabel(kFieldName, "sectionTitle", card));
    urlField_ = new QLineEdit(card);
    urlField_->setObjectName(QStringLiteral("pivraUrlField"));
    urlField_->setAccessibleName(kFieldName);
    urlField_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    // Enter in the field saves just as the button does, so save() has to guard itself against a
    // second call.
    connect(urlField_, &QLineEdit::returnPressed, this, &ConfigPostgresPage::save);
    layout->addWidget(urlField_);
    // Made without a role because refreshColors() gives it its own colour and size. It takes no
    // room until showFieldError shows it.
    urlError_ = newLabel(QString(), nullptr, card);
    urlError_->setObjectName(QStringLiteral("pivraUrlError"));
    urlError_->hide();
    layout->addWidget(urlError_);
    layout->addSpacing(kSpaceS);

    saveButton_ = new BusyButton(tr("Salvar Configuração"), card);
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    saveButton_->setCursor(Qt::PointingHandCursor);
    connect(saveButton_, &QPushButton::clicked, this, &ConfigPostgresPage::save);
    layout->addWidget(saveButton_);
    return card;
}

QWidget *ConfigPostgresPage::buildSyncCard() {
    auto *card = newCard(this);
    card->setObjectName(QStringLiteral("syncCard"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    layout->setSpacing(kSpaceS);
    layout->addWidget(newLabel(tr("Controle de Sincronização"), "cardTitle", card));
    layout->addWidget(
        newLabel(tr("Algumas sincronizações são limitadas para reduzir carga no servidor."), "hint", card));
    layout->addSpacing(kSpaceS);

    auto *row = new QHBoxLayout;
    row->setSpacing(kSpaceL);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(kSpaceXs);
    texts->addWidget(newLabel(tr("Sincronização de Cidades"), "sectionTitle", card));
    cityStatus_ = newLabel(QString(), "hint", card);
    cityStatus_->setObjectName(QStringLiteral("cityStatus"));
    texts->addWidget(cityStatus_);
    row->addLayout(texts, 1);
    // The icon is missing here on purpose of the theme: refreshColors() paints it in the current
    // accent colour.
    resetButton_ = new QPushButton(tr("Resetar"), card);
    QPushButton *reset = resetButton_;
    reset->setObjectName(QStringLiteral("resetCityButton"));
    reset->setProperty("variant", "outlined");
    reset->setCursor(Qt::PointingHandCursor);
    connect(reset, &QPushButton::clicked, this, &ConfigPostgresPage::resetCityWindow);
    row->addWidget(reset, 0, Qt::AlignVCenter);
    layout->addLayout(row);
    return card;
}

// Covers both kinds of work: the read when the page opens, and a save, whose only mark is the
// button's own busy state.
bool ConfigPostgresPage::isBusy() const {
    return loading_ || saveButton_->isBusy();
}

QString ConfigPostgresPage::cityStatusText(const std::optional<QDateTime> &last, const QDateTime &now) {
    if (!last)
        return tr("Nunca sincronizado");
    // The division drops the part of a day not yet complete. A synchronisation 23 hours ago counts
    // as 0 days and leaves the full window; one 30 hours ago counts as 1 and takes one day off it.
    const qint64 daysLeft = kCitySyncWindowDays - last->secsTo(now) / (24 * 60 * 60);
    const QString line = tr("Última sincronização: %1").arg(formatDate(*last)) + QLatin1Char('\n');
    // Once as many whole days have passed as the window has, the result is 0 and synchronising is
    // allowed; later it turns negative, hence the comparison with less than or equal.
    if (daysLeft <= 0)
        return line + tr("Pode sincronizar agora");
    return line + tr("Próxima sincronização em: %1 dia(s)").arg(daysLeft);
}

// Returns the message for the first check that fails, or nothing when the address is good. Blanks
// around it are ignored, so callers must trim before storing it.
std::optional<QString> ConfigPostgresPage::validateRequiredUrl(const QString &text,
                                                               const QString &fieldName) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return tr("Informe a %1.").arg(fieldName);
    const QUrl url(trimmed, QUrl::StrictMode);
    // A missing scheme is caught here. So is "localhost:8080", where "localhost" is read as the
    // scheme and no host remains.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return tr("Informe uma URL válida.");
    const QString scheme = url.scheme().toLower();
    // Reached only with a scheme and a host present, so an ftp address gets this message and not
    // the one about an invalid address.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return tr("Use http ou https.");
    return std::nullopt;
}

void ConfigPostgresPage::load() {
    loading_ = true;
    stack_->setCurrentIndex(0);
    // A copy goes to the worker, so that it does not reach into the page.
    const EndpointConfigRepository repository = repository_;
    runOnWorker<EndpointConfig>(
        this, [repository] { return repository.load(); },
        [this](const std::optional<EndpointConfig> &config, const QString &error) {
            if (config) {
                urlField_->setText(config->pivraApiBaseUrl);
                // These two have no field on this page. They are kept so that save() can write
                // them back as they were read.
                loadedTestMode_ = config->drevantTestMode;
                loadedTestUrl_ = config->drevantTestBaseUrl;
            } else {
                // A failed read is only logged: the form still opens, with the field untouched.
                qDebug().noquote() << "Erro ao carregar configuração:" << error;
            }
            // Done before the form is shown, so the city line already has its text when the page
            // changes.
            refreshCityStatus();
            loading_ = false;
            stack_->setCurrentIndex(1);
        });
}

void ConfigPostgresPage::save() {
    if (isBusy())
        return;
    const std::optional<QString> error = validateRequiredUrl(urlField_->text(), kFieldName);
    // Called with or without an error, so a message from an earlier attempt disappears once the
    // address is good.
    showFieldError(error);
    if (error)
        return;
    // From here until the callback isBusy() is true, which turns away a second click or Enter.
    saveButton_->setBusy(true);
    const EndpointConfigRepository repository = repository_;
    // The values are taken on the page's thread before the work starts, so typing during the save
    // does not alter what is written.
    const QString url = urlField_->text().trimmed();
    const bool testMode = loadedTestMode_;
    const QString testUrl = loadedTestUrl_;
    runOnWorker<bool>(
        this,
        [repository, url, testMode, testUrl] {
            // The ERP API address is taken as stored now, not as it was when the page opened.
            const EndpointConfig current = repository.load();
            // If the load above throws, this write is not reached, and the error text goes to the
            // callback.
            repository.save(EndpointConfig{.pivraApiBaseUrl = url,
                                           .drevantApiBaseUrl = current.drevantApiBaseUrl,
                                           .drevantTestMode = testMode,
                                           .drevantTestBaseUrl = testUrl});
            return true;
        },
        [this](const std::optional<bool> &saved, const QString &error) {
            saveButton_->setBusy(false);
            // The worker returns true or throws, so an absent value is the only sign of failure.
            // The page then stays open with the typed address; only a stored one leads back.
            if (!saved) {
                MessageBar::error(this, tr("Erro ao salvar configuração: ") + error);
                return;
            }
            MessageBar::success(this, tr("Configuração do Pivra salva com sucesso!"));
            emit backRequested();
        });
}

// A read that fails is logged and leaves `last` empty, so the line then says "Nunca sincronizado".
void ConfigPostgresPage::refreshCityStatus() {
    std::optional<QDateTime> last;
    try {
        last = database_.getUltimaSincronizacao(SyncControlKeys::cidades);
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [CONFIG] Última sincronização de cidades não lida:"
                             << errorText(e);
    }
    cityStatus_->setText(cityStatusText(last, clock_.now()));
}

void ConfigPostgresPage::resetCityWindow() {
    const QString question = tr("Deseja resetar a contagem de sincronização de cidades?") +
                             QStringLiteral("\n\n") +
                             tr("Isso permitirá sincronizar cidades novamente na próxima sincronização.");
    // Without a confirmation nothing is changed. After it, the status line is read from the
    // database again on success and on failure alike, so it follows what is stored.
    if (!ConfirmDialog::ask(this, tr("Resetar Contagem"), question, tr("Resetar")))
        return;
    try {
        database_.resetarSincronizacao();
    } catch (const std::exception &e) {
        MessageBar::error(this, tr("Erro ao resetar contagem de sincronização de cidades: ") + errorText(e));
        refreshCityStatus();
        return;
    }
    MessageBar::success(this, tr("Contagem de sincronização de cidades resetada"));
    refreshCityStatus();
}

void ConfigPostgresPage::showFieldError(const std::optional<QString> &error) {
    urlError_->setText(error.value_or(QString()));
    urlError_->setVisible(error.has_value());
    // A style sheet rule that depends on a property is not applied again when the property
    // changes. Unpolishing and polishing the field makes the style evaluate it anew.
    urlField_->setProperty("error", error.has_value());
    urlField_->style()->unpolish(urlField_);
    urlField_->style()->polish(urlField_);
}

// The icon and the style sheet hold fixed colours taken from the theme at this moment, so they
// must be made again whenever the theme changes.
void ConfigPostgresPage::refreshColors() {
    resetButton_->setIcon(PaintedIcons::refresh(AppTheme::current().colors.accent));
    urlError_->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
                                 .arg(AppTheme::current().colors.error.name())
                                 .arg(kSmallTextPx));
}

void ConfigPostgresPage::changeEvent(QEvent *event) {
    // A palette change is taken as the sign of a new theme. The event still goes on to the base
    // class, as do all the others.
    if (event->type() == QEvent::PaletteChange)
        refreshColors();
    QWidget::changeEvent(event);
}
