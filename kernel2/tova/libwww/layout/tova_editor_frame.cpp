// Frames and inline frames in the layout (see the header).
#include "tova/libwww/layout/tova_editor_frame.h"

#include <climits>
#include <cstring>
#include <initializer_list>

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_www_frameset.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmd_neighbours.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_depot_neighbours.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_frame_neighbours.h"
#include "tova/libwww/layout/tova_editor_inline.h"
#include "tova/libwww/layout/tova_editor_private.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace tova2 {

namespace {

// Bind types for the inline item that carries an iframe. TPageEditor_AppendIFrameElement picks one
// from the element's box type: 29 in a line, 32 for a plain block (0x10, 0x14), 30 for 0x11, 0x12,
// 0x15 and 0x16, and 31 for 0x18 and 0x1C.
constexpr int32_t kBindInlineIFrame = 29;
constexpr int32_t kBindFloatIFrame = 30;
constexpr int32_t kBindPositionedIFrame = 31;
constexpr int32_t kBindBlockIFrame = 32;
// An element with this box type is kept in the tree but gets neither an iframe item nor a pane.
constexpr uint32_t kBoxNone = 0x20;
// Load-error reason of a page that asks for more panes than the limits allow.
constexpr int32_t kLoadErrorPaneLimit = 3;
// The pane-display states posted for a frame-set pane that shows nothing yet.
constexpr int32_t kPaneDisplayStarted = 0;
constexpr int32_t kPaneDisplaySubPanes = 3;
// The window's flags that a frame's load takes over: a history move (which
// also binds the new panes to the history's frames) and 0x800000.
constexpr uint32_t kWindowHistoryMove = 0x30000;
constexpr uint32_t kWindowLoadFlags = kWindowHistoryMove | 0x800000;
// The pane shows an empty page in place of the frame's document.
constexpr uint32_t kPaneEmptyFrame = 0x10u << 8;

// Records with pointers are copied in and out of their items: the tree's
// items are only 4-byte aligned.
template <typename Record>
void WriteItem(TPageEditor* self, tova_pix pix, const Record& record)
{
    std::memcpy(TTree_LockItem(&self->fTree, pix), &record, sizeof(Record));
    TTree_UnlockItem(&self->fTree, pix);
}

// Passes a nil item straight through, so a caller can wrap the creating call and test a single
// result. With a nil parent the item is made but stays unchained, as for the outermost frame set.
tova_pix ChainUnder(TPageEditor* self, tova_pix parent, tova_pix before, tova_pix pix)
{
    if (pix != tova_pix_nil && parent != tova_pix_nil)
        TTree_ChainChildBefore(&self->fTree, parent, before, pix);
    return pix;
}

// Whether a text of the page maker's lies within the page text: one that does
// not counts as missing.
bool InPageText(TPageEditor* self, int32_t offset, int32_t length)
{
    const int32_t size = int32_t(tova_std_vhandle_size(self->fDocument->fText));
    // The length is compared with what is left after the offset, since offset + length could
    // overflow for values taken from a page. With a text of 100 bytes, offset 90 and length 10
    // pass, while length 11 fails. A length of 0 fails too, so an empty attribute is treated like
    // an absent one.
    return length >= 1 && offset >= 0 && offset <= size && length <= size - offset;
}

// The page text's bytes at the offset, copied into a new fixed string; `fallback`
// when the text is missing. Nil on exhausted memory.
TFixedString PageText(TPageEditor* self, int32_t offset, int32_t length, const char* fallback)
{
    const tova_vhandle text = self->fDocument->fText;
    if (!InPageText(self, offset, length))
        return fallback ? FixedString_NewCS(fallback) : tova_handle_nil;
    // The bytes are valid only between lock and unlock, so the string is built while the lock is
    // held.
    const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(text));
    const TFixedString made = FixedString_NewSS(bytes + offset, length);
    tova_std_vhandle_unlock(text);
    return made;
}

// The entries of a lengths text; a text without any is one share.
int32_t CountLengths(TFixedString text)
{
    const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(text));
    // Without output arrays the parser is used just for its count, which then sizes the border
    // entries and the cell grid.
    const int32_t count = WWWUtil_ParseFrameLengths(block->fText, block->fLength, nullptr, nullptr);
    tova_std_handle_unlock(text);
    return count;
}

