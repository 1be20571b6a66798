// Browser pane: the pane class, a pane's settings, the window's references to it, local parameters, the automatic
// reload and the dumps.
#include "tova/libwww/browser/tova_browser_paneclass.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_renovate.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/layout/tova_editor_frame.h"
#include "tova/libwww/netdoc/tova_html_parser.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_editor_wrap.h"

namespace {

void Assert(bool condition, const char* text, int line)
{
    if (!condition)
        tovaDebugAssertFailPeer(text, __FILE__, line, nullptr, nullptr);
}

uint32_t& Flags(TBrowserPane* pane) { return pane->fPage.fFlags; }

// Null when the pane has no browser, so callers test the result before reading the class.
const TBrowserPaneClass* ClassOf(const TBrowserPane* pane)
{
    TBrowser* browser = TBrowserPane_Browser(pane);
    return browser ? &browser->fPaneClass : nullptr;
}

}  // namespace

// ---- The class ----------------------------------------------------------------------------------------

void TBrowserPaneClass_Initialize(TBrowserPaneClass* paneClass, TBrowser* browser, TBrowserPane* pool,
                                  const void* contentModule, const void* netDocChainClass, const void* layoutClass,
                                  const void* furtherClass)
{
    // Clearing comes first: fields not set below, such as the settings hooks, start out null, and
    // CallSettingsHooks takes a null hook for none.
    std::memset(static_cast<void*>(paneClass), 0, sizeof(*paneClass));
    paneClass->fBrowser = browser;
    paneClass->fMaxPanes = kBrowserPaneClass_MaxPanes;
    paneClass->fPool = pool;
    // A null pool skips the loop; any other must hold kBrowserPaneClass_PoolSize panes. The whole
    // flag word is overwritten, so the pool must not hold panes in use.
    for (int32_t i = 0; pool && i < kBrowserPaneClass_PoolSize; ++i)
        pool[i].fPage.fFlags = TOVA_PANE_FREE;
    paneClass->fDefaultSettings = TBrowserPane_PlainSettings;
    paneClass->fRenovateFrame = TBrowserPane_RenovateFrame;
    paneClass->fContentModule = contentModule;
    paneClass->fNetDocChainClass = netDocChainClass;
    paneClass->fLayoutClass = layoutClass;
    paneClass->fFurtherClass = furtherClass;
    paneClass->fDefaultImageValue = kBrowserPaneClass_DefaultImageValue;
}

// The class is a member of the browser, so the pointer is good only as long as the browser is.
TBrowserPaneClass* TBrowser_PaneClass(TBrowser* browser) { return browser ? &browser->fPaneClass : nullptr; }

// ---- Settings ------------------------------------------------------------------------------------------

