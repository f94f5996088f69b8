#pragma once

#include "modules/sync/models/SyncRun.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

class DatabaseHelper;
class DrevantApiService;
class SyncProdutoLookup;

// Step 11: the packagings of the local products into `produto_embalagens`, each page in one
// transaction. A server row is matched to its product by code, else by ERP id, and to a stored
// packaging by (product, barcode, units). A full run replaces the packagings of every product a
// page lists, inside that page's transaction, so a page that fails leaves them as they were.
// Rows are not caught one by one: a failing row ends the page, and the error ends the run.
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
        std::optional<QString> codBarra; // as stored: absent and empty differ
        double embalagem = 0;
        std::optional<double> precoVenda;
        std::optional<double> precoPacote;
        std::optional<QString> descricaoEtiqueta;
        int inativo = 0; // a stored NULL counts 0
    };

    static std::optional<qint64> produtoFromApi(const SyncProdutoLookup &produtos, const QJsonObject &json);
    // "<product id>:<trimmed barcode>:<units>".
    static QString embalagemKey(const Embalagem &embalagem);
    static Embalagem mapApiToModel(const QJsonObject &json, qint64 idProduto);
    static bool embalagemMudou(const Embalagem &stored, const Embalagem &candidate);
    static std::optional<QDateTime> dateTimeValue(const QJsonObject &json);
};
