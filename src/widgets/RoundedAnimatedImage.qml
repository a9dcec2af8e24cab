import QtQuick
import Zentrovia.Widgets

// An animated site picture (a GIF) that covers its box, clipped to rounded corners (`radius`),
// playing while shown. `ready` tells when it has loaded.
SiteAnimation {
    id: box

    readonly property bool ready: status === SiteAnimation.Ready

    cover: true
    playing: visible
}
