import QtQuick
import Zentrovia.Theme

// Text in a style of the review look (ZentroviaReviewTheme): its colour, and its size, weight and
// line height where the style gives them (14 px, normal weight and the font's own line height
// otherwise). `lineHeightFactor` overrides the style's line height.
Text {
    id: label

    property zentroviaReviewTextStyle textStyle
    property real lineHeightFactor: textStyle.lineHeight

    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: textStyle.color
    font.pixelSize: textStyle.size > 0 ? textStyle.size : 14
    font.weight: textStyle.weight > 0 ? textStyle.weight : Font.Normal
    font.letterSpacing: textStyle.letterSpacing
    lineHeightMode: lineHeightFactor > 0 ? Text.FixedHeight : Text.ProportionalHeight
    lineHeight: lineHeightFactor > 0 ? font.pixelSize * lineHeightFactor : 1
}
