/*
 * Holds the table of channel icons and turns a channel's key into the glyph to draw. entries()
 * builds the table once; resolve() searches it from the top and falls back to a row chosen by its
 * position. The order of the rows therefore matters twice: for the editor's list and for the two
 * fallback positions.
 */
#include "models/channel_icon_catalog.h"

namespace {

// The label is decoded as UTF-8 because of its accents: read as Latin-1, the "é" of "Caméra" would
// become two wrong characters. Key and glyph may differ, as with "chat", which draws
// "chat_bubble_outline", so changing a glyph need not touch the key.
ChannelIcon entry(const char *key, const char *label, const char *glyph, bool outlined = false,
                  bool mirrorInRtl = false) {
    return {{QString::fromLatin1(glyph), outlined, mirrorInRtl},
            QString::fromLatin1(key),
            QString::fromUtf8(label)};
}

constexpr bool kOutlined = true;
constexpr qsizetype kTextDefault = 0;   // "tag"
// Counted from 0 in entries(). A row added above "mic" would move "mic" to position 15 and make it
// the voice fallback, so this number must follow such a change.
constexpr qsizetype kVoiceDefault = 15; // "volume_up"

} // namespace

const QList<ChannelIcon> &ChannelIconCatalog::entries() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold it.
    static const QList<ChannelIcon> catalogue = {
        entry("tag", "Hashtag", "tag"),
        entry("tag_faces", "Smileys", "tag_faces"),
        entry("chat", "Chat", "chat_bubble_outline"),
        entry("forum", "Forum", "forum", kOutlined),
        entry("campaign", "Annonces", "campaign", kOutlined),
        entry("newspaper", "News", "newspaper"),
        entry("article", "Article", "article", kOutlined),
        entry("tips_and_updates", "Astuces", "tips_and_updates", kOutlined),
        entry("sports_esports", "Jeux", "sports_esports"),
        entry("sports_soccer", "Sport", "sports_soccer"),
        entry("videogame_asset", "Manette", "videogame_asset"),
        entry("extension", "Mods", "extension"),
        entry("music_note", "Musique", "music_note"),
        entry("headphones", "Casque", "headphones"),
        entry("mic", "Micro", "mic"),
        entry("volume_up", "Vocal", "volume_up", kOutlined),
        entry("record_voice_over", "Voix", "record_voice_over"),
        entry("camera_alt", "Caméra", "camera_alt", kOutlined),
        entry("photo", "Photo", "photo", kOutlined),
        entry("movie", "Vidéo", "movie", kOutlined),
        entry("live_tv", "Live", "live_tv"),
        entry("code", "Code", "code"),
        entry("bug_report", "Bugs", "bug_report", kOutlined),
        entry("build", "Outils", "build", kOutlined),
        entry("star", "Star", "star_outline"),
        entry("favorite", "Favori", "favorite_border"),
        entry("local_fire_department", "Hot", "local_fire_department"),
        entry("shield", "Modération", "shield", kOutlined),
        entry("security", "Sécurité", "security"),
        entry("group", "Groupe", "group", kOutlined),
        entry("person", "Membre", "person_outline"),
        entry("public", "Public", "public"),
        entry("help", "Aide", "help_outline", false, true),
        entry("info", "Info", "info_outline"),
        entry("menu_book", "Guide", "menu_book"),
        entry("school", "École", "school", kOutlined),
        entry("emoji_events", "Trophée", "emoji_events", kOutlined),
        entry("workspace_premium", "Premium", "workspace_premium"),
        entry("rocket_launch", "Rocket", "rocket_launch", kOutlined),
        entry("flight", "Voyage", "flight"),
        entry("storefront", "Boutique", "storefront"),
        entry("shopping_cart", "Shop", "shopping_cart", kOutlined),
        entry("map", "Carte", "map", kOutlined),
        entry("place", "Lieu", "place", kOutlined),
        entry("schedule", "Horaire", "schedule"),
        entry("event", "Événement", "event"),
        entry("lock", "Privé", "lock_outline"),
        entry("visibility", "Vu", "visibility", kOutlined),
        entry("celebration", "Fête", "celebration", kOutlined),
        entry("casino", "Dés", "casino", kOutlined),
        entry("smart_toy", "Bot", "smart_toy", kOutlined),
        entry("memory", "Tech", "memory"),
        entry("podcasts", "Podcast", "podcasts"),
        entry("terminal", "Terminal", "terminal"),
    };
    return catalogue;
}

ChannelIconGlyph ChannelIconCatalog::resolve(const QString &key, bool voice) {
    const QString wanted = key.trimmed();
    const QList<ChannelIcon> &catalogue = entries();
    // No row has an empty key, so this test only spares a useless search.
    if (!wanted.isEmpty()) {
        for (const ChannelIcon &candidate : catalogue) {
            // The first match wins: a second row with the same key would never be reached. " mic "
            // finds its row after trimming, while "Mic" finds none and takes the fallback.
            if (candidate.key == wanted)
                return candidate.icon;
        }
    }
    // at() does not cope with a position outside the list, so both constants must stay below the
    // number of rows.
    return catalogue.at(voice ? kVoiceDefault : kTextDefault).icon;
}
