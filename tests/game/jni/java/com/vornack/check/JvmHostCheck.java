package com.vornack.check;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collection;
import java.util.Comparator;
import java.util.HashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Objects;
import java.util.concurrent.TimeUnit;
import java.util.stream.Collectors;

/**
 * The JVM test of the native bridge. Each check starts child JVMs with -Xcheck:jni that load the
 * real native library, records what reaches the Java host class, and compares it with what the
 * game must send.
 *
 * <pre>
 * java -cp CLASSES com.vornack.check.JvmHostCheck SCENARIO --classes DIR --work DIR --library FILE
 *     --probe-library FILE --assets DIR [--java FILE]
 * </pre>
 *
 * CLASSES holds the compiled host and test classes, WORK receives each child's output, calls and
 * saved store, and DIR is the asset folder with the play-through's maps and playthrough.script.
 * The children run the given java (default: this JVM's own), which may be another architecture's
 * behind an emulator.
 *
 * Scenarios: "bridge" (every bridge call, texts, threads, missing methods and classes, through the
 * probe library); "play-through" (a scripted play-through of the real library on a native game
 * thread); "partial-host" (the same play-through with a host class lacking methods); "window-size"
 * (the window size read back for a portrait and a landscape frame).
 */
public final class JvmHostCheck {
    static final String GAME_THREAD_NAME = "VornackGame";
    // A child that hangs (a thread left attached keeps a VM from ending) fails the check.
    static final long CHILD_TIMEOUT_SECONDS = 300;

    private final Map<String, String> options;
    private final Path work;
    private final List<String> failures = new ArrayList<>();
    private int checks;

    private JvmHostCheck(Map<String, String> options) throws IOException {
        this.options = options;
        this.work = Paths.get(option("--work"));
        Files.createDirectories(work);
    }

    public static void main(String[] args) throws Exception {
        if (args.length < 1) {
            System.err.println("usage: JvmHostCheck SCENARIO --classes DIR --work DIR ...");
            System.exit(2);
        }
        Map<String, String> options = new HashMap<>();
        for (int i = 1; i + 1 < args.length; i += 2) options.put(args[i], args[i + 1]);
        JvmHostCheck check = new JvmHostCheck(options);
        switch (args[0]) {
            case "bridge":
                check.bridge();
                break;
            case "play-through":
                check.playThrough();
                break;
            case "partial-host":
                check.partialHost();
                break;
            case "window-size":
                check.windowSize();
                break;
            default:
                System.err.println("JvmHostCheck: unknown scenario " + args[0]);
                System.exit(2);
        }
        System.exit(check.report(args[0]));
    }

    // --- reporting ----------------------------------------------------------------------------

    private String option(String name) {
        String value = options.get(name);
        if (value == null) throw new IllegalArgumentException("missing option " + name);
        return value;
    }

    private void check(boolean ok, String what) {
        checks++;
        if (!ok) failures.add(what);
    }

    private <T> void checkEqual(T expected, T actual, String what) {
        check(Objects.equals(expected, actual), what + ": expected " + show(expected) + ", got " + show(actual));
    }

    private int report(String scenario) {
        if (failures.isEmpty()) {
            System.out.println("JvmHostCheck " + scenario + ": " + checks + " checks passed");
            return 0;
        }
        for (String f : failures) System.out.println("FAILED: " + f);
        System.out.println("JvmHostCheck " + scenario + ": " + failures.size() + " of " + checks + " checks failed");
        return 1;
    }

    /** Strings beyond printable ASCII are shown with their code points, so a changed character cannot hide. */
    static String show(Object value) {
        if (value instanceof String) {
            String s = (String) value;
            if (s.chars().allMatch(c -> c >= 0x20 && c < 0x7f)) return "\"" + s + "\"";
            String points = s.codePoints().mapToObj(c -> String.format("U+%04X", c)).collect(Collectors.joining(" "));
            return "\"" + s + "\" [" + points + "]";
        }
        if (value instanceof List) {
            return ((List<?>) value).stream().map(JvmHostCheck::show).collect(Collectors.joining(", ", "[", "]"));
        }
        return String.valueOf(value);
    }

    // --- calls --------------------------------------------------------------------------------

