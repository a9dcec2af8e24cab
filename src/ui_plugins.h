#pragma once

// The application's QML modules are static libraries; a program that loads them imports their
// plugins once, here.
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Zentrovia_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Zentrovia_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Zentrovia_VoicePlugin)
Q_IMPORT_QML_PLUGIN(Zentrovia_MessengerPlugin)
Q_IMPORT_QML_PLUGIN(Zentrovia_NewsPlugin)
Q_IMPORT_QML_PLUGIN(Zentrovia_CommunityPlugin)
Q_IMPORT_QML_PLUGIN(Zentrovia_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Zentrovia_ShellPlugin)
