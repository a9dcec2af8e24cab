#pragma once

#include "stand_in_site.h"

#include <QByteArray>
#include <QSize>
#include <QString>

/// Every image the stand-in site names under /wp-content/uploads/ and /wp-content/themes/ (avatars,
/// banners, article, game, event and community pictures, rating badges) exists: a picture made from its path,
/// in the format its name says (JPEG, PNG, WebP or GIF), sized as WordPress names its sizes ("-300x200"), a
/// "-96" avatar at 96 pixels, avatars square, banners wide; a name holding kMissingImageMark answers 404 (the
/// missing picture of the article fixtures). The video thumbnails ("/vi/<id>/hqdefault.jpg", for tests that
/// point the thumbnail host at the stand-in) too. Routes registered later (uploads, the logo) take
/// precedence.
void registerMediaRoutes(StandInSite &site);

/// The part of a picture's name that makes the stand-in answer 404.
inline constexpr const char *kMissingImageMark = "-absente";

/// The picture for such a path, encoded as its extension says; empty for another extension.
QByteArray siteMediaImage(const QString &path, QByteArray *contentType = nullptr);
/// The size the stand-in gives the picture of that path.
QSize siteMediaSize(const QString &path);
