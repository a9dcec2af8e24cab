import QtQuick
import Zentrovia.Widgets

// The discussion at the foot of an article: its comments and the composer. Given by the page: the
// article's id, the page's load of its comments, the page's site handle, the date formatter (a
// function of a date text), whether the article is a review, and `posted` once a comment went out
// (the page then loads the comments again).
Item {
    id: panel

    property real postId: 0
    property CommentsLoad commentsFuture: null
    property SiteApi api: null
    property var formatDate: null
    property bool isReview: false

    signal posted

    implicitHeight: 0
}
