#include "app/AdmobHelper.h"

#include <vector>

#include "app/GameState.h"
#include "engine/host_link.h"

namespace {

constexpr const char* kNoArgs = "()V";
constexpr const char* kOneText = "(Ljava/lang/String;)V";
constexpr const char* kSixTexts =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

// The link reports a missing class or method by not calling; the game goes on
// as if the call had been made, so the result is dropped on purpose.
void callHost(const char* method, const char* signature, const std::vector<std::string>& args = {}) {
    (void)eng::hostLink().callStaticVoid(AppActivityClassName, method, signature, args);
}

}  // namespace

void AdmobHelper::hideAd() { callHost("hideAd", kNoArgs); }

void AdmobHelper::showAd() { callHost("showAd", kNoArgs); }

void AdmobHelper::isAvailAd() { callHost("isAvailAd", kNoArgs); }

void AdmobHelper::loadAdmob() { callHost("loadAdmob", kNoArgs); }

void AdmobHelper::setValueForCheckScreen(const std::string& value) {
    callHost("setValueForCheckScreen", kOneText, {value});
}

void AdmobHelper::showMoreApps(const std::string& link) { callHost("showMoreApps", kOneText, {link}); }

void AdmobHelper::loadApp(const std::string& appId, const std::string& unit1, const std::string& unit2,
                          const std::string& unit3, const std::string& extra1, const std::string& extra2) {
    callHost("loadApp", kSixTexts, {appId, unit1, unit2, unit3, extra1, extra2});
}

void AdmobHelper::ShareImageJNI() { callHost("ShareImageJNI", kNoArgs); }

void AdmobHelper::loadAdcolony_Reward() { callHost("loadAdcolony_Reward", kNoArgs); }

bool AdmobHelper::isInternetConnected() {
    // A host without the method is treated as offline.
    return eng::hostLink().callStaticBool(InternetClassName, "isConnected", "()Z").value_or(false);
}
