package nativegame;

import com.morvant.zendrika.AppActivity;
import com.morvant.zendrika.engine.NativeGame;
import enginetest.Check;
import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;
import javax.imageio.ImageIO;

/**
 * Drives the shipped libgame.so through NativeGame alone, as a phone's
 * activity does: a render thread of the host's own draws, this (the UI)
 * thread taps and drags. It plays the runner's script and compares its
 * frames with the runner's screenshots of the same script, taken in this
 * test run. Arguments: libgame.so, the probe library (not loaded), a
 * scratch directory; properties game.script, game.runnerShots, game.assets.
 */
public final class NativeGameTest {
    private NativeGameTest() {}

    static final int WIDTH = 768;
    static final int HEIGHT = 1024;
    static final double FRAME = 1.0 / 60;

    public static void main(String[] args) throws Exception {
        if (args.length != 3) {
            System.out.println("usage: NativeGameTest LIBGAME PROBE SCRATCH");
            System.exit(2);
        }
        System.load(args[0]);
        Path writable = fresh(Path.of(args[2]).resolve("writable"));
        Path script = Path.of(System.getProperty("game.script"));
        Path shots = Path.of(System.getProperty("game.runnerShots"));
        String assets = System.getProperty("game.assets", "");

        Check.group("wrong calls before the surface are refused", () -> refusedBeforeSurface(writable));
        try (GameHost host = new GameHost(WIDTH, HEIGHT)) {
            Check.group("the first surface launches the game", () -> {
                host.surfaceCreated(WIDTH, HEIGHT, writable.toString(), assets);
                // What the phone's activity does once the game runs.
                AppActivity.initGameViaNative();
                Check.isTrue(Files.isRegularFile(writable.resolve("settings.ini")), "settings stored in the writable folder");
            });
            Check.group("the script from the UI thread gives the runner's pictures", () -> play(host, script, shots));
            Check.group("a new surface of another size resizes the frame", () -> resize(host, writable, assets));
        }
        Check.finish();
    }

    static Path fresh(Path dir) throws Exception {
        if (Files.exists(dir)) {
            try (Stream<Path> all = Files.walk(dir)) {
                for (Path p : (Iterable<Path>) all.sorted(Comparator.reverseOrder())::iterator) Files.delete(p);
            }
        }
        return dir;
    }

    static void refused(Class<? extends Throwable> expected, String what, Check.ThrowingRunnable call) {
        try {
            call.run();
            Check.fail(what + ": not refused");
        } catch (Throwable t) {
            Check.equal(expected, t.getClass(), what + " (" + t.getMessage() + ")");
        }
    }

    static void refusedBeforeSurface(Path writable) {
        String w = writable.toString();
        ByteBuffer buffer = ByteBuffer.allocateDirect(WIDTH * HEIGHT * 4);
        refused(IllegalStateException.class, "a frame before the surface", () -> NativeGame.drawFrame(buffer));
        refused(IllegalStateException.class, "a frame without a buffer before the surface", () -> NativeGame.drawFrame(null));
        refused(IllegalArgumentException.class, "a surface of width 0", () -> NativeGame.surfaceCreated(0, HEIGHT, w, ""));
        refused(IllegalArgumentException.class, "a surface of negative height", () -> NativeGame.surfaceCreated(WIDTH, -1, w, ""));
        refused(IllegalArgumentException.class, "a surface 20000 wide", () -> NativeGame.surfaceCreated(20000, HEIGHT, w, ""));
        refused(NullPointerException.class, "a null writable folder", () -> NativeGame.surfaceCreated(WIDTH, HEIGHT, null, ""));
        refused(NullPointerException.class, "null assets", () -> NativeGame.surfaceCreated(WIDTH, HEIGHT, w, null));
        refused(IllegalArgumentException.class, "an empty writable folder", () -> NativeGame.surfaceCreated(WIDTH, HEIGHT, "", ""));
        refused(IllegalArgumentException.class, "assets that do not exist",
                () -> NativeGame.surfaceCreated(WIDTH, HEIGHT, w, writable.resolve("no-such-assets").toString()));
        Check.isTrue(!Files.exists(writable), "no refused surface touched the writable folder");

        int[] one = {0};
        float[] x = {10f};
        float[] y = {20f};
        refused(IllegalArgumentException.class, "touch action 4", () -> NativeGame.touch(4, one, x, y));
        refused(IllegalArgumentException.class, "touch action -1", () -> NativeGame.touch(-1, one, x, y));
        refused(NullPointerException.class, "null ids", () -> NativeGame.touch(0, null, x, y));
        refused(NullPointerException.class, "null ys", () -> NativeGame.touch(0, one, x, null));
        refused(IllegalArgumentException.class, "arrays of different lengths", () -> NativeGame.touch(0, new int[] {0, 1}, x, y));
        refused(IllegalArgumentException.class, "no finger", () -> NativeGame.touch(0, new int[0], new float[0], new float[0]));
        refused(IllegalArgumentException.class, "a finger at NaN", () -> NativeGame.touch(0, one, new float[] {Float.NaN}, y));
        refused(IllegalArgumentException.class, "a finger at infinity",
                () -> NativeGame.touch(1, one, x, new float[] {Float.POSITIVE_INFINITY}));
        refused(IllegalArgumentException.class, "one finger twice",
                () -> NativeGame.touch(0, new int[] {3, 3}, new float[] {1f, 2f}, new float[] {1f, 2f}));
        refused(IllegalArgumentException.class, "33 fingers", () -> NativeGame.touch(0, new int[33], new float[33], new float[33]));
    }

