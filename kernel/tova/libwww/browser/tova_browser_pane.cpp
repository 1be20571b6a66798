// Browser pane: the pane operations behind the display interface, and the pane's
// contents, title, frame mode and requests.
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_formvalues.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_winframe.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_fonts.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/layout/tova_layout.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;

template <typename Proc>
Proc Word(void* const* display, int32_t index)
{
    return display ? reinterpret_cast<Proc>(display[index]) : nullptr;
}

}  // namespace

void TBrowser_SetAWSInterfaceX(TBrowser* browser, int32_t index, void* const* display)
{
    if (!browser || index != 0)
        return;
    browser->fCoreDisplay = display;
    // Pages measure with the record's fonts; without memory for them pages are not made.
    (void)TBrowser_UseDisplayFonts(browser, display);
}

void* const* TBrowser_AWSInterface(TBrowser* browser) { return browser ? browser->fCoreDisplay : nullptr; }

void* TBrowserPane_HostPane(const TBrowserPane* pane) { return pane ? pane->fHostPane : nullptr; }

namespace {

using AttachProc = void (*)(void* hostPane, void* pageWindow);

void ClearHostPane(TBrowserPane* pane)
{
    pane->fHostPane = nullptr;
    pane->fResizes = 0;
    pane->fFramesScroll = tova_false;
}

}  // namespace

void TBrowserPane_ForgetHostPane(TBrowserPane* pane, const void* hostPane)
{
    if (pane && hostPane && pane->fHostPane == hostPane)
        ClearHostPane(pane);
}

void TBrowserPane_DetachHostPane(TBrowserPane* pane)
{
    if (!pane)
        return;
    void* const host = pane->fHostPane;
    ClearHostPane(pane);
    AttachProc attach = Word<AttachProc>(TBrowser_AWSInterface(TBrowserPane_Browser(pane)), kCoreAWS_AttachWindow);
    if (attach && host)
        attach(host, nullptr);
}

void TBrowserPane_AttachHostPane(TBrowser* browser, TBrowserPane* pane, void* hostPane)
{
    if (!pane)
        return;
    pane->fHostPane = hostPane;
    // A pane with a host pane is shown.
    const uint32_t shown = TOVA_PANE_SHOWN;
    TBrowserPane_ChangeFlags(pane, hostPane ? shown : 0u, hostPane ? 0u : shown);
    if (AttachProc attach = Word<AttachProc>(TBrowser_AWSInterface(browser), kCoreAWS_AttachWindow); attach && hostPane)
        attach(hostPane, pane);
}

void TBrowser_PanePaint(TBrowser* browser, TBrowserPane* pane, void* dc, const TRect* rect)
{
    if (!pane || !dc || !rect)
        return;
    // The window's magnified drawing hears what the root pane paints before it is painted.
    if (pane->fWindow && pane == &pane->fWindow->fRootPane)
        TBrowserMagDraw_SetPaintRect(pane->fWindow, rect);
    using Fill = void (*)(void* hostPane, void* dc, const TRect* rect, uint32_t color);
    if (Fill fill = Word<Fill>(TBrowser_AWSInterface(browser), kCoreAWS_FillRect))
        fill(TBrowserPane_HostPane(pane), dc, rect, TOVA_PANE_PAINT_COLOR);
    // A made page draws itself over the background, into the caller's context.
    if (TPageLayout* layout = pane->fPage.fPageLayout)
        TPageLayout_Paint(layout, dc, rect);
}

namespace {

// A place on one axis held between the start and the last view of the page,
// as the layout holds its own scroll; an extent not known yet (nothing laid
// out) sets no end. Past the end, the page positions of pointer events,
// view place plus scroll, would leave the int32 range.
int32_t HeldPlace(int32_t at, int32_t extent, int32_t view)
{
    const int32_t end = extent > 0 ? std::max(extent - view, 0) : INT32_MAX;
    return std::clamp(at, 0, end);
}

}  // namespace

