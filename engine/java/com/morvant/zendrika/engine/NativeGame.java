package com.morvant.zendrika.engine;

import java.nio.ByteBuffer;

/**
 * The game as an Android activity drives it: its render thread creates the
 * surface and draws the frames, its UI thread passes touches, the back key
 * and the life cycle. The natives live in libgame.so (load it first).
 *
 * <p>Render thread: {@link #surfaceCreated} once the surface exists (again
 * when its size changes), then {@link #drawFrame} once per displayed frame.
 * Any thread: {@link #touch}, {@link #backKey}, {@link #pause},
 * {@link #resume} (and the activity's own natives); they are queued and
 * take effect at the start of the next {@code drawFrame}.
 *
 * <p>Wrong use is refused with an exception (IllegalArgumentException,
 * IllegalStateException, NullPointerException) and changes nothing; a touch
 * before the surface exists is dropped with a logged line.
 */
public final class NativeGame {
    private NativeGame() {}

    public static final int TOUCH_BEGAN = 0;
    public static final int TOUCH_MOVED = 1;
    public static final int TOUCH_ENDED = 2;
    public static final int TOUCH_CANCELLED = 3;

    /**
     * The first call launches the game at this size, with {@code writableDir}
     * as its writable folder (created when missing) and {@code assetsDir} as
     * its art ("" for none: every picture a placeholder). A later call with
     * another size resizes the game's screen; the folders stay those of the
     * launch.
     */
    public static native void surfaceCreated(int width, int height, String writableDir, String assetsDir);

    /**
     * Applies the input queued since the last call, advances the game one
     * frame of 1/60 s and, unless {@code rgba} is null, writes the frame into
     * it: a direct buffer of width * height * 4 bytes, RGBA8 rows from the top,
     * written from its start (position and limit are left alone).
     *
     * @return whether the frame's pixels differ from the last frame drawn
     */
    public static native boolean drawFrame(ByteBuffer rgba);

    /**
     * One touch event of one or more fingers: {@code action} is one of the
     * TOUCH_ constants, {@code ids[i]} is the finger at ({@code xs[i]},
     * {@code ys[i]}), surface pixels from the top-left.
     */
    public static native void touch(int action, int[] ids, float[] xs, float[] ys);

    /** The back key was released. */
    public static native void backKey();

    /** The activity went to the background: the game's clock, music and effects stop. */
    public static native void pause();

    /** The activity came back to the foreground. */
    public static native void resume();
}
