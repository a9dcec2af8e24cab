/*
 * Answers from the system's current settings at each call, without caching, and emits changed()
 * when the application object receives a theme or palette event, so listeners ask again.
 */
#include "platform/qt/qt_colour_scheme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QSettings>

QtColourScheme::QtColourScheme(QObject *parent) : PlatformColourScheme(parent) {
    // Theme and palette changes of the desktop reach the application object as events.
    if (qApp)
        qApp->installEventFilter(this);
}

bool QtColourScheme::prefersDark() const {
#ifdef Q_OS_WIN
    const QSettings personalize(
        QStringLiteral(
            "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
    // A missing value is invalid rather than 0, and the palette then decides.
    if (light.isValid())
        return light.toInt() == 0;
#endif
    // Lightness runs from 0 to 255: a window colour of 127 counts as dark, 128 as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool QtColourScheme::eventFilter(QObject *watched, QEvent *event) {
    if (watched == qApp &&
        (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange))
        emit changed();
    return PlatformColourScheme::eventFilter(watched, event);
}
