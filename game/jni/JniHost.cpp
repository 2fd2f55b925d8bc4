/*
 * Delivers a HostCall to a static Java method once its arguments have been checked against its own
 * signature. parseVoidSignature reduces the signature to one letter per parameter, and those
 * letters then drive both the type check and the filling of the jvalue array. The checks come
 * before the method lookup, so a mismatched call never reaches the VM.
 */
#include "jni/JniHost.h"

#include "jni/JavaEnvironment.h"
#include "jni/JavaString.h"
#include "jni/StaticMethod.h"

#include <engine/Log.h>

#include <cstring>
#include <vector>

namespace jni {

namespace {

// The variant index each signature letter needs.
bool argumentMatches(char kind, const HostArg& arg) {
    switch (kind) {
        case 'I':
            return std::holds_alternative<int32_t>(arg);
        case 'J':
            return std::holds_alternative<int64_t>(arg);
        case 'F':
            return std::holds_alternative<float>(arg);
        case 'S':
            return std::holds_alternative<std::string>(arg);
        default:
            return false;
    }
}

}  // namespace

// "(IJLjava/lang/String;)V" gives "IJS", and "()V" gives an empty string with true. On false,
// kinds may still hold the letters read before the failure.
bool parseVoidSignature(const char* signature, std::string& kinds) {
    kinds.clear();
    if (!signature || signature[0] != '(') return false;
    static constexpr const char STRING_TYPE[] = "Ljava/lang/String;";
    const char* p = signature + 1;
    while (*p && *p != ')') {
        if (*p == 'I' || *p == 'J' || *p == 'F') {
            kinds += *p++;
        } else if (std::strncmp(p, STRING_TYPE, sizeof STRING_TYPE - 1) == 0) {
            kinds += 'S';
            // sizeof counts the terminator too, so one is taken off to step over the 18 characters
            // of the type.
            p += sizeof STRING_TYPE - 1;
        } else {
            return false;
        }
    }
    // Each test guards the next read: && stops at the first mismatch, so nothing past the
    // terminator is touched.
    return p[0] == ')' && p[1] == 'V' && p[2] == '\0';
}

void JniHost::call(const HostCall& hostCall) {
    const std::string name = classPath_ + "." + hostCall.javaMethod + hostCall.signature;
    std::string kinds;
    if (!parseVoidSignature(hostCall.signature, kinds)) {
        ENGINE_LOG_ERROR("JNI", "%s: unsupported signature", name.c_str());
        return;
    }
    // Equal counts are what keep the args[i] accesses in both loops below within range.
    if (kinds.size() != hostCall.args.size()) {
        ENGINE_LOG_ERROR("JNI", "%s: %zu arguments given for %zu parameters", name.c_str(), hostCall.args.size(),
                         kinds.size());
        return;
    }
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (!argumentMatches(kinds[i], hostCall.args[i])) {
            ENGINE_LOG_ERROR("JNI", "%s: argument %zu does not match the signature", name.c_str(), i + 1);
            return;
        }
    }

    StaticMethod method;
    if (!findStaticMethod(method, classPath_.c_str(), hostCall.javaMethod, hostCall.signature)) return;
    JNIEnv* env = method.env;

    // The argument list is only known at run time, so it goes as a jvalue array
    // (CallStaticVoidMethodA), each value in the member its signature letter names.
    std::vector<jvalue> values(kinds.size());
    // A jvalue holds a bare reference and owns nothing, so these guards keep the strings alive
    // until the Java call has returned.
    std::vector<LocalRef<jstring>> strings;
    strings.reserve(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        const HostArg& arg = hostCall.args[i];
        switch (kinds[i]) {
            case 'I':
                values[i].i = std::get<int32_t>(arg);
                break;
            case 'J':
                values[i].j = std::get<int64_t>(arg);
                break;
            case 'F':
                values[i].f = std::get<float>(arg);
                break;
            // Stands for 'S', the one letter left. A new kind needs its own case here as well as
            // in parseVoidSignature and argumentMatches, or std::get would throw on it.
            default: {
                jstring text = newStringFromUtf8(env, std::get<std::string>(arg));
                if (!text) return;  // logged; the locals made so far are released by their guards
                strings.emplace_back(env, text);
                values[i].l = text;
            }
        }
    }
    env->CallStaticVoidMethodA(method.classRef.get(), method.method, values.data());
    // Has to follow the call directly, since a pending exception would make the next bridge call's
    // JNI lookups on this thread invalid.
    clearPendingException(env, name + " threw");
}

}  // namespace jni
