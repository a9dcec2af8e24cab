#pragma once

#include "platform/file_picker.h"
#include "platform/qt/qml_imports.h"

#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QWindow>

/// The system's open-file dialog, through Qt Quick Dialogs' FileDialog (the platform's native dialog
/// where Qt has one, else Qt's own), shown over the application window. A dialog that cannot open
/// on this machine fails the pick with a French message instead of being shown.
class QmlFilePicker final : public FilePicker {
public:
    /// `dialogModules`: what the dialog needs at run time, checked before the first dialog opens.
    QmlFilePicker(QQmlEngine *engine, QWindow *window,
                  QStringList dialogModules = QmlImports::fileDialogModules());

    QCoro::Task<std::optional<QString>> pickImage(ImageRequest request) override;
    QCoro::Task<std::optional<QString>> pickVideo(VideoRequest request) override;

private:
    QCoro::Task<std::optional<QString>> pick(QString title, QStringList nameFilters);

    QPointer<QQmlEngine> m_engine;
    QPointer<QWindow> m_window;
    QStringList m_dialogModules;
    bool m_modulesFound = false;
};
