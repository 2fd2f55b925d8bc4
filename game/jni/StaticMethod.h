// Finding a static Java method by class path, name and signature, from any thread.
//
// FindClass resolves names with the class loader of the Java code that called into native code;
// on a thread that native code attached itself (the game thread on Android) that is the system
// loader, which does not see the application's classes. So the loader of the host class is
// remembered while the library loads, on the loading thread, and used for every later lookup.
#pragma once

#include "jni/JavaEnvironment.h"

#include <jni.h>

namespace jni {

// A found static method: the thread's env, a local reference to its class (owned, released when
// this goes) and the method id.
struct StaticMethod {
    JNIEnv* env = nullptr;
    LocalRef<jclass> classRef;
    jmethodID method = nullptr;
};

// Remembers the class loader that loaded the class at `classPath` ("com/vornack/game/VornackHost"),
// as a global reference, for findClass on other threads. False (one error line, nothing pending)
// when the class cannot be found; lookups then fall back to FindClass.
bool rememberClassLoaderOf(JNIEnv* env, const char* classPath);
// Drops the remembered loader.
void forgetClassLoader(JNIEnv* env);

// A local reference to the class at `classPath`, through the remembered loader when there is one.
// Null (one error line, nothing pending) when it cannot be found.
jclass findClass(JNIEnv* env, const char* classPath);

// Looks up a static method on the calling thread, attaching the thread when needed. False (one
// error line naming the class, method and signature; no exception left pending) when there is no
// VM, or the class or the method is missing.
bool findStaticMethod(StaticMethod& out, const char* classPath, const char* methodName, const char* signature);

}  // namespace jni
