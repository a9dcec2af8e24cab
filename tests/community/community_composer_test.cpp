/*
 * Tests the post composer twice over: first the state object by direct calls, then the same object
 * behind a QML harness driven by clicks and keys. The base fixture puts in a fake file picker,
 * keeps a history of the notices shown, and gives the composer a reload callback that counts its
 * calls and can be made to fail. A test sets fields, publishes, and compares the form the site
 * received with what the composer has kept or cleared. The view fixture adds a window on top and
 * has to drop it before the composer.
 */
#include "community/community_composer_state.h"
#include "services/messenger_route_fixture.h"
#include "services/site_route_prefixes.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service.h"
#include "ui_support/fake_media.h"
#include "ui_support/qml_view.h"
#include "ui_support/test_qml.h"

#include <QQuickItem>
#include <QTest>

namespace {

using SiteRoutePrefix::kCommunity;
const QString kPost = kCommunity + QStringLiteral("/post");
const QString kShare = kCommunity + QStringLiteral("/share");
const QString kUpload = kCommunity + QStringLiteral("/upload-media");

class CommunityComposerTest : public MessengerRouteTest {
protected:
    bool withAllRoutes() const override { return true; }
    // The base comes first because it sets up the site. The picker is in place before the composer
    // exists.
    void SetUp() override {
        MessengerRouteTest::SetUp();
        FilePicker::setInstance(&picker);
        // A notice's text is copied as it appears, since the next one replaces it. Changes that
        // leave no notice visible are skipped, so hiding one adds no entry.
        QObject::connect(&TransientNotifications::instance(), &TransientNotifications::changed, &context,
                         [this] {
                             if (TransientNotifications::instance().visible())
                                 shown.append(TransientNotifications::instance().text());
                         });
        composer = std::make_unique<CommunityComposerState>();
        // Stands in for the feed reload that follows a post or a share. The call is counted before
        // the throw, so a failing reload counts as well.
        composer->setOnPosted([this]() -> QCoro::Task<> {
            ++reloads;
            if (!reloadFailure.isEmpty())
                throw AppError(reloadFailure);
            // This makes the lambda a coroutine, so the exception above is kept in the task and
            // reaches whoever awaits it.
            co_return;
        });
    }
    // Undoes SetUp in reverse: the composer goes while the picker and the site are still there.
    void TearDown() override {
        composer.reset();
        FilePicker::setInstance(nullptr);
        MessengerRouteTest::TearDown();
    }

    int posts() const { return int(site->requestsTo(kPost).size()); }
    SiteRequest lastPost() const { return site->requestsTo(kPost).last(); }
    // True means that publishing has ended, not that it worked: a refused post, or one that never
    // started, returns true as well.
    bool publishAndWait() {
        composer->publish();
        return QmlView::waitFor([this] { return !composer->publishing(); }, 10000);
    }
    // Searches the whole history, so a notice shown earlier satisfies it at once. Clear `shown`
    // first when the same text may come twice.
    bool waitForNotice(const QString &text) {
        return QmlView::waitFor([&] { return shown.contains(text); }, 10000);
    }
    QString pngFile(const QString &name) { return writeFile(name, QByteArray("\x89PNG\r\n\x1a\n fake", 14)); }
    /// Picks an image and waits until its upload has ended.
    bool pickAndWait(const QString &path) {
        picker.images.append(path);
        // Waiting for `uploading` to be false isn't enough, because it may not be true yet right
        // after the pick. A rise in the count shows that the upload really took place.
        const int before = int(site->requestsTo(kUpload).size());
        composer->pickImage();
        return QmlView::waitFor(
            [&] { return site->requestsTo(kUpload).size() > before && !composer->uploading(); }, 10000);
    }

