// The native entry point of the headless JVM host (com.vornack.jvm.HeadlessGame.runScript): the
// vornack program's headless run, with every bridge call going through the JNI host to Java.
#include "desktop/ProgramRunner.h"
#include "jni/JavaEnvironment.h"
#include "jni/JniHost.h"

#include <jni.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int EXIT_BAD_INPUT = 2;

}  // namespace

extern "C" {

// Runs the program headless with the given options and returns its exit status; 2 when an
// option cannot be read.
JNIEXPORT jint JNICALL Java_com_vornack_jvm_HeadlessGame_runScript(JNIEnv* env, jclass, jstring hostClassPath,
                                                                   jobjectArray programOptions,
                                                                   jboolean onNativeThread) {
    std::vector<std::string> words{"vornack", "--headless"};
    const jsize count = programOptions ? env->GetArrayLength(programOptions) : 0;
    for (jsize i = 0; i < count; ++i) {
        jni::LocalRef<jstring> word(env, static_cast<jstring>(env->GetObjectArrayElement(programOptions, i)));
        if (jni::clearPendingException(env, "runScript: program option")) return EXIT_BAD_INPUT;
        words.push_back(jni::toUtf8(env, word.get()));
    }
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());

    // The VM owns the process's signals; SDL must not install handlers of its own.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);

    jni::JniHost host(hostClassPath ? jni::toUtf8(env, hostClassPath) : std::string(jni::HOST_CLASS_PATH));
    int status = 0;
    auto run = [&] {
        status = runVornackProgram(static_cast<int>(argv.size()), argv.data(), {VORNACK_ASSET_DIR}, &host);
    };
    if (onNativeThread) {
        // As on a phone, where the game has a thread of its own that the VM has never seen.
        std::thread game(run);
        game.join();
    } else {
        run();
    }
    return status;
}

}  // extern "C"
