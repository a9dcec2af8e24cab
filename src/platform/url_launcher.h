#pragma once

#include <QUrl>

/// The system's URL launcher: opens a link in the application the system chose for it (the default
/// browser for web links, the mail client for mail links), never in a view of the client.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    /// True when the system accepted the link.
    virtual bool launchExternal(const QUrl &url) = 0;

    /// The process-wide launcher, installed by the program (none: every link is refused).
    static UrlLauncher *instance();
    static void setInstance(UrlLauncher *launcher);
};

/// Hands a parsed link to the system's URL launcher in external-application mode (a mailto link with
/// only its `to`, `cc`, `subject` and `body` fields); gives whether the system accepted it. Callers
/// decide what a refusal means.
bool openExternalUrl(const QUrl &url);

/// Opens a link that came from the site or a member (message text, media, video cards) with
/// openExternalUrl, only when it is an http, https or mailto link (LinkRules::isOpenableLink):
/// anything else (file:, javascript:, a custom scheme, a relative link) would hand site or member
/// text to whatever program the system registered for it. Gives whether the system accepted it.
bool openWebLink(const QUrl &url);
