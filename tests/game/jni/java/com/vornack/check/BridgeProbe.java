package com.vornack.check;

import com.vornack.game.VornackHost;
import com.vornack.jvm.CallRecorder;

import java.nio.file.Paths;

/**
 * A child program of the JVM test: loads the probe library, records every call reaching the host
 * class and runs the commands given on its command line, in order:
 * <ul>
 *   <li>{@code text HEX}: every bridge function once, each text argument made from the bytes HEX;
 *   <li>{@code thread HEX}: the same from a new native thread; prints "PROBE attachedHere true|false"
 *       and, after the thread has ended, "PROBE liveGameThreads N";
 *   <li>{@code host PATH}: later calls go to the host class at PATH.
 * </ul>
 */
public final class BridgeProbe {
    private BridgeProbe() {}

    static native void useHostClass(String classPath);

    static native void callEveryBridgeFunction(byte[] text);

    static native boolean callEveryBridgeFunctionOnNewThread(byte[] text);

    static byte[] fromHex(String hex) {
        byte[] bytes = new byte[hex.length() / 2];
        for (int i = 0; i < bytes.length; i++) {
            bytes[i] = (byte) Integer.parseInt(hex.substring(2 * i, 2 * i + 2), 16);
        }
        return bytes;
    }

    static long liveThreadsNamed(String name) {
        return Thread.getAllStackTraces().keySet().stream().filter(t -> t.getName().equals(name)).count();
    }

    public static void main(String[] args) throws Exception {
        // args: LIBRARY CALLS_FILE then commands
        try (CallRecorder recorder = new CallRecorder(Paths.get(args[1]))) {
            VornackHost.setServices(recorder);
            System.load(Paths.get(args[0]).toAbsolutePath().toString());
            for (int i = 2; i + 1 < args.length; i += 2) {
                String command = args[i];
                String value = args[i + 1];
                switch (command) {
                    case "text":
                        callEveryBridgeFunction(fromHex(value));
                        break;
                    case "thread":
                        boolean attached = callEveryBridgeFunctionOnNewThread(fromHex(value));
                        System.out.println("PROBE attachedHere " + attached);
                        System.out.println("PROBE liveGameThreads " + liveThreadsNamed("VornackGame"));
                        break;
                    case "host":
                        useHostClass(value);
                        break;
                    default:
                        throw new IllegalArgumentException("unknown probe command " + command);
                }
            }
            System.out.println("PROBE done");
        }
    }
}
