// The browsing modes: the window's and the panes' modes, the automatic
// mode's change query, and the HTML class that picks the parser by mode.
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_browsing_mode_standin.h"
#include "tova/libwww/netdoc/tova_parser_tinyhtml.h"

namespace tova2 {

namespace {

// Pane flags the modes read (the browser core's).
constexpr uint32_t kPaneFrameSets = 0x04 | 0x08;
constexpr uint32_t kPaneIFrameRoot = 0x10;
constexpr uint32_t kPaneIFrameParent = 0x20;
constexpr uint32_t kPanePageMade = 0x200;
constexpr uint32_t kPaneStopping = 0x20000 | 0x40000 | 0x80000;
// Content request flags.
constexpr uint32_t kRequestKeepsMode = 0x10000 | 0x20000;
constexpr uint32_t kRequestWindowMode = 0x8000;

// Change states of a pane in mode 2.
enum : int32_t {
    kStateNone = 0,
    // TPageDepot_BrowsingModeUnavailable judges a pane only in this state, so one that asks, was
    // asked or was granted is not judged again.
    kStateUndecided = 1,
    kStateAsks = 2,
    // The query has been posted; TBrowser_WindowChangeBrowsingMode gives the host's answer to
    // panes in this state only.
    kStateAsked = 3,
    // The answer is held in fEffectiveBrowsingMode while fBrowsingMode stays 2, until
    // TBrowserWindow_ApplyBrowsingMode copies it over.
    kStateGranted = 4,
};

constexpr int32_t kModeAuto = 2;

bool ValidMode(int32_t mode) { return mode >= 0 && mode <= 3; }

// Visits each pane of the window's tree as the walk enters it (entering
// true) and leaves it; a visit answering true ends the walk.
template <typename Visit>
void WalkPanes(TBrowserWindow* window, Visit visit)
{
    TBrowserPane* root = window->fRootPane;
    if (!root)
        return;
    TPaneWalk walk;
    TBrowserPane* pane = nullptr;
    int32_t direction = TOVA_DOWN;
    TPaneWalk_Begin(&walk, root, TOVA_DOWN);
    // A pane is visited twice, so a visit that changes or counts panes has to test the direction
    // or it would act on the same pane two times.
    do {
        TPaneWalk_Step(&walk, &pane, &direction);
        if (visit(pane, direction == TOVA_DOWN))
            return;
    } while (!TPaneWalk_IsBack(&walk, root, TOVA_UP));
}

TBrowser* BrowserOf(const TBrowserPane* pane)
{
    if (pane->fBrowser)
        return pane->fBrowser;
    if (pane->fClass && pane->fClass->fBrowser)
        return pane->fClass->fBrowser;
    return pane->fWindow ? pane->fWindow->fBrowser : nullptr;
}

const TBrowsingModeParserClass* ParserClassOf(const TBrowserPane* pane)
{
    const TBrowser* browser = BrowserOf(pane);
    return browser ? browser->fBrowsingModeParser : nullptr;
}

bool AncestorShowsInlineFrames(const TBrowserPane* pane)
{
    // Starts at the pane itself, so a pane that carries the flag counts as its own ancestor here.
    for (const TBrowserPane* p = pane; p; p = p->fParent)
        if (p->fPaneFlag & kPaneIFrameParent)
            return true;
    return false;
}

}  // namespace

// ---- Mode-selecting class ------------------------------------------------------------------

void BrowsingModeParser_Initialize(TBrowsingModeParserClass* cls, const TTextHTMLParserClass* full_class,
                                   const TTextHTMLParserClass* compact_class)
{
    *cls = TBrowsingModeParserClass{};
    cls->fBase.fBegin = TBrowsingModeParser_Begin;
    cls->fFullParserClass = full_class;
    cls->fCompactParserClass = compact_class;
    cls->fSelectBrowsingModeProc = TBrowserPane_BrowsingModeFor;
    cls->fCheckChangeBrowsingModeProc = TPageDepot_BrowsingModeUnavailable;
}

tova_bool TBrowsingModeParser_Begin(TTextHTMLParser* parser, const TTextHTMLParserClass* base_class,
                                    TNetworkDocument* doc, TContent* content, tova_bool restart)
{
    // The cast relies on fBase being the first member and on this procedure being installed in a
    // TBrowsingModeParserClass.
    const auto* cls = reinterpret_cast<const TBrowsingModeParserClass*>(base_class);
    const TBrowserPane* pane = doc && doc->fDepot ? doc->fDepot->fPane : nullptr;
    // Without a pane the mode is -1, which matches neither class and ends in the assertion and a
    // false result.
    const int32_t mode = pane ? pane->fBrowsingMode : -1;
    const TTextHTMLParserClass* chosen = nullptr;
    if (mode == 0)
        chosen = cls->fFullParserClass;
    else if (mode >= 1 && mode <= 3)
        chosen = cls->fCompactParserClass;
    if (!chosen || !chosen->fBegin) {
        TOVA_ASSERT_MSG(false, "tova_false");
        return tova_false;
    }
    // The chosen class is passed on in place of this one, so its begin procedure reads its own
    // settings and not the selector's, whose base has only fBegin filled in.
    return chosen->fBegin(parser, chosen, doc, content, restart);
}

// ---- Settings ------------------------------------------------------------------------------

void TBrowser_SetBrowsingMode(TBrowser* self, int32_t mode)
{
    if (!ValidMode(mode)) {
        TOVA_ASSERT_MSG(false, "tova_false");
        return;
    }
    self->fBrowsingMode = mode;
}

void TBrowser_WindowSetBrowsingMode(TBrowser* self, TBrowserWindow* in_window, int32_t mode)
{
    TOVA_ASSERT_MSG(self != nullptr, "self != tova_nil");
    TOVA_ASSERT_MSG(in_window != nullptr, "in_window != tova_nil");
    if (!in_window)
        return;
    if (!ValidMode(mode)) {
        TOVA_ASSERT_MSG(false, "tova_false");
        return;
    }
    in_window->fBrowsingMode = mode;
    WalkPanes(in_window, [mode](TBrowserPane* pane, bool entering) {
        if (entering) {
            pane->fBrowsingMode = pane->fEffectiveBrowsingMode = mode;
            // A frameset pane starts out asking, so it does not hold up the window's query, which
            // waits for undecided panes. In modes other than 2 the state has no effect, since the
            // code acting on it tests for mode 2 first.
            pane->fBrowsingModeState = (pane->fPaneFlag & kPaneFrameSets) ? kStateAsks : kStateUndecided;
        }
        return false;
    });
}

// Records the host's answer without showing it yet. With answer 0, an asked pane keeps
// fBrowsingMode 2 and gets effective mode 0 and state granted. The window flag then holds back
// further queries until TBrowserWindow_ApplyBrowsingMode clears it.
void TBrowser_WindowChangeBrowsingMode(TBrowser*, TBrowserWindow* in_window, int32_t mode)
{
    TOVA_ASSERT_MSG((in_window->fWindowFlag & TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE) == 0,
                    "(in_window->fWindowFlag & TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE) == 0");
    int32_t panes = 0;
    WalkPanes(in_window, [&panes, mode](TBrowserPane* pane, bool entering) {
        if (entering && pane->fBrowsingMode == kModeAuto && pane->fBrowsingModeState == kStateAsked) {
            pane->fEffectiveBrowsingMode = mode;
            pane->fBrowsingModeState = kStateGranted;
            ++panes;
        }
        return false;
    });
    TOVA_ASSERT_MSG(panes > 0, "panes > 0");
    if (panes > 0)
        in_window->fWindowFlag |= TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE;
}

// ---- Panes ---------------------------------------------------------------------------------

int32_t TBrowserPane_BrowsingModeFor(TBrowserPane* pane)
{
    const TContent* content = pane->fContent;
    const uint32_t requested = content ? TContent_ByFlags(content) : 0;
    // These requests win over the rules below, even over a content type that would otherwise force
    // mode 0.
    if (requested & kRequestKeepsMode)
        return pane->fBrowsingMode;
    if (content && TContent_ContentType(content) != 0)
        return 0;
    const int32_t window_mode = pane->fWindow ? pane->fWindow->fBrowsingMode : 0;
    // Example for content of type 0: in a window of mode 1, a pane whose parent carries the
    // inline-frame flag and mode 0 gets 0 from that parent; with the window-mode request bit set
    // it gets 1.
    if (!AncestorShowsInlineFrames(pane) || (requested & kRequestWindowMode) || !pane->fParent)
        return window_mode;
    return pane->fParent->fBrowsingMode;
}

void TBrowserPane_SelectBrowsingMode(TBrowserPane* pane)
{
    const TBrowsingModeParserClass* parser_class = ParserClassOf(pane);
    TOVA_ASSERT_MSG(parser_class && parser_class->fSelectBrowsingModeProc != nullptr,
                    "parser_class->fSelectBrowsingModeProc != tova_nil");
    if (!parser_class || !parser_class->fSelectBrowsingModeProc)
        return;
    const int32_t mode = parser_class->fSelectBrowsingModeProc(pane);
    pane->fBrowsingMode = pane->fEffectiveBrowsingMode = mode;
    // Choosing a mode anew drops an earlier question or grant; only mode 2 goes back to being
    // judged.
    pane->fBrowsingModeState = mode == kModeAuto ? kStateUndecided : kStateNone;
}

tova_bool TPageDepot_BrowsingModeUnavailable(TPageDepot* depot)
{
    TBrowserPane* pane = depot->fPane;
    if (!pane || (pane->fPaneFlag & kPaneStopping) || pane->fBrowsingModeState != kStateUndecided ||
        !(pane->fSettings.fQueryMask & 0x1))
        return tova_false;
    int32_t counted = 0;
    int32_t unavailable = 0;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix;
         pix = TTree_Next(&depot->fTree, pix)) {
        TPageInclusion incl{};
        if (!TPageDepot_ReadInclusion(depot, pix, &incl))
            continue;
        const int32_t type = incl.fInclusionType >= 0 ? incl.fInclusionType : incl.fRequestedType;
        if (type != TOVA_PAGEINCL_TYPE_IMAGE && type != TOVA_PAGEINCL_TYPE_STYLESHEET &&
            type != TOVA_PAGEINCL_TYPE_SCRIPT)
            continue;
        ++counted;
        // An entry without content that still waits for a reply or a share is not yet lost. With
        // three counted entries, two flagged 0x01 and one waiting, 2 of 3 are unavailable and the
        // answer is false.
        if ((incl.fFlag & 0x01) ||
            (!incl.fContent && !(incl.fFlag & (TOVA_PAGEINCL_FLAG_WAIT_REPLY | TOVA_PAGEINCL_FLAG_WAIT_SHARE))))
            ++unavailable;
    }
    if (counted > 0)
        return unavailable == counted ? tova_true : tova_false;
    if (pane->fPaneFlag & kPanePageMade)
        return tova_true;
    const TPageLayout* layout = &pane->fPageLayout;
    // With nothing counted and no page made, a document reaching below the view is enough: a view
    // of 200 at scroll 0 in a document of 500 answers true, at scroll 300 false.
    return TPageLayout_VisibleHeight(layout) + layout->fScrollY < layout->fDocHeight ? tova_true : tova_false;
}

