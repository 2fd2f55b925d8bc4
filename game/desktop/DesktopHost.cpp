/*
 * Writes each bridge call as one line to standard error and to the open log, then carries out the
 * few calls that mean something on a desktop. Calls that need a window go to DesktopOverlays when
 * the host is interactive; otherwise only the quit request and the shared text are recorded.
 */
#include "desktop/DesktopHost.h"

#include <engine/Platform.h>

#include <cerrno>
#include <cstring>

#include "desktop/DesktopOverlays.h"

std::string hostLogLine(unsigned frame, const HostCall& call) {
    // hostCallArgsToJson gives {"call":...}; the frame goes first.
    std::string body = hostCallArgsToJson(call);
    // Dropping the body's opening brace joins the two parts: frame 7 and {"call":"x","args":[]}
    // give {"frame":7,"call":"x","args":[]}.
    return "{\"frame\":" + std::to_string(frame) + "," + body.substr(1);
}

DesktopHost::DesktopHost(std::function<unsigned()> frameCounter) : frameCounter_(std::move(frameCounter)) {}

DesktopHost::~DesktopHost() {
    if (log_) std::fclose(log_);
}

bool DesktopHost::openLog(const std::string& path, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    // The former log is closed only once the new one is open, so a failed open leaves it in use.
    if (log_) std::fclose(log_);
    log_ = file;
    logError_ = 0;
    return true;
}

bool DesktopHost::closeLog(std::string* error) {
    if (!log_) return true;
    // fclose writes out what is still buffered and can fail too, but an earlier write error is
    // kept as the reason.
    if (std::fclose(log_) != 0 && logError_ == 0) logError_ = errno;
    log_ = nullptr;
    if (logError_ == 0) return true;
    if (error) *error = std::strerror(logError_);
    return false;
}

void DesktopHost::call(const HostCall& call) {
    const unsigned frame = frameCounter_ ? frameCounter_() : 0;
    const std::string line = hostLogLine(frame, call);
    if (echo_) std::fprintf(stderr, "host: %s\n", line.c_str());
    if (log_) {
        // Flushed per line so the log is whole even when the program is killed mid-run.
        if ((std::fprintf(log_, "%s\n", line.c_str()) < 0 || std::fflush(log_) != 0) && logError_ == 0)
            logError_ = errno;
    }
    const std::string name = call.nativeName;
    if (name == "showExitAd") {
        // Without a prompt to answer, the quit is requested at once. The callback holds `this`, so
        // the host must outlive the prompt.
        if (!interactive_ || !DesktopOverlays::showQuitPrompt([this]() { quitRequested_ = true; }))
            quitRequested_ = true;
    } else if (!interactive_) {
        if (name == "launchTwitterWithMessage" && !call.args.empty()) {
            if (const auto* text = std::get_if<std::string>(&call.args[0])) lastSharedText_ = *text;
        }
    } else if (name == "rankingShowLeaderBoard") {
        DesktopOverlays::showRanking();
    } else if (name == "launchWebView" || name == "addWebViewJNI") {
        DesktopOverlays::showNeedsPhone();
    } else if (name == "launchTwitterWithMessage" && !call.args.empty()) {
        // A first argument that is not a string gives null, and the call then has no effect beyond
        // its log line.
        if (const auto* text = std::get_if<std::string>(&call.args[0])) {
            lastSharedText_ = *text;
            DesktopOverlays::showToast(engine::setClipboardText(*text) ? "Share text copied to the clipboard"
                                                                       : "Could not copy the share text");
        }
    }
}