void TBrowser_PaneScrollTo(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y)
{
    if (!pane)
        return;
    const TPageFocusState* state = TPageDepot_FocusState(pane);
    TRect view;
    TBrowserPane_PageView(pane, &view);
    pane->fScrollX = HeldPlace(x, state ? state->fPageWidth : 0, view.fWidth);
    pane->fScrollY = HeldPlace(y, pane->fScrollExtentY, view.fHeight);
    if (TPageLayout* layout = pane->fPage.fPageLayout)
        TPageLayout_FollowPaneScroll(layout);
    // The whole pane shows other content now.
    TBrowserPane_RedrawAll(browser, pane);
    if (browser)
        TBrowser_WakeUpApplication(browser);
}

void TBrowserPane_RedrawAll(TBrowser* browser, TBrowserPane* pane)
{
    void* const* display = TBrowser_AWSInterface(browser);
    using Invalidate = void (*)(void* hostPane, const TRect* rect);
    using Update = void (*)(void* hostPane);
    Invalidate invalidate = Word<Invalidate>(display, kCoreAWS_InvalidateRect);
    Update update = Word<Update>(display, kCoreAWS_Update);
    void* host = pane ? TBrowserPane_HostPane(pane) : nullptr;
    if (!host || !invalidate || !update)
        return;
    using PaneSize = void (*)(void* hostPane, int32_t* width, int32_t* height);
    int32_t width = 0, height = 0;
    if (PaneSize size = Word<PaneSize>(display, kCoreAWS_GetPaneSize))
        size(host, &width, &height);
    const TRect all{0, 0, width, height};
    invalidate(host, &all);
    update(host);
}

void TBrowser_PaneResize(TBrowser* browser, TBrowserPane* pane)
{
    if (!pane)
        return;
    ++pane->fResizes;
    // The page takes the host pane's new size: the view it was laid out for
    // gives way, and a page that depends on the size is formatted and
    // painted again (a frame whose border was dragged, say).
    if (TPageLayout* layout = TBrowserPane_PageLayout(pane)) {
        if (TPageFocusState* state = TPageDepot_FocusState(pane)) {
            state->fViewWidth = 0;
            state->fViewHeight = 0;
        }
        TRect view;
        TBrowserPane_PageView(pane, &view);
        if (TPageLayout_Resize(layout, view.fWidth, view.fHeight))
            layout->fFlags &= ~TOVA_LAYOUT_VIEW_CURRENT;
    }
    (void)TBrowserPane_RedrawIfAsked(pane);
    if (browser)
        TBrowser_WakeUpApplication(browser);
}

int32_t TBrowserPane_ResizeCount(const TBrowserPane* pane)
{
    return pane ? pane->fResizes : 0;
}

int32_t TBrowser_SetFocus(TBrowser* browser, TBrowserPane* pane, const TPageElementInfo* info)
{
    // A place without a focusable element leaves the focus where it was.
    TBrowserWindow* window = pane ? pane->fWindow : nullptr;
    if (!window || !info || !info->fTarget)
        return 0;
    if (!TBrowser_SetFocus(browser, window, pane, info->fTarget, 0, 0))
        return 0;
    return TBrowserPane_FocusedTarget(pane) == info->fTarget ? 1 : 0;
}

int32_t TBrowser_SetFocus(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane, TPageFocusTarget* target,
                          int32_t dx, int32_t dy)
{
    if (!window && pane)
        window = pane->fWindow;
    if (!pane && window)
        pane = &window->fRootPane;
    if (!window || !pane || pane->fWindow != window || !TPageDepot_FocusState(pane))
        return 0;
    // The change wakes the host.
    (void)TBrowserWindow_ChangeFocus(window, pane, target, dx, dy, 0);
    // The focused form control takes the keys: a page input's control is
    // handed to the pane's display, which made it; a control that a host's
    // own target carries goes to the core's focus word, as the host's
    // targets always did. The other of the two hears none, which ends an
    // inline edit (that may re-enter here: the target is read once, first).
    TPageFocusTarget* focused = TBrowserWindow_FocusedPane(window) == pane ? TBrowserPane_FocusedTarget(pane) : nullptr;
    void* control = focused && focused->fInputType >= 0 ? focused->fControl : nullptr;
    const bool pageControl = focused && focused->fPageInput;
    TBrowserPane_AWSFocusControl(pane, pageControl ? control : nullptr);
    void* const* display = TBrowser_AWSInterface(browser ? browser : window->fBrowser);
    if (display && display[kCoreAWS_FocusControl]) {
        using FocusWord = void (*)(TBrowserPane*, void*);
        reinterpret_cast<FocusWord>(display[kCoreAWS_FocusControl])(pane, pageControl ? nullptr : control);
    }
    return 1;
}

