#pragma once

#include "site_media.h"
#include "stand_in_site.h"

#include <QList>
#include <QString>

/// An article body of the stand-in site written as the block editor writes it, with what a reader
/// of the body must make of it (counted as the body is built).
struct ContentFixture {
    int id = 0;
    QString slug;
    QString title;
    QString excerpt;
    /// The body; its images are on the site itself, written `{{site}}` (see withSiteOrigin).
    QString content;
    /// The featured image, on the local-development host as the site stores it.
    QString image;
    int expectedBlocks = 0; ///< content blocks of the sanitised body
    int expectedImages = 0; ///< of which images
};

/// The long read: about 200 blocks and 50 images (one WebP, one missing), galleries, lazy-loading
/// placeholders, a player, a video, nested lists and quotes.
const ContentFixture &longReadFixture();
/// The body of the editorial review of Elden Ring Nightreign (post 201).
const ContentFixture &reviewFixture();
/// Both bodies.
QList<ContentFixture> contentFixtures();

/// A body written to be as unsafe as a site or member can send: script, style, style sheet links,
/// `javascript:`, `file:`, `data:` and `qrc:` addresses in images and links, event handlers, and
/// 5000 levels of nesting. Its fetchable addresses are on `origin`, so that a test can see in the
/// stand-in's log whether anything was fetched.
QString hostileHtml(const QString &origin);

/// Replaces `{{site}}` by the site's origin ("http://127.0.0.1:port").
QString withSiteOrigin(const QString &html, const QString &origin);
