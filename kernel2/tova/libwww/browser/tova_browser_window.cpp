// Browser windows (see tova_browser_window.h).
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_selection.h"

#include <initializer_list>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_viewer_window.h"

#include "kernel/generation.h"

namespace tova2 {

namespace {

// A flag of the settings with the inherit-mask bit that chooses where it comes from.
struct InheritedFlag {
    // The bit is tested in fInheritMask, or in fInheritMask2 when fSecondMask is set, so equal bit
    // values in the two masks do not clash.
    uint32_t fMask;
    tova_bool fSecondMask;
    // Tells which flag word holds fBits: fFlagB when set, else fFlagA. The same word is read in
    // the source and written in the new window.
    tova_bool fWordB;
    uint32_t fBits;
};
// TOVA_SETTINGS_NO_FRAMES and TOVA_SETTINGS_PREF_OFF have no row because they come from the
// defaults alone. The two magnification flags have none because FillSettings derives them from the
// values.
constexpr InheritedFlag kInheritedFlags[] = {
    {TOVA_INHERIT_FIT, 0, 0, TOVA_SETTINGS_FIT},
    {TOVA_INHERIT_TABLES, 0, 0, TOVA_SETTINGS_NO_TABLES},
    {TOVA_INHERIT_EMBEDS, 0, 0, TOVA_SETTINGS_NO_EMBEDS},
    {TOVA_INHERIT_COOKIES, 0, 0, TOVA_SETTINGS_SEND_COOKIES},
    {TOVA_INHERIT_REFERER, 0, 0, TOVA_SETTINGS_SEND_REFERER},
    {TOVA_INHERIT2_WRAP, 1, 0, TOVA_SETTINGS_NO_WRAP},
    {TOVA_INHERIT2_KINSOKU, 1, 0, TOVA_SETTINGS_NO_KINSOKU},
    {TOVA_INHERIT_IMAGES, 0, 1, TOVA_SETTINGS_NO_IMAGES},
    {TOVA_INHERIT_ALT_RECT, 0, 1, TOVA_SETTINGS_NO_ALT_RECT},
    {TOVA_INHERIT_ANIMATION, 0, 1, TOVA_SETTINGS_NO_ANIMATION},
    {TOVA_INHERIT_STYLE, 0, 1, TOVA_SETTINGS_STYLE_OFF},
    {TOVA_INHERIT_SCRIPT, 0, 1, TOVA_SETTINGS_SCRIPT_OFF},
    {TOVA_INHERIT_AUTO_FOCUS, 0, 1, TOVA_SETTINGS_AUTO_FOCUS},
};

// Builds the settings of a new window field by field, each from the inherited window when its mask
// bit is set and from the browser's defaults otherwise. With a null `inherit` everything comes
// from the defaults, whatever the masks say.
void FillSettings(TBrowserWindow* self, const TBrowserWindow* inherit)
{
    const TBrowserWindowDefaults& d = self->fBrowser->fWindowDefaults;
    const TBrowserWindowSettings& pref = d.fSettings;
    TBrowserWindowSettings& s = self->fSettings;
    // Returns the whole settings record of the chosen source. The caller takes one field from it,
    // so two neighbouring fields may come from different windows.
    auto from = [&](uint32_t mask, tova_bool second) -> const TBrowserWindowSettings& {
        const uint32_t bits = second ? d.fInheritMask2 : d.fInheritMask;
        return inherit && (bits & mask) ? inherit->fSettings : pref;
    };
    // Both flag words must start from known values here, because the loop below only ORs bits in
    // and would keep any stale ones.
    s.fFlagA = pref.fFlagA & (TOVA_SETTINGS_NO_FRAMES | TOVA_SETTINGS_PREF_OFF);
    s.fFlagB = 0;
    for (const InheritedFlag& f : kInheritedFlags) {
        const TBrowserWindowSettings& src = from(f.fMask, f.fSecondMask);
        if (f.fWordB)
            s.fFlagB |= src.fFlagB & f.fBits;
        else
            s.fFlagA |= src.fFlagA & f.fBits;
    }
    s.fMag = from(TOVA_INHERIT_MAG, 0).fMag;
    s.fTextMag = from(TOVA_INHERIT_TEXT_MAG, 0).fTextMag;
    s.fImageMag = from(TOVA_INHERIT_IMAGE_MAG, 0).fImageMag;
    s.fTableLayout = from(TOVA_INHERIT_TABLE_LAYOUT, 0).fTableLayout;
    s.fImageLoadBound = from(TOVA_INHERIT_IMAGE_BOUND, 0).fImageLoadBound;
    s.fQueryMask = from(TOVA_INHERIT_QUERY_MASK, 0).fQueryMask;
    s.fPrefValue = pref.fPrefValue;
    // The flag is worked out from the value rather than copied, so the two agree even when the
    // value was inherited. SetRatio keeps the same pairing later.
    if (s.fMag != TOVA_MAG_ONE)
        s.fFlagA |= TOVA_SETTINGS_MAG;
    if (s.fTextMag != TOVA_MAG_ONE)
        s.fFlagA |= TOVA_SETTINGS_TEXT_MAG;
    // The browsing mode lives outside the settings record but obeys the first inherit mask in the
    // same way.
    self->fBrowsingMode =
        inherit && (d.fInheritMask & TOVA_INHERIT_BROWSING_MODE) ? inherit->fBrowsingMode : d.fBrowsingMode;
}

tova_bool MakeRootPane(TBrowserWindow* self, TDisplayHandle window_handle, TDisplayHandle pane_handle)
{
    // The null parent makes this the top of the pane tree; upward walks elsewhere in these
    // functions end at a pane without a parent.
    TBrowserPane* root = TBrowserPane_New(self->fClass->fPaneClass, self, nullptr, pane_handle);
    if (!root)
        return 0;
    TBrowserPane_SetFrameMargins(root, -1, -1, 0);
    root->fWindowHandle = window_handle;
    self->fRootPane = root;
    return 1;
}

// Fills a zeroed record and links it into its class's ring. On failure it undoes its own steps in
// reverse order and returns 0, leaving the caller to free just the memory. The ring link comes
// last, so no failure path has to unlink the window.
tova_bool Initialize(TBrowserWindow* self, TBrowserWindowClass* cls, TBrowser* browser, void* host_window,
                     TDisplayHandle window_handle, TDisplayHandle pane_handle, TBrowserWindow* inherit, int32_t slot)
{
    self->fLocalParams = TBrowser_AddLocalParamNode(browser, browser->fRoot);
    if (self->fLocalParams == tova_pix_nil)
        return 0;
    self->fClass = cls;
    self->fDisplay = browser->fAWS[slot].fWindowDisplay;
    self->fAWSDisplay = static_cast<const TAWSDisplayProcs*>(browser->fAWS[slot].fDisplay);
    self->fEmbed = browser->fAWS[slot].fInput;
    self->fAWSWindow = host_window;
    self->fPanesProgress = TBrowserWindow_PanesProgress;
    self->fHolder = host_window;
    self->fFrame = window_handle;
    self->fPane = pane_handle;
    self->fPaneCount = 0;
    self->fMaxPanes = TOVA_BRWIN_MAX_PANES;
    self->fMaxDepth = TOVA_BRWIN_MAX_DEPTH;
    self->fBrowser = browser;
    self->fDocumentReadingCount = self->fDocumentProgressCount = 0;
    // The class default of -1 means no limit, since both progress ticks ignore a negative value.
    self->fDocumentSizeLimit = cls->fWords[2];
    self->fImageKeepLimit = TBROWSER_IMAGE_KEEP_NONE;
    self->fTexts[0] = self->fTexts[1] = nullptr;
    self->fWindowFlag = browser->fWindowDefaults.fWindowFlag4 ? uint32_t(TOVA_BRWIN_FLAG_4) : 0u;
    FillSettings(self, inherit);
    if (!MakeRootPane(self, window_handle, pane_handle)) {
        TBrowser_RemoveLocalParamNode(browser, self->fLocalParams);
        return 0;
    }
    self->fFocusedPane = self->fRootPane;
    self->fPaneRef[0] = self->fPaneRef[1] = nullptr;
    self->fSelectionPane = self->fSelectedPane = nullptr;
    // The history is given the window itself, so the root pane already exists here. On failure the
    // pane tree goes before the parameter node, the reverse of the order they were made in.
    if (!TBrowserHistory_Initialize(&self->fHistory, &cls->fHistoryClass, browser, self)) {
        TBrowserPane_DeleteTree(self->fRootPane, TOVA_PANE_RESET_DELETE);
        self->fRootPane = nullptr;
        TBrowser_RemoveLocalParamNode(browser, self->fLocalParams);
        return 0;
    }
    // A window that has loaded nothing reports itself as finished at 100 percent, the same state a
    // completed document leaves behind.
    TBrowserProgressInfo_SetComplete(&self->fProgressInfo);
    self->fDebugURLList = 0;
    // The ring is circular and the new window goes right after the class's entry window. With A ->
    // B -> A and entry A, adding C gives A -> C -> B -> A. A first window points to itself, so
    // ring walks need no null test.
    if (cls->fBrowserWindow) {
        self->fRingNext = cls->fBrowserWindow->fRingNext;
        cls->fBrowserWindow->fRingNext = self;
    } else {
        self->fRingNext = self;
        cls->fBrowserWindow = self;
    }
    return 1;
}

// Undoes Initialize and everything attached since, but leaves the record itself to the caller. It
// also runs when the class's fInit hook has failed, so an fTidy hook must cope with a window that
// its fInit only half prepared.
void Tidy(TBrowserWindow* self)
{
    TBrowserWindowClass* cls = self->fClass;
    TBrowser* browser = self->fBrowser;
    // Set before the panes go, so that negative counts reaching TBrowserWindow_AddDocProgress
    // during the teardown still adjust the counters but post no notices about this window.
    self->fTidying = 1;
    if (self->fRootPane)
        TBrowserPane_DeleteTree(self->fRootPane, TOVA_PANE_RESET_DELETE);
    self->fRootPane = nullptr;
    // Comes after the pane tree is deleted, so commands queued for this window during that
    // deletion are covered too.
    TBrowser_CancelWindowCommands(browser, self);
    // The hook sees a window whose root pane is already null but whose history, texts and ring
    // links are still in place.
    if (cls->fTidy)
        cls->fTidy(self);
    TBrowserHistory_Finalize(&self->fHistory);
    TOVA_ASSERT_MSG(self->fDebugURLList == 0, "TOpaqueList_Length(&self->fDebugURLList) == 0");
    self->fDebugURLList = 0;
    // A window pointing to itself is the last of its class, and the class entry becomes null.
    // TBrowserWindowClass_Finalize asserts that state.
    if (self->fRingNext == self) {
        cls->fBrowserWindow = nullptr;
    } else {
        TBrowserWindow* before = self->fRingNext;
        // The ring is singly linked, so the predecessor is found by going all the way round. The
        // loop ends only if the window really is in the ring, which a completed Initialize
        // guarantees.
        while (before->fRingNext != self)
            before = before->fRingNext;
        before->fRingNext = self->fRingNext;
        // The class must not keep pointing to a window about to be freed. Moving the entry on also
        // lets TBrowser_FinalizeWindowClasses delete windows until the entry is null.
        if (cls->fBrowserWindow == self)
            cls->fBrowserWindow = self->fRingNext;
    }
    self->fRingNext = nullptr;
    for (char*& text : self->fTexts) {
        tova_std_memory_free(text);
        text = nullptr;
    }
    TBrowser_RemoveLocalParamNode(browser, self->fLocalParams);
    self->fLocalParams = tova_pix_nil;
    // Off the browser's lists the main loop steps.
    for (TBrowserWindowRing* ring : {&browser->fWindows, &browser->fViewerWindows})
        for (TBrowserWindow** at = &ring->fFirst; *at; at = &(*at)->fNext)
            if (*at == self) {
                *at = self->fNext;
                // Leaves the inner loop only; the other list is still searched.
                break;
            }
    self->fNext = nullptr;
}

TBrowserPane* FirstNamed(TBrowserPane* top, TFixedString name, tova_bool include_top)
{
    // Returns the first match in walk order, so with duplicate names the earlier pane wins.
    // Without `include_top` the starting pane is passed over but its descendants are still tested.
    return TPaneWalk_FindDown(
        top, [&](const TBrowserPane* pane) { return (include_top || pane != top) && pane->fNameStr == name; });
}

tova_bool IsReserved(TFixedString name, const char* reserved)
{
    return TFixedString_EqualsSS(name, reserved, int32_t(tova_strlen(reserved)));
}

void SetRatio(TBrowserWindow* self, int32_t* word, uint32_t flag, int32_t a, int32_t b)
{
    // A zero in either place, or different signs, leaves the old ratio untouched and also keeps
    // the division below from dividing by zero. The 64-bit product cannot overflow for any two
    // 32-bit values.
    if (int64_t(a) * b <= 0)
        return;
    // Equal terms store exactly TOVA_MAG_ONE and clear the flag. Otherwise 3 over 2 stores one and
    // a half times TOVA_MAG_ONE, truncated to an integer, and sets it.
    if (a == b) {
        *word = TOVA_MAG_ONE;
        self->fSettings.fFlagA &= ~flag;
    } else {
        *word = int32_t(int64_t(a) * TOVA_MAG_ONE / b);
        self->fSettings.fFlagA |= flag;
    }
}

}  // namespace

// The fields are all filled before the visited store is tried, so even after a failed return the
// ring entry is null and the hooks are defined. TBrowser_FinalizeWindowClasses relies on this when
// it cleans up after a failure.
tova_bool TBrowserWindowClass_Initialize(TBrowserWindowClass* self, TBrowserPaneClass* pane_class,
                                         int32_t visit_value)
{
    self->fPaneClass = pane_class;
    TBrowserHistoryClass_SetDefaults(&self->fHistoryClass, nullptr);
    self->fBrowserWindow = nullptr;
    self->fWords[0] = self->fWords[1] = self->fWords[2] = -1;
    // TBrowserWindow_New allocates this many bytes. A class whose windows carry extra data has to
    // raise it and keep TBrowserWindow at the start of its record.
    self->fRecordSize = int32_t(sizeof(TBrowserWindow));
    // These hooks are optional; fInit and fTidy are tested for null before use. fProgressSum is
    // called without a test, so a class may replace it but must not clear it.
    self->fInit = nullptr;
    self->fTidy = nullptr;
    self->fFocusChange = nullptr;
    self->fProgressTick = TBrowserWindow_ProgressTick;
    self->fProgressSum = TBrowserWindow_SumPaneProgress;
    return TVisitedStore_Initialize(&self->fVisited, visit_value);
}

// Windows of the class must be deleted first, as TBrowser_FinalizeWindowClasses does, because each
// one links to the class.
void TBrowserWindowClass_Finalize(TBrowserWindowClass* self)
{
    TOVA_ASSERT_MSG(self->fBrowserWindow == nullptr, "in_class->fBrowserWindow == tova_nil");
    TVisitedStore_Finalize(&self->fVisited);
}

void TBrowserWindow_SetDefaults(TBrowserWindowDefaults* defaults)
{
    tova_mem_fill(defaults, 0, int32_t(sizeof *defaults));
    // Zero is not a neutral magnification: FillSettings would see it as different from
    // TOVA_MAG_ONE and set the matching flag, so the fill above is not enough.
    defaults->fSettings.fMag = defaults->fSettings.fTextMag = defaults->fSettings.fImageMag = TOVA_MAG_ONE;
    // The NO_ flags leave their feature on when clear, so zero suits them. These two work the
    // other way round and have to be set to be on.
    defaults->fSettings.fFlagA = TOVA_SETTINGS_SEND_COOKIES | TOVA_SETTINGS_SEND_REFERER;
}

// Translates a preference array into window defaults. The highest index read is 144, so `v` needs
// at least 145 entries. The browsing mode is not touched and keeps whatever the record held.
void TBrowserWindow_DefaultsFromPref(TBrowserWindowDefaults* defaults, const int32_t* v)
{
    struct PrefFlag {
        int32_t fIndex;
        bool fWhenZero;  // the flag stands for the preference switched off
        bool fWordB;
        uint32_t fBit;
    };
    static constexpr PrefFlag kFlags[] = {
        {34, true, false, TOVA_SETTINGS_NO_TABLES},     {39, true, false, TOVA_SETTINGS_NO_EMBEDS},
        {40, true, false, TOVA_SETTINGS_NO_FRAMES},     {42, true, false, TOVA_SETTINGS_PREF_OFF},
        {44, false, false, TOVA_SETTINGS_FIT},          {67, true, false, TOVA_SETTINGS_NO_KINSOKU},
        {144, true, false, TOVA_SETTINGS_NO_WRAP},      {120, false, false, TOVA_SETTINGS_SEND_COOKIES},
        {122, false, false, TOVA_SETTINGS_SEND_REFERER}, {33, true, true, TOVA_SETTINGS_NO_IMAGES},
        {61, true, true, TOVA_SETTINGS_NO_ALT_RECT},    {2, true, true, TOVA_SETTINGS_NO_ANIMATION},
        {5, false, true, TOVA_SETTINGS_AUTO_FOCUS},
    };
    TBrowserWindowSettings& s = defaults->fSettings;
    s.fFlagA = 0;
    // These two preferences are bit masks, not switches: a nonzero value counts only if it
    // contains the flag's own bit. The preferences in the table below are tested just for zero or
    // nonzero.
    s.fFlagB = (uint32_t(v[13]) & TOVA_SETTINGS_STYLE_OFF) | (uint32_t(v[119]) & TOVA_SETTINGS_SCRIPT_OFF);
    for (const PrefFlag& f : kFlags)
        if ((v[f.fIndex] == 0) == f.fWhenZero)
            (f.fWordB ? s.fFlagB : s.fFlagA) |= f.fBit;
    s.fMag = v[76];
    s.fTextMag = v[129];
    s.fImageMag = v[60];
    s.fTableLayout = v[128];
    s.fImageLoadBound = v[4];
    s.fPrefValue = v[30];
    s.fQueryMask = uint32_t(v[115]);
    defaults->fInheritMask = uint32_t(v[142]);
    defaults->fInheritMask2 = uint32_t(v[143]);
    defaults->fWindowFlag4 = v[111] != 0;
}

// Returns a window linked into its class's ring, or null with nothing left behind. It does not add
// the window to the browser's own window lists; Tidy merely removes it from them if it is there.
TBrowserWindow* TBrowserWindow_New(TBrowserWindowClass* cls, TBrowser* browser, void* host_window,
                                   TDisplayHandle window_handle, TDisplayHandle pane_handle, TBrowserWindow* inherit,
                                   int32_t slot)
{
    // Every window needs a root pane, so a full pane class is caught before anything is allocated.
    // With a limit of 10, a total of 9 passes and a total of 10 posts the load error.
    if (cls->fPaneClass->fPaneTotal + 1 > cls->fPaneClass->fLimit) {
        (void)TBrowser_PostLoadError(browser, 0, 3, nullptr, nullptr, tova_handle_nil, 0);
        return nullptr;
    }
    // The memory must be zeroed: Initialize does not set fTidying or fNext, and it expects them to
    // start clear.
    auto* self = static_cast<TBrowserWindow*>(tova_std_memory_zeroalloc(cls->fRecordSize));
    if (!self)
        return nullptr;
    if (!Initialize(self, cls, browser, host_window, window_handle, pane_handle, inherit, slot)) {
        tova_std_memory_free(self);
        return nullptr;
    }
    // By now the window is in the ring and owns panes and a history, so a refusal needs the full
    // Tidy. After a failed Initialize above, freeing the record is enough.
    if (cls->fInit && !cls->fInit(self)) {
        Tidy(self);
        tova_std_memory_free(self);
        return nullptr;
    }
    return self;
}

void TBrowserWindow_Delete(TBrowserWindow* self)
{
    Tidy(self);
    tova_std_memory_free(self);
}

// Sets up both window classes on one shared pane class. On failure everything is taken down again
// and fWindowClassesReady is left at 0.
tova_bool TBrowser_InitializeWindowClasses(TBrowser* browser)
{
    const int32_t size = int32_t(sizeof(TBrowserPaneClass) + TOVA_PANE_PREALLOCATED * sizeof(TBrowserPane));
    void* block = tova_std_memory_zeroalloc(size);
    if (!block)
        return 0;
    auto* pane_class = static_cast<TBrowserPaneClass*>(block);
    // The preallocated panes follow the pane class in the same block, so freeing the class pointer
    // releases them as well.
    auto* panes = reinterpret_cast<TBrowserPane*>(pane_class + 1);
    TBrowserPaneClass_Initialize(pane_class, browser, panes, &browser->fContentHub, 0);
    browser->fPaneClass = pane_class;
    const tova_bool ordinary = TBrowserWindowClass_Initialize(&browser->fWindowClass, pane_class, 0);
    const tova_bool viewer = TViewerWindowClass_Initialize(&browser->fViewerClass, pane_class, 0);
    // Set before the results are checked, because TBrowser_FinalizeWindowClasses returns at once
    // without it and the block would leak. Both classes are initialized before either result is
    // tested, so the cleanup can go through both.
    browser->fWindowClassesReady = 1;
    if (!ordinary || !viewer) {
        TBrowser_FinalizeWindowClasses(browser);
        return 0;
    }
    return 1;
}

void TBrowser_FinalizeWindowClasses(TBrowser* browser)
{
    if (!browser->fWindowClassesReady)
        return;
    for (TBrowserWindowClass* cls : {&browser->fWindowClass, &browser->fViewerClass}) {
        // Each deletion moves the class's entry to the next window or to null, so the loop ends.
        // The pane class has to outlast both rings, since deleting a window deletes its panes.
        while (cls->fBrowserWindow)
            TBrowserWindow_Delete(cls->fBrowserWindow);
        TBrowserWindowClass_Finalize(cls);
    }
    TBrowserPaneClass_Finalize(browser->fPaneClass);
    tova_std_memory_free(browser->fPaneClass);
    browser->fPaneClass = nullptr;
    browser->fWindowClassesReady = 0;
}

// Finds the pane a target name refers to. An empty name means the pane itself, and null means that
// no existing pane fits, which covers both "_blank" and an unknown name; the caller cannot tell
// these two apart.
TBrowserPane* TBrowserWindow_ResolveTarget(TBrowserWindow* self, TBrowserPane* pane, TFixedString name)
{
    if (!name || TFixedString_Length(name) == 0)
        return pane;
    TBrowserPane* parent = self->fRootPane;
    // The search starts above the pane, so a frameset never counts as its own parent. Without a
    // frameset ancestor the root pane stands in, and "_parent" then gives the same result as
    // "_top".
    for (TBrowserPane* p = pane->fParent; p; p = p->fParent)
        if (p->fPaneFlag & TOVA_PANE_FRAMESET) {
            parent = p;
            break;
        }
    // Reserved names are settled before any lookup, so a frame that carries one of them as its
    // name cannot be reached through it.
    if (IsReserved(name, "_self"))
        return pane;
    if (IsReserved(name, "_top"))
        return self->fRootPane;
    if (IsReserved(name, "_parent"))
        return parent;
    if (IsReserved(name, "_blank"))
        return nullptr;
    // Frames under the nearest frameset are tried first, so when a name occurs twice the closer
    // frame wins over one elsewhere in the window or in another window.
    if (TBrowserPane* found = FirstNamed(parent, name, 0))
        return found;
    TBrowserWindow* window = self;
    // Goes round the class's ring starting with this window, so windows of the other class are not
    // searched. A window without a ring link counts as its own successor, which ends the loop
    // after one pass.
    do {
        if (window->fRootPane)
            if (TBrowserPane* found = FirstNamed(window->fRootPane, name, 1))
                return found;
        window = window->fRingNext ? window->fRingNext : self;
    } while (window != self);
    return nullptr;
}

TBrowserPane* TBrowserWindow_FrameScope(TBrowserWindow* self, TBrowserPane* pane)
{
    // The pane itself is tested too, so an inline frame's root is its own scope. A null pane gives
    // the root pane.
    for (TBrowserPane* p = pane; p; p = p->fParent)
        if (p->fPaneFlag & TOVA_PANE_IFRAMEROOT)
            return p;
    return self->fRootPane;
}

TBrowserPane* TBrowserWindow_ParentFrame(TBrowserWindow* self, TBrowserPane* pane)
{
    TBrowserPane* p = pane ? pane : self->fFocusedPane;
    // Frameset panes are stepped over on the way up: for a frame in a frameset inside a page, the
    // result is the page. If only framesets lie between the frame and the root, and the root is
    // one as well, the result is null.
    while (p && p != self->fRootPane) {
        TBrowserPane* parent = p->fParent;
        if (!parent || parent == p)
            return nullptr;
        if (!(parent->fPaneFlag & TOVA_PANE_FRAMESETS))
            return parent;
        p = parent;
    }
    return nullptr;
}

namespace {

// The panes of a frame move in walk order from `from` (not offered when
// `skip_from`): `visit` sees each until it answers true, or the walk climbs
// back to `until` (until_direction up) or comes down to it (down). Inside a
// scope, inline frames below the start are passed over whole.
template <typename Visit>
void WalkFrames(TBrowserPane* from, tova_bool skip_from, TBrowserPane* until, int32_t until_direction,
                tova_bool inside, Visit visit)
{
    TPaneWalk walk;
    TBrowserPane* pane;
    int32_t direction;
    TPaneWalk_Begin(&walk, from, TOVA_DOWN);
    for (;;) {
        TPaneWalk_Step(&walk, &pane, &direction);
        if (direction == TOVA_DOWN) {
            // The end pane is not visited. The test against `from` keeps a walk that begins at its
            // own end pane from stopping before it has moved.
            if (until_direction == TOVA_DOWN && pane == until && pane != from)
                return;
            if (pane != from || !skip_from) {
                // The inline frame's root is neither offered nor entered, so the walk continues
                // with what follows it. The starting pane is exempt, because a scope is often such
                // a root itself.
                if (inside && pane != from && (pane->fPaneFlag & TOVA_PANE_IFRAMEROOT))
                    TPaneWalk_SkipChildren(&walk);
                else if (visit(pane))
                    return;
            }
        }
        // Checked after the visit, so a pane reached on this step has been offered before the walk
        // ends.
        if (until_direction == TOVA_UP && TPaneWalk_IsBack(&walk, until, TOVA_UP))
            return;
        // Leaving a pane without a parent means the whole tree is done. This ends the walk even if
        // `until` is never met.
        if (direction == TOVA_UP && !pane->fParent)
            return;
    }
}

}  // namespace

namespace {

// The start pane q of a frame move (the pane, else the focused one) and its
// scope r (the pane's frame scope inside, else the root); 0 without either.
tova_bool FrameMoveStart(TBrowserWindow* self, TBrowserPane* pane, tova_bool inside, TBrowserPane** q,
                         TBrowserPane** r)
{
    *q = pane ? pane : self->fFocusedPane;
    *r = inside && *q ? TBrowserWindow_FrameScope(self, *q) : self->fRootPane;
    // With neither a pane nor a focused one, the move starts at the scope, which is then the root
    // pane.
    if (!*q)
        *q = *r;
    return *r != nullptr;
}

}  // namespace

// Searches in two legs: from the start to the end of the scope, then from the top of the scope
// down to the start. With frames A, B, C under root R, starting at B tries C, then R, then A. The
// start itself is never offered, so a lone focusable frame gives null.
TBrowserPane* TBrowserWindow_NextFrame(TBrowserWindow* self, TBrowserPane* pane, tova_bool inside)
{
    TBrowserPane *q, *r;
    if (!FrameMoveStart(self, pane, inside, &q, &r))
        return nullptr;
    TBrowserPane* found = nullptr;
    auto first = [&](TBrowserPane* p) {
        if (!TBrowserPane_IsFocusable(p))
            return false;
        found = p;
        return true;
    };
    WalkFrames(q, 1, r, TOVA_UP, inside, first);
    // When the start is the scope itself, the first leg has already covered all of it and there is
    // nothing to wrap round to.
    if (found || r == q)
        return found;
    WalkFrames(r, 0, q, TOVA_DOWN, inside, first);
    return found;
}

// The walk only runs forwards, so this goes through the same two legs as TBrowserWindow_NextFrame
// and keeps the last focusable pane instead of the first. The visitor answers false throughout to
// let each leg finish.
TBrowserPane* TBrowserWindow_PrevFrame(TBrowserWindow* self, TBrowserPane* pane, tova_bool inside)
{
    TBrowserPane *q, *r;
    if (!FrameMoveStart(self, pane, inside, &q, &r))
        return nullptr;
    TBrowserPane* last = nullptr;
    auto remember = [&](TBrowserPane* p) {
        if (TBrowserPane_IsFocusable(p))
            last = p;
        return false;
    };
    WalkFrames(q, 1, r, TOVA_UP, inside, remember);
    if (r != q) {
        // The last pane before the start is preferred, and the one found after it is the
        // wrap-around result. With A, B, C under an unfocusable root, B gives A, while A finds
        // nothing before it and gives C.
        TBrowserPane* const after = last;
        last = nullptr;
        WalkFrames(r, 0, q, TOVA_DOWN, inside, remember);
        if (!last)
            last = after;
    }
    return last == q ? nullptr : last;
}

tova_bool TBrowserWindow_HasNextFrame(TBrowserWindow* self, tova_bool inside)
{
    return TBrowserWindow_NextFrame(self, nullptr, inside) ? 1 : 0;
}

// A pane asks the host to select it, and null releases the current selection. A selection must be
// released before another is made, so selecting a second pane, or the same one again, returns 0.
tova_bool TBrowserWindow_SelectPane(TBrowserWindow* self, TBrowserPane* pane)
{
    if (self->fSelectedPane && self->fSelectedPane == self->fRootPane) {
        TOVA_ASSERT_MSG(self->fSelectedPane != self->fRootPane, "self->fSelectedPane != self->fRootPane");
        self->fSelectedPane = nullptr;
    }
    auto ask = [&](TBrowserPane* p, int32_t select) -> tova_bool {
        // Without a display hook, or for a pane without a parent, the request counts as refused.
        // The parent test also guards the parent's handle used in the call.
        if (!self->fDisplay || !self->fDisplay->fSelectPane || !p->fParent)
            return 0;
        return self->fDisplay->fSelectPane(self->fAWSWindow, self->fRootPane->fWindowHandle,
                                           self->fRootPane->fPaneHandle, p->fParent->fPaneHandle, p->fWindowHandle,
                                           p->fPaneHandle, select)
                   ? 1
                   : 0;
    };
    if (pane) {
        if (self->fSelectedPane || !TBrowserPane_IsFocusable(pane))
            return 0;
        // Selecting the root pane succeeds without asking the host and without being recorded, so
        // there is nothing to release afterwards.
        if (pane == self->fRootPane)
            return 1;
        if (!ask(pane, 1))
            return 0;
        self->fSelectedPane = pane;
        return 1;
    }
    TBrowserPane* previous = self->fSelectedPane;
    if (!previous)
        return 0;
    // Cleared before the host is asked, so the selection is gone even if the host refuses.
    // Selecting works the other way: the pane is recorded only once the host has agreed.
    self->fSelectedPane = nullptr;
    return ask(previous, 0);
}

void TBrowserWindow_SetMag(TBrowserWindow* self, int32_t a, int32_t b)
{
    SetRatio(self, &self->fSettings.fMag, TOVA_SETTINGS_MAG, a, b);
}

void TBrowserWindow_SetTextMag(TBrowserWindow* self, int32_t a, int32_t b)
{
    SetRatio(self, &self->fSettings.fTextMag, TOVA_SETTINGS_TEXT_MAG, a, b);
}

void TBrowserWindow_SetImageMag(TBrowserWindow* self, int32_t a, int32_t b)
{
    // Same rule as SetRatio, written out because the image magnification has no flag bit to
    // maintain. Equal terms need no special case, since the division is then exact.
    if (int64_t(a) * b <= 0)
        return;
    self->fSettings.fImageMag = int32_t(int64_t(a) * TOVA_MAG_ONE / b);
}

// Counts documents in progress: positive n as work starts, negative as it ends. Leaving zero posts
// window state 0, the first content being read posts 1, and returning to zero posts 2. Calls of
// +1, +1, -1, -1 therefore make one start and one finish, not two.
void TBrowserWindow_AddDocProgress(TBrowserWindow* self, int32_t n, TBrowserPane* pane, TContent* content,
                                   uint32_t flags)
{
    TOVA_ASSERT_MSG(n != 0, "in_n != 0");
    TBrowser* browser = self->fBrowser;
    // A window being torn down posts nothing that would outlive it.
    const tova_bool notify = !self->fTidying;
    if (n < 0) {
        self->fDocumentProgressCount += n;
        if (content) {
            const TContentRequestRecord& request = content->fBrowserWords->fRequest;
            // A load error is reported unless the call is marked quiet, and
            // TBROWSER_FLAG_ALL_LOAD_RESULTS overrides that mark. TOVA_DOCPROGRESS_NO_RESULT
            // suppresses the report in either case.
            if (notify && TContent_ErrorCode(content) != 0 &&
                (!(flags & TOVA_DOCPROGRESS_QUIET) || (browser->fFlags & TBROWSER_FLAG_ALL_LOAD_RESULTS)) &&
                !(flags & TOVA_DOCPROGRESS_NO_RESULT))
                (void)TBrowser_PostContentError(browser, TContent_ErrorCode(content), request.fSecondCode, pane,
                                                TContent_URL(content), TContent_By(content),
                                                flags & TOVA_DOCPROGRESS_QUIET, (flags & TOVA_DOCPROGRESS_PASS) != 0);
            if (notify && !(flags & TOVA_DOCPROGRESS_QUIET))
                (void)TBrowser_PostPaneDocState(browser, pane, 2);
            // The flag on the content records that it was added to the reading count. Only such
            // contents are subtracted, and clearing the flag prevents a second subtraction.
            if (content->fFlags & TOVA_CONTENT_READING) {
                self->fDocumentReadingCount += n;
                TOVA_ASSERT_MSG(self->fDocumentReadingCount >= 0, "self->fDocumentReadingCount>=0");
                content->fFlags &= ~TOVA_CONTENT_READING;
            }
        }
        if (self->fDocumentProgressCount == 0) {
            tovaDebugPrintfPeer("Document Done\n");
            self->fWindowFlag &= ~TOVA_BRWIN_FLAG_READING;
            TBrowserProgressInfo& info = self->fProgressInfo;
            if (info.fPercent < 100 || info.fState != TOVA_PROGRESS_FINISHED) {
                tova_mem_fill(&info, 0, int32_t(sizeof info));
                // The state and percentage are written after the sum, because
                // TBrowserWindow_SumPaneProgress stops at 99 percent. The byte and content counts
                // in the final notice come from the sum.
                self->fClass->fProgressSum(self, &info);
                info.fState = TOVA_PROGRESS_FINISHED;
                info.fPercent = 100;
                if (notify)
                    (void)TBrowser_PostProgressNotice(browser, self, &info.fState);
            }
            if (notify)
                (void)TBrowser_PostWindowDocState(browser, self, 2);
            TOVA_ASSERT_MSG(self->fDocumentReadingCount == 0, "self->fDocumentReadingCount==0");
            self->fDocumentReadingCount = 0;
        }
    } else {
        // Only the step away from zero begins a new document, which clears the finished record of
        // the previous one. Later additions join the run in progress.
        if (self->fDocumentProgressCount == 0) {
            tovaDebugPrintfPeer("Document Start\n");
            (void)TBrowser_PostWindowDocState(browser, self, 0);
            tova_mem_fill(&self->fProgressInfo, 0, int32_t(sizeof self->fProgressInfo));
            (void)TBrowser_PostProgressNotice(browser, self, &self->fProgressInfo.fState);
        }
        self->fDocumentProgressCount += n;
        if (content) {
            // A content that is already complete counts towards progress but not towards reading,
            // so the size limit in TBrowserWindow_ProgressTick is not enforced on its account.
            if (content->fBrowserWords->fRequest.fTransferring && !TContent_CheckDone(content))
                content->fFlags |= TOVA_CONTENT_READING;
            if (content->fFlags & TOVA_CONTENT_READING) {
                // The window flag stays set until the progress count returns to zero. If the
                // reading count drops to 0 and rises again within one document, state 1 is not
                // posted a second time.
                if (self->fDocumentReadingCount == 0 && !(self->fWindowFlag & TOVA_BRWIN_FLAG_READING)) {
                    self->fWindowFlag |= TOVA_BRWIN_FLAG_READING;
                    (void)TBrowser_PostWindowDocState(browser, self, 1);
                }
                self->fDocumentReadingCount += n;
            }
        }
    }
    TOVA_ASSERT_MSG(self->fDocumentProgressCount >= 0, "self->fDocumentProgressCount >= 0");
}

void TBrowserProgressInfo_SetComplete(TBrowserProgressInfo* record)
{
    tova_mem_fill(record, 0, int32_t(sizeof *record));
    record->fState = TOVA_PROGRESS_FINISHED;
    record->fPercent = 100;
}

void TBrowserProgressInfo_AddContent(TBrowserProgressInfo* record, const TContent* content)
{
    record->fCounters[0] += content->fBrowserWords->fRequest.fCounters[0];
    record->fCounters[1] += content->fBrowserWords->fRequest.fCounters[1];
    // A negative length means the size was not declared. Such bytes are kept apart because they
    // have no total to be measured against.
    if (TContent_ContentLength(content) < 0) {
        ++record->fUndeclaredCount;
        record->fUndeclaredReceived += TContent_CurrentLength(content);
    } else {
        ++record->fDeclaredCount;
        record->fDeclaredReceived += TContent_CurrentLength(content);
        record->fDeclaredTotal += TContent_ContentLength(content);
    }
}

// Adds the progress of the panes to a record that the caller has cleared, then works out the
// percentage. Without a root pane the record is left as it was.
void TBrowserWindow_SumPaneProgress(TBrowserWindow* self, TBrowserProgressInfo* record)
{
    int32_t counted = 0;
    if (!self->fRootPane)
        return;
    (void)TPaneWalk_FindDown(self->fRootPane, [&](TBrowserPane* pane) {
        if (pane->fPaneFlag & TOVA_PANE_FRAMESETS)
            return false;
        ++counted;
        // A pane that is loading a replacement counts the incoming content alone, so the finished
        // page still on display does not inflate the figure.
        if (pane->fNextContent) {
            record->fState &= ~TOVA_PROGRESS_FINISHED;
            TBrowserProgressInfo_AddContent(record, pane->fNextContent);
        } else if (pane->fContent) {
            if (!TContent_CheckDone(pane->fContent))
                record->fState &= ~TOVA_PROGRESS_CONTENT;
            else if (!(pane->fPaneFlag & TOVA_PANE_PAGEMAKER_DONE))
                record->fState &= ~TOVA_PROGRESS_PAGEMAKER;
            TBrowserProgressInfo_AddContent(record, pane->fContent);
            TPageDepot_SumInclusionProgress(&pane->fPageDepot, record);
        }
        return false;
    });
    if (counted == 0)
        return;
    const int64_t declared = record->fDeclaredCount;
    // The share received is scaled down by the part of the contents whose size is known. With two
    // declared contents at 50 of 100 bytes and one undeclared, this is 2 * 50 * 99 / (3 * 100) =
    // 33 percent.
    if (declared > 0 && record->fDeclaredTotal != 0) {
        // In 64 bits: count x received x 99 passes 32 bits on pages of a few megabytes.
        const int64_t percent = declared * record->fDeclaredReceived * 99 /
                                ((declared + record->fUndeclaredCount) * int64_t(record->fDeclaredTotal));
        // More bytes can arrive than were declared, hence the cap. The value 100 is left to the
        // finished record.
        record->fPercent = int32_t(percent < 0 ? 0 : percent > 99 ? 99 : percent);
    } else {
        // With no total to measure against, 1 shows that something has arrived and 0 that nothing
        // has.
        record->fPercent = record->fDeclaredReceived > 0 || record->fUndeclaredReceived > 0 ? 1 : 0;
    }
}

namespace {

// The oldest handsets' step: the page-size check with its own load error,
// then a notice whenever the counted sizes change.
tova_bool OldestProgressTick(TBrowserWindow* self)
{
    TBrowser* browser = self->fBrowser;
    if (self->fDocumentProgressCount == 0)
        return 1;
    TBrowserProgressInfo fresh{};
    self->fClass->fProgressSum(self, &fresh);
    const int64_t counted = int64_t(fresh.fDeclaredCount) + fresh.fUndeclaredCount;
    const int64_t sizes = int64_t(fresh.fDeclaredReceived) + fresh.fUndeclaredReceived;
    // A limit of 0 means no limit here, whereas TBrowserWindow_ProgressTick enforces 0 as a real
    // limit. A root pane already marked TOVA_PANE_ABORT is not reported again.
    if (self->fDocumentSizeLimit > 0 && counted > 0 && sizes > self->fDocumentSizeLimit &&
        !(self->fRootPane->fPaneFlag & TOVA_PANE_ABORT)) {
        // If the error cannot be posted, the step fails before any pane is stopped, so a later
        // tick can try again. The other tick stops the panes even when posting fails.
        if (!TBrowser_PostLoadError(browser, 1, 3, self, nullptr, tova_handle_nil, 0))
            return 0;
        TBrowserPane_StopAll(self->fRootPane, TOVA_PANE_ABORT);
        // Stopping the panes may change what they hold, so the sum is taken again from an empty
        // record instead of being added to the old one.
        fresh = TBrowserProgressInfo{};
        self->fClass->fProgressSum(self, &fresh);
    }
    const bool changed = fresh.fDeclaredReceived != self->fProgressInfo.fDeclaredReceived ||
                         fresh.fUndeclaredReceived != self->fProgressInfo.fUndeclaredReceived;
    self->fProgressInfo = fresh;
    // Notices switched off are no failure of the step.
    const bool notices = (browser->fFlags & TBROWSER_FLAG_PROGRESS_NOTICES) != 0;
    return changed && notices ? TBrowser_PostProgressNotice(browser, self, &self->fProgressInfo.fState) : 1;
}

}  // namespace

// One periodic step of a window: sums the progress, enforces the size limit and posts a notice if
// the visible figures moved. It returns 0 only when a post fails; having nothing to do counts as
// success.
tova_bool TBrowserWindow_ProgressTick(TBrowserWindow* self)
{
    if (Kernel_Generation().fPageSizeOldest)
        return OldestProgressTick(self);
    TBrowser* browser = self->fBrowser;
    // The limit applies only while at least one content is being read. A limit of 0 is enforced
    // here and a negative one switches the check off.
    const tova_bool enforce = self->fDocumentSizeLimit >= 0 && self->fDocumentReadingCount >= 1;
    const tova_bool notices = (browser->fFlags & TBROWSER_FLAG_PROGRESS_NOTICES) != 0;
    if (!enforce && !notices)
        return 1;
    // An idle window keeps the finished record of its last document: a fresh
    // sum would take its 100 percent back to 99 or less.
    if (self->fDocumentProgressCount == 0)
        return 1;
    TBrowserProgressInfo fresh{};
    self->fClass->fProgressSum(self, &fresh);
    // The comparison is strict and done in 64 bits: with a limit of 1000, 1000 received bytes pass
    // and 1001 stop the load. Declared and undeclared bytes count alike.
    if (enforce && int64_t(self->fDocumentSizeLimit) < int64_t(fresh.fDeclaredReceived) + fresh.fUndeclaredReceived &&
        !(self->fRootPane->fPaneFlag & TOVA_PANE_ABORT)) {
        const tova_bool posted = TBrowser_PostLoadError(browser, 1, 4, self, nullptr, tova_handle_nil, 0);
        TBrowserPane_StopAll(self->fRootPane, TOVA_PANE_ABORT);
        if (!posted)
            return 0;
        fresh = TBrowserProgressInfo{};
        self->fClass->fProgressSum(self, &fresh);
    }
    // Compared with the stored record before it is overwritten. Bytes that change neither the
    // percentage nor the number of declared contents cause no notice.
    const tova_bool due = notices && (fresh.fPercent != self->fProgressInfo.fPercent ||
                                      fresh.fDeclaredCount != self->fProgressInfo.fDeclaredCount);
    // Stored before posting, because the notice is given a pointer into this record.
    self->fProgressInfo = fresh;
    return due ? TBrowser_PostProgressNotice(browser, self, &self->fProgressInfo.fState) : 1;
}

// Returns 1 whenever a parent frame exists, whatever the focus move itself answers. The next and
// previous variants return the result of the move.
tova_bool TBrowserWindow_FocusParentFrame(TBrowserWindow* self)
{
    TBrowserPane* pane = TBrowserWindow_ParentFrame(self, nullptr);
    if (!pane)
        return 0;
    (void)TBrowserWindow_MoveFocusTo(self, pane, pane->fLastFocusedEventTarget, 0, 0, 0);
    return 1;
}

tova_bool TBrowserWindow_FocusNextFrame(TBrowserWindow* self, tova_bool inside)
{
    TBrowserPane* pane = TBrowserWindow_NextFrame(self, nullptr, inside);
    // Focus goes back to the target last focused in that frame, not to the frame's beginning.
    return pane ? TBrowserWindow_MoveFocusTo(self, pane, pane->fLastFocusedEventTarget, 0, 0, 0) : 0;
}

tova_bool TBrowserWindow_FocusPrevFrame(TBrowserWindow* self, tova_bool inside)
{
    TBrowserPane* pane = TBrowserWindow_PrevFrame(self, nullptr, inside);
    return pane ? TBrowserWindow_MoveFocusTo(self, pane, pane->fLastFocusedEventTarget, 0, 0, 0) : 0;
}

void TBrowserWindow_DispatchKeyToFocus(TBrowserWindow* self, const void* key_event)
{
    // Without a focused pane the key is dropped.
    if (self->fFocusedPane)
        TPageLayout_DispatchKey(&self->fFocusedPane->fPageLayout, key_event);
}

// A pane whose layout the display state names (the selection's stand-in
// layout) clears that one, with its repaint.
void ClearPaneSelection(TBrowserPane* pane)
{
    if (pane->fDisplay.fLayout)
        TPageLayout_ClearSelection(pane->fDisplay.fLayout, 1);
    else
        TPageLayout_ClearSelection(&pane->fPageLayout);
}

// Keeps at most one pane of the window holding a selection. The new pane is cleared as well, even
// when it is the current one, so its next selection starts empty. Null clears the old selection
// and leaves none.
void TBrowserWindow_SetSelectionPane(TBrowserWindow* self, TBrowserPane* pane)
{
    if (self->fSelectionPane && self->fSelectionPane != pane)
        ClearPaneSelection(self->fSelectionPane);
    if (pane)
        ClearPaneSelection(pane);
    self->fSelectionPane = pane;
}

tova_bool TBrowser_WindowParentFrame(TBrowser*, TBrowserWindow* window)
{
    return TBrowserWindow_FocusParentFrame(window);
}
TBrowserPane* TBrowser_WindowSearchParentFrame(TBrowser*, TBrowserWindow* window, TBrowserPane* pane)
{
    return TBrowserWindow_ParentFrame(window, pane);
}
// The plain wrappers pass 0 and move through the frames of the whole window, inline frames
// included.
tova_bool TBrowser_WindowHasNextFrame(TBrowser*, TBrowserWindow* window)
{
    return TBrowserWindow_HasNextFrame(window, 0);
}
tova_bool TBrowser_WindowNextFrame(TBrowser*, TBrowserWindow* window) { return TBrowserWindow_FocusNextFrame(window, 0); }
tova_bool TBrowser_WindowPrevFrame(TBrowser*, TBrowserWindow* window) { return TBrowserWindow_FocusPrevFrame(window, 0); }
TBrowserPane* TBrowser_WindowSearchNextFrame(TBrowser*, TBrowserWindow* window, TBrowserPane* pane)
{
    return TBrowserWindow_NextFrame(window, pane, 0);
}
TBrowserPane* TBrowser_WindowSearchPrevFrame(TBrowser*, TBrowserWindow* window, TBrowserPane* pane)
{
    return TBrowserWindow_PrevFrame(window, pane, 0);
}
// The split wrappers pass 1: moves stay within the inline frame that holds the starting pane, or
// the root's frames if there is none, and pass over inline frames nested inside that scope.
tova_bool TBrowser_WindowHasNextSplitFrame(TBrowser*, TBrowserWindow* window)
{
    return TBrowserWindow_HasNextFrame(window, 1);
}
tova_bool TBrowser_WindowNextSplitFrame(TBrowser*, TBrowserWindow* window)
{
    return TBrowserWindow_FocusNextFrame(window, 1);
}
tova_bool TBrowser_WindowPrevSplitFrame(TBrowser*, TBrowserWindow* window)
{
    return TBrowserWindow_FocusPrevFrame(window, 1);
}
TBrowserPane* TBrowser_WindowSearchNextSplitFrame(TBrowser*, TBrowserWindow* window, TBrowserPane* pane)
{
    return TBrowserWindow_NextFrame(window, pane, 1);
}
TBrowserPane* TBrowser_WindowSearchPrevSplitFrame(TBrowser*, TBrowserWindow* window, TBrowserPane* pane)
{
    return TBrowserWindow_PrevFrame(window, pane, 1);
}
// The browser is woken only after a successful change; a refused selection returns 0 without
// waking it.
tova_bool TBrowser_WindowSelectPane(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane)
{
    if (!TBrowserWindow_SelectPane(window, pane))
        return 0;
    (void)TBrowser_CallWakeUp(browser);
    return 1;
}
// The wake-up follows even when the ratio was rejected and nothing changed, since
// TBrowserWindow_SetMag reports no result. The text and image versions behave the same way.
void TBrowser_WindowSetMag(TBrowser* browser, TBrowserWindow* window, int32_t a, int32_t b)
{
    TBrowserWindow_SetMag(window, a, b);
    (void)TBrowser_CallWakeUp(browser);
}
void TBrowser_WindowSetTextMag(TBrowser* browser, TBrowserWindow* window, int32_t a, int32_t b)
{
    TBrowserWindow_SetTextMag(window, a, b);
    (void)TBrowser_CallWakeUp(browser);
}
void TBrowser_WindowSetImageMag(TBrowser* browser, TBrowserWindow* window, int32_t a, int32_t b)
{
    TBrowserWindow_SetImageMag(window, a, b);
    (void)TBrowser_CallWakeUp(browser);
}

}  // namespace tova2
