// kernelhost: loads a kernel, directly or through the control, and reports what it does.
//
//   kernelhost KERNEL [--id N] [--direct] [--url URL] [--run-ms N | --run-frames N]
//              [--until-slot K] [--keys CODES] [--size WxH] [--zoom INDEX]
//              [--capture FILE.png [--capture-timeout MS]] [--dump-layout FILE] [--handset NAME]
//              [--browsing-mode N] [--pref NAME=VALUE]... [--tables on|off|fold] [--scripts on|off] [--cycles N]
//              [--hosts-file PATH] [--open-saved FILE] [--save-page FILE] [--download-to DIR]
//              [--read-mail SERVER]
//
// Every line it prints on stdout is one fact a test can match: "version N"
// after loading, "slot K NAME ARGS..." for each callback of the kernel,
// "result NAME CODE" for each call that returns a code; reasons for failures
// go to stderr. Every option is checked before anything is loaded (--help
// lists them). The exit status is 0 when the browser started and ended every
// time, 1 when it did not, 2 for a bad command line; a page whose load failed
// is told on stderr and leaves it at 0 (docs/kernelhost.md says why).
#include "capture.h"
#include "chooser.h"
#include "control_host.h"
#include "load_log.h"
#include "user.h"
#include "common/kernel_abi.h"
#include "common/kernel_exports.h"
#include "app/shell/skin.h"
#include "common/handset_defaults.h"
#include "common/operator_style_sheet.h"
#include "control/export_table.h"
#include "platform/com/bstr.h"
#include "platform/loop/display.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/sound/audio_output.h"
#include "platform/sys/codepage.h"
#include "platform/sys/library.h"
#include "platform/sys/path.h"
#include "platform/sys/time.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

// The main program's default zoom rate: index 3, 100 %.
constexpr int kDefaultZoom = 3;

struct Options {
    std::string kernel;
    std::optional<int32_t> id;
    bool direct = false;
    std::vector<std::string> urls;
    int runMs = 0;
    // --run-frames: instead of a time, the frames of sound the output plays;
    // a loaded machine slows the output and the page alike, not the clock.
    int runFrames = 0;
    std::optional<int> untilSlot;
    std::vector<int32_t> keys;
    // --then: groups of keys, each sent once what the one before started is done.
    std::vector<std::vector<int32_t>> laterKeys;
    int width = 240;
    int height = 320;
    int zoom = kDefaultZoom;
    // --browsing-mode: the mode the browser and its window show pages in, -1 the kernel's own.
    int browsingMode = -1;
    std::string capture;
    // Without --run-ms a capture waits until the page is done, at most this long.
    bool runMsGiven = false;
    bool fixedRun() const { return runMsGiven || runFrames > 0; }
    int captureTimeoutMs = 15000;
    std::string dumpLayout;
    std::string handset;
    std::vector<std::string> prefs;
    int cycles = 1;
    std::string hostsFile;
    // --scripts: the Use script setting (1 on, 0 off); the kernel's own when not given.
    std::optional<int32_t> useScript;
    // --answer: what a message box asking yes or no gets (0 the first answer, OK).
    int answer = 0;
    // --drag: the pointer pressed at the first point, moved to the second, released there.
    std::vector<int32_t> drag;
    // --hold: a pointer press at X,Y never released before the capture.
    std::vector<int32_t> hold;
    // --pointer: the virtual pointer switched on once the browser has started.
    bool pointer = false;
    // --open-saved: a saved page shown before the URLs; --save-page: the shown page saved at the end.
    std::string openSaved;
    std::string savePage;
    // --download-to: the folder a download is saved in, under the name the kernel proposes.
    std::string downloadTo;
    // --read-mail: the mail gateway whose box the kernel's mail agent reads.
    std::string readMail;
    // --choose-file: what a file chooser the kernel opens is answered with; empty cancels it.
    std::string chooseFile;
    // --login: USER:PASSWORD, what every login the kernel asks for is answered with.
    std::string login;
    bool help = false;
};

constexpr char kUsage[] =
    "usage: kernelhost KERNEL [--id N] [--direct] [--url URL]... [--run-ms N] [--run-frames N]\n"
    "                  [--until-slot K] [--keys CODES] [--size WxH] [--zoom INDEX] [--capture FILE.png]\n"
    "                  [--capture-timeout MS] [--dump-layout FILE] [--handset NAME] [--pref NAME=VALUE]...\n"
    "                  [--browsing-mode N] [--tables on|off|fold] [--scripts on|off] [--cycles N] [--hosts-file PATH]\n"
    "                  [--then CODES]... [--answer yes|no] [--drag X1,Y1,X2,Y2] [--hold X,Y] [--pointer]\n"
    "                  [--frames-inline] [--open-saved FILE] [--save-page FILE] [--download-to DIR]\n"
    "                  [--read-mail SERVER] [--choose-file PATH] [--login USER:PASSWORD]\n";

