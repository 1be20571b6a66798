// The program's unattended picture: "--capture FILE.png" writes the whole main window once the first page is done.
//
// The option belongs to this desktop build, not to the handset's command
// line: it is taken out of the arguments before they are parsed. While it
// is set, message boxes are answered with their default button (and their
// text goes to standard error), so that nothing waits for a user; the
// window is written once the first page has loaded and the program has
// been idle for a moment, or when the time-out passes, and then the frame
// closes as its close box would. A handset whose screen is a window of its
// own is written as the user sees it stacked: the screen window above the
// main window.
//
// "--find TEXT" opens the "Search PDF" dialog once the presses are done and
// asks it for each text given, in order, each when the page has settled;
// the dialog's boxes are answered as every box is, and the dialog is closed
// before the picture, unless an answer ended it.
//
// "--press ACTIONS" (handset button actions, comma-separated) presses the
// skin's buttons of those actions one after the other once the page is
// done, each when the page has settled again; before the picture the run
// then writes what the user would read: the URL bar's address and the
// window's history, one line each, to standard output.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/framework.h"

namespace sk3 {

// The options of this desktop build.
struct CaptureOption {
    std::string path;            // --capture FILE.png
    uint32_t timeoutMs = 15000;  // --capture-timeout MS
    std::string handset;         // --handset NAME: the installed handset to start with
    std::vector<int> presses;    // --press ACTIONS
    bool pointer = false;        // --pointer: the presses drive the virtual pointer
    // --find TEXT, each one more "Find Next" of the "Search PDF" dialog after the presses.
    std::vector<std::string> finds;
    bool verbose = false;        // --verbose: the debug output also on the terminal
    bool help = false;           // --help or -h
    // The handset's own switches ("/name" or "-name") that name no option:
    // the start ignores them, the user hears of each.
    std::vector<std::string> unknownSwitches;
    // Not an option: how long past the time-out a run may stay inside one
    // step of the browser (a page whose work never lets the loop come round)
    // before it ends without a picture.
    uint32_t heldGraceMs = 15000;
};

// Takes "--capture FILE", "--capture-timeout MS", "--handset NAME", "--press ACTIONS",
// "--find TEXT", "--pointer", "--verbose" and "--help" out of the arguments (the rest kept in order).
// False when a value is missing or bad or a "--" option is unknown (the
// handset's own options begin with one "/" or "-"); `error` says which.
bool TakeCaptureOption(std::vector<std::string>& arguments, CaptureOption& option, std::string& error);

// Message boxes are answered with their default button while nobody can see
// them, and modal dialogs with their OK button; each one's text goes to
// standard error as one line.
void AnswerMessageBoxesOnTerminal();

// Whether a box of this style tells of a failure (its warning or stop icon)
// rather than informs or asks.
[[nodiscard]] bool BoxSaysSomethingFailed(uint32_t style);

// What "--help" prints: every option, the environment and where settings live.
[[nodiscard]] std::string UsageText();

// Drives one capture run inside the program's loop.
class CCaptureRun {
public:
    explicit CCaptureRun(CaptureOption option);
    ~CCaptureRun();
    CCaptureRun(const CCaptureRun&) = delete;
    CCaptureRun& operator=(const CCaptureRun&) = delete;

    // Once the frame exists: a timer on it keeps the idle checks coming.
    void Start(plat::ui::Window& frame);
    // Called when the loop is idle; writes and closes when it is time.
    void OnIdle(plat::ui::Window& frame);
    // Each message before it is dispatched: the check timer's own message runs
    // the idle check too, so that a loop whose timers are always due (a page
    // that never lets it idle) still settles or times out.
    void OnMessage(const plat::Message& message, plat::ui::Window& frame);
    [[nodiscard]] bool Done() const { return m_bDone; }
    [[nodiscard]] bool Succeeded() const { return m_bWritten && !m_bFailed; }

private:
    CaptureOption m_Option;
    uint32_t m_nStart = 0;
    uint32_t m_nSettleFrom = 0;
    size_t m_nPressed = 0;
    bool m_bPointerAsked = false;
    bool m_bFindAsked = false;
    size_t m_nFound = 0;  // the finds typed into the search dialog
    bool m_bSettling = false;
    bool m_bDone = false;
    bool m_bWritten = false;
    bool m_bFailed = false;  // the page was not shown as asked; said on standard error
    bool m_bWarned = false;  // a warning or error box was answered

    // The time-out is checked between the loop's messages; a step that never
    // returns is ended by this watch instead.
    void Watch();
    void StopWatch();
    std::mutex m_WatchMutex;
    std::condition_variable m_WatchWake;
    bool m_bWatchEnded = false;
    std::thread m_Watch;
};

}  // namespace sk3