namespace {

// Display and style switch words the settings operations turn, beside the
// window's own (tova_browser_winops.h). An inline frame's pane in a window
// whose line-break rules are off also turns the display option 0x20 off.
constexpr uint32_t kDisplay_InlineFramePlain = kWindowDisplay_Option20Off;
// What forcing plain settings sets in the display word, and sets and clears
// in the style word.
constexpr uint32_t kDisplay_ForcedPlain = kDisplay_InlineFramePlain | 0x800 | 0x1000 | 0x2000;
// Together 0x1B80. The bits 0x180 and 0x800 among them are also ones TBrowserPane_SyncSettings
// watches, so forcing plain during a sync can show up in its result.
constexpr uint32_t kStyle_ForcedPlainOn = 0x80 | 0x100 | 0x200 | 0x800 | 0x1000;
constexpr uint32_t kStyle_ForcedPlainOff = 0x10000;
// An inline frame's root pane that has this bit is left out of the line-break case in
// TBrowserPane_SyncSettings.
constexpr uint32_t kPane_OwnFrameFlags = 0x20000000;
constexpr uint32_t kLayout_KeepPlain = 0x80;
// Lies above the low byte that TBrowserPane_PlainSettings clears, so the bit outlives the filter
// and a second run gives the same settings.
constexpr uint32_t kLayout_PlainFilter = 0x100;

// Runs the class's hook, then the listener's, so the listener sees what the class changed and has
// the last word. Either may be missing.
void CallSettingsHooks(TBrowserPane* pane, bool before)
{
    const TBrowserPaneClass* paneClass = ClassOf(pane);
    TBrowserPaneSettingsProc own = paneClass ? (before ? paneClass->fBeforeSettings : paneClass->fAfterSettings)
                                             : nullptr;
    if (own)
        own(pane);
    if (const TBrowserPaneListener* listener = pane->fListener) {
        if (auto proc = before ? listener->fBeforeSettings : listener->fAfterSettings)
            proc(pane);
    }
}

// The parser and the layout read the display switches from the pane's option
// words: tables off drops the table tags in the parser, and a table part that
// reaches the page maker otherwise (a script's) is shown as plain boxes;
// fit into pane is the layout's fit-to-width; word wrap off and the Japanese
// rules off are the line breaking's own switches.
void TakeDisplaySwitches(TBrowserPane* pane, uint32_t display)
{
    const bool tablesOff = (display & kWindowDisplay_TablesOff) != 0;
    // Off wins over fold when both switches are set.
    pane->fOptionWords[TOVA_PANE_TABLE_OPTION_WORD] = tablesOff                              ? TOVA_PANE_TABLES_PLAIN
                                                      : display & kWindowDisplay_TablesFold ? TOVA_PANE_TABLES_FOLD
                                                                                            : 0;
    TBrowser_ChangeBits(&pane->fOptionWords[2], TOVA_PANE_OPT2_TABLES_OFF, tablesOff);
    TBrowser_ChangeBits(&pane->fOptionWords[0], TOVA_PANE_FIT_TO_WIDTH, (display & kWindowDisplay_FitIntoPane) != 0);
    TBrowser_ChangeBits(&pane->fOptionWords[0], TOVA_EDITOR_WRAP_NOWORDWRAP, (display & kWindowDisplay_WordWrapOff) != 0);
    TBrowser_ChangeBits(&pane->fOptionWords[0], TOVA_EDITOR_WRAP_NOKINSOKU, (display & kWindowDisplay_KinsokuOff) != 0);
}

}  // namespace

// Rebuilds the pane's settings from the window's in a fixed order: copy, before hooks, forced
// values, content limits, after hooks, option words. The result tells which watched bits came on
// against the pane's former settings: 0x1, 0x2, 0x4 and 0x8. It is 0 without a window, and the
// settings then stay as they were.
uint32_t TBrowserPane_SyncSettings(TBrowserPane* pane)
{
    TBrowserWindow* window = pane->fWindow;
    if (!window)
        return 0;
    // The old words must be saved here, since the copy below overwrites them and the result is
    // worked out from them.
    const uint32_t oldStyle = pane->fSettings.fStyleFlags;
    const uint32_t oldDisplay = pane->fSettings.fDisplayFlags;
    // The whole record is replaced, so changes made to the pane's own settings since the last sync
    // are lost unless a hook or a step below makes them again.
    pane->fSettings = window->fSettings;
    CallSettingsHooks(pane, true);
    TBrowserWindowSettings& settings = pane->fSettings;
    // The test reads the window's word, not the pane's copy, so a before hook that changes the
    // line-break switch in the copy has no say in it.
    if ((window->fSettings.fDisplayFlags & kWindowDisplay_KinsokuOff) &&
        (Flags(pane) & (TOVA_PANE_IFRAMEROOT | kPane_OwnFrameFlags)) == TOVA_PANE_IFRAMEROOT)
        settings.fDisplayFlags |= kDisplay_InlineFramePlain;
    // The copy has just wiped the forced bits; fPlainSettings is what remembers that they must be
    // put back.
    if (pane->fPlainSettings)
        TBrowserPane_ForcePlain(pane);
    if (pane->fPageContent) {
        const int32_t type = TContent_ContentType(pane->fPageContent);
        TBrowser* browser = TBrowserPane_Browser(pane);
        // Without a browser the flags are 0, so every type but 108 is then handled as no markup.
        const uint32_t mimeFlags = browser ? MIMEInfo_IDTestFlags(&browser->fMIMEInfo, type, 0x8) : 0;
        if (!(mimeFlags & 0x8) && type != 108) {
            // A document that is no page of markup has no images to load, no
            // window value and none of the page's layout words.
            settings.fAutoLoadImageBound = 0;
            settings.fWindowValueB = 0;
            // Keeps bit 0x80 alone: 0x1C5 becomes 0x80, which also drops the 0x100 that
            // TBrowserPane_PlainSettings looks for.
            settings.fLayoutFlags &= kLayout_KeepPlain;
            settings.fWindowValueC = 0;
        }
    }
    // Must come before the option words are taken: settings refers to the pane's own record, so
    // what these hooks change still reaches the parser and the layout.
    CallSettingsHooks(pane, false);
    TakeDisplaySwitches(pane, settings.fDisplayFlags);
    // Frames shown as inline frames are the panes' frames-inline mode. The
    // option only sets it: a pane's words may have it from elsewhere (a
    // frame's record), and a pane keeps it for its life.
    if (TBrowser_FrameOptions(TBrowserPane_Browser(pane)) & TOVA_BROWSER_FRAMES_INLINE)
        pane->fOptionWords[1] |= TOVA_PANE_OPT1_FRAMES_INLINE;
    // True only when the full set of bits is there now and was not before. For 0x180, going from
    // 0x80 to 0x180 counts, while 0x180 to 0x180 or back to 0x80 does not; bits going off are not
    // reported.
    const auto cameOn = [](uint32_t before, uint32_t after, uint32_t bits) {
        return (before & bits) != bits && (after & bits) == bits;
    };
    uint32_t changed = 0;
    if (cameOn(oldStyle, settings.fStyleFlags, 0x1))
        changed |= 0x1;
    if (cameOn(oldDisplay, settings.fDisplayFlags, kWindowDisplay_EmbedsOff))
        changed |= 0x2;
    if (cameOn(oldStyle, settings.fStyleFlags, 0x180))
        changed |= 0x4;
    if (cameOn(oldStyle, settings.fStyleFlags, 0x800))
        changed |= 0x8;
    return changed;
}

