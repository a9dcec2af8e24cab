#pragma once

#include <QObject>
#include <QQmlEngine>

/// Where a page's or a section's load stands, for every area: still on its way, done with something
/// to show, done with nothing to show, or failed. A state that never tells an empty answer apart
/// (it leaves that to its view, or has nothing to count) only ever reports Ready.
namespace LoadState {
Q_NAMESPACE
QML_ELEMENT

enum Value { Loading, Ready, Empty, Failed };
Q_ENUM_NS(Value)
} // namespace LoadState
