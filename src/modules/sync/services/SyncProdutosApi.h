#pragma once

#include "modules/sync/models/SyncRun.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QVector>

#include <optional>

class Database;
class DatabaseHelper;
class DrevantApiService;

// Step 9: the product catalogue into `produtos`. Delta runs ask for the products changed since
// the watermark (minus 12 hours); a full run at least every 7 days. A product is matched by its
// code, else by its ERP id; only what changed is written, each page in one transaction. After a
// full run that reached its last page, the synchronised products the server no longer lists are
// removed with their photos, prices and stock (one transaction each, so a product an order
// still uses keeps everything). Before downloading, codeless products no order uses are cleared.
class SyncProdutosApi {
public:
    // Products inserted plus products updated because they changed.
    static SyncCount sincronizarProdutos(DatabaseHelper &db, DrevantApiService &api,
                                         const Clock &clock = Clock::system());

    // Codeless products no order item uses, with their stock and table prices, in one
    // transaction. Errors escape: the run ends with them.
    static void limparProdutosInvalidosLocais(Database &db);

private:
    // A product as the download compares and writes it.
    struct Produto {
        qint64 id = 0;
        QString descricao;
        std::optional<QString> codigo;
        std::optional<QString> codigoBarras;
        std::optional<QString> unidade;
        std::optional<double> preco;
        std::optional<double> fracaoQtde;
        std::optional<qint64> idProdutoHadrel;
        bool sincronizado = false;
    };

    // The local products by code and by ERP id; a product written replaces its entries.
    class Indice {
    public:
        void load(Database &db);
        std::optional<int> find(const std::optional<QString> &codigo, std::optional<qint64> idHadrel) const;
        void put(const Produto &produto, std::optional<int> slot = std::nullopt);
        const Produto &at(int slot) const { return produtos_[slot]; }

    private:
        void index(int slot, bool replace);
        QVector<Produto> produtos_;
        QHash<QString, int> porCodigo_;
        QHash<qint64, int> porHadrel_;
    };

    static Produto mapApiProdutoToModel(const QJsonObject &json);
    static bool produtoMudou(const Produto &local, const Produto &merged);
    // The server product's change time: the first key holding an ISO-8601 date-time.
    static std::optional<QDateTime> dateTimeValue(const QJsonObject &json);
    // The synchronised products the server no longer lists, removed; those an order item still
    // refers to stay. Incomplete when the pass could not do its work (reading the products, or a
    // removal failing for another reason): the step then says so, and the next full run tries again.
    static SyncCount removerProdutosNaoSincronizados(DatabaseHelper &db, const QSet<QString> &codigosVistos);
};