    /** One call as recorded: the Java method and its arguments (Long, Double or String). */
    static final class Call {
        final String name;
        final List<Object> args;
        final String thread;

        Call(String name, List<Object> args, String thread) {
            this.name = name;
            this.args = args;
            this.thread = thread;
        }

        @Override
        public boolean equals(Object o) {
            return o instanceof Call && ((Call) o).name.equals(name) && ((Call) o).args.equals(args);
        }

        @Override
        public int hashCode() {
            return Objects.hash(name, args);
        }

        @Override
        public String toString() {
            return name + show(args);
        }
    }

    static Call call(String name, Object... args) {
        return new Call(name, Arrays.asList(args), null);
    }

    /** What a child JVM left: exit status, output, and the lines of its calls file. */
    static final class Child {
        int exit;
        String stdout;
        String stderr;
        final List<Call> calls = new ArrayList<>();
        final List<Map<String, Object>> natives = new ArrayList<>();

        /** The stderr lines that contain `fragment`. */
        List<String> errorLines(String fragment) {
            return stderr.lines().filter(l -> l.contains(fragment)).collect(Collectors.toList());
        }
    }

    @SuppressWarnings("unchecked")
    private Child runChild(String label, String mainClass, List<String> args) throws Exception {
        Path stdout = work.resolve(label + ".stdout");
        Path stderr = work.resolve(label + ".stderr");
        Path calls = work.resolve(label + ".calls.jsonl");
        Files.deleteIfExists(calls);
        List<String> command = new ArrayList<>();
        command.add(options.getOrDefault("--java", Paths.get(System.getProperty("java.home"), "bin", "java").toString()));
        command.add("-Xcheck:jni");
        command.add("-cp");
        command.add(option("--classes"));
        command.add(mainClass);
        for (String a : args) command.add(a.replace("{calls}", calls.toString()));
        ProcessBuilder builder = new ProcessBuilder(command);
        builder.environment().put("SDL_VIDEODRIVER", "dummy");
        builder.environment().put("SDL_AUDIODRIVER", "dummy");
        builder.environment().put("VORNACK_DEBUG", "1");
        builder.redirectOutput(stdout.toFile());
        builder.redirectError(stderr.toFile());
        Process process = builder.start();
        Child child = new Child();
        if (!process.waitFor(CHILD_TIMEOUT_SECONDS, TimeUnit.SECONDS)) {
            process.destroyForcibly().waitFor();
            failures.add(label + ": the child JVM did not end within " + CHILD_TIMEOUT_SECONDS + " s");
            child.exit = -1;
        } else {
            child.exit = process.exitValue();
        }
        child.stdout = Files.readString(stdout, StandardCharsets.UTF_8);
        child.stderr = Files.readString(stderr, StandardCharsets.UTF_8);
        if (Files.exists(calls)) {
            for (String line : Files.readAllLines(calls, StandardCharsets.UTF_8)) {
                Map<String, Object> o = Json.parseObject(line);
                if (o.containsKey("call")) {
                    child.calls.add(new Call((String) o.get("call"), (List<Object>) o.get("args"), (String) o.get("thread")));
                } else {
                    child.natives.add(o);
                }
            }
        }
        String output = child.stdout + child.stderr;
        // -Xcheck:jni reports a JNI misuse as a warning and carries on, or as a fatal error.
        for (String sign : new String[] {"WARNING in native method", "FATAL ERROR in native method",
                 "Exception in thread", "A fatal error has been detected"}) {
            check(!output.contains(sign), label + ": the child JVM reported \"" + sign + "\":\n" + output);
        }
        return child;
    }

    private void checkCalls(List<Call> expected, List<Call> actual, String what) {
        if (expected.equals(actual)) {
            checks++;
            return;
        }
        StringBuilder b = new StringBuilder(what + ": the calls differ");
        int n = Math.max(expected.size(), actual.size());
        for (int i = 0; i < n; i++) {
            String e = i < expected.size() ? expected.get(i).toString() : "(none)";
            String a = i < actual.size() ? actual.get(i).toString() : "(none)";
            if (!e.equals(a)) b.append("\n  #").append(i).append(" expected ").append(e).append("\n     got ").append(a);
        }
        failures.add(b.toString());
        checks++;
    }

