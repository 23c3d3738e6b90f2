package enginetest;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

/**
 * Natives of the probe library: the engine's host link, settings and trace
 * as seen from Java. Texts cross as UTF-8 bytes so that exactly the given
 * bytes reach the engine.
 */
public final class Probe {
    private Probe() {}

    public static native int loadHookRuns();
    public static native boolean jniLinkInstalled();
    static native boolean gameExportsLoadHook(byte[] libPath);
    static native boolean hasMethod(byte[] cls, byte[] method, byte[] sig);
    static native boolean callVoid(byte[] cls, byte[] method, byte[] sig, byte[][] args);
    static native int callBool(byte[] cls, byte[] method, byte[] sig);
    static native boolean callVoidFromNativeThread(byte[] cls, byte[] method, byte[] sig, byte[][] args);
    static native int callBoolFromNativeThread(byte[] cls, byte[] method, byte[] sig);
    static native void setWritablePath(byte[] dir);
    static native void setInt(byte[] key, int value);
    static native int getInt(byte[] key);
    public static native void restartSettings();
    static native byte[][] traced(byte[] kind);
    public static native void clearTrace();

    public static byte[] utf8(String s) {
        return s.getBytes(StandardCharsets.UTF_8);
    }

    static byte[][] utf8(String... texts) {
        byte[][] out = new byte[texts.length][];
        for (int i = 0; i < texts.length; ++i) out[i] = utf8(texts[i]);
        return out;
    }

    public static boolean gameExportsLoadHook(String libPath) {
        return gameExportsLoadHook(utf8(libPath));
    }

    public static boolean hasMethod(String cls, String method, String sig) {
        return hasMethod(utf8(cls), utf8(method), utf8(sig));
    }

    public static boolean callVoid(String cls, String method, String sig, String... args) {
        return callVoid(utf8(cls), utf8(method), utf8(sig), utf8(args));
    }

    public static boolean callVoidBytes(String cls, String method, String sig, byte[]... args) {
        return callVoid(utf8(cls), utf8(method), utf8(sig), args);
    }

    public static int callBool(String cls, String method, String sig) {
        return callBool(utf8(cls), utf8(method), utf8(sig));
    }

    public static boolean callVoidFromNativeThread(String cls, String method, String sig, String... args) {
        return callVoidFromNativeThread(utf8(cls), utf8(method), utf8(sig), utf8(args));
    }

    public static int callBoolFromNativeThread(String cls, String method, String sig) {
        return callBoolFromNativeThread(utf8(cls), utf8(method), utf8(sig));
    }

    public static void setWritablePath(String dir) {
        setWritablePath(utf8(dir));
    }

    public static void setInt(String key, int value) {
        setInt(utf8(key), value);
    }

    public static int getInt(String key) {
        return getInt(utf8(key));
    }

    public static List<String> traced(String kind) {
        List<String> out = new ArrayList<>();
        for (byte[] b : traced(utf8(kind))) out.add(new String(b, StandardCharsets.UTF_8));
        return out;
    }
}
