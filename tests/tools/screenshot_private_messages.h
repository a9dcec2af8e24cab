#pragma once

#include "stand_in_site.h"
#include "ui_support/qml_view.h"

#include <QString>

// The private-message screens of the screenshot harness, as camille (member 1):
//   dms-split        the split view in the wide hub
//   dms-narrow       the thread list in the narrow hub
//   dms-page         the thread list as a page (the own profile page opens it so)
//   dms-split-page   the split view as a page
//   dms-empty        the split view in the wide hub without any thread
//   dms-failed       the same when the site refuses the list
//   dm-conversation  a conversation page with rich content
//   dm-empty         a conversation page without any message
//   dm-failed        a conversation page whose load the site refuses
//   dm-split-open    the hub's split view with that conversation open
//   dm-compose       the compose sheet over the thread list
//   dm-call          the call bar of a ringing call received, over a conversation page
//   dm-call-outgoing the call bar of a call the member started, over the hub's split view
//   dm-call-active   the call bar of a call under way, over a conversation page (a stand-in room)
//   dm-call-muted    the same with the microphone muted
//   dm-call-error    the call bar of a ringing call whose answer the site refused
//   dm-call-status   the call bar of a call in a status the client does not know, with a picture
namespace PrivateMessagesShots {

bool handles(const QString &screen);
/// Scripts the demo threads, conversation and call on the site; before the view loads.
void prepareSite(StandInSite &site, const QString &screen);
/// Opens the screen above the shell; false with a reason when it cannot.
bool show(const QString &screen, QmlView &view, QString *error);

} // namespace PrivateMessagesShots
