/*
 * Makes a Java string in three stages: it looks up the String constructor and the UTF_8 charset,
 * copies the bytes into a Java array, and constructs the string from both. Each stage needs the
 * one before it, so the first failure ends the work with null. Guards release the intermediate
 * references on every path, which leaves the caller owning just the resulting string.
 */
#include "jni/JavaString.h"

#include "jni/JavaEnvironment.h"

#include <engine/Log.h>

#include <cstdint>
#include <limits>

namespace jni {

jstring newStringFromUtf8(JNIEnv* env, const std::string& utf8) {
    // jsize is a signed 32-bit type, so a larger size would not survive the cast below.
    if (utf8.size() > static_cast<size_t>(std::numeric_limits<jsize>::max())) {
        ENGINE_LOG_ERROR("JNI", "text of %llu bytes is too long for a Java string",
                         static_cast<unsigned long long>(utf8.size()));
        return nullptr;
    }
    const jsize length = static_cast<jsize>(utf8.size());

    // Looked up on every call rather than cached: the classes are the VM's own (found from any
    // thread, with any class loader) and the calls are rare, so no global reference has to outlive
    // a VM.
    LocalRef<jclass> stringClass(env, env->FindClass("java/lang/String"));
    // The exception check stands first here and in the tests below: with the null test first, ||
    // would skip it and return with the exception still pending.
    if (clearPendingException(env, "java/lang/String") || !stringClass) return nullptr;
    jmethodID constructor = env->GetMethodID(stringClass.get(), "<init>", "([BLjava/nio/charset/Charset;)V");
    if (clearPendingException(env, "String(byte[], Charset)") || !constructor) return nullptr;

    LocalRef<jclass> charsets(env, env->FindClass("java/nio/charset/StandardCharsets"));
    if (clearPendingException(env, "java/nio/charset/StandardCharsets") || !charsets) return nullptr;
    jfieldID utf8Field = env->GetStaticFieldID(charsets.get(), "UTF_8", "Ljava/nio/charset/Charset;");
    if (clearPendingException(env, "StandardCharsets.UTF_8") || !utf8Field) return nullptr;
    LocalRef<jobject> charset(env, env->GetStaticObjectField(charsets.get(), utf8Field));
    if (clearPendingException(env, "StandardCharsets.UTF_8") || !charset) return nullptr;

    LocalRef<jbyteArray> bytes(env, env->NewByteArray(length));
    if (clearPendingException(env, "NewByteArray") || !bytes) return nullptr;
    // Empty text skips the copy and goes on with a zero-length array, so it yields an empty Java
    // string, not null.
    if (length > 0) {
        env->SetByteArrayRegion(bytes.get(), 0, length, reinterpret_cast<const jbyte*>(utf8.data()));
        if (clearPendingException(env, "SetByteArrayRegion")) return nullptr;
    }
    jobject text = env->NewObject(stringClass.get(), constructor, bytes.get(), charset.get());
    if (clearPendingException(env, "new String(byte[], UTF_8)")) {
        if (text) env->DeleteLocalRef(text);
        return nullptr;
    }
    return static_cast<jstring>(text);
}

}  // namespace jni
