#pragma once

#include "platform/share_sheet.h"

#include <QPointer>
#include <QWindow>

/// The clipboard through Qt; on Windows the share UI of the system (Windows.ApplicationModel's
/// DataTransferManager) for the given window. Other systems have no share UI here.
class QtShareSheet final : public ShareSheet {
public:
    explicit QtShareSheet(QWindow *window = nullptr) : m_window(window) {}
    void setWindow(QWindow *window) { m_window = window; }

    bool shareText(const QString &text, const QString &subject) override;
    void copyText(const QString &text) override;

private:
    QPointer<QWindow> m_window;
};
