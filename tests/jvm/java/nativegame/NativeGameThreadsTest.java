package nativegame;

import com.morvant.zendrika.engine.NativeGame;
import enginetest.Check;
import enginetest.Probe;
import gametest.GameProbe;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.TreeMap;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;

/**
 * NativeGame's queue between the UI threads and the render thread, seen from
 * inside the engine (the internal library and the probe): the life cycle
 * waits for the next frame and stops the clock; touches from two threads
 * during frames reach the engine's dispatcher once each, in order.
 * Arguments: the internal game library, the probe library, a scratch directory.
 */
public final class NativeGameThreadsTest {
    private NativeGameThreadsTest() {}

    static final int WIDTH = 360;
    static final int HEIGHT = 640;

    public static void main(String[] args) throws Exception {
        if (args.length != 3) {
            System.out.println("usage: NativeGameThreadsTest LIBGAME PROBE SCRATCH");
            System.exit(2);
        }
        System.load(args[0]);
        System.load(args[1]);
        Path writable = NativeGameTest.fresh(Path.of(args[2]).resolve("writable"));
        try (GameHost host = new GameHost(WIDTH, HEIGHT)) {
            host.surfaceCreated(WIDTH, HEIGHT, writable.toString(), "");
            host.frames(1);
            Check.group("pause stops the clock at the next frame, resume restarts it", () -> pauseResume(host));
            Check.group("10,000 touches from two threads during frames arrive once each, in order", () -> touches(host));
        }
        Check.finish();
    }

    static void pauseResume(GameHost host) throws Exception {
        host.frames(30);
        final double t0 = NativeGameProbe.gameTime();
        final long f0 = NativeGameProbe.frameCount();
        byte[] before = host.pixels();
        Probe.clearTrace();

        NativeGame.pause();
        Check.equal(List.of(), Probe.traced("app"), "the pause waits for the render thread's next frame");
        Check.isTrue(!host.frames(1), "the paused frame draws nothing new");
        Check.equal(List.of("background"), Probe.traced("app"), "the background hook ran at that frame");
        host.frames(30);
        Check.equal(t0, NativeGameProbe.gameTime(), "the clock stands while paused");
        Check.equal(f0, NativeGameProbe.frameCount(), "no frame runs while paused");
        Check.isTrue(Arrays.equals(before, host.pixels()), "the buffer keeps showing the last frame");

        NativeGame.resume();
        Check.equal(f0, NativeGameProbe.frameCount(), "the resume waits for the next frame");
        host.frames(1);
        Check.equal(List.of("background", "foreground"), Probe.traced("app"), "the foreground hook ran");
        Check.equal(f0 + 1, NativeGameProbe.frameCount(), "the frame after the resume runs");
        Check.isTrue(Math.abs(NativeGameProbe.gameTime() - (t0 + 1.0 / 60)) < 1e-9,
                "the clock goes on from where it stood: " + NativeGameProbe.gameTime() + " after " + t0);
        host.frames(59);
        Check.isTrue(Math.abs(NativeGameProbe.gameTime() - (t0 + 1.0)) < 1e-9, "one second in 60 frames");
    }

    /** What one UI thread sent, per finger: phase, x bits, y bits, in order. */
    static final class Sent {
        final Map<Integer, List<Integer>> perFinger = new HashMap<>();
        int calls = 0, backKeys = 0, refused = 0;
    }

    static Sent randomTouches(int seed, int firstId, int calls) {
        Random rnd = new Random(seed);
        Sent sent = new Sent();
        List<Integer> down = new ArrayList<>(), up = new ArrayList<>();
        for (int i = 0; i < 5; ++i) up.add(firstId + i);
        while (sent.calls < calls || !down.isEmpty()) {
            if (sent.calls >= calls) {
                send(sent, rnd, NativeGame.TOUCH_ENDED, new ArrayList<>(down));
                up.addAll(down);
                down.clear();
                break;
            }
            int r = rnd.nextInt(100);
            if (r == 0) {
                NativeGame.backKey();
                ++sent.backKeys;
                continue;
            }
            if (r == 1) {
                // A wrong call in between: refused, and nothing of it arrives.
                try {
                    NativeGame.touch(NativeGame.TOUCH_MOVED, new int[] {firstId, firstId},
                            new float[] {1f, 2f}, new float[] {1f, 2f});
                } catch (IllegalArgumentException expected) {
                    ++sent.refused;
                }
                continue;
            }
            boolean begin = down.isEmpty() || (!up.isEmpty() && rnd.nextInt(10) < 3);
            List<Integer> from = begin ? up : down;
            List<Integer> fingers = new ArrayList<>(from);
            java.util.Collections.shuffle(fingers, rnd);
            fingers = new ArrayList<>(fingers.subList(0, 1 + rnd.nextInt(Math.min(3, fingers.size()))));
            int action;
            if (begin) {
                action = NativeGame.TOUCH_BEGAN;
                up.removeAll(fingers);
                down.addAll(fingers);
            } else {
                int p = rnd.nextInt(10);
                action = p < 7 ? NativeGame.TOUCH_MOVED : p < 9 ? NativeGame.TOUCH_ENDED : NativeGame.TOUCH_CANCELLED;
                if (action != NativeGame.TOUCH_MOVED) {
                    down.removeAll(fingers);
                    up.addAll(fingers);
                }
            }
            send(sent, rnd, action, fingers);
            if (sent.calls % 100 == 0) {
                try {
                    Thread.sleep(1);
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                }
            }
        }
        return sent;
    }