// Sets the lasting mark as well as the bits, so later syncs force them again; nothing here takes
// the mark back. A style word of 0x10006 becomes 0x1B86. Bits set by a direct call count as old
// ones at the next sync, which then does not report them as having come on.
void TBrowserPane_ForcePlain(TBrowserPane* pane)
{
    pane->fPlainSettings = tova_true;
    pane->fSettings.fDisplayFlags |= kDisplay_ForcedPlain;
    pane->fSettings.fStyleFlags = (pane->fSettings.fStyleFlags | kStyle_ForcedPlainOn) & ~kStyle_ForcedPlainOff;
}

// Installed as the class's default settings procedure. It works on the pane's copy alone, and only
// when the layout word has the filter bit; otherwise the settings stay untouched.
void TBrowserPane_PlainSettings(TBrowserPane* pane)
{
    TBrowserWindowSettings& settings = pane->fSettings;
    if (!(settings.fLayoutFlags & kLayout_PlainFilter))
        return;
    settings.fDisplayFlags &= ~kWindowDisplay_FitIntoPane;
    settings.fStyleFlags &= ~0x6u;
    settings.fMode = 0;
    // Only the low byte goes: 0x1C5 becomes 0x100.
    settings.fLayoutFlags &= ~0xFFu;
    settings.fAutoLoadImageBound = 0;
    settings.fWindowValueB = 0;
    settings.fFontSizeBase = 0;
    settings.fDispensableImageBound = 0;
    settings.fWindowValueA = 0;
    settings.fWindowValueC = INT_MAX;
}

// A lighter update than TBrowserPane_SyncSettings: it takes just the cookie and referrer bits from
// the window. Only the before hooks run, and the option words are not worked out again.
void TBrowserPane_RefreshOptions(TBrowserPane* pane)
{
    if (!pane->fWindow)
        return;
    const uint32_t bits = kWindowDisplay_SendCookies | kWindowDisplay_SendReferrers;
    // The pane's two bits are cleared before the window's are merged in, so a switch turned off in
    // the window goes off here too.
    pane->fSettings.fDisplayFlags = (pane->fSettings.fDisplayFlags & ~bits) | (pane->fWindow->fSettings.fDisplayFlags & bits);
    CallSettingsHooks(pane, true);
}

// ---- The window's references to a pane --------------------------------------------------------------