// Children of other types take no cell. FillBorderEntries skips them here and BindSubPanes does so
// with its own type tests; both must skip the same ones, or borders and panes would go to
// different children.
bool IsFrameChild(TPageEditor* self, tova_pix pix)
{
    const uint32_t type = TPageEditor_ItemTypeID(self, pix);
    return type == TOVA_EDITOR_TYPEID_FRAME || type == TOVA_EDITOR_TYPEID_FRAMESET;
}

// The border words a child gives its column and its row.
void ChildBorder(TPageEditor* self, tova_pix child, uint32_t* out_color, int32_t* out_frameborder,
                 int32_t* out_noresize)
{
    if (TPageEditor_ItemTypeID(self, child) == TOVA_EDITOR_TYPEID_FRAMESET) {
        // A nested frame set has no noresize word of its own, so it never locks the column or row
        // it stands in.
        const auto set = ReadItem<TEditorFrameSetItem>(self, child);
        *out_color = set.fBorderColor;
        *out_frameborder = set.fFrameBorder;
        *out_noresize = 0;
        return;
    }
    const auto frame = ReadItem<TEditorFrameItem>(self, child);
    *out_color = frame.fBorderColor;
    *out_frameborder = frame.fFrameBorder;
    *out_noresize = frame.fNoResize;
}

// An entry is three words: border color, noresize, frameborder. The default is the standard color,
// resizable, with a border.
void SetDefaultEntry(int32_t* entry)
{
    entry[0] = int32_t(TOVA_EDITOR_FRAME_BORDER_COLOR);
    entry[1] = 0;
    entry[2] = 1;
}

// The entries of the columns, then of the rows, from the children in order,
// row by row; the rows the children do not fill get the default border.
void FillBorderEntries(TPageEditor* self, tova_pix in_frameset, int32_t cols, int32_t rows, int32_t* entries)
{
    // One block holds both groups: 3 * cols words for the columns, then 3 * rows words for the
    // rows. With 3 columns the first row entry starts at word 9.
    int32_t* row_entries = entries + 3 * cols;
    int32_t n = 0;
    // Children beyond the last cell are ignored, which keeps n / cols below rows and the writes
    // inside the block.
    for (tova_pix child = TTree_FirstChild(&self->fTree, in_frameset); child != tova_pix_nil && n < cols * rows;
         child = TTree_Next(&self->fTree, child)) {
        if (!IsFrameChild(self, child))
            continue;
        uint32_t color = 0;
        int32_t frameborder = 0, noresize = 0;
        ChildBorder(self, child, &color, &frameborder, &noresize);
        // The n-th child, counted from 0, writes to its column and to its row. With 3 columns,
        // child 4 goes to column 1 and row 1. For color and frameborder the last child of a column
        // or row wins.
        for (int32_t* entry : {entries + 3 * (n % cols), row_entries + 3 * (n / cols)}) {
            entry[0] = int32_t(color);
            entry[2] = frameborder;
            // Noresize is set but never cleared here, so one such child fixes its whole column and
            // row whatever comes after it. This relies on the entries being zeroed when they were
            // allocated.
            if (noresize)
                entry[1] = 1;
        }
        ++n;
    }
    if (n >= cols) {
        // A row that is only partly filled counts as unfilled and its entry is replaced by the
        // default. With 3 columns, 3 rows and 5 children, n / cols is 1, so rows 1 and 2 get the
        // default and row 0 keeps what its children gave.
        for (int32_t row = n / cols; row < rows; ++row)
            SetDefaultEntry(row_entries + 3 * row);
    } else {
        // The children do not even fill the first row, so the columns from n on have had no child
        // and get the default.
        for (int32_t col = n; col < cols; ++col)
            SetDefaultEntry(entries + 3 * col);
    }
}

// The pane's sub-panes bound in order to the FRAME and FRAMESET children.
void BindSubPanes(TPageEditor* self, tova_pix in_frameset, TBrowserPane* pane)
{
    // The two lists are walked side by side, and the walk ends with the shorter one. A child past
    // the last sub-pane keeps the pane value it had, which TPageEditor_SetUpFrames later tests
    // before loading.
    TBrowserPane* sub = pane->fFirstChild;
    for (tova_pix child = TTree_FirstChild(&self->fTree, in_frameset); child != tova_pix_nil && sub;
         child = TTree_Next(&self->fTree, child)) {
        if (TPageEditor_ItemTypeID(self, child) == TOVA_EDITOR_TYPEID_FRAMESET) {
            auto set = ReadItem<TEditorFrameSetItem>(self, child);
            // The walk in TPageEditor_SetUpFrames reads this pane back when it reaches the nested
            // set, and divides that pane in turn.
            set.fBrowserPane = sub;
            WriteItem(self, child, set);
        } else if (TPageEditor_ItemTypeID(self, child) == TOVA_EDITOR_TYPEID_FRAME) {
            auto frame = ReadItem<TEditorFrameItem>(self, child);
            frame.fFrame.fPane = sub;
            WriteItem(self, child, frame);
        } else {
            // The sub-pane is not advanced, so it stays available for the next FRAME or FRAMESET
            // child.
            continue;
        }
        sub = sub->fNext;
    }
}

