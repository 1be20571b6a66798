// Browsing modes: the browser's, each window's and each pane's mode, and the
// parser class that parses a page by the mode its pane gives it.
#include "tova/libwww/browser/tova_browser_modes.h"

#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"

namespace {

bool ValidMode(int32_t mode) { return mode >= 0 && mode < TOVA_BROWSING_MODE_COUNT; }

// A frame-set container only holds its frames: it shows no page of its own.
bool HoldsFramesOnly(const TBrowserPane* pane) { return pane->fFrameMode == 2; }

void SetPaneMode(TBrowserPane* pane, int32_t mode, int32_t state)
{
    pane->fBrowsingMode = mode;
    pane->fDecidedBrowsingMode = mode;
    pane->fBrowsingModeState = state;
}

// The start member: the parser the page's mode asks for starts in its place,
// and the parser keeps that class for every later call.
tova_bool SelectingStart(TContentParser* self, const TContentParserClass* base_cls, TContent* content, void* netdoc,
                         TPageOutline* outline, tova_bool restart)
{
    const auto* cls = reinterpret_cast<const TBrowsingModeParserClass*>(base_cls);
    auto* doc = static_cast<TNetDoc*>(netdoc);
    TBrowserPane* pane = doc ? TNetDoc_Pane(doc) : nullptr;
    if (cls->fSelectBrowsingModeProc == nullptr) {
        tovaDebugAssertFailPeer("parser_class->fSelectBrowsingModeProc != tova_nil", __FILE__, __LINE__, nullptr,
                                nullptr);
        return tova_false;
    }
    if (cls->fCheckChangeBrowsingModeProc == nullptr)
        tovaDebugAssertFailPeer("parser_class->fCheckChangeBrowsingModeProc != tova_nil", __FILE__, __LINE__, nullptr,
                                nullptr);
    const int32_t mode = pane ? BrowsingModes_StartPage(cls, pane, content) : TOVA_BROWSING_MODE_FULL;
    const THTMLParserClass* chosen = nullptr;
    if (mode == TOVA_BROWSING_MODE_FULL)
        chosen = cls->fHTMLParser;
    else if (ValidMode(mode))
        chosen = cls->fCompactParser;
    if (chosen == nullptr) {
        tovaDebugAssertFailPeer("browsing mode 0 to 3 with its parser", __FILE__, __LINE__, nullptr, nullptr);
        return tova_false;
    }
    self->fClass = &chosen->fBase;
    return chosen->fBase.fStart(self, &chosen->fBase, content, netdoc, outline, restart);
}

// The check procedure: whether a page shown in mode 2 may be offered in
// another mode. Only a page the automatic mode chose and that has come in
// whole is; how far its inclusions are is not weighed here.
tova_bool CheckChange(const TBrowsingModeParserClass*, TBrowserPane* pane)
{
    return pane->fBrowsingModeState == TOVA_BROWSING_STATE_AUTO && pane->fPageContent &&
                   (pane->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE)
               ? tova_true
               : tova_false;
}

}  // namespace

int32_t TBrowser_SetBrowsingMode(TBrowser* browser, int32_t mode)
{
    if (!browser)
        return TOVA_BROWSING_MODE_FULL;
    if (!ValidMode(mode)) {
        tovaDebugAssertFailPeer("0 <= mode && mode <= 3", __FILE__, __LINE__, nullptr, nullptr);
        return browser->fBrowsingMode;
    }
    browser->fBrowsingMode = mode;
    return mode;
}

void TBrowser_WindowSetBrowsingMode(TBrowser* browser, TBrowserWindow* window, int32_t mode)
{
    if (!browser || !window)
        return;
    if (!ValidMode(mode)) {
        tovaDebugAssertFailPeer("0 <= mode && mode <= 3", __FILE__, __LINE__, nullptr, nullptr);
        return;
    }
    window->fBrowsingMode = mode;
    // A pane of a frame set may change at once; any other waits for its page.
    TBrowserPane_EachDown(&window->fRootPane, [mode](TBrowserPane* pane) {
        if (!HoldsFramesOnly(pane))
            SetPaneMode(pane, mode,
                        (pane->fPage.fFlags & (TOVA_PANE_FRAMESET | TOVA_PANE_FRAMESET_NEST))
                            ? TOVA_BROWSING_STATE_POSSIBLE
                            : TOVA_BROWSING_STATE_AUTO);
    });
}

void TBrowser_WindowChangeBrowsingMode(TBrowser* browser, TBrowserWindow* window, int32_t mode)
{
    if (!browser || !window)
        return;
    if (window->fWindowFlags & TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE) {
        tovaDebugAssertFailPeer("(in_window->fWindowFlag & TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE) == 0", __FILE__,
                                __LINE__, nullptr, nullptr);
        return;
    }
    int32_t panes = 0;
    TBrowserPane_EachDown(&window->fRootPane, [&](TBrowserPane* pane) {
        if (pane->fBrowsingMode == TOVA_BROWSING_MODE_AUTO && pane->fBrowsingModeState == TOVA_BROWSING_STATE_OFFERED) {
            pane->fDecidedBrowsingMode = mode;
            pane->fBrowsingModeState = TOVA_BROWSING_STATE_REQUESTED;
            ++panes;
        }
    });
    if (panes == 0) {
        tovaDebugAssertFailPeer("panes > 0", __FILE__, __LINE__, nullptr, nullptr);
        return;
    }
    window->fWindowFlags |= TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE;
}

void TBrowserPane_TakeWindowBrowsingMode(TBrowserPane* pane)
{
    const TBrowserWindow* window = pane->fWindow;
    SetPaneMode(pane, window ? window->fBrowsingMode : TOVA_BROWSING_MODE_FULL, TOVA_BROWSING_STATE_NONE);
}

int32_t BrowsingModes_StartPage(const TBrowsingModeParserClass* cls, TBrowserPane* pane, TContent* content)
{
    const int32_t mode = cls->fSelectBrowsingModeProc ? cls->fSelectBrowsingModeProc(cls, pane, content)
                                                      : TOVA_BROWSING_MODE_FULL;
    SetPaneMode(pane, mode, mode == TOVA_BROWSING_MODE_AUTO ? TOVA_BROWSING_STATE_AUTO : TOVA_BROWSING_STATE_NONE);
    return mode;
}

int32_t BrowsingModes_SelectMode(const TBrowsingModeParserClass*, TBrowserPane* pane, TContent* content)
{
    const int32_t type = content ? TContent_ContentType(content) : -1;
    if (type != TOVA_MIMEID_TEXT_HTML && type != TOVA_MIMEID_XHTML)
        return TOVA_BROWSING_MODE_FULL;
    // A frame shows its pages in the mode of the page that holds it.
    if (const TBrowserPane* parent = TBrowserPane_ParentPane(pane))
        return parent->fBrowsingMode;
    return pane->fWindow ? pane->fWindow->fBrowsingMode : TOVA_BROWSING_MODE_FULL;
}

void BrowsingModeParser_Initialize(TBrowsingModeParserClass* cls, const THTMLParserClass* html,
                                   const THTMLParserClass* compact)
{
    cls->fBase = *html;
    cls->fBase.fBase.fStart = SelectingStart;
    cls->fHTMLParser = html;
    cls->fCompactParser = compact;
    cls->fSelectBrowsingModeProc = BrowsingModes_SelectMode;
    cls->fCheckChangeBrowsingModeProc = CheckChange;
}
