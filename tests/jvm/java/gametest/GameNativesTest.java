package gametest;

import com.morvant.zendrika.AppActivity;
import com.morvant.zendrika.Feedback;
import enginetest.Check;
import enginetest.Probe;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * Loads the game's shared library into this JVM and calls the game's own
 * natives the way the host activity does, from the main Java thread and from
 * a second one; the game's host calls land on AppActivity's static methods.
 * Arguments: libgame.so, the probe library, a scratch directory.
 */
public final class GameNativesTest {
    private GameNativesTest() {}

    static final String HOST_THREAD = "host-thread";

    public static void main(String[] args) throws Exception {
        if (args.length != 3) {
            System.out.println("usage: GameNativesTest LIBGAME PROBE SCRATCH");
            System.exit(2);
        }
        System.load(args[0]);
        System.load(args[1]);
        Path writable = Path.of(args[2]).resolve("writable");
        if (Files.exists(writable)) {
            try (var files = Files.list(writable)) {
                for (Path p : (Iterable<Path>) files::iterator) Files.delete(p);
            }
        }
        Probe.setWritablePath(writable.toString());

        Check.group("every host wrapper reaches the activity with its arguments", GameNativesTest::wrappers);
        Check.group("the launch shows the title screen and its strip asks the host", GameNativesTest::launch);
        Check.group("ad flags from the main thread and a host thread", GameNativesTest::flags);
        Check.group("the reward is stored on the main thread", GameNativesTest::reward);
        Check.group("the no-ad message box opens on the main thread", GameNativesTest::message);
        Check.group("initGameViaNative hands over the ad identifiers", GameNativesTest::initGame);
        Check.group("endGame ends the main loop on the main thread", GameNativesTest::endGame);
        Check.finish();
    }

    /** Runs `body` on a second Java thread and waits for it. */
    static void onHostThread(Runnable body) throws InterruptedException {
        Thread t = new Thread(body, HOST_THREAD);
        t.start();
        t.join();
    }

    static List<String> methods(List<AppActivity.Call> calls) {
        List<String> out = new ArrayList<>();
        for (AppActivity.Call c : calls) out.add(c.method + c.args);
        return out;
    }

    static void wrappers() {
        AppActivity.takeCalls();
        GameProbe.callEveryWrapper();
        Check.equal(List.of("hideAd[]", "showAd[]", "isAvailAd[]", "loadAdmob[]", "setValueForCheckScreen[closeApp]",
                        "showMoreApps[https://store.example.com/x]", "loadApp[a, b, c, d, , ]", "ShareImageJNI[]",
                        "loadAdcolony_Reward[]", "isConnected[]"),
                methods(AppActivity.takeCalls()), "calls that reached the activity");
        AppActivity.online = true;
        Check.isTrue(GameProbe.isInternetConnected(), "online when isConnected answers true");
        AppActivity.online = false;
        Check.isTrue(!GameProbe.isInternetConnected(), "offline when isConnected answers false");
        AppActivity.takeCalls();
    }

    static void launch() {
        AppActivity.online = false;
        AppActivity.takeCalls();
        Check.isTrue(GameProbe.launch(), "launch returned true");
        GameProbe.runFrames(1);
        Check.equal("Splash", GameProbe.runningSceneName(), "the title screen runs");
        Check.isTrue(GameProbe.getBool("isFirstTime"), "first-run defaults stored");
        Check.isTrue(GameProbe.hasKey("V4VC_PlayVideo40"), "unlock range cleared");
        List<String> atBuild = methods(AppActivity.takeCalls());
        Check.isTrue(atBuild.contains("hideAd[]"), "the title screen hid the banner: " + atBuild);
        // The title screen wants no banner: its strip tells the host to hide
        // it every tick and never asks whether the device is online.
        GameProbe.runFrames(60);
        List<String> ticks = methods(AppActivity.takeCalls());
        Check.isTrue(ticks.size() >= 9, "the strip called the host every tick: " + ticks);
        Check.isTrue(!ticks.contains("isConnected[]") && !ticks.contains("showAd[]"), "suppressed strip: " + ticks);
    }

