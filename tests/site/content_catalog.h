#pragma once

#include "stand_in_site.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

/// The summary of a news post or review of the stand-in site ({id, title, url, image_url}) that the
/// community feed shows for a shared article; nothing for an unknown id.
std::optional<QJsonObject> contentArticleSummary(StandInSite &site, int postId);

/// Replaces the stand-in's posts, categories, comments and members with the fixtures that
/// tests/wordpress/ seeds a real WordPress with, under the identifiers that WordPress gave them
/// (`seeded`, as tests/wordpress/seed.php writes it).
void seedContentFromFixtures(StandInSite &site, const QJsonObject &fixtures, const QJsonObject &seeded);

/// Adds the home page's fuller front page to the stand-in: 45 news posts in all, categories named as
/// editors name them, and upcoming releases dated from today (13 from today on, one yesterday and
/// dates that do not read as dates).
void seedHomeContent(StandInSite &site);

/// One approved comment that a test adds to a post of the stand-in, by a guest named "Lecteur <id>".
struct AddedComment {
    int id = 0;
    int parent = 0;
    QString date; ///< the site's local time, "2026-03-08T10:00:00"
    QString text;
};
/// Adds those comments to the post `postId` (which need not exist), after its others.
void addComments(StandInSite &site, int postId, const QList<AddedComment> &comments);

/// WordPress refuses a second comment of one author within 15 s (`comment_flood`); a test that posts
/// several comments in a row on the stand-in sets a shorter interval (0: no check).
void setCommentFloodSeconds(StandInSite &site, int seconds);