    // --- the bridge, call by call -------------------------------------------------------------

    /** What BridgeProbe.callEveryBridgeFunction(text) must deliver, in order. */
    static List<Call> everyBridgeCall(String text) {
        return List.of(
            call("setWindowSize", 320.5, 694.25),
            call("onSceneEnter", 5L),
            call("rankingShowLeaderBoard", 1L),
            call("rankingReportScore", 5000000000L, 3L),
            call("launchWebView", text),
            call("launchTwitterWithMessage", text),
            call("showReviewPopup"),
            call("reportFlurryWithGameCount", 7L),
            call("reportFlurryWithEvent", text),
            call("showOptionalAd", 8L),
            call("showOptionalAdRank"),
            call("showExitAd"),
            call("showWallAd"),
            call("addWebView", text),
            call("closeWebView"),
            call("launchTwitter", 2L, -5000000001L, text),
            call("launchTwitterWithImage", text, "images/shot.png"),
            call("showFelloLocalNotification", text, 3600L, "notice_key"),
            call("cancelFelloLocalNotification", "notice_key"));
    }

    /** The JNI signature of each Java method, for the lines that report a missing one. */
    static final Map<String, String> SIGNATURES = Map.ofEntries(
        Map.entry("setWindowSize", "(FF)V"), Map.entry("onSceneEnter", "(I)V"),
        Map.entry("rankingShowLeaderBoard", "(I)V"), Map.entry("rankingReportScore", "(JI)V"),
        Map.entry("launchWebView", "(Ljava/lang/String;)V"),
        Map.entry("launchTwitterWithMessage", "(Ljava/lang/String;)V"), Map.entry("showReviewPopup", "()V"),
        Map.entry("reportFlurryWithGameCount", "(I)V"), Map.entry("reportFlurryWithEvent", "(Ljava/lang/String;)V"),
        Map.entry("showOptionalAd", "(I)V"), Map.entry("showOptionalAdRank", "()V"), Map.entry("showExitAd", "()V"),
        Map.entry("showWallAd", "()V"), Map.entry("addWebView", "(Ljava/lang/String;)V"),
        Map.entry("closeWebView", "()V"), Map.entry("launchTwitter", "(IJLjava/lang/String;)V"),
        Map.entry("launchTwitterWithImage", "(Ljava/lang/String;Ljava/lang/String;)V"),
        Map.entry("showFelloLocalNotification", "(Ljava/lang/String;ILjava/lang/String;)V"),
        Map.entry("cancelFelloLocalNotification", "(Ljava/lang/String;)V"));

    static String hex(byte[] bytes) {
        StringBuilder b = new StringBuilder();
        for (byte x : bytes) b.append(String.format("%02x", x & 0xff));
        return b.toString();
    }

    static String hexOfUtf8(String text) {
        return hex(text.getBytes(StandardCharsets.UTF_8));
    }

    /** The stored form of the lost run's second line: two base kana each followed by U+3099. */
    static final String DECOMPOSED_HOW_FAR = "\u3068\u3099\u3053\u307e\u3066\u3099\u3044\u3051\u308b\uff1f";

    /** Text cases: a name, the bytes sent (hex), and the Java string that must arrive. */
    static final String[][] TEXT_CASES = {
        {"ASCII", hexOfUtf8("tamsel_appinfo"), "tamsel_appinfo"},
        {"empty", "", ""},
        {"kanji, full-width signs and decomposed kana", hexOfUtf8("\u4eca\u56de\u306e\u7d50\u679c 45%\uff01 " + DECOMPOSED_HOW_FAR),
            "\u4eca\u56de\u306e\u7d50\u679c 45%\uff01 " + DECOMPOSED_HOW_FAR},
        {"outside the basic plane", "41f09f9880f09f808442", "A\ud83d\ude00\ud83c\udc04B"},
        // Invalid sequences become U+FFFD: a stray 0xFF, a lone continuation byte, an overlong
        // encoding (one each per byte), an encoded surrogate (modified UTF-8's form of a character
        // outside the basic plane; Java's decoder takes its three bytes as one malformed sequence),
        // a sequence cut short in the middle and one cut short at the end.
        {"invalid UTF-8", "61ff628063c0af64eda08065e38166e3",
            "a\ufffdb\ufffdc\ufffd\ufffdd\ufffde\ufffdf\ufffd"},
    };

