// The seam between the game and the host application: every bridge call arrives here as one
// description (native name, Java method, JNI signature, arguments), so the JNI host, the desktop
// host and the recording host of the tests all implement a single function.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// One argument of a host call: "I" int32, "J" int64, "F" float, "Ljava/lang/String;" UTF-8 text.
using HostArg = std::variant<int32_t, int64_t, float, std::string>;

struct HostCall {
    const char* nativeName;  // the bridge function, e.g. "showInterstitialAdWithCount"
    const char* javaMethod;  // the static Java method it calls, e.g. "showOptionalAd"
    const char* signature;   // its JNI signature, e.g. "(I)V"
    std::vector<HostArg> args;
};

class HostInterface {
public:
    virtual ~HostInterface() = default;
    // Delivers one fire-and-forget call; the game never learns whether it succeeded.
    virtual void call(const HostCall& call) = 0;
};

// The host that bridge calls go to (not owned); null drops them. Returns the previous host.
HostInterface* setHost(HostInterface* host);
HostInterface* getHost();

// Renders a call as one JSON object: {"call":"rankingReportScore","args":[43,1]} (strings as UTF-8,
// escaped; a frame number is prepended by callers that have one).
std::string hostCallArgsToJson(const HostCall& call);
// The text as a JSON string literal, quotes included: UTF-8 bytes pass through, quotes,
// backslashes and control characters are escaped.
std::string jsonQuoted(const std::string& text);
