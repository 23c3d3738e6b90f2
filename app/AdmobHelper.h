// Calls into the Java host activity. Each wrapper looks its method up by name
// and JNI signature and is skipped silently when the host lacks it.
#pragma once

#include <string>

class AdmobHelper {
public:
    static void hideAd();
    static void showAd();
    static void isAvailAd();
    static void loadAdmob();
    static void setValueForCheckScreen(const std::string& value);
    static void showMoreApps(const std::string& link);
    static void loadApp(const std::string& appId, const std::string& unit1, const std::string& unit2,
                        const std::string& unit3, const std::string& extra1, const std::string& extra2);
    static void ShareImageJNI();
    static void loadAdcolony_Reward();
    // True only when "isConnected" exists and answers true.
    static bool isInternetConnected();
};