    static void refusedFramesAfterSurface(GameHost host) {
        refused(IllegalArgumentException.class, "a heap buffer",
                () -> host.onRenderThread(() -> NativeGame.drawFrame(ByteBuffer.allocate(WIDTH * HEIGHT * 4))));
        refused(IllegalArgumentException.class, "a buffer one byte short",
                () -> host.onRenderThread(() -> NativeGame.drawFrame(ByteBuffer.allocateDirect(WIDTH * HEIGHT * 4 - 1))));
        refused(IllegalArgumentException.class, "a buffer of the wrong shape's size",
                () -> host.onRenderThread(() -> NativeGame.drawFrame(ByteBuffer.allocateDirect(WIDTH * WIDTH * 4))));
        refused(IllegalArgumentException.class, "a read-only buffer",
                () -> host.onRenderThread(
                        () -> NativeGame.drawFrame(ByteBuffer.allocateDirect(WIDTH * HEIGHT * 4).asReadOnlyBuffer())));
    }

    // ---- the runner's script, played by this host -------------------------------

    /** Whole frames covering `seconds`, as the runner counts them. */
    static int framesFor(double seconds) {
        return seconds > 0 ? (int) Math.ceil(seconds / FRAME - 1e-6) : 0;
    }

    /** A finger from the UI thread; world points (origin bottom-left) as the script has them. */
    static void finger(int action, float worldX, float worldY) {
        NativeGame.touch(action, new int[] {0}, new float[] {worldX}, new float[] {HEIGHT - worldY});
    }

    static void play(GameHost host, Path script, Path shots) throws Exception {
        int shotsCompared = 0;
        // The script's first frame is the game's first.
        Check.isTrue(host.frames(1), "the first frame changed");
        int framesAhead = 1;
        for (String raw : Files.readAllLines(script)) {
            String line = raw.contains("#") ? raw.substring(0, raw.indexOf('#')) : raw;
            String[] w = line.trim().split("\\s+");
            if (w[0].isEmpty()) continue;
            switch (w[0]) {
                case "wait" -> {
                    int n = framesFor(Double.parseDouble(w[1]));
                    int ahead = Math.min(n, framesAhead);
                    framesAhead -= ahead;
                    host.frames(n - ahead);
                }
                case "tap" -> {
                    Check.equal(0, framesAhead, "the script starts with a wait");
                    float x = Float.parseFloat(w[1]), y = Float.parseFloat(w[2]);
                    finger(NativeGame.TOUCH_BEGAN, x, y);
                    host.frames(1);
                    finger(NativeGame.TOUCH_ENDED, x, y);
                    host.frames(1);
                }
                case "drag" -> {
                    float fx = Float.parseFloat(w[1]), fy = Float.parseFloat(w[2]);
                    float tx = Float.parseFloat(w[3]), ty = Float.parseFloat(w[4]);
                    int steps = Math.max(1, framesFor(Double.parseDouble(w[5])));
                    finger(NativeGame.TOUCH_BEGAN, fx, fy);
                    host.frames(1);
                    for (int i = 1; i <= steps; ++i) {
                        float t = (float) i / (float) steps;
                        finger(NativeGame.TOUCH_MOVED, fx + (tx - fx) * t, fy + (ty - fy) * t);
                        host.frames(1);
                    }
                    finger(NativeGame.TOUCH_ENDED, tx, ty);
                    host.frames(1);
                }
                case "shot" -> {
                    compare(host.pixels(), shots.resolve(w[1] + ".png").toFile(), w[1]);
                    if (shotsCompared++ == 0) {
                        // Refused frames in the middle of the run: had any of
                        // them advanced the game, the later pictures would differ.
                        refusedFramesAfterSurface(host);
                    }
                }
                default -> throw new IllegalArgumentException("the JVM host plays no '" + w[0] + "' step");
            }
        }
        Check.equal(3, shotsCompared, "pictures compared");
    }