constexpr char kHelp[] =
    "Loads a browser kernel (a name such as nexasim_0901.dll, or a path), starts a browser in a\n"
    "headless window, runs it and ends it, printing every callback or event as one line.\n"
    "\n"
    "  KERNEL              the kernel library to load\n"
    "  --id N              the version id to load it as (default: the kernel's own)\n"
    "  --direct            load the kernel itself instead of through the control beside this program\n"
    "  --url URL           open URL after the start (several only with --direct, one after another)\n"
    "  --run-ms N          run the message loop N ms after the start (and after each page but the last)\n"
    "  --run-frames N      instead of --run-ms, run the loop until the sound output has played N\n"
    "                      more frames (--direct only), at most --capture-timeout ms each time\n"
    "  --until-slot K      stop running at the first call of callback slot K (0 to 47)\n"
    "  --keys CODES        send handset key codes, comma-separated numbers, after the pages; each\n"
    "                      key is released (a key-up) before the next is sent\n"
    "  --then CODES        after the keys (and what they started) are done, send these (--direct\n"
    "                      only); back and forward stand for the handset's keys 20 and 21\n"
    "  --size WxH          the browser window's size in pixels (default 240x320)\n"
    "  --zoom INDEX        the zoom rate, 0 to 6 for 800% to 25% (default 3, 100%)\n"
    "  --capture FILE.png  write the kernel window as a PNG before the end (--direct only); without\n"
    "                      --run-ms, once the page (and what the keys started) is done\n"
    "  --capture-timeout MS  how long a capture waits for the page (default 15000); a page not\n"
    "                      done by then is written as it is and the exit status is 1\n"
    "  --dump-layout FILE  write the shown page's layout tree as text, an element's tag and boxes a\n"
    "                      line, where --capture writes its picture (--direct only)\n"
    "  --drag X1,Y1,X2,Y2  after the keys, press the pointer at X1,Y1 of the window, move it to\n"
    "                      X2,Y2 and release it there, as the user's pointer would (--direct only)\n"
    "  --hold X,Y          after the keys (and --drag), press the pointer at X,Y of the window and\n"
    "                      keep it down through the capture, to show a pressed look (--direct only)\n"
    "  --pointer           switch the virtual pointer on once the browser has started (--direct\n"
    "                      only): the arrow keys move it and the select key clicks where it is\n"
    "  --browsing-mode N   show pages in browsing mode N once the browser has started (--direct\n"
    "                      only; kernels that have the modes): 0 as a full browser, 1 compact with\n"
    "                      images as text, 2 compact and automatic, 3 compact with images\n"
    "  --frames-inline     show a frameset's frames as inline frames in a table of the page (the\n"
    "                      preference EnableFrameSet=2)\n"
    "  --handset NAME      the font sizes of this installed handset (default: the handset whose\n"
    "                      kernel is KERNEL, as the simulator gives them)\n"
    "  --pref NAME=VALUE   set a preference before the start (a number or a text), after the\n"
    "                      handset's font sizes (with --direct also the default style sheet)\n"
    "  --tables on|off|fold  how pages show tables (the preference DisplayTable 1, 0 or 2): as\n"
    "                      tables (default), not at all, or as tables whose columns fold onto\n"
    "                      several lines when they do not fit the screen\n"
    "  --scripts on|off    whether pages run scripts, as the main program's setting UseScript\n"
    "                      (default on); off shows pages as without scripts\n"
    "  --cycles N          start and end the browser N times in a row (--direct only)\n"
    "  --hosts-file PATH   look host names up in this hosts file before DNS (--direct only), as the\n"
    "                      main program does when its setting UseHostsFile is on\n"
    "  --answer yes|no     answer every message box that asks yes or no (such as whether a form\n"
    "                      is sent by POST again) with yes or no (default: OK, the first answer)\n"
    "  --open-saved FILE   show the saved page of FILE after the start, before any --url, without\n"
    "                      asking the network for it or its pictures (--direct only)\n"
    "  --save-page FILE    save the shown page with its pictures and sheets to FILE before the\n"
    "                      end, after the keys and before --capture (--direct only)\n"
    "  --download-to DIR   save every download the kernel offers in DIR under the name it proposes\n"
    "                      (by default a download is declined)\n"
    "  --read-mail SERVER  read the mail box of the mail gateway SERVER (http://HOST:PORT/) through\n"
    "                      the kernel's mail agent after the pages, and show its first mail in the\n"
    "                      HTML-mail viewer (--direct only); a capture waits for the viewer\n"
    "  --choose-file PATH  answer every file chooser the kernel opens (a file field's, at the select\n"
    "                      key or its button) with the file PATH (by default a chooser is cancelled)\n"
    "  --login USER:PASSWORD  answer every login the kernel asks for (a server's HTTP\n"
    "                      authentication) with OK, the user USER and the password PASSWORD (the\n"
    "                      user ends at the first colon); by default OK with both fields empty\n"
    "  --help              print this text\n";

int Usage(const char* why)
{
    std::fprintf(stderr, "kernelhost: %s\n%s", why, kUsage);
    return 2;
}

bool ParseInt(std::string_view text, int& out)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

bool ParseSize(std::string_view text, int& width, int& height)
{
    const auto x = text.find('x');
    return x != std::string_view::npos && ParseInt(text.substr(0, x), width) && ParseInt(text.substr(x + 1), height) &&
           width > 0 && height > 0;
}

// The answers of a message box the kernel reads (its yes and no buttons).
constexpr int kAnswerYes = 2, kAnswerNo = 3;

// The handset's back and forward keys, which --then also takes by name: as
// the user's keys, they first end a frame's alone view, where the control's
// history step would leave it.
constexpr int32_t kKeyBack = 20, kKeyForward = 21;

// Comma-separated numbers, none of them empty (with `steps`, also back and forward).
bool ParseKeys(std::string_view text, std::vector<int32_t>& keys, bool steps = false)
{
    for (;;) {
        const auto comma = text.find(',');
        int code = 0;
        const std::string_view word = text.substr(0, comma);
        if (steps && (word == "back" || word == "forward"))
            code = word == "back" ? kKeyBack : kKeyForward;
        else if (!ParseInt(word, code))
            return false;
        keys.push_back(code);
        if (comma == std::string_view::npos)
            return true;
        text.remove_prefix(comma + 1);
    }
}