void TBrowserPane_Unselect(TBrowserPane* pane, tova_bool forget)
{
    TBrowserWindow* window = pane->fWindow;
    if (!window)
        return;
    // Without forget the pane moves to the previous slot, from which TBrowserPane_Select can bring
    // it back. With forget it leaves both slots, as a pane that is going away needs.
    if (window->fSelectedPane == pane) {
        if (!forget)
            window->fPrevSelectedPane = pane;
        window->fSelectedPane = nullptr;
    }
    if (forget && window->fPrevSelectedPane == pane)
        window->fPrevSelectedPane = nullptr;
}

namespace {

// Every slot of the window that may name a pane; a pane going away leaves none naming it.
constexpr TBrowserPane* TBrowserWindow::* kWindowPaneSlots[] = {
    &TBrowserWindow::fFocusedPane,    &TBrowserWindow::fHighlightPane, &TBrowserWindow::fPrevSelectedPane,
    &TBrowserWindow::fTextPane,       &TBrowserWindow::fSelectingPane, &TBrowserWindow::fTextInputPane,
    &TBrowserWindow::fHoverPane,      &TBrowserWindow::fFirstFocusPane, &TBrowserWindow::fTopPane,
    &TBrowserWindow::fActionPane,
};

}  // namespace

// Needs pane->fWindow still set, so it has to run before the pane is parted from its window.
// fSelectedPane is not in the table; TBrowserPane_Unselect with forget clears that one.
void TBrowserPane_ForgetInWindow(TBrowserPane* pane)
{
    TBrowserWindow* window = pane->fWindow;
    if (!window)
        return;
    // The loop goes through all the slots without stopping at a match, since one pane can be in
    // several at once.
    for (TBrowserPane* TBrowserWindow::* slot : kWindowPaneSlots)
        if (window->*slot == pane)
            window->*slot = nullptr;
}

// Selects the pane, or with forSubPane makes it give way to a pane below it. The result tells
// whether the notice was posted, not whether the focus moved.
int32_t TBrowserPane_Select(TBrowserPane* pane, tova_bool forSubPane)
{
    TBrowserWindow* window = pane->fWindow;
    if (!window)
        return 0;
    // The pane was set aside by TBrowserPane_Unselect and now returns to the selected slot, which
    // must be empty by then. For a sub-pane it is only dropped from the previous slot.
    if (window->fPrevSelectedPane == pane) {
        window->fPrevSelectedPane = nullptr;
        if (!forSubPane) {
            Assert(window->fSelectedPane == nullptr, "window->fSelectedPane == tova_nil", __LINE__);
            window->fSelectedPane = pane;
        }
    }
    if (forSubPane) {
        // Giving way is not forgetting: the pane goes back into the previous slot, so a later call
        // without forSubPane can restore it.
        if (window->fSelectedPane == pane)
            TBrowserPane_Unselect(pane, tova_false);
    } else if (!window->fSelectedPane || TBrowserPane_IsInside(window->fSelectedPane, pane)) {
        // The first-focus pane holding sub-frames around the pane keeps the focus where it is.
        TBrowserPane* first = window->fFirstFocusPane;
        // The pane itself being first does not count, nor does a first pane without children; in
        // those cases the focus moves.
        const bool holdsIt = first && first != pane && first->fFirstChild && TBrowserPane_IsInside(pane, first);
        if (!holdsIt) {
            // The pane takes the focus even when it has no focused target; ChangeFocus is called
            // only when there is one.
            window->fFocusedPane = pane;
            if (TPageFocusTarget* target = TBrowserPane_FocusedTarget(pane))
                (void)TBrowserWindow_ChangeFocus(window, pane, target, 0, 0, 0);
        }
    }
    // Posted in either case, also when the focus stayed where it was: 3 for a sub-pane, 2
    // otherwise.
    return TBrowser_PostPaneNotice(TBrowserPane_Browser(pane), pane, forSubPane ? 3 : 2) ? 1 : 0;
}

void TBrowserPane_SetTitleString(TBrowserPane* pane, const char* title, int32_t value)
{
    // None clears the title: the page that comes is named when it is done.
    TBrowserPane_SetTitle(pane, title, title ? int32_t(std::strlen(title)) : 0, value);
}

