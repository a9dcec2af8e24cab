import QtQuick
import QtQuick.Controls
import Zentrovia.Widgets

// One page of the page stack: loads the requested page and plays its transition. The stack animates
// `progress` from 0 to 1 on opening and back to 0 on closing; the fade follows it linearly, the
// movement through an ease-out cubic, so that closing plays the opening backwards.
Item {
    id: route

    required property NavigationRequest request
    property real progress: 1
    readonly property real travel: 1 - Math.pow(1 - progress, 3)
    readonly property alias page: loader.item
    // The request is released once its page has closed, and pages closed together (back to the hub
    // from two pages up) are let go by the stack only after that: by then this item is off the
    // stack and nothing it draws is seen.
    readonly property int transition: request ? request.transition : NavigationRequest.Default

    opacity: transition === NavigationRequest.EdgeSlide ? 1 : progress
    transform: [
        Translate {
            y: route.transition === NavigationRequest.SectionRise ? (1 - route.travel) * route.height * 0.04 : 0
            x: route.transition === NavigationRequest.SectionSlide || route.transition === NavigationRequest.EdgeSlide
               ? (1 - route.travel) * route.width : 0
        },
        Scale {
            readonly property real factor: route.transition === NavigationRequest.Default
                                           ? 0.94 + 0.06 * route.travel : 1
            origin.x: route.width / 2
            origin.y: route.height / 2
            xScale: factor
            yScale: factor
        }
    ]

    Loader {
        id: loader
        anchors.fill: parent
        Component.onCompleted: setSource(route.request.page, route.request.properties)
    }

    StackView.onRemoved: route.request.finish(loader.item)
}
