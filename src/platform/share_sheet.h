#pragma once

#include <QString>

/// The system's share action for a text with a subject, and the clipboard.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    /// Shows the system's share UI for the text; false when the system has none or refused.
    virtual bool shareText(const QString &text, const QString &subject) = 0;
    /// Puts the text on the clipboard.
    virtual void copyText(const QString &text) = 0;

    /// The process-wide share action, installed by the program (none: nothing is shared or copied).
    static ShareSheet *instance();
    static void setInstance(ShareSheet *sheet);
};