namespace {

// The new reference is taken before the old one is given up. When both are the same string held
// only by this slot, the count goes 1, 2, 1; the other way round it would reach 0 while still
// needed. A null text empties the slot. The caller keeps its own reference.
void ReplaceFixed(TFixedString* slot, TFixedString text)
{
    if (text)
        TFixedString_AddRefCount(text, 1);
    if (*slot)
        (void)TFixedString_AddRefCount(*slot, -1);
    *slot = text;
}

}  // namespace

void TBrowserPane_SetBaseString(TBrowserPane* pane, TFixedString text) { ReplaceFixed(&pane->fBaseString, text); }
void TBrowserPane_SetAltString(TBrowserPane* pane, TFixedString text) { ReplaceFixed(&pane->fAltString, text); }

// ---- Local parameters ----------------------------------------------------------------------------------

int32_t TBrowserLocalParam_Initialize(TBrowserLocalParam* param, uintptr_t id, TBrowserLocalParamTidyProc tidy,
                                      int32_t size, TBrowserLocalParamCopyProc copy)
{
    // The size covers the head and the data that follows it. It is stored in 16 bits, so 0x10000
    // would turn into 0; sizes out of range are refused before anything is written.
    if (size < int32_t(sizeof(TBrowserLocalParam)) || size > 0xFFFF)
        return 0;
    param->fId = id;
    param->fTidy = tidy;
    // A new parameter is not marked as kept. The caller has to set kBrowserLocalParam_Keep
    // afterwards if a copy with keptOnly is to take it along.
    param->fState = 0;
    param->fSize = uint16_t(size);
    param->fCopy = copy;
    return 1;
}

namespace {

// Gives nil when the browser has no item tree, the tree has no root, or the item can't be made.
tova_pix NewRoot(TBrowser* browser)
{
    TTree* tree = TBrowser_ItemTree(browser);
    // Under the tree's root beside the browser's own parameters, never among
    // them: the browser's end would take a root for a parameter.
    const tova_pix holder = tree ? TTree_Root(tree) : tova_pix_nil;
    if (!tree || !holder)
        return tova_pix_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
    // A root holds four zero bytes and no parameter head, so ReadHead is for its children only.
    const tova_pix root = TTree_NewZeroItem(tree, 4);
    if (root)
        TTree_ChainChildBefore(tree, holder, tova_pix_nil, root);
    return root;
}

// Returns the head by value, so it stays usable after the item is unchained or removed.
TBrowserLocalParam ReadHead(TTree* tree, tova_pix item) { return TTree_ReadItem<TBrowserLocalParam>(tree, item); }

}  // namespace

// Makes both roots or neither. The second is tried only once the first exists, so a second root
// alone proves that both are there.
tova_bool TBrowserPane_MakeLocalParamRoots(TBrowserPane* pane)
{
    TBrowser* browser = TBrowserPane_Browser(pane);
    pane->fLocalParams = NewRoot(browser);
    pane->fNextLocalParams = pane->fLocalParams ? NewRoot(browser) : tova_pix_nil;
    if (pane->fNextLocalParams)
        return tova_true;
    Assert(!pane->fNextLocalParams, "!obj->fNextLocalParams", __LINE__);
    TBrowser_DeleteLocalParamHolder(browser, pane->fLocalParams);
    // Cleared after the deletion, so the pane does not go on naming a root that is gone.
    pane->fLocalParams = tova_pix_nil;
    return tova_false;
}

void TBrowserPane_RemoveLocalParamRoots(TBrowserPane* pane)
{
    TBrowser* browser = TBrowserPane_Browser(pane);
    TBrowser_DeleteLocalParamHolder(browser, pane->fLocalParams);
    TBrowser_DeleteLocalParamHolder(browser, pane->fNextLocalParams);
    pane->fLocalParams = pane->fNextLocalParams = tova_pix_nil;
}

