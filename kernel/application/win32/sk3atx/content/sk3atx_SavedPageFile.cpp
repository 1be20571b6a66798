// Host layer: saved pages as files (kernelhost --save-page and --open-saved).
#include "application/win32/sk3atx/content/sk3atx_SavedPageFile.h"

#include <cstdio>
#include <string>
#include <vector>

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "common/kernel_abi.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libwww/depot/tova_page_save.h"

namespace {

constexpr int32_t kPiece = 1024;
// The archive counts in 32-bit lengths; a file larger than this is no saved page of ours.
constexpr size_t kLargestFile = size_t(64) << 20;

}  // namespace

int32_t SavedPageFile_Write(TBrowser* browser, TBrowserPane* root, const char* path)
{
    if (!browser || !root || !path || !path[0])
        return kSavedPageFile_NoPage;
    TBrowserPageSaveInfo written{};
    TBrowser_InitializePageSaveInfo(browser, &written);
    // The window's page whole: a frameset's frames must open from the file too.
    int32_t result = TBrowser_WindowMakePageSaveInfo(browser, root->fWindow, &written, 0);
    if (result == TOVA_E_NOMEM)
        result = kSavedPageFile_NoMemory;
    else if (result != TOVA_E_OK)
        result = kSavedPageFile_NoPage;
    std::vector<char> bytes;
    char piece[kPiece];
    for (int32_t n = 0; result == TOVA_E_OK && (n = TBrowserPageSaveInfo_Serialize(&written, kPageSave_Part, piece,
                                                                                     kPiece)) != 0;) {
        if (n < 0)
            result = n == TOVA_E_NOMEM ? kSavedPageFile_NoMemory : kSavedPageFile_NoPage;
        else
            bytes.insert(bytes.end(), piece, piece + n);
    }
    TBrowser_FinalizePageSaveInfo(browser, &written);
    if (result != TOVA_E_OK)
        return result;
    // Written aside and put in place whole, so that a failed save leaves the file before.
    const std::string aside = std::string(path) + ".new";
    FILE* file = std::fopen(aside.c_str(), "wb");
    const bool written_all = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = file && std::fclose(file) == 0;
    if (!written_all || !closed || std::rename(aside.c_str(), path) != 0) {
        (void)std::remove(aside.c_str());
        return kSavedPageFile_NoFile;
    }
    return TOVA_E_OK;
}

int32_t SavedPageFile_Read(TBrowser* browser, TBrowserWindow* window, const char* path)
{
    if (!browser || !window || !path || !path[0])
        return kSavedPageFile_NoPage;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return kSavedPageFile_NoFile;
    std::vector<char> bytes;
    char piece[kPiece];
    for (size_t got; bytes.size() <= kLargestFile && (got = std::fread(piece, 1, sizeof piece, file)) > 0;)
        bytes.insert(bytes.end(), piece, piece + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return kSavedPageFile_NoFile;
    if (bytes.empty() || bytes.size() > kLargestFile)
        return kSavedPageFile_Damaged;
    TBrowserPageSaveInfo read{};
    const int32_t checking = TBrowserPageSaveInfo_InitializeVirusCheck(
        &read, static_cast<const TVirusCheckerFactory*>(browser->fVirusCheckerFactory));
    if (checking != TOVA_E_OK) {
        TBrowserPageSaveInfo_Finalize(&read);
        return checking == TOVA_E_NOMEM ? kSavedPageFile_NoMemory : kSavedPageFile_CheckFailed;
    }
    // The items come back as the browser's own saved-page items, with the URLs they were first asked by.
    read.fProcs = &browser->fPageSaveProcs;
    TAliasURLTable_Initialize(&read.fAliases, read.fProcs->fURLs, read.fProcs->fTree);
    // The reader takes what it can of each offer; the archive must end exactly at the file's end.
    size_t at = 0;
    int32_t taken = 1;
    while (at < bytes.size() && taken > 0) {
        taken = TBrowserPageSaveInfo_Deserialize(&read, kPageSave_Part, bytes.data() + at, int32_t(bytes.size() - at));
        at += taken > 0 ? size_t(taken) : 0;
    }
    if (taken > 0)
        taken = TBrowserPageSaveInfo_Deserialize(&read, kPageSave_Part, nullptr, 0);
    int32_t result = TOVA_E_OK;
    if (taken == TOVA_E_NOMEM)
        result = kSavedPageFile_NoMemory;
    else if (taken == kPageSave_VirusFound)
        result = kSavedPageFile_Virus;
    else if (taken == kPageSave_VirusCheckFailed)
        result = kSavedPageFile_CheckFailed;
    else if (taken != 0 || at != bytes.size())
        result = kSavedPageFile_Damaged;  // cut, changed, or with bytes after its end
    if (result == TOVA_E_OK) {
        result = TBrowser_WindowReadPageSaveInfo(browser, window, &read);
        if (result == TOVA_E_NOMEM)
            result = kSavedPageFile_NoMemory;
        else if (result != TOVA_E_OK)
            result = kSavedPageFile_NoPage;
    }
    TBrowser_FinalizePageSaveInfo(browser, &read);
    return result;
}

// Not among the exports the control reads: only a host that loads the
// kernel itself looks these up. The path is native; 0 or a result above.
SK3ATX_EXPORT int32_t sk3atxSavePageToFile(const char* path)
{
    const CGlueWindow* window = GetGlueBrowserWindow();
    TBrowserWindow* core = window ? window->fCoreWindow : nullptr;
    return SavedPageFile_Write(GetGlueBrowser(), core ? &core->fRootPane : nullptr, path);
}

SK3ATX_EXPORT int32_t sk3atxOpenSavedPage(const char* path)
{
    const CGlueWindow* window = GetGlueBrowserWindow();
    return SavedPageFile_Read(GetGlueBrowser(), window ? window->fCoreWindow : nullptr, path);
}
