#pragma once

#include <QObject>
#include <QQmlEngine>

/// The shell's sections, in order (index 0 to 3): the pages the hub's menu opens above it. Here below
/// the shell so that the hub names them without importing the shell that holds it.
namespace ZentroviaShellSection {
Q_NAMESPACE
QML_ELEMENT

enum Value { Home, Games, Community, Account };
Q_ENUM_NS(Value)
} // namespace ZentroviaShellSection