// Gives 0 if parameters for the next page are set while no next content is there, if the root is
// missing, or if the size is smaller than a head, as in a zeroed record that was never
// initialized.
int32_t TBrowserPane_SetLocalParam(TBrowserPane* pane, const TBrowserLocalParam* param, tova_bool forNext)
{
    if (forNext && !pane->fNextContent)
        return 0;
    const tova_pix root = forNext ? pane->fNextLocalParams : pane->fLocalParams;
    if (!root || !param || param->fSize < sizeof(TBrowserLocalParam))
        return 0;
    return TBrowser_SetLocalParam(TBrowserPane_Browser(pane), param, param->fSize, root) ? 1 : 0;
}

// Builds a new root with copies of the parameters under root, all of them or only the kept ones. A
// nil root gives an empty copy; nil as the result means failure, with nothing left behind. The
// caller owns the new root and can pass it to TBrowserPane_MergeLocalParams, which uses it up.
tova_pix TBrowserPane_CopyLocalParams(TBrowserPane* pane, tova_pix root, tova_bool keptOnly)
{
    TBrowser* browser = TBrowserPane_Browser(pane);
    TTree* tree = TBrowser_ItemTree(browser);
    const tova_pix copy = NewRoot(browser);
    if (!tree || !copy)
        return tova_pix_nil;
    // The copies are chained under another root, so this walk never meets them.
    for (tova_pix item = root ? TTree_FirstChild(tree, root) : tova_pix_nil; item; item = TTree_Next(tree, item)) {
        const TBrowserLocalParam head = ReadHead(tree, item);
        if (keptOnly && !(head.fState & kBrowserLocalParam_Keep))
            continue;
        const tova_pix made = TTree_DuplicateItem(tree, item);
        // With no copy procedure the duplicated bytes are the whole copy. With one, success is
        // decided again below, and a failed lock counts as a failed copy.
        bool copied = made != tova_pix_nil;
        if (made && head.fCopy) {
            // Both items are locked together: nothing allocates while they are,
            // except what the copy procedure makes of its own.
            void* to = TTree_LockItem(tree, made);
            const void* from = TTree_LockItem(tree, item);
            copied = to && from && head.fCopy(to, from, head.fSize);
            if (from)
                TTree_UnlockItem(tree, item);
            if (to)
                TTree_UnlockItem(tree, made);
        }
        if (made && !copied)
            TTree_Remove(tree, made);  // a failed copy has no data of its own to tidy
        // Chained only once complete, so when a later item fails, the deletion of the holder meets
        // finished parameters only.
        if (copied)
            TTree_ChainChildBefore(tree, copy, tova_pix_nil, made);
        if (!copied) {
            TBrowser_DeleteLocalParamHolder(browser, copy);
            return tova_pix_nil;
        }
    }
    return copy;
}

// Moves the parameters of one root into another and then deletes the emptied one, so from must not
// be used afterwards. The two roots must differ. With from holding A and B, and into holding B and
// C, into ends with A, B and C either way; replace decides whether B is the one from from or the
// one already there.
void TBrowserPane_MergeLocalParams(TBrowserPane* pane, tova_pix from, tova_pix into, tova_bool replace)
{
    TBrowser* browser = TBrowserPane_Browser(pane);
    TTree* tree = TBrowser_ItemTree(browser);
    if (!tree || !from || !into)
        return;
    // Each turn unchains the first child, whether it is moved or removed, so the loop ends when
    // from is empty.
    while (const tova_pix item = TTree_FirstChild(tree, from)) {
        const uintptr_t id = ReadHead(tree, item).fId;
        const tova_pix there = TBrowser_FindLocalParam(browser, id, into);
        TTree_Unchain(tree, item);
        if (there && !replace) {
            TBrowser_RemoveLocalParam(browser, item);
            continue;
        }
        // The old parameter goes before the new one is chained, which keeps a single one for this
        // id under into.
        if (there)
            TBrowser_RemoveLocalParam(browser, there);
        TTree_ChainChildBefore(tree, into, tova_pix_nil, item);
    }
    TBrowser_DeleteLocalParamHolder(browser, from);
}

// Works on a copy, so root stays whole and can be restored from again. A failed copy leaves the
// pane's parameters as they were. Parameters whose id is not under root stay in the pane.
int32_t TBrowserPane_RestoreLocalParams(TBrowserPane* pane, tova_pix root)
{
    const tova_pix copy = TBrowserPane_CopyLocalParams(pane, root, tova_false);
    if (!copy)
        return 0;
    TBrowserPane_MergeLocalParams(pane, copy, pane->fLocalParams, tova_true);
    return 1;
}

