#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

/// Protected per-user storage for secret texts (the Credential Manager on Windows, the Secret Service
/// on Linux). Every call is asynchronous; a failure of the store itself (locked, unavailable) throws
/// AppError, while an entry that does not exist reads as nothing.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    /// Removing an entry that does not exist succeeds.
    virtual QCoro::Task<> remove(QString key) = 0;

    /// The process-wide store: the system keychain unless a test installed another one.
    static SecureStore &instance();
    /// Test hook: installs a store (not owned) in place of the system keychain; nullptr restores it.
    static void setInstanceForTesting(SecureStore *store);
};

/// The system keychain through QtKeychain.
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("Zentrovia Messenger"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};
