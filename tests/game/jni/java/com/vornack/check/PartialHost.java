package com.vornack.check;

import com.vornack.game.VornackHost;

/**
 * A host class with only part of the bridge: the methods it has forward to the installed services
 * like VornackHost's. It lacks rankingShowLeaderBoard, reportFlurryWithEvent, showOptionalAd,
 * showOptionalAdRank, showExitAd, showWallAd, addWebView, closeWebView, launchTwitter,
 * launchTwitterWithImage, showFelloLocalNotification and cancelFelloLocalNotification; its
 * rankingReportScore takes an int where the bridge passes a long, so the lookup of "(JI)V" fails;
 * and its showReviewPopup records the call and then throws.
 */
public final class PartialHost {
    private PartialHost() {}

    /** The Java methods of the bridge that this class answers with the bridge's signature. */
    public static final String[] PRESENT = {
        "setWindowSize", "onSceneEnter", "launchWebView", "launchTwitterWithMessage", "showReviewPopup",
        "reportFlurryWithGameCount",
    };

    public static void setWindowSize(float width, float height) {
        VornackHost.getServices().setWindowSize(width, height);
    }

    public static void onSceneEnter(int screen) {
        VornackHost.getServices().onSceneEnter(screen);
    }

    public static void rankingReportScore(int percent, int stage) {
        VornackHost.getServices().rankingReportScore(percent, stage);
    }

    public static void launchWebView(String page) {
        VornackHost.getServices().launchWebView(page);
    }

    public static void launchTwitterWithMessage(String message) {
        VornackHost.getServices().launchTwitterWithMessage(message);
    }

    public static void showReviewPopup() {
        VornackHost.getServices().showReviewPopup();
        throw new IllegalStateException("review prompt unavailable");
    }

    public static void reportFlurryWithGameCount(int count) {
        VornackHost.getServices().reportFlurryWithGameCount(count);
    }
}
