package com.vornack.game;

/**
 * The host class of the game's native library: the native bridge calls these static methods by
 * name and JNI signature (class path "com/vornack/game/VornackHost"), and the host reads the
 * game's window size through the two native methods.
 *
 * <p>Each static method hands its call to the installed {@link HostServices}. An Android activity
 * delegates to this class by installing its own services in onCreate; a subclass may also serve as
 * the class path, since JNI finds inherited static methods.
 */
public class VornackHost {
    private static volatile HostServices services = HostServices.NONE;

    protected VornackHost() {}

    /** Installs the services that receive the calls; null installs {@link HostServices#NONE}. */
    public static void setServices(HostServices newServices) {
        services = newServices != null ? newServices : HostServices.NONE;
    }

    public static HostServices getServices() {
        return services;
    }

    // Called by the native library: (FF)V, (I)V, (JI)V, (Ljava/lang/String;)V, ()V, ...

    public static void setWindowSize(float width, float height) {
        services.setWindowSize(width, height);
    }

    public static void onSceneEnter(int screen) {
        services.onSceneEnter(screen);
    }

    public static void rankingShowLeaderBoard(int board) {
        services.rankingShowLeaderBoard(board);
    }

    public static void rankingReportScore(long percent, int stage) {
        services.rankingReportScore(percent, stage);
    }

    public static void launchWebView(String page) {
        services.launchWebView(page);
    }

    public static void launchTwitterWithMessage(String message) {
        services.launchTwitterWithMessage(message);
    }

    public static void showReviewPopup() {
        services.showReviewPopup();
    }

    public static void reportFlurryWithGameCount(int count) {
        services.reportFlurryWithGameCount(count);
    }

    public static void reportFlurryWithEvent(String name) {
        services.reportFlurryWithEvent(name);
    }

    public static void showOptionalAd(int count) {
        services.showOptionalAd(count);
    }

    public static void showOptionalAdRank() {
        services.showOptionalAdRank();
    }

    public static void showExitAd() {
        services.showExitAd();
    }

    public static void showWallAd() {
        services.showWallAd();
    }

    public static void addWebView(String page) {
        services.addWebView(page);
    }

    public static void closeWebView() {
        services.closeWebView();
    }

    public static void launchTwitter(int stage, long score, String message) {
        services.launchTwitter(stage, score, message);
    }

    public static void launchTwitterWithImage(String message, String imagePath) {
        services.launchTwitterWithImage(message, imagePath);
    }

    public static void showFelloLocalNotification(String message, int seconds, String key) {
        services.showFelloLocalNotification(message, seconds, key);
    }

    public static void cancelFelloLocalNotification(String key) {
        services.cancelFelloLocalNotification(key);
    }

    // Implemented by the native library.

    /** The game's window width in design points (0 before the game has launched). */
    public static native float windowSizeX();

    /** The game's window height in design points (0 before the game has launched). */
    public static native float windowSizeY();
}
