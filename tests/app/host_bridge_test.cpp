/*
 * Checks both directions of the bridge between the C++ game and its Java host. Outgoing, each
 * wrapper is run against a fake host that records class, method, signature and arguments.
 * Incoming, the native functions are called from the test's thread and from a second thread, as
 * the host may do. Flag natives and initGameViaNative take effect before they return, while the
 * natives that write settings, open a message box or end the game only queue work, which shows
 * after the next frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/AdmobHelper.h"
#include "app/GameConfig.h"
#include "app/GameState.h"
#include "app/Natives.h"
#include "app_fixture.h"
#include "engine/director.h"
#include "engine/platform.h"
#include "engine/settings.h"

namespace {

using HostBridge = apptest::AppFixture;

// JNI descriptor for six String parameters and a void result, so a row that uses it must list six
// arguments, empty ones included.
const char* const kSixTextSig =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

// One row of the wrapper table: the call to make and what the host must have recorded for it. The
// signature is a JNI descriptor, and args stays empty where it takes no parameters.
struct WrapperCase {
    const char* method;
    const char* signature;
    std::function<void()> call;
    std::vector<std::string> args;
};

// Two tests share this table, one with the methods present and one with each row's method removed.
// isAvailAd has a void signature like the rest, so the call itself brings back no answer.
std::vector<WrapperCase> wrapperCases() {
    return {
        {"hideAd", "()V", [] { AdmobHelper::hideAd(); }, {}},
        {"showAd", "()V", [] { AdmobHelper::showAd(); }, {}},
        {"isAvailAd", "()V", [] { AdmobHelper::isAvailAd(); }, {}},
        {"loadAdmob", "()V", [] { AdmobHelper::loadAdmob(); }, {}},
        {"setValueForCheckScreen", "(Ljava/lang/String;)V", [] { AdmobHelper::setValueForCheckScreen("closeApp1"); },
         {"closeApp1"}},
        {"showMoreApps", "(Ljava/lang/String;)V", [] { AdmobHelper::showMoreApps("https://a.example/x y"); },
         {"https://a.example/x y"}},
        {"loadApp", kSixTextSig, [] { AdmobHelper::loadApp("a", "b", "c", "d", "", ""); },
         {"a", "b", "c", "d", "", ""}},
        {"ShareImageJNI", "()V", [] { AdmobHelper::ShareImageJNI(); }, {}},
        {"loadAdcolony_Reward", "()V", [] { AdmobHelper::loadAdcolony_Reward(); }, {}},
    };
}

TEST_F(HostBridge, EachWrapperCallsItsMethodOnTheActivityClass) {
    for (const auto& c : wrapperCases()) {
        SCOPED_TRACE(c.method);
        // Cleared for each row, so the count of one below belongs to this wrapper alone.
        host().clearCalls();
        c.call();
        const auto calls = host().calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].className, config::kHostActivityClass);
        EXPECT_EQ(calls[0].method, c.method);
        EXPECT_EQ(calls[0].signature, c.signature);
        EXPECT_EQ(calls[0].args, c.args);
    }
}

TEST_F(HostBridge, AMissingMethodIsSkippedSilently) {
    for (const auto& c : wrapperCases()) {
        SCOPED_TRACE(c.method);
        // A new host for each row keeps the removals from adding up: only this row's method is
        // undefined.
        auto& h = installGameHost();
        h.undefine(c.method);
        const std::size_t logBefore = logLines().size();
        clearTrace();
        c.call();
        EXPECT_TRUE(h.calls().empty());
        // A miss is recorded as name, space and signature, such as "hideAd ()V". Exactly one entry
        // means the wrapper looks the method up once and does not retry.
        EXPECT_EQ(h.misses(), std::vector<std::string>{std::string(c.method) + " " + c.signature});
        EXPECT_TRUE(traced("host").empty());
        EXPECT_TRUE(traced("message").empty());
        EXPECT_EQ(logLines().size(), logBefore);
    }
}

TEST_F(HostBridge, OnlineCheckIsTrueOnlyWhenTheHostSaysSo) {
    struct Case {
        const char* name;
        bool defined;
        bool answer;
        bool expected;
    };
    const Case cases[] = {
        {"online", true, true, true},
        {"offline", true, false, false},
        {"no isConnected method", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& h = installGameHost(c.answer);
        if (!c.defined) h.undefine("isConnected");
        EXPECT_EQ(AdmobHelper::isInternetConnected(), c.expected);
        // An undefined method leaves no recorded call to inspect, so class and signature are
        // checked only where it exists. "()Z" is the descriptor of a call that returns a boolean.
        if (c.defined) {
            const auto calls = h.calls();
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].className, InternetClassName);
            EXPECT_EQ(calls[0].signature, "()Z");
        }
    }
}

// Both globals are changed after the fixture is set up and still take effect, so the wrappers must
// read them at the time of the call and not keep an earlier copy.
TEST_F(HostBridge, WrappersUseTheirOwnClassNameGlobals) {
    AppActivityClassName = "org/example/Activity";
    InternetClassName = "org/example/Net";
    AdmobHelper::showAd();
    AdmobHelper::isInternetConnected();
    const auto calls = host().calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].className, "org/example/Activity");
    EXPECT_EQ(calls[1].className, "org/example/Net");
}

// ---- natives ----------------------------------------------------------------

enum class Caller { MainThread, HostThread };

// Calls the native with a null environment and a null object, so it suits only natives that use
// neither argument.
void callFrom(Caller caller, void (*native)(JNIEnv*, jobject)) {
    if (caller == Caller::MainThread) {
        native(nullptr, nullptr);
        return;
    }
    std::thread t([native] { native(nullptr, nullptr); });
    // Joining means the native has returned before the caller checks a flag or runs the frame that
    // carries out queued work.
    t.join();
}

TEST_F(HostBridge, FlagNativesSetTheFlagsFromAnyThread) {
    struct Case {
        void (*native)(JNIEnv*, jobject);
        std::atomic<bool>* flag;
        bool before, after;
    };
    // Each row starts from the opposite of the expected value, so a native that did nothing would
    // fail. HideBannerAd sets IsBannerShow to true and ShowBannerAd sets it to false, the reverse
    // of what the flag's name suggests.
    const Case cases[] = {
        {GAME_ACTIVITY_NATIVE(AvailAd), &isAvail, false, true},
        {GAME_ACTIVITY_NATIVE(NotAvailAd), &isAvail, true, false},
        {GAME_ACTIVITY_NATIVE(HideBannerAd), &IsBannerShow, false, true},
        {GAME_ACTIVITY_NATIVE(ShowBannerAd), &IsBannerShow, true, false},
    };
    for (Caller caller : {Caller::MainThread, Caller::HostThread}) {
        for (const auto& c : cases) {
            *c.flag = c.before;
            callFrom(caller, c.native);
            EXPECT_EQ(c.flag->load(), c.after) << (caller == Caller::HostThread ? "host thread" : "main thread");
        }
    }
}

TEST_F(HostBridge, RewardStoresTheKeyOfTheIndexCurrentWhenTheMainThreadRunsIt) {
    for (Caller caller : {Caller::MainThread, Caller::HostThread}) {
        SCOPED_TRACE(caller == Caller::HostThread ? "host thread" : "main thread");
        auto& s = eng::Settings::instance();
        // Empties the settings so the second round does not find the keys written by the first.
        s.resetInMemory();
        requestVideoItemIndex = 7;
        callFrom(caller, GAME_ACTIVITY_NATIVE(myCppFunction));
        // Handed to the main thread: nothing is written before the next frame.
        EXPECT_FALSE(s.has(keys::playVideo(7)));
        // The index moves from 7 to 9 between the call and the frame. Key 9 is written and key 7
        // is not, so the index is read when the queued work runs.
        requestVideoItemIndex = 9;
        frames(1);
        EXPECT_FALSE(s.has(keys::playVideo(7)));
        EXPECT_TRUE(s.getBool(keys::playVideo(9)));
        EXPECT_TRUE(s.getBool(keys::kVideoAdd));
        EXPECT_EQ(s.writeOrder(), (std::vector<std::string>{"V4VC_PlayVideo9", "V4VC_VideoAdd"}));
    }
}

TEST_F(HostBridge, RewardTwiceWritesTheSameKeyAgainAndNothingElse) {
    requestVideoItemIndex = 18;
    GAME_ACTIVITY_NATIVE(myCppFunction)(nullptr, nullptr);
    GAME_ACTIVITY_NATIVE(myCppFunction)(nullptr, nullptr);
    // Both calls are queued before this single frame, and they leave the same two entries in the
    // write order as one call would. The index also stays at 18, so a reward does not use it up.
    frames(1);
    auto& s = eng::Settings::instance();
    EXPECT_TRUE(s.getBool(keys::playVideo(18)));
    EXPECT_EQ(s.writeOrder(), (std::vector<std::string>{"V4VC_PlayVideo18", "V4VC_VideoAdd"}));
    EXPECT_EQ(requestVideoItemIndex, 18);
}

TEST_F(HostBridge, NoAdMessageBoxOpensOnTheMainThread) {
    for (Caller caller : {Caller::MainThread, Caller::HostThread}) {
        clearTrace();
        callFrom(caller, GAME_ACTIVITY_NATIVE(myInternetMessage));
        EXPECT_TRUE(traced("message").empty());
        frames(1);
        EXPECT_EQ(traced("message"), std::vector<std::string>{"No Ad to show|"});
    }
}

TEST_F(HostBridge, InitGameViaNativePassesExactlySixTextsTheLastTwoEmpty) {
    for (Caller caller : {Caller::MainThread, Caller::HostThread}) {
        host().clearCalls();
        callFrom(caller, GAME_ACTIVITY_NATIVE(initGameViaNative));
        // Read without running a frame: unlike the natives around it, this one reaches the host on
        // the calling thread before it returns.
        const auto args = host().argsOf("loadApp");
        ASSERT_EQ(args.size(), 1u);
        EXPECT_EQ(args[0], (std::vector<std::string>{config::kAdAppId, config::kAdUnitId1, config::kAdUnitId2,
                                                     config::kAdUnitId3, "", ""}));
    }
}

TEST_F(HostBridge, EndGameEndsTheMainLoopOnTheMainThread) {
    for (Caller caller : {Caller::MainThread, Caller::HostThread}) {
        // The ended state would carry over from the first round and break the check made before
        // the frame, so each round gets a fresh director.
        eng::Director::reset();
        callFrom(caller, GAME_FEEDBACK_NATIVE(endGame));
        EXPECT_FALSE(eng::director().isEnded());
        frames(1);
        EXPECT_TRUE(eng::director().isEnded());
    }
}

}  // namespace