void TBrowserPane_CheckChangeBrowsingMode(TPageDepot* depot)
{
    TBrowserPane* pane = depot->fPane;
    if (!pane || pane->fBrowsingMode != kModeAuto)
        return;
    const TBrowsingModeParserClass* parser_class = ParserClassOf(pane);
    TOVA_ASSERT_MSG(parser_class && parser_class->fCheckChangeBrowsingModeProc != nullptr,
                    "parser_class->fCheckChangeBrowsingModeProc != tova_nil");
    // A false answer leaves the state alone, so an undecided pane can be checked again later.
    if (parser_class && parser_class->fCheckChangeBrowsingModeProc &&
        parser_class->fCheckChangeBrowsingModeProc(depot))
        pane->fBrowsingModeState = kStateAsks;
}

// ---- Window progress -----------------------------------------------------------------------

void TBrowserWindow_QueryBrowsingMode(TBrowserWindow* self)
{
    if (self->fWindowFlag & TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE)
        return;
    int32_t all = 0;
    int32_t none = 0;
    int32_t asking = 0;
    bool unsettled = false;
    WalkPanes(self, [&](TBrowserPane* pane, bool entering) {
        if (pane->fBrowsingMode != kModeAuto)
            return false;
        if (entering) {
            const bool frames = (pane->fPaneFlag & kPaneFrameSets) && !(pane->fPaneFlag & kPanePageMade);
            // Ending the walk here leaves the counts incomplete, which does no harm because the
            // unsettled flag is tested before they are used.
            if (pane->fNextContent || frames) {
                unsettled = true;
                return true;
            }
            return false;
        }
        ++all;
        if (pane->fBrowsingModeState == kStateNone)
            ++none;
        else if (pane->fBrowsingModeState == kStateAsks)
            ++asking;
        return false;
    });
    // Three mode 2 panes in states asks, asks and none give 2 + 1 = 3, and the host is asked; with
    // one of them still undecided the sum falls short and the window waits. A pane already asked
    // also breaks the sum, so no second query goes out while the first is open.
    if (unsettled || all == 0 || none == all || none + asking != all)
        return;
    if (!TBrowser_PostModeDecision(self->fBrowser, self, 0))
        return;
    // States move on only after the post succeeded; after a failed one the panes still ask and the
    // next call can try again.
    WalkPanes(self, [](TBrowserPane* pane, bool entering) {
        if (entering && pane->fBrowsingMode == kModeAuto && pane->fBrowsingModeState == kStateAsks)
            pane->fBrowsingModeState = kStateAsked;
        return false;
    });
}

