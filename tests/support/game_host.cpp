#include "support/game_host.h"

// The signatures are written out here on purpose, not taken from the game's
// code: a wrong signature on either side then shows up as a missing call.
eng::FakeHost& installGameHost(bool online) {
    eng::FakeHost& host = eng::installFakeHost();
    host.define("hideAd", "()V");
    host.define("showAd", "()V");
    host.define("isAvailAd", "()V");
    host.define("loadAdmob", "()V");
    host.define("setValueForCheckScreen", "(Ljava/lang/String;)V");
    host.define("showMoreApps", "(Ljava/lang/String;)V");
    host.define("loadApp",
                "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                "Ljava/lang/String;)V");
    host.define("ShareImageJNI", "()V");
    host.define("loadAdcolony_Reward", "()V");
    host.define("isConnected", "()Z", [online] { return online; });
    return host;
}
