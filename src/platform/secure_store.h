#pragma once

#include "utils/app_error.h"

#include <QCoroTask>
#include <QString>
#include <optional>

/// A failure of the protected storage itself, told in French for the member (the system's own text,
/// often English D-Bus words, goes to the log only).
class SecureStoreFailure : public AppError {
public:
    enum class Reason {
        Locked,      ///< the keyring is locked, and stays so (no prompt, or none answered)
        Refused,     ///< the member said no to the system's prompt
        Unavailable, ///< no keyring on this computer, or it does not answer
    };

    explicit SecureStoreFailure(Reason reason);
    Reason reason() const { return m_reason; }
    /// Why, as the end of a French sentence: "le trousseau du système est verrouillé".
    static QString cause(Reason reason);

private:
    Reason m_reason;
};

/// Protected per-user storage for secret texts (the Credential Manager on Windows, the Secret Service
/// on Linux). Every call is asynchronous; a failure of the store itself (locked, refused, unavailable)
/// throws SecureStoreFailure, while an entry that does not exist reads as nothing. Nothing is ever
/// written anywhere else in its place.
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
