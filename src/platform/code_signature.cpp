/*
 * Checks a file's Authenticode signature on a worker thread and reports the outcome with the
 * signer's name and certificate hash. On Windows, verifyFile opens the file first, has
 * WinVerifyTrust judge that same handle, then reads the signer from the trust state before closing
 * that state. The handle travels out in the result's hold, so the file stays locked for as long as
 * a copy of the result lives. On other systems the check ends in a refusal.
 */
#include "platform/code_signature.h"

#include <QCoroThread>
#include <QThread>

#ifdef Q_OS_WIN
// clang-format off
#include <windows.h>
#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>
// clang-format on
#include <QCryptographicHash>
#include <QDir>
#include <string>
#endif

namespace {

CodeSignatureVerifier *g_override = nullptr;

#ifdef Q_OS_WIN

// The certificate that signed the file (the leaf of the signer's chain), or none.
PCCERT_CONTEXT signingCertificate(HANDLE stateData) {
    // The certificate returned from here belongs to the trust provider's state, so it may be read
    // only until the WTD_STATEACTION_CLOSE call.
    CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(stateData);
    if (!provider)
        return nullptr;
    CRYPT_PROVIDER_SGNR *signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer)
        return nullptr;
    CRYPT_PROVIDER_CERT *leaf = WTHelperGetProvCertFromChain(signer, 0);
    return leaf ? leaf->pCert : nullptr;
}

QString certificateSubject(PCCERT_CONTEXT certificate) {
    wchar_t name[512] = {};
    const DWORD length =
        CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 512);
    // The length counts the terminating null, so 1 means no name was found; a five-letter name
    // gives 6, and five characters are kept.
    if (length <= 1)
        return {};
    return QString::fromWCharArray(name, static_cast<int>(length - 1));
}

// The thumbprint that pins the publisher: a display name can be had by anyone a CA trusts.
QString certificateSha256(PCCERT_CONTEXT certificate) {
    const QByteArray encoded(reinterpret_cast<const char *>(certificate->pbCertEncoded),
                             static_cast<qsizetype>(certificate->cbCertEncoded));
    return QString::fromLatin1(QCryptographicHash::hash(encoded, QCryptographicHash::Sha256).toHex());
}

// Runs on a worker thread: the trust check may fetch revocation lists over the network.
CodeSignatureCheck verifyFile(const QString &path) {
    CodeSignatureCheck check;
    const std::wstring nativePath = QDir::toNativeSeparators(path).toStdWString();
    // Read access and read sharing only: nobody may write, rename over or delete the file while the
    // handle is open, and the installer can still be started from it.
    HANDLE file = CreateFileW(nativePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        check.error = QStringLiteral("Installateur introuvable ou verrouillé.");
        return check;
    }
    // From here on the result owns the handle: it closes when the last copy of hold goes,
    // whichever way the check ends.
    check.hold = std::shared_ptr<void>(file, [](void *handle) { CloseHandle(static_cast<HANDLE>(handle)); });

    WINTRUST_FILE_INFO fileInfo = {};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = nativePath.c_str();
    fileInfo.hFile = file;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    // VERIFY leaves the provider's state open in hWVTStateData, which signingCertificate needs
    // after the call.
    data.dwStateAction = WTD_STATEACTION_VERIFY;

    const HWND noWindow = static_cast<HWND>(INVALID_HANDLE_VALUE);
    const LONG status = WinVerifyTrust(noWindow, &action, &data);
    if (status == ERROR_SUCCESS) {
        if (const PCCERT_CONTEXT certificate = signingCertificate(data.hWVTStateData)) {
            check.signer = certificateSubject(certificate);
            check.signerSha256 = certificateSha256(certificate);
        }
        // A trusted signature whose certificate cannot be read is still refused, so a valid check
        // carries a thumbprint.
        check.valid = !check.signerSha256.isEmpty();
        if (!check.valid)
            check.error = QStringLiteral("Signataire de l’installateur illisible.");
    } else if (status == static_cast<LONG>(TRUST_E_NOSIGNATURE) ||
               status == static_cast<LONG>(TRUST_E_SUBJECT_FORM_UNKNOWN)) {
        check.error = QStringLiteral("L’installateur n’est pas signé.");
    } else {
        // The unsigned cast and the zero padding give eight hex digits: TRUST_E_BAD_DIGEST, a
        // negative LONG, shows as 0x80096010.
        check.error = QStringLiteral("Signature de l’installateur invalide (0x%1).")
                          .arg(static_cast<quint32>(status), 8, 16, QLatin1Char('0'));
    }
    // Needed after a failed verification too: the state kept by VERIFY is freed only by a CLOSE
    // call on the same structure.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(noWindow, &action, &data);
    return check;
}

#else

CodeSignatureCheck verifyFile(const QString &) {
    CodeSignatureCheck check;
    check.error = QStringLiteral("Vérification de signature indisponible sur ce système.");
    return check;
}

#endif

} // namespace

CodeSignatureVerifier &CodeSignatureVerifier::instance() {
    if (g_override)
        return *g_override;
    static SystemCodeSignatureVerifier system;
    return system;
}

void CodeSignatureVerifier::setInstanceForTesting(CodeSignatureVerifier *verifier) {
    g_override = verifier;
}

QCoro::Task<CodeSignatureCheck> SystemCodeSignatureVerifier::verify(QString path) {
    CodeSignatureCheck check;
    // The lambda writes into check, which lives in this coroutine's frame, so the result may be
    // read only once the await below reports the thread finished.
    std::unique_ptr<QThread> worker(QThread::create([&check, path] { check = verifyFile(path); }));
    worker->start();
    co_await qCoro(worker.get()).waitForFinished();
    co_return check;
}
