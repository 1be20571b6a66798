// The HTML page maker's class, instance, progress state machine and passes,
// and its element style hook.
#include "tova/libwww/layout/tova_pmaker_html.h"

#include "tova/libinet/meta/tova_meta.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_depot_style.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/layout/tova_cascade_neighbours.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_pmaker_html_default.h"
#include "tova/libwww/layout/tova_pmaker_html_layout.h"
#include "tova/libwww/layout/tova_pmaker_html_request.h"
#include "tova/libwww/layout/tova_pmaker_neighbours.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_html_elements.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

#include <cstring>
#include <initializer_list>

namespace tova2 {

// Turns a document tree that may still be growing into a layout tree, in three passes that follow
// one another. The load pass walks up to where the parser has built, the prepare pass up to the
// load mark, and the layout pass up to the prepare mark. Every pass keeps its own cursor in the
// maker, so work can stop when the time slice is used up and resume at the next progress call. A
// maker is initialized with a class, whose table holds the handlers, then progressed repeatedly
// until it is done or stopped. Element styles are computed through the same class table.
const int32_t cTova_PageMakerLayoutValues[TOVA_PAGEMAKER_LAYOUT_VALUES] = {0,  0,  0,  0,  19, 19, 0,
                                                                            0,  19, 19, 19, 19, 19, 19,
                                                                            19, 19, 19, 19, 19, 19, 30};

// Turns a word number into an index by subtracting the first value's number. A maker without a
// class, or a word outside the table, reads as 0.
int32_t THTMLPageMaker_LayoutValue(const THTMLPageMaker* maker, int32_t word)
{
    const int32_t i = word - TOVA_PAGEMAKER_WORD_FIRST_VALUE;
    if (!maker->fClass || i < 0 || i >= TOVA_PAGEMAKER_LAYOUT_VALUES) return 0;
    return maker->fClass->fLayoutValues[i];
}

namespace {

constexpr uint32_t kFormatInterval = 1000;
constexpr uint32_t kPaneForceFormat = 0x8000;
constexpr uint32_t kWindowNoProgressive = 0x2;
constexpr uint32_t kWindowFormatWhenFull = 0x4;

// Runs when the walk leaves the root. Clearing the hold lets LoadPass move its mark to the root's
// end straight afterwards; with a hold still counted, the later passes would stop short and the
// layout walk could not complete.
int32_t EndLoadPass(THTMLPageMaker* maker, tova_pix, void*)
{
    maker->fLoadHold = 0;
    maker->fFlags |= TOVA_PAGEMAKER_FLAG_LOAD_DONE;
    return 0;
}

// Does for the prepare mark what EndLoadPass does for the load mark, so that the layout pass can
// reach the root's end.
int32_t EndPreparePass(THTMLPageMaker* maker, tova_pix, void*)
{
    maker->fPrepareHold = 0;
    return 0;
}

int32_t FinishLayout(THTMLPageMaker* maker, tova_pix, void*)
{
    if (maker->fEditor) TPageEditor_DocumentEnd(maker->fEditor);
    return 0;
}

// One set bit of TOVA_NETDOC_FINISHED is enough here, whereas DocumentEnded wants the whole
// TOVA_NETDOC_STATE mask set. Without a net document both go by fDocumentEnded.
bool DocumentFinished(const THTMLPageMaker* maker)
{
    if (maker->fNetDoc) return (maker->fNetDoc->fFlag & TOVA_NETDOC_FINISHED) != 0;
    return maker->fDocumentEnded != 0;
}

bool DocumentEnded(const THTMLPageMaker* maker)
{
    if (maker->fNetDoc) return (maker->fNetDoc->fFlag & TOVA_NETDOC_STATE) == TOVA_NETDOC_STATE;
    return maker->fDocumentEnded != 0;
}

// An item is passed twice, once entered and once left, so the direction has to match as well. An
// unvisited cursor matches no mark, even when it stands on the marked item.
bool AtMark(const TTreeTraverse& cursor, const TPageMakerMark& mark)
{
    return cursor.fVisited && cursor.fPix == mark.fPix && cursor.fDirection == mark.fDirection;
}

bool WalkComplete(const THTMLPageMaker* maker, const TTreeTraverse& cursor)
{
    return cursor.fVisited && cursor.fDirection == TOVA_UP && cursor.fPix == maker->fOutline->fTree.fRootPix;
}

// Where the parser has built the tree up to: the last item it opened or
// added (entered, not yet left) or closed (left). Nothing limits the walk
// once the document has ended.
bool AtGrowthPoint(const THTMLPageMaker* maker, const TTreeTraverse& cursor)
{
    if (DocumentFinished(maker)) return false;
    const TPageOutline* outline = maker->fOutline;
    // Before the parser has reported an item, a fresh cursor may take one step and then has to
    // wait.
    if (!outline->fReadable) return !cursor.fVisited ? false : true;
    const int32_t direction = outline->fReadableOpen ? TOVA_DOWN : TOVA_UP;
    return cursor.fVisited && cursor.fPix == outline->fReadable && cursor.fDirection == direction;
}

// A negative slice means no limit, and a slice of 0 is used up after one step. The unsigned
// subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32.
bool SliceUsed(int32_t slice, uint32_t start)
{
    return slice >= 0 && int32_t(tovaGetTickCountPeer() - start) >= slice;
}

TPageMakerPassProc PassProc(const TPageMakerPass& pass, int32_t kind, int32_t direction)
{
    const bool down = direction == TOVA_DOWN;
    switch (kind) {
    case TOVA_OUTLINE_TYPEID_ROOT: return down ? pass.fRootEnter : pass.fRootLeave;
    case TOVA_OUTLINE_TYPEID_TEXT: return down ? pass.fTextEnter : pass.fTextLeave;
    case TOVA_OUTLINE_TYPEID_ELEMENT: return down ? pass.fElementEnter : pass.fElementLeave;
    default: return nullptr;
    }
}

// Runs the pass's handler for this kind of item and direction with the item locked around the
// call. An empty table slot counts as success, so a pass fills in only the steps it cares about.
int32_t Dispatch(THTMLPageMaker* maker, const TPageMakerPass& pass, tova_pix pix, int32_t direction)
{
    const TPageMakerPassProc proc = PassProc(pass, TPageOutline_KindOf(maker->fOutline, pix), direction);
    if (!proc) return 0;
    TTree* tree = &maker->fOutline->fTree;
    void* locked = TTree_LockItem(tree, pix);
    const int32_t result = proc(maker, pix, locked);
    TTree_UnlockItem(tree, pix);
    return result;
}

// OBJECT and APPLET are all a pass visits while an object hides its
// fallback content; both their start and their end are visited, so that
// the end clears the skipping again.
bool Skipped(THTMLPageMaker* maker, uint32_t flag, tova_pix pix)
{
    if (!(maker->fFlags & flag)) return false;
    if (TPageOutline_KindOf(maker->fOutline, pix) != TOVA_OUTLINE_TYPEID_ELEMENT) return true;
    const int32_t id = TOutlineItem_GetHTMLElementInfo(maker->fOutline, pix)->fToken.fID;
    return id != TOVA_TOKEN_HTEL_object && id != TOVA_TOKEN_HTEL_applet;
}

// False means failure, not a lack of work: reaching the growth point or using up the slice returns
// true, and the cursor resumes from there next time.
bool LoadPass(THTMLPageMaker* maker, int32_t slice, uint32_t start)
{
    TTree* tree = &maker->fOutline->fTree;
    TTreeTraverse* cursor = &maker->fLoadCursor;
    while (!WalkComplete(maker, *cursor) && !AtGrowthPoint(maker, *cursor)) {
        tova_pix pix = tova_pix_nil;
        int32_t direction = 0;
        TTreeTraverse_Next(cursor, tree, &pix, &direction);
        if (!pix) return false;
        if (Dispatch(maker, maker->fClass->fLoadPass, pix, direction) != 0) return false;
        // The mark moves after the handler has run. A handler that raises the hold therefore keeps
        // the mark on the step before its own element, and the later passes wait there while
        // loading reads on.
        if (maker->fLoadHold < 1) maker->fLoadMark = TPageMakerMark{pix, direction};
        // Tested after the step, so even a very short slice makes progress.
        if (SliceUsed(slice, start)) break;
    }
    return true;
}

bool PreparePass(THTMLPageMaker* maker, int32_t slice, uint32_t start)
{
    TTree* tree = &maker->fOutline->fTree;
    TTreeTraverse* cursor = &maker->fPrepareCursor;
    // A nil mark means that loading has released nothing yet, and the pass then ends at once.
    while (maker->fLoadMark.fPix && !AtMark(*cursor, maker->fLoadMark)) {
        tova_pix pix = tova_pix_nil;
        int32_t direction = 0;
        TTreeTraverse_Next(cursor, tree, &pix, &direction);
        if (!pix) return false;
        if (!Skipped(maker, TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_PREPARE, pix)) {
            const int32_t result = Dispatch(maker, maker->fClass->fPreparePass, pix, direction);
            if (result == TOVA_PAGEMAKER_PASS_NOMEM || result == TOVA_PAGEMAKER_PASS_FAIL) return false;
            if (result == TOVA_PAGEMAKER_PASS_WAIT) {
                // The cursor stays on this step but no longer counts it as visited, the same state
                // in which StartCursors leaves the root. The prepare mark is not moved, so layout
                // cannot run past the waiting element, and the pass still reports success.
                cursor->fVisited = 0;
                return true;
            }
        }
        // Skipped items move the mark too; otherwise layout would halt before the hidden content
        // of an object.
        if (maker->fPrepareHold < 1) maker->fPrepareMark = TPageMakerMark{pix, direction};
        if (SliceUsed(slice, start)) break;
    }
    return true;
}

bool LayoutPass(THTMLPageMaker* maker, int32_t slice, uint32_t start)
{
    TTree* tree = &maker->fOutline->fTree;
    TTreeTraverse* cursor = &maker->fLayoutCursor;
    while (maker->fPrepareMark.fPix && !AtMark(*cursor, maker->fPrepareMark)) {
        tova_pix pix = tova_pix_nil;
        int32_t direction = 0;
        TTreeTraverse_Next(cursor, tree, &pix, &direction);
        if (!pix) return false;
        if (!Skipped(maker, TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_LAYOUT, pix)) {
            // Unlike the prepare pass, this one knows no waiting: a nonzero result is a failure.
            if (Dispatch(maker, maker->fClass->fLayoutPass, pix, direction) != 0) return false;
            // Anchors are registered once the enter handler has run, because the test needs the
            // box that handler may have made. Elements without a box are passed over.
            if (direction == TOVA_DOWN && TPageOutline_KindOf(maker->fOutline, pix) == TOVA_OUTLINE_TYPEID_ELEMENT &&
                THTMLPageMaker_ElementBox(maker, pix) && !THTMLPageMaker_RegisterAnchors(maker, pix))
                return false;
        }
        if (SliceUsed(slice, start)) break;
    }
    return true;
}

uint32_t WindowFlags(const THTMLPageMaker* maker)
{
    return maker->fPagePane && maker->fPagePane->fWindow ? maker->fPagePane->fWindow->fWindowFlag : 0;
}

bool ProgressiveFormat(THTMLPageMaker* maker)
{
    if (maker->fFlags & TOVA_PAGEMAKER_FLAG_FRAMESET) return true;
    if (WindowFlags(maker) & kWindowNoProgressive) return true;
    const uint32_t now = tovaGetTickCountPeer();
    // The signed difference keeps the comparison right when the tick counter wraps.
    if (int32_t(now - maker->fNextFormatTick) < 0) return true;
    TBrowserPane* pane = maker->fPagePane;
    const bool forced = pane && (pane->fPaneFlag & kPaneForceFormat);
    if ((WindowFlags(maker) & kWindowFormatWhenFull) && !forced && maker->fLayout) {
        // Held back until the page is at least a screen high.
        const TPageLayout* layout = maker->fLayout;
        // With a view 600 high, a document of 300 at scroll 0 waits. The next format time is left
        // unchanged here, so the test is repeated in the next round instead of an interval later.
        if (layout->fDocHeight + layout->fScrollY < layout->fViewHeight) return true;
    }
    maker->fNextFormatTick = now + kFormatInterval;
    // A forced format is good for one step. It bypasses the height test above, but not the
    // interval, the frameset test or the window's no-progressive flag.
    if (pane) pane->fPaneFlag &= ~kPaneForceFormat;
    if (maker->fEditor) (void)TPageEditor_FormatStep(maker->fEditor);
    return true;
}

void PrintStats(const char* title, TVarBag* bag, int32_t header)
{
    tovaDebugPrintfWPeer("%s", title);
    if (bag)
        TVarBag_PrintStats(bag, tova_true, header);
    else
        tovaDebugPrintfPeer("%s", "");
}

bool DocumentDone(THTMLPageMaker* maker)
{
    TPageEditor* editor = maker->fEditor;
    if (editor) {
        // The hold on frames is lifted before the last format step, so that step already runs
        // without it.
        editor->fEditorFlag &= ~TOVA_EDITOR_FLAG_FRAMES_HELD;
        // The step is left out only when bit 0 is set and bit 1 is clear: window flags of 0, 2 and
        // 3 still format. A window that declined progressive formatting thus gets its layout here.
        if ((WindowFlags(maker) & 0x3) != 1) (void)TPageEditor_FormatStep(editor);
    }
    if (!(maker->fFlags & TOVA_PAGEMAKER_FLAG_IN_HEAD) && (maker->fOutline->fFlag & TOVA_OUTLINE_BODY_MERGED) &&
        !THTMLPageMaker_RestyleBody(maker))
        return false;
    if (!MetaRefresh_FromHeader(maker)) return false;

    TPageDepot* depot = maker->fDepot;
    if (depot) TPageDepot_MarkLoadEnd(depot);
    tovaDebugPrintfPeer("%s", "");
    PrintStats("TPageOutline: ", &maker->fOutline->fTree.fBag, int32_t(sizeof(TTreeLinks)));
    PrintStats("TPageDepot: ", depot ? &depot->fTree.fBag : nullptr, int32_t(sizeof(TTreeLinks)));
    PrintStats("TElementSyle: ", editor && editor->fElementStyles ? &editor->fElementStyles->fBag : nullptr, 0);
    PrintStats("TCSSDict: ", maker->fParser ? &maker->fParser->fDict.fBag : nullptr, 0);
    PrintStats("TPageEditorStyleEx: ", editor ? &editor->fStyleEx.fBag : nullptr, 0);
    PrintStats("TPageEditor: ", editor ? &editor->fTree.fBag : nullptr, int32_t(sizeof(TTreeLinks)));
    if (editor) TPageEditor_DumpItemStats(editor);
    tovaDebugPrintfPeer("%s", "Document Done.");

    // A stop that arrives while the passes run leads here with the flag already set, and the done
    // hook and the after-load work are then passed over. Setting the flag below makes later
    // progress calls answer done without repeating this function.
    if (!(maker->fFlags & TOVA_PAGEMAKER_FLAG_STOPPED)) {
        if (maker->fClass->fDocumentDoneProc) maker->fClass->fDocumentDoneProc(maker);
        THTMLPageMaker_AfterLoad(maker);
    }
    maker->fFlags |= TOVA_PAGEMAKER_FLAG_STOPPED;
    return true;
}

// The failing call reports the error. As the maker also counts as stopped, THTMLPageMaker_Progress
// answers done from then on, and the failed flag is what still tells the two endings apart.
int32_t Fail(THTMLPageMaker* maker)
{
    maker->fFlags |= TOVA_PAGEMAKER_FLAG_STOPPED | TOVA_PAGEMAKER_FLAG_FAILED;
    return TOVA_PAGEMAKER_ERROR;
}

// Puts the three cursors before the root, entered but not yet visited. Without an outline they get
// a nil item, which the progress machine detects and repairs by calling this again when it starts.
void StartCursors(THTMLPageMaker* maker)
{
    const tova_pix root = maker->fOutline ? maker->fOutline->fTree.fRootPix : tova_pix_nil;
    for (TTreeTraverse* c : {&maker->fLoadCursor, &maker->fPrepareCursor, &maker->fLayoutCursor})
        *c = TTreeTraverse{root, TOVA_DOWN, 0};
}

}  // namespace

// ---- Class ------------------------------------------------------------------------------

void TPageMakerClass_Clear(THTMLPageMakerClass* cls)
{
    cls->fFinishProc = nullptr;
    cls->fInitProc = nullptr;
    cls->fProgressProc = nullptr;
    cls->fStopProc = nullptr;
    cls->fElementStyleProc = nullptr;
    cls->fRequestFilterProc = nullptr;
    cls->fLinkFilterProc = nullptr;
    cls->fRefreshProc = nullptr;
}

// Zeroes the whole class before filling it, so table slots not set here stay empty and Dispatch
// skips them. Given values must cover the full fLayoutValues array; null takes the built-in table.
// Text has a handler in the layout pass alone.
void THTMLPageMaker_InitClass(THTMLPageMakerClass* cls, const int32_t* values)
{
    std::memset(static_cast<void*>(cls), 0, sizeof *cls);
    TPageMakerClass_Clear(cls);
    cls->fInitProc = THTMLPageMaker_InitInstance;
    cls->fProgressProc = THTMLPageMaker_Progress;
    cls->fStopProc = THTMLPageMaker_Stop;
    cls->fElementStyleProc = THTMLPageMaker_ElementStyle;
    std::memcpy(cls->fLayoutValues, values ? values : cTova_PageMakerLayoutValues, sizeof cls->fLayoutValues);
    cls->fLoadPass.fRootLeave = EndLoadPass;
    cls->fLoadPass.fElementEnter = THTMLPageMaker_LoadElement;
    cls->fPreparePass.fRootLeave = EndPreparePass;
    cls->fPreparePass.fElementEnter = THTMLPageMaker_PrepareEnter;
    cls->fPreparePass.fElementLeave = THTMLPageMaker_PrepareLeave;
    cls->fLayoutPass.fRootLeave = FinishLayout;
    cls->fLayoutPass.fTextEnter = THTMLPageMaker_LayoutText;
    cls->fLayoutPass.fElementEnter = THTMLPageMaker_LayoutEnter;
    cls->fLayoutPass.fElementLeave = THTMLPageMaker_LayoutLeave;
    cls->fDefaultStyleProc = THTMLStyle_DefaultStyle;
    cls->fMakerType = TOVA_PAGEMAKER_HTML_TYPE;
}

// ---- Life cycle -------------------------------------------------------------------------

tova_bool TPageMaker_Initialize(THTMLPageMaker* maker, const THTMLPageMakerClass* cls, TNetDoc* netdoc,
                                TPageOutline* outline, TBrowserPane* pane, TPageEditor* editor)
{
    maker->fClass = cls;
    maker->fNetDoc = netdoc;
    maker->fOutline = outline;
    maker->fPagePane = pane;
    maker->fEditor = editor;
    maker->fLayout = editor ? editor->fPageLayout : nullptr;
    if (editor) {
        editor->fNetDoc = netdoc;
        // A depot set on the maker beforehand wins over the editor's. This must be settled before
        // the parser is looked up, since the parser comes from the depot.
        if (!maker->fDepot) maker->fDepot = editor->fPageDepot;
    }
    if (!maker->fParser && maker->fDepot) maker->fParser = maker->fDepot->fCSSParser;
    if (maker->fDepot) maker->fDepot->fNetDoc = netdoc;
    if (!cls || !cls->fInitProc) return tova_true;
    return cls->fInitProc(maker, cls, netdoc, pane);
}

// The finish hook runs while the class is still attached. Outline, editor, pane and net document
// stay in the maker, which TPageMaker_Restart relies on.
void TPageMaker_Finalize(THTMLPageMaker* maker, int32_t mode)
{
    if (maker->fClass && maker->fClass->fFinishProc) maker->fClass->fFinishProc(maker, mode);
    maker->fClass = nullptr;
    // The depot's link is dropped only if it still names this maker's net document, so one set
    // since then by another maker survives.
    if (maker->fDepot && maker->fDepot->fNetDoc == maker->fNetDoc) maker->fDepot->fNetDoc = nullptr;
}

tova_bool TPageMaker_Restart(THTMLPageMaker* maker)
{
    // Saved first because finalizing clears fClass, and the class is needed again to initialize.
    const THTMLPageMakerClass* cls = maker->fClass;
    TPageMaker_Finalize(maker, 2);
    TPageEditor* editor = maker->fEditor;
    if (editor) {
        TPageEditor_Tidy(editor);
        // On failure the maker is left without a class, so a later TPageMaker_Progress answers
        // done.
        if (!TPageEditor_Init(editor)) return tova_false;
    }
    // The boxes of the old layout tree are gone with it.
    if (TPageOutline* outline = maker->fOutline; outline && outline->fTree.fRootPix) {
        TTreeTraverse walk{outline->fTree.fRootPix, TOVA_DOWN, 0};
        tova_pix pix = tova_pix_nil;
        int32_t direction = 0;
        // The walk clears a box reference when it enters an element and ends on leaving the root,
        // so the rebuilt layout tree does not meet references into the old one.
        do {
            TTreeTraverse_Next(&walk, &outline->fTree, &pix, &direction);
            if (direction == TOVA_DOWN && TPageOutline_KindOf(outline, pix) == TOVA_OUTLINE_TYPEID_ELEMENT)
                THTMLPageMaker_SetElementBox(maker, pix, tova_pix_nil);
        } while (!WalkComplete(maker, walk));
    }
    return TPageMaker_Initialize(maker, cls, maker->fNetDoc, maker->fOutline, maker->fPagePane, editor);
}

int32_t TPageMaker_Progress(THTMLPageMaker* maker)
{
    if (!maker->fClass || !maker->fClass->fProgressProc) return TOVA_PAGEMAKER_DONE;
    const int32_t result = maker->fClass->fProgressProc(maker);
    // A result with bit 0 set is handed on as it is. Other results become an error once the net
    // document has fully ended, as no more input will come to change them.
    if (result & 1) return result;
    return DocumentEnded(maker) ? TOVA_PAGEMAKER_ERROR : result;
}

void TPageMaker_Stop(THTMLPageMaker* maker)
{
    if (maker->fClass && maker->fClass->fStopProc) maker->fClass->fStopProc(maker);
}

// Puts the run state back to its start, including the stopped and failed flags, so a restarted
// maker can run again. The time slice is not touched.
tova_bool THTMLPageMaker_InitInstance(THTMLPageMaker* maker, const THTMLPageMakerClass* cls, TNetDoc*, TBrowserPane*)
{
    maker->fFlags = 0;
    maker->fMakerState = 0;
    maker->fLoadMark = maker->fPrepareMark = TPageMakerMark{};
    maker->fLoadHold = maker->fPrepareHold = 0;
    maker->fPendingLoads = 0;
    maker->fLinkState = 0;
    maker->fNextFormatTick = 0;
    maker->fBaseFontColor = TOVA_STYLE_NO_COLOR;
    maker->fMakerType = cls->fMakerType;
    StartCursors(maker);
    return tova_true;
}

int32_t THTMLPageMaker_Progress(THTMLPageMaker* maker)
{
    if (maker->fFlags & TOVA_PAGEMAKER_FLAG_STOPPED) return TOVA_PAGEMAKER_DONE;
    // Done on each call, not just at the start, so the editor works with the outline's current
    // buffer and character set.
    if (maker->fOutline && maker->fEditor) {
        // The layout tree names spans of the document tree's text buffer.
        maker->fText.fText = maker->fOutline->fText;
        maker->fText.fCharSet = maker->fOutline->fCharSet;
        maker->fEditor->fDocument = &maker->fText;
    }
    // The slice is shared by the states of one call: with 50 ticks, a load pass taking 20 leaves
    // 30 for preparing. A negative slice removes the limit.
    int32_t slice = maker->fTimeSlice;
    for (;;) {
        const uint32_t start = tovaGetTickCountPeer();
        switch (maker->fMakerState) {
        case 0:
            if (!(maker->fFlags & TOVA_PAGEMAKER_FLAG_STARTED)) {
                if (!maker->fOutline) return TOVA_PAGEMAKER_MORE;
                if (!(maker->fOutline->fFlag & TOVA_OUTLINE_DOCTREEREADY)) {
                    // A document that finishes without a ready tree stops the maker; this call
                    // still asks for more, and the next one answers done.
                    if (DocumentFinished(maker)) maker->fFlags |= TOVA_PAGEMAKER_FLAG_STOPPED;
                    return TOVA_PAGEMAKER_MORE;
                }
                maker->fFlags |=
                    TOVA_PAGEMAKER_FLAG_STARTED | TOVA_PAGEMAKER_FLAG_IN_HEAD | TOVA_PAGEMAKER_FLAG_NO_TEXT;
                maker->fNextFormatTick = start;
                if (!maker->fLoadCursor.fPix) StartCursors(maker);
            }
            maker->fMakerState = 1;
            break;
        case 1:
            if (!(maker->fFlags & TOVA_PAGEMAKER_FLAG_LOAD_DONE) && !LoadPass(maker, slice, start))
                return Fail(maker);
            // Nothing has been released to the later passes, so the state stays at 1 and loading
            // is tried again.
            if (!maker->fLoadMark.fPix) return TOVA_PAGEMAKER_MORE;
            // Pending loads cost one turn: the count is cleared, and the next call runs this state
            // again and goes on unless new loads were counted meanwhile.
            if (maker->fPendingLoads > 0) {
                maker->fPendingLoads = 0;
                return TOVA_PAGEMAKER_MORE;
            }
            maker->fMakerState = 2;
            break;
        case 2:
            if (!PreparePass(maker, slice, start)) return Fail(maker);
            maker->fMakerState = 3;
            break;
        case 3:
            if (!LayoutPass(maker, slice, start)) return Fail(maker);
            maker->fMakerState = 4;
            break;
        default:
            // Testing the layout cursor is enough, because it trails the other two and cannot
            // leave the root before they have.
            if (WalkComplete(maker, maker->fLayoutCursor))
                return DocumentDone(maker) ? TOVA_PAGEMAKER_DONE : Fail(maker);
            if (!ProgressiveFormat(maker)) return Fail(maker);
            // A full round of passes ends the call even without a time limit, so the caller gets
            // control back between rounds.
            maker->fMakerState = 1;
            return TOVA_PAGEMAKER_MORE;
        }
        if (slice >= 0) {
            slice -= int32_t(tovaGetTickCountPeer() - start);
            // The next state was stored before this test, so the following call carries on with
            // the next pass.
            if (slice < 0) return TOVA_PAGEMAKER_MORE;
        }
    }
}

void THTMLPageMaker_Stop(THTMLPageMaker* maker) { maker->fFlags |= TOVA_PAGEMAKER_FLAG_STOPPED; }

// Holds nest: two calls with true need two with false before the load mark moves again. A surplus
// release leaves the count at 0.
void THTMLPageMaker_HoldLoad(THTMLPageMaker* maker, tova_bool on)
{
    maker->fLoadHold = on ? maker->fLoadHold + 1 : (maker->fLoadHold > 0 ? maker->fLoadHold - 1 : 0);
}

void THTMLPageMaker_HoldPrepare(THTMLPageMaker* maker, tova_bool on)
{
    maker->fPrepareHold = on ? maker->fPrepareHold + 1 : (maker->fPrepareHold > 0 ? maker->fPrepareHold - 1 : 0);
}

int32_t THTMLPageMaker_ItemSize(int32_t kind, const TAttrName* name, int32_t size)
{
    if (kind != TOVA_OUTLINE_TYPEID_ELEMENT) return size;
    // The outline reads its items in place, and they hold pointers: the
    // words behind an element are padded to keep the next item aligned.
    const int32_t words = THTMLPageMaker_ElementWordCount(name) * int32_t(sizeof(int32_t));
    // With 8-byte pointers, one word (4 bytes) takes 8, two words take 8 and three words (12
    // bytes) take 16.
    return size + ((words + int32_t(alignof(void*)) - 1) & ~(int32_t(alignof(void*)) - 1));
}

// The number of extra 32-bit words kept behind an element item. Unknown names and names outside
// HTML and XHTML get none. The count sets the size THTMLPageMaker_ItemSize reserves, so an element
// that needs to store more words must have its count raised here.
int32_t THTMLPageMaker_ElementWordCount(const TAttrName* name)
{
    const TToken* entry = name ? TAttrName_Entry(name) : nullptr;
    const bool html = name && (name->fLanguage == cTova_LangHTML || name->fLanguage == cTova_LangXHTML);
    if (!entry || !html) return 0;
    switch (entry->fID) {
    case TOVA_TOKEN_HTEL_applet:
    case TOVA_TOKEN_HTEL_bgsound:
    case TOVA_TOKEN_HTEL_dir:
    case TOVA_TOKEN_HTEL_form:
    case TOVA_TOKEN_HTEL_img:
    case TOVA_TOKEN_HTEL_menu:
    case TOVA_TOKEN_HTEL_ol:
    case TOVA_TOKEN_HTEL_ul: return 1;
    case TOVA_TOKEN_HTEL_body:
    case TOVA_TOKEN_HTEL_frameset: return 3;
    case TOVA_TOKEN_HTEL_button:
    case TOVA_TOKEN_HTEL_input:
    case TOVA_TOKEN_HTEL_object:
    case TOVA_TOKEN_HTEL_optgroup:
    case TOVA_TOKEN_HTEL_option:
    case TOVA_TOKEN_HTEL_select:
    case TOVA_TOKEN_HTEL_textarea: return 2;
    default: return 0;
    }
}

// ---- Element styles ---------------------------------------------------------------------

void THTMLPageMaker_ApplyRules(THTMLPageMaker* maker, TElementStyleEdit* edit, tova_pix element, int32_t level,
                               uint32_t pseudo)
{
    if (maker->fDepot) TPageDepot_ApplyMatchedDeclarations(maker->fDepot, edit, maker->fOutline, element, level, pseudo);
}

// Applies the cascade from weakest to strongest: built-in style, default rules, user rules,
// presentational attributes, author rules. The order matters, because a later setting replaces an
// earlier one. A result of 0 makes THTMLPageMaker_ComputeStyle discard the edit.
int32_t THTMLPageMaker_ElementStyle(THTMLPageMaker* maker, const THTMLElementData* data,
                                    const THTMLElementMake* make, TElementStyleEdit* edit)
{
    const TPageMakerStyleProc default_style = maker->fClass ? maker->fClass->fDefaultStyleProc : nullptr;
    if (default_style && !default_style(maker, data, make, edit)) return 0;
    THTMLPageMaker_ApplyRules(maker, edit, data->fElement, TOVA_CSS_ORIGIN_DEFAULT, 0);
    THTMLPageMaker_ApplyRules(maker, edit, data->fElement, TOVA_CSS_ORIGIN_USER, 0);
    if (!THTMLStyle_PresentationalStyle(maker, data, make, edit)) return 0;
    THTMLPageMaker_ApplyRules(maker, edit, data->fElement, TOVA_CSS_ORIGIN_AUTHOR, 0);

    const TElementInfo* info = TOutlineItem_GetHTMLElementInfo(data->fTree, data->fElement);
    TOVA_ASSERT_MSG(info != nullptr, "info != tova_nil");
    if (!info) return 1;
    // The indent belongs on the side where a line starts, which is the right in a right-to-left
    // page.
    const int32_t start_margin = maker->fRightToLeft ? TOVA_STYLE_NAME_MARGIN_RIGHT : TOVA_STYLE_NAME_MARGIN_LEFT;
    switch (info->fToken.fID) {
    case TOVA_TOKEN_HTEL_dd:
        // These fallbacks come last and apply only where the edit holds no such property, so an
        // author's margin of 0 is kept.
        if (!TElementStyle_FindEditTuple(edit, start_margin))
            TElementStyle_SetInteger(edit, start_margin, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON,
                                     THTMLPageMaker_LayoutValue(maker, TOVA_PAGEMAKER_WORD_DD_MARGIN));
        break;
    case TOVA_TOKEN_HTEL_dir:
    case TOVA_TOKEN_HTEL_menu:
    case TOVA_TOKEN_HTEL_ol:
    case TOVA_TOKEN_HTEL_ul:
        if (!TElementStyle_FindEditTuple(edit, start_margin))
            TElementStyle_SetInteger(edit, start_margin, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 30);
        break;
    case TOVA_TOKEN_HTEL_table:
        if (!TElementStyle_FindEditTuple(edit, TOVA_STYLE_NAME_TEXT_ALIGN))
            TElementStyle_SetEnum(edit, TOVA_STYLE_NAME_TEXT_ALIGN, 0,
                                  maker->fRightToLeft ? TOVA_STYLE_ENUM_RIGHT : TOVA_STYLE_ENUM_LEFT);
        break;
    default: break;
    }
    return 1;
}

// Builds the element's style as an edit on top of the parent's. Once begun, the edit is closed on
// both paths, by an abort when the hook fails or by the regular end. Without a style store the
// result is false.
tova_bool THTMLPageMaker_ComputeStyle(THTMLPageMaker* maker, tova_pix element, tova_pix parent_ref,
                                      tova_pix* out_ref)
{
    TElementStyleStore* store = maker->fEditor ? maker->fEditor->fElementStyles : nullptr;
    if (!store) return tova_false;
    TElementStyleEdit edit{};
    if (!TElementStyle_BeginEdit(&edit, store, out_ref, parent_ref)) return tova_false;
    edit.fContext = maker->fLinkState;
    const TPageMakerStyleProc hook = maker->fClass ? maker->fClass->fElementStyleProc : nullptr;
    const THTMLElementData data{maker->fOutline, element};
    if (hook && !hook(maker, &data, nullptr, &edit)) {
        TElementStyle_AbortEdit(&edit);
        return tova_false;
    }
    return TElementStyle_EndEdit(&edit);
}

// Overwrites four consecutive layout values starting at the blockquote word. Makers read the
// values through their class pointer, so those sharing the class see the change at their next
// lookup.
void THTMLPageMaker_SetPreferenceValues(THTMLPageMakerClass* cls, const int32_t values[4])
{
    for (int32_t i = 0; i < 4; ++i)
        cls->fLayoutValues[TOVA_PAGEMAKER_WORD_BLOCKQUOTE - TOVA_PAGEMAKER_WORD_FIRST_VALUE + i] = values[i];
}

// ---- Background sound -------------------------------------------------------------------

THTMLPageMakerClass* TBrowser_HTMLPageMakerClass()
{
    // Built on the first call and kept for the life of the process. Callers share this one object,
    // so a change to its flags or values reaches the makers that use it.
    static THTMLPageMakerClass cls = [] {
        THTMLPageMakerClass c;
        THTMLPageMaker_InitClass(&c, nullptr);
        return c;
    }();
    return &cls;
}

// Sets the flag on the shared class, not on the browser passed in, which is merely handed back.
void* TBrowser_HTMLEnableBGSound(void* browser)
{
    TBrowser_HTMLPageMakerClass()->fFlags |= TOVA_PAGEMAKER_CLASS_BGSOUND;
    return browser;
}

void* TBrowser_HTMLDisableBGSound(void* browser)
{
    TBrowser_HTMLPageMakerClass()->fFlags &= ~TOVA_PAGEMAKER_CLASS_BGSOUND;
    return browser;
}

}  // namespace tova2
