// The native methods the host class declares: the host reads the game's window size (design
// points) through them. Their names follow the JNI naming rule for the host class
// com.vornack.game.VornackHost (jni::HOST_CLASS_PATH).
#include <engine/Director.h>
#include <engine/Log.h>

#include <jni.h>

#if defined(__ANDROID__)
#include <android/log.h>
#endif

namespace {

constexpr const char* LOG_TAG = "NativeInterface";

// Debug lines go to Android's log on a phone and through the engine's log (standard error)
// elsewhere.
void logDebug(const char* line) {
#if defined(__ANDROID__)
    __android_log_print(ANDROID_LOG_DEBUG, LOG_TAG, "%s", line);
#else
    ENGINE_LOG_DEBUG(LOG_TAG, "%s", line);
#endif
}

void logDebugValue(const char* name, float value) {
#if defined(__ANDROID__)
    __android_log_print(ANDROID_LOG_DEBUG, LOG_TAG, "%s %f", name, static_cast<double>(value));
#else
    ENGINE_LOG_DEBUG(LOG_TAG, "%s %f", name, static_cast<double>(value));
#endif
}

}  // namespace

extern "C" {

// The engine's window width in design points (0 before the game has launched). Safe on any
// thread: it reads the size the game thread published and never touches the director itself.
JNIEXPORT jfloat JNICALL Java_com_vornack_game_VornackHost_windowSizeX(JNIEnv*, jclass) {
    logDebug("windowSizeX");
    const float width = engine::Director::getPublishedWinSize().width;
    logDebugValue("windowSizeX", width);
    return width;
}

// The engine's window height in design points (0 before the game has launched); any thread.
JNIEXPORT jfloat JNICALL Java_com_vornack_game_VornackHost_windowSizeY(JNIEnv*, jclass) {
    logDebug("windowSizeY");
    const float height = engine::Director::getPublishedWinSize().height;
    logDebugValue("windowSizeY", height);
    return height;
}

}  // extern "C"
