/*
 * Turns profile replies into PublicProfileRecord values and compares them whole: a lambda changes
 * an empty record into the one a reply should give, so a field it leaves alone is expected at its
 * default. fromJson sees just the parsed object, whose keys Qt keeps sorted, while fromReply also
 * gets the raw bytes, which still hold the order the site wrote. The fixture sets the site origin
 * before each test and restores it afterwards, because the expected picture addresses depend on
 * it. When a comparison fails, PrintTo supplies the text of both records.
 */
#include "models/public_profile_record.h"
#include "utils/site_origin.h"

#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// gtest prints a record that differs field by field.
void PrintTo(const PublicProfileRecord &r, std::ostream *out) {
    // Joined as key=value, so twitch 42 and x zoe read "twitch=42,x=zoe"; a handle with an empty
    // value still shows its key.
    auto handles = [](const QList<PublicProfileRecord::Handle> &list) {
        QStringList texts;
        for (const auto &[key, value] : list)
            texts.append(key + "=" + value);
        return texts.join(",");
    };
    // A game read from an empty map prints as a lone "@", which tells it from no game at all.
    auto games = [](const QList<PublicProfileRecord::Game> &list) {
        QStringList texts;
        for (const auto &[name, imageUrl] : list)
            texts.append(name + "@" + imageUrl);
        return texts.join(",");
    };
    // Posts are cut down to id and likes: two records whose posts differ elsewhere, such as in
    // their content, print alike.
    QStringList posts;
    for (const CommunityPostRecord &post : r.posts)
        posts.append(QString::number(post.postId()) + ":" + post.likesText());
    // The binding takes the members of relation by position, so adding one stops this from
    // compiling, while reordering them would print flags in the wrong place. They come out as five
    // digits: 01010 means following and requested. Below, the eight texts go into one arg call,
    // which fills them in a single pass, so a "%7" inside a name is not taken for a placeholder.
    const auto &[self, following, friend_, requested, canAccept] = r.relation;
    *out << QStringLiteral("refused %1 message %2 top-self %3 has-profile %4 id %5 name '%6' display '%7' "
                           "username '%8' avatar '%9' banner '%10' status '%11' about '%12' url '%13' ")
                .arg(r.refused)
                .arg(r.refusalMessage.value_or("(none)"))
                .arg(r.selfAtTop)
                .arg(r.hasProfile)
                .arg(r.id)
                .arg(r.name, r.displayName, r.username, r.avatarUrl, r.bannerUrl, r.status, r.about,
                     r.profileUrl)
                .toStdString()
         << QStringLiteral("stats %1/%2/%3 relation %4%5%6%7%8 socials [%9] shown %10 gaming [%11] "
                           "posts [%12] collection [%13] hype [%14]")
                .arg(r.stats.followers)
                .arg(r.stats.following)
                .arg(r.stats.friends)
                .arg(self)
                .arg(following)
                .arg(friend_)
                .arg(requested)
                .arg(canAccept)
                .arg(handles(r.socials))
                .arg(r.showSocials)
                .arg(handles(r.gamingHandles), posts.join(","), games(r.collectionGames), games(r.hypeGames))
                .toStdString();
}

namespace {

class PublicProfileRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        SiteOrigin::setSettingsForTesting("https://www.zentrovia.fr", "", "zentrovia.local");
    }
    // The settings are reached through static functions, so they would outlive the fixture if they
    // were not put back.
    void TearDown() override { SiteOrigin::restoreSettingsForTesting(); }
    // Malformed text gives a null document and then an empty object, so a typo in a literal acts
    // like the reply "{}" and not like a parse error.
    static QJsonObject json(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }
};

