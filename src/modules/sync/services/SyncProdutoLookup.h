#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

class Database;

// The local products as the catalogue downloads (packagings, table prices, stock) find them:
// by trimmed non-blank code, else by ERP product id. Only ids are kept, so a catalogue of any
// size costs two small hashes.
class SyncProdutoLookup {
public:
    // Which product a repeated code or ERP id names, in the order of the products by description.
    enum class Repeated { firstWins, lastWins };

    static SyncProdutoLookup load(Database &db, Repeated rule);

    bool isEmpty() const { return byShortCode_.isEmpty() && byCode_.isEmpty() && byHadrel_.isEmpty(); }
    // The code first (when not blank); the ERP id only when the code is blank or names no product.
    std::optional<qint64> resolve(const std::optional<QString> &code, std::optional<qint64> idHadrel) const;
    // The same for a server row's "codProduto" / "cod_produto" and "idProdutoHadrel" /
    // "id_produto_hadrel"; the ERP id is read only when the code finds nothing (hundreds of
    // thousands of rows a run).
    std::optional<qint64> resolve(const QJsonObject &row) const;

private:
    // The code as one integer when it has at most eight Latin-1 characters, none of them NUL
    // (nearly every product code): hashed and compared without reading the string's memory, the
    // lookup of hundreds of thousands of price and stock rows costs about half.
    static std::optional<quint64> shortCode(QStringView code);
    void insertCode(const QString &code, qint64 id, bool replace);

    QHash<quint64, qint64> byShortCode_;
    QHash<QString, qint64> byCode_; // the codes that do not fit in an integer
    QHash<qint64, qint64> byHadrel_;
};
