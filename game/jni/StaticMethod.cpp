/*
 * Resolves a class path, method name and signature to a class reference and method id usable on
 * the calling thread. A lookup runs from findStaticMethod to findClass, which asks the remembered
 * class loader when there is one and FindClass otherwise. The loader and its loadClass id belong
 * together: both are set, read and cleared under one mutex. Lookups that can throw are followed by
 * clearPendingException, since few JNI calls are allowed while an exception is pending.
 */
#include "jni/StaticMethod.h"

#include "jni/JavaString.h"

#include <engine/Log.h>

#include <mutex>
#include <string>

namespace jni {

namespace {

// The remembered loader is set on the loading thread and read on the game thread.
std::mutex g_loaderMutex;
jobject g_classLoader = nullptr;  // global reference
// A method id is not a reference, so it needs no release; it is only meaningful together with
// g_classLoader.
jmethodID g_loadClass = nullptr;

// ClassLoader.loadClass expects dots where FindClass expects slashes: "java/lang/String" becomes
// "java.lang.String".
std::string dottedName(const char* classPath) {
    std::string name = classPath;
    for (char& c : name) {
        if (c == '/') c = '.';
    }
    return name;
}

jclass findClassWithLoader(JNIEnv* env, jobject loader, jmethodID loadClass, const char* classPath) {
    LocalRef<jstring> name(env, newStringFromUtf8(env, dottedName(classPath)));
    if (clearPendingException(env, std::string("class name ") + classPath) || !name) return nullptr;
    jobject found = env->CallObjectMethod(loader, loadClass, name.get());
    if (clearPendingException(env, std::string("class ") + classPath + " not found")) {
        if (found) env->DeleteLocalRef(found);
        return nullptr;
    }
    return static_cast<jclass>(found);
}

}  // namespace

bool rememberClassLoaderOf(JNIEnv* env, const char* classPath) {
    LocalRef<jclass> anchor(env, env->FindClass(classPath));
    if (clearPendingException(env, std::string("class ") + classPath + " not found") || !anchor) return false;
    LocalRef<jclass> classClass(env, env->GetObjectClass(anchor.get()));
    jmethodID getClassLoader = env->GetMethodID(classClass.get(), "getClassLoader", "()Ljava/lang/ClassLoader;");
    if (clearPendingException(env, "Class.getClassLoader") || !getClassLoader) return false;
    LocalRef<jobject> loader(env, env->CallObjectMethod(anchor.get(), getClassLoader));
    if (clearPendingException(env, "Class.getClassLoader") || !loader)
        return false;  // boot loader: FindClass is enough
    LocalRef<jclass> loaderClass(env, env->FindClass("java/lang/ClassLoader"));
    if (clearPendingException(env, "java/lang/ClassLoader") || !loaderClass) return false;
    jmethodID loadClass = env->GetMethodID(loaderClass.get(), "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    if (clearPendingException(env, "ClassLoader.loadClass") || !loadClass) return false;

    jobject global = env->NewGlobalRef(loader.get());
    if (!global) {
        clearPendingException(env, "NewGlobalRef");
        return false;
    }
    // Locked only for the swap, after the new global reference exists, so any earlier failure
    // leaves the previous loader in use.
    std::lock_guard<std::mutex> lock(g_loaderMutex);
    if (g_classLoader) env->DeleteGlobalRef(g_classLoader);
    g_classLoader = global;
    g_loadClass = loadClass;
    return true;
}

void forgetClassLoader(JNIEnv* env) {
    std::lock_guard<std::mutex> lock(g_loaderMutex);
    if (g_classLoader && env) env->DeleteGlobalRef(g_classLoader);
    g_classLoader = nullptr;
    g_loadClass = nullptr;
}

jclass findClass(JNIEnv* env, const char* classPath) {
    jobject loader = nullptr;
    jmethodID loadClass = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_loaderMutex);
        // The local reference keeps the loader alive once the lock is released, even if another
        // thread then deletes the global one.
        if (g_classLoader) loader = env->NewLocalRef(g_classLoader);
        loadClass = g_loadClass;
    }
    if (loader) {
        LocalRef<jobject> loaderRef(env, loader);
        // A miss here is final: FindClass is tried only when no loader is remembered.
        return findClassWithLoader(env, loaderRef.get(), loadClass, classPath);
    }
    jclass found = env->FindClass(classPath);
    if (clearPendingException(env, std::string("class ") + classPath + " not found")) {
        if (found) env->DeleteLocalRef(found);
        return nullptr;
    }
    return found;
}

bool findStaticMethod(StaticMethod& out, const char* classPath, const char* methodName, const char* signature) {
    // Cleared first, so a failed lookup cannot leave the class or method of an earlier one in
    // `out`.
    out = StaticMethod();
    JNIEnv* env = getEnvForCurrentThread();
    if (!env) return false;
    LocalRef<jclass> found(env, findClass(env, classPath));
    if (!found) return false;
    jmethodID method = env->GetStaticMethodID(found.get(), methodName, signature);
    if (clearPendingException(env, std::string(classPath) + "." + methodName + signature + " not found") || !method) {
        return false;
    }
    out.env = env;
    // Moved so that the class reference outlives this function. It is a local reference, valid
    // only on this thread, as is `env`.
    out.classRef = std::move(found);
    out.method = method;
    return true;
}

}  // namespace jni
