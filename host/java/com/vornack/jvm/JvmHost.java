package com.vornack.jvm;

import com.vornack.game.VornackHost;

import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;

/**
 * The game on a desktop JVM: loads the native library, records every call that reaches the host
 * class into a file and plays a scripted run headless.
 *
 * <pre>
 * java -Xcheck:jni -cp CLASSES com.vornack.jvm.JvmHost --library libvornack_jni.so --calls calls.jsonl
 *     [--host-class com/vornack/game/VornackHost] [--native-thread] [program options...]
 * </pre>
 *
 * The program options are those of the vornack program (--script, --assets, --data, --frame, ...).
 * The exit status is the game's (0 normal end, 2 bad option or script, 1 launch failed), or 2 for
 * a bad option of this program.
 */
public final class JvmHost {
    private JvmHost() {}

    private static int usage(String reason) {
        System.err.println("JvmHost: " + reason);
        System.err.println("usage: JvmHost --library FILE --calls FILE [--host-class PATH] [--native-thread] "
                + "[program options...]");
        return 2;
    }

    public static void main(String[] args) throws Exception {
        System.exit(run(args));
    }

    static int run(String[] args) throws Exception {
        String library = null;
        String calls = null;
        String hostClass = "com/vornack/game/VornackHost";
        boolean nativeThread = false;
        List<String> programOptions = new ArrayList<>();
        for (int i = 0; i < args.length; i++) {
            String a = args[i];
            boolean hasValue = i + 1 < args.length;
            if (a.equals("--library") && hasValue) {
                library = args[++i];
            } else if (a.equals("--calls") && hasValue) {
                calls = args[++i];
            } else if (a.equals("--host-class") && hasValue) {
                hostClass = args[++i];
            } else if (a.equals("--native-thread")) {
                nativeThread = true;
            } else {
                programOptions.add(a);
            }
        }
        if (library == null) return usage("--library FILE is required");
        if (calls == null) return usage("--calls FILE is required");

        Path libraryPath = Paths.get(library).toAbsolutePath();
        try (CallRecorder recorder = new CallRecorder(Paths.get(calls))) {
            VornackHost.setServices(recorder);
            System.load(libraryPath.toString());
            return HeadlessGame.runScript(hostClass, programOptions.toArray(new String[0]), nativeThread);
        } finally {
            VornackHost.setServices(null);
        }
    }
}
