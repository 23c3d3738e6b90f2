package enginetest;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;

/**
 * A host class with the static methods the game calls on its host activity
 * (same names and signatures), recording every call with its arguments and
 * the thread it arrived on.
 */
public final class ProbeHost {
    private ProbeHost() {}

    public static final class Call {
        public final String method;
        public final List<String> args;
        public final String thread;

        Call(String method, String... args) {
            this.method = method;
            this.args = Collections.unmodifiableList(new ArrayList<>(Arrays.asList(args)));
            this.thread = Thread.currentThread().getName();
        }

        @Override
        public String toString() {
            return method + args + "@" + thread;
        }
    }

    private static final List<Call> calls = new ArrayList<>();
    static volatile boolean online = true;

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

    /** Not static: the link looks up static methods only. */
    public void instanceOnly() { record("instanceOnly"); }

    /** A host method that fails in the host's own code. */
    public static void fails() {
        record("fails");
        throw new IllegalStateException("host-side failure");
    }

    public static boolean failsAsBoolean() {
        record("failsAsBoolean");
        throw new IllegalStateException("host-side failure");
    }
}