TBrowserPane* TBrowser_WindowCurrentFrame(TBrowser* browser, TBrowserWindow* window)
{
    return window ? TBrowser_WindowSelectedPane(browser, window) : nullptr;
}

tova_bool TBrowser_PaneFramesScroll(TBrowser* browser, TBrowserPane* pane)
{
    (void)browser;
    return pane ? pane->fFramesScroll : tova_false;
}

void TBrowserPane_SetFramesScroll(TBrowserPane* pane, tova_bool scroll)
{
    if (pane)
        pane->fFramesScroll = scroll;
}

int32_t TBrowser_WindowMagnification(TBrowser* browser, const TBrowserWindow* window)
{
    (void)window;
    const int32_t value = browser ? TBrowser_PrefInteger(browser, kBrowserPref_Magnification) : 0;
    return value >= 1 ? value : 256;
}

uint32_t TBrowser_WindowViewFlags(TBrowser* browser, const TBrowserWindow* window)
{
    (void)browser;
    return window ? window->fViewFlags : 0;
}

void TBrowserWindow_SetViewFlags(TBrowserWindow* window, uint32_t flags)
{
    if (window)
        window->fViewFlags = flags;
}


// ---- What the page depot and the layout use of a pane and its browser ---------------

TBrowser* TBrowserPane_Browser(const TBrowserPane* pane)
{
    return pane && pane->fWindow ? pane->fWindow->fBrowser : nullptr;
}
TBrowserPane* TBrowserPane_ParentPane(const TBrowserPane* pane) { return pane ? pane->fPage.fParent : nullptr; }
TPageDepot* TBrowserPane_PageDepot(const TBrowserPane* pane) { return pane ? pane->fPage.fPageDepot : nullptr; }
TPageLayout* TBrowserPane_PageLayout(const TBrowserPane* pane) { return pane ? pane->fPage.fPageLayout : nullptr; }
uint32_t TBrowserPane_Options(const TBrowserPane* pane) { return pane ? pane->fPage.fOptions : 0; }
uint32_t TBrowserPane_ImageSwitches(const TBrowserPane* pane)
{
    return pane ? pane->fSettings.fStyleFlags & kWindowStyle_ImageSwitches : 0;
}
uint32_t TBrowserPane_Flags(const TBrowserPane* pane) { return pane ? pane->fPage.fFlags : 0; }
uint32_t TBrowserPane_RequestOptions(const TBrowserPane* pane) { return pane ? pane->fPage.fRequestOptions : 0; }
int32_t TBrowserPane_DocContentBy(const TBrowserPane* pane)
{
    if (!pane)
        return 0;
    // How the shown content was asked for; a pane without one answers what its maker set.
    if (pane->fPageContent)
        return int32_t(pane->fPageContent->fRequestFlag & TOVA_CONTENT_CACHEMODE_MASK);
    return pane->fPage.fDocContentBy & 0xF00;
}
uint32_t TBrowserPane_LayoutOptions(const TBrowserPane* pane) { return pane ? pane->fPage.fLayoutOptions : 0; }
int32_t TBrowserPane_StyleHookState(const TBrowserPane* pane) { return pane ? pane->fPage.fStyleHook : 0; }
tova_bool TBrowserPane_ExemptsVirusCheck(const TBrowserPane* pane) { return pane ? pane->fPage.fVirusExempt : 0; }
uint32_t TBrowserPane_DocURL(const TBrowserPane* pane)
{
    if (!pane)
        return 0;
    // A loaded document's URL is its content's; the page record's word serves panes made without one.
    return pane->fPageContent ? TContent_URL(pane->fPageContent).fId : pane->fPage.fDocURL;
}