TBrowser* BrowserOf(const TBrowserPane* pane) { return pane->fClass->fBrowser; }

// The frame's URL resolved against the document's base; nil when it has no
// src or it cannot be resolved.
TURLString FrameURL(TPageEditor* self, const TEditorFrameInfo* info, int32_t* out_charset)
{
    *out_charset = 0;
    const tova_vhandle text = self->fDocument->fText;
    const int32_t offset = info->fSrcOffset, length = info->fSrcLength;
    if (!InPageText(self, offset, length))
        return tova_handle_nil;
    // The base URL of the net document takes precedence; without one the frame's source is
    // relative to the URL of the pane's content.
    const TURLString base =
        self->fNetDoc && self->fNetDoc->fBaseURL ? self->fNetDoc->fBaseURL : TBrowserPane_ContentURL(self->fPane);
    TBrowser* browser = BrowserOf(self->fPane);
    // The source is copied out: the page text may move while the URL is made.
    char* src = static_cast<char*>(tova_std_memory_alloc(length));
    if (!src)
        return tova_handle_nil;
    std::memcpy(src, static_cast<const char*>(tova_std_vhandle_lock(text)) + offset, size_t(length));
    tova_std_vhandle_unlock(text);
    TURLString url = tova_handle_nil;
    const int32_t result = WWWUtil_ResolveURLText(base, src, length, self->fDocument->fCharSet,
                                                  browser ? &browser->fSchemes : nullptr, self->fPane, &url,
                                                  out_charset);
    // The copy is released whether or not the source could be resolved.
    tova_std_memory_free(src);
    return result == TOVA_E_OK ? url : tova_handle_nil;
}

// Turns a style length into pixels. A negative value becomes 0, a percentage is taken of the
// canvas (50 percent of a canvas of 800 is scaled as 800 * 50 / 100 = 400), and a value in another
// unit is returned as it is.
int32_t StyleLength(int32_t value, int32_t unit, int32_t canvas)
{
    if (value < 0)
        return 0;
    return unit == TOVA_STYLE_UNIT_PERCENT ? WWWUtil_ScaleRatio(canvas, value, 100) : value;
}

// The layout item an element is bound to; nil for an item that is not an ELEMENT, so callers can
// treat both cases as "no box".
tova_pix BoxOf(TPageEditor* self, tova_pix element)
{
    return IsType(self, element, TOVA_EDITOR_TYPEID_ELEMENT) ? ReadItem<TEditorElementItem>(self, element).fBox
                                                             : tova_pix_nil;
}

}  // namespace

// ---- Items ------------------------------------------------------------------------------
tova_pix TPageEditor_NewFrameSet(TPageEditor* self, tova_pix in_parent_pix, tova_pix in_before_pix,
                                 const TEditorFrameSetItem* in_template)
{
    // A nil parent is allowed here, unlike for frames: it makes the outermost set, which
    // ChainUnder leaves unchained.
    TOVA_ASSERT_MSG(!in_parent_pix || TPageEditor_ItemTypeID(self, in_parent_pix) == TOVA_EDITOR_TYPEID_FRAMESET,
                    "TOVA_IF_THEN(in_parent_pix, TPageEditor_ItemTypeID(self, in_parent_pix) == "
                    "TOVA_EDITOR_TYPEID_FRAMESET)");
    return ChainUnder(self, in_parent_pix, in_before_pix, TPageEditor_CreateFrameSetItem(self, in_template));
}

tova_pix TPageEditor_NewFrame(TPageEditor* self, tova_pix in_parent_pix, tova_pix in_before_pix,
                              const TEditorFrameItem* in_template)
{
    // The parent is tested before the item is created, so a refused call leaves no stray item in
    // the tree.
    if (!IsType(self, in_parent_pix, TOVA_EDITOR_TYPEID_FRAMESET)) {
        tovaDebugAssertFailPeer("TPageEditor_ItemTypeID(self, in_parent_pix) == TOVA_EDITOR_TYPEID_FRAMESET",
                                __FILE__, __LINE__, nullptr, nullptr);
        return tova_pix_nil;
    }
    return ChainUnder(self, in_parent_pix, in_before_pix, TPageEditor_CreateFrameItem(self, in_template));
}