    private void bridge() throws Exception {
        String probe = "com.vornack.check.BridgeProbe";
        String partialHost = "com/vornack/check/PartialHost";
        String missingHost = "com/vornack/check/NoSuchHost";
        String ascii = hexOfUtf8("tamsel_appinfo");

        checkEqual(10L, DECOMPOSED_HOW_FAR.codePoints().count(), "fixture: code points of the decomposed line");
        checkEqual(30, DECOMPOSED_HOW_FAR.getBytes(StandardCharsets.UTF_8).length, "fixture: bytes of the decomposed line");

        List<String> args = new ArrayList<>(List.of(option("--probe-library"), "{calls}"));
        for (String[] c : TEXT_CASES) args.addAll(List.of("text", c[1]));
        args.addAll(List.of("thread", ascii));
        args.addAll(List.of("host", partialHost, "text", ascii));
        args.addAll(List.of("host", missingHost, "text", ascii));
        args.addAll(List.of("host", "com/vornack/game/VornackHost", "text", ascii));
        Child child = runChild("bridge", probe, args);
        checkEqual(0, child.exit, "bridge probe: exit status (stderr:\n" + child.stderr + ")");
        check(child.stdout.contains("PROBE done"), "bridge probe: the probe ran to its end");

        List<Call> calls = child.calls;
        int at = 0;
        int per = everyBridgeCall("").size();
        // Every method, name, signature and argument, for each text.
        for (String[] c : TEXT_CASES) {
            List<Call> got = calls.subList(Math.min(at, calls.size()), Math.min(at + per, calls.size()));
            checkCalls(everyBridgeCall(c[2]), got, "every bridge call with text \"" + c[0] + "\"");
            checkEqual(List.of("main"), got.stream().map(k -> k.thread).distinct().collect(Collectors.toList()),
                "the threads of the calls made on the Java thread");
            at += per;
        }

        // From a thread the VM has never seen: attached under its own name, detached at its end.
        List<Call> fromThread = calls.subList(Math.min(at, calls.size()), Math.min(at + per, calls.size()));
        checkCalls(everyBridgeCall("tamsel_appinfo"), fromThread, "every bridge call from a native thread");
        checkEqual(List.of(GAME_THREAD_NAME), fromThread.stream().map(k -> k.thread).distinct().collect(Collectors.toList()),
            "the threads of the calls from a native thread");
        check(child.stdout.contains("PROBE attachedHere true"), "the JNI host attached the native thread itself");
        check(child.stdout.contains("PROBE liveGameThreads 0"), "the native thread was detached when it ended");
        at += per;

        // A host class with some methods missing, one with another signature and one that throws:
        // only the calls it answers arrive, and every later call still does.
        List<String> present = Arrays.asList(PartialHost.PRESENT);
        List<Call> partialExpected = everyBridgeCall("tamsel_appinfo").stream()
            .filter(k -> present.contains(k.name)).collect(Collectors.toList());
        List<Call> partialGot = calls.subList(Math.min(at, calls.size()), Math.min(at + partialExpected.size(), calls.size()));
        checkCalls(partialExpected, partialGot, "calls reaching a host class that lacks methods");
        at += partialExpected.size();
        for (Call k : everyBridgeCall("")) {
            if (present.contains(k.name)) continue;
            String line = partialHost + "." + k.name + SIGNATURES.get(k.name) + " not found";
            checkEqual(1, child.errorLines(line).size(), "one error line \"" + line + "\"");
        }
        checkEqual(1, child.errorLines(partialHost + ".showReviewPopup()V threw").size(),
            "one error line for the exception thrown by showReviewPopup");
        check(child.errorLines("java.lang.IllegalStateException: review prompt unavailable").size() == 1,
            "the error line names the exception and its message");

        // A missing host class: nothing arrives, one line per call; then the real host again.
        checkEqual(per, child.errorLines("class " + missingHost + " not found").size(),
            "one error line per call to a missing host class");
        List<Call> afterMissing = calls.subList(Math.min(at, calls.size()), calls.size());
        checkCalls(everyBridgeCall("tamsel_appinfo"), afterMissing, "calls after the missing host class");

        // The window size read back during setWindowSize: 0 without a launched game, with its
        // two debug lines each.
        long readBacks = child.natives.stream().filter(n -> "windowSizeX".equals(n.get("native"))).count();
        checkEqual((long) (TEXT_CASES.length + 3), readBacks, "window size read back on every setWindowSize");
        for (Map<String, Object> n : child.natives) checkEqual(0.0, n.get("value"), "window size before launch");
        List<String> sizeLines = child.errorLines("NativeInterface: windowSize");
        check(sizeLines.size() >= 4 && sizeLines.get(0).endsWith("NativeInterface: windowSizeX")
                && sizeLines.get(1).endsWith("NativeInterface: windowSizeX 0.000000")
                && sizeLines.get(2).endsWith("NativeInterface: windowSizeY")
                && sizeLines.get(3).endsWith("NativeInterface: windowSizeY 0.000000"),
            "debug lines of windowSizeX and windowSizeY, in order: " + sizeLines);
    }

