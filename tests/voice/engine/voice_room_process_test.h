#pragma once

#include "site_accounts.h"
#include "support/voice_member_process.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

/// The stand-in site with all its routes in this process, and member processes signed in to it.
class VoiceRoomProcessTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }

    void SetUp() override {
        SiteTest::SetUp();
        ZVR_REQUIRE_PULSE_AUDIO();
    }

    /// A member process with the given periods, signed in. Its offers wait about 8 s for their answer
    /// and connection, as three real periods do: on a loaded machine one step of the audio layer may
    /// take seconds (measured here: 4 s to apply an offer at a load of 55).
    /// `options` go to the member tool after the periods.
    std::unique_ptr<VoiceMemberProcess> member(const QString &login, int pollMs = 250, int heartbeatMs = 1000,
                                               int sampleMs = 400, const QStringList &options = {}) {
        auto process = std::make_unique<VoiceMemberProcess>(
            site->origin(), login,
            QStringList{"--poll-ms", QString::number(pollMs), "--heartbeat-ms", QString::number(heartbeatMs),
                        "--sample-ms", QString::number(sampleMs), "--offer-patience",
                        QString::number(std::max(3, 8000 / pollMs))} +
                options);
        EXPECT_EQ(process->devices.error(), QString());
        EXPECT_TRUE(process->waitReady()) << login.toStdString() << " did not sign in";
        return process;
    }

    /// Waits until every member receives the audio of every other.
    static bool allConnected(const QList<VoiceMemberProcess *> &members, int timeoutMs = 30000) {
        return waitUntil(
            [&] {
                for (VoiceMemberProcess *member : members) {
                    for (VoiceMemberProcess *other : members) {
                        if (other != member && !member->streams().contains(other->userId()))
                            return false;
                    }
                }
                return true;
            },
            timeoutMs);
    }

    /// For failure messages: what each member receives and lists, and the offers and answers the site
    /// relayed, in order.
    std::string describe(const QList<VoiceMemberProcess *> &members) const {
        std::string text;
        for (VoiceMemberProcess *member : members) {
            text += member->login().toStdString() + " receives";
            for (const qint64 id : member->streams())
                text += " " + std::to_string(id);
            text += ", lists";
            for (const QJsonValue &entry : member->state().value("peers").toArray())
                text += " " + std::to_string(entry.toObject().value("user_id").toInteger());
            text += "; ";
        }
        for (const SiteRequest &request : site->requests()) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            const QString step = request.path.section('/', -1);
            if (step != QLatin1String("join") && step != QLatin1String("leave") &&
                body.value("type") != QJsonValue("offer") && body.value("type") != QJsonValue("answer"))
                continue;
            text += "\n  " + std::to_string(site->store<SiteAccounts>().userIdFor(request)) + " " +
                    step.toStdString();
            if (body.contains("type"))
                text += " " + body.value("type").toString().toStdString() + " to " +
                        std::to_string(body.value("to_user_id").toInteger());
        }
        return text;
    }
};
