package com.morvant.zendrika;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * Stands in for the game's host activity in the JVM tests: the class name the
 * game is built against, its natives, and the static host methods the game
 * calls, each recording its call (method, arguments, thread).
 */
public final class AppActivity {
    private AppActivity() {}

    public static native void myCppFunction();
    public static native void myInternetMessage();
    public static native void AvailAd();
    public static native void NotAvailAd();
    public static native void ShowBannerAd();
    public static native void HideBannerAd();
    public static native void initGameViaNative();

    public static final class Call {
        public final String method;
        public final List<String> args;
        public final String thread;

        Call(String method, String... args) {
            this.method = method;
            this.args = List.copyOf(Arrays.asList(args));
            this.thread = Thread.currentThread().getName();
        }

        @Override
        public String toString() {
            return method + args + "@" + thread;
        }
    }

    private static final List<Call> calls = new ArrayList<>();
    public static volatile boolean online = false;

    private static synchronized void record(String method, String... args) {
        calls.add(new Call(method, args));
    }

    public static synchronized List<Call> takeCalls() {
        List<Call> out = new ArrayList<>(calls);
        calls.clear();
        return out;
    }

    public static void hideAd() { record("hideAd"); }
    public static void showAd() { record("showAd"); }
    public static void isAvailAd() { record("isAvailAd"); }
    public static void loadAdmob() { record("loadAdmob"); }
    public static void setValueForCheckScreen(String value) { record("setValueForCheckScreen", value); }
    public static void showMoreApps(String link) { record("showMoreApps", link); }
    public static void loadApp(String appId, String unit1, String unit2, String unit3, String extra1, String extra2) {
        record("loadApp", appId, unit1, unit2, unit3, extra1, extra2);
    }
    public static void ShareImageJNI() { record("ShareImageJNI"); }
    public static void loadAdcolony_Reward() { record("loadAdcolony_Reward"); }
    public static boolean isConnected() {
        record("isConnected");
        return online;
    }
}
