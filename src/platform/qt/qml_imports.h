#pragma once

#include <QQmlEngine>
#include <QStringList>

/// Whether QML modules can be imported on this machine, before anything that needs them is built:
/// a module missing at run time makes Qt end the process (the file dialog's folder model) or leaves
/// a view empty, and neither tells the member why.
namespace QmlImports {

/// The modules of `modules` that `engine` cannot import, each as "module: the engine's error".
QStringList unresolved(QQmlEngine &engine, const QStringList &modules);

/// The modules that Qt Quick's own file dialog loads when it opens (its implementation for
/// systems without a native dialog), beside QtQuick.Dialogs itself.
QStringList fileDialogModules();

} // namespace QmlImports