void TBrowserWindow_ApplyBrowsingMode(TBrowserWindow* self)
{
    TOVA_ASSERT_MSG((self->fWindowFlag & TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE) != 0,
                    "(self->fWindowFlag & TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE) != 0");
    self->fWindowFlag &= ~TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE;
    int32_t granted = 0;
    bool all_inline_roots = true;
    WalkPanes(self, [&](TBrowserPane* pane, bool entering) {
        if (entering && pane->fBrowsingMode == kModeAuto && pane->fBrowsingModeState == kStateGranted) {
            ++granted;
            all_inline_roots = all_inline_roots && (pane->fPaneFlag & kPaneIFrameRoot);
        }
        return false;
    });
    // Without a granted pane neither history nor panes are touched. Otherwise the history entry is
    // updated first, while the panes still carry their old modes.
    if (granted == 0)
        return;
    (void)TBrowserHistory_UpdateCurrent(&self->fHistory);
    WalkPanes(self, [all_inline_roots](TBrowserPane* pane, bool entering) {
        if (!entering || pane->fBrowsingMode != kModeAuto || pane->fBrowsingModeState != kStateGranted)
            return false;
        // Mode and state are settled before the reload below. State none also keeps a pane that
        // was answered with mode 2 from asking again while that state lasts.
        pane->fBrowsingMode = pane->fEffectiveBrowsingMode;
        pane->fBrowsingModeState = kStateNone;
        const bool frames = (pane->fPaneFlag & kPaneFrameSets) != 0;
        // When a page and its inline frame are both granted, the frame takes the new mode but only
        // the page is reloaded. If the granted panes are all inline roots, they are reloaded
        // themselves, except those with a frameset flag.
        const bool inline_root = !all_inline_roots && (pane->fPaneFlag & kPaneIFrameRoot);
        if (!frames && !inline_root)
            TBrowserPane_Reload(pane, 1, 0);
        return false;
    });
}

}  // namespace tova2