tova_pix TPageEditor_NewIFrame(TPageEditor* self, tova_pix in_parent_pix, tova_pix in_before_pix, tova_pix in_inline,
                               const TEditorIFrameItem* in_template)
{
    // An iframe is an object of a line and can only hang under a paragraph. As for frames, the
    // test comes before the item is created.
    if (!IsType(self, in_parent_pix, TOVA_EDITOR_TYPEID_PARAGRAPH)) {
        tovaDebugAssertFailPeer("TPageEditor_ItemTypeID(self, in_parent_pix) == TOVA_EDITOR_TYPEID_PARAGRAPH",
                                __FILE__, __LINE__, nullptr, nullptr);
        return tova_pix_nil;
    }
    return ChainUnder(self, in_parent_pix, in_before_pix, TPageEditor_CreateIFrameItem(self, in_inline, in_template));
}

// Both outputs are cleared first, so for an item that is not an IFRAME the caller gets a null pane
// and inclusion 0 rather than stale values.
void TPageEditor_IFrameParts(TPageEditor* self, tova_pix in_iframe, TBrowserPane** out_pane, uint32_t* out_frame)
{
    *out_pane = nullptr;
    *out_frame = 0;
    if (!IsType(self, in_iframe, TOVA_EDITOR_TYPEID_IFRAME))
        return;
    const auto item = ReadItem<TEditorIFrameItem>(self, in_iframe);
    *out_pane = item.fSubPane;
    *out_frame = item.fInclusion;
}

// ---- Elements of a frame page ------------------------------------------------------------
tova_pix TPageEditor_AppendFrameSetElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                           const TEditorFrameSetItem* in_template)
{
    const tova_pix element = TPageEditor_AppendElement(self, in_parent_element, tova_pix_nil, in_style, tova_pix_nil);
    if (element == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix parent_box = BoxOf(self, in_parent_element);
    // The parent's box counts only when it is a frame set; with any other box, or none, the new
    // set becomes the root of its own subtree.
    const tova_pix parent_set = IsType(self, parent_box, TOVA_EDITOR_TYPEID_FRAMESET) ? parent_box : tova_pix_nil;
    const tova_pix frameset = TPageEditor_NewFrameSet(self, parent_set, tova_pix_nil, in_template);
    if (frameset == tova_pix_nil)
        return tova_pix_nil;
    // The first set without a parent set becomes the top item of the layout. An existing top item
    // is not replaced.
    if (parent_set == tova_pix_nil && self->fTopItem == tova_pix_nil)
        self->fTopItem = frameset;
    // Binding the set to its element is what lets BoxOf find it when the child elements are
    // appended, so parents have to be appended before their children.
    EditItem<TEditorElementItem>(self, element, [&](TEditorElementItem* r) { r->fBox = frameset; });
    return element;
}

tova_pix TPageEditor_AppendFrameElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                        const TEditorFrameItem* in_template)
{
    const tova_pix element = TPageEditor_AppendElement(self, in_parent_element, tova_pix_nil, in_style, tova_pix_nil);
    if (element == tova_pix_nil)
        return tova_pix_nil;
    // The parent element must already be bound to a frame set. Otherwise TPageEditor_NewFrame
    // refuses the parent and this call returns nil.
    const tova_pix frame = TPageEditor_NewFrame(self, BoxOf(self, in_parent_element), tova_pix_nil, in_template);
    if (frame == tova_pix_nil)
        return tova_pix_nil;
    EditItem<TEditorElementItem>(self, element, [&](TEditorElementItem* r) { r->fBox = frame; });
    return element;
}

