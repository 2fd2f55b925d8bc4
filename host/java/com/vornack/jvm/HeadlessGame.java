package com.vornack.jvm;

/** The native entry point of the headless JVM host, implemented by libvornack_jni. */
public final class HeadlessGame {
    private HeadlessGame() {}

    /**
     * Plays the game headless, as the vornack program does with --headless: launches it on a
     * fixed 1/60 s clock, feeds the script's events and returns the program's exit status (0 after
     * a normal end, 2 for a bad option or script, 1 when the launch failed). The options are the
     * program's own (--script FILE, --assets DIR, --data DIR, --frame WxH, --frames N, --seed N,
     * --stage N, --trace FILE); every bridge call goes to the static methods of the class at
     * hostClassPath ("com/vornack/game/VornackHost"). With onNativeThread the game runs on a
     * thread that native code starts, as on a phone, and this call waits for it.
     */
    public static native int runScript(String hostClassPath, String[] programOptions, boolean onNativeThread);
}
