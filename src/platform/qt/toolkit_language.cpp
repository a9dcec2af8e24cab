#include "platform/qt/toolkit_language.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

/// The texts of Qt Quick's own file dialog that Qt 6.4's French catalogue lacks.
class FileDialogTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override {
        if (qstrcmp(context, "FileDialog") != 0)
            return {};
        if (qstrcmp(sourceText, "Filter") == 0)
            return QStringLiteral("Filtre");
        if (qstrcmp(sourceText, "File name") == 0)
            return QStringLiteral("Nom du fichier");
        return {};
    }
};

} // namespace

namespace ToolkitLanguage {

bool useFrench(QCoreApplication &application) {
    // The one supported locale, whatever the system's. The application's own numbers and dates are
    // written by its rules, never through the locale.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QCoreApplication::installTranslator(new FileDialogTexts(&application));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // `qt_fr` gathers the catalogues of Qt's modules (qtbase, qtdeclarative, qtmultimedia…).
    auto *translator = new QTranslator(&application);
    if (translator->load(QLocale(), QStringLiteral("qt"), QStringLiteral("_"), folder)) {
        QCoreApplication::installTranslator(translator);
        return true;
    }
    qWarning().noquote() << "no French catalogue of Qt in" << folder;
    delete translator;
    return false;
}

} // namespace ToolkitLanguage