// ---- Setting up the frames ---------------------------------------------------------------
tova_bool TPageEditor_SetUpFrames(TPageEditor* self, tova_pix in_frameset_pix)
{
    // While the frames are held nothing is bound or loaded, yet the call reports success.
    if (self->fEditorFlag & TOVA_EDITOR_FLAG_FRAMES_HELD)
        return tova_true;
    if (!IsType(self, in_frameset_pix, TOVA_EDITOR_TYPEID_FRAMESET)) {
        tovaDebugAssertFailPeer("TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_FRAMESET", __FILE__,
                                __LINE__, nullptr, nullptr);
        return tova_false;
    }
    TOVA_ASSERT_MSG(self->fPane == ReadItem<TEditorFrameSetItem>(self, in_frameset_pix).fBrowserPane,
                    "self->fPane == item->uFrameSet.fBrowserPane");
    // Depth first, each item on entry: a frame set's panes are bound before
    // its children are visited.
    tova_pix pix = in_frameset_pix;
    while (pix != tova_pix_nil) {
        const uint32_t type = TPageEditor_ItemTypeID(self, pix);
        if (type == TOVA_EDITOR_TYPEID_FRAMESET) {
            auto set = ReadItem<TEditorFrameSetItem>(self, pix);
            // The first failure ends the walk. Sets divided and frames loaded before it stay as
            // they are.
            if (!TPageEditor_SetUpFrameSet(self, pix, &set))
                return tova_false;
        } else if (type == TOVA_EDITOR_TYPEID_FRAME) {
            // A frame past its set's cells, or of a set the pane limits left
            // undivided, has no pane and nothing to load.
            const auto frame = ReadItem<TEditorFrameItem>(self, pix);
            if (frame.fFrame.fPane && !TPageEditor_LoadFrame(self, &frame.fFrame))
                return tova_false;
        }
        // Advancing comes last, after the visited set has handed panes to its children. The walk
        // stays below the given frame set.
        pix = NextInSubtree(&self->fTree, pix, in_frameset_pix);
    }
    return tova_true;
}

// Divides the set's pane into sub-panes and binds them to its children. The answer is also true
// when the pane is left undivided, because the set has no pane or the limits forbid the split;
// false means missing page text, failed allocation or failed pane creation. The lengths and the
// border entries belong to this method until they are handed to the pane, so the exits before that
// point release them.
tova_bool TPageEditor_SetUpFrameSet(TPageEditor* self, tova_pix in_frameset_pix, TEditorFrameSetItem* inout_frameset)
{
    if (!self->fDocument || !self->fDocument->fText)
        return tova_false;
    TBrowserPane* pane = inout_frameset->fBrowserPane;
    // A nested set that got no pane from its parent is skipped. Its children then get none either,
    // and the walk passes over them.
    if (!pane)
        return tova_true;
    TFrameSetLengths lengths{};
    // A missing rows or cols attribute is read as "*", which gives a single row or column over the
    // full extent.
    lengths.fRows = PageText(self, inout_frameset->fRowsOffset, inout_frameset->fRowsLength, "*");
    lengths.fCols = PageText(self, inout_frameset->fColsOffset, inout_frameset->fColsLength, "*");
    tova_handle entries = tova_handle_nil;
    if (lengths.fRows && lengths.fCols) {
        lengths.fRowCount = CountLengths(lengths.fRows);
        lengths.fColCount = CountLengths(lengths.fCols);
        // Three words for each row and column, counted in 64 bits so that large counts cannot wrap
        // before the size test. Two rows and three columns make 15 words, or 60 bytes.
        const int64_t words = 3 * (int64_t(lengths.fRowCount) + lengths.fColCount);
        if (words * 4 <= INT32_MAX)
            entries = tova_std_handle_zeroalloc(int32_t(words * 4));
    }
    // Reached when a lengths text could not be made, the size is too large or the allocation
    // failed. Resetting the lengths covers the case where just one of the two texts exists.
    if (!entries) {
        TFrameSetLengths_Reset(&lengths, tova_false);
        return tova_false;
    }
    const int32_t cols = lengths.fColCount, rows = lengths.fRowCount;
    TBrowserWindow* window = pane->fWindow;
    TBrowser* browser = BrowserOf(pane);
    if (!pane->fContent) {
        (void)TBrowser_PostPaneDisplay(browser, window, pane, kPaneDisplayStarted, 0, 0);
        (void)TBrowser_PostPaneDisplay(browser, window, pane, kPaneDisplaySubPanes, 0, 0);
    }
    // The cell count is formed in 64 bits, and the range test stands before the narrowing cast. A
    // grid of 100000 by 100000 would not fit 32 bits; it is refused like one over the pane limit
    // and reported as INT32_MAX.
    const int64_t cells = int64_t(cols) * rows;
    if (cells > INT32_MAX || !TBrowserPane_CanAddPanes(pane, int32_t(cells))) {
        (void)TBrowser_PostLoadError(browser, 0, kLoadErrorPaneLimit, window, pane, tova_handle_nil,
                                     intptr_t(cells > INT32_MAX ? INT32_MAX : cells));
        TFrameSetLengths_Reset(&lengths, tova_false);
        tova_std_handle_free(entries);
        // Too many panes is reported as a load error but is no failure here, so the walk goes on
        // with the rest of the page.
        return tova_true;
    }
    // The fill needs the lock just for the duration of the call; the handle itself is what the
    // pane keeps.
    FillBorderEntries(self, in_frameset_pix, cols, rows, static_cast<int32_t*>(tova_std_handle_lock(entries)));
    tova_std_handle_unlock(entries);
    // From here on the pane owns the lengths and, a few lines below, the entries, so later exits
    // must not free them.
    TFrameSetLengths_Move(&pane->fFrameSet, &lengths);
    // The pane may still hold entries from an earlier setup, which are released before the new
    // handle replaces them.
    if (pane->fFrameAttributes)
        tova_std_handle_free(pane->fFrameAttributes);
    pane->fFrameAttributes = entries;
    pane->fFrameSpacing = inout_frameset->fBorderWidth;
    // The call takes nothing but the pane, so the lengths, border entries and spacing have to be
    // stored there first.
    if (TBrowserPane_MakeFrames(pane) == 0)
        return tova_false;
    // Needs the sub-panes to exist, so it follows TBrowserPane_MakeFrames.
    BindSubPanes(self, in_frameset_pix, pane);
    // The editor's flag remembers that one set has been divided. The first divided set marks its
    // pane as FRAMESET and sets the flag; sets divided after it mark theirs as FRAMESET_NEST.
    if (self->fEditorFlag & TOVA_EDITOR_FLAG_FRAMEPANE) {
        pane->fPaneFlag |= TOVA_PANE_FRAMESET_NEST;
    } else {
        pane->fPaneFlag |= TOVA_PANE_FRAMESET;
        self->fEditorFlag |= TOVA_EDITOR_FLAG_FRAMEPANE;
    }
    // Done before the walk reaches the frames, since TPageEditor_LoadFrame first tries to restore
    // a frame's earlier content.
    if (window->fWindowFlag & kWindowHistoryMove)
        TBrowserHistory_BindSubPaneNodes(&window->fHistory, pane);
    return tova_true;
}