// Returns an error text, or empty when the command line is good.
std::string Parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        int n = 0;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--direct") {
            o.direct = true;
        } else if (a == "--id") {
            if (!value(v) || !ParseInt(v, n))
                return "--id takes a number";
            o.id = n;
        } else if (a == "--url") {
            if (!value(v))
                return "--url takes a URL";
            o.urls.push_back(v);
        } else if (a == "--run-ms") {
            if (!value(v) || !ParseInt(v, n) || n < 0)
                return "--run-ms takes a number of milliseconds";
            o.runMs = n;
            o.runMsGiven = true;
        } else if (a == "--run-frames") {
            if (!value(v) || !ParseInt(v, n) || n < 1)
                return "--run-frames takes a number of frames, at least 1";
            o.runFrames = n;
        } else if (a == "--until-slot") {
            if (!value(v) || !ParseInt(v, n) || n < 0 || n >= kCallbackSlotCount)
                return "--until-slot takes a slot number from 0 to 47";
            o.untilSlot = n;
        } else if (a == "--keys") {
            if (!value(v) || !ParseKeys(v, o.keys))
                return "--keys takes key codes, numbers separated by commas";
        } else if (a == "--then") {
            o.laterKeys.emplace_back();
            if (!value(v) || !ParseKeys(v, o.laterKeys.back(), true))
                return "--then takes key codes, back or forward, separated by commas";
        } else if (a == "--size") {
            if (!value(v) || !ParseSize(v, o.width, o.height))
                return "--size takes WxH, two numbers of at least 1";
        } else if (a == "--zoom") {
            if (!value(v) || !ParseInt(v, n) || n < 0 || n > 6)
                return "--zoom takes an index from 0 (800%) to 6 (25%)";
            o.zoom = n;
        } else if (a == "--capture") {
            if (!value(o.capture))
                return "--capture takes a file name";
        } else if (a == "--dump-layout") {
            if (!value(o.dumpLayout))
                return "--dump-layout takes a file name";
        } else if (a == "--capture-timeout") {
            if (!value(v) || !ParseInt(v, n) || n < 1)
                return "--capture-timeout takes a number of milliseconds of at least 1";
            o.captureTimeoutMs = n;
        } else if (a == "--handset") {
            if (!value(o.handset) || o.handset.empty())
                return "--handset takes the name of an installed handset";
        } else if (a == "--download-to") {
            if (!value(o.downloadTo) || o.downloadTo.empty())
                return "--download-to takes a folder";
        } else if (a == "--read-mail") {
            if (!value(o.readMail) || o.readMail.empty())
                return "--read-mail takes the mail gateway's address";
        } else if (a == "--hosts-file") {
            if (!value(o.hostsFile) || o.hostsFile.empty())
                return "--hosts-file takes a file name";
        } else if (a == "--pref") {
            if (!value(v) || v.find('=') == std::string::npos)
                return "--pref takes NAME=VALUE";
            o.prefs.push_back(v);
        } else if (a == "--drag") {
            o.drag.clear();
            if (!value(v) || !ParseKeys(v, o.drag) || o.drag.size() != 4)
                return "--drag takes X1,Y1,X2,Y2, four numbers";
        } else if (a == "--hold") {
            o.hold.clear();
            if (!value(v) || !ParseKeys(v, o.hold) || o.hold.size() != 2)
                return "--hold takes X,Y, two numbers";
        } else if (a == "--pointer") {
            o.pointer = true;
        } else if (a == "--browsing-mode") {
            if (!value(v) || v.size() != 1 || v[0] < '0' || v[0] > '3')
                return "--browsing-mode takes 0, 1, 2 or 3";
            o.browsingMode = v[0] - '0';
        } else if (a == "--frames-inline") {
            o.prefs.emplace_back("EnableFrameSet=2");
        } else if (a == "--tables") {
            if (!value(v) || (v != "on" && v != "off" && v != "fold"))
                return "--tables takes on, off or fold";
            o.prefs.push_back(std::string("DisplayTable=") + (v == "off" ? "0" : v == "on" ? "1" : "2"));
        } else if (a == "--scripts") {
            if (!value(v) || (v != "on" && v != "off"))
                return "--scripts takes on or off";
            o.useScript = v == "on" ? 1 : 0;
        } else if (a == "--answer") {
            if (!value(v) || (v != "yes" && v != "no"))
                return "--answer takes yes or no";
            o.answer = v == "yes" ? kAnswerYes : kAnswerNo;
        } else if (a == "--open-saved") {
            if (!value(o.openSaved))
                return "--open-saved takes a file name";
        } else if (a == "--save-page") {
            if (!value(o.savePage))
                return "--save-page takes a file name";
        } else if (a == "--choose-file") {
            if (!value(o.chooseFile) || o.chooseFile.empty())
                return "--choose-file takes a file name";
        } else if (a == "--login") {
            if (!value(o.login) || o.login.find(':') == std::string::npos)
                return "--login takes USER:PASSWORD";
        } else if (a == "--cycles") {
            if (!value(v) || !ParseInt(v, n) || n < 1)
                return "--cycles takes a number of at least 1";
            o.cycles = n;
        } else if (!a.empty() && a[0] == '-') {
            return "unknown option " + std::string(a);
        } else if (o.kernel.empty()) {
            o.kernel = a;
        } else {
            return "more than one kernel named";
        }
    }
    if (o.help)
        return {};
    if (o.kernel.empty())
        return "no kernel named";
    if (!o.direct && (o.urls.size() > 1 || o.cycles != 1 || !o.capture.empty() || !o.dumpLayout.empty()))
        return "several --url, --cycles, --capture and --dump-layout need --direct";
    if (o.runMsGiven && o.runFrames > 0)
        return "--run-ms and --run-frames exclude each other";
    if (!o.direct && o.runFrames > 0)
        return "--run-frames needs --direct";
    if (!o.direct && !o.hostsFile.empty())
        return "--hosts-file needs --direct";
    if (!o.direct && !o.hold.empty())
        return "--hold needs --direct";
    if (!o.direct && o.browsingMode >= 0)
        return "--browsing-mode needs --direct";
    if (!o.direct && o.pointer)
        return "--pointer needs --direct";
    if (!o.direct && !o.drag.empty())
        return "--drag needs --direct";
    if (!o.direct && !o.laterKeys.empty())
        return "--then needs --direct";
    if (!o.direct && !o.readMail.empty())
        return "--read-mail needs --direct";
    if (!o.direct && (!o.openSaved.empty() || !o.savePage.empty()))
        return "--open-saved and --save-page need --direct";
    return {};
}

// ---- The callback table that reports every call ----------------------------------------

std::optional<int> gUntilSlot;
bool gUntilSlotSeen = false;

// Texts are CP932, except the UTF-8 text of slot 47.
bool gTextIsUtf8 = false;

void PrintArg(const char* text)
{
    if (gTextIsUtf8)
        std::printf(" \"%s\"", text ? text : "");
    else
        std::printf(" \"%s\"", text ? plat::AnsiToUtf8Lossy(text).c_str() : "");
}
void PrintArg(int32_t value) { std::printf(" %d", value); }
void PrintArg(int32_t* out) { std::printf(" %s", out ? "&int" : "null"); }
void PrintArg(TAbiBstr* out) { std::printf(" %s", out ? "&bstr" : "null"); }

// The page's load as the kernel reports it (slot 9: 0 started, else ended).
struct PageState {
    bool loading = false;
    bool doneSinceRequest = false;
    uint32_t changedAt = 0;
};
PageState gPage;

