#include "platform/secure_store.h"

#include "utils/app_error.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

SecureStore *g_override = nullptr;

AppError storeError(const QKeychain::Job &job) {
    return AppError(QStringLiteral("Stockage sécurisé indisponible : %1").arg(job.errorString()));
}

} // namespace

SecureStore &SecureStore::instance() {
    if (g_override)
        return *g_override;
    static KeychainSecureStore keychain;
    return keychain;
}

void SecureStore::setInstanceForTesting(SecureStore *store) {
    g_override = store;
}

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    QKeychain::ReadPasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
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
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw storeError(job);
}
