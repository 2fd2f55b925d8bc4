// The host of the desktop program: stands in for the phone's host activity. Every call is
// written, when a host log is open, as one JSON object a line
// ({"frame":N,"call":"rankingReportScore","args":[43,1]}) and, when echoing is on (--verbose), to
// standard error. With a window the player sees an answer to each call a phone would answer on
// screen: the exit prompt (showExitAd) asks "Quit?", the leaderboard shows the local best runs,
// the maker's page and web views say they need the phone, and a share text goes to the clipboard
// with a toast saying so; advertising, analytics and the review prompt only go to the log.
// Without a window (headless runs, which have no player) the exit prompt ends the program at once.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "host/HostInterface.h"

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
    // Standard error lines on or off (off by default).
    void setEchoToStandardError(bool echo) { echo_ = echo; }
    // Whether calls are answered on screen (the program enables it with a window).
    void setInteractive(bool interactive) { interactive_ = interactive; }

    void call(const HostCall& call) override;

    // True once the exit prompt was answered with Yes (or, without a window, asked for): the
    // program ends after the current frame.
    bool isQuitRequested() const { return quitRequested_; }
    // The last text put on (or meant for) the clipboard.
    const std::string& getLastSharedText() const { return lastSharedText_; }

    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

private:
    std::function<unsigned()> frameCounter_;
    std::FILE* log_ = nullptr;
    int logError_ = 0;  // errno of the first failed write, 0 while all went through
    bool echo_ = false;
    bool interactive_ = false;
    bool quitRequested_ = false;
    std::string lastSharedText_;
};

// One host-log line without its newline: {"frame":N,"call":...,"args":[...]}.
std::string hostLogLine(unsigned frame, const HostCall& call);