// Names the frame's pane and fills it: with restored content, else with a new load of the URL,
// else with an empty page. A frame that cannot be loaded is thus normally still a success. False
// is left for a missing document, text or pane, exhausted memory, or an empty page that could not
// be shown.
tova_bool TPageEditor_LoadFrame(TPageEditor* self, const TEditorFrameInfo* in_frame_info)
{
    TBrowserPane* frame_pane = in_frame_info->fPane;
    if (!self->fDocument || !self->fDocument->fText || !frame_pane || !self->fPane)
        return tova_false;
    TOVA_ASSERT_MSG(frame_pane->fNameStr == tova_handle_nil, "frame_pane->fNameStr == tova_nil");
    // A name outside the page text counts as absent and leaves the pane's name alone.
    if (InPageText(self, in_frame_info->fNameOffset, in_frame_info->fNameLength)) {
        const TFixedString name = PageText(self, in_frame_info->fNameOffset, in_frame_info->fNameLength, nullptr);
        if (!name)
            return tova_false;
        // The old name is released only after the new one has been made, so a failed copy leaves
        // the pane's name intact.
        if (frame_pane->fNameStr)
            TFixedString_Delete(frame_pane->fNameStr);
        frame_pane->fNameStr = name;
    }
    int32_t charset = 0;
    TURLString url = FrameURL(self, in_frame_info, &charset);
    TBrowserWindow* window = self->fPane->fWindow;
    // The load inherits the origin bits of the parent's content, plus the window's history-move
    // and load bits.
    const uint32_t flags = TBrowserPane_ContentOrigin(self->fPane) | (window->fWindowFlag & kWindowLoadFlags);
    // Restoring is tried even without a URL.
    int32_t result = TBrowser_RestoreFrame(self->fPane, frame_pane, flags, url, charset, in_frame_info->fMarginWidth,
                                           in_frame_info->fMarginHeight, in_frame_info->fScrolling);
    // Only "not found" leads to a fresh load; another error goes on to the handling below. Without
    // a URL there is nothing to request, so "not found" ends in the empty page.
    if (url && result == TOVA_E_NOTFOUND) {
        TContentRequest request{};
        result = TPageDepot_SetupRequest(&self->fPane->fPageDepot, &request, url, flags, charset);
        if (result == TOVA_E_OK) {
            // The margins and the scrolling mode are set on the pane before its load starts.
            TBrowserPane_SetFrameMargins(frame_pane, in_frame_info->fMarginWidth, in_frame_info->fMarginHeight,
                                         in_frame_info->fScrolling);
            // A load that does not start is turned into a general error, so that the frame gets
            // the empty page below.
            if (!TBrowserPane_LoadRequest(frame_pane, self->fPane, &request))
                result = TOVA_E_GENERIC;
        }
        // The request is cleared on both outcomes, including a setup that failed.
        TContentRequest_Clear(&request);
    }
    tova_bool answer = tova_true;
    // Exhausted memory is passed up and stops the caller's walk; other errors concern this frame
    // alone and are covered by an empty page.
    if (result == TOVA_E_NOMEM) {
        answer = tova_false;
    } else if (result != TOVA_E_OK) {
        answer = TBrowserPane_ShowEmptyPage(frame_pane, url, flags);
        if (answer)
            frame_pane->fPaneFlag |= kPaneEmptyFrame;
    }
    // The URL is owned here and is released last, since the empty page is still given it.
    if (url)
        TFixedString_Delete(url);
    return answer;
}

