/*
 * Keeps in one record what the host's navigation and key handling hand over, and gives it back to
 * whoever asks. Setters overwrite the record's fields, and the player's calls append letters to a
 * short text in it. The snippet capture view is the one real object here: it is made through the
 * host core, loaded with the card's page, and held outside the record. A reset therefore ends the
 * view first and then replaces the whole record.
 */
#include "application/win32/sk3atx/sk3atx_HostNavigation_standin.h"

#include "application/win32/sk3atx/sk3atx_KernelHostCore.h"
#include "application/win32/sk3atx/sk3atx_KernelHostWnd.h"
#include "tova/libwww/browser/tova_browser_api.h"

#include <cstring>

namespace tova2 {

namespace {

constexpr size_t kKeptText = 512;

struct Kept {
    char fLocalPath[kKeptText];
    bool fLocalPathSet;
    int32_t fKey;
    // Both URLs are kept as pointers, so the caller's texts must live until the next reset.
    const char* fCardURL;
    const char* fTemplateURL;
    char fPlayer[8];
};
Kept gKept = {{}, false, -1, nullptr, nullptr, {}};

void Keep(char (&to)[kKeptText], const char* text)
{
    // strncpy writes no terminator when the text fills the count, so the last byte is set by hand.
    // Null is kept as an empty text.
    std::strncpy(to, text ? text : "", kKeptText - 1);
    to[kKeptText - 1] = 0;
}

void Played(char call)
{
    const size_t n = std::strlen(gKept.fPlayer);
    // The last byte stays zero as the terminator: with 8 bytes, the eighth call and later ones are
    // dropped.
    if (n + 1 < sizeof gKept.fPlayer)
        gKept.fPlayer[n] = call;
}

}  // namespace

void OperatorCore_SetLocalPath(const char* path)
{
    Keep(gKept.fLocalPath, path);
    gKept.fLocalPathSet = true;
}
// The flag tells a path that was set, even an empty one, from none at all.
const char* OperatorCore_LocalPath() { return gKept.fLocalPathSet ? gKept.fLocalPath : nullptr; }
void OperatorInput_Key(int32_t key, int32_t, int32_t) { gKept.fKey = key; }
int32_t OperatorInput_LastKey() { return gKept.fKey; }
const char* HostCore_SnippetCardPageURL() { return gKept.fCardURL; }
const char* HostCore_MailTemplatePageURL() { return gKept.fTemplateURL; }

namespace {
CBrowserViewHolder* gSnippetCaptureView = nullptr;
}  // namespace

void CClipaSnipData_MakeCaptureView(const THostRect* rect)
{
    // At most one capture view exists, so an earlier one is deleted before its pointer is
    // overwritten.
    CClipaSnipData_EndCaptureView();
    CKernelHostCore* core = KernelHostWnd()->Core();
    CBrowserViewHolder* main = KernelHostWnd()->MainView();
    gSnippetCaptureView = core->NewOffscreenView(0, rect, main ? main->fWindow : nullptr);
    if (gSnippetCaptureView && gKept.fCardURL)
        (void)TBrowser_WindowSetLocationX(core->Browser(), gSnippetCaptureView->fWindow, gKept.fCardURL, nullptr,
                                          0x8000, -1);
}
CBrowserViewHolder* CClipaSnipData_CaptureView() { return gSnippetCaptureView; }
void CClipaSnipData_EndCaptureView()
{
    if (gSnippetCaptureView)
        KernelHostWnd()->Core()->DeleteView(gSnippetCaptureView);
    gSnippetCaptureView = nullptr;
}
void TBrowser_BREK2_RewindFlash(TBrowser*, TBrowserPane*) { Played('R'); }
void TBrowser_BREK2_PlayFlash(TBrowser*, TBrowserPane*) { Played('P'); }
const char* HostNavigationStandIn_PlayerCalls() { return gKept.fPlayer; }
void HostNavigationStandIn_Reset(tova_bool pdf_loaded, const char* card_url, const char* template_url)
{
    CClipaSnipData_EndCaptureView();
    gKept = Kept{{}, false, -1, card_url, template_url, {}};
    KernelHostWnd()->Core()->fPDFFiles.fPDFLoaded = pdf_loaded;
}

}  // namespace tova2
