#include "platform/qt/toolkit_language.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ToolkitLanguage {

bool useFrench(QCoreApplication &application) {
    // The one supported locale, whatever the system's. The application's own numbers and dates are
    // written by its rules, never through the locale.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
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