    // --- the play-through ---------------------------------------------------------------------

    /** An empty folder for a child's saved store: every run starts as a fresh installation. */
    private String freshDataFolder(String label) throws IOException {
        Path data = work.resolve(label + ".data");
        if (Files.exists(data)) {
            try (var paths = Files.walk(data)) {
                for (Path p : paths.sorted(Comparator.reverseOrder()).collect(Collectors.toList())) Files.delete(p);
            }
        }
        Files.createDirectories(data);
        return data.toString();
    }

    /** The script, the maps and the settings that the expected calls below belong to. */
    private List<String> playThroughOptions(String label) throws IOException {
        Path assets = Paths.get(option("--assets"));
        return new ArrayList<>(List.of(
            "--library", option("--library"), "--calls", "{calls}",
            "--script", assets.resolve("playthrough.script").toString(), "--assets", assets.toString(),
            "--data", freshDataFolder(label), "--host-log", work.resolve(label + ".hostlog.jsonl").toString(),
            "--frame", "640x1136", "--seed", "7"));
    }

    /** The result screen's share text of a cleared run of stage 1: the stage title 天才. */
    static final String CLEAR_SHARE_STAGE_1 = "\u4eca\u56de\u306e\u7d50\u679c[\u30b4\u30fc\u30eb\u3067\u304d\u305f\u3089"
        + "\u5929\u624d : \u30b9\u30c6\u30fc\u30b8\u30af\u30ea\u30a2\uff01\uff01] \u304a\u308c\u3092\u5929\u624d\u3068\u547c\u3079\uff01";

    /** The share text of a lost run of stage 2 (the stage title 神) that reached `percent`. */
    static String lostShareStage2(long percent) {
        return "\u4eca\u56de\u306e\u7d50\u679c[\u30b4\u30fc\u30eb\u3067\u304d\u305f\u3089\u795e : " + percent
            + "%\u30af\u30ea\u30a2\uff01\uff01] " + DECOMPOSED_HOW_FAR;
    }

    static Call scene(long code) {
        return call("onSceneEnter", code);
    }

    static Call event(String name) {
        return call("reportFlurryWithEvent", name);
    }

    /** The result screen's bookkeeping after the n-th finished run: play count, interstitial, review. */
    static List<Call> result(long n) {
        return List.of(scene(2), call("reportFlurryWithGameCount", n), call("showOptionalAd", n), call("showReviewPopup"));
    }

