// The composer and the message body as views: what reaches the state from the field, and text that
// looks like markup staying text.

#include "messenger/message/message_composer_state.h"
#include "services/messenger_route_fixture.h"
#include "ui_support/fake_media.h"
#include "ui_support/keyboard_reach.h"
#include "ui_support/qml_view.h"
#include "ui_support/quick_items.h"
#include "ui_support/recording_url_launcher.h"

#include <QQuickItem>
#include <QScopeGuard>
#include <QTest>

namespace {

// Base of the view tests. Each test builds its own QmlView from a qrc address, so nothing set on
// one view is left for the next test.
class MessageViewsTest : public MessengerRouteTest {
protected:
    // Returns false when the condition has not come true within the limit, so a caller that goes
    // on to use the awaited object has to assert the result.
    static bool waitUntil(const std::function<bool()> &done) { return QmlView::waitFor(done, 10000); }
};

// Puts two texts through the same message body, then reads two kinds of evidence: the body's text
// and format, and the site's list of received requests.
TEST_F(MessageViewsTest, MarkupInAMessageIsShownAsText) {
    // The picture's address is answered by the test site, so a fetch by the view would show up in
    // the request list read at the end.
    site->route("GET", QStringLiteral("/evil.png"), [](const SiteRequest &) { return SiteReply::text("x"); });
    QmlView view(QStringLiteral("qrc:/Zentrovia/Messenger/MessageRichContent.qml"));
    ASSERT_TRUE(view.root());
    // The absolute address has to be on the test site's origin: a fetch from another host would
    // leave no trace here.
    const QString evil = QStringLiteral("<img src=\"%1/evil.png\"> <b>gras</b>").arg(site->origin());
    struct Case {
        QString text;
        int format; // Text.PlainText 0, Text.RichText 1
    };
    // Without a URL the text stays plain; with one (the picture's own address) it goes through the
    // sanitiser: in neither case is the picture fetched.
    for (const Case &c : {Case{QStringLiteral("<img src=\"evil.png\"> <b>gras</b>"), 0}, Case{evil, 1}}) {
        view.root()->setProperty("text", c.text);
        // A fixed delay, since the expected outcome is an absence and gives no event to wait for.
        spinFor(300);
        QQuickItem *body = visibleItem(view.root(), QStringLiteral("messageText"));
        ASSERT_TRUE(body);
        const QString shown = body->property("text").toString();
        EXPECT_EQ(body->property("textFormat").toInt(), c.format);
        if (c.format == 1) {
            // In rich text the property holds markup, so a literal tag has to appear escaped:
            // "<img" becomes "&lt;img". The first check rules out a live tag, the second shows
            // that it was escaped and not just removed.
            EXPECT_FALSE(shown.contains(QStringLiteral("<img"))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QStringLiteral("&lt;img"))) << shown.toStdString();
        } else {
            EXPECT_EQ(shown, c.text);
        }
    }
    // Read after both turns, so it covers the plain and the rich display together.
    EXPECT_TRUE(site->requestsTo(QStringLiteral("/evil.png")).isEmpty());
}

// Walks the tab stops of one message, presses a key on each, and compares what the recording
// launcher received with the links in the text.
TEST_F(MessageViewsTest, TheKeyboardReachesTheLinksAndThePictureOfTheCurrentMessageAndOpensThem) {
    RecordingUrlLauncher launcher;
    UrlLauncher::setInstance(&launcher);
    // The launcher lives on this stack while the instance pointer is global. The guard also runs
    // when an ASSERT leaves the test early, and being declared after the launcher it resets the
    // pointer before the launcher is destroyed.
    const auto restore = qScopeGuard([] { UrlLauncher::setInstance(nullptr); });
    QmlView view(QStringLiteral("qrc:/Zentrovia/Messenger/MessageRichContent.qml"));
    ASSERT_TRUE(view.root());
    const QString picture = site->origin() + QStringLiteral("/wp-content/uploads/carte.png");
    // The second address stands in brackets and is followed by a full stop. The expected link ends
    // at "/forum", so neither ")" nor "." may be taken into it.
    view.root()->setProperty(
        "text", QStringLiteral("voir https://www.zentrovia.fr/jeu et (https://www.zentrovia.fr/forum)."));
    view.root()->setProperty("imageUrl", picture);
    spinFor(200);
    EXPECT_TRUE(tabChain(view.window).isEmpty()) << "another message than the keyboard's has no stop";

    // The text and picture are not set again: the stops have to appear from this property alone.
    view.root()->setProperty("keyboardActive", true);
    spinFor(100);
    const QList<QQuickItem *> chain = tabChain(view.window);
    QStringList names;
    for (QQuickItem *stop : chain)
        names << accessibleName(stop);
    // Links come in text order, then the picture. This is an ASSERT because the loop below indexes
    // by position and counts on exactly these three stops.
    ASSERT_EQ(names, (QStringList{"Lien https://www.zentrovia.fr/jeu", "Lien https://www.zentrovia.fr/forum",
                                  "Image jointe"}));
    const QStringList opened = {"https://www.zentrovia.fr/jeu", "https://www.zentrovia.fr/forum"};
    for (qsizetype i = 0; i < chain.size(); ++i) {
        chain[i]->forceActiveFocus(Qt::TabFocusReason);
        // Index 1 is pressed with Space and the others with Return, so both keys are tried on a
        // link.
        QTest::keyClick(view.window, i == 1 ? Qt::Key_Space : Qt::Key_Return);
        // The launcher's list is never cleared, so stop i must bring it to i + 1 entries: exactly
        // one launch per key press.
        ASSERT_EQ(launcher.launched.size(), i + 1) << names[i].toStdString();
        if (i < 2)
            EXPECT_EQ(launcher.launched.last().toString(), opened[i]);
        else
            EXPECT_TRUE(launcher.launched.last().path().endsWith(QStringLiteral("/carte.png")));
        // For the picture, i is 2 and the expected address is empty. That holds whether the item
        // is hidden, which gives a null pointer, or visible with no text.
        QQuickItem *address = visibleItem(view.root(), QStringLiteral("messageFocusedLink"));
        EXPECT_EQ(address ? address->property("text").toString() : QString(),
                  i < 2 ? opened.value(i) : QString())
            << "the focused link's address is written under the text";
    }
}

