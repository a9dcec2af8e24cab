#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

/// The shell's sections, in order (index 0 to 3): the pages the hub's menu opens above it.
namespace ZentroviaShellSection {
Q_NAMESPACE
QML_ELEMENT

enum Value { Home, Games, Community, Account };
Q_ENUM_NS(Value)

/// The Screens file of the section's page ("HomeScreen", "GamesScreen", "CommunityScreen",
/// "ProfileScreen").
QString pageName(Value section);
} // namespace ZentroviaShellSection
