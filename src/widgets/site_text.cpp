/*
 * Passes each call on unchanged to LinkRules, ContentRules, SiteOrigin or ReviewRules and returns
 * the answer as it comes; it keeps no state and adds no check, so a change of rule belongs in
 * those, where their other callers see it too.
 */
#include "widgets/site_text.h"

#include "models/review_rules.h"
#include "utils/content_rules.h"
#include "utils/link_rules.h"
#include "utils/site_origin.h"

SiteText::SiteText(QObject *parent) : QObject(parent) {}

QString SiteText::imageAddress(const QString &address) {
    return LinkRules::webImageAddress(address);
}

QString SiteText::initialOf(const QString &name) {
    return ContentRules::initialOf(name);
}

QString SiteText::memberInitials(const QString &name) {
    return ContentRules::memberInitials(name);
}

QString SiteText::shortInitials(const QString &initials) {
    return ContentRules::shortInitials(initials);
}

QString SiteText::mediaUrl(const QString &address) {
    return SiteOrigin::remapMediaUrl(address);
}

QString SiteText::scoreText(qreal score) {
    return ReviewRules::scoreText(score);
}
