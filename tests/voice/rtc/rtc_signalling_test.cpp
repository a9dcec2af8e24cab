// One table of signalling cases, run on the fake stack and on the GStreamer one: what the code above
// the stack sees must not depend on which it runs on.

#include "support/fake_rtc_stack.h"
#include "support/test_support.h"
#include "utils/app_error.h"
#include "voice/rtc/gst_rtc_stack.h"
#include "voice/rtc/rtc_sdp.h"

#include <QMap>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

enum class Action { CreateOffer, CreateAnswer, SetLocal, SetRemote, AddCandidate };
using State = RtcSignalingState;

/// One step on connection `on` ('a', 'b' or 'c'). Created descriptions are kept as "<on>.offer" and
/// "<on>.answer"; `description` names the one a set step applies ("junk" is not an SDP), or the kind
/// of candidate an add step adds.
struct Step {
    char on;
    Action action;
    const char *description;
    bool accepted;
    State after;
};

struct SignallingCase {
    const char *name;
    std::vector<Step> steps;
};

// The offer and answer of a first exchange between a and b.
std::vector<Step> exchange() {
    return {
        {'a', Action::CreateOffer, "", true, State::Stable},
        {'a', Action::SetLocal, "a.offer", true, State::HaveLocalOffer},
        {'b', Action::SetRemote, "a.offer", true, State::HaveRemoteOffer},
        {'b', Action::CreateAnswer, "", true, State::HaveRemoteOffer},
        {'b', Action::SetLocal, "b.answer", true, State::Stable},
        {'a', Action::SetRemote, "b.answer", true, State::Stable},
    };
}