    static void compare(byte[] rgba, File png, String name) throws Exception {
        BufferedImage shot = ImageIO.read(png);
        if (shot == null) {
            Check.fail(name + ": the runner's " + png + " cannot be read");
            return;
        }
        Check.equal(List.of(WIDTH, HEIGHT), List.of(shot.getWidth(), shot.getHeight()), name + ": size");
        if (shot.getWidth() != WIDTH || shot.getHeight() != HEIGHT) return;
        int differing = 0, opaque = 0;
        String first = "";
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                int i = (y * WIDTH + x) * 4;
                int mine = ((rgba[i] & 255) << 16) | ((rgba[i + 1] & 255) << 8) | (rgba[i + 2] & 255);
                int theirs = shot.getRGB(x, y) & 0xFFFFFF;
                if ((rgba[i + 3] & 255) == 255) ++opaque;
                if (mine != theirs && differing++ == 0)
                    first = String.format(" (first at %d,%d: %06x, runner %06x)", x, y, mine, theirs);
            }
        }
        Check.equal(0, differing, name + ": pixels unlike the runner's screenshot" + first);
        if (differing > 0) {
            // The frame as this host saw it, next to the runner's.
            BufferedImage frame = new BufferedImage(WIDTH, HEIGHT, BufferedImage.TYPE_INT_RGB);
            int minX = WIDTH, minY = HEIGHT, maxX = -1, maxY = -1;
            for (int y = 0; y < HEIGHT; ++y) {
                for (int x = 0; x < WIDTH; ++x) {
                    int i = (y * WIDTH + x) * 4;
                    int mine = ((rgba[i] & 255) << 16) | ((rgba[i + 1] & 255) << 8) | (rgba[i + 2] & 255);
                    frame.setRGB(x, y, mine);
                    if (mine != (shot.getRGB(x, y) & 0xFFFFFF)) {
                        minX = Math.min(minX, x);
                        minY = Math.min(minY, y);
                        maxX = Math.max(maxX, x);
                        maxY = Math.max(maxY, y);
                    }
                }
            }
            File out = new File(png.getParentFile().getParentFile(), "NativeGameTest-" + name + ".png");
            ImageIO.write(frame, "png", out);
            System.out.println(name + ": differing pixels within x " + minX + "-" + maxX + ", y " + minY + "-" + maxY
                    + "; this host's frame is " + out);
        }
        Check.equal(WIDTH * HEIGHT, opaque, name + ": opaque pixels");
    }

    // ---- a later surface -------------------------------------------------------------

    static void resize(GameHost host, Path writable, String assets) throws Exception {
        // The phone gives the same surface again after the app comes back.
        host.surfaceCreated(WIDTH, HEIGHT, writable.toString(), assets);
        host.frames(1);
        int w = 600, h = 800;
        host.surfaceCreated(w, h, writable.toString(), assets);
        refused(IllegalArgumentException.class, "the old size's buffer after a resize", () -> host.frames(1));
        ByteBuffer resized = ByteBuffer.allocateDirect(w * h * 4);
        Check.isTrue(host.onRenderThread(() -> NativeGame.drawFrame(resized)), "the first frame after a resize changed");
        int opaque = 0, colours = 0, last = -1;
        for (int i = 0; i < w * h; ++i) {
            if ((resized.get(i * 4 + 3) & 255) == 255) ++opaque;
            int rgb = resized.getInt(i * 4) >>> 8;
            if (rgb != last) ++colours;
            last = rgb;
        }
        Check.equal(w * h, opaque, "every pixel of the resized frame written");
        Check.isTrue(colours > 100, "the resized frame shows the game (" + colours + " colour runs)");
    }
}
