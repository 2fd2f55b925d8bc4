// Native side of the bridge probe: a test library that calls every bridge function through the
// real JNI host, so the JVM test can check each Java method name, signature and argument, text
// conversion of arbitrary bytes, calls from a thread the JVM has never seen, and host classes
// that are missing or lack methods.
#include "host/HostInterface.h"
#include "host/platform_bridge.h"
#include "jni/JavaEnvironment.h"
#include "jni/JniHost.h"
#include "jni/StaticMethod.h"

#include <jni.h>

#include <memory>
#include <string>
#include <thread>

namespace {

std::unique_ptr<jni::JniHost> g_probeHost;

std::string bytesOf(JNIEnv* env, jbyteArray array) {
    if (!array) return std::string();
    const jsize length = env->GetArrayLength(array);
    std::string bytes(static_cast<size_t>(length), '\0');
    if (length > 0) env->GetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte*>(&bytes[0]));
    return bytes;
}

// Every bridge function once, in the order of the bridge's table, with values that would show a
// truncated long, a float passed as double or a swapped argument.
void callEveryBridgeFunction(const std::string& text) {
    const char* t = text.c_str();
    setWindowSize(320.5f, 694.25f);
    onSceneEnter(5);
    rankingShowLeaderBoard(1);
    rankingReportScore(5000000000LL, 3);
    launchWebView(t);
    launchTwitterWithMessage(t);
    showReviewPopup();
    reportFlurryWithGameCount(7);
    reportFlurryWithEvent(t);
    showInterstitialAdWithCount(8);
    showInterstitialAdEveryTime();
    showExitAd();
    showWallAd();
    addWebViewJNI(t);
    closeWebViewJNI();
    launchTwitter(2, -5000000001LL, t);
    launchTwitterWithImage(t, "images/shot.png");
    showFelloLocalNotification(t, 3600, "notice_key");
    cancelFelloLocalNotification("notice_key");
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), jni::JNI_VERSION) != JNI_OK || !env) return JNI_ERR;
    jni::setJavaVM(vm);
    jni::rememberClassLoaderOf(env, jni::HOST_CLASS_PATH);
    g_probeHost = std::make_unique<jni::JniHost>(jni::HOST_CLASS_PATH);
    setHost(g_probeHost.get());
    return jni::JNI_VERSION;
}

JNIEXPORT void JNICALL Java_com_vornack_check_BridgeProbe_useHostClass(JNIEnv* env, jclass, jstring classPath) {
    auto host = std::make_unique<jni::JniHost>(jni::toUtf8(env, classPath));
    setHost(host.get());
    g_probeHost = std::move(host);
}

JNIEXPORT void JNICALL Java_com_vornack_check_BridgeProbe_callEveryBridgeFunction(JNIEnv* env, jclass,
                                                                                  jbyteArray text) {
    callEveryBridgeFunction(bytesOf(env, text));
}

// Runs the calls on a new native thread and waits for it; true when the JNI host attached that
// thread itself.
JNIEXPORT jboolean JNICALL Java_com_vornack_check_BridgeProbe_callEveryBridgeFunctionOnNewThread(JNIEnv* env, jclass,
                                                                                                 jbyteArray text) {
    const std::string bytes = bytesOf(env, text);
    bool attachedHere = false;
    std::thread thread([&] {
        callEveryBridgeFunction(bytes);
        attachedHere = jni::isCurrentThreadAttachedHere();
    });
    thread.join();
    return attachedHere ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
