// The Java virtual machine the library lives in: the VM stored when the library is loaded, the
// JNIEnv of the calling thread (attached on first use), exception checks that log and clear, and a
// guard that deletes a local reference when it goes out of scope.
#pragma once

#include <jni.h>

#include <string>
#include <utility>

namespace jni {

// The JNI version every lookup asks for.
constexpr jint JNI_VERSION = JNI_VERSION_1_6;

// Stores the VM (null forgets it). Called from JNI_OnLoad, before any other function here.
void setJavaVM(JavaVM* vm);
JavaVM* getJavaVM();

// The calling thread's JNIEnv. A thread that is not attached yet is attached here and detached
// again when it ends; threads attached by someone else are never detached. Null (one error line)
// when there is no VM or attaching fails.
JNIEnv* getEnvForCurrentThread();

// True when attaching happened on this thread through getEnvForCurrentThread.
bool isCurrentThreadAttachedHere();

// When a Java exception is pending: clears it, logs one line "JNI: <context>: <exception text>"
// and returns true. Returns false when nothing is pending.
bool clearPendingException(JNIEnv* env, const std::string& context);

// The text of a Java string as standard UTF-8 (characters outside the basic plane as 4-byte
// sequences); empty for null. Clears and ignores an exception raised while reading.
std::string toUtf8(JNIEnv* env, jstring text);

// Owns one local reference and deletes it at scope exit (a JNI local reference table is small on
// some VMs, and a game thread that never returns to Java would otherwise only grow it).
template <typename T>
class LocalRef {
public:
    LocalRef() = default;
    LocalRef(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
    ~LocalRef() { reset(); }
    LocalRef(LocalRef&& other) noexcept
        : env_(std::exchange(other.env_, nullptr)), ref_(std::exchange(other.ref_, nullptr)) {}
    LocalRef& operator=(LocalRef&& other) noexcept {
        if (this != &other) {
            reset();
            env_ = std::exchange(other.env_, nullptr);
            ref_ = std::exchange(other.ref_, nullptr);
        }
        return *this;
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;

    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    void reset() {
        if (env_ && ref_) env_->DeleteLocalRef(ref_);
        ref_ = nullptr;
    }

private:
    JNIEnv* env_ = nullptr;
    T ref_ = nullptr;
};

}  // namespace jni
