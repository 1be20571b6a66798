// Host layer: visits and history kept when the browser ends and read back when it starts again.
#include "application/win32/sk3atx/startup/sk3atx_BrowserData.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "platform/sys/debug.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_historysave.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_visitsave.h"

namespace {

TBrowserWindow* ActiveWindow(CBrowserGlue* glue)
{
    return glue->fActiveWindow ? glue->fActiveWindow->fCoreWindow : nullptr;
}

// The window whose history is kept: the active one, unless that is a
// viewer's own window (a card's or a mail's), which holds no page history
// of its own; then the first page window, where the next start gives the
// history back. A card opened while another was shown would otherwise
// leave the next browser's first window with no history and no page.
TBrowserWindow* BrowsedWindow(CBrowserGlue* glue)
{
    const CGlueWindow* active = glue->fActiveWindow;
    if (active && active->fKind == kGlueWindow_Viewer)
        for (int32_t i = 0; i < glue->fWindowCount; ++i)
            if (glue->fWindows[i]->fKind == kGlueWindow_Page && glue->fWindows[i]->fCoreWindow)
                return glue->fWindows[i]->fCoreWindow;
    return active ? active->fCoreWindow : nullptr;
}

// The block copied into the host's memory and freed; nil when there is none
// or no room.
uint8_t* TakeBlock(tova_vhandle block, int32_t length)
{
    uint8_t* kept = block && length > 0 ? static_cast<uint8_t*>(HostMem_Alloc(length)) : nullptr;
    if (kept) {
        TovaLocked<const uint8_t, tova_vhandle> data(block);
        std::memcpy(kept, data.get(), size_t(length));
    }
    if (block)
        tova_std_vhandle_free(block);
    return kept;
}

void Refused(const char* what, int32_t result)
{
    plat::DebugPrintf("The %s kept from the last run was refused (result %d): it is damaged or of another "
                      "version, and the browser starts without it.\n",
                      what, result);
}

int32_t StepOf(const TBrowserHistory& history)
{
    int32_t step = 0;
    for (tova_pix e = history.fHeadEntry; e && e != history.fCurrentEntry; e = iTBrowserHistory_NextEntry(&history, e))
        ++step;
    return step;
}

// ---- The file of the kept blocks -------------------------------------------------------------
//
// "SKBD", a version word, the visits (length, bytes), the history step, the
// history (length, bytes) and a check word over everything before it. Words
// are 32-bit little-endian. Each block keeps its own checks; the check word
// tells a file cut or changed on disk apart before any block is read.

constexpr char kFileMagic[4] = {'S', 'K', 'B', 'D'};
constexpr uint32_t kFileVersion = 1;
constexpr size_t kFileHead = 8;

uint32_t FileCheck(const uint8_t* bytes, size_t length)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

void PutWord(std::vector<uint8_t>* out, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(uint8_t(word >> shift));
}

// The file's native path, none without a folder or with one the system cannot name.
std::optional<std::string> FilePath(const CBrowserGlue* glue)
{
    const char* folder = HostText_Get(&glue->fSettings.fDataSaveDirectory);
    if (!folder[0])
        return std::nullopt;
    std::string path = folder;
    if (path.back() != '\\' && path.back() != '/')
        path += '\\';
    return plat::NativePath(path + kBrowserData_FileName);
}

void WriteFile(const CBrowserGlue* glue, const TGlueKeptData& kept)
{
    const std::optional<std::string> path = FilePath(glue);
    if (!path)
        return;
    std::vector<uint8_t> bytes(kFileMagic, kFileMagic + 4);
    PutWord(&bytes, kFileVersion);
    PutWord(&bytes, uint32_t(kept.fVisitLength));
    bytes.insert(bytes.end(), kept.fVisits, kept.fVisits + kept.fVisitLength);
    PutWord(&bytes, uint32_t(kept.fHistoryStep));
    PutWord(&bytes, uint32_t(kept.fHistoryLength));
    bytes.insert(bytes.end(), kept.fHistory, kept.fHistory + kept.fHistoryLength);
    PutWord(&bytes, FileCheck(bytes.data(), bytes.size()));
    // Written aside and put in place whole: a run that stops half-way leaves the last good file.
    const std::string aside = *path + ".new";
    FILE* file = std::fopen(aside.c_str(), "wb");
    const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = file && std::fclose(file) == 0;
    if (!written || !closed || std::rename(aside.c_str(), path->c_str()) != 0) {
        (void)std::remove(aside.c_str());
        plat::DebugPrintf("The history could not be written to %s; the next run starts without it.\n",
                          path->c_str());
    }
}

// Reads a word at `*at` and steps past it; false past the end.
bool TakeWord(const std::vector<uint8_t>& bytes, size_t* at, uint32_t* out)
{
    if (bytes.size() - *at < 4)
        return false;
    *out = uint32_t(bytes[*at]) | uint32_t(bytes[*at + 1]) << 8 | uint32_t(bytes[*at + 2]) << 16 |
           uint32_t(bytes[*at + 3]) << 24;
    *at += 4;
    return true;
}

uint8_t* TakeBytes(const std::vector<uint8_t>& bytes, size_t* at, uint32_t length, bool* ok)
{
    if (!*ok || length > 0x7FFFFFFFu || bytes.size() - *at < length) {
        *ok = false;
        return nullptr;
    }
    uint8_t* copy = length ? static_cast<uint8_t*>(HostMem_Alloc(int32_t(length))) : nullptr;
    if (length && !copy) {
        *ok = false;
        return nullptr;
    }
    if (copy)
        std::memcpy(copy, bytes.data() + *at, length);
    *at += length;
    return copy;
}

// The blocks of the file, nothing when there is none; a damaged file gives nothing and a log line.
void ReadFile(CBrowserGlue* glue)
{
    const std::optional<std::string> path = FilePath(glue);
    FILE* file = path ? std::fopen(path->c_str(), "rb") : nullptr;
    if (!file)
        return;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    uint32_t version = 0, visits = 0, step = 0, history = 0, check = 0;
    size_t at = 4;
    bool ok = bytes.size() >= kFileHead + 4 && std::memcmp(bytes.data(), kFileMagic, 4) == 0 &&
              FileCheck(bytes.data(), bytes.size() - 4) ==
                  (uint32_t(bytes[bytes.size() - 4]) | uint32_t(bytes[bytes.size() - 3]) << 8 |
                   uint32_t(bytes[bytes.size() - 2]) << 16 | uint32_t(bytes[bytes.size() - 1]) << 24);
    ok = ok && TakeWord(bytes, &at, &version) && version == kFileVersion && TakeWord(bytes, &at, &visits);
    TGlueKeptData kept{};
    kept.fVisits = TakeBytes(bytes, &at, visits, &ok);
    kept.fVisitLength = ok ? int32_t(visits) : 0;
    ok = ok && TakeWord(bytes, &at, &step) && TakeWord(bytes, &at, &history);
    kept.fHistory = TakeBytes(bytes, &at, history, &ok);
    kept.fHistoryLength = ok ? int32_t(history) : 0;
    kept.fHistoryStep = int32_t(step);
    ok = ok && TakeWord(bytes, &at, &check) && at == bytes.size() && kept.fHistoryStep >= 0;
    glue->fKeptData = kept;
    if (!ok) {
        BrowserData_Forget(glue);
        plat::DebugPrintf("The history file %s is damaged or of another version and was not read; the browser "
                          "starts without it, and the file is written anew when the browser ends.\n",
                          path->c_str());
    }
}

}  // namespace

