/*
 * Answers a WordPress site's content requests from memory: posts, reviews, categories, comments,
 * events, games and reader reviews live in one ContentState taken from the StandInSite's store.
 * registerContentRoutes() installs handlers that fetch this state again on each request, filter
 * its lists and let postJson(), commentJson(), gameJson() or readerReviewJson() shape the reply.
 * state() fills the store with built-in content on first use, and the two POST handlers append to
 * the same lists that the GET handlers read. seedContentFromFixtures() replaces the whole state,
 * so it has to come before anything that adjusts or extends it, while seedHomeContent() adds to
 * what is there.
 */
#include "content_catalog.h"
#include "content_fixtures.h"
#include "services/site_route_prefixes.h"
#include "site_accounts.h"
#include "site_routes.h"
#include "wordpress_render.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using SiteRoutePrefix::kMobile;
using SiteRoutePrefix::kWp;
// Media URLs as the site still stores them: on the local-development host, rewritten by the client.
const QString kUploads = QStringLiteral("http://zentrovia.local/wp-content/uploads");
// Has no trailing slash: the code that builds permalinks, author pages or theme pictures from it
// adds its own leading slash.
const QString kSiteLink = QStringLiteral("https://zentrovia.local");

// Filled by position in seed() and in seedContentFromFixtures(), so a new member belongs at the
// end. `avatar` is a full URL and may be empty, as it is for members loaded from fixtures.
struct Author {
    int id;
    QString name;
    QString avatar;
    QString slug; ///< empty: made from the name
};

// Post::categories refers to these by id; an id without an entry here still appears in a post's
// `categories` but has no term in its `_embedded` data.
struct Category {
    int id;
    QString name;
    QString slug;
};

// seed() fills the members up to `meta` by position, so moving or inserting one among them shifts
// the values after it. The fixture loader sets them by name instead.
struct Post {
    int id = 0;
    QString type = QStringLiteral("post");
    QString slug;
    // Clock time of the site in kDateFormat, without an offset. gmtDate() reads it back as such,
    // so a UTC value stored here would be shifted a second time.
    QString date;
    // Already HTML, entities included; it is sent without further escaping.
    QString title;
    QString excerpt;
    // Goes through withSiteOrigin() when sent, so links in it can point to the running site. Title
    // and excerpt are sent as they stand.
    QString content;
    int author = 0;
    QString image; ///< empty: no featured media
    QList<int> categories;
    // Values leave with the JSON type they were stored with. Ratings come as the number 9, as the
    // text "7.5" and as "7,5" with a comma, so a client meets the various shapes.
    QJsonObject meta;
    int mediaId = 0; ///< 0: the post's id + 1000
    bool sticky = false;
    QString password; ///< not empty: the body and excerpt are behind it
};

// The lambda in seed() fills this by position up to `status`; `postedAt` stays last so that it can
// be left out there.
struct Comment {
    int id = 0;
    int post = 0;
    // Id of the comment answered, 0 for the start of a thread. createComment() requires the parent
    // to be under the same post.
    int parent = 0;
    // Member id, or 0 for a guest; the flood check and the first-approval rule in createComment()
    // both depend on this distinction.
    int author = 0;
    QString authorName;
    QString authorEmail;
    QString date;
    QString content;
    // Takes "approved", "hold" or "spam" here. The public list and approvedCount() let "approved"
    // through and leave the other two out.
    QString status = QStringLiteral("approved");
    // Remains invalid for seeded and added comments, which is how createComment() keeps them from
    // counting as recent posts of their author.
    QDateTime postedAt; ///< when it was posted to the site while it runs (the flood check)
};

// Built by position, with `approved` last: seeds stop at the rating and are public, while the
// submission route passes false explicitly.
struct ReaderReview {
    int id = 0;
    int game = 0;
    QString title;
    QString content;
    QString author;
    QString date;
    double rating = 0;
    bool approved = true; ///< members' submissions wait for moderation
};

// Brace lists in seed() run up to `reviewId` and, for game 56, on to `pegiImage`, so the order of
// the members matters. A default-built game is valid too: its empty texts become null or empty
// values in gameJson().
struct Game {
    int id = 0;
    QString name;
    QString description;
    // Free text passed on unparsed. The seeds use full dates, a month, a year, "n/a" and nothing,
    // so it cannot be compared or sorted as a date.
    QString releaseDate;
    // Path below kUploads with its leading slash, as are the gallery entries and `pegiImage`.
    // Post::image differs: it holds the full URL.
    QString image;
    // The bare class, such as "16"; gameJson() adds the "PEGI " prefix. When empty, both the label
    // and the picture are sent as null, whatever `pegiParts` says.
    QString pegi;
    QStringList genres;
    QStringList developers;
    QStringList platforms;
    QList<int> articles; ///< post ids about the game
    QStringList gallery;
    // Id of a post of type "review", 0 for none. The review extras route searches the games for it
    // to find whose reader reviews to count.
    int reviewId = 0; ///< the editorial review of the game
    /// Which of the PEGI label and picture the site gives (both: the theme's picture of the class).
    enum class Pegi { Both, LabelOnly, ImageOnly } pegiParts = Pegi::Both;
    QString pegiImage; ///< a picture of the uploads in place of the theme's
};

// Everything the handlers read or change. Default values describe an empty site that has not been
// seeded, which is why assigning a fresh one is enough to start over.
struct ContentState {
    // Tells seed() to do nothing. The fixture loader sets it as well, or the next state() call
    // would mix the built-in content into the fixtures.
    bool seeded = false;
    // Separate from `seeded` because the extra home content is optional and is added on top of an
    // already seeded state.
    bool homeSeeded = false;
    QList<Author> authors;
    QList<Category> categories;
    // postList() does not sort, so this order is what clients see. It has to hold within one type;
    // seeded reviews may follow older posts, since a list request takes a single type.
    QList<Post> posts; ///< newest first
    QList<Comment> comments;
    QList<QJsonObject> events;
    QList<Game> games;
    QList<ReaderReview> readerReviews;
    // Above the built-in ids 301 to 313, so that posted comments do not collide with them. The
    // fixture loader moves it to 1000.
    int nextCommentId = 500;
    // Seconds a commenter has to wait. With 0, a comment from an earlier moment no longer blocks
    // the next, because the elapsed time is not below 0.
    int floodSeconds = 15;
    // Starts above the seeded reader reviews, whose highest id is 844 (820 + 24).
    int nextReaderReviewId = 900;

    // An empty `type` accepts posts and reviews alike; a given one must match as well as the id.
    // The pointer goes into `posts`, so it is good until that list is changed. Unknown ids give
    // nullptr, which callers test.
    const Post *post(int id, const QString &type = {}) const {
        for (const Post &p : posts) {
            if (p.id == id && (type.isEmpty() || p.type == type))
                return &p;
        }
        return nullptr;
    }
    // Returns a pointer into `games` under the same condition as post(): do not keep it across an
    // append. Appending to another list, as the review submission does, leaves it valid.
    const Game *game(int id) const {
        for (const Game &g : games) {
            if (g.id == id)
                return &g;
        }
        return nullptr;
    }
};

// The site keeps Paris time: WordPress gives `date` in it and `date_gmt` in UTC.
const QTimeZone &siteZone() {
    // Built once, at the first call, and shared by the conversions in both directions. The zone,
    // unlike a fixed offset, follows summer time: one hour ahead of UTC in winter, two in summer.
    static const QTimeZone zone("Europe/Paris");
    return zone;
}

// Year first and fixed width, so comparing two such strings as text also orders them in time. The
// comment and reader review routes sort on that basis.
const QString kDateFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// Converts an instant to the site's clock: 12:00 UTC on a January day becomes 13:00:00 of that
// day. The result carries no zone.
QString siteDate(const QDateTime &when) {
    return when.toTimeZone(siteZone()).toString(kDateFormat);
}

// Undoes siteDate() for the `date_gmt` members: "2026-01-10T13:00:00" gives "2026-01-10T12:00:00".
// Text that does not match kDateFormat gives an empty string.
QString gmtDate(const QString &siteLocal) {
    QDateTime when = QDateTime::fromString(siteLocal, kDateFormat);
    // Parsing took the text as the test machine's local time. This keeps the clock reading and
    // changes the zone it belongs to; a conversion with toTimeZone() would move the hour on
    // machines outside the site's zone.
    when.setTimeZone(siteZone());
    return when.toUTC().toString(kDateFormat);
}

// Lets the seeds write their meta values inline with mixed JSON types. A key given twice keeps its
// last value.
QJsonObject meta(std::initializer_list<std::pair<QString, QJsonValue>> members) {
    QJsonObject object;
    for (const auto &[key, value] : members)
        object.insert(key, value);
    return object;
}

