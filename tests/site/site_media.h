#pragma once

#include "stand_in_site.h"

#include <QByteArray>
#include <QSize>
#include <QString>

/// Every image the stand-in site names under /wp-content/uploads/ and /wp-content/themes/ (avatars,
/// banners, article, game, event and community pictures, rating badges) exists: a picture made from its path,
/// in the format its name says (JPEG, PNG, WebP or GIF), sized as WordPress names its sizes ("-300x200"), a
/// "-96" avatar at 96 pixels, avatars square, banners wide. Routes registered later (uploads, the logo) take
/// precedence.
void registerMediaRoutes(StandInSite &site);

/// The picture for such a path, encoded as its extension says; empty for another extension.
QByteArray siteMediaImage(const QString &path, QByteArray *contentType = nullptr);
/// The size the stand-in gives the picture of that path.
QSize siteMediaSize(const QString &path);
