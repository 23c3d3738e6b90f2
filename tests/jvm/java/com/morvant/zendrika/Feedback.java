package com.morvant.zendrika;

/** The app's own class whose native ends the game. */
public final class Feedback {
    private Feedback() {}

    public static native void endGame();
}