// ---- Inline frames ----------------------------------------------------------------------
tova_bool TPageEditor_MakeIFrame(TPageEditor* self, tova_pix in_element, tova_pix in_para, tova_pix in_inline,
                                 TEditorFrameInfo* inout_frame_info)
{
    // Without a page layout the canvas counts as 0, so percentage sizes come out as 0 while fixed
    // sizes are unaffected.
    const int32_t canvas_w = self->fPageLayout ? self->fPageLayout->fCanvasWidth : 0;
    const int32_t canvas_h = self->fPageLayout ? self->fPageLayout->fCanvasHeight : 0;
    int32_t width = 0, height = 0;
    ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) {
        int32_t wunit = 0, hunit = 0;
        const int32_t w = TElementStyle_Width(view, &wunit);
        const int32_t h = TElementStyle_Height(view, &hunit);
        width = StyleLength(w, wunit, canvas_w);
        height = StyleLength(h, hunit, canvas_h);
        return 0;
    });
    TBrowserPane* pane = self->fPane;
    TBrowserPane* sub = nullptr;
    uint32_t inclusion = 0;
    // When the limits allow no further pane, a load error is posted but the item is still made,
    // with a null pane and inclusion 0. An editor without a pane goes the same way without the
    // error.
    if (pane && TBrowserPane_CanAddPanes(pane, 1)) {
        inclusion = TPageDepot_NewIFrameInclusion(self->fPageDepot, width, height, in_element);
        if (inclusion == 0)
            return tova_false;
        // An inclusion without a window gets no sub-pane, and the iframe item is then made with
        // the inclusion alone.
        if (const uintptr_t window = TPageInclusion_IFrameWindow(self->fPageDepot, inclusion)) {
            const int32_t rect[4] = {0, 0, width, height};
            sub = TBrowserPane_AddInlineFrame(pane, rect, TDisplayHandle(window), TDisplayHandle(window));
            if (!sub)
                return tova_false;
        }
    } else if (pane) {
        (void)TBrowser_PostLoadError(BrowserOf(pane), 0, kLoadErrorPaneLimit, pane->fWindow, pane, tova_handle_nil,
                                     1);
    }
    // Passed back to the append methods, which load the frame only when there is a pane. It must
    // be set before the record is copied into the item, so that both name the same pane.
    inout_frame_info->fPane = sub;
    TEditorIFrameItem item{};
    item.fFrame = *inout_frame_info;
    item.fSubPane = sub;
    item.fInclusion = inclusion;
    // Placed after what the paragraph holds so far, as every other object of a line.
    const tova_pix iframe = TPageEditor_NewIFrame(self, in_para, tova_pix_nil, in_inline, &item);
    if (iframe == tova_pix_nil)
        return tova_false;
    // The inline item was made before the iframe existed, so its link to the iframe is filled in
    // afterwards.
    EditItem<TEditorInlineItem>(self, in_inline, [&](TEditorInlineItem* r) { r->fParaItem = iframe; });
    // During a history move the new sub-pane is tied to the history before the caller loads the
    // frame.
    if (sub && pane && (pane->fWindow->fWindowFlag & kWindowHistoryMove))
        TBrowserHistory_BindSubPaneNodes(&pane->fWindow->fHistory, pane);
    return tova_true;
}

