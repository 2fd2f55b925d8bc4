package com.vornack.game;

/**
 * The platform services the game asks for, one method per call of the native bridge. Every call
 * is fire-and-forget: the game never waits and never learns the outcome. The default bodies do
 * nothing, so a platform implements only the services it has.
 *
 * <p>Calls arrive on the game's thread (on Android: SDL's thread, not the UI thread), so an
 * implementation that touches views posts the work to its UI thread.
 */
public interface HostServices {
    /** The game's window size in design points, sent once at launch. */
    default void setWindowSize(float width, float height) {}

    /** The screen now showing: 0 play, 1 title, 2 result, 3 help, 4 an overlay, 5 stage select. */
    default void onSceneEnter(int screen) {}

    default void rankingShowLeaderBoard(int board) {}

    /** The finished run's percentage (0 to 100) on the leaderboard of its stage (1 to 3). */
    default void rankingReportScore(long percent, int stage) {}

    default void launchWebView(String page) {}

    default void launchTwitterWithMessage(String message) {}

    default void showReviewPopup() {}

    /** The saved play count, just incremented for this result. */
    default void reportFlurryWithGameCount(int count) {}

    default void reportFlurryWithEvent(String name) {}

    /** The interstitial that the host may show, decided from the play count. */
    default void showOptionalAd(int count) {}

    default void showOptionalAdRank() {}

    default void showExitAd() {}

    default void showWallAd() {}

    default void addWebView(String page) {}

    default void closeWebView() {}

    default void launchTwitter(int stage, long score, String message) {}

    default void launchTwitterWithImage(String message, String imagePath) {}

    default void showFelloLocalNotification(String message, int seconds, String key) {}

    default void cancelFelloLocalNotification(String key) {}

    /** Services that do nothing. */
    HostServices NONE = new HostServices() {};
}
