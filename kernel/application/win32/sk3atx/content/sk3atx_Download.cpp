// Host layer: download to file.
#include "application/win32/sk3atx/content/sk3atx_Download.h"

#include "package/brek/brek_viewers.h"
#include "application/win32/sk3atx/content/sk3atx_DownloadFile.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/net/sk3atx_CommLog.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/texts/sk3atx_HostSettings.h"
#include "application/win32/sk3atx/texts/sk3atx_Utilities.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_winembed.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kType_SnippetCard = 10015;
constexpr int32_t kType_HTMLMail = 10008;

int32_t CheckSnippetCard(const TStreamContent* content)
{
    return ClipaViewer_CheckDownload(&GetBrowserGlue()->fClipaViewer, content);
}

struct TDownloadType {
    int32_t fType;
    TDownloadCheckProc fCheck;
};
// The HTML mail has no check of its own: the mail box reads what came.
TDownloadType gTypes[] = {{kType_SnippetCard, CheckSnippetCard}, {kType_HTMLMail, nullptr}};

const TDownloadType* FindType(int32_t type)
{
    for (const TDownloadType& entry : gTypes) {
        if (entry.fType == type)
            return &entry;
    }
    return nullptr;
}

void StopTimer()
{
    CBrowserWnd* wnd = GetBrowserWnd();
    if (wnd->fWindow)
        HostWnd_KillTimer(wnd->fWindow, kBrowserTimer_Download);
}

void DropStream(TDownloadRecord* state)
{
    THelperApp_DeleteStream(GetGlueBrowser(), state->fHelperStream);
    DownloadToFile_Reset(state);
}

// The name reported to the host: after the last "/" of the path.
const char* ReportedName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

CPageLog** PaneLogOf(CGlueWindow* window)
{
    CPane* pane = window ? CPane_FromWindow(window->fPane) : nullptr;
    return pane ? &pane->fCommLog : nullptr;
}

// A card's log is the card viewer's window's when the glue keeps one; while
// the viewer is active, only when that window shows a card.
CPageLog** CardLogOf(CBrowserGlue* glue, CGlueWindow* window)
{
    constexpr int32_t kPaneKind_Card = 1;
    const CClipaViewer& viewer = glue->fClipaViewer;
    CGlueWindow* own = viewer.fWindow;
    if (own && (!ClipaViewer_IsActive(&viewer) || own->fPaneKind == kPaneKind_Card))
        return PaneLogOf(own);
    return PaneLogOf(window);
}

void SetLogSizes(CPageLog** slot, int32_t total)
{
    if (slot && *slot) {
        (*slot)->fDataSize = total;
        (*slot)->fLoadedSize = total;
    }
}

void EndLog(CPageLog** slot)
{
    if (slot)
        PaneLog_End(slot, GetGlueLanguage(), false, CBrowserWnd_NotifyAddLog);
}

// The glue opens a saved file in the viewer of its type.
void OpenSavedFile(CBrowserGlue* glue, const char* path, const char* url, int32_t type, CGlueWindow* window)
{
    (void)HostSettings_ShowDownloadedContent(glue, url, path, type, window);
}

enum class TAsked { Path, Empty, TooLong };

TAsked AskPath(TDownloadRecord* state, const TStreamContent* content, TKernelText* answer)
{
    const TURLStringText urlText(TStreamContent_URL(content));
    const char* url = urlText.Text();
    const char* path = nullptr;
    int32_t pathLength = 0;
    DownloadFile_URLPath(url, &path, &pathLength);
    TKernelText pathText{};
    TKernelText name{};
    bool named = false;
    if (pathLength > 0 && KernelText_Set(&pathText, path, pathLength))
        named = PathFileName(pathText.fText, &name) && name.fLength > 0;
    CBrowserWnd_NotifyFileDownload(named ? name.fText : "dl_file", answer);
    KernelText_Free(&pathText);
    KernelText_Free(&name);
    const char* chosen = KernelText_Get(answer);
    if (!chosen[0])
        return TAsked::Empty;
    // A cut path names another file, perhaps one the user keeps.
    if (std::strlen(chosen) >= sizeof state->fPath.fText)
        return TAsked::TooLong;
    GlueFixedText_Set(&state->fPath, chosen);
    return TAsked::Path;
}

}  // namespace

int32_t DownloadToFile_RegisterTypes(TBrowser* browser)
{
    for (const TDownloadType& entry : gTypes) {
        if (!TBrowser_HelperAppRegisterCommandTypeAvail(browser, entry.fType, nullptr))
            return 0;
    }
    return 1;
}

