// The library's entry points for the JVM: loading stores the VM, remembers the host class's loader,
// routes the bridge to the JNI host and creates the application; unloading undoes it.
#include "app/GameApplication.h"
#include "host/HostInterface.h"
#include "jni/JavaEnvironment.h"
#include "jni/JniHost.h"
#include "jni/StaticMethod.h"

#include <jni.h>

namespace {

jni::JniHost& libraryHost() {
    static jni::JniHost host(jni::HOST_CLASS_PATH);
    return host;
}

}  // namespace

extern "C" {

// Called by the VM when System.load / System.loadLibrary loads this library, on the loading thread.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), jni::JNI_VERSION) != JNI_OK || !env) return JNI_ERR;
    jni::setJavaVM(vm);
    // Without the host class every bridge call is dropped with its own error line; the game runs.
    jni::rememberClassLoaderOf(env, jni::HOST_CLASS_PATH);
    setHost(&libraryHost());
    initGameLibrary();
    return jni::JNI_VERSION;
}

// Called when the class loader that loaded the library is collected.
JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void*) {
    if (getHost() == &libraryHost()) setHost(nullptr);
    shutdownGameLibrary();
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), jni::JNI_VERSION) == JNI_OK) jni::forgetClassLoader(env);
    jni::setJavaVM(nullptr);
}

}  // extern "C"
