#include "host/runner_host.h"

#include <string>
#include <vector>

#include "app/Natives.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/host_link.h"
#include "engine/log.h"
#include "menus/LastScreen.h"

namespace runner {

namespace {

constexpr const char* kNoArgs = "()V";
constexpr const char* kOneText = "(Ljava/lang/String;)V";
constexpr const char* kSixTexts =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

}  // namespace

void installRunnerHost(bool online) {
    eng::FakeHost& host = eng::installFakeHost();
    // The calls are printed as they happen; a long run keeps no history.
    host.keepNewest(1024);
    // Banners, interstitials, sharing and store pages: nothing to show here;
    // every call is printed through the trace.
    for (const char* m : {"hideAd", "showAd", "isAvailAd", "loadAdmob"}) host.define(m, kNoArgs);
    // The phone would offer the final screen's picture to other apps; here
    // its path is printed for whoever wants to look at it.
    host.define("ShareImageJNI", kNoArgs, [] {
        eng::trace::emit("share", eng::Files::join(eng::Files::instance().getWritablePath(),
                                                   LastScreen::kScreenshotFile));
        return true;
    });
    host.define("showMoreApps", kOneText);
    host.define("loadApp", kSixTexts);
    host.define("isConnected", "()Z", [online] { return online; });
    // The rewarded video "plays" at once and is reported watched, as the
    // phone's host does when the video ends.
    host.define("loadAdcolony_Reward", kNoArgs, [] {
        GAME_ACTIVITY_NATIVE(myCppFunction)(nullptr, nullptr);
        return true;
    });
    // "closeApp" / "closeApp1": the phone's host closes the app.
    host.define("setValueForCheckScreen", kOneText, [] {
        GAME_FEEDBACK_NATIVE(endGame)(nullptr, nullptr);
        return true;
    });
}

void hostStarted() {
    GAME_ACTIVITY_NATIVE(initGameViaNative)(nullptr, nullptr);
}

}  // namespace runner