// ---- Automatic reload ----------------------------------------------------------------------------------

void TBrowserPane_SetAutoReload(TBrowserPane* pane, int32_t delay, int32_t mode)
{
    // Any negative delay is stored as -1 and means no automatic reload; 0 is a real delay that is
    // due at the first check.
    pane->fReloadDelay = delay < 0 ? -1 : delay;
    pane->fReloadMode = mode;
    // Bit 0x2 says that the wait is running, 0x1 that the page is loaded. Dropping 0x2 ends a wait
    // begun with the former delay.
    pane->fReloadState &= ~0x2u;
    // A page already loaded starts its wait now; one still loading starts
    // it when it is done.
    if (delay >= 0 && (pane->fReloadState & 0x1)) {
        pane->fReloadState |= 0x2;
        pane->fReloadStart = tovaGetTickCountPeer();
    }
}

// Only tells whether the reload is due; the caller has to start it. While the wait goes on,
// inOutWait is lowered to the time left if that is shorter, so one variable can be passed through
// several panes to find the nearest deadline. It must hold a starting value.
tova_bool TBrowserPane_CheckAutoReload(TBrowserPane* pane, int32_t* inOutWait)
{
    if (!pane->fPageContent || pane->fReloadDelay < 0 || (pane->fReloadState & 0x3) != 0x3)
        return tova_false;
    // Unsigned subtraction keeps working when the tick count wraps: a start of 0xFFFFFFF0 and a
    // count of 0x10 give 0x20, that is 32 ticks.
    const uint32_t passed = tovaGetTickCountPeer() - pane->fReloadStart;
    if (passed >= uint32_t(pane->fReloadDelay))
        return tova_true;
    // Can't go negative, as passed is below the delay here. A delay of 5000 with 1200 passed
    // leaves 3800: a wait of 10000 is lowered to that, one of 2000 stays.
    const int32_t left = int32_t(uint32_t(pane->fReloadDelay) - passed);
    if (left < *inOutWait)
        *inOutWait = left;
    return tova_false;
}

int32_t TBrowser_PaneReload(TBrowser* browser, TBrowserPane* pane, int32_t mode)
{
    if (!browser || !pane || !pane->fWindow || mode < 0 || mode > 2)
        return 0;
    // Clears the loaded and the waiting bit, so TBrowserPane_CheckAutoReload answers no until both
    // are set again. The delay and mode of the automatic reload are kept.
    pane->fReloadState = 0;
    // Each mode asks the network for the contents again in its own cache mode.
    // Mode 2's 0x300 is no mode of the channel's: it loads as a normal request.
    static const uint32_t kReloadFlags[3] = {TOVA_CONTENT_CACHEMODE_REVALIDATE, TOVA_CONTENT_CACHEMODE_BYPASS, 0x300};
    // A pane without a parent stands as its own holder.
    TBrowserPane* holder = pane->fPage.fParent ? pane->fPage.fParent : pane;
    return TBrowserPane_ReloadTree(pane, holder, kReloadFlags[mode], nullptr, 0, nullptr) >= 0 ? 1 : 0;
}

// ---- Dumps ------------------------------------------------------------------------------------------------

namespace {

using DumpOut = void (*)(const char* line);

// The text goes through "%s" because it can contain percent signs, as in a URL, which must not be
// read as formats.
void Print(DumpOut out, const char* text)
{
    if (out)
        out(text);
    else
        (void)tovaDebugPrintfPeer("%s", text);
}

// Addresses are printed as the dumps have always shown them: their low 32 bits.
unsigned Low(const void* address) { return unsigned(uintptr_t(address) & 0xFFFFFFFFu); }

// A null bag prints as 0 bytes, so TBrowserPane_DumpStatus can list parts that are not there yet.
void PrintItems(DumpOut out, const char* label, const TVarBag* bag)
{
    char line[96];
    std::snprintf(line, sizeof(line), "%s%d bytes\n", label, bag ? bag->fAllocatedBytes : 0);
    Print(out, line);
}

}  // namespace

