// The host of the desktop program: stands in for the phone's host activity. Every call is
// written to standard error in one line and, when a host log is open, as one JSON object a line
// ({"frame":N,"call":"rankingReportScore","args":[43,1]}). The exit prompt (showExitAd) asks the
// program to end, and the share text of launchTwitterWithMessage goes to the clipboard when a
// window is open.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "app/HostInterface.h"

class DesktopHost : public HostInterface {
public:
    // `frameCounter` answers the frame number written with each call (0 when empty).
    explicit DesktopHost(std::function<unsigned()> frameCounter = {});
    ~DesktopHost() override;

    // Opens (truncating) the host log; false, with the reason in *error, when it cannot be created.
    bool openLog(const std::string& path, std::string* error = nullptr);
    // Closes the host log; false, with the reason in *error, when any line could not be written
    // (a full disk), true when none was open.
    bool closeLog(std::string* error = nullptr);
    // Standard error lines on or off (on by default).
    void setEchoToStandardError(bool echo) { echo_ = echo; }
    // Whether share texts are put on the clipboard (the program enables it with a window).
    void setClipboardEnabled(bool enabled) { clipboard_ = enabled; }

    void call(const HostCall& call) override;

    // True once the exit prompt has been asked for: the program ends after the current frame.
    bool isQuitRequested() const { return quitRequested_; }
    // The last text put on (or meant for) the clipboard.
    const std::string& getLastSharedText() const { return lastSharedText_; }

    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

private:
    std::function<unsigned()> frameCounter_;
    std::FILE* log_ = nullptr;
    int logError_ = 0;  // errno of the first failed write, 0 while all went through
    bool echo_ = true;
    bool clipboard_ = false;
    bool quitRequested_ = false;
    std::string lastSharedText_;
};

// One host-log line without its newline: {"frame":N,"call":...,"args":[...]}.
std::string hostLogLine(unsigned frame, const HostCall& call);