// Internal error 42 of a browser error (slot 10, type 2): the page was over
// the page-size limit and was cut there.
constexpr int32_t kErrorKind_Notice = 2;
constexpr int32_t kInternalError_TotalSizeOver = 42;
bool gPageCut = false;

template <typename... Args>
void NoteProgress(int, Args...)
{
}
void NoteProgress(int slot, int32_t type, int32_t id, const char*)
{
    if (slot != 10 || type != kErrorKind_Notice || id != kInternalError_TotalSizeOver || gPageCut)
        return;
    gPageCut = true;
    std::fprintf(stderr, "kernelhost: the page is larger than the page-size limit and was cut there "
                         "(Size of this page is not supported.)\n");
}
// A page's log (slot 26): each that says its contents could not be loaded
// whole is told, the page drawn as far as it came.
void NoteProgress(int slot, const char*, const char* text)
{
    if (slot == 26 && text)
        (void)kernelhost::NoteLoadLog(text);
}
void NoteProgress(int slot, int32_t state)
{
    if (slot != 9)
        return;
    gPage.loading = state == 0;
    if (state != 0)
        gPage.doneSinceRequest = true;
    gPage.changedAt = plat::TickCount();
}

// --answer: the answer a message box asking yes or no gets; 0 the first (OK).
int gBoxAnswer = 0;

// --download-to: the folder downloads go to; empty declines them.
std::string gDownloadTo;

template <typename... Args>
int32_t Answer(int, Args...)
{
    return 0;
}
int32_t Answer(int slot, const char* name, TAbiBstr* path)
{
    if (slot != 19 || gDownloadTo.empty() || !path)
        return 0;
    const std::string full = gDownloadTo + "/" + (name && name[0] ? name : "download");
    *path = plat::BstrAlloc(std::u16string(full.begin(), full.end()));
    return 0;
}
int32_t Answer(int slot, TAbiBstr* user, TAbiBstr* password)
{
    if (slot == 17)
        kernelhost::AnswerLogin(user, password);
    return 0;
}
int32_t Answer(int slot, const char*, const char*, int32_t flags)
{
    const int32_t buttons = flags & 0xFF;
    return slot == 0 && (buttons == 4 || buttons == 8) ? gBoxAnswer : 0;
}

template <typename... Args>
int32_t Report(int slot, const char* name, Args... args)
{
    NoteProgress(slot, args...);
    std::printf("slot %d %s", slot, name);
    gTextIsUtf8 = slot == 47;
    (PrintArg(args), ...);
    gTextIsUtf8 = false;
    std::printf("\n");
    std::fflush(stdout);
    if (gUntilSlot && *gUntilSlot == slot)
        gUntilSlotSeen = true;
    // Every question gets the first answer (OK, accept, no text), but the yes or no --answer gives.
    return Answer(slot, args...);
}