tova_bool TBrowserPane_HasHostWindow(const TBrowserPane* pane)
{
    return pane && pane->fWindow && pane->fWindow->fHostWindowObject ? tova_true : tova_false;
}

int32_t TBrowser_LanguageSet(const TBrowser* browser) { return browser ? browser->fLanguageSet : -1; }

int32_t TBrowser_LocationCharSets(const TBrowser* browser, int32_t charset, int32_t* out_url_charset)
{
    if (charset == -1)
        charset = CharSet_LangSetArchetype(browser->fLanguageSet);
    // A language set the host gave outside the known ones has no charset of
    // its own: it reads as those without one do, for the URL module takes no
    // negative charset.
    if (charset < 0)
        charset = TOVA_CHARSET_US_ASCII;
    *out_url_charset =
        CharSetInfo_GetLangSet(charset) == TOVA_I18N_LANGSET_UNIVERSAL ? int32_t(TOVA_CHARSET_UTF_8) : charset;
    return charset;
}
const void* TBrowser_VirusCheckerFactory(const TBrowser* browser)
{
    return browser ? browser->fVirusCheckerFactory : nullptr;
}
const void* TBrowser_SetVirusCheckerFactory(TBrowser* browser, const void* factory)
{
    if (!browser)
        return nullptr;
    const void* previous = browser->fVirusCheckerFactory;
    browser->fVirusCheckerFactory = factory;
    return previous;
}

namespace {

TBrowserCommand NoticeCommand(int32_t code, int32_t mode, TBrowserPane* pane, uint32_t url, int32_t value,
                              void* object)
{
    TBrowserCommand command;
    std::memset(&command, 0, sizeof(command));
    command.fType = code;
    command.fWindow = pane ? pane->fWindow : nullptr;
    command.fPane = pane;
    command.fNoticeMode = mode;
    // A virus notice's value word names its source; an error notice's scope is its own word.
    if (code != TOVA_BROWSER_CMD_ERRORNOTICE)
        command.fValue = mode;
    command.fErrorCode = value;
    command.fNoticeObject = object;
    if (url) {
        const TFixedString text{url};
        {
            TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
            command.fURL = FixedString_NewFS(text);
        }
        TBrowserCommand_CopyURLText(text, command.fMessage);
    }
    return command;
}

int32_t Post(TBrowser* browser, const TBrowserCommand& command)
{
    return browser && TBrowser_PostCommand(browser, &command) ? 1 : 0;
}

int32_t PostOrTidy(TBrowser* browser, TBrowserCommand* command)
{
    if (Post(browser, *command))
        return 1;
    TBrowserCommand_Tidy(command);
    return 0;
}

}  // namespace

int32_t TBrowser_PostErrorNotice(TBrowser* browser, int32_t mode, TBrowserPane* pane, int32_t code, uint32_t url,
                                 int32_t value)
{
    TBrowserCommand command = NoticeCommand(TOVA_BROWSER_CMD_ERRORNOTICE, mode, pane, url, value, nullptr);
    command.fNoticeKind = code;
    // A window's notice (scope 1, named by its root pane) is not about a pane;
    // the application's (scope 0) is about neither.
    if (mode == 0)
        command.fWindow = nullptr;
    if (mode == 0 || mode == 1)
        command.fPane = nullptr;
    if (url && !command.fURL)
        return 0;  // the URL is what the notice is about
    if (code == 0 || code == 1) {
        // Memory is short: the notice goes urgently into its reserve item,
        // allocates nothing and wakes nobody; the poster hears 0 either way
        // (the queued notice owns the URL's reference).
        if (!TBrowser_PostCommandX(browser, &command,
                                   kBrowserPost_Urgent | (code == 0 ? kBrowserPost_Reserve0 : kBrowserPost_Reserve1)))
            TBrowserCommand_Tidy(&command);
        return 0;
    }
    return PostOrTidy(browser, &command);
}