// Follows one text through the composer: set in the field, extended by two emoji, sent with
// Return, then cleared.
TEST_F(MessageViewsTest, EnterSendsAndEmojiGoToTheCaretOrTheEnd) {
    FakeComposerHost host;
    QmlView view(QStringLiteral("qrc:/Zentrovia/Messenger/MessageComposerBar.qml"));
    ASSERT_TRUE(view.root());
    // The host is declared before the view, so it is destroyed after it and the pointer given here
    // stays valid for the view's whole life.
    view.root()->setProperty("host", QVariant::fromValue<QObject *>(&host));
    auto *composer = view.root()->property("composerState").value<MessageComposerState *>();
    ASSERT_TRUE(composer);
    QQuickItem *field = view.find(QStringLiteral("composerField"));
    QQuickItem *emojiButton = view.find(QStringLiteral("composerEmoji"));
    ASSERT_TRUE(field && emojiButton);

    // The field was never focused: the emoji goes at the end, though the field's cursor is at 0.
    field->setProperty("text", QStringLiteral("salut"));
    // With the cursor at 0 the two possible insertions differ: at the caret the result would be
    // "😀salut", at the end it is "salut😀".
    field->setProperty("cursorPosition", 0);
    EXPECT_EQ(composer->text(), QStringLiteral("salut"));
    // Opens the sheet through the button, emits its signal and closes it. A failed ASSERT in here
    // leaves the lambda only, not the test.
    auto pickEmoji = [&](const QString &emoji) {
        QMetaObject::invokeMethod(emojiButton, "clicked");
        QObject *sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // Looked up again on each poll, because the sheet may not exist until the button has
            // been clicked.
            sheet = view.window->findChild<QObject *>(QStringLiteral("emojiSheet"));
            return sheet && sheet->property("opened").toBool();
        }));
        QMetaObject::invokeMethod(sheet, "picked", Q_ARG(QString, emoji));
        QMetaObject::invokeMethod(sheet, "close");
        // Waits until the sheet is gone from the screen, so that the next pick does not meet one
        // that is still closing.
        ASSERT_TRUE(waitUntil([&] { return !sheet->property("visible").toBool(); }));
    };
    pickEmoji(QStringLiteral("😀"));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("salut😀"));

    // Once focused, at the caret.
    field->forceActiveFocus();
    // Same cursor position as in the first pick; what differs is that the field has now had the
    // focus.
    field->setProperty("cursorPosition", 0);
    pickEmoji(QStringLiteral("👍"));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("👍salut😀"));
    // The emoji takes two UTF-16 units, and cursor positions count those units, so the caret goes
    // from 0 to 2.
    EXPECT_EQ(field->property("cursorPosition").toInt(), 2);

    field->forceActiveFocus();
    // The key is sent to the window, which passes it to the focused item; hence the focus call
    // just before.
    QTest::keyClick(view.window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return host.sent.size() == 1; }));
    EXPECT_EQ(host.sent[0].content, QStringLiteral("👍salut😀"));
    // Clearing is waited for on its own, as it need not have happened by the time the host records
    // the message.
    ASSERT_TRUE(waitUntil([&] { return field->property("text").toString().isEmpty(); }));
    // Enter with nothing to send does nothing.
    QTest::keyClick(view.window, Qt::Key_Return);
    spinFor(50);
    EXPECT_EQ(host.sent.size(), 1);
}

