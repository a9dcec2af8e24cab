/*
 * Reads, writes and deletes secret texts in the system keychain through QtKeychain, without
 * blocking the caller. Each operation takes the same path: a job held in the coroutine is
 * configured, started and awaited on its finished signal, then its error code is either accepted
 * or turned by storeError into a logged SecureStoreFailure. Callers reach the store through
 * SecureStore::instance(), which prefers an installed override to the keychain.
 */
#include "platform/secure_store.h"

#include "utils/app_error.h"

#include <QCoroSignal>
#include <QDebug>
#include <qt6keychain/keychain.h>

namespace {

// Not owned: the store must outlive its installation, because instance() dereferences this pointer
// for as long as it is set.
SecureStore *g_override = nullptr;

// What QtKeychain reports, measured with libsecret and gnome-keyring: a write to a locked collection
// is AccessDenied ("Cannot create an item in a locked collection"); a bus without the Secret Service
// is OtherError ("The name org.freedesktop.secrets was not provided by any .service files"), as is a
// session without any bus. A read of a locked collection finds nothing rather than failing.
SecureStoreFailure::Reason reasonOf(const QKeychain::Job &job) {
    switch (job.error()) {
    case QKeychain::AccessDeniedByUser:
        return SecureStoreFailure::Reason::Refused;
    case QKeychain::AccessDenied:
        return SecureStoreFailure::Reason::Locked;
    default:
        break;
    }
    // The remaining codes are told apart by their text. An OtherError saying that
    // org.freedesktop.secrets "was not provided" does not contain "locked", so it becomes
    // Unavailable.
    return job.errorString().contains(QLatin1String("locked"), Qt::CaseInsensitive)
               ? SecureStoreFailure::Reason::Locked
               : SecureStoreFailure::Reason::Unavailable;
}

SecureStoreFailure storeError(const QKeychain::Job &job) {
    // The class name shows in the log which of the three operations failed; neither the key nor
    // the value is written there.
    qWarning().noquote() << "keychain:" << job.metaObject()->className() << int(job.error())
                         << job.errorString();
    return SecureStoreFailure(reasonOf(job));
}

} // namespace

SecureStoreFailure::SecureStoreFailure(Reason reason)
    : AppError(QStringLiteral("Stockage sécurisé indisponible : %1.").arg(cause(reason))), m_reason(reason) {}

QString SecureStoreFailure::cause(Reason reason) {
    switch (reason) {
    case Reason::Locked:
        return QStringLiteral("le trousseau du système est verrouillé");
    case Reason::Refused:
        return QStringLiteral("l’accès au trousseau du système a été refusé");
    case Reason::Unavailable:
        break;
    }
    return QStringLiteral("aucun trousseau du système ne répond sur cet ordinateur");
}

SecureStore &SecureStore::instance() {
    if (g_override)
        return *g_override;
    // Built at the first call that finds no override, then shared by all later ones.
    static KeychainSecureStore keychain;
    return keychain;
}

void SecureStore::setInstanceForTesting(SecureStore *store) {
    g_override = store;
}

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    QKeychain::ReadPasswordJob job(m_service);
    // The job is a local of the coroutine, so QtKeychain must not delete it after finished; its
    // error and text are still read below.
    job.setAutoDelete(false);
    // Without this fallback, a missing keychain ends in an error instead of a plain-text copy of
    // the secret.
    job.setInsecureFallback(false);
    job.setKey(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    // Tested before the general error check, otherwise a key that was never written would throw
    // instead of reading as nothing.
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error() != QKeychain::NoError)
        throw storeError(job);
    co_return job.textData();
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value) {
    QKeychain::WritePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    job.setTextData(value);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() != QKeychain::NoError)
        throw storeError(job);
}

QCoro::Task<> KeychainSecureStore::remove(QString key) {
    QKeychain::DeletePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    // A missing entry already is the wanted result, so removing the same key twice succeeds both
    // times.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw storeError(job);
}
