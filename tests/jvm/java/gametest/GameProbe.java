package gametest;

import java.nio.charset.StandardCharsets;

/** Natives of the probe library that look at the game's own state. */
public final class GameProbe {
    private GameProbe() {}

    public static native boolean isAvail();
    public static native boolean isBannerShow();
    public static native void setRequestVideoItemIndex(int index);
    static native boolean getBool(byte[] key);
    static native boolean hasKey(byte[] key);
    /** What the engine's main thread does at the start of each frame. */
    public static native void runMainThreadTasks();
    public static native boolean isEnded();
    /** The host's launch of the application the load hook created. */
    public static native boolean launch();
    public static native void runFrames(int frames);
    public static native String runningSceneName();
    /** Calls every AdmobHelper wrapper once, in its declaration order. */
    public static native void callEveryWrapper();
    public static native boolean isInternetConnected();

    public static boolean getBool(String key) {
        return getBool(key.getBytes(StandardCharsets.UTF_8));
    }

    public static boolean hasKey(String key) {
        return hasKey(key.getBytes(StandardCharsets.UTF_8));
    }
}