    static void send(Sent sent, Random rnd, int action, List<Integer> fingers) {
        int n = fingers.size();
        int[] ids = new int[n];
        float[] xs = new float[n], ys = new float[n];
        for (int i = 0; i < n; ++i) {
            ids[i] = fingers.get(i);
            // Quarter pixels: exact through the engine's change to world points and back.
            xs[i] = rnd.nextInt(WIDTH * 4) / 4f;
            ys[i] = rnd.nextInt(HEIGHT * 4) / 4f;
            sent.perFinger.computeIfAbsent(ids[i], k -> new ArrayList<>())
                    .addAll(List.of(action, Float.floatToIntBits(xs[i]), Float.floatToIntBits(ys[i])));
        }
        NativeGame.touch(action, ids, xs, ys);
        ++sent.calls;
    }

    static void touches(GameHost host) throws Exception {
        host.onRenderThread(() -> {
            NativeGameProbe.installRecorder();
            return null;
        });
        host.frames(1);
        Check.equal("Recorder", host.onRenderThread(GameProbe::runningSceneName), "the recording scene runs");

        AtomicBoolean uiDone = new AtomicBoolean(false);
        CompletableFuture<Integer> frames = host.drawUntil(uiDone::get);
        Sent[] sent = new Sent[2];
        Thread[] ui = new Thread[2];
        for (int t = 0; t < 2; ++t) {
            final int k = t;
            ui[t] = new Thread(() -> sent[k] = randomTouches(17 + k, 100 * k, 5000), "ui-" + (t + 1));
            ui[t].start();
        }
        for (Thread t : ui) t.join();
        uiDone.set(true);
        int drawn = frames.get(60, TimeUnit.SECONDS);

        Map<Integer, List<Integer>> expected = new TreeMap<>();
        int backKeys = 0, events = 0;
        for (Sent s : sent) {
            Check.isTrue(s.calls >= 5000, "touch calls of one thread: " + s.calls);
            Check.isTrue(s.refused > 0, "wrong calls were refused: " + s.refused);
            expected.putAll(s.perFinger);
            backKeys += s.backKeys;
        }
        for (List<Integer> l : expected.values()) events += l.size() / 3;

        Map<Integer, List<Integer>> arrived = new TreeMap<>();
        int[] rec = NativeGameProbe.recordedTouches();
        for (int i = 0; i + 3 < rec.length; i += 4)
            arrived.computeIfAbsent(rec[i], k -> new ArrayList<>()).addAll(List.of(rec[i + 1], rec[i + 2], rec[i + 3]));
        System.out.println(events + " finger events in " + (sent[0].calls + sent[1].calls) + " calls, "
                + rec.length / 4 + " arrived, during " + drawn + " frames");
        Check.isTrue(drawn > 10, "the touches came during frames (" + drawn + " drawn)");
        Check.equal(events, rec.length / 4, "finger events that reached the engine");
        Check.equal(expected.keySet(), arrived.keySet(), "fingers that reached the engine");
        for (Integer id : expected.keySet()) {
            List<Integer> want = expected.get(id), got = arrived.getOrDefault(id, List.of());
            if (!want.equals(got)) {
                int i = 0;
                while (i < Math.min(want.size(), got.size()) && want.get(i).equals(got.get(i))) ++i;
                Check.fail("finger " + id + ": " + want.size() / 3 + " events sent, " + got.size() / 3
                        + " arrived, first difference at event " + i / 3);
            }
        }
        Check.equal(backKeys, NativeGameProbe.recordedBackKeys(), "back keys that reached the engine");
    }
}