TEST_F(PublicProfileRecordTest, RepliesAreReadOnceIntoTheirFields) {
    struct Case {
        const char *what;
        QByteArray reply;
        std::function<void(PublicProfileRecord &)> expected; // applied to an empty record
    };
    // Refusal and message are read apart from each other: success false with a null message
    // refuses and leaves the message unset, while success 0 does not refuse and still keeps 404 as
    // text. The top-level is_self is likewise read even when the profile is unusable.
    const QList<Case> cases{
        {"an empty reply", "{}", [](PublicProfileRecord &) {}},
        {"a refusal without a text", R"({"success": false, "message": null})",
         [](PublicProfileRecord &r) { r.refused = true; }},
        {"only the boolean false refuses; a message of any kind is kept as text",
         R"({"success": 0, "message": 404})", [](PublicProfileRecord &r) { r.refusalMessage = "404"; }},
        {"a profile that is not a map", R"({"profile": "7", "is_self": true})",
         [](PublicProfileRecord &r) { r.selfAtTop = true; }},
        {"the member: lenient numbers, remapped pictures, texts as sent",
         R"({"profile": {"id": "5", "name": 12, "display_name": "Zoé M.", "username": "zoe",
             "avatar_url": " http://zentrovia.local/a.png ", "banner_url": "https://cdn.example/b.jpg",
             "status": "dnd", "about_description": "  Speedruns ", "profile_url": "https://zentrovia.fr/m/zoe",
             "stats": {"followers": "12", "following": null, "friends": 3.9}}})",
         [](PublicProfileRecord &r) {
             // Set as soon as the profile is a map; the later cases have it true with no id in the
             // reply.
             r.hasProfile = true;
             // The id arrives quoted and is still read as a number; the name below goes the other
             // way, from the number 12 to a text.
             r.id = 5;
             r.name = "12";
             r.displayName = "Zoé M.";
             r.username = "zoe";
             // Two steps show here: the blanks around the address are trimmed, then the local
             // origin is replaced, scheme included.
             r.avatarUrl = "https://www.zentrovia.fr/a.png";
             r.bannerUrl = "https://cdn.example/b.jpg";
             r.status = "dnd";
             // Unlike the avatar address, this text keeps its outer blanks.
             r.about = "  Speedruns ";
             r.profileUrl = "https://zentrovia.fr/m/zoe";
             // Followers, following, friends: the quoted "12" counts as 12, null as 0, and 3.9 is
             // cut to 3, not rounded to 4.
             r.stats = {12, 0, 3};
         }},
        {"flags count only when exactly true",
         R"({"is_self": 1, "profile": {"privacy_show_socials": "1", "relation": {"is_self": "1",
             "is_following": true, "is_friend": 1, "has_requested_friendship": true,
             "can_accept_friend_request": "true"}}})",
         [](PublicProfileRecord &r) {
             // Of the seven flags sent, the two written as a bare true count. The number 1 and the
             // texts "1" and "true" leave theirs false, the top-level one included.
             r.hasProfile = true;
             r.relation.isFollowing = true;
             r.relation.hasRequestedFriendship = true;
         }},
        {"maps and lists of another shape count as empty",
         R"({"profile": {"stats": [1], "relation": "ami", "socials": ["x"], "gaming_handles": []},
             "posts": {"id": 1}, "collection_games": "?"})",
         [](PublicProfileRecord &r) { r.hasProfile = true; }},
        {"handles as texts, the lists' map entries in order",
         R"({"profile": {"privacy_show_socials": true, "socials": {"x": "zoe", "twitch": 42},
             "gaming_handles": {"psn": null}},
             "posts": [{"id": 9, "likes_count": 4}, "texte", {"content_html": "<p>a</p>"}],
             "collection_games": [{"name": "Celeste", "image_url": "http://zentrovia.local/c.jpg"}, {}, 7],
             "hype_games": [{"name": "Silksong"}]})",
         [](PublicProfileRecord &r) {
             r.hasProfile = true;
             r.showSocials = true;
             // The reply wrote x first, but the parsed object lists its keys sorted, so twitch
             // leads. The number 42 becomes text.
             r.socials = {{"twitch", "42"}, {"x", "zoe"}};
             // A null value does not drop the handle; it leaves it with an empty text.
             r.gamingHandles = {{"psn", ""}};
             // The bare text between the two maps is skipped. The expected posts are built with
             // the post's own reader, so this checks which entries are taken and in what order,
             // not how a post is parsed.
             r.posts = {CommunityPostRecord::fromJson(json(R"({"id": 9, "likes_count": 4})")),
                        CommunityPostRecord::fromJson(json(R"({"content_html": "<p>a</p>"})"))};
             // An empty map still makes a game with empty texts, whereas the number 7 is dropped.
             r.collectionGames = {{"Celeste", "https://www.zentrovia.fr/c.jpg"}, {"", ""}};
             r.hypeGames = {{"Silksong", ""}};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, since a lambda sets just the fields it names and values from an
        // earlier case would otherwise remain.
        PublicProfileRecord expected;
        c.expected(expected);
        EXPECT_EQ(PublicProfileRecord::fromJson(json(c.reply)), expected);
    }
}

