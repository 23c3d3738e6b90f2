package nativegame;

import com.morvant.zendrika.engine.NativeGame;
import java.nio.ByteBuffer;
import java.util.concurrent.ArrayBlockingQueue;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;

/**
 * A host of the game as a phone's activity is built: a render thread of its
 * own that creates the surface and draws every frame into a direct buffer,
 * while the caller's thread (the UI thread) passes input straight to
 * NativeGame and asks the render thread for frames.
 */
final class GameHost implements AutoCloseable {
    final int width;
    final int height;
    private final ByteBuffer frame;
    private final BlockingQueue<Runnable> work = new ArrayBlockingQueue<>(16);
    private final Thread renderThread;
    private volatile boolean closed = false;

    GameHost(int width, int height) {
        this.width = width;
        this.height = height;
        this.frame = ByteBuffer.allocateDirect(width * height * 4);
        renderThread = new Thread(this::renderLoop, "render");
        renderThread.setDaemon(true);
        renderThread.start();
    }

    private void renderLoop() {
        while (!closed) {
            try {
                Runnable r = work.poll(100, TimeUnit.MILLISECONDS);
                if (r != null) r.run();
            } catch (InterruptedException e) {
                return;
            }
        }
    }

    /** Runs `body` on the render thread and waits for its result (its exception rethrown). */
    <T> T onRenderThread(java.util.concurrent.Callable<T> body) throws Exception {
        CompletableFuture<T> result = new CompletableFuture<>();
        work.put(() -> {
            try {
                result.complete(body.call());
            } catch (Throwable t) {
                result.completeExceptionally(t);
            }
        });
        try {
            return result.get(60, TimeUnit.SECONDS);
        } catch (java.util.concurrent.ExecutionException e) {
            Throwable cause = e.getCause();
            if (cause instanceof Exception) throw (Exception) cause;
            throw e;
        }
    }

    void surfaceCreated(int w, int h, String writable, String assets) throws Exception {
        onRenderThread(() -> {
            NativeGame.surfaceCreated(w, h, writable, assets);
            return null;
        });
    }

    /** Draws `n` frames into the host's buffer; whether the last one changed. */
    boolean frames(int n) throws Exception {
        return onRenderThread(() -> {
            boolean changed = false;
            for (int i = 0; i < n; ++i) changed = NativeGame.drawFrame(frame);
            return changed;
        });
    }

    /**
     * Draws frames without a pause (no copy) until `stop` answers true, then
     * one more, so that the input queued before the stop is applied; the
     * future gives the number of frames drawn.
     */
    CompletableFuture<Integer> drawUntil(java.util.function.BooleanSupplier stop) throws InterruptedException {
        CompletableFuture<Integer> drawn = new CompletableFuture<>();
        work.put(() -> {
            try {
                int n = 0;
                while (!stop.getAsBoolean()) {
                    NativeGame.drawFrame(null);
                    ++n;
                }
                NativeGame.drawFrame(null);
                drawn.complete(n + 1);
            } catch (Throwable t) {
                drawn.completeExceptionally(t);
            }
        });
        return drawn;
    }

    /** The last frame drawn, RGBA8 rows from the top. */
    byte[] pixels() throws Exception {
        return onRenderThread(() -> {
            byte[] out = new byte[frame.capacity()];
            frame.duplicate().clear().get(out);
            return out;
        });
    }

    @Override
    public void close() {
        closed = true;
        try {
            renderThread.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }
}