void DownloadToFile_Reset(TDownloadRecord* state) { *state = TDownloadRecord{}; }

void DownloadToFile_SetCheck(int32_t type, TDownloadCheckProc check)
{
    for (TDownloadType& entry : gTypes) {
        if (entry.fType == type)
            entry.fCheck = check ? check : type == kType_SnippetCard ? CheckSnippetCard : nullptr;
    }
}

bool DownloadToFile_WriteFile(const char* path, const void* data, int32_t length)
{
    return DownloadFile_Write(path, data, length);
}

void DownloadToFile_Step(TDownloadRecord* state)
{
    CBrowserGlue* glue = GetBrowserGlue();
    TBrowser* browser = GetGlueBrowser();
    if (state->fHelperStream == 0 || TBrowser_CommandNum(browser) > 0)
        return;
    if (state->fAbort) {
        DropStream(state);
        CBrowserWnd_NotifyFileDownloadEnd("", 2);
        StopTimer();
        return;
    }
    TStreamContent* content = THelperApp_StreamContent(browser, state->fHelperStream);
    if (!content) {
        // The core dropped the stream itself: nothing to save.
        DownloadToFile_Reset(state);
        CBrowserWnd_NotifyFileDownloadEnd("", 1);
        StopTimer();
        return;
    }
    const int32_t type = TStreamContent_ContentType(content);
    const TDownloadType* entry = FindType(type);
    if (entry && entry->fCheck && entry->fCheck(content) == 0) {
        // Refused: the host hears of the end and the timer stops, rather
        // than a download that silently vanishes with its timer running.
        DropStream(state);
        CBrowserWnd_NotifyFileDownloadEnd("", 1);
        StopTimer();
        return;
    }
    if (state->fPath.fText[0] == 0) {
        TKernelText answer{};
        const TAsked asked = AskPath(state, content, &answer);
        if (asked != TAsked::Path) {
            DropStream(state);
            if (asked == TAsked::TooLong)
                CBrowserWnd_NotifyFileDownloadEnd(ReportedName(KernelText_Get(&answer)), 1);
            KernelText_Free(&answer);
            StopTimer();
            return;
        }
        KernelText_Free(&answer);
    }
    const char* name = ReportedName(state->fPath.fText);
    const int32_t done = TStreamContent_CurrentLength(content);
    const bool finished = TStreamContent_CheckDone(content);
    // A server that announces no length ends its transfer by closing: once
    // it has, what came is the whole of it, not a transfer cut short.
    const int32_t announced = TStreamContent_EntityLength(content);
    const int32_t total = finished && announced < 0 ? done : announced;
    CBrowserWnd_NotifyFileDownloadStatus(name, done, total);
    if (!finished) {
        state->fDone = done;
        state->fTotal = total;
        return;
    }
    CGlueWindow* window = state->fWindow;
    if (done != total) {
        if (CPageLog** slot = PaneLogOf(window))
            PaneLog_Cancel(slot);
        TGlueFixedText reported;
        GlueFixedText_Set(&reported, name);
        DropStream(state);
        CBrowserWnd_NotifyFileDownloadEnd(reported.fText, 1);
        StopTimer();
        return;
    }
    const bool written = DownloadToFile_WriteFile(state->fPath.fText, TStreamContent_LockData(content), total);
    TStreamContent_UnlockData(content);
    TGlueFixedText path;
    TGlueFixedText url;
    TGlueFixedText reported;
    GlueFixedText_Set(&path, state->fPath.fText);
    GlueFixedText_Set(&url, TURLStringText(TStreamContent_URL(content)).Text());
    GlueFixedText_Set(&reported, name);
    THelperApp_DeleteStream(browser, state->fHelperStream);
    state->fHelperStream = 0;
    CBrowserWnd_NotifyFileDownloadEnd(reported.fText, written ? 0 : 1);
    StopTimer();
    if (window) {
        // A card's log ends at once, before its viewer opens the card; any
        // other log takes in what the viewer does.
        CPageLog** slot = type == kType_SnippetCard ? CardLogOf(glue, window) : PaneLogOf(window);
        SetLogSizes(slot, total);
        if (type == kType_SnippetCard)
            EndLog(slot);
    }
    if (written)
        OpenSavedFile(glue, path.fText, url.fText, type, window);
    // The viewer may have closed the window: closing it forgets it here.
    EndLog(PaneLogOf(state->fWindow));
    DownloadToFile_Reset(state);
}
