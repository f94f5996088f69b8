/*
 * Decides whether a download asks for changes or for everything, and moves the stored times once
 * it has finished. decidir() comes first and yields the Modo whose query goes with the requests; a
 * MaisRecente gathers the change times of written and failed rows meanwhile; registrar() takes
 * both and writes the rows. The same Modo must reach registrar(), since it tells which rows are
 * due.
 */
#include "modules/sync/services/SyncWatermarks.h"

#include "database/DatabaseHelper.h"

#include <QDebug>

namespace {
constexpr qint64 kMsPorDia = 86400LL * 1000;
}

bool SyncWatermarks::usarDelta(DatabaseHelper &db, const QString &sinceKey, const QString &lastFullKey,
                               const Clock &clock) {
    const std::optional<QDateTime> since = db.getUltimaSincronizacao(sinceKey);
    const std::optional<QDateTime> ultimoCompleto = db.getUltimaSincronizacao(lastFullKey);
    if (!since || !ultimoCompleto)
        return false;
    // The integer division drops the started day: 6 days and 23 hours give 6, still a delta, while
    // exactly 7 days give 7 and force a full download.
    return ultimoCompleto->msecsTo(clock.now()) / kMsPorDia < kDiasEntreDownloadsCompletos;
}

SyncWatermarks::Modo SyncWatermarks::decidir(DatabaseHelper &db, const Chaves &chaves,
                                             std::chrono::seconds overlap, const Clock &clock) {
    if (!usarDelta(db, chaves.since, chaves.ultimoCompleto, clock))
        return Modo{};
    const std::optional<QDateTime> since = db.getUltimaSincronizacao(chaves.since);
    if (!since) // the row went away between the two reads
        return Modo{};
    return Modo{.delta = true, .since = sinceText(*since, overlap)};
}

UrlEncoding::QueryItems SyncWatermarks::Modo::query() const {
    if (!since)
        return {};
    return {{QStringLiteral("since"), *since}};
}

QString SyncWatermarks::sinceText(const QDateTime &instant, std::chrono::seconds overlap) {
    // The conversion to UTC must come before formatting, because the Z is added by hand. For
    // example, 12:00:00.250 at UTC-3 with an overlap of 60 seconds becomes 14:59:00.250Z.
    return instant.toUTC().addSecs(-overlap.count()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QLatin1Char('Z');
}

bool SyncWatermarks::registrar(DatabaseHelper &db, const Chaves &chaves, const Modo &modo,
                               const std::optional<QDateTime> &maisRecente, const Clock &clock) {
    const QDateTime agora = clock.now().toUTC();
    bool gravados = true;
    // A delta leaves this row alone, so the 7 days keep counting from the last full download.
    if (!modo.delta)
        gravados = db.registrarSincronizacaoEm(chaves.ultimoCompleto, agora);
    if (maisRecente)
        gravados = db.registrarSincronizacaoEm(chaves.since, *maisRecente) && gravados;
    else if (!modo.delta)
        gravados = db.registrarSincronizacaoEm(chaves.since, agora) && gravados;
    return gravados;
}

bool SyncWatermarks::registrar(DatabaseHelper &db, const Chaves &chaves, const Modo &modo,
                               const MaisRecente &linhas, const Clock &clock) {
    if (linhas.reter()) {
        qWarning().noquote() << "⚠️ [SYNC API]" << chaves.since
                             << "mantido: uma linha sem data de alteração não foi gravada";
        return true;
    }
    return registrar(db, chaves, modo, linhas.valor(), clock);
}

void SyncWatermarks::MaisRecente::escrito(const std::optional<QDateTime> &alterado) {
    // Keeps the maximum, so rows may arrive in any order; a row without a time changes nothing.
    if (alterado && (!escrito_ || *alterado > *escrito_))
        escrito_ = alterado;
}

void SyncWatermarks::MaisRecente::falhou(const std::optional<QDateTime> &alterado,
                                         const std::exception &error) {
    const auto *database = dynamic_cast<const DatabaseError *>(&error);
    // The cast gives null for an exception of another type, which is treated like a constraint
    // violation: the row does not hold the since time back.
    if (!database || database->isConstraintViolation())
        return;
    retida(alterado);
}

void SyncWatermarks::MaisRecente::retida(const std::optional<QDateTime> &alterado) {
    if (!alterado)
        falhaSemData_ = true;
    else if (!falha_ || *alterado < *falha_)
        falha_ = alterado;
}

std::optional<QDateTime> SyncWatermarks::MaisRecente::valor() const {
    // The earlier of the two wins. With rows written up to 12:00, a failure at 11:00 gives 11:00,
    // and one at 13:00 gives 12:00. If nothing was written, the failed row's time is the answer.
    if (falha_ && (!escrito_ || *falha_ < *escrito_))
        return falha_;
    return escrito_;
}
