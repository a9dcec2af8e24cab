#pragma once

#include <QString>

class StandInSite;
struct QmlView;

/// The home section's screens of the screenshot tool: home (the top), home-scrolled (down to the
/// review rails), home-reviews-members (there, the reviews kept for members), home-releases (the agenda and
/// the upcoming releases), home-drawer (the drawer open with a query), category (a category's list),
/// latest-news (with "Charger plus") and latest-news-end (every page loaded, the end mark).
bool isHomeScreen(const QString &screen);
/// Seeds the stand-in's fuller front page and shows the screen; gives an error text, or nothing.
QString showHomeScreen(const QString &screen, StandInSite &site, QmlView &view);
