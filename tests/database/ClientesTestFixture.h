#pragma once

#include "database/DatabaseHelper.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

// A new database file per test, opened through the facade as the application opens it, with
// two clients, and a clock that only moves when told to.
class ClientesTestFixture : public testing::Test {
protected:
    void SetUp() override {
        helper().resetLocalDatabase();
        db = helper().database();
        clienteA = cliente("Cliente A");
        clienteB = cliente("Cliente B");
    }

    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    qint64 cliente(const QString &razaoSocial, QVariantMap values = {}) {
        values.insert("razao_social", razaoSocial);
        values.insert("data_criacao", kCriacao);
        return db->insertRow("clientes", values);
    }

    qint64 row(const QString &table, const QVariantMap &values) { return db->insertRow(table, values); }
    qint64 count(const QString &table) { return db->scalar("SELECT COUNT(*) FROM " + table).toLongLong(); }
    DbRow byId(const QString &table, qint64 id) {
        return db->queryFirst("SELECT * FROM " + table + " WHERE id = ?", {id}).value_or(DbRow{});
    }

    inline static const QString kCriacao = QStringLiteral("2024-03-05T14:07:09.120");

    std::shared_ptr<Database> db;
    ManualClock clock{QDateTime(QDate(2024, 6, 10), QTime(9, 30, 0))};
    qint64 clienteA = 0;
    qint64 clienteB = 0;
};
