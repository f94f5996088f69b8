#pragma once

#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"

#include <QDateTime>
#include <QVariantMap>

#include <memory>

// A fresh database with one seller ("Ana", ERP person 501), one store ("Centro", branch code
// "1") and helpers for the rows the route screens read: clients linked to the store, routes
// with their stops, runs, outcomes and orders. `state` has a staff user logged in with that
// seller and store selected.
class RotaSeed {
public:
    RotaSeed();

    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    // A client linked to the store (inactive link when `vinculado` is false).
    qint64 cliente(const QString &razaoSocial, QVariantMap valores = {}, bool vinculado = true);
    qint64 rota(const QString &nome, const QList<qint64> &clientes, QVariantMap valores = {});
    qint64 parada(qint64 idRota, qint64 idCliente, int ordem);
    // A run of the route on `dia` (its data_execucao text "yyyy-MM-ddT00:00:00.000").
    qint64 execucao(qint64 idRota, const QDate &dia, int indice = 0, bool finalizada = false);
    qint64 status(qint64 idExecucao, qint64 idCliente, const QString &palavra,
                  std::optional<QString> justificativa = std::nullopt);
    qint64 pedido(qint64 idCliente, std::optional<qint64> idRota, const QDateTime &data, double valor = 10,
                  const QString &status = QStringLiteral("rascunho"), QVariantMap valores = {});

    // Deletes a client row although stops, runs or orders still point to it (as an older
    // database without enforced keys may hold).
    void apagarCliente(qint64 idCliente);
    // Drops the seller and store selection (the state then has neither).
    void semSelecao();

    qint64 count(const QString &table) const;
    DbRows rows(const QString &sql, const QVariantList &args = {}) const;
    // Every row of the route tables, as text, to compare before and after a failed change.
    QString dump() const;

    std::shared_ptr<Database> db;
    qint64 vendedor = 0;
    qint64 loja = 0;
    InMemoryPreferenceStore preferences;
    ManualClock clockEstado{QDateTime(QDate(2025, 3, 5), QTime(10, 0))};
    std::unique_ptr<AppStateProvider> state;

    inline static const QString kCriacao = QStringLiteral("2025-01-10T09:00:00.000");
};
