/*
 * Turns bridge functions into HostCalls and passes them, on the calling thread, to the host held
 * in one process-wide pointer. The exported functions keep no state of their own: they convert
 * their arguments to the HostArg types the signature names and go through send, which drops the
 * call when no host is set. Nothing is queued, so setHost has to run before the first call that is
 * meant to arrive. The JSON helpers stand apart from that path and only turn a HostCall into text.
 */
#include "host/platform_bridge.h"

#include "host/HostInterface.h"

#include <cstdio>
#include <utility>

namespace {

// A plain pointer without a lock, so setHost must not run while another thread is sending. The
// host has to stay alive for as long as it is set here.
HostInterface* g_host = nullptr;

// A null C string reaches the host as empty text rather than crashing the conversion.
std::string text(const char* s) { return s ? std::string(s) : std::string(); }

// The compiler cannot check the signature text against the list, so the order and types of args
// must be matched to it by hand. The three strings travel as bare pointers, which a host may keep
// beyond the call; the literals passed below live long enough for that.
void send(const char* nativeName, const char* javaMethod, const char* signature, std::vector<HostArg> args = {}) {
    if (!g_host) return;
    g_host->call(HostCall{nativeName, javaMethod, signature, std::move(args)});
}

}  // namespace

// Handing back the old host lets a caller put it back later; neither host is deleted.
HostInterface* setHost(HostInterface* host) { return std::exchange(g_host, host); }
HostInterface* getHost() { return g_host; }

std::string jsonQuoted(const std::string& text) {
    std::string out = "\"";
    // Read as unsigned so that bytes from 0x80 up stay large; as negative chars they would pass
    // the c < 0x20 test and be escaped as control characters.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);  // UTF-8 bytes pass through unchanged
                }
        }
    }
    return out + "\"";
}

std::string hostCallArgsToJson(const HostCall& call) {
    std::string out = "{\"call\":" + jsonQuoted(call.nativeName);
    out += ",\"args\":[";
    for (size_t i = 0; i < call.args.size(); ++i) {
        // No comma goes before the first argument, so an empty list renders as "args":[].
        if (i) out += ',';
        const HostArg& a = call.args[i];
        if (auto* v32 = std::get_if<int32_t>(&a)) {
            out += std::to_string(*v32);
        } else if (auto* v64 = std::get_if<int64_t>(&a)) {
            out += std::to_string(*v64);
        } else if (auto* f = std::get_if<float>(&a)) {
            char buf[32];
            // Nine significant digits are enough to read a finite float back unchanged: 0.1f
            // prints as 0.100000001 and 1.0f as plain 1.
            std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(*f));
            out += buf;
        } else {
            out += jsonQuoted(std::get<std::string>(a));
        }
    }
    out += "]}";
    return out;
}

extern "C" {

void setWindowSize(float width, float height) { send("setWindowSize", "setWindowSize", "(FF)V", {width, height}); }
void onSceneEnter(int screen) { send("onSceneEnter", "onSceneEnter", "(I)V", {int32_t(screen)}); }
void rankingShowLeaderBoard(int board) {
    send("rankingShowLeaderBoard", "rankingShowLeaderBoard", "(I)V", {int32_t(board)});
}
// The casts choose the HostArg alternative behind each signature letter, since long long and
// int64_t may be distinct types of the same width. Here the score comes first, whereas
// launchTwitter puts the stage first.
void rankingReportScore(long long score, int stage) {
    send("rankingReportScore", "rankingReportScore", "(JI)V", {int64_t(score), int32_t(stage)});
}
void launchWebView(const char* page) { send("launchWebView", "launchWebView", "(Ljava/lang/String;)V", {text(page)}); }
void launchTwitterWithMessage(const char* message) {
    send("launchTwitterWithMessage", "launchTwitterWithMessage", "(Ljava/lang/String;)V", {text(message)});
}
void showReviewPopup() { send("showReviewPopup", "showReviewPopup", "()V"); }
void reportFlurryWithGameCount(int count) {
    send("reportFlurryWithGameCount", "reportFlurryWithGameCount", "(I)V", {int32_t(count)});
}
void reportFlurryWithEvent(const char* name) {
    send("reportFlurryWithEvent", "reportFlurryWithEvent", "(Ljava/lang/String;)V", {text(name)});
}
// The native and Java names differ here, as they do for showInterstitialAdEveryTime and the two
// WebViewJNI functions. The JSON text shows the native name, while the JNI host looks up the Java
// one, so they cannot be swapped.
void showInterstitialAdWithCount(int count) {
    send("showInterstitialAdWithCount", "showOptionalAd", "(I)V", {int32_t(count)});
}
void showInterstitialAdEveryTime() { send("showInterstitialAdEveryTime", "showOptionalAdRank", "()V"); }
void showExitAd() { send("showExitAd", "showExitAd", "()V"); }
void showWallAd() { send("showWallAd", "showWallAd", "()V"); }
void addWebViewJNI(const char* page) { send("addWebViewJNI", "addWebView", "(Ljava/lang/String;)V", {text(page)}); }
void closeWebViewJNI() { send("closeWebViewJNI", "closeWebView", "()V"); }
void launchTwitter(int stage, long long score, const char* message) {
    send("launchTwitter", "launchTwitter", "(IJLjava/lang/String;)V", {int32_t(stage), int64_t(score), text(message)});
}
void launchTwitterWithImage(const char* message, const char* imagePath) {
    send("launchTwitterWithImage", "launchTwitterWithImage", "(Ljava/lang/String;Ljava/lang/String;)V",
         {text(message), text(imagePath)});
}
void showFelloLocalNotification(const char* message, int seconds, const char* key) {
    send("showFelloLocalNotification", "showFelloLocalNotification", "(Ljava/lang/String;ILjava/lang/String;)V",
         {text(message), int32_t(seconds), text(key)});
}
void cancelFelloLocalNotification(const char* key) {
    send("cancelFelloLocalNotification", "cancelFelloLocalNotification", "(Ljava/lang/String;)V", {text(key)});
}
bool getIsNeedToDisplay() { return true; }

}  // extern "C"