    /**
     * Every call of playthrough.script, in order, for a lost run that reached `lostPercent`: the title's
     * buttons, a cleared run of stage 1 with its share text, a lost run of stage 2 with the pause
     * menu and its share text, a retry sent to the background, and the back key on the result.
     */
    static List<Call> playThroughCalls(long lostPercent) {
        List<Call> c = new ArrayList<>();
        c.addAll(List.of(call("setWindowSize", 320.0, 568.0), scene(1)));
        c.addAll(List.of(call("rankingShowLeaderBoard", 1L), event("T_WORLD_RANKING"), call("showOptionalAdRank")));
        c.addAll(List.of(event("T_SOUND_OFF"), event("T_SOUND_ON")));
        c.addAll(List.of(call("launchWebView", "tamsel_appinfo"), event("T_TAMSEL_APPS")));
        c.addAll(List.of(event("T_HELP"), scene(3), scene(1)));
        // Stage 1: select, loading screen, play, cleared.
        c.addAll(List.of(event("T_GAME_START"), scene(5), scene(4), scene(0)));
        c.add(call("rankingReportScore", 100L, 1L));
        c.addAll(result(1));
        c.addAll(List.of(event("E_TWITTER"), call("launchTwitterWithMessage", CLEAR_SHARE_STAGE_1)));
        c.addAll(List.of(event("E_TITLE_BUTTON"), call("showOptionalAdRank"), scene(1)));
        // Stage 2: the pause menu's maker button and back to the game, then lost.
        c.addAll(List.of(event("T_GAME_START"), scene(5), scene(4), scene(0)));
        c.addAll(List.of(scene(4), call("launchWebView", "tamsel_appinfo"), event("P_TAMSEL_APPS"), scene(0)));
        c.add(call("rankingReportScore", lostPercent, 2L));
        c.addAll(result(2));
        c.addAll(List.of(event("E_TWITTER"), call("launchTwitterWithMessage", lostShareStage2(lostPercent))));
        // Retry: the background opens the pause menu, back to the game; lost again with the same
        // score, which ties the stored best and so asks for a review again.
        c.addAll(List.of(event("E_RETRY_BUTTON"), scene(0), scene(4), scene(0)));
        c.add(call("rankingReportScore", lostPercent, 2L));
        c.addAll(result(3));
        c.add(call("showExitAd"));
        return c;
    }

    /** The lost run's percentage as reported for stage 2; -1 when it never arrived. */
    static long lostPercent(List<Call> calls) {
        for (Call k : calls) {
            if (k.name.equals("rankingReportScore") && k.args.size() == 2 && Long.valueOf(2).equals(k.args.get(1))) {
                return (Long) k.args.get(0);
            }
        }
        return -1;
    }

    /** The Java method of each native bridge function (the host log names the native ones). */
    static final Map<String, String> JAVA_METHOD_OF = Map.ofEntries(
        Map.entry("showInterstitialAdWithCount", "showOptionalAd"), Map.entry("showInterstitialAdEveryTime", "showOptionalAdRank"),
        Map.entry("addWebViewJNI", "addWebView"), Map.entry("closeWebViewJNI", "closeWebView"));

    /** Numbers as doubles, so 320 from the host log equals 320.0 from Java. */
    static List<Object> normalised(List<Object> args) {
        return args.stream().map(a -> a instanceof Number ? (Object) ((Number) a).doubleValue() : a).collect(Collectors.toList());
    }

    static List<Call> normalised(Collection<Call> calls) {
        return calls.stream().map(k -> new Call(k.name, normalised(k.args), k.thread)).collect(Collectors.toList());
    }

    /** The calls the game made, from the desktop host's log, under their Java method names. */
    @SuppressWarnings("unchecked")
    private List<Call> hostLog(String label) throws IOException {
        List<Call> calls = new ArrayList<>();
        Path log = work.resolve(label + ".hostlog.jsonl");
        if (!Files.exists(log)) return calls;
        for (String line : Files.readAllLines(log, StandardCharsets.UTF_8)) {
            Map<String, Object> o = Json.parseObject(line);
            String name = (String) o.get("call");
            calls.add(new Call(JAVA_METHOD_OF.getOrDefault(name, name), (List<Object>) o.get("args"), null));
        }
        return calls;
    }

