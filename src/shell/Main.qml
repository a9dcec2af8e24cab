import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 1280
    height: 720
    minimumWidth: 900
    minimumHeight: 560
    visible: true
    title: "Zentrovia Messenger"
}
