#include "platform/qt/qml_imports.h"

#include <QQmlComponent>
#include <QUrl>

namespace QmlImports {

QStringList unresolved(QQmlEngine &engine, const QStringList &modules) {
    QStringList missing;
    for (const QString &module : modules) {
        // A component with nothing but the import: compiling it resolves the module and loads its
        // plugin, without building any of its types.
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQml\nimport %1\nQtObject {}\n").arg(module).toUtf8(),
                          QUrl(QStringLiteral("qrc:/zvr-import-check/%1.qml").arg(module)));
        if (component.isError())
            missing.append(module + QStringLiteral(": ") + component.errorString().trimmed());
    }
    return missing;
}

QStringList fileDialogModules() {
    return {QStringLiteral("QtQuick.Dialogs"),         QStringLiteral("QtQuick.Dialogs.quickimpl"),
            QStringLiteral("Qt.labs.folderlistmodel"), QStringLiteral("QtQuick.Templates"),
            QStringLiteral("QtQuick.Layouts"),         QStringLiteral("QtQuick.Controls.impl")};
}

} // namespace QmlImports