    private void playThrough() throws Exception {
        List<String> args = playThroughOptions("play");
        args.add("--native-thread");
        Child child = runChild("play", "com.vornack.jvm.JvmHost", args);
        checkEqual(0, child.exit, "play-through: exit status (stderr:\n" + tailOf(child.stderr) + ")");

        long percent = lostPercent(child.calls);
        check(percent >= 1 && percent <= 99, "play-through: the lost run reports a percentage from 1 to 99, got " + percent);
        checkCalls(playThroughCalls(percent), child.calls, "play-through: the calls reaching Java");
        checkEqual(List.of(GAME_THREAD_NAME), child.calls.stream().map(k -> k.thread).distinct().collect(Collectors.toList()),
            "play-through: the threads the calls arrive on");
        // Everything the game handed to the bridge arrived, argument for argument.
        checkCalls(normalised(hostLog("play")), normalised(child.calls), "play-through: the game's host log against Java's record");
    }

    private void partialHost() throws Exception {
        List<String> args = playThroughOptions("partial");
        args.addAll(List.of("--host-class", "com/vornack/check/PartialHost"));
        Child child = runChild("partial", "com.vornack.jvm.JvmHost", args);
        checkEqual(0, child.exit, "partial host: exit status (stderr:\n" + tailOf(child.stderr) + ")");

        // The game plays exactly as with the full host; only the calls the class lacks are missing.
        List<Call> made = hostLog("partial");
        long percent = lostPercent(made);
        check(percent >= 1 && percent <= 99, "partial host: the lost run's percentage from 1 to 99, got " + percent);
        checkCalls(normalised(playThroughCalls(percent)), normalised(made), "partial host: the calls the game made");
        List<String> present = Arrays.asList(PartialHost.PRESENT);
        List<Call> answered = playThroughCalls(percent).stream().filter(k -> present.contains(k.name)).collect(Collectors.toList());
        checkCalls(answered, child.calls, "partial host: the calls reaching Java");

        for (String method : SIGNATURES.keySet()) {
            long calls = playThroughCalls(percent).stream().filter(k -> k.name.equals(method)).count();
            if (present.contains(method) || calls == 0) continue;
            String line = "com/vornack/check/PartialHost." + method + SIGNATURES.get(method) + " not found";
            checkEqual(calls, (long) child.errorLines(line).size(), "partial host: error lines \"" + line + "\"");
        }
        long reviews = answered.stream().filter(k -> k.name.equals("showReviewPopup")).count();
        checkEqual(reviews, (long) child.errorLines("PartialHost.showReviewPopup()V threw").size(),
            "partial host: one error line for each exception of showReviewPopup");
    }

    /** For each frame: the window size in points that the game must report and read back. */
    static final String[][] WINDOW_CASES = {
        {"1080x2340", "320.0", "694.0"},  // portrait: 2340 / (1080 / 320) = 693.33, rounded up
        {"2340x1080", "480.0", "222.0"},  // landscape: 1080 / (2340 / 480) = 221.54, rounded up
    };

    private void windowSize() throws Exception {
        for (String[] c : WINDOW_CASES) {
            String label = "window-" + c[0];
            double width = Double.parseDouble(c[1]);
            double height = Double.parseDouble(c[2]);
            Child child = runChild(label, "com.vornack.jvm.JvmHost", List.of("--library", option("--library"),
                "--calls", "{calls}", "--data", freshDataFolder(label), "--frame", c[0], "--frames", "2"));
            checkEqual(0, child.exit, label + ": exit status (stderr:\n" + tailOf(child.stderr) + ")");
            checkCalls(List.of(call("setWindowSize", width, height), scene(1)), child.calls, label + ": the calls reaching Java");

            List<Object> readBack = child.natives.stream().map(n -> n.get("native") + " " + n.get("value")).collect(Collectors.toList());
            checkEqual(List.of("windowSizeX " + width, "windowSizeY " + height), readBack, label + ": window size read back");
            List<String> lines = child.errorLines("NativeInterface: ");
            checkEqual(List.of("NativeInterface: windowSizeX", String.format(Locale.ROOT, "NativeInterface: windowSizeX %f", width),
                           "NativeInterface: windowSizeY", String.format(Locale.ROOT, "NativeInterface: windowSizeY %f", height)),
                lines, label + ": the native methods' debug lines");
            check(!child.errorLines("main: ").isEmpty(), label + ": the library's initialisation writes its debug line");
        }
    }

    static String tailOf(String text) {
        List<String> lines = text.lines().collect(Collectors.toList());
        return String.join("\n", lines.subList(Math.max(0, lines.size() - 20), lines.size()));
    }
}
