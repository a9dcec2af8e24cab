#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

/// The outcome of checking the code signature of a downloaded executable.
struct CodeSignatureCheck {
    bool valid = false; ///< the system trusts the signature (chain, validity, revocation)
    QString signer;     ///< the signing certificate's subject name, when the signature is valid
    /// The SHA-256 of the signing certificate (its DER encoding) in lower-case hex, when valid.
    QString signerSha256;
    QString error; ///< why the file is refused, in French; empty when valid
    /// Keeps the checked file open with no write or delete sharing: while this lives nobody can
    /// rewrite, replace or remove the file that was checked. Empty when nothing could be opened.
    std::shared_ptr<void> hold;
};

/// The platform's code-signature verification. On Windows it is the system's trust verification of
/// Authenticode-signed files; elsewhere no installer can run, so every file is refused.
class CodeSignatureVerifier {
public:
    virtual ~CodeSignatureVerifier() = default;

    /// Opens the file without write or delete sharing and checks the signature of what was opened.
    /// Never throws: a refusal comes back as a check that is not valid.
    virtual QCoro::Task<CodeSignatureCheck> verify(QString path) = 0;

    /// The process-wide verifier: the system's unless a test installed another one.
    static CodeSignatureVerifier &instance();
    /// Test hook: installs a verifier (not owned) in place of the system's; nullptr restores it.
    static void setInstanceForTesting(CodeSignatureVerifier *verifier);
};

/// The system's verification (WinVerifyTrust on Windows; a refusal on other systems).
class SystemCodeSignatureVerifier final : public CodeSignatureVerifier {
public:
    QCoro::Task<CodeSignatureCheck> verify(QString path) override;
};
