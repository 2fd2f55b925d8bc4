// The JNI host's checks that run before any VM is touched: which signatures it can call, and the
// calls it refuses with one error line instead of handing the VM a mismatched argument list.
#include "jni/JniHost.h"

#include <engine/Log.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SignatureCase {
    const char* signature;
    bool supported;
    const char* kinds;
};

TEST(JniHostSignature, ParsesTheBridgeSignaturesAndRefusesTheRest) {
    const SignatureCase cases[] = {
        {"()V", true, ""},
        {"(FF)V", true, "FF"},
        {"(JI)V", true, "JI"},
        {"(IJLjava/lang/String;)V", true, "IJS"},
        {"(Ljava/lang/String;ILjava/lang/String;)V", true, "SIS"},
        {"(I)I", false, ""},                   // not void
        {"(D)V", false, ""},                   // a double: no HostArg carries one
        {"(Ljava/lang/Object;)V", false, ""},  // only String objects are passed
        {"(Ljava/lang/String)V", false, ""},   // the class name lacks its ';'
        {"(I", false, ""},                     // no closing parenthesis
        {"(I)V(", false, ""},                  // trailing characters
        {"I)V", false, ""},                    // no opening parenthesis
        {"", false, ""},
        {nullptr, false, ""},
    };
    for (const SignatureCase& c : cases) {
        std::string kinds = "stale";
        EXPECT_EQ(c.supported, jni::parseVoidSignature(c.signature, kinds)) << (c.signature ? c.signature : "null");
        if (c.supported) {
            EXPECT_EQ(c.kinds, kinds) << c.signature;
        }
    }
}

class CapturedErrors {
public:
    CapturedErrors() {
        previous_ = engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level == engine::LogLevel::Error) lines.push_back(line);
        });
    }
    ~CapturedErrors() { engine::setLogSink(previous_); }
    std::vector<std::string> lines;

private:
    engine::LogSink previous_;
};

TEST(JniHostSignature, RefusesCallsWhoseArgumentsDoNotMatchWithOneLineEach) {
    jni::JniHost host("com/example/Host");
    const HostCall refused[] = {
        {"rankingReportScore", "rankingReportScore", "(JI)V", {int32_t(43), int32_t(1)}},  // int where a long is due
        {"setWindowSize", "setWindowSize", "(FF)V", {320.0f}},                             // one argument short
        {"launchWebView", "launchWebView", "(Ljava/lang/String;)V", {int32_t(1)}},         // not a text
        {"odd", "odd", "(I)Z", {int32_t(1)}},                                              // unsupported signature
    };
    for (const HostCall& call : refused) {
        CapturedErrors errors;
        host.call(call);
        ASSERT_EQ(1u, errors.lines.size()) << call.signature;
        EXPECT_NE(std::string::npos, errors.lines[0].find(std::string("com/example/Host.") + call.javaMethod))
            << errors.lines[0];
    }
}

TEST(JniHostSignature, DropsAValidCallWithOneLineWhenNoVmIsLoaded) {
    jni::JniHost host;
    CapturedErrors errors;
    host.call(HostCall{"showReviewPopup", "showReviewPopup", "()V", {}});
    ASSERT_EQ(1u, errors.lines.size());
    EXPECT_NE(std::string::npos, errors.lines[0].find("no Java VM")) << errors.lines[0];
}

}  // namespace
