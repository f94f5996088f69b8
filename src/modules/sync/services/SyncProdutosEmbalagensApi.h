#pragma once

#include "modules/sync/models/SyncRun.h"
#include "platform/Clock.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

#include <cstring>
#include <optional>

class DatabaseHelper;
class DrevantApiService;
class SyncProdutoLookup;

// Step 11: the packagings of the local products into `produto_embalagens`, each page in one
// transaction. A server row is matched to its product by code, else by ERP id, and to a stored
// packaging by (product, barcode, units). A full run replaces the packagings of every product a
// page lists, inside that page's transaction, so a page that fails leaves them as they were.
// A row that cannot be read or written is skipped with a warning; a page that fails ends the
// download, and its error the run.
class SyncProdutosEmbalagensApi {
public:
    // Packagings inserted plus packagings updated because they changed.
    static SyncCount sincronizarProdutosEmbalagens(DatabaseHelper &db, DrevantApiService &api,
                                                   const Clock &clock = Clock::system());

private:
    // A packaging as the download compares and writes it.
    struct Embalagem {
        qint64 id = 0;
        qint64 idProduto = 0;
        std::optional<QString> codBarra{}; // as stored: absent and empty differ
        double embalagem = 0;
        std::optional<double> precoVenda{};
        std::optional<double> precoPacote{};
        std::optional<QString> descricaoEtiqueta{};
        int inativo = 0; // a stored NULL counts 0
    };

    // What tells packagings apart: the product, the trimmed barcode (absent as empty) and the
    // units. Units of zero are one key whatever their sign, as the table's unique index sees them.
    struct Chave {
        qint64 idProduto = 0;
        QString codBarra{};
        double embalagem = 0;
        bool operator==(const Chave &other) const {
            return idProduto == other.idProduto && codBarra == other.codBarra &&
                   std::memcmp(&embalagem, &other.embalagem, sizeof embalagem) == 0;
        }
        friend size_t qHash(const Chave &chave, size_t seed = 0) {
            return qHashMulti(
                seed, chave.idProduto, chave.codBarra,
                QByteArrayView(reinterpret_cast<const char *>(&chave.embalagem), sizeof chave.embalagem));
        }
    };

    static std::optional<qint64> produtoFromApi(const SyncProdutoLookup &produtos, const QJsonObject &json);
    static Chave embalagemKey(const Embalagem &embalagem);
    static Embalagem mapApiToModel(const QJsonObject &json, qint64 idProduto);
    static bool embalagemMudou(const Embalagem &stored, const Embalagem &candidate);
    static std::optional<QDateTime> dateTimeValue(const QJsonObject &json);
};