int32_t TBrowser_PostVirusDetected(TBrowser* browser, int32_t mode, TBrowserPane* pane, TContent* content,
                                   uint32_t url, int32_t level)
{
    // The answer for an inclusion names it by the URL; a copy that cannot be
    // had leaves the answer for whichever inclusions it selects by level.
    TBrowserCommand command = NoticeCommand(TOVA_BROWSER_CMD_VIRUSDETECTED, mode, pane, url, level, content);
    return PostOrTidy(browser, &command);
}

int32_t TBrowser_PostVirusCheckError(TBrowser* browser, int32_t kind, TBrowserPane* pane, TContent* content,
                                     uint32_t url, int32_t code)
{
    TBrowserCommand command = NoticeCommand(TOVA_BROWSER_CMD_VIRUSERROR, kind, pane, url, code, content);
    return PostOrTidy(browser, &command);
}

int32_t TBrowser_PostVirusCheck(TBrowser* browser, int32_t kind, TBrowserPane* pane, TContent* content, void* log)
{
    TBrowserCommand command = NoticeCommand(TOVA_BROWSER_CMD_VIRUSCHECK, kind, pane, 0, 0, log);
    command.fContentType = content ? TContent_ContentType(content) : -1;
    command.u.fNotice.fRecord = content;
    return Post(browser, command);
}

void TBrowser_SetFontProcs(TBrowser* browser, const TBrowserFontProcs* procs) { browser->fFontProcs = procs; }

namespace {

const TBrowserFontProcs* FontProcs(const TBrowserPane* pane)
{
    const TBrowser* browser = TBrowserPane_Browser(pane);
    return browser ? browser->fFontProcs : nullptr;
}

}  // namespace

const TPageFontDatabase* TBrowserPane_FontDatabase(const TBrowserPane* pane)
{
    const TBrowserFontProcs* procs = FontProcs(pane);
    return procs ? procs->fDatabase : nullptr;
}

uintptr_t TBrowserPane_MakeFont(TBrowserPane* pane, const TPageFontEntry* entry, int32_t pixel_size,
                                const char* family, int32_t family_length, const TStyleFontKey* request,
                                int32_t charset)
{
    const TBrowserFontProcs* procs = FontProcs(pane);
    return procs && procs->fMake
               ? procs->fMake(procs->fUser, entry, pixel_size, family, family_length, request, charset)
               : 0;
}

void TBrowserPane_ReleaseFont(TBrowserPane* pane, uintptr_t font)
{
    const TBrowserFontProcs* procs = FontProcs(pane);
    if (procs && procs->fRelease) procs->fRelease(procs->fUser, font);
}

void TBrowserPane_FontMetrics(TBrowserPane* pane, uintptr_t font, int32_t out_metrics[5])
{
    std::memset(out_metrics, 0, 5 * sizeof(int32_t));
    const TBrowserFontProcs* procs = FontProcs(pane);
    if (procs && procs->fMetrics) procs->fMetrics(procs->fUser, font, out_metrics);
}

tova_bool TBrowserPane_FontWidthTable(TBrowserPane* pane, uintptr_t font, int32_t charset, int16_t out_table[256])
{
    const TBrowserFontProcs* procs = FontProcs(pane);
    return procs && procs->fWidthTable ? procs->fWidthTable(procs->fUser, font, charset, out_table) : tova_false;
}

int32_t TBrowserPane_MeasureText(TBrowserPane* pane, uintptr_t font, const char* text, int32_t length,
                                 int32_t charset)
{
    const TBrowserFontProcs* procs = FontProcs(pane);
    return procs && procs->fMeasure ? procs->fMeasure(procs->fUser, font, text, length, charset) : 0;
}

