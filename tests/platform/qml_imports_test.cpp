#include "platform/qt/qml_file_picker.h"
#include "platform/qt/qml_imports.h"
#include "support/test_support.h"
#include "ui_support/qml_warnings.h"
#include "utils/app_error.h"

#include <QDirIterator>
#include <QFile>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

const QString kPickerUnavailable =
    QStringLiteral("Impossible d’ouvrir le sélecteur de fichiers sur ce système (un composant manque).");

// The module imports of every QML file of the client (not the quoted folder imports).
QSet<QString> clientImports() {
    static const QRegularExpression moduleImport(QStringLiteral(R"(^\s*import\s+([A-Za-z_][\w.]*))"),
                                                 QRegularExpression::MultilineOption);
    QSet<QString> modules;
    QDirIterator files(QStringLiteral(ZVR_SOURCE_DIR "/src"), {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            ADD_FAILURE() << "unreadable: " << file.fileName().toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = moduleImport.globalMatch(text); match.hasNext();)
            modules.insert(match.next().captured(1));
    }
    return modules;
}

std::unique_ptr<QQmlEngine> clientEngine() {
    auto engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/")); // as the program sets it up
    return engine;
}

// A module the client imports but the machine lacks shows only when a page or the file dialog opens
// (an empty page, or the process ended by Qt): every one must resolve here.
TEST(QmlImports, EveryModuleTheClientImportsResolvesOnThisMachine) {
    QSet<QString> modules = clientImports();
    ASSERT_TRUE(modules.contains(QStringLiteral("QtQuick")));
    ASSERT_TRUE(modules.contains(QStringLiteral("Zentrovia.Messenger"))); // the client's own as well
    for (const QString &module : QmlImports::fileDialogModules())
        modules.insert(module);
    QStringList sorted(modules.begin(), modules.end());
    sorted.sort();

    const auto engine = clientEngine();
    const QStringList missing = QmlImports::unresolved(*engine, sorted);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral("\n")).toStdString();
}

TEST(QmlImports, AMissingModuleIsNamedWithTheEnginesReason) {
    const auto engine = clientEngine();
    const QStringList missing =
        QmlImports::unresolved(*engine, {QStringLiteral("QtQuick"), QStringLiteral("Zentrovia.Absent")});
    ASSERT_EQ(missing.size(), 1);
    EXPECT_TRUE(missing[0].startsWith(QStringLiteral("Zentrovia.Absent: "))) << missing[0].toStdString();
    EXPECT_TRUE(missing[0].contains(QStringLiteral("not installed"))) << missing[0].toStdString();
}

// A dialog that cannot open fails the pick with a French message (the caller shows it), and the
// process goes on: no dialog is built, so nothing can crash in it.
TEST(QmlImports, AFilePickerThatCannotOpenSaysSoInFrench) {
    const auto engine = clientEngine();
    struct Case {
        const char *name;
        QQmlEngine *engine;
        QStringList modules;
    };
    const Case cases[] = {
        {"a module of the dialog is missing",
         engine.get(),
         {QStringLiteral("QtQuick.Dialogs"), QStringLiteral("Zentrovia.Absent")}},
        {"no engine", nullptr, QmlImports::fileDialogModules()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The missing module is logged, for whoever reads the log; the member reads the French.
        const QmlWarnings logged;
        QmlFilePicker picker(c.engine, nullptr, c.modules);
        EXPECT_APP_ERROR(runSync(picker.pickImage(FilePicker::ImageRequest{})), kPickerUnavailable);
        EXPECT_APP_ERROR(runSync(picker.pickVideo(FilePicker::VideoRequest{})), kPickerUnavailable);
        for (const QString &line : logged.all())
            EXPECT_TRUE(line.startsWith(QLatin1String("file dialog unavailable: "))) << line.toStdString();
    }
}

} // namespace