void TBrowserPane_DumpTree(TBrowserPane* start, DumpOut out)
{
    TBrowserPane_EachDown(start, [&](TBrowserPane* pane) {
        // The caps of 200 for the URL and 100 for the name keep the line near 440 characters. That
        // matters because snprintf returns the length it wanted to write: were the line to
        // overrun, at would pass the end and the size left would wrap to a huge number. Check the
        // sum before raising a cap or adding a field.
        char line[512];
        int32_t at = std::snprintf(line, sizeof(line), "%2d:(%8x) ", pane->fDepth, Low(pane));
        const TURLString url = pane->fPageContent ? TContent_URL(pane->fPageContent) : TURLString{};
        if (url) {
            TURLStringText text(url);
            at += std::snprintf(line + at, sizeof(line) - size_t(at), "url:%.*s ", int(text.Length() > 200 ? 200 : text.Length()),
                                text.Text());
        }
        if (pane->fNameStr) {
            const int32_t length = TFixedString_Length(pane->fNameStr);
            // The lock lasts to the end of this block, and the pointer may be used only that long.
            // If it gives no pointer, an empty name is printed.
            TovaLocked<char, TFixedString> name(pane->fNameStr);
            at += std::snprintf(line + at, sizeof(line) - size_t(at), "name:%.*s ", int(length > 100 ? 100 : length),
                                name.get() ? name.get() + TOVA_FIXEDSTRING_TEXT : "");
        }
        at += std::snprintf(line + at, sizeof(line) - size_t(at), "   flag:%8x content:%8x ", Flags(pane),
                            Low(pane->fPageContent));
        at += std::snprintf(line + at, sizeof(line) - size_t(at), " nextflag:%8x nextcontent:%8x ", pane->fNextFlag,
                            Low(pane->fNextContent));
        std::snprintf(line + at, sizeof(line) - size_t(at), " framepix:%8x pageframepix:%8x \n", pane->fFramePix,
                      pane->fPageFramePix);
        Print(out, line);
    });
}

void TBrowserPane_DumpStatus(TBrowserPane* pane, DumpOut out)
{
    if (!(Flags(pane) & TOVA_PANE_STARTED) || !pane->fPageContent) {
        Print(out, "pane is not started.\n");
        return;
    }
    char line[96];
    const int32_t have = TContent_CurrentLength(pane->fPageContent);
    const int32_t whole = TContent_ContentLength(pane->fPageContent);
    // Multiplied in 64 bits, since 30000000 * 100 no longer fits in 32; with a whole of 60000000
    // the share is 50. A length of zero or less can't be divided by and shows as 100%.
    const int32_t share = whole > 0 ? int32_t(int64_t(have) * 100 / whole) : 100;
    std::snprintf(line, sizeof(line), "ContentString: %d/%d(%d%%)\n", have, whole, share);
    Print(out, line);
    TBrowserPageParts* parts = TBrowserPane_PageParts(pane);
    TNetDoc* doc = parts ? parts->fNetDocs.fCurrent : nullptr;
    TPageDepot* depot = parts ? &parts->fDepot : nullptr;
    // The editor is looked at only when the page's state says it is up; the store and the
    // dictionary below have marks of their own. What is not up is passed on as null, so the same
    // lines are printed in the same order for each started pane.
    TPageEditor* editor = parts && (parts->fState & kBrowserPage_EditorUp) ? &parts->fLayout.fEditor : nullptr;
    const TElementStyleStore* editorStyles = editor ? TPageEditor_StyleStore(editor) : nullptr;
    PrintItems(out, "TPageOutline: ", doc ? &doc->fOutline.fTree.fBag : nullptr);
    PrintItems(out, "TPageDepot: ", depot ? &depot->fTree.fBag : nullptr);
    PrintItems(out, "TElementSyle: ", depot && depot->fStoreUp ? &depot->fElementStyle.fBag : nullptr);
    PrintItems(out, "TCSSDict: ", depot && depot->fDictUp ? &depot->fStyleDict.fBag : nullptr);
    PrintItems(out, "TPageEditorStyleEx: ", editorStyles ? &editorStyles->fBag : nullptr);
    PrintItems(out, "TPageEditor: ", editor ? &editor->fTree.fBag : nullptr);
}
