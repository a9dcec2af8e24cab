#pragma once

#include "models/article.h"

#include <QColor>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariantList>

/// The article page's measures for the width its body has. Each limit is exclusive: at exactly 968,
/// 900 or 700 the smaller value applies.
struct ArticleLayout {
    Q_GADGET
    QML_VALUE_TYPE(articleLayout)
    /// Left and right of the card: the card is 920 wide and centred above 968, else 16 from the edges.
    Q_PROPERTY(qreal cardInset MEMBER cardInset CONSTANT)
    Q_PROPERTY(qreal cardWidth MEMBER cardWidth CONSTANT)
    /// Above the card.
    Q_PROPERTY(qreal topInset MEMBER topInset CONSTANT)
    Q_PROPERTY(qreal heroHeight MEMBER heroHeight CONSTANT)
    Q_PROPERTY(qreal heroTitleSize MEMBER heroTitleSize CONSTANT)
    /// Left and right inside the card.
    Q_PROPERTY(qreal innerInset MEMBER innerInset CONSTANT)
    Q_PROPERTY(qreal belowCard MEMBER belowCard CONSTANT)
    Q_PROPERTY(qreal cardRadius MEMBER cardRadius CONSTANT)
public:
    static constexpr qreal kCardWidth = 920;

    qreal cardInset = 16;
    qreal cardWidth = 0;
    qreal topInset = 12;
    qreal heroHeight = 260;
    qreal heroTitleSize = 22;
    qreal innerInset = 18;
    qreal belowCard = 48;
    qreal cardRadius = 24;

    static ArticleLayout forWidth(qreal width);
    bool operator==(const ArticleLayout &) const = default;
};

/// What the review layout shows of a review: its header's circle and date, the test details and the
/// verdict with its badge (ReviewRules, read once per displayed article).
struct ReviewLayout {
    Q_GADGET
    QML_VALUE_TYPE(reviewLayout)
    Q_PROPERTY(bool hasRating MEMBER hasRating CONSTANT)
    Q_PROPERTY(double rating MEMBER rating CONSTANT)
    Q_PROPERTY(QString headerDate MEMBER headerDate CONSTANT)
    Q_PROPERTY(bool hasInsights MEMBER hasInsights CONSTANT)
    Q_PROPERTY(QString insightsHeading MEMBER insightsHeading CONSTANT)
    Q_PROPERTY(QString platform MEMBER platform CONSTANT)
    /// One map per bar: `label`, `value` (0..10), `text` ("7.5/10").
    Q_PROPERTY(QVariantList subScores MEMBER subScores CONSTANT)
    /// At most the first five of each list.
    Q_PROPERTY(QStringList pros MEMBER pros CONSTANT)
    Q_PROPERTY(QStringList cons MEMBER cons CONSTANT)
    Q_PROPERTY(bool hasConclusion MEMBER hasConclusion CONSTANT)
    Q_PROPERTY(QString conclusionText MEMBER conclusionText CONSTANT)
    Q_PROPERTY(QString badgeText MEMBER badgeText CONSTANT)
    Q_PROPERTY(QColor badgeFill MEMBER badgeFill CONSTANT)
    Q_PROPERTY(QColor badgeTextColor MEMBER badgeTextColor CONSTANT)
public:
    bool hasRating = false;
    double rating = 0;
    QString headerDate;
    bool hasInsights = false;
    QString insightsHeading;
    QString platform;
    QVariantList subScores;
    QStringList pros;
    QStringList cons;
    bool hasConclusion = false;
    QString conclusionText;
    QString badgeText;
    QColor badgeFill;
    QColor badgeTextColor;

    /// `plainText` is the plain text of the review's body (the verdict's last resort).
    static ReviewLayout of(const Article &review, const QString &plainText);
};