// Runs the same open and close cycle on three pickers, typing one letter after each, then checks
// Tab in both directions.
TEST_F(MessageViewsTest, AfterAPickerTheKeysGoBackToTheFieldAndTabMovesOn) {
    FakeComposerHost host;
    QmlView view(QStringLiteral("qrc:/Zentrovia/Messenger/MessageComposerBar.qml"));
    ASSERT_TRUE(view.root());
    view.root()->setProperty("host", QVariant::fromValue<QObject *>(&host));
    QQuickItem *field = view.find(QStringLiteral("composerField"));
    ASSERT_TRUE(field);
    struct Case {
        const char *button, *popup;
    };
    // What is typed after the sheet or the menu closed is not lost.
    for (const Case &c : {Case{"composerEmoji", "emojiSheet"}, Case{"composerGif", "gifPickerSheet"},
                          Case{"composerAttach", "composerAttachMenu"}}) {
        SCOPED_TRACE(c.popup);
        // The focus is taken away first, otherwise the check after closing could pass merely
        // because the field had kept it from the previous turn.
        field->setFocus(false);
        ASSERT_FALSE(field->hasActiveFocus());
        QMetaObject::invokeMethod(view.find(QString::fromLatin1(c.button)), "clicked");
        QObject *popup = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            popup = view.window->findChild<QObject *>(QString::fromLatin1(c.popup));
            return popup && popup->property("opened").toBool();
        }));
        QMetaObject::invokeMethod(popup, "close");
        ASSERT_TRUE(waitUntil([&] { return !popup->property("visible").toBool(); }));
        EXPECT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
        // Sent to the window and not to the field, so the letter arrives only if the field really
        // has the focus. Three turns give "aaa".
        QTest::keyClick(view.window, 'a');
    }
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("aaa"));

    // Tab leaves the field rather than typing a tab; Shift+Tab comes back to it.
    QTest::keyClick(view.window, Qt::Key_Tab);
    EXPECT_FALSE(field->hasActiveFocus());
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("aaa"));
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier.
    QTest::keyClick(view.window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("aaa"));
}

// Takes the composer through losing and regaining the site with a draft in the field, which must
// survive both changes.
TEST_F(MessageViewsTest, TheFieldIsReadOnlyAndSaysWhyWhileTheSiteCannotBeReached) {
    FakeComposerHost host;
    host.audio = true;
    QmlView view(QStringLiteral("qrc:/Zentrovia/Messenger/MessageComposerBar.qml"));
    ASSERT_TRUE(view.root());
    view.root()->setProperty("host", QVariant::fromValue<QObject *>(&host));
    QQuickItem *field = view.find(QStringLiteral("composerField"));
    QQuickItem *notice = view.find(QStringLiteral("composerUnreachable"));
    ASSERT_TRUE(field && notice);
    // The draft also makes the send button the control on show, so its disappearance below is
    // caused by the lost site and not by an empty field.
    field->setProperty("text", QStringLiteral("à ce soir"));
    EXPECT_FALSE(notice->isVisible());

    // The helper contains its own fatal assertions, which by themselves would only end the helper;
    // the macro makes them end this test too.
    ASSERT_NO_FATAL_FAILURE(loseTheSite());
    ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
    EXPECT_TRUE(notice->property("text").toString().startsWith(QStringLiteral("Le site est injoignable")));
    EXPECT_TRUE(field->property("readOnly").toBool());
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("à ce soir"));
    // These three stay in place but disabled, whereas the send button is hidden altogether.
    for (const char *control : {"composerAttach", "composerGif", "composerEmoji"})
        EXPECT_FALSE(view.find(QString::fromLatin1(control))->isEnabled()) << control;
    EXPECT_FALSE(view.find(QStringLiteral("composerSend"))->isVisible());

    ASSERT_NO_FATAL_FAILURE(reachAgain());
    ASSERT_TRUE(waitUntil([&] { return !notice->isVisible(); }));
    EXPECT_FALSE(field->property("readOnly").toBool());
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("à ce soir"));
    EXPECT_TRUE(view.find(QStringLiteral("composerSend"))->isVisible());
}

// Checks which of the send button and the microphone is shown, for a host with or without
// recording and for blank or real text.
TEST_F(MessageViewsTest, TheLastControlFollowsTheHostAndTheText) {
    struct Case {
        bool audio;
        QString text;
        bool send, mic;
    };
    // Text made only of spaces counts as empty: with audio it keeps the microphone. Without audio,
    // an empty field shows neither control. No row shows both.
    const QList<Case> cases = {
        {true, "", false, true},   {true, "   ", false, true},    {true, "salut", true, false},
        {false, "", false, false}, {false, "salut", true, false},
    };
    for (const Case &c : cases) {
        // A fresh host and view per row, so that no row depends on the text or the capabilities of
        // the one before.
        FakeComposerHost host;
        host.audio = c.audio;
        // Video moves together with audio, so a host offering just one of the two is not among
        // these cases.
        host.video = c.audio;
        QmlView view(QStringLiteral("qrc:/Zentrovia/Messenger/MessageComposerBar.qml"));
        ASSERT_TRUE(view.root());
        view.root()->setProperty("host", QVariant::fromValue<QObject *>(&host));
        view.find(QStringLiteral("composerField"))->setProperty("text", c.text);
        spinFor(20);
        EXPECT_EQ(view.find(QStringLiteral("composerSend"))->isVisible(), c.send) << c.text.toStdString();
        EXPECT_EQ(view.find(QStringLiteral("composerMic"))->isVisible(), c.mic) << c.text.toStdString();
    }
}

} // namespace
