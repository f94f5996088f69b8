/*
 * Attaches a backup file to an open connection and answers what it contains, so that queries can
 * be built for files with differing schemas. The constructor checks the path, attaches the file
 * and reads its table names once; column names are read per table on first use and cached. Names
 * that go into SQL text pass through quoted(), while table() and column() build on it and on those
 * lookups.
 */
#include "services/V1BackupSource.h"

#include "services/V1BackupValues.h"
#include "shared/errors/PlainError.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

const QStringList kTabelasObrigatorias = {QStringLiteral("lojas"), QStringLiteral("produtos"),
                                          QStringLiteral("clientes"), QStringLiteral("pedidos"),
                                          QStringLiteral("pedidos_itens")};

} // namespace

V1BackupSource::V1BackupSource(Database &db, const QString &path, const QString &alias,
                               const QString &liveDatabasePath)
    : db_(db)
    , alias_(alias) {
    // Both path checks come before the attach, so their failures leave nothing to detach.
    if (!QFileInfo(path).isFile())
        throw PlainError(QStringLiteral("Arquivo de backup nao encontrado."));
    // Canonical paths resolve symbolic links and relative parts, so another spelling of the live
    // file is still recognised. An empty result means the live file does not exist, and there is
    // nothing to compare.
    const QString live = QFileInfo(liveDatabasePath).canonicalFilePath();
    if (!live.isEmpty() && QFileInfo(path).canonicalFilePath() == live)
        throw PlainError(
            QStringLiteral("o arquivo escolhido e o proprio banco de dados em uso, escolha um backup."));
    db_.attach(readOnlyUri(path), alias_);
    try {
        // A schema name cannot be a bound parameter, so the alias is quoted into the text.
        for (const DbRow &row :
             db_.query(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table'")
                           .arg(quoted(alias_))))
            tables_.insert(row.value(QStringLiteral("name")).toString());
    } catch (...) {
        // A constructor that throws gets no destructor call, so the detach has to happen here. Its
        // own failure is swallowed so that the caller receives the original error.
        try {
            db_.detach(alias_);
        } catch (const std::exception &) {
        }
        throw;
    }
}

V1BackupSource::~V1BackupSource() {
    // An exception leaving a destructor would end the program, so a failed detach is only logged.
    try {
        db_.detach(alias_);
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [BACKUP V1] Falha ao desanexar o backup:" << e.what();
    }
}

QString V1BackupSource::readOnlyUri(const QString &path, bool fileAlone) {
    QString absolute = QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (!absolute.startsWith(QLatin1Char('/')))
        absolute.prepend(QLatin1Char('/')); // a Windows drive: file:///C:/...
    const QByteArray encoded = absolute.toUtf8().toPercentEncoding("/:");
    return QStringLiteral("file://") + QString::fromLatin1(encoded) + QStringLiteral("?mode=ro") +
           (fileAlone ? QStringLiteral("&immutable=1") : QString());
}

QString V1BackupSource::quoted(const QString &identifier) {
    // Doubling an inner quote keeps it part of the name: a"b becomes "a""b". The copy is needed
    // because replace changes the string in place.
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

bool V1BackupSource::hasColumn(const QString &table, const QString &column) const {
    if (!hasTable(table))
        return false;
    auto it = columns_.find(table);
    if (it == columns_.end()) {
        QSet<QString> names;
        for (const DbRow &row :
             db_.query(QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"), {table, alias_}))
            names.insert(row.value(QStringLiteral("name")).toString());
        it = columns_.insert(table, names);
    }
    return it->contains(column);
}

QString V1BackupSource::table(const QString &table) const {
    return quoted(alias_) + QLatin1Char('.') + quoted(table);
}

QString V1BackupSource::column(const QString &table, const QString &column) const {
    return hasColumn(table, column) ? quoted(column) : QStringLiteral("NULL");
}

void V1BackupSource::validarTabelasObrigatorias() const {
    QStringList missing;
    // Collects the missing names before throwing, so one message lists them together.
    for (const QString &name : kTabelasObrigatorias)
        if (!hasTable(name))
            missing << name;
    if (!missing.isEmpty())
        throw PlainError(QStringLiteral("backup nao parece ser do Tarnelo V1/V2. Faltam: ") +
                         missing.join(QStringLiteral(", ")));
}

std::optional<QString> V1BackupSource::sourceConfigCnpj() {
    if (!hasTable(QStringLiteral("config_postgres")) ||
        !hasColumn(QStringLiteral("config_postgres"), QStringLiteral("cnpj")))
        return std::nullopt;
    // If the table has no id column, the sort is by NULL and which filled row comes first is
    // undefined.
    const QVariant cnpj =
        db_.scalar(QStringLiteral("SELECT cnpj FROM %1 WHERE trim(coalesce(cnpj, '')) <> '' "
                                  "ORDER BY %2 DESC LIMIT 1")
                       .arg(table(QStringLiteral("config_postgres")),
                            column(QStringLiteral("config_postgres"), QStringLiteral("id"))));
    if (!cnpj.isValid() || cnpj.isNull())
        return std::nullopt;
    // SQLite's trim removes only spaces, so a value made of other white space can pass the query;
    // it counts as none here. A real value is returned untrimmed.
    return V1BackupValues::text(cnpj).isEmpty() ? std::nullopt : std::optional<QString>(cnpj.toString());
}
