import QtQuick
import QtQuick.Controls
import Zentrovia.Theme

// A text area of several lines that Tab and Shift+Tab leave, as they leave every other field: the
// members' texts written here (posts, comments, reviews, a profile's "À propos") have no use for a
// tab character, and a field that kept the key would trap the keyboard. Its placeholder is in the
// theme's readable grey (Material's hint grey reads at about 2.7:1).
TextArea {
    id: field

    placeholderTextColor: ZentroviaTheme.placeholderText
    Keys.onTabPressed: field.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
    Keys.onBacktabPressed: field.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
}
