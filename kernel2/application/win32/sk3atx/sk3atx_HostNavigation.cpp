// The host's navigation and keys: a URL from the container becomes a load in
// the main browser window (local PDF files go to the viewer instead), a
// reload and an animation restart reach the main window, and the kernel
// window's keys become browser actions or scroll codes.
#include "application/win32/sk3atx/sk3atx_KernelHostCore.h"

#include "application/win32/sk3atx/services/sk3atx_URLText.h"
#include "application/win32/sk3atx/sk3atx_HostNavigation_standin.h"
#include "application/win32/sk3atx/sk3atx_KernelHostWnd.h"
#include "application/win32/sk3atx/traffic/sk3atx_CommOverload.h"
#include "generation.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_api.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace tova2 {

namespace {

// The array holds 8 bytes with its terminator. kFileSchemeLength counts the 7 visible characters,
// so the comparisons and copies below leave the terminator out.
constexpr char kFileScheme[] = "file://";
constexpr int32_t kFileSchemeLength = 7;
// MapKey's answer for a key that does not scroll. It must stay apart from the scroll codes 0 (up)
// and 1 (down).
constexpr int32_t kNoKeyScroll = 0xFFFF;
// Bit 30 of a Windows key message's long parameter, as it stands in the high word: the key was
// already down, so this is an automatic repeat.
constexpr int32_t kKeyFlagRepeat = 0x4000;
enum : int32_t { kVkReturn = 13, kVkEscape = 27, kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40 };
constexpr int32_t kPDFMimeTypes[] = {29, 10015, 10016};

// Null as long as there is no main view, so callers test the result before they reach into the
// window.
TBrowserWindow* MainWindow()
{
    CBrowserViewHolder* view = KernelHostWnd()->MainView();
    return view ? view->fWindow : nullptr;
}

// A navigation ends a communication-speed measurement that is running.
void NavigationStarts()
{
    CCommOverloadMeter* meter = CommOverloadMeter();
    if (meter->Measuring())
        meter->CommOverloadEvent(kCommOverload_Navigation);
}

tova_bool HasFileScheme(const char* url, int32_t length)
{
    return length > kFileSchemeLength && tova_ss_iequal_ss(url, kFileSchemeLength, kFileScheme, kFileSchemeLength);
}

tova_bool EndsWithPDF(const char* url, int32_t length)
{
    // Only the last four characters count, in either case: "a.PDF" matches, "a.pdf#page=2" does
    // not. The length test comes first so that the pointer never starts before the text.
    return length >= 4 && tova_ss_iequal_ss(url + length - 4, 4, ".pdf", 4);
}

// The URL with a slash after "file://" when none follows it; a new block.
char* WithFileSlash(char* escaped)
{
    const int32_t length = tova_strlen(escaped);
    if (escaped[kFileSchemeLength] == '/')
        return escaped;
    auto* out = static_cast<char*>(tova_std_memory_alloc(length + 2));
    // Without memory the unchanged block goes back, so the caller still holds a valid text that it
    // owns.
    if (!out)
        return escaped;
    tova_mem_copy(out, escaped, kFileSchemeLength);
    out[kFileSchemeLength] = '/';
    // The count has one more for the terminator, which moves along with the rest.
    tova_mem_copy(out + kFileSchemeLength + 1, escaped + kFileSchemeLength, length - kFileSchemeLength + 1);
    tova_std_memory_free(escaped);
    return out;
}

tova_bool SameAsCurrent(TBrowser* browser, TBrowserWindow* window, const char* escaped)
{
    // The pane's URL is escaped the same way as the new one before the two are compared, byte for
    // byte and with letter case. No current URL or no memory counts as different, which leads to
    // an ordinary load.
    const TFixedString current = TBrowser_WindowMakeRootPaneURL(browser, window);
    if (!current)
        return 0;
    const int32_t length = TFixedString_Length(current);
    auto* text = static_cast<char*>(tova_std_memory_alloc(length + 1));
    tova_bool same = 0;
    if (text) {
        (void)tova_format_fixed_string(text, current);
        text[length] = 0;
        if (char* current_escaped = EscapeDoubleByteChars(text)) {
            same = tova_strcmp(current_escaped, escaped) == 0;
            tova_std_memory_free(current_escaped);
        }
        tova_std_memory_free(text);
    }
    (void)TFixedString_Delete(current);
    return same;
}

}  // namespace

tova_bool HostCore_ShowsPDF(TBrowserWindow* window)
{
    // The window must not be null; MapKey has tested it before it asks. A window without a root
    // pane or content shows no PDF.
    const TContent* content = window->fRootPane ? window->fRootPane->fContent : nullptr;
    if (!content)
        return 0;
    for (int32_t type : kPDFMimeTypes)
        if (TContent_ContentType(content) == type)
            return 1;
    return 0;
}


