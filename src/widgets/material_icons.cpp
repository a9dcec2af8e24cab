/*
 * Registers the bundled icon font once per process and maps icon names to the ligatures it can
 * draw.
 */
#include "widgets/material_icons.h"

#include <QFontDatabase>

QString MaterialIcons::loadFont() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral(":/Zentrovia/Widgets/fonts/MaterialIcons-Regular.ttf"));
        // A failed registration gives id -1, for which Qt returns no families, hence the empty
        // name.
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

MaterialIcons::MaterialIcons() : m_family(loadFont()) {}

MaterialIcons *MaterialIcons::create(QQmlEngine *, QJSEngine *) {
    static MaterialIcons *icons = new MaterialIcons;
    QJSEngine::setObjectOwnership(icons, QJSEngine::CppOwnership);
    return icons;
}

QString MaterialIcons::glyph(const QString &name) {
    // Must precede the suffix loop, which would turn this name into "circle", the filled disc.
    if (name == QLatin1String("circle_outlined"))
        return QStringLiteral("radio_button_unchecked");
    // "light_mode_sharp" becomes "light_mode"; names without these endings pass unchanged.
    for (const QLatin1String suffix :
         {QLatin1String("_outlined"), QLatin1String("_rounded"), QLatin1String("_sharp")}) {
        if (name.endsWith(suffix))
            return name.chopped(suffix.size());
    }
    return name;
}
