/*
 * Turns QtKeychain's asynchronous jobs into blocking calls. Each operation builds a job on its own
 * stack, lets runToEnd wait for it, then reads the outcome from job.error(). Failures leave as
 * SecureStoreError through jobError, while a missing entry counts as a normal outcome.
 */
#include "platform/KeychainSecureStore.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace {

void runToEnd(QKeychain::Job &job) {
    // The job belongs to the caller's stack and is still read after it finishes, so it must not
    // delete itself.
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // Other events of this thread run during the wait, so callers can be re-entered here.
    loop.exec();
}

SecureStoreError jobError(const QKeychain::Job &job, const QString &what) {
    return SecureStoreError(QStringLiteral("Keyring %1 failed (%2): %3")
                                .arg(what)
                                .arg(static_cast<int>(job.error()))
                                .arg(job.errorString()));
}

} // namespace

KeychainSecureStore::KeychainSecureStore(const QString &service)
    : service_(service) {}

// Probes by reading a key and looking only at the error code; the value is ignored.
bool KeychainSecureStore::isAvailable() {
    QKeychain::ReadPasswordJob job(service_);
    job.setKey(QStringLiteral("tarnelo.keyring_probe"));
    runToEnd(job);
    switch (job.error()) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound:
    // A locked keyring the user declined to open is still there; its refusals must reach the
    // callers rather than send secrets to the file fallback.
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return true;
    default:
        return false;
    }
}

std::optional<QString> KeychainSecureStore::read(const QString &key) {
    QKeychain::ReadPasswordJob job(service_);
    job.setKey(key);
    runToEnd(job);
    // Tested before the general check, which would otherwise throw for a key that was never
    // written.
    if (job.error() == QKeychain::EntryNotFound)
        return std::nullopt;
    if (job.error() != QKeychain::NoError)
        throw jobError(job, QStringLiteral("read"));
    return job.textData();
}

void KeychainSecureStore::write(const QString &key, const QString &value) {
    QKeychain::WritePasswordJob job(service_);
    job.setKey(key);
    job.setTextData(value);
    runToEnd(job);
    if (job.error() != QKeychain::NoError)
        throw jobError(job, QStringLiteral("write"));
}

void KeychainSecureStore::remove(const QString &key) {
    QKeychain::DeletePasswordJob job(service_);
    job.setKey(key);
    runToEnd(job);
    // Removing an absent key succeeds, so a removal can be repeated.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw jobError(job, QStringLiteral("remove"));
}