#define KERNELHOST_SLOT(index, name) \
    procs.name = [](TCallbackUser, auto... args) -> int32_t { return Report(index, #name, args...); };

TCallbackProcs ReportingCallbacks()
{
    TCallbackProcs procs{};
    KERNELHOST_SLOT(0, NotifyShowMessageBox)
    KERNELHOST_SLOT(1, NotifyJavaScriptConfirm)
    KERNELHOST_SLOT(2, NotifyJavaScriptAlert)
    KERNELHOST_SLOT(3, NotifyJavaScriptPrompt)
    KERNELHOST_SLOT(4, NotifyCookieRecieveConfirm)
    KERNELHOST_SLOT(5, NotifyKeyIndicatorUpdate)
    KERNELHOST_SLOT(6, NotifyCurrentURL)
    KERNELHOST_SLOT(7, NotifyPageTitle)
    KERNELHOST_SLOT(8, NotifyAddHTTPLog)
    KERNELHOST_SLOT(9, NotifyContentsProgressState)
    KERNELHOST_SLOT(10, NotifyBrowserError)
    KERNELHOST_SLOT(11, NotifySSLState)
    KERNELHOST_SLOT(12, NotifyTelTo)
    KERNELHOST_SLOT(13, NotifyMailTo)
    KERNELHOST_SLOT(14, NotifyAdjustCommOverloadEnd)
    KERNELHOST_SLOT(15, NotifyServerCertificationConfirm)
    KERNELHOST_SLOT(16, NotifyCaptureFinished)
    KERNELHOST_SLOT(17, NotifyHTTPAuthentication)
    KERNELHOST_SLOT(18, NotifySetSoftkeyCaption)
    KERNELHOST_SLOT(19, NotifyFileDownload)
    KERNELHOST_SLOT(20, NotifyFileDownloadStatus)
    KERNELHOST_SLOT(21, NotifyFileDownloadEnd)
    KERNELHOST_SLOT(22, NXHTMLExt_NotifyCurrentFocusedControl)
    KERNELHOST_SLOT(23, NXHTMLExt_NotifyVibrateMode)
    KERNELHOST_SLOT(24, NXHTMLExt_NotifyNxStyleState)
    KERNELHOST_SLOT(25, NXHTMLExt_NotifyAnchorEvent)
    KERNELHOST_SLOT(26, NXHTMLExt_NotifyAddLog)
    KERNELHOST_SLOT(27, NXHTMLExt_NotifyStartFlashInputText)
    KERNELHOST_SLOT(28, NXHTMLExt_NotifyFlashError)
    KERNELHOST_SLOT(29, NXHTMLExt_NotifyAddNewWindow)
    KERNELHOST_SLOT(30, NXHTMLExt_NotifyDeleteWindow)
    KERNELHOST_SLOT(31, NXHTMLExt_NotifyChangeActiveWindow)
    KERNELHOST_SLOT(32, NXHTMLExt_NotifyWindowCountOver)
    KERNELHOST_SLOT(33, NXHTMLExt_NotifyWindowClose)
    KERNELHOST_SLOT(34, NXHTMLExt_NotifyWindowURL)
    KERNELHOST_SLOT(35, NXHTMLExt_NotifyWindowReplace)
    KERNELHOST_SLOT(36, PDF_NotifySearchResult)
    KERNELHOST_SLOT(37, PDF_NotifyDispStateChanged)
    KERNELHOST_SLOT(38, PDF_NotifyDataStateChanged)
    KERNELHOST_SLOT(39, PDF_NotifyNeedSearch)
    KERNELHOST_SLOT(40, PDF_NotifyPDFPassword)
    KERNELHOST_SLOT(41, PDF_NotifySplashDisplayed)
    KERNELHOST_SLOT(42, PDF_NotifyGetTemporaryPath)
    KERNELHOST_SLOT(43, PDF_NotifyLoadLocalDDF)
    KERNELHOST_SLOT(44, NXHTMLExt_NotifyFeedbackKeyEvent)
    KERNELHOST_SLOT(45, NXHTMLExt_NotifyDefaultWindow)
    KERNELHOST_SLOT(46, NXHTMLExt_NotifyBrowserCordinate)
    KERNELHOST_SLOT(47, NXHTMLExt_NotifyStartFlashInputTextUTF8)
    return procs;
}
#undef KERNELHOST_SLOT

// A command-line text (UTF-8) as the kernel takes it (CP932), converted as
// the control converts its texts; a text that does not convert goes as it is.
std::string KernelText(const std::string& utf8)
{
    if (auto ansi = plat::Utf8ToAnsi(utf8))
        return *ansi;
    return utf8;
}

// ---- The kernel's exports ---------------------------------------------------------------

struct Kernel {
#define KERNELHOST_EXPORT_MEMBER(name, result, params, args) TKernelExport_##name name = nullptr;
    SK3ATX_KERNEL_EXPORTS(KERNELHOST_EXPORT_MEMBER)
#undef KERNELHOST_EXPORT_MEMBER
};

// Resolves every export by its name. A build has only the exports of its
// generation: the ones the control requires of this version are reported
// when missing, the others stay null.
bool Resolve(const plat::Library& library, int32_t version, Kernel& k)
{
    bool all = true;
#define KERNELHOST_EXPORT_RESOLVE(name, result, params, args)                                    \
    k.name = library.function<TKernelExport_##name>(#name);                                \
    if (!k.name && sk3atx::ExportRequired(sk3atx::KX_##name, version)) {                   \
        std::fprintf(stderr, "kernelhost: %s has no %s\n", library.path().c_str(), #name); \
        all = false;                                                                       \
    }
    SK3ATX_KERNEL_EXPORTS(KERNELHOST_EXPORT_RESOLVE)
#undef KERNELHOST_EXPORT_RESOLVE
    return all;
}

// --dump-layout FILE: the kernel's layout dump of the shown page, written to
// the file; false (said on stderr) when the kernel has none or it cannot be written.
bool DumpLayout(const plat::Library& library, const std::string& path)
{
    using DumpProc = int32_t (*)(char* out, int32_t size);
    const auto dump = reinterpret_cast<DumpProc>(library.symbol("sk3atxDebugDumpLayout"));
    if (!dump) {
        std::fprintf(stderr, "kernelhost: %s cannot dump its layout\n", library.path().c_str());
        return false;
    }
    std::string text(size_t(dump(nullptr, 0)) + 1, '\0');
    text.resize(size_t(dump(text.data(), int32_t(text.size()))));
    std::ofstream file(path, std::ios::binary);
    file << text;
    if (!file) {
        std::fprintf(stderr, "kernelhost: cannot write the layout to %s\n", path.c_str());
        return false;
    }
    return true;
}

// --open-saved and --save-page: the kernel's saved-page file procedures by
// name; false (said on stderr) when it has none or the page is refused.
// The browser's default mode and its window's, through the exports of a
// kernel that has browsing modes (the kernel's browser and active window are 0).
bool SetBrowsingMode(const plat::Library& library, int32_t mode)
{
    using SetProc = int32_t (*)(int32_t browser, int32_t mode);
    using WindowSetProc = void (*)(int32_t browser, int32_t window, int32_t mode);
    const auto set = reinterpret_cast<SetProc>(library.symbol("TBrowser_SetBrowsingMode"));
    const auto windowSet = reinterpret_cast<WindowSetProc>(library.symbol("TBrowser_WindowSetBrowsingMode"));
    if (!set || !windowSet) {
        std::fprintf(stderr, "kernelhost: %s has no browsing modes\n", library.path().c_str());
        return false;
    }
    std::printf("result TBrowser_SetBrowsingMode %d\n", set(0, mode));
    windowSet(0, 0, mode);
    std::fflush(stdout);
    return true;
}

bool SavedPage(const plat::Library& library, const char* symbol, const std::string& path)
{
    using SavedPageProc = int32_t (*)(const char* path);
    const auto proc = reinterpret_cast<SavedPageProc>(library.symbol(symbol));
    if (!proc) {
        std::fprintf(stderr, "kernelhost: %s cannot save or open saved pages\n", library.path().c_str());
        return false;
    }
    const int32_t result = proc(path.c_str());
    std::printf("result %s %d\n", symbol, result);
    std::fflush(stdout);
    if (result != 0)
        std::fprintf(stderr, "kernelhost: %s %s: %s\n", symbol, path.c_str(),
                     result == -2 ? "the file cannot be written or read"
                     : result == -3 ? "the file is no saved page, or a cut or damaged one"
                     : result == -4 ? "the virus checker found something in the page; it is not shown"
                     : result == -5 ? "the virus checker could not check the page; it is not shown"
                     : result == -6 ? "out of memory"
                                    : "there is no page to save or show");
    return result == 0;
}

// --pref NAME=VALUE calls SetPrefNAME with the value: a number for the
// numeric preferences, the text for the others.
bool ApplyPref(const plat::Library& library, const std::string& pref)
{
    const auto eq = pref.find('=');
    const std::string name = "SetPref" + pref.substr(0, eq);
    const std::string value = pref.substr(eq + 1);
    void* symbol = library.symbol(name.c_str());
    if (!symbol) {
        std::fprintf(stderr, "kernelhost: no preference %s\n", name.c_str());
        return false;
    }
    int number = 0;
    if (ParseInt(value, number)) {
        const int32_t v = number;
        reinterpret_cast<void (*)(const int32_t*)>(symbol)(&v);
    } else {
        const std::string ansi = KernelText(value);
        const char* text = ansi.c_str();
        reinterpret_cast<void (*)(const char* const*)>(symbol)(&text);
    }
    return true;
}

plat::LResult HostWindowProc(plat::WindowHandle window, plat::MessageId message, plat::WParam wParam,
                             plat::LParam lParam)
{
    if (kernelhost::TakeChooserMessage(message, wParam))
        return 0;
    return plat::WindowDefaultProcedure(window, message, wParam, lParam);
}

// Set when a run by frames ended at its time bound, the sound short.
bool gFramesShort = false;

// Runs the loop for the asked time or frames of sound, or until the asked
// slot was called. A run by frames prints how many had been played when it
// ended, so that a test reads a page's end off its capture of the output.
void RunLoop(const Options& options)
{
    const uint32_t start = plat::TickCount();
    const uint64_t startFrames = plat::AudioFramesPlayed();
    auto more = [&] {
        if (options.runFrames <= 0)
            return static_cast<int>(plat::TickCount() - start) < options.runMs;
        if (plat::AudioFramesPlayed() - startFrames >= uint64_t(options.runFrames))
            return false;
        if (static_cast<int>(plat::TickCount() - start) < options.captureTimeoutMs)
            return true;
        std::fprintf(stderr, "kernelhost: the sound output played %llu of %d frames in %d ms\n",
                     static_cast<unsigned long long>(plat::AudioFramesPlayed() - startFrames), options.runFrames,
                     options.captureTimeoutMs);
        gFramesShort = true;
        return false;
    };
    do {
        if (gUntilSlot && gUntilSlotSeen)
            return;
        (void)plat::LoopRunFor(options.runFrames > 0 ? 1 : 10);
    } while (more());
    if (options.runFrames > 0) {
        std::printf("frames %llu\n", static_cast<unsigned long long>(plat::AudioFramesPlayed()));
        std::fflush(stdout);
    }
}

// --read-mail: the kernel's mail agent reads the gateway's box and shows its
// first mail; false (said on stderr) when the kernel cannot, the read fails,
// or it has not ended within the capture's time from `start`.
bool ReadMail(const plat::Library& library, const Options& options, uint32_t start)
{
    using ReadProc = int32_t (*)(const char* server);
    using StateProc = int32_t (*)();
    const auto read = reinterpret_cast<ReadProc>(library.symbol("sk3atxDebugReadMailBox"));
    const auto state = reinterpret_cast<StateProc>(library.symbol("sk3atxDebugMailBoxState"));
    if (!read || !state) {
        std::fprintf(stderr, "kernelhost: %s has no mail agent to read a mail box with\n", library.path().c_str());
        return false;
    }
    const int32_t started = read(options.readMail.c_str());
    std::printf("result sk3atxDebugReadMailBox %d\n", started);
    std::fflush(stdout);
    if (started != 0) {
        std::fprintf(stderr, "kernelhost: the mail agent cannot read %s\n", options.readMail.c_str());
        return false;
    }
    constexpr int32_t kReading = 1, kShown = 2;
    int32_t now = kReading;
    while ((now = state()) == kReading && plat::TickCount() - start < static_cast<uint32_t>(options.captureTimeoutMs))
        (void)plat::LoopRunFor(10);
    std::printf("result sk3atxDebugMailBoxState %d\n", now);
    std::fflush(stdout);
    if (now != kShown)
        std::fprintf(stderr, "kernelhost: %s\n",
                     now == kReading ? "the mail box was not read in time"
                                     : "the mail box held no mail to show, or the gateway failed");
    return now == kShown;
}

// How long the page stays done before the picture is taken, as the simulator waits.
constexpr uint32_t kSettleMs = 400;

// Before a page is asked for: it is done only once a load has ended after this.
void ExpectLoad()
{
    gPage.doneSinceRequest = false;
    gPage.changedAt = plat::TickCount();
}

// Runs the loop until the page is done and has stayed so for a while (with
// `requested`, a load must have ended since ExpectLoad). False when the time
// from `start` ran out first.
// The pointer pressed at the first point of the host window, moved to the
// second in steps with its button held, and released there; each message is
// handled before the next is sent, as a user's hand would give them.
void Drag(const std::vector<int32_t>& points)
{
    const plat::WindowHandle host = plat::WindowFind("KernelHostWindow", "");
    constexpr plat::WParam kButtonHeld = 0x01;
    constexpr int kSteps = 8;
    const int32_t x1 = points[0], y1 = points[1], x2 = points[2], y2 = points[3];
    plat::DisplayPostPointer(host, x1, y1, plat::msg::LButtonDown, kButtonHeld);
    (void)plat::LoopRunFor(20);
    for (int step = 1; step <= kSteps; ++step) {
        plat::DisplayPostPointer(host, x1 + (x2 - x1) * step / kSteps, y1 + (y2 - y1) * step / kSteps,
                                 plat::msg::MouseMove, kButtonHeld);
        (void)plat::LoopRunFor(20);
    }
    plat::DisplayPostPointer(host, x2, y2, plat::msg::LButtonUp, 0);
    (void)plat::LoopRunFor(20);
    std::printf("result Drag %d,%d %d,%d\n", int(x1), int(y1), int(x2), int(y2));
    std::fflush(stdout);
}

void Hold(const std::vector<int32_t>& point)
{
    const plat::WindowHandle host = plat::WindowFind("KernelHostWindow", "");
    constexpr plat::WParam kButtonHeld = 0x01;
    plat::DisplayPostPointer(host, point[0], point[1], plat::msg::LButtonDown, kButtonHeld);
    (void)plat::LoopRunFor(20);
    std::printf("result Hold %d,%d\n", int(point[0]), int(point[1]));
    std::fflush(stdout);
}

bool RunUntilDone(const Options& options, uint32_t start, bool requested)
{
    for (;;) {
        const uint32_t now = plat::TickCount();
        if (!gPage.loading && (gPage.doneSinceRequest || !requested) && now - gPage.changedAt >= kSettleMs)
            return true;
        if (now - start >= static_cast<uint32_t>(options.captureTimeoutMs))
            return false;
        (void)plat::LoopRunFor(10);
    }
}

// The folder of installed handsets, beside this program as in the simulator's installation.
std::filesystem::path TerminalsFolder()
{
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path("Terminals") : self.parent_path() / "Terminals";
}

// The value of a "NAME"="VALUE" line of a handset's key file; empty when it has none.
std::string KeyFileValue(const std::string& text, const std::string& name)
{
    const std::string key = "\"" + name + "\"=\"";
    const size_t at = text.find("\n" + key);
    if (at == std::string::npos)
        return {};
    const size_t from = at + 1 + key.size();
    return text.substr(from, text.find('"', from) - from);
}

// The handset's font sizes and page-size limit as preferences
// ("FontSize1=5"..., "MaxPageSize=102400"): the handset
// named, else the one whose kernel is `kernel`. Empty without such a handset
// (the built-in sizes stay); `error` is set when a named one is not there.
std::vector<std::string> HandsetPrefs(const std::string& handset, const std::string& kernel, std::string& error)
{
    const std::string stem = std::filesystem::path(kernel).stem().string();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(TerminalsFolder(), ec)) {
        if (!handset.empty() && entry.path().filename() != handset)
            continue;
        std::ifstream in(entry.path() / sk3::kKeyFileName, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string own = std::filesystem::path(KeyFileValue(text, "SkinKernelName")).stem().string();
        if (handset.empty() && (own.empty() || own != stem))
            continue;
        std::vector<std::string> prefs;
        std::vector<std::string> names = {"PrefMaxPageSize"};
        for (int i = 1; i <= 7; ++i)
            names.push_back("PrefFontSize" + std::to_string(i));
        for (const std::string& name : names) {
            int value = 0;
            if (ParseInt(KeyFileValue(text, name), value))
                prefs.push_back(name.substr(4) + "=" + std::to_string(value));
        }
        return prefs;
    }
    if (!handset.empty())
        error = "no handset " + handset + " in " + TerminalsFolder().string();
    return {};
}

// The font sizes of a handset whose skin names none, with them the default
// style sheet that the simulator's handsets carry, so that a page drawn here
// looks as it does in a handset, and the history length the control gives.
void ApplyHandsetDefaults(const plat::Library& library)
{
    for (int i = 0; i < 7; ++i) {
        const std::string name = "SetPrefFontSize" + std::to_string(i + 1);
        if (void* symbol = library.symbol(name.c_str()))
            reinterpret_cast<void (*)(const int32_t*)>(symbol)(&kHandsetDefaultFontSizes[i]);
    }
    // The control's history length: a kernel given none keeps no steps.
    if (void* symbol = library.symbol("SetPrefMaxHistories")) {
        const int32_t histories = 10;
        reinterpret_cast<void (*)(const int32_t*)>(symbol)(&histories);
    }
    if (void* symbol = library.symbol("SetPrefDefaultStyleSheet")) {
        const char* sheet = kOperatorDefaultStyleSheet;
        reinterpret_cast<void (*)(const char* const*)>(symbol)(&sheet);
    }
}

// A handset key pressed and let go: SendButtonAction's key-down, then the
// key-up the release gives the kernel window.
void PressHandsetKey(const Kernel& k, plat::WindowHandle host, int32_t code)
{
    std::printf("result SendButtonAction %d\n", k.SendButtonAction(code));
    std::fflush(stdout);
    kernelhost::ReleaseHandsetKey(host, code);
}

int RunDirect(const Options& options, const plat::Library& library, const Kernel& k)
{
    const int width = options.width, height = options.height;
    // Given preferences come after the defaults, so that they win.
    ApplyHandsetDefaults(library);
    for (const std::string& pref : options.prefs) {
        if (!ApplyPref(library, pref))
            return 1;
    }
    // As the main program hands its setting over: before the start, which applies it.
    if (options.useScript)
        std::printf("result SetUseScript %d\n", k.SetUseScript(*options.useScript));
    if (!plat::WindowClassAdd("KernelHostWindow", HostWindowProc) && !plat::WindowFind("KernelHostWindow", "")) {
        // Registered before by this process: nothing to do.
    }
    plat::CreateInfo info;
    info.className = "KernelHostWindow";
    info.text = "kernelhost";
    info.rect = plat::Rect{0, 0, width, height};
    info.visible = true;
    const plat::WindowHandle host = plat::WindowCreate(info);
    if (host == plat::kNoWindow) {
        std::fprintf(stderr, "kernelhost: cannot create the host window\n");
        return 1;
    }
    kernelhost::AnswerFileChoosers(host, options.chooseFile);

    const TCallbackProcs procs = ReportingCallbacks();
    k.SetCallbackProcs(&procs, 0);
    std::printf("result SetZoomRate %d\n", k.SetZoomRate(options.zoom));
    int status = 0;
    for (int cycle = 0; cycle < options.cycles && status == 0; ++cycle) {
        gUntilSlotSeen = false;
        const int32_t started = k.StartBrowser(static_cast<TAbiWindow>(host));
        std::printf("result StartBrowser %d\n", started);
        std::fflush(stdout);
        if (started != 0) {
            // A kernel without a browser (the second line so far) cannot open
            // pages, take keys or be captured: say so rather than pretend.
            std::fprintf(stderr, "kernelhost: %s did not start a browser (%d%s)%s\n", library.path().c_str(), started,
                         started == SK3ATX_ERROR_FUNCTION_NOT_AVAILABLE ? ", not available in this kernel" : "",
                         options.urls.empty() && options.keys.empty() && options.capture.empty()
                             ? ""
                             : "; --url, --keys and --capture cannot be done");
            status = 1;
            break;
        }
        // The main program hands the hosts file over once the browser has started.
        if (!options.hostsFile.empty()) {
            const std::string path = plat::SystemPathFromNative(options.hostsFile).value_or(options.hostsFile);
            std::printf("result SetUseHostsFile %d\n", k.SetUseHostsFile(1));
            k.SetHostsFilePath(KernelText(path).c_str());
        }
        if (options.browsingMode >= 0 && !SetBrowsingMode(library, options.browsingMode)) {
            status = 1;
            break;
        }
        if (options.pointer && !k.SetVPMode) {
            std::fprintf(stderr, "kernelhost: %s has no virtual pointer (SetVPMode)\n", library.path().c_str());
            status = 1;
            break;
        }
        if (options.pointer) {
            std::printf("result SetVPMode %d\n", k.SetVPMode(1));
            std::fflush(stdout);
        }
        // Each page is let run before the next page or the keys, so that the
        // pages build up the window's history and the keys find them shown.
        // The command line is UTF-8; the kernel's texts are CP932.
        // A capture without a fixed time waits for each page instead.
        const bool untilDone = (!options.capture.empty() || !options.dumpLayout.empty()) && !options.fixedRun();
        const uint32_t start = plat::TickCount();
        bool done = true;
        if (!options.openSaved.empty()) {
            ExpectLoad();
            if (!SavedPage(library, "sk3atxOpenSavedPage", options.openSaved))
                status = 1;
            else if (untilDone)
                done = RunUntilDone(options, start, true) && done;
            else
                RunLoop(options);
        }
        for (size_t u = 0; u < options.urls.size(); ++u) {
            ExpectLoad();
            k.SetLocation(KernelText(options.urls[u]).c_str());
            if (untilDone)
                done = RunUntilDone(options, start, true) && done;
            else if (u + 1 < options.urls.size() || !options.keys.empty())
                RunLoop(options);
        }
        if (!options.readMail.empty()) {
            ExpectLoad();
            if (!ReadMail(library, options, start))
                status = 1;
            else if (untilDone)
                done = RunUntilDone(options, start, true) && done;
            else
                RunLoop(options);
        }
        for (const int32_t code : options.keys)
            PressHandsetKey(k, host, code);
        // The settling time counts from the last key: on a loaded machine the keys
        // alone can take longer than it, and the load they start would be missed.
        gPage.changedAt = plat::TickCount();
        if (untilDone && !options.keys.empty())
            done = RunUntilDone(options, start, false) && done;
        else if (!untilDone && !options.laterKeys.empty())
            RunLoop(options);
        for (size_t g = 0; g < options.laterKeys.size(); ++g) {
            ExpectLoad();
            for (const int32_t code : options.laterKeys[g])
                PressHandsetKey(k, host, code);
            gPage.changedAt = plat::TickCount();
            // As after --keys: a load the keys start is waited for, and keys
            // that start none (a step the history has no entry for) wait for none.
            if (untilDone)
                done = RunUntilDone(options, start, false) && done;
            else if (g + 1 < options.laterKeys.size())
                RunLoop(options);
        }
        if (!options.drag.empty() || !options.hold.empty()) {
            if (!options.drag.empty())
                Drag(options.drag);
            if (!options.hold.empty())
                Hold(options.hold);
            gPage.changedAt = plat::TickCount();
            if (untilDone)
                done = RunUntilDone(options, start, false) && done;
            else
                RunLoop(options);
        }
        if (untilDone) {
            if (!done) {
                std::fprintf(stderr, "kernelhost: the page was not done after %d ms; the window is written as it is\n",
                             options.captureTimeoutMs);
                status = 1;
            }
            // The picture is of a part of the page only.
            if (gPageCut)
                status = 1;
        } else {
            RunLoop(options);
        }
        if (!options.savePage.empty() && cycle + 1 == options.cycles &&
            !SavedPage(library, "sk3atxSavePageToFile", options.savePage))
            status = 1;
        if (!options.capture.empty() && cycle + 1 == options.cycles && !kernelhost::CaptureKernelWindow(host, options.capture))
            status = 1;
        if (!options.dumpLayout.empty() && cycle + 1 == options.cycles && !DumpLayout(library, options.dumpLayout))
            status = 1;
        k.EndBrowser();
        std::printf("ended\n");
        std::fflush(stdout);
    }
    (void)plat::WindowDestroy(host);
    (void)plat::WindowClassRemove("KernelHostWindow");
    return gFramesShort ? 1 : status;
}

}  // namespace

// The kernel's font lookups leave fontconfig's process-wide caches behind on
// purpose; the leak checker reads its suppressions from the program itself,
// not from the libraries a kernel brings in later.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
// The report of what was suppressed would end up in the output the tests read.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

int main(int argc, char** argv)
{
    Options options;
    if (auto why = Parse(argc, argv, options); !why.empty())
        return Usage(why.c_str());
    if (options.help) {
        std::printf("%s\n%s", kUsage, kHelp);
        return 0;
    }
    // The handset's font sizes come first, so that given preferences win.
    std::string error;
    std::vector<std::string> handsetPrefs = HandsetPrefs(options.handset, options.kernel, error);
    if (!error.empty())
        return Usage(error.c_str());
    // A kernel's own preference block starts with pictures and tables off;
    // the program shows both unless its user turned them off, and so does
    // this host (--tables comes later and wins).
    handsetPrefs.insert(handsetPrefs.begin(), {"DisplayImage=1", "DisplayTable=1"});
    // Through the control a preference is the property of its full name.
    if (!options.direct)
        for (std::string& pref : handsetPrefs) pref.insert(0, "Pref");
    options.prefs.insert(options.prefs.begin(), handsetPrefs.begin(), handsetPrefs.end());
    if (!options.direct) {
        return RunThroughControl({options.kernel, options.id, options.urls.empty() ? std::string() : options.urls.front(),
                                  options.runMs, options.untilSlot, options.keys, options.width, options.height,
                                  options.zoom, options.prefs, options.chooseFile, options.login, options.useScript});
    }

    plat::Library kernel;
    if (!kernel.load(options.kernel)) {
        std::fprintf(stderr, "kernelhost: cannot load %s: %s\n", options.kernel.c_str(), kernel.error().c_str());
        return 1;
    }
    auto getVersion = kernel.function<TKernel_GetActiveXVersion>(kExport_GetActiveXVersion);
    if (!getVersion) {
        std::fprintf(stderr, "kernelhost: %s has no %s\n", kernel.path().c_str(), kExport_GetActiveXVersion);
        return 1;
    }
    const int32_t version = getVersion();
    std::printf("version %d\n", version);
    std::fflush(stdout);
    if (options.id && *options.id != version) {
        std::fprintf(stderr, "kernelhost: %s is version %d, not %d\n", kernel.path().c_str(), version, *options.id);
        return 1;
    }
    Kernel k;
    if (!Resolve(kernel, version, k))
        return 1;
    gUntilSlot = options.untilSlot;
    gBoxAnswer = options.answer;
    gDownloadTo = options.downloadTo;
    kernelhost::AnswerLogins(options.login);
    return RunDirect(options, kernel, k);
}
