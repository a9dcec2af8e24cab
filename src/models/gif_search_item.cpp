/*
 * Reads a result's two addresses from its JSON object on each call.
 */
#include "models/gif_search_item.h"

#include "utils/json_utils.h"

QString GifSearchItem::url() const {
    return Json::text(fields.value(QStringLiteral("url")));
}

QString GifSearchItem::previewUrl() const {
    return Json::text(fields.value(QStringLiteral("preview_url")));
}
