#pragma once

#include "platform/Clock.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class Database;

// The keys of sync_control in use. Local-time keys are written by registrarSincronizacao, UTC
// watermarks (the *_api_since and *_last_full_sync pairs) by registrarSincronizacaoEm.
struct SyncControlKeys {
    // Written as each run starts, in the same form as its completion, and as the run completes
    // with the completion's own time.
    static inline const QString sincronizacaoIniciada = QStringLiteral("sincronizacao_iniciada");
    static inline const QString sincronizacaoCompleta = QStringLiteral("sincronizacao_completa");
    static inline const QString tiposTelefone = QStringLiteral("tipos_telefone");
    static inline const QString tiposEndereco = QStringLiteral("tipos_endereco");
    static inline const QString cidades = QStringLiteral("cidades");
    static inline const QString produtosApiSince = QStringLiteral("produtos_api_since");
    static inline const QString produtosLastFullSync = QStringLiteral("produtos_last_full_sync");
    static inline const QString produtosTabelasPrecoApiSince =
        QStringLiteral("produtos_tabelas_preco_api_since");
    static inline const QString produtosTabelasPrecoLastFullSync =
        QStringLiteral("produtos_tabelas_preco_last_full_sync");
    static inline const QString produtoEmbalagensApiSince = QStringLiteral("produto_embalagens_api_since");
    static inline const QString produtoEmbalagensLastFullSync =
        QStringLiteral("produto_embalagens_last_full_sync");
    static inline const QString estoqueApiSince = QStringLiteral("estoque_api_since");
    static inline const QString estoqueLastFullSync = QStringLiteral("estoque_last_full_sync");
    static inline const QString clientesApiSince = QStringLiteral("clientes_api_since");
    static inline const QString clientesLastFullSync = QStringLiteral("clientes_last_full_sync");
    static inline const QString produtosFotosApi = QStringLiteral("produtos_fotos_api");
};

// When each kind of synchronisation last ran: one sync_control row per key, created by the
// key's first recording (data_criacao keeps that time) and then only updated.
//
// Bookkeeping must never break a synchronisation: every routine except resetarSincronizacao
// logs its own failure and answers its neutral result (none, or true for podeSincronizar). The
// writers answer whether the time was recorded: a download whose watermark was not written has
// not done its step, and a run whose end was not recorded is not a completed one. Times are
// read back as the instant they denote, in the form they were stored: a local text gives a
// local QDateTime, a "Z" text a UTC one (toLocalTime() to show it).
class DatabaseSyncControl {
public:
    // Records the clock's current local time for the key. When that fails (a missing table,
    // say), creates sync_control and its index if missing and inserts the row, in one attempt.
    static bool registrarSincronizacao(Database &db, const QString &tipoSync,
                                       const Clock &clock = Clock::system());
    // Records the instant for the key, as UTC text ending in "Z". An invalid instant records
    // nothing (and answers false).
    static bool registrarSincronizacaoEm(Database &db, const QString &tipoSync, const QDateTime &instante);
    // None without a row, or when the stored text does not parse.
    static std::optional<QDateTime> getUltimaSincronizacao(Database &db, const QString &tipoSync);
    // True when at least `dias` whole days (86400 s each, truncated toward zero) have passed since the
    // key's time, or when it has none. A time in the future counts negative days.
    static bool podeSincronizar(Database &db, const QString &tipoSync, int dias,
                                const Clock &clock = Clock::system());
    // The time of the last complete synchronisation run; without one, the newest time of any key
    // but a run's start, compared as instants (local and UTC texts do not sort together). Rows
    // whose text does not parse are passed over.
    static std::optional<QDateTime> getUltimaSincronizacaoGeral(Database &db);
    // Whether the database shows a run that did not complete after the last one that did: no
    // completion record at all, a run's start other than that record (a completed run writes its
    // completion's time as its start as well), or clients still waiting for their complete data.
    // A file without a recorded start is judged by its steps' times instead (those a run takes
    // from this device's clock). For a database that arrives whole (a restore), where the flag of
    // the run that wrote it is not at hand. An unreadable record counts as incomplete.
    static bool ultimaSincronizacaoIncompleta(Database &db);
    // Forgets the cities key so that the next city download runs. A missing row (or table) is a
    // success; a failed delete is logged and thrown, so a screen can tell it from success.
    static void resetarSincronizacao(Database &db);

    // The clients whose complete data (contacts, responsible person, authorisations) is still to
    // be fetched, by ERP person id. A client is marked in the transaction that writes it from the
    // client download and cleared in the one that applies its complete data, so whatever ends a
    // run in between leaves it for the next run. Unlike the rest of the bookkeeping, these throw
    // DatabaseError: a mark not written, or a list not read, would lose a client's data silently,
    // so the caller fails what depends on it.
    static void marcarDadosCompletosPendentes(Database &db, qint64 idPessoa);
    static QSet<qint64> getDadosCompletosPendentes(Database &db);
    static void limparDadosCompletosPendentes(Database &db, const QList<qint64> &idPessoas);
};