TEST_F(PublicProfileRecordTest, TheReplysTextGivesTheHandlesTheSitesOrder) {
    // A decoy "socials" inside a post, and braces and quotes inside the texts.
    const QByteArray text = R"({"posts": [{"socials": {"aaa": "x"}, "content_html": "{\"socials\": {}}"}],
        "profile": {"socials": {"youtube": "zoe}tube", "x": "zoe", "instagram": "zo\"e"},
        "gaming_handles": {"xbox": "Zoe X", "steam": "zoe_s", "psn": "Zoe-RPG"}}})";
    // Both arguments must come from the same reply, as the object alone has already lost the
    // written order.
    const PublicProfileRecord ordered = PublicProfileRecord::fromReply(json(text), text);
    // A search for the first "socials" would find the one in the post and return aaa; counting
    // braces without skipping quoted texts would stop inside "zoe}tube" and lose the other two
    // handles.
    const QList<PublicProfileRecord::Handle> socials{
        {"youtube", "zoe}tube"}, {"x", "zoe"}, {"instagram", "zo\"e"}};
    EXPECT_EQ(ordered.socials, socials);
    // This is the exact reverse of the sorted order, so a result that fell back to the object's
    // keys cannot pass.
    const QList<PublicProfileRecord::Handle> gaming{
        {"xbox", "Zoe X"}, {"steam", "zoe_s"}, {"psn", "Zoe-RPG"}};
    EXPECT_EQ(ordered.gamingHandles, gaming);
    // Without the text, the keys' order.
    EXPECT_EQ(PublicProfileRecord::fromJson(json(text)).socials.first().key, "instagram");
}

TEST_F(PublicProfileRecordTest, TwoReadingsOfOneReplyAreEqualAndAnyChangeShows) {
    const QByteArray reply = R"({"is_self": false, "profile": {"id": 2, "name": "Lucas",
        "stats": {"followers": 3}, "relation": {"is_following": true}, "socials": {"x": "lucas"}},
        "posts": [{"id": 4, "content_html": "<p>Salut</p>", "likes_count": 1}],
        "collection_games": [{"name": "Hades"}]})";
    const PublicProfileRecord first = PublicProfileRecord::fromJson(json(reply));
    EXPECT_EQ(PublicProfileRecord::fromJson(json(reply)), first);
    // Each pair is applied alone, to a fresh copy of the reply. Between them they reach a post,
    // the relation, the stats, a handle and a game, so equality has to look inside the nested
    // values. A pair whose first text is no longer in the reply would change nothing and fail, not
    // pass unnoticed.
    for (const auto &[from, to] :
         QList<std::pair<QByteArray, QByteArray>>{{R"("likes_count": 1)", R"("likes_count": 2)"},
                                                  {R"("is_following": true)", R"("is_following": false)"},
                                                  {R"("followers": 3)", R"("followers": 4)"},
                                                  {R"("x": "lucas")", R"("x": "lucas2")"},
                                                  {R"("Hades")", R"("Hades II")"}}) {
        SCOPED_TRACE(to.constData());
        EXPECT_NE(PublicProfileRecord::fromJson(json(QByteArray(reply).replace(from, to))), first);
    }
}

} // namespace
