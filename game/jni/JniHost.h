// The host behind the bridge on a JVM: every HostCall becomes a call of the static void Java method
// it names, on the host class, with its exact JNI signature.
#pragma once

#include "host/HostInterface.h"

#include <string>

namespace jni {

// The class path of the host class that receives the bridge calls and declares the native
// methods windowSizeX and windowSizeY.
constexpr const char* HOST_CLASS_PATH = "com/vornack/game/VornackHost";

class JniHost : public HostInterface {
public:
    explicit JniHost(std::string classPath = HOST_CLASS_PATH) : classPath_(std::move(classPath)) {}

    // Calls the static method; a missing VM, class or method, an argument list that does not match
    // the signature, or an exception thrown by the Java side logs one line and drops the call.
    void call(const HostCall& call) override;

    const std::string& getClassPath() const { return classPath_; }

private:
    std::string classPath_;
};

// The argument kinds of a JNI signature whose return type is void: one letter per parameter, 'I',
// 'J', 'F' or 'S' (java.lang.String). False for any other parameter or return type, or a
// malformed signature.
bool parseVoidSignature(const char* signature, std::string& kinds);

}  // namespace jni