uint32_t TBrowserPane_MagFlags(const TBrowserPane* pane) { return pane ? pane->fPage.fMagFlags & 3u : 0; }

namespace {

int32_t Scale(int32_t length, int32_t numerator, int32_t denominator)
{
    if (length == 0 || denominator == 0) return length;
    const int64_t scaled = int64_t(length) * numerator / denominator;
    if (scaled == 0) return length > 0 ? 1 : -1;
    if (scaled > INT32_MAX) return INT32_MAX;
    if (scaled < INT32_MIN) return INT32_MIN;
    return int32_t(scaled);
}

int32_t Factor(const TBrowserPane* pane, int32_t which)
{
    const int32_t f = pane ? pane->fPage.fMagFactor[which] : 0;
    return f > 0 ? f : 256;
}

}  // namespace

int32_t TBrowserPane_ScaleByMag(const TBrowserPane* pane, int32_t length) { return Scale(length, Factor(pane, 0), 256); }
int32_t TBrowserPane_UnscaleByMag(const TBrowserPane* pane, int32_t length)
{
    return Scale(length, 256, Factor(pane, 0));
}
int32_t TBrowserPane_ScaleByTextMag(const TBrowserPane* pane, int32_t length)
{
    return Scale(length, Factor(pane, 1), 256);
}
int32_t TBrowserPane_UnscaleByTextMag(const TBrowserPane* pane, int32_t length)
{
    return Scale(length, 256, Factor(pane, 1));
}

void TBrowserPane_FontSizeLimits(const TBrowserPane* pane, int32_t* out_min, int32_t* out_max)
{
    *out_min = pane && pane->fPage.fFontSizeMin > 0 ? pane->fPage.fFontSizeMin : 0;
    *out_max = pane && pane->fPage.fFontSizeMax > 0 ? pane->fPage.fFontSizeMax : INT32_MAX;
}

TContentClass* TBrowser_ContentClass(const TBrowser* browser)
{
    return browser ? const_cast<TContentClass*>(&browser->fContentClass) : nullptr;
}

const URLSchemeInfo* TBrowser_URLSettings(const TBrowser* browser)
{
    return browser ? &browser->fURLSchemeInfo : nullptr;
}

namespace {

struct PaneCodeKey {
    const TBrowserPane* fPane;
    int32_t fType;
};

tova_bool IsPaneCode(const TBrowserCommand* command, uintptr_t key)
{
    const auto* k = reinterpret_cast<const PaneCodeKey*>(key);
    return command->fType == k->fType && command->fPane == k->fPane ? tova_true : tova_false;
}

}  // namespace

void TBrowser_CancelPaneLoadsOfCode(TBrowser* browser, const TBrowserPane* pane, int32_t code)
{
    const PaneCodeKey key{pane, code};
    const TBrowserCommandMatcher matcher{6, reinterpret_cast<uintptr_t>(&key), reinterpret_cast<uintptr_t>(IsPaneCode),
                                         0};
    TBrowser_CommandCancel(browser, &matcher);
}

void TBrowser_CancelInclusionCommand(TBrowser* browser, const TBrowserPane* pane, uint32_t inclusion)
{
    TBrowser_CancelInclusionRequest(browser, pane, inclusion);
}

// ---- Contents, titles and requests ----------------------------------------------------------

tova_bool TBrowserPane_LoadString(TBrowserPane* pane, TFixedString url, int32_t mime_type, tova_vhandle text,
                                  int32_t charset, uint32_t content_flags)
{
    // What the pane shows now is left alone: the written text arrives as the
    // next content, which replaces the page after its unload handlers ran.
    pane->fPage.fFlags |= TOVA_PANE_ABORT;
    TContent* content = nullptr;
    if (Content_NewForWriting(nullptr, url, mime_type, charset, content_flags, &content) != TOVA_E_OK || !content)
        return tova_false;
    content->fFlag |= content_flags;
    if (text) {
        const int32_t length = TString_Length(text);
        const void* bytes = tova_std_vhandle_lock(text);
        const tova_bool written = TContent_WriteData(content, bytes, length);
        tova_std_vhandle_unlock(text);
        if (!written) {
            TContent_Delete(content);
            return tova_false;
        }
    }
    TBrowserPane_SetContent(pane, content);
    return tova_true;
}

