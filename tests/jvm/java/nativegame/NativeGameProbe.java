package nativegame;

/** Natives of the probe library: the engine's clock and a recording scene. */
final class NativeGameProbe {
    private NativeGameProbe() {}

    static native double gameTime();
    static native long frameCount();
    /** From the next frame on, a scene named "Recorder" records every touch and back key. */
    static native void installRecorder();
    /** Every touch the recording scene heard: id, phase, x and y bits (view points). */
    static native int[] recordedTouches();
    static native int recordedBackKeys();
}