    static void flags() throws InterruptedException {
        for (boolean fromHostThread : new boolean[] {false, true}) {
            String where = fromHostThread ? " (host thread)" : " (main thread)";
            Runnable avail = AppActivity::AvailAd, notAvail = AppActivity::NotAvailAd;
            Runnable hide = AppActivity::HideBannerAd, show = AppActivity::ShowBannerAd;
            run(avail, fromHostThread);
            Check.isTrue(GameProbe.isAvail(), "AvailAd sets isAvail" + where);
            run(notAvail, fromHostThread);
            Check.isTrue(!GameProbe.isAvail(), "NotAvailAd clears isAvail" + where);
            run(hide, fromHostThread);
            Check.isTrue(GameProbe.isBannerShow(), "HideBannerAd sets IsBannerShow" + where);
            run(show, fromHostThread);
            Check.isTrue(!GameProbe.isBannerShow(), "ShowBannerAd clears IsBannerShow" + where);
        }
    }

    static void run(Runnable body, boolean fromHostThread) throws InterruptedException {
        if (fromHostThread) onHostThread(body);
        else body.run();
    }

    static void reward() throws InterruptedException {
        GameProbe.runMainThreadTasks();
        GameProbe.setRequestVideoItemIndex(7);
        onHostThread(AppActivity::myCppFunction);
        Check.isTrue(!GameProbe.getBool("V4VC_PlayVideo7"), "nothing stored on the host thread");
        // The player asked for another item before the main thread ran.
        GameProbe.setRequestVideoItemIndex(9);
        GameProbe.runMainThreadTasks();
        Check.isTrue(!GameProbe.getBool("V4VC_PlayVideo7"), "the stale index is not unlocked");
        Check.isTrue(GameProbe.getBool("V4VC_PlayVideo9"), "the current index is unlocked");
        Check.isTrue(GameProbe.getBool("V4VC_VideoAdd"), "V4VC_VideoAdd stored");

        GameProbe.setRequestVideoItemIndex(3);
        AppActivity.myCppFunction();
        GameProbe.runMainThreadTasks();
        Check.isTrue(GameProbe.getBool("V4VC_PlayVideo3"), "reward from the main Java thread");
    }

    static void message() throws InterruptedException {
        Probe.clearTrace();
        onHostThread(AppActivity::myInternetMessage);
        Check.equal(List.of(), Probe.traced("message"), "no box opened on the host thread");
        GameProbe.runMainThreadTasks();
        Check.equal(List.of("No Ad to show|"), Probe.traced("message"), "the box opened on the main thread");
    }

    static void initGame() throws InterruptedException {
        AppActivity.takeCalls();
        onHostThread(AppActivity::initGameViaNative);
        List<AppActivity.Call> calls = AppActivity.takeCalls();
        Check.equal(1, calls.size(), "one host call: " + calls);
        if (calls.size() == 1) {
            AppActivity.Call c = calls.get(0);
            Check.equal("loadApp", c.method, "the host's loadApp");
            Check.equal(6, c.args.size(), "exactly six texts");
            if (c.args.size() == 6) {
                Check.equal(List.of("", ""), c.args.subList(4, 6), "the last two are empty");
                for (int i = 0; i < 4; ++i) Check.isTrue(!c.args.get(i).isEmpty(), "identifier " + i + " set");
            }
            Check.equal(HOST_THREAD, c.thread, "answered on the calling thread");
        }
    }

    static void endGame() throws InterruptedException {
        GameProbe.runMainThreadTasks();
        onHostThread(Feedback::endGame);
        Check.isTrue(!GameProbe.isEnded(), "not ended on the host thread");
        GameProbe.runMainThreadTasks();
        Check.isTrue(GameProbe.isEnded(), "ended by the main thread");
    }
}
