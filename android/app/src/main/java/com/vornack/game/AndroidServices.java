package com.vornack.game;

import android.app.Activity;
import android.app.AlertDialog;
import android.content.ActivityNotFoundException;
import android.content.Intent;
import android.net.Uri;
import android.util.Log;

/**
 * The platform services on a phone. Calls arrive on SDL's game thread; anything that touches the
 * user interface is posted to the activity's UI thread. Sharing, the review prompt and the exit
 * prompt use the system's own intents and dialogs; the leaderboard, analytics, advertising, the
 * maker's page and local notifications need services of the publisher's choice and are logged
 * until one is wired in here.
 */
final class AndroidServices implements HostServices {
    private static final String TAG = "VornackHost";

    private final Activity activity;

    AndroidServices(Activity activity) {
        this.activity = activity;
    }

    private void onUiThread(Runnable work) {
        activity.runOnUiThread(work);
    }

    private static void notConfigured(String service, Object detail) {
        Log.d(TAG, service + " (no service configured): " + detail);
    }

    @Override
    public void setWindowSize(float width, float height) {
        Log.d(TAG, "window " + width + " x " + height + " points");
    }

    @Override
    public void onSceneEnter(int screen) {
        Log.d(TAG, "screen " + screen);
    }

    @Override
    public void rankingShowLeaderBoard(int board) {
        notConfigured("leaderboard", board);
    }

    @Override
    public void rankingReportScore(long percent, int stage) {
        notConfigured("leaderboard score", percent + "% on stage " + stage);
    }

    @Override
    public void launchWebView(String page) {
        notConfigured("web view", page);
    }

    @Override
    public void launchTwitterWithMessage(String message) {
        onUiThread(() -> {
            Intent send = new Intent(Intent.ACTION_SEND);
            send.setType("text/plain");
            send.putExtra(Intent.EXTRA_TEXT, message);
            activity.startActivity(Intent.createChooser(send, null));
        });
    }

    @Override
    public void showReviewPopup() {
        onUiThread(() -> {
            Uri store = Uri.parse("market://details?id=" + activity.getPackageName());
            try {
                activity.startActivity(new Intent(Intent.ACTION_VIEW, store));
            } catch (ActivityNotFoundException e) {
                Log.d(TAG, "no store application for the review prompt");
            }
        });
    }

    @Override
    public void reportFlurryWithGameCount(int count) {
        notConfigured("analytics play count", count);
    }

    @Override
    public void reportFlurryWithEvent(String name) {
        notConfigured("analytics event", name);
    }

    @Override
    public void showOptionalAd(int count) {
        notConfigured("interstitial by play count", count);
    }

    @Override
    public void showOptionalAdRank() {
        notConfigured("interstitial", "every time");
    }

    @Override
    public void showExitAd() {
        onUiThread(() -> new AlertDialog.Builder(activity)
            .setMessage("Quit the game?")
            .setPositiveButton(android.R.string.ok, (dialog, which) -> activity.finish())
            .setNegativeButton(android.R.string.cancel, null)
            .show());
    }

    @Override
    public void showWallAd() {
        notConfigured("offer wall", "");
    }

    @Override
    public void showFelloLocalNotification(String message, int seconds, String key) {
        notConfigured("local notification", key + " in " + seconds + " s: " + message);
    }

    @Override
    public void cancelFelloLocalNotification(String key) {
        notConfigured("local notification cancelled", key);
    }
}
