// The shared library has no code of its own: the game's and the engine's
// objects are linked in whole, so that the JNI load hook and the natives the
// host calls are exported.
