package com.vornack.jvm;

import com.vornack.game.HostServices;
import com.vornack.game.VornackHost;

import java.io.BufferedWriter;
import java.io.IOException;
import java.io.OutputStreamWriter;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * Services that record every call as one JSON object a line, in the order received:
 * {"call":"rankingReportScore","args":[43,1],"thread":"main"}. Every character outside printable
 * ASCII is written as a \\uXXXX escape of its UTF-16 unit, so the file shows exactly what reached
 * Java. When the window size arrives, the recorder reads it back through the native methods and
 * records {"native":"windowSizeX","value":320.0} and the same for windowSizeY.
 */
public final class CallRecorder implements HostServices, AutoCloseable {
    private final BufferedWriter out;

    public CallRecorder(Path file) throws IOException {
        out = new BufferedWriter(new OutputStreamWriter(Files.newOutputStream(file), StandardCharsets.UTF_8));
    }

    @Override
    public synchronized void close() throws IOException {
        out.close();
    }

    /** A JSON string literal of the text, ASCII only. */
    public static String quote(String text) {
        StringBuilder b = new StringBuilder(text.length() + 2).append('"');
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c == '"' || c == '\\') {
                b.append('\\').append(c);
            } else if (c >= 0x20 && c < 0x7f) {
                b.append(c);
            } else {
                b.append(String.format("\\u%04x", (int) c));
            }
        }
        return b.append('"').toString();
    }

    private static String value(Object v) {
        return v instanceof String ? quote((String) v) : String.valueOf(v);
    }

    // Each line is flushed at once, so a run that dies still leaves every call it made.
    private synchronized void writeLine(String line) {
        try {
            out.write(line);
            out.write('\n');
            out.flush();
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    private void record(String name, Object... args) {
        StringBuilder b = new StringBuilder("{\"call\":").append(quote(name)).append(",\"args\":[");
        for (int i = 0; i < args.length; i++) {
            if (i > 0) b.append(',');
            b.append(value(args[i]));
        }
        b.append("],\"thread\":").append(quote(Thread.currentThread().getName())).append('}');
        writeLine(b.toString());
    }

    private void recordNative(String name, float value) {
        writeLine("{\"native\":" + quote(name) + ",\"value\":" + value + "}");
    }

    @Override
    public void setWindowSize(float width, float height) {
        record("setWindowSize", width, height);
        recordNative("windowSizeX", VornackHost.windowSizeX());
        recordNative("windowSizeY", VornackHost.windowSizeY());
    }

    @Override
    public void onSceneEnter(int screen) {
        record("onSceneEnter", screen);
    }

    @Override
    public void rankingShowLeaderBoard(int board) {
        record("rankingShowLeaderBoard", board);
    }

    @Override
    public void rankingReportScore(long percent, int stage) {
        record("rankingReportScore", percent, stage);
    }

    @Override
    public void launchWebView(String page) {
        record("launchWebView", page);
    }

    @Override
    public void launchTwitterWithMessage(String message) {
        record("launchTwitterWithMessage", message);
    }

    @Override
    public void showReviewPopup() {
        record("showReviewPopup");
    }

    @Override
    public void reportFlurryWithGameCount(int count) {
        record("reportFlurryWithGameCount", count);
    }

    @Override
    public void reportFlurryWithEvent(String name) {
        record("reportFlurryWithEvent", name);
    }

    @Override
    public void showOptionalAd(int count) {
        record("showOptionalAd", count);
    }

    @Override
    public void showOptionalAdRank() {
        record("showOptionalAdRank");
    }

    @Override
    public void showExitAd() {
        record("showExitAd");
    }

    @Override
    public void showWallAd() {
        record("showWallAd");
    }

    @Override
    public void addWebView(String page) {
        record("addWebView", page);
    }

    @Override
    public void closeWebView() {
        record("closeWebView");
    }

    @Override
    public void launchTwitter(int stage, long score, String message) {
        record("launchTwitter", stage, score, message);
    }

    @Override
    public void launchTwitterWithImage(String message, String imagePath) {
        record("launchTwitterWithImage", message, imagePath);
    }

    @Override
    public void showFelloLocalNotification(String message, int seconds, String key) {
        record("showFelloLocalNotification", message, seconds, key);
    }

    @Override
    public void cancelFelloLocalNotification(String key) {
        record("cancelFelloLocalNotification", key);
    }
}