void TBrowserPane_SetCurrentContent(TBrowserPane* pane, TContent* content)
{
    if (pane->fPageContent && pane->fPageContent != content)
        TContent_Delete(pane->fPageContent);
    if (pane->fPageContent != content) {
        pane->fContentSecure = 0;
        // A content that becomes current is what the pane shows, not a type set for a page shown without a load.
        if (content)
            pane->fHasContent = 0;
    }
    const bool fresh = content && pane->fPageContent != content;
    pane->fPageContent = content;
    // A history step's page belongs to its entry only once the window has
    // moved there (the switch drops its values then): the current entry is
    // still the page left, whose values are not this page's to drop.
    if (fresh && pane->fWindow && !pane->fHistoryEntry)
        TBrowserHistory_DropFreshFormValues(&pane->fWindow->fHistory, pane);
}

namespace {

// Puts a new copy in the place of a text; the old one is freed only when
// there is one, since the tank reports a free of nil as a caller error.
void ReplaceText(char** text, char* copy)
{
    if (*text)
        tova_std_memory_free(*text);
    *text = copy;
}

}  // namespace

void TBrowserPane_Tidy(TBrowserPane* pane)
{
    TBrowserPane_EndPage(pane);
    TBrowserPane_AbortNextContent(pane, 1);
    TBrowserPane_SetCurrentContent(pane, nullptr);
    ReplaceText(&pane->fTitle, nullptr);
    ReplaceText(&pane->fRequestedURL, nullptr);
    ReplaceText(&pane->fSourceText, nullptr);
    pane->fSourceLength = 0;
    if (pane->fStyleTitle)
        TFixedString_AddRefCount(pane->fStyleTitle, -1);
    pane->fStyleTitle = tova_handle_nil;
    if (pane->fNameStr)
        (void)TFixedString_Delete(pane->fNameStr);
    pane->fNameStr = tova_handle_nil;
    if (pane->fStateURL)
        (void)TFixedString_Delete(pane->fStateURL);
    pane->fStateURL = tova_handle_nil;
    pane->fStateWord = 0;
    pane->fOpener = nullptr;
    // The windows this pane opened outlive it: they forget where they came from.
    if (TBrowser* browser = TBrowserPane_Browser(pane))
        for (TBrowserWindow* window = browser->fWindows; window; window = window->fBrowserNext)
            if (window->fRootPane.fOpener == pane)
                window->fRootPane.fOpener = nullptr;
}

namespace {

char* CopyText(const char* text, int32_t length)
{
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (copy == nullptr)
        return nullptr;
    memcpy(copy, text, size_t(length));
    copy[length] = 0;
    return copy;
}

}  // namespace

void TBrowserPane_SetTitle(TBrowserPane* pane, const char* title, int32_t length, int32_t charset)
{
    if (pane->fPage.fFlags & TOVA_BROWSERPANE_KEEP_TITLE)
        return;
    char* copy = title ? CopyText(title, length) : nullptr;
    if (title && copy == nullptr)
        return;
    ReplaceText(&pane->fTitle, copy);
    pane->fTitleCharSet = charset;
    // A page's title is shown by the host as soon as it is known; an empty
    // one too, or the host would keep naming the page by the one before.
    using SetTitle = void (*)(void* hostPane, const char* title);
    void* host = TBrowserPane_HostPane(pane);
    if (SetTitle set = Word<SetTitle>(TBrowser_AWSInterface(TBrowserPane_Browser(pane)), kCoreAWS_SetTitle);
        set && host && pane->fTitle)
        set(host, pane->fTitle);
}

tova_bool TBrowserPane_SetFrameMode(TBrowserPane* pane, int32_t frameset)
{
    pane->fFrameMode = frameset ? 2 : 1;
    return tova_true;
}