    FakeFilePicker picker;
    std::unique_ptr<CommunityComposerState> composer;
    // Receiver of the notification connection. The notifications object outlives the fixture, and
    // destroying this cuts the link to it.
    QObject context;
    QStringList shown;
    int reloads = 0;
    QString reloadFailure;
};

TEST_F(CommunityComposerTest, NothingToPublishSendsNothing) {
    composer->setText("   \n ");
    // A detail without its event is no content, so together with the blank text there is nothing
    // to send.
    composer->chooseLifeEvent("", "Un détail sans événement");
    composer->publish();
    EXPECT_FALSE(composer->publishing());
    QTest::qWait(200);
    EXPECT_EQ(posts(), 0);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(CommunityComposerTest, AMoodOnlyPostAndWhatEachPostSends) {
    // A mood is enough for a post, even with empty text.
    composer->chooseMoodActivity("happy", "");
    ASSERT_TRUE(publishAndWait());
    ASSERT_EQ(posts(), 1);
    const SiteRequest mood = lastPost();
    EXPECT_EQ(mood.formValue("content"), "");
    EXPECT_EQ(mood.formValue("mood"), "happy");
    EXPECT_EQ(mood.formValue("visibility"), "public");
    EXPECT_EQ(shown, QStringList({"Publication envoyée."}));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(composer->mood(), "");
    // The site stores it in the feed's shapes: the card shows the mood line.
    const QList<CommunityPostRecord> feed = runSync(WpApiService().fetchCommunityFeed());
    // The new post comes first in the feed. Both levels are checked before they are read through.
    ASSERT_TRUE(feed[0].moodActivity() && feed[0].moodActivity()->mood);
    EXPECT_EQ(feed[0].moodActivity()->mood->label, "Heureux(se)");

    // The one attachment: image, GIF or background, each sent in its own field.
    struct Attachment {
        const char *name;
        std::function<void()> choose;
        const char *imageUrl, *gifUrl, *textBg;
    };
    ASSERT_TRUE(pickAndWait(pngFile("borne.png")));
    const QString uploaded = composer->imageUrl();
    ASSERT_FALSE(uploaded.isEmpty());
    EXPECT_TRUE(shown.contains("Image ajoutée."));
    const Attachment attachments[] = {
        {"none", [] {}, "", "", ""},
        {"image", [&] { composer->setText("Ma borne"); }, "uploaded", "", ""},
        {"gif", [&] { composer->chooseGif("https://static.klipy.com/bravo.gif"); }, "",
         "https://static.klipy.com/bravo.gif", ""},
        {"background", [&] { composer->chooseTextBg("coral"); }, "", "", "coral"},
    };
    composer->remove("image");
    for (const Attachment &a : attachments) {
        SCOPED_TRACE(a.name);
        composer->setText("Avec pièce jointe");
        if (QLatin1String(a.name) == QLatin1String("image")) {
            // For this row `choose` merely changes the text, so the picture itself is picked here.
            ASSERT_TRUE(pickAndWait(pngFile("borne.png")));
        }
        a.choose();
        composer->chooseLifeEvent("work", "  Nouveau poste ");
        composer->chooseMoodActivity("", "gaming");
        ASSERT_TRUE(publishAndWait());
        const SiteRequest sent = lastPost();
        const QString image = QLatin1String(a.imageUrl) == QLatin1String("uploaded") ? uploaded : QString();
        // Only presence is compared: the picture sent comes from a new upload, not from the one
        // that `uploaded` was read from.
        EXPECT_EQ(sent.formValue("image_url").isEmpty(), image.isEmpty());
        EXPECT_EQ(sent.formValue("gif_url"), QString(a.gifUrl));
        EXPECT_EQ(sent.formValue("text_bg"), QString(a.textBg));
        EXPECT_EQ(sent.formValue("activity"), "gaming");
        EXPECT_EQ(sent.formValue("life_event"), "work");
        EXPECT_EQ(sent.formValue("life_event_detail"), "Nouveau poste");
        EXPECT_EQ(sent.formValue("video_url"), "");
        EXPECT_EQ(sent.formValue("life_event_date"), "");
        EXPECT_EQ(composer->text(), "");
        // Everything has to be cleared by a successful post, or one row's attachment would leak
        // into the next.
        EXPECT_TRUE(composer->chips().isEmpty());
    }
}

TEST_F(CommunityComposerTest, OneAttachmentAtATime) {
    ASSERT_TRUE(pickAndWait(pngFile("a.png")));
    ASSERT_FALSE(composer->imageUrl().isEmpty());
    composer->chooseTextBg(""); // "Aucun" removes only a background
    EXPECT_FALSE(composer->imageUrl().isEmpty());
    composer->chooseGif(""); // an empty GIF answer changes nothing
    EXPECT_FALSE(composer->imageUrl().isEmpty());
    composer->chooseGif("https://static.klipy.com/a.gif");
    EXPECT_TRUE(composer->imageUrl().isEmpty());
    EXPECT_EQ(composer->gifUrl(), "https://static.klipy.com/a.gif");
    composer->chooseTextBg("sky");
    EXPECT_TRUE(composer->gifUrl().isEmpty());
    EXPECT_TRUE(composer->hasFieldFill());
    // The expected fill is the "sky" colour at 18 % opacity. The green part is 0x72 = 114, so 114
    // / 255, or about 0.447.
    EXPECT_EQ(composer->fieldFill(), QColor::fromRgbF(0, 0x72 / 255.0, 1, 0.18));
    composer->chooseTextBg("inconnu"); // an unknown key shows as itself, on the default fill
    EXPECT_EQ(composer->chips().last().toMap().value("text").toString(), "Fond inconnu");
    // Alpha 0 means that the default fill is transparent.
    EXPECT_EQ(composer->fieldFill().alpha(), 0);

    // The chips: mood, activity, life event (with its detail), background.
    composer->chooseTextBg("coral");
    composer->chooseMoodActivity("loved", "cooking");
    composer->chooseLifeEvent("gaming", "");
    QStringList chips;
    for (const QVariant &chip : composer->chips())
        chips.append(chip.toMap().value("text").toString());
    // The order is fixed, whatever order the choices were made in. An event with an empty detail
    // shows its label alone, with no dash.
    EXPECT_EQ(chips, QStringList({"😍 Amoureux(se)", "🍳 Cuisiner", "Centres d’intérêt", "Fond Corail"}));
    composer->chooseLifeEvent("travel", "Lisbonne");
    EXPECT_EQ(composer->chips()[2].toMap().value("text").toString(), "Voyage — Lisbonne");
    // Removing the event takes its detail along, so no orphan detail is left behind for the next
    // post.
    composer->remove("lifeEvent");
    EXPECT_TRUE(composer->lifeEvent().isEmpty());
    EXPECT_TRUE(composer->lifeEventDetail().isEmpty());
    EXPECT_EQ(CommunityComposerState::moodText("bizarre"), "bizarre");
}

TEST_F(CommunityComposerTest, AFailedPostKeepsEverything) {
    site->scriptOnce("POST", kPost, SiteReply::rawJson(R"({"message": "Trop de publications."})", 429));
    // The client words a refused post itself.
    composer->setText("  Coucou  ");
    composer->chooseMoodActivity("chill", "");
    composer->chooseTextBg("mint");
    ASSERT_TRUE(publishAndWait());
    // The site's own message isn't shown. The notice carries the client's wording with the status
    // code.
    EXPECT_EQ(shown, QStringList({"Erreur publication: Publication impossible (429)."}));
    // The text is kept as typed, outer spaces included, since trimming applies to what is sent.
    EXPECT_EQ(composer->text(), "  Coucou  ");
    EXPECT_EQ(composer->mood(), "chill");
    EXPECT_EQ(composer->textBg(), "mint");
    EXPECT_EQ(reloads, 0);
}

TEST_F(CommunityComposerTest, AReloadFailingAfterAPublishIsNotAFailedPost) {
    reloadFailure = QStringLiteral("Format feed invalide.");
    composer->setText("Publié");
    ASSERT_TRUE(publishAndWait());
    // The reload is waited for on its own, as the end of publishing doesn't by itself prove that
    // the callback ran.
    ASSERT_TRUE(QmlView::waitFor([&] { return reloads == 1; }, 5000));
    QTest::qWait(100);
    // Comparing the whole history also proves that no error notice followed the success.
    EXPECT_EQ(shown, QStringList({"Publication envoyée."}));
    EXPECT_EQ(composer->text(), "");

    shown.clear();
    composer->shareArticle("101");
    ASSERT_TRUE(waitForNotice("Article partagé."));
    ASSERT_TRUE(QmlView::waitFor([&] { return reloads == 2; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(shown, QStringList({"Article partagé."}));
}

TEST_F(CommunityComposerTest, WhatIsTypedOrChosenDuringAPublishStays) {
    auto post = std::make_shared<SiteHold>();
    site->scriptOnce("POST", kPost, SiteReply::json(QJsonObject{{"success", true}}, 201).heldBy(post));
    composer->setText("Premier");
    composer->chooseMoodActivity("happy", "");
    composer->publish();
    composer->publish(); // a second press while it runs
    ASSERT_TRUE(composer->publishing());
    // The request must have reached the site before the fields change, so that it carries the
    // first version.
    ASSERT_TRUE(QmlView::waitFor([&] { return posts() == 1; }, 5000));
    composer->setText("Premier, et la suite");
    composer->chooseMoodActivity("happy", "reading");
    post->release();
    ASSERT_TRUE(QmlView::waitFor([&] { return !composer->publishing(); }, 5000));
    EXPECT_EQ(posts(), 1);
    // The text differs from what was sent, so it is kept whole, including the part already
    // published.
    EXPECT_EQ(composer->text(), "Premier, et la suite");
    // Each field is compared with what was sent. "happy" is the same value and is cleared although
    // it was chosen again, while "reading" is new and stays.
    EXPECT_EQ(composer->mood(), ""); // sent: cleared
    EXPECT_EQ(composer->activity(), "reading");
}

TEST_F(CommunityComposerTest, NoPostLeavesWithoutThePickedImage) {
    auto slowUpload = std::make_shared<SiteHold>();
    site->scriptOnce(
        "POST", kUpload,
        SiteReply::json(QJsonObject{{"success", true}, {"url", "https://zentrovia.local/lent.png"}})
            .heldBy(slowUpload));
    // The first pick gets the held reply, the second is answered by the site's own route.
    picker.images = {pngFile("lent.png"), pngFile("rapide.png")};
    composer->setText("Regardez");
    composer->pickImage();
    ASSERT_TRUE(QmlView::waitFor([&] { return composer->uploading(); }, 5000));
    EXPECT_FALSE(composer->canPublish());
    composer->publish();
    QTest::qWait(100);
    EXPECT_EQ(posts(), 0);
    // A later pick wins over the slow one.
    ASSERT_TRUE(QmlView::waitFor([&] { return site->requestsTo(kUpload).size() == 1; }, 5000));
    composer->pickImage();
    // The first upload is still held at this point: `uploading` follows the latest pick alone.
    ASSERT_TRUE(QmlView::waitFor([&] { return !composer->uploading(); }, 5000));
    const QString latest = composer->imageUrl();
    EXPECT_FALSE(latest.isEmpty());
    EXPECT_NE(latest, "https://zentrovia.local/lent.png");
    slowUpload->release();
    // Gives the late reply time to arrive. If it were applied, the address would change to the one
    // of lent.png.
    QTest::qWait(900);
    EXPECT_EQ(composer->imageUrl(), latest);
    ASSERT_TRUE(publishAndWait());
    EXPECT_EQ(lastPost().formValue("image_url"), latest);
}

TEST_F(CommunityComposerTest, SharingAnIdALinkOrZero) {
    struct Share {
        const char *typed;
        const char *postId; ///< nullptr: not sent
        const char *url;
    };
    // Digits go out as post_id once trimmed, so " 123 " becomes "123". A link goes out as url. "0"
    // fills neither field, yet a request is still sent.
    const Share shares[] = {
        {" 123 ", "123", nullptr},
        {"https://zentrovia.local/test-elden-ring-nightreign/", nullptr,
         "https://zentrovia.local/test-elden-ring-nightreign/"},
        {"0", nullptr, nullptr},
    };
    for (const Share &s : shares) {
        SCOPED_TRACE(s.typed);
        const int before = int(site->requestsTo(kShare).size());
        composer->shareArticle(s.typed);
        ASSERT_TRUE(QmlView::waitFor([&] { return site->requestsTo(kShare).size() > before; }, 5000));
        const SiteRequest sent = site->requestsTo(kShare).last();
        EXPECT_EQ(sent.formValue("post_id"), s.postId ? QString(s.postId) : QString());
        EXPECT_EQ(sent.formValue("url"), s.url ? QString(s.url) : QString());
    }
    // 123 is no article of the stand-in; 0 sends an empty form, which the site refuses.
    ASSERT_TRUE(QmlView::waitFor([&] { return shown.size() >= 3; }, 5000));
    EXPECT_TRUE(shown[0].startsWith("Erreur partage: ")) << shown[0].toStdString();
    EXPECT_EQ(shown[1], "Article partagé.");
    EXPECT_TRUE(shown[2].startsWith("Erreur partage: ")) << shown[2].toStdString();
    // Nothing typed: nothing sent.
    const qsizetype before = site->requestsTo(kShare).size();
    composer->shareArticle("   ");
    QTest::qWait(100);
    EXPECT_EQ(site->requestsTo(kShare).size(), before);
}

TEST_F(CommunityComposerTest, FilesThatCannotBeAPostsImage) {
    // Starts with a JPEG signature so that the file passes as a picture. With the filler it is 4
    // bytes over the limit, which leaves its size as the reason for refusal.
    QByteArray big("\xFF\xD8\xFF\xE0", 4);
    big.append(QByteArray(CommunityComposerState::kMaxImageBytes, 'x'));
    struct Bad {
        QString path;
        QString notice;
    };
    const Bad bad[] = {
        {tempDir.filePath("absent.png"), "Erreur image: Fichier illisible : absent.png"},
        {writeFile("notes.png", "pas une image"), "Erreur image: Ce fichier n’est pas une image."},
        {writeFile("immense.jpg", big), "Erreur image: Image trop volumineuse (10 Mo au plus)."},
    };
    ASSERT_TRUE(pickAndWait(pngFile("bonne.png")));
    const QString kept = composer->imageUrl();
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.notice.toStdString());
        shown.clear();
        picker.images.append(b.path);
        composer->pickImage();
        ASSERT_TRUE(waitForNotice(b.notice)) << shown.join(" | ").toStdString();
        // A refused file must not cost the user the picture already attached.
        EXPECT_EQ(composer->imageUrl(), kept);
    }
    // The one upload is that of the good picture: the three bad files are stopped before anything
    // is sent.
    EXPECT_EQ(site->requestsTo(kUpload).size(), 1);
    // A cancelled pick changes nothing and says nothing.
    shown.clear();
    // Nothing was queued for this pick, which the fake picker treats as a cancelled dialog.
    composer->pickImage();
    QTest::qWait(100);
    EXPECT_TRUE(shown.isEmpty());
    // The picture kinds known by their first bytes.
    EXPECT_TRUE(CommunityComposerState::looksLikeImage("GIF89a..."));
    // The length is given because the zero bytes would otherwise end the string: 4 for RIFF, 4 for
    // the size and 8 for "WEBPVP8 " make 16.
    EXPECT_TRUE(CommunityComposerState::looksLikeImage(QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16)));
    EXPECT_FALSE(CommunityComposerState::looksLikeImage("RIFF\x10\0\0\0WAVE"));
}

// The sheets, on the composer itself: only "Terminé" (or a tile) applies a choice.
class CommunityComposerViewTest : public CommunityComposerTest {
protected:
    // The harness gets the composer made by the base fixture, so a test can act through the window
    // and read the result from the state directly.
    void SetUp() override {
        CommunityComposerTest::SetUp();
        view = std::make_unique<QmlView>(testQmlUrl("CommunityComposerHarness.qml"), QSize(900, 800));
        ASSERT_NE(view->root(), nullptr);
        view->root()->setProperty("composerState", QVariant::fromValue(composer.get()));
    }
    void TearDown() override {
        // The view goes first because its QML reads from the composer.
        view.reset();
        CommunityComposerTest::TearDown();
    }
    // Goes through QObjects rather than items, since a Qt Quick popup isn't an item itself.
    QObject *sheet(const char *name) const {
        for (QObject *object : view->root()->findChildren<QObject *>()) {
            if (object->objectName() == QLatin1String(name))
                return object;
        }
        return nullptr;
    }
    // Clicks the middle of the item. A missing item fails the test but leaves just this helper, so
    // the steps after it still run.
    void click(const char *name) {
        QQuickItem *item = view->find(name);
        ASSERT_NE(item, nullptr) << name;
        QTest::mouseClick(view->window, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // Sends one key for each byte, so the text has to be plain ASCII.
    void type(const char *text) {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(view->window, *c);
    }
    // Qt sets `opened` once the opening transition is over, when the sheet's items have reached
    // their places and can be clicked.
    bool opened(const char *name) const {
        QObject *s = sheet(name);
        return s && s->property("opened").toBool();
    }
    // A sheet of this name must exist, as the result of the search is used unchecked.
    bool waitClosed(const char *name) {
        return QmlView::waitFor([&] { return !sheet(name)->property("visible").toBool(); }, 5000);
    }

    std::unique_ptr<QmlView> view;
};

TEST_F(CommunityComposerViewTest, ASheetClosedWithoutTermineChangesNothing) {
    composer->chooseMoodActivity("sad", "");
    click("toolMood");
    ASSERT_TRUE(QmlView::waitFor([&] { return opened("moodSheet"); }, 5000));
    // The choice is held by the sheet for now. Escape drops it and the composer keeps "sad".
    click("choice-excited");
    QTest::keyClick(view->window, Qt::Key_Escape);
    ASSERT_TRUE(waitClosed("moodSheet"));
    EXPECT_EQ(composer->mood(), "sad");

    click("toolMood");
    ASSERT_TRUE(QmlView::waitFor([&] { return opened("moodSheet"); }, 5000));
    click("choice-excited");
    click("moodDone");
    ASSERT_TRUE(waitClosed("moodSheet"));
    EXPECT_EQ(composer->mood(), "excited");

    click("toolLifeEvent");
    ASSERT_TRUE(QmlView::waitFor([&] { return opened("lifeEventSheet"); }, 5000));
    click("choice-travel");
    QQuickItem *detail = view->find("lifeEventDetail");
    ASSERT_NE(detail, nullptr);
    detail->setProperty("text", QStringLiteral("  Lisbonne "));
    QTest::keyClick(view->window, Qt::Key_Escape);
    ASSERT_TRUE(waitClosed("lifeEventSheet"));
    EXPECT_EQ(composer->lifeEvent(), "");
    click("toolLifeEvent");
    ASSERT_TRUE(QmlView::waitFor([&] { return opened("lifeEventSheet"); }, 5000));
    click("choice-travel");
    // The same item is used as before the sheet was closed, so the sheet has to keep its content
    // between two openings.
    detail->setProperty("text", QStringLiteral("  Lisbonne "));
    click("lifeEventDone");
    ASSERT_TRUE(waitClosed("lifeEventSheet"));
    EXPECT_EQ(composer->lifeEvent(), "travel");
    EXPECT_EQ(composer->lifeEventDetail(), "Lisbonne");

    click("toolTextBg");
    ASSERT_TRUE(QmlView::waitFor([&] { return opened("textBgSheet"); }, 5000));
    // A background tile applies its choice and closes the sheet by itself, with no "Terminé" to
    // press.
    click("textBg-ocean");
    ASSERT_TRUE(waitClosed("textBgSheet"));
    EXPECT_EQ(composer->textBg(), "ocean");
}

TEST_F(CommunityComposerViewTest, WhatIsTypedIsPublishedAndTheFieldEmptied) {
    click("composerField");
    type("Salut");
    QTest::keyClick(view->window, Qt::Key_Return); // a new line, not a publish
    type("tout le monde");
    EXPECT_EQ(composer->text(), "Salut\ntout le monde");
    EXPECT_EQ(posts(), 0);
    click("publishButton");
    // The count is part of the condition because `publishing` may still be false just after the
    // click.
    ASSERT_TRUE(QmlView::waitFor([&] { return posts() == 1 && !composer->publishing(); }, 5000));
    EXPECT_EQ(lastPost().formValue("content"), "Salut\ntout le monde");
    QQuickItem *field = view->find("composerField");
    ASSERT_NE(field, nullptr);
    // The visible field is checked as well as the state, since clearing one must reach the other.
    EXPECT_EQ(field->property("text").toString(), "");
    click("composerField");
    type("Encore");
    // Typing again shows that the link from the field to the state has survived the clearing.
    EXPECT_EQ(composer->text(), "Encore");
}

} // namespace