void BrowserData_Forget(CBrowserGlue* glue)
{
    TGlueKeptData& kept = glue->fKeptData;
    if (kept.fVisits)
        HostMem_Free(kept.fVisits);
    if (kept.fHistory)
        HostMem_Free(kept.fHistory);
    kept = TGlueKeptData{};
}

void BrowserData_Save(CBrowserGlue* glue)
{
    BrowserData_Forget(glue);
    TBrowser* browser = CBrowserGlue_Browser(glue);
    if (!browser)
        return;
    TGlueKeptData& kept = glue->fKeptData;
    tova_vhandle block = tova_vhandle_nil;
    int32_t length = 0;
    const int32_t visits = TBrowser_VisitSerialize(browser, &block, &length);
    kept.fVisits = visits == TOVA_E_OK ? TakeBlock(block, length) : nullptr;
    kept.fVisitLength = kept.fVisits ? length : 0;
    if (visits != TOVA_E_OK || (length > 0 && !kept.fVisits))
        plat::DebugOutput("The visited links could not be kept for the next start.\n");
    TBrowserWindow* window = BrowsedWindow(glue);
    if (!window || !window->fHistory.fHeadEntry) {
        WriteFile(glue, kept);
        return;
    }
    kept.fHistoryStep = StepOf(window->fHistory);
    block = tova_vhandle_nil;
    length = 0;
    const int32_t history = TBrowser_WindowSerializeHistory(browser, window, &block, &length);
    kept.fHistory = history == TOVA_E_OK ? TakeBlock(block, length) : nullptr;
    kept.fHistoryLength = kept.fHistory ? length : 0;
    if (!kept.fHistory)
        plat::DebugOutput("The history could not be kept for the next start.\n");
    WriteFile(glue, kept);
}

void BrowserData_Load(CBrowserGlue* glue)
{
    TBrowser* browser = CBrowserGlue_Browser(glue);
    TBrowserWindow* window = ActiveWindow(glue);
    if (!browser)
        return;
    // The first browser of a run of the program finds what the last run kept in its file.
    if (!glue->fKeptData.fVisits && !glue->fKeptData.fHistory)
        ReadFile(glue);
    const TGlueKeptData kept = glue->fKeptData;
    if (kept.fVisits) {
        const int32_t result = TBrowser_VisitDeserialize(browser, kept.fVisits, kept.fVisitLength);
        if (result != TOVA_E_OK) {
            // What came before the fault would be a store cut at a place nobody chose.
            TBrowserVisit_ClearAll(&browser->fBrowserWindowClass.fVisits);
            Refused("visited-link store", result);
        }
    }
    if (kept.fHistory && window) {
        // The history comes back on the step it was on, whose page is the
        // one loaded: a start page asked for meanwhile comes after it.
        const int32_t result =
            TBrowser_WindowDeserializeHistoryAt(browser, window, kept.fHistory, kept.fHistoryLength, kept.fHistoryStep);
        if (result != TOVA_E_OK)
            Refused("history", result);
    }
    BrowserData_Forget(glue);
}
