/*
 * Keeps one process-wide VM pointer and derives each thread's JNIEnv from it, attaching a thread
 * the VM does not know and leaving the detach to a thread-local destructor. setJavaVM has to come
 * first, because getEnvForCurrentThread has nothing to ask without it. The exception and string
 * helpers work on the JNIEnv they are given, which must belong to the calling thread, and
 * clearPendingException relies on toUtf8 for its report text.
 */
#include "jni/JavaEnvironment.h"

#include <engine/Log.h>

#include <atomic>
#include <cstdint>

namespace jni {

namespace {

// Atomic because the thread that loads the library stores it while other threads read it.
std::atomic<JavaVM*> g_vm{nullptr};

// Detaches the thread at its end, but only when this code attached it: a thread attached by the
// host (the Java main thread, SDL's thread on Android) stays attached for its owner.
struct ThreadAttachment {
    // Serves as both the flag and the target of the detach. It is a copy of its own, so a thread
    // can still detach after g_vm has been set to null.
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment t_attachment;

// Writes the shortest form for the value: 0x20AC takes the three-byte branch and gives E2 82 AC.
// Surrogates and values above 0x10FFFF are not checked, so the caller has to filter them out.
void appendUtf8(std::string& out, uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace

void setJavaVM(JavaVM* vm) { g_vm.store(vm); }

JavaVM* getJavaVM() { return g_vm.load(); }

JNIEnv* getEnvForCurrentThread() {
    JavaVM* vm = g_vm.load();
    if (!vm) {
        ENGINE_LOG_ERROR("JNI", "no Java VM: the library was not loaded by a JVM");
        return nullptr;
    }
    JNIEnv* env = nullptr;
    const jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION);
    if (status == JNI_OK) return env;
    // Attaching only helps a detached thread; another status, such as an unsupported version, ends
    // here.
    if (status != JNI_EDETACHED) {
        ENGINE_LOG_ERROR("JNI", "GetEnv failed with status %d", static_cast<int>(status));
        return nullptr;
    }
    JavaVMAttachArgs args;
    args.version = JNI_VERSION;
    args.name = const_cast<char*>("VornackGame");
    args.group = nullptr;
#if defined(__ANDROID__)
    // Android's jni.h declares this parameter as JNIEnv**, the JDK's as void**, hence the two
    // forms.
    const jint attached = vm->AttachCurrentThread(&env, &args);
#else
    const jint attached = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args);
#endif
    if (attached != JNI_OK || !env) {
        ENGINE_LOG_ERROR("JNI", "AttachCurrentThread failed with status %d", static_cast<int>(attached));
        return nullptr;
    }
    // Set only after success, so a failed attach leaves nothing to detach. Later calls on this
    // thread get JNI_OK from GetEnv and return before this point.
    t_attachment.vm = vm;
    return env;
}

bool isCurrentThreadAttachedHere() { return t_attachment.vm != nullptr; }

bool clearPendingException(JNIEnv* env, const std::string& context) {
    if (!env->ExceptionCheck()) return false;
    // The throwable must be fetched before ExceptionClear, which forgets it, and the clearing must
    // precede the lookups below, since JNI does not allow them while an exception is pending.
    LocalRef<jthrowable> thrown(env, env->ExceptionOccurred());
    env->ExceptionClear();

    // Throwable.toString gives the class and the message; anything failing on the way is
    // swallowed, since the line is only a report.
    std::string text = "(exception without description)";
    LocalRef<jclass> throwableClass(env, env->FindClass("java/lang/Throwable"));
    if (throwableClass) {
        jmethodID toString = env->GetMethodID(throwableClass.get(), "toString", "()Ljava/lang/String;");
        if (toString && thrown) {
            LocalRef<jstring> description(env, static_cast<jstring>(env->CallObjectMethod(thrown.get(), toString)));
            if (!env->ExceptionCheck() && description) text = toUtf8(env, description.get());
        }
    }
    // Catches a failed lookup or a toString that threw itself; otherwise the function would return
    // with a new exception pending.
    if (env->ExceptionCheck()) env->ExceptionClear();
    ENGINE_LOG_ERROR("JNI", "%s: %s", context.c_str(), text.c_str());
    return true;
}

std::string toUtf8(JNIEnv* env, jstring text) {
    if (!text) return std::string();
    // GetStringUTFChars would give modified UTF-8 (surrogate pairs as two 3-byte sequences), so the
    // UTF-16 units are converted here instead; an unpaired surrogate becomes U+FFFD.
    const jsize length = env->GetStringLength(text);
    const jchar* units = env->GetStringChars(text, nullptr);
    if (!units) {
        if (env->ExceptionCheck()) env->ExceptionClear();
        return std::string();
    }
    std::string out;
    out.reserve(static_cast<size_t>(length));
    for (jsize i = 0; i < length; ++i) {
        const uint32_t unit = units[i];
        // The bound is tested before units[i + 1] is read, so a high surrogate at the very end
        // falls through to the next branch. For D83D DE00 the sum is 0x10000 + 0xF400 + 0x200 =
        // 0x1F600, and the extra ++i skips the second unit.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, unit);
        }
    }
    env->ReleaseStringChars(text, units);
    return out;
}

}  // namespace jni
