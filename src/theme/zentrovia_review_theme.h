#pragma once

#include "theme/zentrovia_brand.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QQmlEngine>

/// A box's decoration: a fill or a linear gradient, a border and rounded corners. The gradient runs
/// from `gradientBegin` to `gradientEnd`, given in the box's alignment coordinates (−1 is the left or
/// top edge, 1 the right or bottom edge).
struct ZentroviaBoxDecoration {
    Q_GADGET
    QML_VALUE_TYPE(zentroviaBoxDecoration)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(bool hasGradient READ hasGradient CONSTANT)
    Q_PROPERTY(QColor gradientStart MEMBER gradientStart CONSTANT)
    Q_PROPERTY(QColor gradientStop MEMBER gradientStop CONSTANT)
    Q_PROPERTY(QPointF gradientBegin MEMBER gradientBegin CONSTANT)
    Q_PROPERTY(QPointF gradientEnd MEMBER gradientEnd CONSTANT)
    Q_PROPERTY(QColor borderColor MEMBER borderColor CONSTANT)
    Q_PROPERTY(qreal borderWidth MEMBER borderWidth CONSTANT)
    Q_PROPERTY(qreal radius MEMBER radius CONSTANT)
public:
    QColor color = Qt::transparent;
    QColor gradientStart; ///< invalid: no gradient, `color` fills the box
    QColor gradientStop;
    QPointF gradientBegin;
    QPointF gradientEnd;
    QColor borderColor = Qt::transparent;
    qreal borderWidth = 0;
    qreal radius = 0;

    bool hasGradient() const { return gradientStart.isValid(); }
    bool operator==(const ZentroviaBoxDecoration &) const = default;
};

/// A text style of the review look: colour, then size, weight and line height (a factor of the size),
/// each 0 where the style keeps the view's own, and letter spacing in pixels.
struct ZentroviaReviewTextStyle {
    Q_GADGET
    QML_VALUE_TYPE(zentroviaReviewTextStyle)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(qreal size MEMBER size CONSTANT)
    Q_PROPERTY(int weight MEMBER weight CONSTANT)
    Q_PROPERTY(qreal lineHeight MEMBER lineHeight CONSTANT)
    Q_PROPERTY(qreal letterSpacing MEMBER letterSpacing CONSTANT)
public:
    QColor color;
    qreal size = 0;
    int weight = 0;
    qreal lineHeight = 0;
    qreal letterSpacing = 0;

    bool operator==(const ZentroviaReviewTextStyle &) const = default;
};

/// The look of reviews, the same in light and dark mode: dark navy panels, a blue accent and light
/// blue-white text. No instances in C++ (static members); QML reads it as a singleton.
class ZentroviaReviewTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ZentroviaReviewTextStyle sectionLabel READ sectionLabel CONSTANT)
    Q_PROPERTY(ZentroviaReviewTextStyle bodyText READ bodyText CONSTANT)
    Q_PROPERTY(ZentroviaReviewTextStyle mutedText READ mutedText CONSTANT)
    Q_PROPERTY(ZentroviaReviewTextStyle metaText READ metaText CONSTANT)
    Q_PROPERTY(QColor panelColor READ panelColor CONSTANT)
    Q_PROPERTY(QColor reviewBlue READ reviewBlue CONSTANT)
    Q_PROPERTY(QColor labelAccent READ labelAccent CONSTANT)
    Q_PROPERTY(QColor labelChipFill READ labelChipFill CONSTANT)
public:
    static ZentroviaReviewTheme *create(QQmlEngine *, QJSEngine *);

    /// The review panels' box: a navy gradient, slightly slanted, a thin review-blue border, corners 14.
    Q_INVOKABLE static ZentroviaBoxDecoration critiquesInnerBox();
    /// The cards inside the panels (reader reviews, pros and cons): translucent navy, corners 12.
    Q_INVOKABLE static ZentroviaBoxDecoration critiqueCardDecoration();
    /// A review card's title: the theme's medium title made 16 px, weight 700, light blue-white.
    Q_INVOKABLE static ZentroviaReviewTextStyle cardTitle();

    /// Upper-case headings of the panels (drawn at 12 px with letter spacing 2.0 there).
    static ZentroviaReviewTextStyle sectionLabel();
    static ZentroviaReviewTextStyle bodyText();
    static ZentroviaReviewTextStyle mutedText();
    static ZentroviaReviewTextStyle metaText();
    /// The solid navy of the review header's text panel and the review rail's cards.
    static QColor panelColor() { return QColor::fromRgba(0xFF102845); }
    /// The fill of the score circle and of the sub-score bars.
    static QColor reviewBlue() { return QColor::fromRgba(0xFF1E73BE); }
    /// The orange of the chips on the panels ("CRITIQUE", the rail's badges): the brand orange reads
    /// at 4.0:1 on its own tint over the navy, this lighter shade at 5.3:1.
    static QColor labelAccent() { return QColor::fromRgba(0xFFFF8A50); }
    /// The fill of those chips: the brand orange at 18 % over the panel.
    static QColor labelChipFill() { return ZentroviaBrand::withOpacity(QColor::fromRgba(0xFFFC5F20), 18); }

private:
    ZentroviaReviewTheme() = default;
};