std::vector<Step> operator+(std::vector<Step> first, const std::vector<Step> &then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

const std::vector<SignallingCase> &cases() {
    static const std::vector<SignallingCase> table = {
        {"OfferWhileAnOwnOfferIsPending",
         {
             {'a', Action::CreateOffer, "", true, State::Stable},
             {'a', Action::SetLocal, "a.offer", true, State::HaveLocalOffer},
             {'b', Action::CreateOffer, "", true, State::Stable},
             {'b', Action::SetLocal, "b.offer", true, State::HaveLocalOffer},
             // Crossing offers: each side refuses the other's, and there is no rollback.
             {'a', Action::SetRemote, "b.offer", false, State::HaveLocalOffer},
             {'b', Action::SetRemote, "a.offer", false, State::HaveLocalOffer},
             // The own offer still takes an answer.
             {'c', Action::SetRemote, "a.offer", true, State::HaveRemoteOffer},
             {'c', Action::CreateAnswer, "", true, State::HaveRemoteOffer},
             {'c', Action::SetLocal, "c.answer", true, State::Stable},
             {'a', Action::SetRemote, "c.answer", true, State::Stable},
         }},
        {"AnswerWithoutAnOffer",
         {
             {'a', Action::CreateOffer, "", true, State::Stable},
             {'a', Action::SetLocal, "a.offer", true, State::HaveLocalOffer},
             {'b', Action::SetRemote, "a.offer", true, State::HaveRemoteOffer},
             {'b', Action::CreateAnswer, "", true, State::HaveRemoteOffer},
             {'c', Action::SetRemote, "b.answer", false, State::Stable},
             {'b', Action::SetLocal, "b.answer", true, State::Stable},
             {'a', Action::SetRemote, "b.answer", true, State::Stable},
             {'a', Action::SetRemote, "b.answer", false, State::Stable},
             {'c', Action::CreateAnswer, "", false, State::Stable},
         }},
        {"SecondOfferInAStableState",
         exchange() +
             std::vector<Step>{
                 {'b', Action::CreateOffer, "", true, State::Stable},
                 {'b', Action::SetLocal, "b.offer", true, State::HaveLocalOffer},
                 {'a', Action::SetRemote, "b.offer", true, State::HaveRemoteOffer},
                 {'a', Action::CreateAnswer, "", true, State::HaveRemoteOffer},
                 {'a', Action::SetLocal, "a.answer", true, State::Stable},
                 {'b', Action::SetRemote, "a.answer", true, State::Stable},
                 // And the first side offers again.
                 {'a', Action::CreateOffer, "", true, State::Stable},
                 {'a', Action::SetLocal, "a.offer", true, State::HaveLocalOffer},
                 {'b', Action::SetRemote, "a.offer", true, State::HaveRemoteOffer},
             }},
        {"CandidatesNeedARemoteDescriptionAndALine",
         {
             {'a', Action::AddCandidate, "index", false, State::Stable},
             {'a', Action::CreateOffer, "", true, State::Stable},
             {'a', Action::SetLocal, "a.offer", true, State::HaveLocalOffer},
             {'b', Action::AddCandidate, "mid", false, State::Stable},
             {'b', Action::SetRemote, "a.offer", true, State::HaveRemoteOffer},
             {'b', Action::AddCandidate, "index", true, State::HaveRemoteOffer},
             {'b', Action::AddCandidate, "mid", true, State::HaveRemoteOffer},
             {'b', Action::AddCandidate, "mid and a wrong index", true, State::HaveRemoteOffer},
             {'b', Action::AddCandidate, "unknown", false, State::HaveRemoteOffer},
             {'b', Action::AddCandidate, "end", true, State::HaveRemoteOffer},
         }},
        {"UnreadableDescription",
         {
             {'a', Action::SetRemote, "junk", false, State::Stable},
             {'a', Action::SetLocal, "junk", false, State::Stable},
         }},
    };
    return table;
}

struct StackKind {
    const char *name;
    std::function<std::unique_ptr<RtcStack>()> make;
};

std::unique_ptr<RtcStack> makeGStreamer() {
    GstRtcSettings settings = GstRtcSettings::defaults();
    settings.loopbackOnly = true;
    return std::make_unique<GstRtcStack>(settings);
}

class RtcSignallingTest : public ::testing::TestWithParam<std::tuple<StackKind, SignallingCase>> {};

QCoro::Task<> run(Step step, RtcPeerConnection &pc, QMap<QString, RtcSessionDescription> &made) {
    const QString on = QString(QLatin1Char(step.on));
    switch (step.action) {
    case Action::CreateOffer:
        made.insert(on + QStringLiteral(".offer"), co_await pc.createOffer());
        break;
    case Action::CreateAnswer:
        made.insert(on + QStringLiteral(".answer"), co_await pc.createAnswer());
        break;
    case Action::SetLocal:
    case Action::SetRemote: {
        const QString name = QString::fromLatin1(step.description);
        RtcSessionDescription description = made.value(name);
        if (name == QLatin1String("junk"))
            description =
                RtcSessionDescription(QStringLiteral("offer"), QStringLiteral("ce n'est pas du SDP"));
        if (step.action == Action::SetLocal)
            co_await pc.setLocalDescription(description);
        else
            co_await pc.setRemoteDescription(description);
        break;
    }
    case Action::AddCandidate: {
        // "index": the media line by its index only; "mid": by the remote SDP's first mid only;
        // "unknown": a mid and an index that name no line; "end": the empty end-of-candidates one.
        const QString kind = QString::fromLatin1(step.description);
        const QString line = QStringLiteral("candidate:1 1 UDP 2122252543 127.0.0.1 40000 typ host");
        const std::optional<QString> mid =
            pc.remoteDescription() ? RtcSdp::midAt(pc.remoteDescription()->sdp, 0) : QStringLiteral("0");
        RtcIceCandidate candidate(line, std::nullopt, 0);
        if (kind == QLatin1String("mid"))
            candidate = RtcIceCandidate(line, mid, std::nullopt);
        else if (kind == QLatin1String("mid and a wrong index"))
            candidate = RtcIceCandidate(line, mid, 7);
        else if (kind == QLatin1String("unknown"))
            candidate = RtcIceCandidate(line, QStringLiteral("nothing"), 7);
        else if (kind == QLatin1String("end"))
            candidate = RtcIceCandidate(QString(), std::nullopt, std::nullopt);
        co_await pc.addIceCandidate(candidate);
        break;
    }
    }
}

TEST_P(RtcSignallingTest, FollowsTheTable) {
    const auto &[kind, signalling] = GetParam();
    std::unique_ptr<RtcStack> stack = kind.make();
    std::map<char, std::unique_ptr<RtcPeerConnection>> connections;
    for (char name : {'a', 'b', 'c'})
        connections[name] = stack->createConnection(RtcConfiguration());
    QMap<QString, RtcSessionDescription> made;

    int index = 0;
    for (const Step &step : signalling.steps) {
        SCOPED_TRACE(testing::Message() << "step " << index++ << " on " << step.on);
        RtcPeerConnection &pc = *connections.at(step.on);
        bool accepted = true;
        try {
            runSync(run(step, pc, made));
        } catch (const AppError &error) {
            accepted = false;
            EXPECT_FALSE(error.message().isEmpty());
        }
        EXPECT_EQ(accepted, step.accepted);
        EXPECT_EQ(pc.signalingState(), step.after);
    }
}

std::string caseName(const testing::TestParamInfo<RtcSignallingTest::ParamType> &info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(FakeAndGStreamer, RtcSignallingTest,
                         testing::Combine(testing::Values(StackKind{"Fake",
                                                                    [] {
                                                                        return std::unique_ptr<RtcStack>(
                                                                            std::make_unique<FakeRtcStack>());
                                                                    }},
                                                          StackKind{"GStreamer", makeGStreamer}),
                                          testing::ValuesIn(cases())),
                         caseName);

} // namespace