// Fills the state once and returns at once on later calls. Dates are counted back from the moment
// of the first call, so the content looks recent on whatever day the tests run, and tests cannot
// rely on fixed dates.
void seed(ContentState &s) {
    if (s.seeded)
        return;
    s.seeded = true;
    // Read once for the posts, comments and reader reviews, so the gaps between them are exact
    // however long the seeding takes.
    const QDateTime now = QDateTime::currentDateTime();
    // There is no entry for id 2, although review 203 and several comments use it. Embedding the
    // author of 203 therefore exercises the invalid-user object of authorJson().
    s.authors = {
        {1, QStringLiteral("Camille Laurent"), kUploads + QStringLiteral("/avatars/camille-96.jpg")},
        {3, QStringLiteral("Rédaction Zentrovia"), kUploads + QStringLiteral("/avatars/redaction-96.jpg")}};
    s.categories = {{1, QStringLiteral("Actualités"), QStringLiteral("actualites")},
                    {7, QStringLiteral("Critiques"), QStringLiteral("critiques")},
                    {8, QStringLiteral("Tests matériel"), QStringLiteral("tests-materiel")},
                    {12, QStringLiteral("Événements"), QStringLiteral("evenements")},
                    {15, QStringLiteral("Rétro"), QStringLiteral("retro")},
                    {20, QStringLiteral("Bons plans"), QStringLiteral("bons-plans")}}; // no post yet

    // Overwrites the date, which is why the brace lists below leave it as {}. The extra hour keeps
    // a post of "0 days ago" in the past. Within one type, calls must go from the smallest
    // `daysAgo` to the largest, since postList() keeps the order of appending.
    auto add = [&](Post p, int daysAgo) {
        p.date = siteDate(now.addDays(-daysAgo).addSecs(-3600));
        s.posts.append(std::move(p));
    };
    add({101,
         QStringLiteral("post"),
         QStringLiteral("silksong-date-de-sortie"),
         {},
         QStringLiteral("Hollow Knight&nbsp;: Silksong a enfin une date de sortie"),
         QStringLiteral("<p>Team Cherry lève le voile sur l&#8217;attente la plus longue du jeu indé.</p>\n"),
         QStringLiteral("<p>Après des années de silence, <strong>Team Cherry</strong> annonce la date.</p>\n"
                        "<p>Hornet explorera Pharloom sur PC et consoles.</p>"),
         3,
         kUploads + QStringLiteral("/2026/03/silksong.jpg"),
         {1},
         {}},
        0);
    add({102,
         QStringLiteral("post"),
         QStringLiteral("switch-2-bilan"),
         {},
         QStringLiteral("Switch 2 : le bilan des six premiers mois"),
         QStringLiteral("<p>Ventes, catalogue et mises à jour&nbsp;: on fait le point.</p>"),
         QStringLiteral("<p>La console hybride de Nintendo poursuit sa route.</p>"),
         1,
         kUploads + QStringLiteral("/2026/03/switch2.jpg"),
         {1},
         {}},
        1);
    // Has no picture, so it is sent with `featured_media` 0 and no `wp:featuredmedia`. Its two
    // categories make it match a filter on 1 as well as one on 12.
    add({103,
         QStringLiteral("post"),
         QStringLiteral("festival-jeu-video-lyon"),
         {},
         QStringLiteral("Le festival du jeu vidéo revient à Lyon"),
         QStringLiteral("<p>Trois jours de tournois, de conférences &amp; de rétro.</p>"),
         QStringLiteral("<p>Rendez-vous à la Sucrière pour la nouvelle édition.</p>"),
         3,
         QString(),
         {1, 12},
         {}},
        2);
    add({104,
         QStringLiteral("post"),
         QStringLiteral("megadrive-35-ans"),
         {},
         QStringLiteral("La Mega Drive a 35 ans"),
         QStringLiteral("<p>Retour sur une console culte.</p>"),
         QStringLiteral("<p>Sonic, Streets of Rage et tant d’autres.</p>"),
         1,
         kUploads + QStringLiteral("/2026/02/megadrive.jpg"),
         {15},
         {}},
        6);
    // Older test write-ups published as plain posts in the review categories, as on sites without the
    // review post type.
    add({105,
         QStringLiteral("post"),
         QStringLiteral("critique-astro-bot"),
         {},
         QStringLiteral("Critique &#8211; Astro Bot"),
         QStringLiteral("<p>La mascotte de PlayStation décroche la lune.</p>"),
         QStringLiteral("<p>Une plateforme inventive de bout en bout.</p>"),
         1,
         kUploads + QStringLiteral("/2025/11/astro-bot.jpg"),
         {7},
         meta({{"zentrovia_review_rating", 9}, {"zentrovia_review_product_type", QStringLiteral("game")}})},
        9);
    // Gives its rating as the text "7.5", where post 105 gives the number 9 under the same key.
    add({106,
         QStringLiteral("post"),
         QStringLiteral("test-casque-pulse-elite"),
         {},
         QStringLiteral("Test du casque Pulse Elite"),
         QStringLiteral("<p>Un son propre, une autonomie correcte.</p>"),
         QStringLiteral("<p>Le casque sans fil de Sony à l’essai.</p>"),
         3,
         QString(),
         {8},
         meta({{"zentrovia_review_rating", QStringLiteral("7.5")},
               {"zentrovia_review_product_type", QStringLiteral("hardware")}})},
        10);
    // Editorial reviews of the review post type; the site files them under the review categories too.
    add({201,
         QStringLiteral("review"),
         QStringLiteral("test-elden-ring-nightreign"),
         {},
         QStringLiteral("Test &#8211; Elden Ring Nightreign"),
         QStringLiteral("<p>Un rogue-lite exigeant qui réinvente l&#8217;Entre-terre.</p>"),
         reviewFixture().content,
         1,
         kUploads + QStringLiteral("/2026/03/nightreign.jpg"),
         {7},
         meta({{"zvr_editor_rating", 8.5},
               {"zentrovia_review_rating", 8.5},
               {"zentrovia_review_verdict", QStringLiteral("Un détour exigeant mais généreux.")},
               {"zentrovia_review_platform", QStringLiteral("PS5")},
               {"zentrovia_review_pros", QStringLiteral("Combats nerveux\nCoopération")},
               {"zentrovia_review_cons", QStringLiteral("Solo frustrant")},
               {"zentrovia_review_score_gameplay", 9},
               {"zentrovia_review_score_technique", QStringLiteral("7.5")},
               {"zentrovia_review_score_da", 9},
               {"zentrovia_review_score_lifespan", 7},
               {"zentrovia_review_product_type", QStringLiteral("game")},
               {"zentrovia_review_type", QStringLiteral("editorial")}})},
        1);
    // The two rating keys differ on purpose of the data: "7,5" as text with a decimal comma in
    // one, the number 7 in the other. Which key a client reads, and how it parses a comma,
    // therefore shows in its result.
    add({202,
         QStringLiteral("review"),
         QStringLiteral("test-manette-dualsense-edge"),
         {},
         QStringLiteral("Test de la manette DualSense Edge"),
         QStringLiteral("<p>La manette pro de Sony tient-elle ses promesses&nbsp;?</p>"),
         QStringLiteral("<p>Palettes, gâchettes réglables et autonomie en retrait.</p>"),
         3,
         kUploads + QStringLiteral("/2026/03/dualsense-edge.jpg"),
         {8},
         meta({{"zvr_editor_rating", QStringLiteral("7,5")},
               {"zentrovia_review_rating", 7},
               {"zentrovia_review_platform", QStringLiteral("PS5 / PC")},
               {"zentrovia_review_product_type", QStringLiteral("hardware")}})},
        3);
    // The type value has blanks around it and a capital letter, and is sent exactly so. The review
    // list does not filter on it, so this entry arrives among the editorial ones.
    add({203,
         QStringLiteral("review"),
         QStringLiteral("avis-lecteur-silksong"),
         {},
         QStringLiteral("Mon avis sur Silksong"),
         QStringLiteral("<p>Avis d’un lecteur.</p>"),
         QStringLiteral("<p>Superbe.</p>"),
         2,
         QString(),
         {7},
         meta({{"zentrovia_review_type", QStringLiteral(" User ")},
               {"zentrovia_review_rating", 10},
               {"zentrovia_review_product_type", QStringLiteral("game")}})},
        4);
    // Tied to game 55 through that game's `reviewId`. It has `zvr_editor_rating` but no
    // `zentrovia_review_rating`, so a reader of the second key finds nothing here.
    add({204,
         QStringLiteral("review"),
         QStringLiteral("test-hollow-knight-silksong"),
         {},
         QStringLiteral("Test &#8211; Hollow Knight&nbsp;: Silksong"),
         QStringLiteral("<p>Le metroidvania le plus attendu est là.</p>"),
         QStringLiteral("<p>Une suite à la hauteur.</p>"),
         1,
         kUploads + QStringLiteral("/2026/02/silksong-test.jpg"),
         {7},
         meta({{"zvr_editor_rating", 9},
               {"zentrovia_review_product_type", QStringLiteral("game")},
               {"zentrovia_review_platform", QStringLiteral("Switch 2")}})},
        8);

    // The long read, written by the block editor (content_fixtures.cpp).
    const ContentFixture &longRead = longReadFixture();
    // The id and slug come from the fixture. Eleven days back puts it after post 106, at ten days,
    // and before the home posts, which start at twelve.
    add({longRead.id,
         QStringLiteral("post"),
         longRead.slug,
         {},
         longRead.title,
         longRead.excerpt,
         longRead.content,
         3,
         longRead.image,
         {15},
         {}},
        11);

    // Adds an approved comment dated `minutesAgo` before the seeding, so 300 means five hours
    // earlier. The e-mail stays empty and `postedAt` invalid, which keeps these out of the flood
    // check. `author` is 0 for a guest.
    auto comment = [&](int id, int post, int parent, int author, const QString &name, int minutesAgo,
                       const QString &html) {
        s.comments.append({id, post, parent, author, name, QString(), siteDate(now.addSecs(-60 * minutesAgo)),
                           html, QStringLiteral("approved")});
    };
    comment(301, 101, 0, 1, QStringLiteral("Camille Laurent"), 300,
            QStringLiteral("<p>Enfin&nbsp;! J&#8217;ai hâte.</p>"));
    // Approved and written by member 2, so a later comment by that member on the site is approved
    // at once.
    comment(302, 101, 301, 2, QStringLiteral("Lucas Moreau"), 240,
            QStringLiteral("<p>Pareil, ça fait des années…</p>"));
    comment(303, 101, 0, 0, QStringLiteral("Invité"), 120, QStringLiteral("<p>Et sur PS4&nbsp;?</p>"));
    // The one approved comment on review 201, so that review is sent with a `comment_count` of 1.
    comment(304, 201, 0, 2, QStringLiteral("Lucas Moreau"), 60,
            QStringLiteral("<p>Très bon test, merci.</p>"));
    // A discussion six levels deep under post 102, with a late reply to its first comment.
    comment(306, 102, 0, 1, QStringLiteral("Camille Laurent"), 900,
            QStringLiteral("<p>Le catalogue de lancement était un peu mince, non&nbsp;?</p>"));
    comment(307, 102, 306, 2, QStringLiteral("Lucas Moreau"), 840,
            QStringLiteral("<p>Mince, mais Mario Kart World a suffi à me convaincre.</p>"));
    comment(308, 102, 307, 1, QStringLiteral("Camille Laurent"), 780,
            QStringLiteral("<p>Pour 80 €, j’attendais plus qu’un jeu de course.</p>"));
    comment(309, 102, 308, 0, QStringLiteral("Sam"), 720,
            QStringLiteral("<p>Les jeux Switch 1 améliorés comptent aussi&nbsp;!</p>"));
    comment(310, 102, 309, 2, QStringLiteral("Lucas Moreau"), 660,
            QStringLiteral("<p>Tears of the Kingdom à 60 images par seconde, ça change tout.</p>"));
    comment(311, 102, 310, 1, QStringLiteral("Camille Laurent"), 600,
            QStringLiteral("<p>D’accord, vous m’avez convaincue&nbsp;: je craque à Noël.</p>"));
    // Follows the deepest reply, 311, in time but answers 306. A client that lists by date has to
    // use `parent` to place it.
    comment(312, 102, 306, 0, QStringLiteral("élodie"), 540,
            QStringLiteral("<p>Et la batterie tient mieux que prévu.</p>"));
    comment(313, 102, 0, 2, QStringLiteral("Lucas Moreau"), 480,
            QStringLiteral("<p>Quelqu’un a testé le mode souris des Joy-Con 2&nbsp;?</p>"));
    // Appended directly because the lambda marks its comments approved. At thirty seconds old it
    // would head the newest-first list of post 101 if the status filter let it through.
    s.comments.append({305, 101, 0, 0, QStringLiteral("Spammeur"), QString(), siteDate(now.addSecs(-30)),
                       QStringLiteral("<p>Achetez…</p>"), QStringLiteral("spam")});

    const QDate today = QDate::currentDate();
    // Builds an event as ready JSON, since the agenda route sends events unchanged. `inDays`
    // counts from today and may be negative; `time` needs the form HH:mm:ss so that start times
    // compare correctly as text.
    auto event = [&](int id, const QString &title, int inDays, const QString &time, const QString &place,
                     const QString &format, const QString &category, const QString &price, bool free,
                     const QString &image) {
        // The thumbnail name is made by cutting four characters and adding a size:
        // "/2026/03/sf6.jpg" becomes "/2026/03/sf6-300x200.jpg". An image path must therefore end
        // in a dot and three letters. The end is fixed at 18:00 on the day after the start, and
        // the category id is ten times the event's.
        s.events.append(QJsonObject{
            {"id", id},
            {"title", title},
            {"permalink", kSiteLink + QStringLiteral("/agenda/evenement-%1/").arg(id)},
            {"featured_image", image.isEmpty() ? QString() : kUploads + image},
            {"featured_image_thumb",
             image.isEmpty() ? QString() : kUploads + image.chopped(4) + QStringLiteral("-300x200.jpg")},
            {"start", today.addDays(inDays).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time},
            {"end",
             today.addDays(inDays + 1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 18:00:00")},
            {"place_label", place},
            {"event_format", format},
            {"categories", QJsonArray{QJsonObject{{"id", id * 10}, {"name", category}}}},
            {"price_label", price},
            {"is_free", free},
        });
    };
    event(41, QStringLiteral("Tournoi Street Fighter 6 – Paris"), 3, QStringLiteral("14:00:00"),
          QStringLiteral("Paris Event Center"), QStringLiteral("irl"), QStringLiteral("Tournoi"),
          QStringLiteral("10 €"), false, QStringLiteral("/2026/03/sf6.jpg"));
    // No place and no picture: these go out as empty strings, not as null or missing members.
    event(42, QStringLiteral("Nintendo Direct commenté en direct"), 5, QStringLiteral("20:30:00"), QString(),
          QStringLiteral("online"), QStringLiteral("Diffusion"), QStringLiteral("Gratuit"), true, QString());
    event(43, QStringLiteral("Festival du jeu vidéo de Lyon"), 12, QStringLiteral("10:00:00"),
          QStringLiteral("La Sucrière, Lyon"), QStringLiteral("hybrid"), QStringLiteral("Salon"),
          QStringLiteral("À partir de 15 €"), false, QStringLiteral("/2026/03/lyon.jpg"));
    // Lies twenty days in the past, so it shows whether a request passes `from`: without that
    // parameter the route returns it too, and first.
    event(44, QStringLiteral("Soirée rétro Mega Drive"), -20, QStringLiteral("19:00:00"),
          QStringLiteral("Bordeaux"), QStringLiteral("irl"), QStringLiteral("Rétro"),
          QStringLiteral("Gratuit"), true, QString());

    // The numbers after the galleries are review ids: game 55 belongs to review 204 and game 56 to
    // 201. Game 57 leaves nearly everything empty and has "n/a" as its release date, to show how
    // the replies look without data.
    s.games = {
        {55,
         QStringLiteral("Hollow Knight: Silksong"),
         QStringLiteral("<p>Hornet explore le royaume de <em>Pharloom</em>.</p>"),
         QStringLiteral("2025-09-04"),
         QStringLiteral("/games/silksong.jpg"),
         QStringLiteral("7"),
         {QStringLiteral("Metroidvania"), QStringLiteral("Action")},
         {QStringLiteral("Team Cherry")},
         {QStringLiteral("PC"), QStringLiteral("Switch 2"), QStringLiteral("PS5")},
         {101},
         {QStringLiteral("/games/silksong-1.jpg"), QStringLiteral("/games/silksong-2.jpg")},
         204},
        {56,
         QStringLiteral("Elden Ring Nightreign"),
         QStringLiteral("<p>Un rogue-lite coopératif dans l’Entre-terre.</p>"),
         QStringLiteral("2025-05-30"),
         QStringLiteral("/games/nightreign.jpg"),
         QStringLiteral("16"),
         {QStringLiteral("Action-RPG"), QStringLiteral("Rogue-lite")},
         {QStringLiteral("FromSoftware")},
         {QStringLiteral("PC"), QStringLiteral("PS5"), QStringLiteral("Xbox Series")},
         {},
         {},
         201,
         Game::Pegi::Both,
         QStringLiteral("/pegi/pegi-16-absente.png")}, // a picture the site has lost
        {57,
         QStringLiteral("Le Projet sans date"),
         QString(),
         QStringLiteral("n/a"),
         QString(),
         QString(),
         {},
         {},
         {},
         {},
         {},
         0},
    };
    // A game with everything: a rich description, a PEGI picture that loads, a gallery, a news post
    // and a review among its articles, and 25 reader reviews (three pages).
    Game hades{
        58,
        QStringLiteral("Hades II"),
        QStringLiteral("<p>Melinoë affronte <strong>Chronos</strong>, le Titan du temps. Une suite "
                       "<em>plus vaste</em> et plus libre. <a href=\"https://exemple.fr/hades-2\">"
                       "La fiche de l’éditeur</a>.</p><p><img src=\"{{site}}/wp-content/uploads/2026/03/"
                       "hades-2-panorama-1600x600.jpg\" width=\"1600\" height=\"600\"></p><p>Accès "
                       "anticipé depuis 2024, version 1.0 en 2025.</p>"),
        QStringLiteral("2025-09-25"),
        QStringLiteral("/games/hades-2.jpg"),
        QStringLiteral("12"),
        {QStringLiteral("Rogue-lite"), QStringLiteral("Action"), QStringLiteral("Mythologie"),
         QStringLiteral("Isométrique"), QStringLiteral("Indé")},
        {QStringLiteral("Supergiant Games")},
        {QStringLiteral("PC"), QStringLiteral("Switch 2"), QStringLiteral("PS5"),
         QStringLiteral("Xbox Series")},
        {101, 201},
        {QStringLiteral("/games/hades-2-1.jpg"), QStringLiteral("/games/hades-2-2.jpg"),
         QStringLiteral("/games/hades-2-3.jpg"), QStringLiteral("/games/hades-2-absente.jpg"),
         QStringLiteral("/games/hades-2-5.jpg")},
        0};
    // Set by name because the brace list above ends at `reviewId`. The label "PEGI 12" stays, and
    // the picture now comes from the uploads instead of the theme.
    hades.pegiImage = QStringLiteral("/pegi/pegi-12-120x120.png");
    s.games.append(hades);
    Game tetris{59,
                QStringLiteral("Tetris Forever"),
                QString(),
                QStringLiteral("2024-11-12"),
                QStringLiteral("/games/tetris-forever.jpg"),
                QStringLiteral("3"),
                {QStringLiteral("Puzzle")},
                {},
                {},
                {},
                {},
                0};
    // Gives "PEGI 3" as the label and null as the picture.
    tetris.pegiParts = Game::Pegi::LabelOnly;
    s.games.append(tetris);
    Game balatro{60,
                 QStringLiteral("Balatro"),
                 QString(),
                 QString(),
                 QString(),
                 QStringLiteral("12"),
                 {QStringLiteral("Deck-building")},
                 {QStringLiteral("LocalThunk")},
                 {},
                 {},
                 {},
                 0};
    // The reverse of the previous game: the label is null although the class is known, and the
    // picture set below is sent.
    balatro.pegiParts = Game::Pegi::ImageOnly;
    balatro.pegiImage = QStringLiteral("/pegi/pegi-12-120x120.png");
    s.games.append(balatro);

    // Game 55 averages (9 + 6) / 2 = 7.5. Its older review stands first, so the newest-first reply
    // has to reorder them.
    s.readerReviews = {
        {801, 55, QStringLiteral("Chef-d’œuvre"), QStringLiteral("<p>Chaque zone est un tableau.</p>"),
         QStringLiteral("Lucas Moreau"), siteDate(now.addDays(-2)), 9},
        {802, 55, QStringLiteral("Trop dur pour moi"), QStringLiteral("<p>Les boss m’ont eu.</p>"),
         QStringLiteral("Camille Laurent"), siteDate(now.addDays(-1)), 6},
        {803, 56, QStringLiteral("À plusieurs, génial"), QStringLiteral("<p>En solo, moins.</p>"),
         QStringLiteral("Lucas Moreau"), siteDate(now.addDays(-3)), 8},
    };
    // Hades II: 25 reviews, one a day, ratings from 4 to 10 by halves; one without title, one
    // without author.
    static const QStringList readers{QStringLiteral("Camille Laurent"), QStringLiteral("Lucas Moreau"),
                                     QStringLiteral("Inès Garnier"), QStringLiteral("Hugo Lefèvre"),
                                     QStringLiteral("Manon Petit")};
    // Ids run from 820 to 844, one day older at each step. At ten per page they fill two pages and
    // leave five for the third.
    for (int i = 0; i < 25; ++i) {
        // Multiplying by 7 modulo 13 visits the values 0 to 12 in a mixed order: i = 1 gives 7 and
        // a rating of 7.5, i = 2 gives 1 and 4.5. After thirteen reviews the values repeat, so
        // there are ties for the rating sort, and the average of the 25 comes to 7.
        const double rating = 4 + (i * 7 % 13) * 0.5;
        s.readerReviews.append(
            {820 + i, 58, i == 3 ? QString() : QStringLiteral("Avis n° %1 sur Hades II").arg(i + 1),
             QStringLiteral("<p>Run %1 : %2</p>")
                 .arg(i + 1)
                 .arg(rating >= 8 ? QStringLiteral("les dieux sont généreux, chaque arme change la partie.")
                                  : QStringLiteral("la difficulté monte vite, il faut persévérer.")),
             i == 5 ? QString() : readers[i % readers.size()], siteDate(now.addDays(-1 - i)), rating});
    }
}

// The way the handlers reach the content: the first call seeds, later ones merely test the flag.
// It returns a reference to the stored object, so changes made through it stay for the next
// request.
ContentState &state(StandInSite &site) {
    ContentState &s = site.store<ContentState>();
    seed(s);
    return s;
}

// The lenient reading: an absent, empty or non-numeric value gives `fallback`, with no refusal.
// The range is not checked here, so callers clamp the result before they page or divide with it.
// pagingParam() is the strict counterpart.
int intQuery(const SiteRequest &r, const QString &key, int fallback) {
    bool ok = false;
    const int value = r.queryValue(key).toInt(&ok);
    return ok ? value : fallback;
}

QJsonObject rendered(const QString &html) {
    return QJsonObject{{"rendered", html}, {"protected", false}};
}

// A post behind its password, to a visitor who has not given it: nothing of it is sent.
QJsonObject protectedRendered() {
    // The empty text alone could be an empty post; `protected` is what lets a client tell the two
    // apart.
    return QJsonObject{{"rendered", ""}, {"protected", true}};
}

// WordPress's refusal of a query parameter that its schema does not take, naming it in `params`.
SiteReply invalidParam(const QString &name, const QString &why) {
    return SiteReply::json(
        QJsonObject{{"code", "rest_invalid_param"},
                    {"message", QStringLiteral("Invalid parameter(s): ") + name},
                    {"data", QJsonObject{{"status", 400}, {"params", QJsonObject{{name, why}}}}}},
        400);
}

// A paging parameter as WordPress's schema reads it: an integer from `min` to `max`, or its default
// when absent; anything else is refused.
std::optional<SiteReply> pagingParam(const SiteRequest &r, const QString &name, int fallback, int max,
                                     int *value) {
    const QString text = r.queryValue(name);
    // Tests for presence, not for an empty text: "per_page=" counts as given and is refused below,
    // while leaving the parameter out gives the default.
    if (!r.query.hasQueryItem(name)) {
        *value = fallback;
        // An empty optional means that the value was accepted and written to `value`. A filled one
        // is the refusal, which the caller returns unchanged.
        return std::nullopt;
    }
    bool ok = false;
    *value = text.toInt(&ok);
    // Numbers too large for an int fail the conversion too, so they get this message and not the
    // one about the range.
    if (!ok)
        return invalidParam(name, QStringLiteral("%1 is not of type integer.").arg(name));
    // Both ends are allowed: for `per_page`, 1 and 100 pass, 0 and 101 do not. The lower bound
    // also protects the divisions by the page size further on.
    if (*value < 1 || *value > max)
        return invalidParam(
            name, QStringLiteral("%1 must be between 1 (inclusive) and %2 (inclusive)").arg(name).arg(max));
    return std::nullopt;
}

/// A collection's `per_page` (10 unless given, at most 100) and `page`, as WordPress reads them.
std::optional<SiteReply> pagingParams(const SiteRequest &r, int *perPage, int *page) {
    // Stops at the first refusal, so a request with both parameters wrong hears about `per_page`
    // alone and `page` is left as it was.
    if (auto refusal = pagingParam(r, QStringLiteral("per_page"), 10, 100, perPage))
        return refusal;
    // INT_MAX stands for "no upper limit" here; whether such a page exists is for the route to
    // decide.
    return pagingParam(r, QStringLiteral("page"), 1, INT_MAX, page);
}

// Lowers the name and turns blanks into hyphens, so "Ab Cd" becomes "ab-cd"; accents are kept.
// Members from fixtures carry their login as slug and skip this.
QString authorSlug(const Author &a) {
    return a.slug.isEmpty() ? a.name.toLower().replace(' ', '-') : a.slug;
}

// Used for both `featured_media` and the embedded media object, so that the two agree. Post 101
// without its own media id gives 1101.
int mediaId(const Post &p) {
    return p.mediaId > 0 ? p.mediaId : p.id + 1000;
}

// Builds the embedded author with the same picture for the three sizes. The slug in the link and
// in `slug` comes from the same function, so they match.
QJsonObject authorJson(const ContentState &s, int id) {
    for (const Author &a : s.authors) {
        if (a.id == id) {
            return QJsonObject{
                {"id", a.id},
                {"name", a.name},
                {"url", ""},
                {"link", kSiteLink + QStringLiteral("/author/") + authorSlug(a) + QLatin1Char('/')},
                {"slug", authorSlug(a)},
                {"avatar_urls", QJsonObject{{"24", a.avatar}, {"48", a.avatar}, {"96", a.avatar}}}};
        }
    }
    // An unknown author does not make the request fail: this error object takes the author's place
    // in `_embedded`, and the post around it is still sent.
    return QJsonObject{{"code", "rest_user_invalid_id"}, {"message", QStringLiteral("Invalid user ID.")}};
}

// Counts on the current list at each call, so a newly approved comment shows in the next reply and
// held or spam ones do not.
int approvedCount(const ContentState &s, int postId) {
    return static_cast<int>(std::count_if(s.comments.begin(), s.comments.end(), [&](const Comment &c) {
        return c.post == postId && c.status == QLatin1String("approved");
    }));
}

// Shapes a post for both the list and the single route. `embed` adds the author, picture and
// category terms under `_embedded`; `origin` is the address put into the body by withSiteOrigin().
QJsonObject postJson(const ContentState &s, const Post &p, bool embed, const QString &origin) {
    QJsonArray categories;
    for (int id : p.categories)
        categories.append(id);
    // A password empties the body and the excerpt; the title, link, author, picture and meta are
    // sent regardless. Without an image `featured_media` is 0, matching the absence of the media
    // object below.
    QJsonObject json{
        {"id", p.id},
        {"date", p.date},
        {"date_gmt", gmtDate(p.date)},
        {"slug", p.slug},
        {"status", "publish"},
        {"type", p.type},
        {"link", kSiteLink + QLatin1Char('/') + p.slug + QLatin1Char('/')},
        {"title", QJsonObject{{"rendered", p.title}}},
        {"content", p.password.isEmpty() ? rendered(withSiteOrigin(p.content, origin)) : protectedRendered()},
        {"excerpt", p.password.isEmpty() ? rendered(p.excerpt) : protectedRendered()},
        {"author", p.author},
        {"featured_media", p.image.isEmpty() ? 0 : mediaId(p)},
        {"comment_status", "open"},
        {"categories", categories},
        {"tags", QJsonArray()},
        {"meta",
         p.meta.isEmpty() ? QJsonValue(QJsonArray()) : QJsonValue(p.meta)}, // WordPress sends [] for no meta
    };
    // Left out for reviews rather than sent as false.
    if (p.type == QLatin1String("post"))
        json.insert("sticky", p.sticky);
    // WordPress itself sends no comment count; the site's review type adds one.
    if (p.type == QLatin1String("review"))
        json.insert("comment_count", approvedCount(s, p.id));
    if (!embed)
        return json;
    // The author is wrapped in an array of one, the shape that WordPress gives to embedded links.
    QJsonObject embedded{{"author", QJsonArray{authorJson(s, p.author)}}};
    if (!p.image.isEmpty()) {
        embedded.insert("wp:featuredmedia", QJsonArray{QJsonObject{{"id", mediaId(p)},
                                                                   {"media_type", "image"},
                                                                   {"mime_type", "image/jpeg"},
                                                                   {"source_url", p.image}}});
    }
    QJsonArray terms;
    // Follows the order of the post's own category list. Ids without a known category are passed
    // over, so there can be fewer terms than ids.
    for (int id : p.categories) {
        for (const Category &c : s.categories) {
            if (c.id == id)
                terms.append(QJsonObject{
                    {"id", c.id},
                    {"name", c.name},
                    {"slug", c.slug},
                    {"taxonomy", "category"},
                    {"link", kSiteLink + QStringLiteral("/category/") + c.slug + QLatin1Char('/')}});
        }
    }
    // One inner array per taxonomy: categories first, then tags, which are empty just as in `tags`
    // above.
    embedded.insert("wp:term", QJsonArray{terms, QJsonArray()});
    json.insert("_embedded", embedded);
    return json;
}

// WordPress's collection routes give their totals in headers.
SiteReply withTotals(SiteReply reply, int total, int perPage) {
    // `total` is the number of matches before paging, not the length of the list sent.
    reply.withHeader("X-WP-Total", QByteArray::number(total));
    // Rounds up: 45 matches at 10 per page give (45 + 9) / 10 = 5 pages, and no matches give 0.
    // `perPage` must be at least 1.
    reply.withHeader("X-WP-TotalPages", QByteArray::number((total + perPage - 1) / perPage));
    return reply;
}

// The collection routes of WordPress: newest first, paged, with the total in headers.
SiteReply postList(StandInSite &site, const SiteRequest &r, const QString &type) {
    const ContentState &s = state(site);
    int perPage = 10;
    int page = 1;
    if (auto refusal = pagingParams(r, &perPage, &page))
        return *refusal;
    // Only "true" and "1" narrow the list. Another value, "false" included, leaves sticky and
    // other posts together.
    const QString sticky = r.queryValue(QStringLiteral("sticky"));
    const bool onlySticky = sticky == QLatin1String("true") || sticky == QLatin1String("1");
    // The ids are alternatives: "7,8" keeps a post that is in either category. An empty list means
    // no filter; text that is not a number turns into 0 and still counts as a filter.
    QList<int> wanted;
    for (const QString &id :
         r.queryValue(QStringLiteral("categories")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        wanted.append(id.toInt());
    // Pointers into the state instead of copies. They hold because nothing in this handler changes
    // `posts`.
    QList<const Post *> matching;
    for (const Post &p : s.posts) {
        if (p.type != type || (onlySticky && !p.sticky))
            continue;
        if (!wanted.isEmpty() &&
            std::none_of(wanted.begin(), wanted.end(), [&](int id) { return p.categories.contains(id); }))
            continue;
        matching.append(&p);
    }
    const int total = static_cast<int>(matching.size());
    const int pages = (total + perPage - 1) / perPage;
    // Seven matches at ten per page make one page, so page 2 is refused. When nothing matches
    // there is no refusal, and whatever page was asked for comes back as an empty list.
    if (page > pages && total > 0)
        return SiteReply::wpError(
            400, QStringLiteral("rest_post_invalid_page_number"),
            QStringLiteral("The page number requested is larger than the number of pages available."));
    // The presence of the parameter decides, not its value, so "_embed" without a value works.
    const bool embed = r.query.hasQueryItem(QStringLiteral("_embed"));
    QJsonArray list;
    const QString fields = r.queryValue(QStringLiteral("_fields"));
    // The offset is computed in qsizetype because `page` may be as large as INT_MAX when nothing
    // matches, and the product would overflow an int. The loop ends at the end of the matches or
    // once the page is full.
    for (qsizetype i = qsizetype(page - 1) * perPage; i < matching.size() && list.size() < perPage; ++i)
        list.append(WordPressRender::withFields(postJson(s, *matching[i], embed, site.origin()), fields));
    return withTotals(SiteReply::json(list), total, perPage);
}

// Shapes a comment for the list and for the reply to a new one. The author's e-mail is kept out of
// the JSON; the status is included, which lets a poster see that a comment is held.
QJsonObject commentJson(const ContentState &s, const Comment &c) {
    // May be null, since addComments() does not check its post id. The link then has an empty
    // slug.
    const Post *post = s.post(c.post);
    // The number mixes author and comment id, so the picture differs between comments: author 2
    // and comment 302 give 2 * 7919 + 302 = 16140. The text stops at "?s=" so that the three sizes
    // can be appended below.
    const QString avatar =
        kUploads + QStringLiteral("/avatars/commentaire-%1.png?s=").arg(c.author * 7919 + c.id);
    return QJsonObject{
        {"id", c.id},
        {"post", c.post},
        {"parent", c.parent},
        {"author", c.author},
        {"author_name", c.authorName},
        {"author_url", ""},
        {"date", c.date},
        {"date_gmt", gmtDate(c.date)},
        {"content", QJsonObject{{"rendered", c.content}}},
        {"link", kSiteLink + QLatin1Char('/') + (post ? post->slug : QString()) +
                     QStringLiteral("/#comment-%1").arg(c.id)},
        {"status", c.status},
        {"type", "comment"},
        {"author_avatar_urls",
         QJsonObject{{"24", avatar + "24"}, {"48", avatar + "48"}, {"96", avatar + "96"}}},
    };
}

// Both comment routes share the checks; `guestsAllowed` is the site's own route.
SiteReply createComment(StandInSite &site, const SiteRequest &r, bool guestsAllowed) {
    // Checks run in a fixed order: login, post, content, parent, flood, then a guest's name and
    // e-mail. The first failure is what the client sees, and nothing is appended to the comments
    // until the last one has passed.
    ContentState &s = state(site);
    const SiteAccounts &accounts = site.store<SiteAccounts>();
    // WordPress's own route knows the member only through the REST nonce; the site's route reads
    // the login cookie itself.
    int userId = 0;
    // An id of 0 is not an error on this route: the request goes on as a guest's. On the other
    // route a bad nonce ends it at once, and an id still at 0 is refused just after.
    if (guestsAllowed) {
        userId = accounts.userIdFor(r);
    } else if (accounts.restAuth(r, &userId) == SiteAccounts::RestAuth::BadNonce) {
        return restBadNonceReply();
    }
    if (userId == 0 && !guestsAllowed)
        return SiteReply::wpError(401, QStringLiteral("rest_comment_login_required"),
                                  QStringLiteral("Sorry, you must be logged in to comment."));
    // A missing or unreadable number becomes 0 and ends in the refusal below. Reviews are accepted
    // as well as posts, because the lookup gives no type.
    const int postId = r.formValue(QStringLiteral("post")).toInt();
    if (!s.post(postId))
        return SiteReply::wpError(
            403, QStringLiteral("rest_comment_invalid_post_id"),
            QStringLiteral("Sorry, you are not allowed to create this comment without a post."));
    const QString content = r.formValue(QStringLiteral("content"));
    // Trimming serves for this test alone; the stored comment keeps its surrounding blanks.
    if (content.trimmed().isEmpty())
        return SiteReply::wpError(400, QStringLiteral("rest_comment_content_invalid"),
                                  QStringLiteral("Invalid comment content."));
    // Absent or unreadable means 0, a new thread. A positive id must name a comment under this
    // same post; the status of that comment is not looked at.
    const int parent = r.formValue(QStringLiteral("parent")).toInt();
    if (parent > 0 && std::none_of(s.comments.begin(), s.comments.end(),
                                   [&](const Comment &c) { return c.id == parent && c.post == postId; }))
        return SiteReply::wpError(400, QStringLiteral("rest_comment_invalid_parent"),
                                  QStringLiteral("Invalid comment parent."));
    // WordPress's flood check: one comment per author every 15 s (a member by id, a guest by e-mail).
    const QDateTime now = QDateTime::currentDateTime();
    // From here on a null `member` means a guest, and the identity used for the flood check and
    // for the stored comment follows from it.
    const SiteUser *member = accounts.byId(userId);
    // Trimmed in the same way as the address stored further down, or the comparison between the
    // two would miss.
    const QString email = member ? member->email : r.formValue(QStringLiteral("author_email")).trimmed();
    // Members are matched by id. The test on author 0 keeps a guest from being blocked by a
    // member's comment with the same address, and an empty address matches nobody, since it is
    // refused later anyway.
    const auto byThisAuthor = [&](const Comment &c) {
        return member ? c.author == member->id
                      : (!email.isEmpty() && c.author == 0 && c.authorEmail == email);
    };
    // With the default of 15, a second comment after 10 seconds is refused and one after 15
    // passes, as 15 < 15 is false. Held comments count too. The validity test skips comments that
    // were seeded, not posted.
    if (std::any_of(s.comments.begin(), s.comments.end(), [&](const Comment &c) {
            return byThisAuthor(c) && c.postedAt.isValid() && c.postedAt.secsTo(now) < s.floodSeconds;
        }))
        return SiteReply::wpError(400, QStringLiteral("comment_flood"),
                                  QStringLiteral("You are posting comments too quickly. Slow down."));
    Comment c;
    // Taken before a guest's name and e-mail are checked, so a refused guest uses up a number. Ids
    // stay unique but may have gaps.
    c.id = s.nextCommentId++;
    c.post = postId;
    c.postedAt = now;
    c.parent = parent;
    c.date = siteDate(QDateTime::currentDateTime());
    // Escaping turns "<b>" into "&lt;b&gt;", so what was typed appears as text in content that
    // clients treat as HTML. The whole comment becomes a single paragraph.
    c.content = QStringLiteral("<p>%1</p>\n").arg(content.toHtmlEscaped());
    if (const SiteUser *user = member) {
        c.author = userId;
        c.authorName = user->displayName;
        c.authorEmail = user->email;
        // WordPress approves a member's comment only once one of theirs has been approved.
        if (std::none_of(s.comments.begin(), s.comments.end(), [&](const Comment &other) {
                // Looks at comments under other posts as well, seeded ones included. It runs
                // before the new comment is appended, whose default status is "approved" and would
                // otherwise satisfy the test itself.
                return other.author == userId && other.status == QLatin1String("approved");
            }))
            c.status = QStringLiteral("hold");
    } else {
        // A guest's `author` stays 0, which the flood check relies on. The refusal has the site's
        // own shape, with `success` and a message for the reader, because guests come in through
        // that route alone.
        c.authorName = r.formValue(QStringLiteral("author_name")).trimmed();
        c.authorEmail = r.formValue(QStringLiteral("author_email")).trimmed();
        if (c.authorName.isEmpty() || !c.authorEmail.contains(QLatin1Char('@')))
            return SiteReply::json(
                QJsonObject{{"success", false}, {"message", QStringLiteral("Nom et e-mail valides requis.")}},
                400);
        c.status = QStringLiteral("hold"); // guests wait for moderation
    }
    s.comments.append(c);
    // The two routes answer differently: the site's own wraps the comment beside `success`,
    // WordPress's returns it bare. Both give 201 for a held comment too, so the status member is
    // what tells the difference.
    if (guestsAllowed)
        return SiteReply::json(QJsonObject{{"success", true}, {"comment", commentJson(s, c)}}, 201);
    return SiteReply::json(commentJson(s, c), 201);
}

// Returns the mean rounded to one decimal and writes the number of reviews to `count`, which must
// not be null. A mean of 7.25 becomes 72.5, rounds to 73 and gives 7.3. Pending reviews are left
// out of both figures.
double readerAverage(const ContentState &s, int gameId, int *count) {
    double sum = 0;
    int n = 0;
    for (const ReaderReview &r : s.readerReviews) {
        if (r.game == gameId && r.approved) {
            sum += r.rating;
            ++n;
        }
    }
    *count = n;
    // Without reviews the answer is 0 and the division is avoided; `count` is what separates that
    // from a real average of 0.
    return n == 0 ? 0 : std::round(sum / n * 10) / 10;
}

QJsonObject readerReviewJson(const ReaderReview &r) {
    // The paragraph tags go before the text is cut to 80 characters, so they neither use up that
    // length nor end up cut in half. Other markup and entities would stay.
    QString excerpt = r.content;
    excerpt.remove(QStringLiteral("<p>")).remove(QStringLiteral("</p>"));
    return QJsonObject{{"id", r.id},           {"title", r.title},   {"excerpt", excerpt.left(80)},
                       {"content", r.content}, {"author", r.author}, {"date", r.date},
                       {"rating", r.rating}};
}

// Gives the short form for the list, or with `detail` the full one. `origin` matters to the
// description alone, so the list call can leave it out.
QJsonObject gameJson(const ContentState &s, const Game &g, bool detail, const QString &origin = {}) {
    int count = 0;
    const double average = readerAverage(s, g.id, &count);
    // Missing pictures and PEGI parts are null, not empty. The PEGI picture is taken from the
    // uploads when the game names one and otherwise from the theme, so class "7" ends in
    // "/pegi/7.png". The average is text with one decimal, "7.5" for game 55, whereas the review
    // extras route sends a number.
    QJsonObject json{
        {"id", g.id},
        {"name", g.name},
        {"slug", g.name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'))},
        {"release_date", g.releaseDate},
        {"image_url", g.image.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(kUploads + g.image)},
        {"pegi_label", g.pegi.isEmpty() || g.pegiParts == Game::Pegi::ImageOnly
                           ? QJsonValue(QJsonValue::Null)
                           : QJsonValue(QStringLiteral("PEGI ") + g.pegi)},
        {"pegi_image",
         g.pegi.isEmpty() || g.pegiParts == Game::Pegi::LabelOnly ? QJsonValue(QJsonValue::Null)
         : !g.pegiImage.isEmpty()
             ? QJsonValue(kUploads + g.pegiImage)
             : QJsonValue(kSiteLink +
                          QStringLiteral("/wp-content/themes/zentrovia/pegi/%1.png").arg(g.pegi))},
        {"genres", QJsonArray::fromStringList(g.genres)},
        {"developers", QJsonArray::fromStringList(g.developers)},
        {"platforms", QJsonArray::fromStringList(g.platforms)},
        {"article_count", static_cast<int>(g.articles.size())},
        {"reader_reviews_count", count},
        {"reader_reviews_average", QString::number(average, 'f', 1)},
    };
    if (!detail)
        return json;
    json.insert("description", withSiteOrigin(g.description, origin));
    QJsonArray articles;
    // The lookup gives no type, so game 58 lists post 101 and review 201 together. Ids that match
    // no post are passed over, while `article_count` above counts the ids themselves.
    for (int id : g.articles) {
        if (const Post *p = s.post(id))
            articles.append(QJsonObject{
                {"id", p->id},
                {"title", p->title},
                {"excerpt", p->excerpt},
                {"date", p->date},
                {"image_url", p->image.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(p->image)}});
    }
    json.insert("latest_articles", articles);
    QJsonArray gallery;
    for (const QString &image : g.gallery)
        gallery.append(kUploads + image);
    json.insert("media_gallery", gallery);
    QJsonArray latest;
    // Walks back from the end, so the last appended come first, and stops after three. Pending
    // reviews do not use up a place.
    for (auto it = s.readerReviews.crbegin(); it != s.readerReviews.crend() && latest.size() < 3; ++it) {
        if (it->game == g.id && it->approved)
            latest.append(readerReviewJson(*it));
    }
    json.insert("latest_user_reviews", latest);
    return json;
}

} // namespace

// Gives code outside this unit a post or review in brief, without access to the state. It seeds on
// demand and returns an empty optional for an unknown id. A missing picture is an empty string
// here, not null.
std::optional<QJsonObject> contentArticleSummary(StandInSite &site, int postId) {
    const ContentState &s = state(site);
    const Post *p = s.post(postId);
    if (!p)
        return std::nullopt;
    return QJsonObject{{"id", p->id},
                       {"title", p->title},
                       {"url", kSiteLink + QLatin1Char('/') + p->slug + QLatin1Char('/')},
                       {"image_url", p->image}};
}

// Appends comments as approved guests' ones, with ids and dates taken as given. Dates must be in
// kDateFormat, because the list sorts them as text and gmtDate() parses them. Ids must not repeat
// existing ones, and the post is not checked.
void addComments(StandInSite &site, int postId, const QList<AddedComment> &comments) {
    // Goes to the store without seeding. Comments added this early survive a later seed(), which
    // appends to that list.
    ContentState &s = site.store<ContentState>();
    for (const AddedComment &added : comments) {
        Comment c;
        c.id = added.id;
        c.post = postId;
        c.parent = added.parent;
        c.authorName = QStringLiteral("Lecteur %1").arg(added.id);
        c.authorEmail = QStringLiteral("lecteur%1@example.fr").arg(added.id);
        c.date = added.date;
        c.content = WordPressRender::comment(added.text);
        s.comments.append(c);
    }
}

// Takes effect from the next comment and survives seed(), which does not touch the value.
// seedContentFromFixtures() resets it to 15, so call this afterwards.
void setCommentFloodSeconds(StandInSite &site, int seconds) {
    site.store<ContentState>().floodSeconds = seconds;
}

// Combines two sources: `fixtures` has the texts and `seeded` the ids, filed by kind and then by
// login, slug or key. Existing content and accounts are discarded. Members are loaded before
// comments, because comments look up their authors among the accounts.
void seedContentFromFixtures(StandInSite &site, const QJsonObject &fixtures, const QJsonObject &seeded) {
    ContentState &s = site.store<ContentState>();
    // Clears events, games and reader reviews too, and nothing below refills them. Comments added
    // and flood settings made earlier are lost with the rest.
    s = ContentState{};
    s.seeded = true;
    // A kind or name that is not in `seeded` gives 0 without an error, so a spelling difference
    // between the two sources shows up as an id of 0.
    auto idOf = [&](const char *kind, const QString &name) {
        return seeded.value(QLatin1String(kind)).toObject().value(name).toInt();
    };
    const QString sourceDate = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // Changes the notation but not the time: "2026-03-01 10:00:00" becomes "2026-03-01T10:00:00".
    // Fixture dates therefore have to be in the site's time. Unreadable ones become empty.
    auto date = [&](const QJsonValue &value) {
        return QDateTime::fromString(value.toString(), sourceDate).toString(kDateFormat);
    };

    SiteAccounts &accounts = site.store<SiteAccounts>();
    accounts.users.clear();
    for (const QJsonValue &value : fixtures.value("members").toArray()) {
        const QJsonObject member = value.toObject();
        const QString login = member.value("login").toString();
        const QString name = WordPressRender::storedName(member.value("display_name").toString());
        accounts.users.append({idOf("members", login), login, member.value("password").toString(), name,
                               member.value("email").toString(), QString(), QString()});
        // The login becomes the slug, so links do not depend on the display name. The id is the
        // account's, which lets posts and comments refer to the same person.
        s.authors.append({idOf("members", login), name, QString(), login});
    }
    for (const QJsonValue &value : fixtures.value("categories").toArray()) {
        const QJsonObject category = value.toObject();
        const QString slug = category.value("slug").toString();
        s.categories.append(
            {idOf("categories", slug), WordPressRender::storedName(category.value("name").toString()), slug});
    }
    // Keyed by the slug of the post that shows the picture, not by a media name.
    const QJsonObject media = seeded.value("media").toObject();
    // Keeps the order of the fixtures, and postList() does not sort, so they have to be listed
    // newest first.
    for (const QJsonValue &value : fixtures.value("posts").toArray()) {
        const QJsonObject source = value.toObject();
        Post p;
        p.slug = source.value("slug").toString();
        // Needs the slug set just before, since that is the key of the post's id.
        p.id = idOf("posts", p.slug);
        p.date = date(source.value("date"));
        p.title = WordPressRender::title(source.value("title").toString());
        p.content = WordPressRender::content(source.value("content").toString());
        p.excerpt =
            WordPressRender::excerpt(source.value("excerpt").toString(), source.value("content").toString());
        p.author = idOf("members", source.value("author").toString());
        // A post without an entry keeps an empty image, so `featured_media` is 0. With one, the
        // given media id replaces the id + 1000 rule.
        if (media.contains(p.slug)) {
            p.image = media.value(p.slug).toObject().value("source_url").toString();
            p.mediaId = media.value(p.slug).toObject().value("id").toInt();
        }
        for (const QJsonValue &slug : source.value("categories").toArray())
            p.categories.append(idOf("categories", slug.toString()));
        p.sticky = source.value("sticky").toBool();
        p.password = source.value("password").toString();
        s.posts.append(std::move(p));
    }
    for (const QJsonValue &value : fixtures.value("comments").toArray()) {
        const QJsonObject source = value.toObject();
        Comment c;
        c.id = idOf("comments", source.value("key").toString());
        c.post = idOf("posts", source.value("post").toString());
        // Resolved through `seeded`, not through the comments loaded so far, so a reply may stand
        // before its parent in the fixtures.
        c.parent = source.contains("parent") ? idOf("comments", source.value("parent").toString()) : 0;
        // When the login finds no account, the comment takes its name and e-mail from `guest` and
        // keeps author 0.
        if (const SiteUser *member = accounts.byLogin(source.value("member").toString())) {
            c.author = member->id;
            c.authorName = member->displayName;
            c.authorEmail = member->email;
        } else {
            c.authorName = source.value("guest").toObject().value("name").toString();
            c.authorEmail = source.value("guest").toObject().value("email").toString();
        }
        c.date = date(source.value("date"));
        c.content = WordPressRender::comment(source.value("content").toString());
        // A missing status means approved. Whatever else is written there becomes "hold", so such
        // a comment is stored but not listed.
        c.status = source.value("status").toString(QStringLiteral("approved")) == QLatin1String("approved")
                       ? QStringLiteral("approved")
                       : QStringLiteral("hold");
        s.comments.append(c);
    }
    // Describes many comments by one member in a single entry, enough to fill several pages
    // without writing them out.
    const QJsonObject series = fixtures.value("comment_series").toObject();
    const SiteUser *member = accounts.byLogin(series.value("member").toString());
    const QDateTime first = QDateTime::fromString(series.value("date").toString(), sourceDate);
    // Adds nothing when the member is unknown or the count is missing. Numbering starts at 1
    // because the keys in `seeded` end in "-1", "-2" and so on.
    for (int n = 1; member && n <= series.value("count").toInt(); ++n) {
        Comment c;
        c.id = idOf("comments", series.value("key").toString() + QStringLiteral("-%1").arg(n));
        c.post = idOf("posts", series.value("post").toString());
        c.author = member->id;
        c.authorName = member->displayName;
        c.authorEmail = member->email;
        // One minute apart, so they have distinct dates and a definite order: number 1 has the
        // given date and number 3 is two minutes later.
        c.date = first.addSecs(60 * (n - 1)).toString(kDateFormat);
        // Puts the number in place of "%d", so the comments can be told apart by their text.
        c.content =
            WordPressRender::comment(series.value("content").toString().replace("%d", QString::number(n)));
        s.comments.append(c);
    }
    // Comments posted from now on count from here, so the ids in `seeded` have to stay below 1000
    // to avoid duplicates.
    s.nextCommentId = 1000;
}

// Enlarges the site for a home page with several pages of news and a release calendar. It goes
// through state(), so the base content is there first, and a second call adds nothing.
void seedHomeContent(StandInSite &site) {
    ContentState &s = state(site);
    if (s.homeSeeded)
        return;
    s.homeSeeded = true;
    const QDateTime now = QDateTime::currentDateTime();
    // Categories as editors name them: two review categories, a leading blank, one without posts.
    s.categories.append({{30, QStringLiteral("Actus"), QStringLiteral("actus")},
                         {31, QStringLiteral("Critiques jeux"), QStringLiteral("critiques-jeux")},
                         {32, QStringLiteral("Critiques matériel"), QStringLiteral("critiques-materiel")},
                         {33, QStringLiteral(" Indé"), QStringLiteral("inde")}});
    static const QStringList subjects{
        QStringLiteral("Le patch 1.2 de Starfield Odyssey corrige enfin la navigation"),
        QStringLiteral("Trois jeux indé à surveiller cet hiver"),
        QStringLiteral("La saison 4 de Rocket Arena débute la semaine prochaine"),
        QStringLiteral("Un remake de Chrono Quest annoncé pour 2027"),
        QStringLiteral("Les soldes d’hiver arrivent sur les boutiques en ligne"),
        QStringLiteral("Critique express : Lumen Drift"),
        QStringLiteral("Le studio Brumes ouvre un second bureau à Montréal"),
        QStringLiteral("Quel casque choisir pour jouer en 2027 ?"),
    };
    // As long as `subjects`, so a headline keeps its category each time it comes round: the sixth
    // falls in 31 and the eighth in 32, the two review categories.
    static const QList<QList<int>> categoryCycle{{30}, {33}, {30, 1}, {30}, {20}, {31}, {1}, {32}};
    // 38 news posts after the stand-in's own, one a day further back: with them the site holds 45.
    for (int i = 0; i < 38; ++i) {
        Post p;
        // Runs from 401 to 438, clear of the built-in posts and reviews.
        p.id = 401 + i;
        p.slug = QStringLiteral("actu-%1").arg(p.id);
        // Starts twelve days back, right after the long read at eleven, so that appending keeps
        // the posts newest first.
        p.date = siteDate(now.addDays(-(12 + i)).addSecs(-7200));
        // The eight headlines repeat, so the running number keeps the titles distinct.
        p.title = QStringLiteral("%1 (%2)").arg(subjects[i % subjects.size()]).arg(i + 1);
        p.excerpt = QStringLiteral("<p>Ce qu’il faut savoir, en quelques lignes.</p>");
        p.content = QStringLiteral("<p>Le détail de l’annonce et nos premières impressions.</p>");
        p.author = i % 2 ? 1 : 3;
        // Leaves out the picture for i = 3, 8, 13 and so on, one post in five, to mix entries with
        // and without an image.
        p.image = i % 5 == 3 ? QString() : kUploads + QStringLiteral("/2026/01/actu-%1.jpg").arg(p.id);
        p.categories = categoryCycle[i % categoryCycle.size()];
        s.posts.append(p);
    }
    // Releases from today on (13 of them, in the shapes the site mixes), one yesterday and dates that
    // read as nothing.
    const QDate today = QDate::currentDate();
    // A plain date `days` from today; times are added to it below where an entry needs one.
    auto iso = [&](int days) { return today.addDays(days).toString(QStringLiteral("yyyy-MM-dd")); };
    // These strings reach the client as they are, so it has to cope with day-first dates, times
    // after a blank or a "T", a month or a year alone, and text that is no date.
    const QList<std::pair<QString, QString>> releases{
        {QStringLiteral("Lumen Drift"), iso(0)},
        {QStringLiteral("Rocket Arena 2"), iso(3) + QStringLiteral(" 18:00:00")},
        {QStringLiteral("Chrono Quest Remake"), today.addDays(6).toString(QStringLiteral("dd/MM/yyyy"))},
        {QStringLiteral("Neon Harbor"), iso(9) + QStringLiteral("T10:00:00")},
        {QStringLiteral("Brumes d’Armor"), iso(13)},
        {QStringLiteral("Starfield Odyssey : Abysses"), iso(18)},
        {QStringLiteral("Pixel Kart Deluxe"), iso(24)},
        {QStringLiteral("Les Chroniques de Vell"), today.addMonths(1).toString(QStringLiteral("yyyy-MM"))},
        {QStringLiteral("Tactica Nova"), iso(41)},
        {QStringLiteral("Moonlit Garden"), iso(55)},
        {QStringLiteral("Iron Tide"), iso(70)},
        {QStringLiteral("Echoes of Karst"), iso(90)},
        {QStringLiteral("Hollow Depths"), QString::number(today.year() + 1)},
        {QStringLiteral("Retour vers hier"), iso(-1)},
        {QStringLiteral("Projet Orion"), QStringLiteral("TBA")},
        {QStringLiteral("Sans date annoncée"), QString()},
        {QStringLiteral("Format inconnu"), today.addDays(30).toString(QStringLiteral("yyyy/MM/dd"))},
    };
    // Continues above the built-in games, 55 to 60. Ids follow the order of the list, so the first
    // release is 70 and the last 86.
    int id = 70;
    for (const auto &[name, date] : releases) {
        Game g;
        g.id = id++;
        g.name = name;
        g.releaseDate = date;
        // Games 73, 77, 81 and 85 have no picture and are sent with a null `image_url`.
        g.image = g.id % 4 == 1 ? QString() : QStringLiteral("/games/sortie-%1.jpg").arg(g.id);
        g.platforms = g.id % 3 == 0 ? QStringList{QStringLiteral("PC")}
                                    : QStringList{QStringLiteral("PS5"), QStringLiteral("Xbox Series"),
                                                  QStringLiteral("PC")};
        s.games.append(g);
    }
}

// Installs the routes; `site` must outlive them, since the handlers keep a pointer to it. They
// look up the state when a request arrives, so content replaced or added after this call is served
// without registering again.
void registerContentRoutes(StandInSite &site) {
    // Seeds now and not at the first request, which fixes the moment that the relative dates count
    // from.
    state(site);
    StandInSite *self = &site;

    site.route("GET", kWp + QStringLiteral("/posts"),
               [self](const SiteRequest &r) { return postList(*self, r, QStringLiteral("post")); });
    site.route("GET", kWp + QStringLiteral("/review"),
               [self](const SiteRequest &r) { return postList(*self, r, QStringLiteral("review")); });
    // The first capture is the path's type and the second the id. Digits alone are accepted, so a
    // slug does not match this pattern.
    site.route("GET", kWp + QStringLiteral("/(posts|review)/(\\d+)"), [self](const SiteRequest &r) {
        const ContentState &s = state(*self);
        // The path says "posts" but the stored type is "post". The type takes part in the lookup,
        // so asking for review 201 under "posts" gives a 404.
        const QString type = r.captures.value(0) == QLatin1String("review") ? QStringLiteral("review")
                                                                            : QStringLiteral("post");
        const Post *p = s.post(r.captures.value(1).toInt(), type);
        if (!p)
            return SiteReply::wpError(404, QStringLiteral("rest_post_invalid_id"),
                                      QStringLiteral("Invalid post ID."));
        return SiteReply::json(WordPressRender::withFields(
            postJson(s, *p, r.query.hasQueryItem(QStringLiteral("_embed")), self->origin()),
            r.queryValue(QStringLiteral("_fields"))));
    });

    site.route("GET", kWp + QStringLiteral("/categories"), [self](const SiteRequest &r) {
        const ContentState &s = state(*self);
        const int perPage = std::clamp(intQuery(r, QStringLiteral("per_page"), 10), 1, 100);
        // "1" and "true" are the values that hide categories without posts; with the built-in
        // content, that removes category 20.
        const bool hideEmpty = r.queryValue(QStringLiteral("hide_empty")) == QLatin1String("1") ||
                               r.queryValue(QStringLiteral("hide_empty")) == QLatin1String("true");
        QJsonArray list;
        for (const Category &c : s.categories) {
            // Counts reviews together with posts, as both are filed under the same categories. In
            // the built-in content category 7 has post 105 and reviews 201, 203 and 204, so it
            // counts 4.
            const int count = static_cast<int>(std::count_if(
                s.posts.begin(), s.posts.end(), [&](const Post &p) { return p.categories.contains(c.id); }));
            if (hideEmpty && count == 0)
                continue;
            list.append(
                QJsonObject{{"id", c.id},
                            {"count", count},
                            {"description", ""},
                            {"link", kSiteLink + QStringLiteral("/category/") + c.slug + QLatin1Char('/')},
                            {"name", c.name},
                            {"slug", c.slug},
                            {"taxonomy", "category"},
                            {"parent", 0}});
        }
        return withTotals(SiteReply::json(list), static_cast<int>(list.size()), perPage);
    });

    site.route("GET", kWp + QStringLiteral("/comments"), [self](const SiteRequest &r) {
        const ContentState &s = state(*self);
        // Visitors may ask for approved comments, which they would get anyway. A request for held
        // ones or spam is refused instead of being answered with an empty list.
        const QString status = r.queryValue(QStringLiteral("status"));
        if (!status.isEmpty() && status != QLatin1String("approve") && status != QLatin1String("approved"))
            return SiteReply::wpError(401, QStringLiteral("rest_forbidden_param"),
                                      QStringLiteral("Query parameter not permitted: status"));
        // Absent or unreadable gives 0, which below means the comments of the whole site.
        const int postId = intQuery(r, QStringLiteral("post"), 0);
        int perPage = 10;
        int page = 1;
        if (auto refusal = pagingParams(r, &perPage, &page))
            return *refusal;
        // WordPress keeps the comments of a protected post from visitors who have not given the
        // password.
        if (const Post *post = s.post(postId); post && !post->password.isEmpty())
            return SiteReply::wpError(
                401, QStringLiteral("rest_cannot_read_post"),
                QStringLiteral("Sorry, you are not allowed to read the post for this comment."));
        // Copies, so that sorting does not disturb the stored order.
        QList<Comment> matching;
        for (const Comment &c : s.comments) {
            if ((postId == 0 || c.post == postId) && c.status == QLatin1String("approved"))
                matching.append(c);
        }
        std::stable_sort(matching.begin(), matching.end(),
                         [](const Comment &a, const Comment &b) { return a.date < b.date; });
        // Newest first unless "asc" is asked for. Sorting upwards and then reversing makes one
        // order the exact mirror of the other, even for comments with the same date.
        if (r.queryValue(QStringLiteral("order")) != QLatin1String("asc"))
            std::reverse(matching.begin(), matching.end());
        // A page past the last is an empty page (WordPress checks the page only of its posts).
        const int total = static_cast<int>(matching.size());
        QJsonArray list;
        // With no check against the last page, a large page number reaches this line; computed in
        // qsizetype, the offset stays beyond the list and the loop adds nothing.
        for (qsizetype i = qsizetype(page - 1) * perPage; i < matching.size() && list.size() < perPage; ++i)
            list.append(commentJson(s, matching[i]));
        return withTotals(SiteReply::json(list), total, perPage);
    });
    site.route("POST", kWp + QStringLiteral("/comments"),
               [self](const SiteRequest &r) { return createComment(*self, r, false); });
    site.route("POST", kMobile + QStringLiteral("/comments"),
               [self](const SiteRequest &r) { return createComment(*self, r, true); });

    site.route("GET", SiteRoutePrefix::kAgenda + QStringLiteral("/events"), [self](const SiteRequest &r) {
        const ContentState &s = state(*self);
        // Compared as text with the start. A bare date takes in the whole day, because "2026-03-10
        // 14:00:00" sorts after its own prefix "2026-03-10". Without the parameter past events are
        // included.
        const QString from = r.queryValue(QStringLiteral("from"));
        const int perPage = std::clamp(intQuery(r, QStringLiteral("per_page"), 10), 1, 50);
        QList<QJsonObject> upcoming;
        for (const QJsonObject &e : s.events) {
            if (from.isEmpty() || e.value("start").toString() >= from)
                upcoming.append(e);
        }
        // Start times have one fixed layout with the year first, so ordering them as text puts the
        // soonest first.
        std::stable_sort(upcoming.begin(), upcoming.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value("start").toString() < b.value("start").toString();
        });
        QJsonArray list;
        for (const QJsonObject &e : upcoming) {
            if (list.size() == perPage)
                break;
            list.append(e);
        }
        // `total` counts the events that match `from`, also those cut off by the page size.
        return SiteReply::json(QJsonObject{{"events", list}, {"total", static_cast<int>(upcoming.size())}});
    });

    // Sends the short form of the whole catalogue without paging, so `total` equals the length of
    // the list.
    site.route("GET", kMobile + QStringLiteral("/games"), [self](const SiteRequest &) {
        const ContentState &s = state(*self);
        QJsonArray list;
        for (const Game &g : s.games)
            list.append(gameJson(s, g, false));
        return SiteReply::json(QJsonObject{{"games", list}, {"total", static_cast<int>(list.size())}});
    });
    // The detail form needs the origin, because the description may hold links to the running
    // site.
    site.route("GET", kMobile + QStringLiteral("/games/(\\d+)"), [self](const SiteRequest &r) {
        const ContentState &s = state(*self);
        const Game *g = s.game(r.captures.value(0).toInt());
        if (!g)
            return SiteReply::wpError(404, QStringLiteral("zvr_game_not_found"),
                                      QStringLiteral("Jeu introuvable."));
        return SiteReply::json(QJsonObject{{"game", gameJson(s, *g, true, self->origin())}});
    });
    site.route("GET", kMobile + QStringLiteral("/games/(\\d+)/reader-reviews"), [self](const SiteRequest &r) {
        const ContentState &s = state(*self);
        const int gameId = r.captures.value(0).toInt();
        if (!s.game(gameId))
            return SiteReply::wpError(404, QStringLiteral("zvr_game_not_found"),
                                      QStringLiteral("Jeu introuvable."));
        // Values below 1 become 1 and the page size is held between 1 and 50. This route corrects
        // bad paging, where the WordPress collections refuse it.
        const int page = std::max(1, intQuery(r, QStringLiteral("page"), 1));
        const int perPage = std::clamp(intQuery(r, QStringLiteral("per_page"), 10), 1, 50);
        QList<ReaderReview> reviews;
        for (const ReaderReview &review : s.readerReviews) {
            // Submitted reviews stay out until approved, and so does their share in the page
            // count.
            if (review.game == gameId && review.approved)
                reviews.append(review);
        }
        // By rating the highest come first, and equal ratings keep their stored order. Another
        // value, or none, sorts by date with the newest first.
        if (r.queryValue(QStringLiteral("sort")) == QLatin1String("rating"))
            std::stable_sort(reviews.begin(), reviews.end(),
                             [](const auto &a, const auto &b) { return a.rating > b.rating; });
        else
            std::stable_sort(reviews.begin(), reviews.end(),
                             [](const auto &a, const auto &b) { return a.date > b.date; });
        QJsonArray list;
        for (qsizetype i = qsizetype(page - 1) * perPage; i < reviews.size() && list.size() < perPage; ++i)
            list.append(readerReviewJson(reviews[i]));
        const int total = static_cast<int>(reviews.size());
        // At least one page is reported, so a game without reviews is on page 1 of 1, unlike
        // withTotals(), which gives 0. A page past the end has an empty list with the true totals.
        return SiteReply::json(QJsonObject{{"reviews", list},
                                           {"page", page},
                                           {"total", total},
                                           {"total_pages", std::max(1, (total + perPage - 1) / perPage)}});
    });

    site.route("GET", kMobile + QStringLiteral("/review/(\\d+)/extras"), [self](const SiteRequest &r) {
        const ContentState &s = state(*self);
        const int reviewId = r.captures.value(0).toInt();
        // The type is part of the check, so the id of an ordinary post gives a 404 even though it
        // exists.
        if (!s.post(reviewId, QStringLiteral("review")))
            return SiteReply::wpError(404, QStringLiteral("zvr_review_not_found"),
                                      QStringLiteral("Test introuvable."));
        const Game *game = nullptr;
        // The link is stored on the game, hence the search. It runs to the end, so if two games
        // named the same review the later one would be used.
        for (const Game &g : s.games) {
            if (g.reviewId == reviewId)
                game = &g;
        }
        int count = 0;
        const double average = game ? readerAverage(s, game->id, &count) : 0;
        // A review without a game, such as 202, is still a success: the counts are 0, the texts
        // empty and `game_term_id` 0. For review 204 the reply gives game 55 with 2 reviews and an
        // average of 7.5.
        return SiteReply::json(QJsonObject{
            {"reader_reviews_count", count},
            {"reader_reviews_average", average},
            {"readers_url", game ? kSiteLink + QStringLiteral("/jeux/%1/avis/").arg(game->id) : QString()},
            {"game_name", game ? game->name : QString()},
            {"game_term_id", game ? game->id : 0},
        });
    });

    // Handed to memberRoute() together with the handler, which takes a SiteUser by reference and
    // so does not deal with requests that have no member.
    const SiteReply reviewLoginRequired = SiteReply::wpError(
        401, QStringLiteral("zvr_login_required"), QStringLiteral("Connecte-toi pour publier un avis."));
    memberRoute(
        site, "POST", kMobile + QStringLiteral("/review/submit-user"), reviewLoginRequired,
        [self](const SiteRequest &r, const SiteUser &user) {
            ContentState &s = state(*self);
            // A body that is not a JSON object gives an empty one, which then fails at the game
            // lookup instead of needing its own error.
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            // The id is read from a JSON string: "58" finds the game, while the bare number 58
            // reads as empty text and ends as not found.
            const Game *game = s.game(body.value("game_id").toString().toInt());
            if (!game)
                return SiteReply::json(
                    QJsonObject{{"success", false}, {"message", QStringLiteral("Jeu introuvable.")}}, 400);
            // Here a JSON number is needed. A missing rating or one sent as text becomes -1 and
            // fails the range test, so it cannot pass for a real rating of 0, which is allowed.
            const double rating = body.value("rating").toDouble(-1);
            if (rating < 0 || rating > 10)
                return SiteReply::json(
                    QJsonObject{{"success", false},
                                {"message", QStringLiteral("La note doit aller de 0 à 10.")}},
                    400);
            const QString content = body.value("content").toString().trimmed();
            if (content.isEmpty())
                return SiteReply::json(
                    QJsonObject{{"success", false}, {"message", QStringLiteral("Ton avis est vide.")}}, 400);
            // The closing false marks the review as pending, which keeps it out of the lists and
            // averages until something approves it. The text is escaped before it is wrapped, as
            // for comments, and the title may be empty.
            ReaderReview review{s.nextReaderReviewId++,
                                game->id,
                                body.value("title").toString().trimmed(),
                                QStringLiteral("<p>%1</p>").arg(content.toHtmlEscaped()),
                                user.displayName,
                                siteDate(QDateTime::currentDateTime()),
                                rating,
                                false};
            s.readerReviews.append(review);
            return SiteReply::json(
                QJsonObject{{"success", true},
                            {"review_id", review.id},
                            {"status", "pending"},
                            {"message", QStringLiteral("Merci ! Ton avis sera publié après modération.")}});
        });
}