tova_bool TBrowserPane_RequestLocation(TBrowserPane* pane, const char* url, int32_t length)
{
    char* copy = CopyText(url, length);
    if (copy == nullptr)
        return tova_false;
    ReplaceText(&pane->fRequestedURL, copy);
    return tova_true;
}

void TBrowserPane_DrawRect(TBrowserPane* pane, void* dc, const TRect* rect)
{
    TBrowser_PanePaint(TBrowserPane_Browser(pane), pane, dc, rect);
}

int32_t TBrowser_NativePixelMapType(const TBrowser* browser, int32_t type)
{
    if (!browser || type < 1 || type > 2)
        return type;
    const int32_t native = browser->fPixelMapTypes[type];
    return native ? native : type;
}

namespace {

constexpr bool IsDevice(int32_t device) { return device >= 0 && device <= 2; }

// Keeps a device's display and embed records in the browser's two arrays; false outside the devices.
template <class Display, class Embed>
bool StoreForDevice(const Display* (&displays)[3], const Embed* (&embeds)[3], int32_t device,
                    const Display* display, const Embed* embed)
{
    if (!IsDevice(device))
        return false;
    displays[device] = display;
    embeds[device] = embed;
    return true;
}

// Copies every word the host fills over the table's default.
template <size_t N>
void OverlayWords(void* (&table)[N], void* const (&host)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (host[i])
            table[i] = host[i];
}

}  // namespace

int32_t TBrowser_SetAWSInterfaceX(TBrowser* browser, int32_t device, const TAWSInterface* display,
                                  const TAWSEmbedInterface* embed)
{
    if (!browser || !StoreForDevice(browser->fAWSDisplay, browser->fAWSEmbed, device, display, embed))
        return 0;
    if (device == 0)
        TBrowser_SetAWSInterfaceX(browser, 0, display ? static_cast<void* const*>(display->fWords) : nullptr);
    return 1;
}

int32_t TBrowser_SetAWSInterface(TBrowser* browser, const TAWSInterface* display, const TAWSEmbedInterface* embed)
{
    return TBrowser_SetAWSInterfaceX(browser, 0, display, embed);
}

int32_t TBrowser_SetDeviceHostRecords(TBrowser* browser, int32_t device, const TAWSInterface* hostDisplay,
                                      const TAWSEmbedInterface* hostEmbed)
{
    return browser && StoreForDevice(browser->fDeviceHostDisplay, browser->fDeviceHostEmbed, device, hostDisplay,
                                     hostEmbed)
               ? 1
               : 0;
}

int32_t TBrowser_InstallDeviceInterfaces(TBrowser* browser, int32_t device, TAWSInterface* display,
                                         TAWSEmbedInterface* embed)
{
    if (!browser || !IsDevice(device) || !display || !browser->fDeviceHostDisplay[device])
        return 0;
    OverlayWords(display->fWords, browser->fDeviceHostDisplay[device]->fWords);
    if (const TAWSEmbedInterface* hostEmbed = browser->fDeviceHostEmbed[device]; hostEmbed && embed)
        OverlayWords(embed->fWords, hostEmbed->fWords);
    return TBrowser_SetAWSInterfaceX(browser, device, display, embed);
}

const TAWSInterface* TBrowser_DisplayInterfaceOf(const TBrowser* browser, int32_t device)
{
    return browser && device >= 0 && device <= 2 ? browser->fAWSDisplay[device] : nullptr;
}

const TAWSInterface* TBrowserWindow_DisplayInterface(const TBrowserWindow* window)
{
    return window ? TBrowser_DisplayInterfaceOf(window->fBrowser, window->fDisplayDevice) : nullptr;
}

const TAWSEmbedInterface* TBrowserWindow_EmbedInterface(const TBrowserWindow* window)
{
    const TBrowser* browser = window ? window->fBrowser : nullptr;
    const int32_t device = window ? window->fDisplayDevice : -1;
    return browser && device >= 0 && device <= 2 ? browser->fAWSEmbed[device] : nullptr;
}