void CKernelHostCore::SetLocation(const char* url, int32_t reloadIfSame)
{
    if (!url)
        return;
    // The escaped copy belongs to this method, and every way out from here on has to free it. The
    // caller keeps url.
    char* escaped = EscapeDoubleByteChars(url);
    if (!escaped)
        return;
    if (Kernel_Generation().fHostLayerOldest) {
        // The oldest handsets know the scheme only as written in small
        // letters, and open no local document in a viewer of its own.
        if (tova_strlen(escaped) > kFileSchemeLength && tova_ss_equal_ss(escaped, kFileSchemeLength, kFileScheme, kFileSchemeLength))
            escaped = WithFileSlash(escaped);
    } else if (HasFileScheme(escaped, tova_strlen(escaped))) {
        escaped = WithFileSlash(escaped);
        // The viewer takes the document only in PDF mode 1; otherwise a PDF goes on as an ordinary
        // local page.
        if (fPDF.fPDFMode == 1 && EndsWithPDF(escaped, tova_strlen(escaped))) {
            if (!reloadIfSame)
                NavigationStarts();
            OpenPDFFromURL(escaped);
            tova_std_memory_free(escaped);
            return;
        }
        const char* path = url + kFileSchemeLength;
        if (*path == '/')
            ++path;
        OperatorCore_SetLocalPath(path);
    }
    TBrowserWindow* window = MainWindow();
    if (reloadIfSame) {
        // The page that is already shown is reloaded in place, without a new typed location. A
        // different page, or no main window, falls through to the load below.
        if (window && SameAsCurrent(fBrowser, window, escaped)) {
            (void)TBrowser_WindowReload(fBrowser, window, 1);
            tova_std_memory_free(escaped);
            return;
        }
    } else {
        NavigationStarts();
    }
    (void)TBrowser_WindowSetLocationX(fBrowser, window, escaped, nullptr, TBROWSER_LOCATION_TYPED, -1);
    tova_std_memory_free(escaped);
}

void CKernelHostCore::ReloadContents()
{
    // A card or template page that is there is loaded through SetLocation before the reload is
    // asked for. With both there, the template's load comes second.
    NavigationStarts();
    if (const char* card = HostCore_SnippetCardPageURL())
        SetLocation(card, 0);
    if (const char* page = HostCore_MailTemplatePageURL())
        SetLocation(page, 0);
    (void)TBrowser_WindowReload(fBrowser, MainWindow(), 1);
}

void CKernelHostCore::RestartAnimations()
{
    TBrowserWindow* window = MainWindow();
    TBrowserPane* root = window ? window->fRootPane : nullptr;
    if (!root)
        return;
    (void)TBrowser_PaneResetAnimation(fBrowser, root);
    // Rewind goes before play, so the animation runs from its first frame.
    TBrowser_BREK2_RewindFlash(fBrowser, root);
    TBrowser_BREK2_PlayFlash(fBrowser, root);
}

int32_t CKernelHostCore::MapKey(int32_t key, int32_t repeat, int32_t flags)
{
    // Answers 0 for up and 1 for down; every other key gets kNoKeyScroll, whether it caused an
    // action here or not.
    TBrowserWindow* window = MainWindow();
    if (!window)
        return kNoKeyScroll;
    const bool auto_repeat = (flags & kKeyFlagRepeat) != 0;
    // The oldest handsets capture no PDF and show none: neither holds a key back.
    const bool oldest = Kernel_Generation().fHostLayerOldest;
    switch (key) {
    case kVkReturn:
        // A held key acts once, as its repeats are dropped. Except on the oldest handsets, a
        // running capture holds the action back too.
        if (!auto_repeat && (oldest || !HostCore_CaptureTaskRunning()))
            (void)TBrowser_WindowNotifyKeyAction(fBrowser, window);
        return kNoKeyScroll;
    case kVkEscape:
        if (!auto_repeat)
            (void)TBrowser_WindowParentFrame(fBrowser, window);
        return kNoKeyScroll;
    case kVkLeft:
    case kVkRight:
        // Repeats are not filtered here, so a held arrow key keeps stepping through the history.
        // While a PDF is shown, left and right leave the history alone.
        if (oldest || !HostCore_ShowsPDF(window))
            (void)TBrowser_WindowHistoryBackForw(fBrowser, window, key == kVkLeft ? -1 : 1);
        return kNoKeyScroll;
    case kVkUp:
        return 0;
    case kVkDown:
        return 1;
    default:
        OperatorInput_Key(key, repeat, flags);
        return kNoKeyScroll;
    }
}

}  // namespace tova2
