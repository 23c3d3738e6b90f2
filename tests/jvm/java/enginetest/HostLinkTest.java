package enginetest;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicReference;

/**
 * Loads the game's shared library into this JVM and drives the engine's JNI
 * host link against ProbeHost. Arguments: libgame.so, the probe library, a
 * scratch directory.
 */
public final class HostLinkTest {
    private HostLinkTest() {}

    static final String HOST = "enginetest/ProbeHost";
    static final String TEXT = "(Ljava/lang/String;)V";
    static final String SIX_TEXTS = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
            + "Ljava/lang/String;Ljava/lang/String;)V";

    public static void main(String[] args) throws Exception {
        if (args.length != 3) {
            System.out.println("usage: HostLinkTest LIBGAME PROBE SCRATCH");
            System.exit(2);
        }
        String game = args[0];
        String probe = args[1];
        Path scratch = Path.of(args[2]);

        System.load(game);
        System.load(probe);

        Check.group("the load hook runs once when the JVM loads the library", () -> {
            Check.equal(1, Probe.loadHookRuns(), "load hook runs after System.load");
            System.load(game);  // the JVM keeps the library it has
            Check.equal(1, Probe.loadHookRuns(), "load hook runs after loading again");
            Check.isTrue(Probe.jniLinkInstalled(), "the JNI host link is installed");
            Check.isTrue(Probe.gameExportsLoadHook(game), "libgame exports JNI_OnLoad");
        });
        Check.group("every host method of the game is found and gets its arguments", HostLinkTest::gameMethods);
        Check.group("missing methods are skipped silently", HostLinkTest::missingMethods);
        Check.group("texts reach the host as the UTF-8 they were", HostLinkTest::texts);
        Check.group("a failing host method does not escape into the game", HostLinkTest::failingHost);
        Check.group("calls from a second Java thread and from native threads", HostLinkTest::otherThreads);
        Check.group("a settings write from a second Java thread", () -> settingsFromAHostThread(scratch));
        Check.finish();
    }

    static void expectCalls(String what, String... expected) {
        List<String> seen = new ArrayList<>();
        for (ProbeHost.Call c : ProbeHost.takeCalls()) seen.add(c.method + c.args);
        Check.equal(List.of(expected), seen, what);
    }

    static void gameMethods() {
        String[] voidMethods = {"hideAd", "showAd", "isAvailAd", "loadAdmob", "ShareImageJNI", "loadAdcolony_Reward"};
        for (String m : voidMethods) {
            Check.isTrue(Probe.hasMethod(HOST, m, "()V"), m + " found");
            Check.isTrue(Probe.callVoid(HOST, m, "()V"), m + " called");
        }
        expectCalls("no-argument methods", "hideAd[]", "showAd[]", "isAvailAd[]", "loadAdmob[]", "ShareImageJNI[]",
                "loadAdcolony_Reward[]");

        Check.isTrue(Probe.callVoid(HOST, "setValueForCheckScreen", TEXT, "closeApp"), "setValueForCheckScreen closeApp");
        Check.isTrue(Probe.callVoid(HOST, "setValueForCheckScreen", TEXT, "closeApp1"), "setValueForCheckScreen closeApp1");
        Check.isTrue(Probe.callVoid(HOST, "showMoreApps", TEXT, "https://store.example.com/search?q=a&b=c"),
                "showMoreApps");
        Check.isTrue(Probe.callVoid(HOST, "loadApp", SIX_TEXTS, "app-id", "unit-1", "unit-2", "unit-3", "", ""),
                "loadApp");
        expectCalls("methods with texts", "setValueForCheckScreen[closeApp]", "setValueForCheckScreen[closeApp1]",
                "showMoreApps[https://store.example.com/search?q=a&b=c]", "loadApp[app-id, unit-1, unit-2, unit-3, , ]");

        ProbeHost.online = true;
        Check.equal(1, Probe.callBool(HOST, "isConnected", "()Z"), "isConnected answers true");
        ProbeHost.online = false;
        Check.equal(0, Probe.callBool(HOST, "isConnected", "()Z"), "isConnected answers false");
        expectCalls("boolean method", "isConnected[]", "isConnected[]");

        List<String> traced = Probe.traced("host");
        Check.isTrue(traced.contains("loadApp app-id unit-1 unit-2 unit-3 \"\" \"\""), "loadApp traced: " + traced);
        Check.isTrue(traced.contains("setValueForCheckScreen closeApp1"), "setValueForCheckScreen traced");
    }

