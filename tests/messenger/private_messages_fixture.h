#pragma once

#include "messenger_site_state.h"
#include "services/app_activity.h"
#include "services/member_session.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "ui_support/quick_items.h"
#include "utils/app_error.h"
#include "voice/dm_call_controller_testing.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QStringList>
#include <chrono>

/// The stand-in site with every route, signed in as camille (member 1; lucas is member 2), the call
/// controller as at process start with a 60 ms poll, the application in the foreground, and the
/// transient notifications collected in `shown`.
class PrivateMessagesTest : public SiteTest {
protected:
    static constexpr std::chrono::milliseconds kPoll{60};

    bool withAllRoutes() const override { return true; }
    void SetUp() override {
        SiteTest::SetUp();
        signIn(1);
        AppActivity::instance().setForeground(true);
        DmCallControllerTesting::reset(kPoll);
        QObject::connect(&TransientNotifications::instance(), &TransientNotifications::changed, &context,
                         [this] {
                             if (TransientNotifications::instance().visible())
                                 shown.append(TransientNotifications::instance().text());
                         });
    }
    void TearDown() override {
        // The pages ask the member session for the member; its load goes on to scope the messenger
        // cache, which the next test resets: let it end first.
        waitUntil([] { return !MemberSession::instance().loading(); });
        spinFor(20);
        DmCallControllerTesting::reset();
        AppActivity::instance().setForeground(true);
        SiteTest::TearDown();
    }

    void signIn(int userId) {
        WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie,
                                       site->store<SiteAccounts>().openSession(userId));
    }

    MessengerSiteState &messenger() { return site->store<MessengerSiteState>(); }
    /// A call on the site, as another client would have started it.
    qint64 siteCall(qint64 callerId, qint64 calleeId, const char *status = "ringing") {
        MessengerSiteState &state = messenger();
        state.calls.append(MessengerSiteState::Call{++state.nextId, callerId, calleeId,
                                                    QString::fromLatin1(status),
                                                    QDateTime::currentMSecsSinceEpoch()});
        return state.nextId;
    }
    MessengerSiteState::Call *callOnSite(qint64 id) { return messenger().call(id); }

    static QString mobile(const QString &tail) {
        return QStringLiteral("/wp-json/zentrovia/v1/mobile") + tail;
    }
    static QString calls(const QString &tail = {}) {
        return QStringLiteral("/wp-json/zentrovia/v1/messenger/dm-calls") + tail;
    }
    int requestCount(const QString &path) const { return int(site->requestsTo(path).size()); }

    QObject context;
    QStringList shown;
};