// Places the iframe in the line of the surrounding text. The inline item is bound under the
// element's parent, and that call also yields the paragraph the iframe goes into.
tova_bool TPageEditor_AppendInlineIFrame(TPageEditor* self, tova_pix in_element, TEditorFrameInfo* inout_frame_info)
{
    tova_pix para = tova_pix_nil;
    const tova_pix inline_pix =
        TPageEditor_NewBoundInline(self, TTree_Parent(&self->fTree, in_element), in_element, kBindInlineIFrame, &para);
    // The steps depend on each other and stop at the first failure: inline item, iframe item with
    // its pane, then style. Loading comes last, once the item is complete.
    if (inline_pix == tova_pix_nil || !TPageEditor_MakeIFrame(self, in_element, para, inline_pix, inout_frame_info) ||
        !TPageEditor_StyleIFrame(self, in_element))
        return tova_false;
    // No pane means that there is nothing to load, which is a success.
    return inout_frame_info->fPane ? TPageEditor_LoadFrame(self, inout_frame_info) : tova_true;
}

tova_bool TPageEditor_AppendBlockIFrame(TPageEditor* self, tova_pix in_element, uint32_t in_box_type,
                                        int32_t in_bind_type, TEditorFrameInfo* inout_frame_info)
{
    // The element's own block has to exist first: the inline item is then bound under the element
    // itself, not under its parent as in the inline case.
    if (TPageEditor_AppendOwnBlock(self, in_element, in_box_type, in_bind_type) == tova_pix_nil)
        return tova_false;
    tova_pix para = tova_pix_nil;
    const tova_pix inline_pix = TPageEditor_NewBoundInline(self, in_element, in_element, in_bind_type, &para);
    if (inline_pix == tova_pix_nil)
        return tova_false;
    // The paragraph is marked closed as soon as it is made for this iframe, before the iframe is
    // chained into it.
    EditItem<TEditorParagraphItem>(self, para, [](TEditorParagraphItem* r) { r->fParaFlag |= TOVA_EDITOR_PARA_CLOSED; });
    // A block iframe takes the replaced-block style in addition to the iframe style that the
    // inline case applies.
    if (!TPageEditor_MakeIFrame(self, in_element, para, inline_pix, inout_frame_info) ||
        !TPageEditor_ApplyReplacedBlockStyle(self, in_element) || !TPageEditor_StyleIFrame(self, in_element))
        return tova_false;
    return inout_frame_info->fPane ? TPageEditor_LoadFrame(self, inout_frame_info) : tova_true;
}

tova_pix TPageEditor_AppendIFrameElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                         tova_pix* out_element, TEditorFrameInfo* inout_frame_info)
{
    const tova_pix element = TPageEditor_AppendElement(self, in_parent_element, tova_pix_nil, in_style, tova_pix_nil);
    // Handed out before the later steps, so the caller knows the element even when this method
    // returns nil because one of them failed.
    if (out_element)
        *out_element = element;
    if (element == tova_pix_nil)
        return tova_pix_nil;
    // A parent without a box has no layout to place the iframe in. The element is kept and
    // returned, with no pane made and no load started.
    if (BoxOf(self, in_parent_element) == tova_pix_nil)
        return element;
    if (!TPageEditor_PrepareElementStyle(self, element))
        return tova_pix_nil;
    // The box type is read after the element's style has been prepared.
    const uint32_t box_type = TPageEditor_ElementBoxType(self, element);
    bool ok = true;
    switch (box_type) {
    case 0x00:
    case 0x04: ok = TPageEditor_AppendInlineIFrame(self, element, inout_frame_info); break;
    case 0x10:
    case 0x14: ok = TPageEditor_AppendBlockIFrame(self, element, box_type, kBindBlockIFrame, inout_frame_info); break;
    case 0x11:
    case 0x12:
    case 0x15:
    case 0x16: ok = TPageEditor_AppendBlockIFrame(self, element, box_type, kBindFloatIFrame, inout_frame_info); break;
    case 0x18:
    case 0x1C:
        ok = TPageEditor_AppendBlockIFrame(self, element, box_type, kBindPositionedIFrame, inout_frame_info);
        break;
    case kBoxNone: break;
    // An unknown box type trips the debug assertion but leaves ok true, so the element is returned
    // without an iframe, as for kBoxNone.
    default: tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, nullptr); break;
    }
    return ok ? element : tova_pix_nil;
}

}  // namespace tova2