    static void missingMethods() {
        Probe.clearTrace();
        String[][] misses = {
            {HOST, "noSuchMethod", "()V"},
            {HOST, "showMoreApps", "()V"},                    // right name, wrong signature
            {HOST, "loadApp", TEXT},                          // too few parameters
            {HOST, "hideAd", "(Ljava/lang/String;)V"},        // parameter the host lacks
            {HOST, "instanceOnly", "()V"},                    // not static
            {"enginetest/NoSuchHost", "hideAd", "()V"},       // missing class
            {"", "hideAd", "()V"},                            // no class name at all
        };
        for (String[] m : misses) {
            String what = m[0] + "." + m[1] + m[2];
            Check.isTrue(!Probe.hasMethod(m[0], m[1], m[2]), what + " reported missing");
            Check.isTrue(!Probe.callVoid(m[0], m[1], m[2], "x"), what + " not called");
        }
        Check.equal(-1, Probe.callBool(HOST, "isConnected", "(Ljava/lang/String;)Z"), "isConnected wrong signature");
        Check.equal(-1, Probe.callBool("enginetest/NoSuchHost", "isConnected", "()Z"), "isConnected missing class");
        expectCalls("nothing reached the host");
        Check.equal(List.of(), Probe.traced("host"), "nothing traced");
        // Had an exception been left pending, the next line would not run.
        Check.isTrue(Probe.callVoid(HOST, "hideAd", "()V"), "the link works on afterwards");
        expectCalls("the call after the misses", "hideAd[]");
    }

    static void texts() {
        String[] samples = {"Crème brûlée", "☕ and 🍕", "tab\tnew\nline", "quote \" backslash \\", "zero\0byte", ""};
        for (String s : samples) {
            Check.isTrue(Probe.callVoid(HOST, "showMoreApps", TEXT, s), "called with " + s);
            List<ProbeHost.Call> calls = ProbeHost.takeCalls();
            Check.equal(1, calls.size(), "one call for " + s);
            if (calls.size() == 1) Check.equal(List.of(s), calls.get(0).args, "text arrived unchanged");
        }
        // Malformed UTF-8 from the game becomes replacement characters, never a crash.
        byte[] broken = {'a', (byte) 0xFF, 'b', (byte) 0xE2, (byte) 0x82, 'c', (byte) 0xF0, (byte) 0x9F};
        Check.isTrue(Probe.callVoidBytes(HOST, "showMoreApps", TEXT, broken), "called with malformed UTF-8");
        List<ProbeHost.Call> calls = ProbeHost.takeCalls();
        Check.equal(1, calls.size(), "one call for malformed UTF-8");
        if (calls.size() == 1) Check.equal(List.of("a\uFFFDb\uFFFDc\uFFFD"), calls.get(0).args, "malformed UTF-8");
    }

    static void failingHost() {
        Check.isTrue(Probe.callVoid(HOST, "fails", "()V"), "a throwing method was called");
        Check.equal(0, Probe.callBool(HOST, "failsAsBoolean", "()Z"), "a throwing boolean method answers false");
        expectCalls("both calls reached the host", "fails[]", "failsAsBoolean[]");
    }

    static void otherThreads() throws Exception {
        String main = Thread.currentThread().getName();
        AtomicReference<Boolean> made = new AtomicReference<>(false);
        Thread host = new Thread(() -> made.set(Probe.callVoid(HOST, "showMoreApps", TEXT, "from a Java thread")),
                "host-thread");
        host.start();
        host.join();
        Check.isTrue(made.get(), "call made from a second Java thread");
        List<ProbeHost.Call> calls = ProbeHost.takeCalls();
        Check.equal(1, calls.size(), "one call from the Java thread");
        if (calls.size() == 1) Check.equal("host-thread", calls.get(0).thread, "arrived on the calling thread");

        // Threads the JVM does not know: attached for the call, detached when they end.
        int threadsBefore = Thread.getAllStackTraces().size();
        for (int i = 0; i < 3; ++i) {
            Check.isTrue(Probe.callVoidFromNativeThread(HOST, "loadApp", SIX_TEXTS, "a", "b", "c", "d", "", ""),
                    "call from native thread " + i);
        }
        Check.equal(1, Probe.callBoolFromNativeThread(HOST, "isConnected", "()Z") >= 0 ? 1 : 0,
                "boolean call from a native thread");
        Check.isTrue(!Probe.callVoidFromNativeThread(HOST, "noSuchMethod", "()V"), "miss from a native thread");
        calls = ProbeHost.takeCalls();
        Check.equal(4, calls.size(), "calls from native threads");
        for (ProbeHost.Call c : calls) Check.isTrue(!c.thread.equals(main), "native call on its own thread: " + c);
        // An attached thread that ended without detaching would still be listed.
        Check.equal(threadsBefore, Thread.getAllStackTraces().size(), "native threads detached when they ended");
    }

    static void settingsFromAHostThread(Path scratch) throws Exception {
        Path dir = scratch.resolve("writable");
        if (Files.exists(dir)) {
            try (var files = Files.list(dir)) {
                for (Path p : (Iterable<Path>) files::iterator) Files.delete(p);
            }
        }
        Probe.setWritablePath(dir.toString());
        Thread host = new Thread(() -> {
            for (int i = 0; i < 50; ++i) Probe.setInt("hostKey" + i, i);
        }, "settings-writer");
        host.start();
        for (int i = 0; i < 50; ++i) Probe.setInt("mainKey" + i, -i);
        host.join();

        Probe.restartSettings();
        for (int i = 0; i < 50; ++i) {
            Check.equal(i, Probe.getInt("hostKey" + i), "hostKey" + i + " after a restart");
            Check.equal(-i, Probe.getInt("mainKey" + i), "mainKey" + i + " after a restart");
        }
        String file = Files.readString(dir.resolve("settings.ini"));
        Check.isTrue(file.contains("int hostKey49 = 49\n"), "the file holds the host thread's write");
    }
}
