#pragma once

#include "platform/application_exit.h"
#include "platform/code_signature.h"
#include "platform/process_launcher.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <memory>

/// A signature check that answers what the test says and remembers what it was shown.
class FakeSignatureVerifier final : public CodeSignatureVerifier {
public:
    bool valid = true;
    QString signer = QStringLiteral("Zentrovia");
    QString sha256 = QString::fromLatin1(kPublisherSha256);
    QString error;

    /// The thumbprint of the publisher's certificate that the tests pin.
    static constexpr const char *kPublisherSha256 =
        "3f1c5a0e9b7d2c4f6a8e1b3d5c7f9a0b2d4e6f8a1c3e5b7d9f0a2c4e6b8d0f1a";

    QStringList paths;        ///< every file checked
    QByteArray checkedBytes;  ///< the content of the last file checked, as it was then
    std::weak_ptr<void> hold; ///< the hold handed out with the last check

    QCoro::Task<CodeSignatureCheck> verify(QString path) override {
        paths.append(path);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            checkedBytes = file.readAll();
        CodeSignatureCheck check;
        check.valid = valid;
        check.signer = valid ? signer : QString();
        check.signerSha256 = valid ? sha256 : QString();
        check.error = valid ? QString() : error;
        auto held = std::make_shared<int>(0);
        hold = held;
        check.hold = held;
        co_return check;
    }
};

/// Records the processes it is asked to start.
class FakeProcessLauncher final : public ProcessLauncher {
public:
    struct Start {
        QString program;
        QString workingDirectory;
        bool fileHeld; ///< the verified file was still held open when the start was asked
    };
    bool succeed = true;
    const FakeSignatureVerifier *verifier = nullptr;
    QList<Start> starts;

    bool startDetached(const QString &program, const QString &workingDirectory) override {
        starts.append({program, workingDirectory, verifier && !verifier->hold.expired()});
        return succeed;
    }
};

/// Records the exit codes asked for, and leaves the test running.
class FakeApplicationExit final : public ApplicationExit {
public:
    QList<int> codes;
    void exit(int code) override { codes.append(code); }
};
