#pragma once

#include "platform/file_picker.h"

#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QWindow>

/// The system's open-file dialog, through Qt Quick Dialogs' FileDialog (the platform's native dialog
/// where Qt has one, else Qt's own), shown over the application window.
class QmlFilePicker final : public FilePicker {
public:
    QmlFilePicker(QQmlEngine *engine, QWindow *window);

    QCoro::Task<std::optional<QString>> pickImage(ImageRequest request) override;
    QCoro::Task<std::optional<QString>> pickVideo(VideoRequest request) override;

private:
    QCoro::Task<std::optional<QString>> pick(QString title, QStringList nameFilters);

    QPointer<QQmlEngine> m_engine;
    QPointer<QWindow> m_window;
};
