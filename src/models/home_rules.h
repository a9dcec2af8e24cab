#pragma once

#include "models/article.h"
#include "models/game.h"
#include "models/geek_event.h"

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

/// The text and paging rules of the home page's views (hero slider, news grid, events rail).
namespace HomeRules {

/// The label pill of the hero slide at `index`: the category upper-cased, else "TEST" for a review,
/// else "À LA UNE" on the first slide and "ACTU" on the others.
QString heroLabel(const Article &article, int index);

/// Pages of the news grid: 1 for no items, else ⌈count ÷ perPage⌉.
int newsPageCount(int count, int perPage);
/// The first item of `page` (from 0) and one past its last, clamped to `count` (both equal when the
/// page holds nothing).
std::pair<int, int> newsPageRange(int page, int perPage, int count);
/// "Page 2 / 3" when there are several pages; else the count and " actualités" ("1 actualités").
QString newsPageLabel(int page, int pageCount, int count);

/// The place line of an event card: the place label, else "En ligne", "Hybride" or "Sur place" by
/// the exact format.
QString eventPlaceText(const GeekEvent &event);
/// The price line of an event card: the price label, else "Gratuit" for a free event, else empty
/// (no price line).
QString eventPriceText(const GeekEvent &event);

/// The upcoming releases: the games whose release date parses and whose day is `today` or later,
/// earliest first, at most 12.
QList<Game> upcomingReleases(const QList<Game> &games, const QDate &today);

/// A category's `id` or `count`: an integer unchanged, else its text form read as a decimal integer,
/// else 0.
qint64 categoryNumber(const QJsonValue &value);
/// The drawer's order: names holding "critique" (lower-cased) first, then by the lower-cased,
/// untrimmed name in plain character-code order; then only those whose lower-cased name contains
/// `query` (already trimmed and lower-cased; empty keeps all).
QList<QJsonObject> drawerCategories(const QList<QJsonObject> &categories, const QString &query);

} // namespace HomeRules
