#pragma once

#include "platform/Clock.h"
#include "platform/UrlEncoding.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <exception>
#include <optional>

class DatabaseHelper;

// Incremental downloads: a pair of sync_control rows per entity, the server time from which to
// ask for changes ("<entity>_api_since") and when it was last downloaded in full
// ("<entity>_last_full_sync"), both in UTC. A full download is forced when either row is
// missing and at least every 7 days; it is what catches rows a delta missed.
class SyncWatermarks {
public:
    static constexpr int kDiasEntreDownloadsCompletos = 7;

    struct Chaves {
        QString since;
        QString ultimoCompleto;
    };

    // How one download runs: delta with its "since" parameter, or full without one.
    struct Modo {
        bool delta = false;
        std::optional<QString> since{};

        // The download's query: "since" in a delta, nothing in a full download.
        UrlEncoding::QueryItems query() const;
    };

    // True when both rows exist and fewer than 7 whole days (rounded down) have passed since the
    // last full download.
    static bool usarDelta(DatabaseHelper &db, const QString &sinceKey, const QString &lastFullKey,
                          const Clock &clock = Clock::system());
    // Delta or full; in a delta, "since" is the stored since time minus the overlap.
    static Modo decidir(DatabaseHelper &db, const Chaves &chaves, std::chrono::seconds overlap,
                        const Clock &clock = Clock::system());
    // The instant in UTC minus the overlap, as "yyyy-MM-ddTHH:mm:ss.zzzZ".
    static QString sinceText(const QDateTime &instant, std::chrono::seconds overlap = {});

    // The closing writes of a download whose page loop reached its last page: after a full
    // download the last-full row becomes now; the since row becomes the newest change time seen,
    // else now after a full download (a delta without change times leaves it). A download that
    // stopped early writes neither, so the next run asks for the same changes again. Answers
    // whether every row it had to write was written: a download whose rows stayed behind has
    // not done its step (the next run asks again for what this one brought).
    static bool registrar(DatabaseHelper &db, const Chaves &chaves, const Modo &modo,
                          const std::optional<QDateTime> &maisRecente, const Clock &clock = Clock::system());

    // The change time a download's since row may move to: the newest of the rows it wrote, but
    // never past a row whose write the database failed for a reason a later attempt can get
    // over (a full disk, a busy or failing file): that row must come again with the next delta.
    // Such a row also leaves the download short of its work (todasGravadas() false). A failed
    // row without a change time cannot be placed at all: the rows then stay where they were
    // (reter()), so the next run asks again for all it asked this time. A row a unique key
    // refuses, or one of the wrong shape, would fail the same way again; it is only logged.
    class MaisRecente;

    // registrar() with what the rows said: nothing is written when a failed row holds them
    // (that answers true: no write failed, and the failed row already leaves the step short).
    static bool registrar(DatabaseHelper &db, const Chaves &chaves, const Modo &modo,
                          const MaisRecente &linhas, const Clock &clock = Clock::system());

    class MaisRecente {
    public:
        // Runs one row's write; the row's time counts once the write returns. A failure passes on.
        template <typename Write> void gravar(const std::optional<QDateTime> &alterado, Write &&write) {
            try {
                write();
            } catch (const std::exception &error) {
                falhou(alterado, error);
                throw;
            }
            escrito(alterado);
        }
        void escrito(const std::optional<QDateTime> &alterado);
        void falhou(const std::optional<QDateTime> &alterado, const std::exception &error);
        // A row the caller could not keep and wants asked for again, whatever the failure: as a
        // row the database failed to write for a passing reason.
        void retida(const std::optional<QDateTime> &alterado);
        std::optional<QDateTime> valor() const;
        // No row failed for a reason a later attempt can get over.
        bool todasGravadas() const { return !falha_ && !falhaSemData_; }
        // A row without a change time failed so: neither row may move.
        bool reter() const { return falhaSemData_; }

    private:
        std::optional<QDateTime> escrito_;
        std::optional<QDateTime> falha_; // the oldest row to ask for again
        bool falhaSemData_ = false;
    };
};
