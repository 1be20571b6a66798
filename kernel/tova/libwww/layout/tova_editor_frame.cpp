// Frame layout: frame panes of a frameset page, the sharing of their space and their loading.
#include "tova/libwww/layout/tova_editor_frame.h"

#include <algorithm>
#include <initializer_list>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_historymove.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_paneclass.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_dynamic.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/depot/tova_page_depot_framepane.h"
#include "tova/libtova/util/tova_www_frameset.h"

namespace {

// Request flags of a frame's load: a frame's own load, and how the page
// holding it was asked for (a history step brings its frames from the history).
constexpr uint32_t kLoad_Frame = 0x200000u;
constexpr uint32_t kLoad_Blank = 0x300000u;
constexpr uint32_t kBy_History = 0xC000u;
// The pane notices a nested frameset's pane posts: its document started, it was selected for a sub-pane.
constexpr int32_t kPaneNotice_Started = 0;
constexpr int32_t kPaneNotice_SubPaneSelected = 3;
// The pane's second flag word: the frame shows a blank page in place of its document.
constexpr uint32_t kFlags2_BlankFrame = 0x1000u;

bool IsFrameSet(const TPageFrame& record) { return (record.fFrameFlag & TOVA_PAGEFRAME_FLAG_FRAMESET) != 0; }
bool IsInline(const TPageFrame& record) { return (record.fFrameFlag & TOVA_PAGEFRAME_FLAG_IFRAME) != 0; }

// Visits the record and, while the visit answers true, its children, in document order.
template <typename Visit>
bool VisitDown(TPageDepot* depot, tova_pix record, Visit visit)
{
    bool ok = true;
    if (!visit(record, &ok))
        return ok;
    for (tova_pix child = TTree_FirstChild(&depot->fTree, record); child && ok;
         child = TTree_Next(&depot->fTree, child))
        ok = VisitDown(depot, child, visit);
    return ok;
}

void LinkPane(TPageDepot* depot, tova_pix record, TBrowserPane* pane)
{
    TPageFrame f = TPageDepot_ReadFrame(depot, record);
    f.fFramePane = pane;
    f.fFrameFlag |= TOVA_PAGEFRAME_FLAG_PANE_MADE;
    TPageDepot_WriteFrame(depot, record, f);
    pane->fPageFramePix = record;
    pane->fFrameElementPix = f.fFrameElement;
}

bool ShowsFrameSet(const TBrowserPane* pane)
{
    return pane && (pane->fPage.fFlags & TOVA_PANE_FRAMESET_MADE) != 0;
}

void ReplaceText(TFixedString* slot, TFixedString text)
{
    if (*slot)
        (void)TFixedString_Delete(*slot);
    *slot = text;
}

int32_t BindTypeOf(TPageEditor* editor, tova_pix element)
{
    return element && TPageEditor_ItemTypeID(editor, element) == TOVA_EDITOR_TYPEID_ELEMENT
               ? TPageEditor_Read(editor, element, &TEditorElement::fBindType)
               : int32_t(TOVA_EDITOR_BIND_NONE);
}

// The element's box is a FRAMESET or FRAME item for the record, linked last under `parent`.
tova_bool BindFrameItem(TPageEditor* editor, tova_pix element, tova_pix parent, tova_pix record, bool frameset)
{
    TOVA_ASSERT_MSG(frameset ? TPageEditor_ItemTypeID(editor, parent) == TOVA_EDITOR_TYPEID_FRAMESET ||
                                   TPageEditor_ItemTypeID(editor, parent) == TOVA_EDITOR_TYPEID_BLOCK
                             : TPageEditor_ItemTypeID(editor, parent) == TOVA_EDITOR_TYPEID_FRAMESET,
                    "a frameset under a frameset or a block, a frame under a frameset");
    const tova_pix item = frameset ? TEditorItem_NewFrameset(editor, record) : TEditorItem_NewFrame(editor, record);
    if (!item)
        return tova_false;
    TTree_ChainChildBefore(&editor->fTree, parent, tova_pix_nil, item);
    TPageEditor_EditAs<TEditorElement>(editor, element, [&](TEditorElement* e) {
        e->fBindType = uint8_t(frameset ? TOVA_EDITOR_BIND_FRAMESET : TOVA_EDITOR_BIND_FRAME);
        e->fBox = item;
    });
    return tova_true;
}

tova_bool AppendFrameItem(TPageEditor* editor, tova_pix parent, const TElementStyleRef* style, tova_pix record,
                          tova_pix* io_element, bool frameset)
{
    if (!TPageEditor_NewElementItem(editor, parent, tova_pix_nil, style, nullptr, io_element))
        return tova_false;
    // A frameset shown otherwise than as one holds its frames as plain elements.
    if (BindTypeOf(editor, parent) != TOVA_EDITOR_BIND_FRAMESET)
        return tova_true;
    return BindFrameItem(editor, *io_element, TPageEditor_Read(editor, parent, &TEditorElement::fBox), record, frameset);
}

}  // namespace

tova_bool TPageEditor_AppendRootFrameSet(TPageEditor* editor, tova_pix record, const TElementStyleRef* root_style,
                                         const TElementStyleRef* style, tova_pix* io_element)
{
    const tova_pix root = TPageEditor_AppendRootElement(editor, root_style);
    if (!root)
        return tova_false;
    const tova_pix block = TPageEditor_Read(editor, root, &TEditorElement::fBox);
    TOVA_ASSERT_MSG(block && TPageEditor_ItemTypeID(editor, block) == TOVA_EDITOR_TYPEID_BLOCK,
                    "the root element's box is the root block");
    if (!block || !TPageEditor_NewElementItem(editor, root, tova_pix_nil, style, nullptr, io_element))
        return tova_false;
    return BindFrameItem(editor, *io_element, block, record, true);
}

tova_bool TPageEditor_AppendFrameSet(TPageEditor* editor, tova_pix parent, const TElementStyleRef* style,
                                     tova_pix record, tova_pix* io_element)
{
    return AppendFrameItem(editor, parent, style, record, io_element, true);
}

tova_bool TPageEditor_AppendFrame(TPageEditor* editor, tova_pix parent, const TElementStyleRef* style,
                                  tova_pix record, tova_pix* io_element)
{
    return AppendFrameItem(editor, parent, style, record, io_element, false);
}

tova_pix TPageEditor_RootFrameSetRecord(TPageEditor* editor)
{
    const tova_pix root = editor->fElementRoot;
    const tova_pix block = root ? TPageEditor_Read(editor, root, &TEditorElement::fBox) : tova_pix_nil;
    for (tova_pix at = block ? TTree_LastChild(&editor->fTree, block) : tova_pix_nil; at;
         at = TTree_Prev(&editor->fTree, at))
        if (TPageEditor_ItemTypeID(editor, at) == TOVA_EDITOR_TYPEID_FRAMESET)
            return tova_pix(TPageEditor_Read(editor, at, &TEditorRefItem::fRef));
    return tova_pix_nil;
}

tova_bool TPageEditor_FrameWantsPane(TPageEditor* editor, tova_pix record)
{
    TPageDepot* depot = editor->fPageDepot;
    TTree* tree = &depot->fTree;
    const tova_pix parent = TTree_Parent(tree, record);
    if (!parent || parent == depot->fFrameRoot || TPageDepot_ReadFrame(depot, record).fFramePane)
        return tova_false;
    const TPageFrame set = TPageDepot_ReadFrame(depot, parent);
    if (!set.fFramePane)
        return tova_false;
    const int64_t cells = int64_t(set.fFrameSet.fCols) * set.fFrameSet.fRows;
    int64_t before = 0;
    for (tova_pix at = TTree_FirstChild(tree, parent); at && at != record; at = TTree_Next(tree, at)) {
        const TPageFrame sibling = TPageDepot_ReadFrame(depot, at);
        if (IsInline(sibling))
            continue;
        if (++before >= cells || !sibling.fFramePane)
            return tova_false;
    }
    return before < cells ? tova_true : tova_false;
}

tova_bool TPageEditor_CollectFrameBorders(TPageEditor* editor, tova_pix record)
{
    TPageDepot* depot = editor->fPageDepot;
    if (!depot || !record)
        return tova_false;
    const TPageFrame set = TPageDepot_ReadFrame(depot, record);
    // Frames divide only the panes they are given, unless a table shows them.
    if (!set.fFramePane && !TPageEditor_FramesInline(editor->fPane))
        return tova_true;
    // A nested frameset's pane starts showing its frames: the host hears of
    // it as of a pane whose document started and that was selected for a sub-pane.
    if (set.fFramePane && (set.fFramePane->fPage.fFlags & TOVA_PANE_FRAMESET_NEST)) {
        TBrowser* browser = TBrowserPane_Browser(set.fFramePane);
        (void)TBrowser_PostPaneNotice(browser, set.fFramePane, kPaneNotice_Started);
        (void)TBrowser_PostPaneNotice(browser, set.fFramePane, kPaneNotice_SubPaneSelected);
    }
    const TFrameSetSpec& spec = set.fFrameSet;
    if (!spec.fEntries || spec.fCols <= 0 || spec.fRows <= 0)
        return tova_true;
    const int64_t cells = int64_t(spec.fCols) * spec.fRows;
    auto* entries = static_cast<TFrameSetSpecEntry*>(tova_std_handle_lock(spec.fEntries));
    auto give = [&](TFrameSetSpecEntry* e, uint32_t color, int32_t border, int32_t noresize) {
        e->fBorderColor = int32_t(color & 0xFFFFFFu);
        e->fFrameBorder = border;
        e->fNoResize = noresize;
    };
    tova_pix child = TTree_FirstChild(&depot->fTree, record);
    int64_t i = 0;
    for (; i < cells && child; ++i) {
        while (child && IsInline(TPageDepot_ReadFrame(depot, child)) &&
               !(TPageDepot_ReadFrame(depot, child).fFrameFlag & TOVA_PAGEFRAME_FLAG_FLATTENED))
            child = TTree_Next(&depot->fTree, child);
        const TPageFrame c = child ? TPageDepot_ReadFrame(depot, child) : TPageFrame{};
        const uint32_t color = child ? c.fBorderColor : TOVA_PAGEFRAME_BORDER_COLOR;
        const int32_t border = child ? ((c.fFrameFlag & TOVA_PAGEFRAME_FLAG_FRAMEBORDER) ? 1 : 0) : 1;
        const int32_t noresize = child && !IsFrameSet(c) && (c.fFrameFlag & TOVA_PAGEFRAME_FLAG_NORESIZE) ? 1 : 0;
        for (TFrameSetSpecEntry* e : {&entries[i % spec.fCols], &entries[spec.fCols + i / spec.fCols]})
            give(e, color, border, noresize);
        if (child)
            child = TTree_Next(&depot->fTree, child);
    }
    // The cells past the last child give their entries the defaults. The
    // counts are the page's and their product may be huge: each entry is
    // written once, not once per cell.
    for (int64_t k = i; k < cells && k < i + spec.fCols; ++k)
        give(&entries[k % spec.fCols], TOVA_PAGEFRAME_BORDER_COLOR, 1, 0);
    for (int64_t r = i / spec.fCols; i < cells && r < spec.fRows; ++r)
        give(&entries[spec.fCols + r], TOVA_PAGEFRAME_BORDER_COLOR, 1, 0);
    tova_std_handle_unlock(spec.fEntries);
    return tova_true;
}

namespace {

tova_bool LoadFrame(TPageEditor* editor, tova_pix record, bool renovate)
{
    TPageDepot* depot = editor->fPageDepot;
    TBrowserPane* page = editor->fPane;
    const TPageFrame f = TPageDepot_ReadFrame(depot, record);
    TBrowserPane* pane = f.fFramePane;
    if (!pane || !page)
        return tova_true;
    TFixedString name = f.fFrameName ? FixedString_NewFS(f.fFrameName) : tova_handle_nil;
    TFixedString url = f.fFrameURL ? FixedString_NewFS(f.fFrameURL) : tova_handle_nil;
    if ((f.fFrameName && !name) || (f.fFrameURL && !url)) {
        if (name)
            (void)TFixedString_Delete(name);
        return tova_false;
    }
    ReplaceText(&pane->fNameStr, name);
    ReplaceText(&pane->fSourceURL, url);
    // A pane taken up again may have shown a third party's markup: its own
    // source runs scripts as the page that holds it allows.
    pane->fScriptsOff = page->fScriptsOff;
    // The frame's margins and scrolling go with the pane to every page it shows.
    pane->fHasFrameSpacing = tova_true;
    pane->fFrameMargins[0] = f.fFrameWords[0];
    pane->fFrameMargins[1] = f.fFrameWords[1];
    pane->fFrameScrolling = f.fFrameWord;
    TBrowserPane_SetFrameSpacing(pane, f.fFrameWords[0], f.fFrameWords[1], f.fFrameWord);
    TContent* content = page->fPageContent;
    const uint32_t flags = (content ? TContent_By(content) & kBy_History : 0) | kLoad_Frame |
                           uint32_t(TBrowserPane_DocContentBy(page));
    const int32_t charset = TBrowserPane_Charset(page, 1);
    TOVA_ASSERT(charset >= 0);
    // The page's pane class loads the frames it knows how to (a page opened
    // from the history shows each frame as the history left it); the others
    // load their own source.
    const TBrowserPaneClass* paneClass = TBrowser_PaneClass(TBrowserPane_Browser(page));
    int32_t result = renovate && paneClass && paneClass->fRenovateFrame
                         ? paneClass->fRenovateFrame(page, pane, flags, 0, charset, f.fFrameWords[0], f.fFrameWords[1],
                                                     f.fFrameWord)
                         : TOVA_E_NOTFOUND;
    if (result == TOVA_E_NOTFOUND) {
        result = TOVA_E_INVAL;
        if (url) {
            TBrowser* browser = TBrowserPane_Browser(page);
            TContentRequest request;
            result = TContentRequest_InitWithURL(&request, &browser->fContentClass, flags, TOVA_CONTENT_METHOD_GET,
                                                 tova_handle_nil, url,
                                                 charset >= 0 ? charset : int32_t(TOVA_CHARSET_UTF_8), content);
            if (result == TOVA_E_OK) {
                // A frame that shows a page and is given another source is
                // sent on as a link sends it: a step back undoes.
                TBrowserWindow* window = pane->fWindow;
                const bool step = !renovate && window && pane->fPageContent && pane != &window->fRootPane;
                result = step ? TBrowser_FrameStepRequest(browser, window, pane, page, &request, nullptr)
                              : TBrowserPane_RequestLocation(pane, page, &request, nullptr, nullptr);
                TContentRequest_Tidy(&request);
            }
        }
    }
    if (result == TOVA_E_NOMEM)
        return tova_false;
    if (result == TOVA_E_OK)
        return tova_true;
    // A frame that shows nothing of its own shows an empty page.
    if (!TBrowserPane_LoadBlank(pane, tova_handle_nil, kLoad_Blank))
        return tova_false;
    pane->fPage.fFlags2 |= kFlags2_BlankFrame;
    return tova_true;
}

}  // namespace

tova_bool TPageEditor_LoadFramePane(TPageEditor* editor, tova_pix record) { return LoadFrame(editor, record, true); }

tova_bool TPageEditor_LoadFrameSource(TPageEditor* editor, tova_pix record) { return LoadFrame(editor, record, false); }

tova_bool TPageEditor_BindFramePanes(TPageEditor* editor)
{
    TPageDepot* depot = editor->fPageDepot;
    TBrowserPane* page = editor->fPane;
    const tova_pix root = depot && page ? TPageEditor_RootFrameSetRecord(editor) : tova_pix_nil;
    if (!root)
        return tova_true;
    // Reuse: the page's own pane shows the outermost frameset; a frame takes
    // up a pane the previous page left waiting.
    page->fPage.fFlags |= TOVA_PANE_FRAMESET;
    LinkPane(depot, root, page);
    page->fPageFramePix = tova_pix_nil;
    page->fFrameElementPix = tova_pix_nil;
    for (tova_pix at = TTree_FirstChild(&depot->fTree, root); at && at != TTree_Next(&depot->fTree, root);
         at = TPageDepot_NextFrame(depot, at)) {
        const TPageFrame f = TPageDepot_ReadFrame(depot, at);
        if (IsFrameSet(f) || f.fFramePane)
            continue;
        if (TBrowserPane* reused = TBrowserPane_FindReusableFrame(page, at))
            LinkPane(depot, at, reused);
    }
    // Creation, in document order: a record without pane keeps its children without.
    bool ok = VisitDown(depot, root, [&](tova_pix at, bool* io_ok) {
        if (at != root && TPageEditor_FrameWantsPane(editor, at)) {
            TBrowserPane* child = nullptr;
            const int32_t made = TBrowserPane_NewFrame(page, tova_true, &child);
            if (made == -6) {
                *io_ok = false;
                return false;
            }
            if (child) {
                if (IsFrameSet(TPageDepot_ReadFrame(depot, at)))
                    child->fPage.fFlags |= TOVA_PANE_FRAMESET | TOVA_PANE_FRAMESET_NEST;
                LinkPane(depot, at, child);
            }
        }
        const TPageFrame f = TPageDepot_ReadFrame(depot, at);
        if (f.fFramePane && IsFrameSet(f))
            (void)TPageEditor_CollectFrameBorders(editor, at);
        return f.fFramePane != nullptr;
    });
    // Sharing: each frameset shown shares its pane among its cells.
    ok = ok && VisitDown(depot, root, [&](tova_pix at, bool* io_ok) {
        const TPageFrame f = TPageDepot_ReadFrame(depot, at);
        if (!f.fFramePane)
            return false;
        if (IsFrameSet(f) && TBrowserPane_MakeFrameset(f.fFramePane, depot, at) == -6)
            *io_ok = false;
        return *io_ok && ShowsFrameSet(f.fFramePane);
    });
    // Loading: every frame of a shown frameset loads its document; a
    // frameset of a page shown from the history tells the history its frames.
    TContent* content = page->fPageContent;
    const bool by_history = content && (TContent_By(content) & kBy_History) != 0;
    ok = ok && VisitDown(depot, root, [&](tova_pix at, bool* io_ok) {
        const TPageFrame f = TPageDepot_ReadFrame(depot, at);
        if (!f.fFramePane)
            return false;
        if (f.fFramePane->fPage.fFlags & TOVA_PANE_WAITING_REUSE)
            return ShowsFrameSet(f.fFramePane);
        if (!IsFrameSet(f))
            *io_ok = TPageEditor_LoadFramePane(editor, at) != 0;
        else if (by_history)
            TBrowserHistory_BindSubPanes(page->fWindow, f.fFramePane);
        return *io_ok && ShowsFrameSet(f.fFramePane);
    });
    // The panes of the previous page that no frame took up go.
    TBrowserPane_DropNewFrames(page);
    return ok ? tova_true : tova_false;
}

// ---- Frames-inline mode --------------------------------------------------------------------------

tova_bool TPageEditor_FramesInline(const TBrowserPane* pane)
{
    return pane && (pane->fOptionWords[1] & TOVA_PANE_OPT1_FRAMES_INLINE) ? tova_true : tova_false;
}

namespace {

constexpr int32_t kPseudo_After = 7;
constexpr int32_t kPseudo_Before = 8;
constexpr uint32_t kNoColor = 0xFF000000u;

// The n-th child of `parent` bound with `bind`, nil when there are fewer.
tova_pix NthBound(TPageEditor* editor, tova_pix parent, int32_t bind, int64_t n)
{
    for (tova_pix at = parent ? TTree_FirstChild(&editor->fTree, parent) : tova_pix_nil; at;
         at = TTree_Next(&editor->fTree, at))
        if (BindTypeOf(editor, at) == bind && n-- == 0)
            return at;
    return tova_pix_nil;
}

// The pixel width and height an element's computed style gives, -1 for any other value.
void PixelSize(TPageEditor* editor, tova_pix element, int32_t* width, int32_t* height)
{
    *width = *height = -1;
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (!store)
        return;
    const TElementStyleRef computed = TPageEditor_Read(editor, element, &TEditorElement::fComputedStyle);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    int32_t unit = TOVA_STYLE_UNIT_PX;
    const int32_t w = TStyleReader_WidthValue(&reader, &unit);
    TOVA_ASSERT_MSG(w < 0 || unit == TOVA_STYLE_UNIT_PX, "a frame cell's width is in pixels");
    *width = unit == TOVA_STYLE_UNIT_PX ? w : -1;
    unit = TOVA_STYLE_UNIT_PX;
    const int32_t h = TStyleReader_HeightValue(&reader, &unit);
    TOVA_ASSERT_MSG(h < 0 || unit == TOVA_STYLE_UNIT_PX, "a frame cell's height is in pixels");
    *height = unit == TOVA_STYLE_UNIT_PX ? h : -1;
    TStyleReader_Close(&reader);
}

// A style written from nothing by `write`; 0 without memory.
template <typename Write>
TElementStyleRef NewStyle(TPageEditor* editor, Write write)
{
    TElementStyleRef style = 0;
    const TElementStyleRef none = 0;
    TStyleWriter writer;
    if (!TStyleWriter_Begin(&writer, TPageEditor_StyleStore(editor), &style, &none, TOVA_STYLE_ORIGIN_CODE))
        return 0;
    write(&writer);
    return TStyleWriter_End(&writer) ? style : 0;
}

void SetPx(TStyleWriter* w, int32_t name, int32_t value)
{
    (void)TStyleWriter_SetInteger(w, name, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, value);
}

// One side of a cell's border: its width and colour (none: no colour).
struct Side {
    int32_t fWidth = 0;
    uint32_t fColor = kNoColor;
};

// The colour an entry gives a border: none without the entry or when it has no frame border.
uint32_t EntryColor(const TFrameSetSchemaEntry* entry)
{
    return entry && entry->fFrameBorder ? uint32_t(entry->fBorderColor) & 0xFFFFFFu : kNoColor;
}

// The four sides (top, right, bottom, left) of the cell at row r, column j.
void CellSides(const TFrameSetSchema* schema, int32_t r, int32_t j, int32_t arrangement, Side out[4])
{
    const int32_t W = schema->fBorder;
    // Each side keeps to the largest length a style sheet can give a border,
    // which leaves the table's sums of them room in its numbers.
    const int32_t b = std::min(W / 2, TOVA_CSS_LARGEST_NUMBER), c = std::min(W - W / 2, TOVA_CSS_LARGEST_NUMBER);
    const auto* entries = TFrameSetSchema_Entries(const_cast<TFrameSetSchema*>(schema));
    const int32_t cols = schema->fCols, rows = schema->fRows;
    auto column = [&](int32_t i) { return i >= 0 && i < cols ? &entries[i] : nullptr; };
    auto row = [&](int32_t i) { return i >= 0 && i < rows ? &entries[cols + i] : nullptr; };
    for (int32_t i = 0; i < 4; ++i)
        out[i] = Side{};
    if (W <= 0)
        return;
    const bool first = r == 0 && j == 0, last = r == rows - 1 && j == cols - 1;
    if (arrangement == 2) {
        // The cells follow each other as one column: borders only above and below.
        out[0] = {first ? 0 : b, EntryColor(j > 0 ? column(j - 1) : row(r - 1))};
        out[2] = {last ? 0 : c, EntryColor(j < cols - 1 ? column(j) : row(r))};
        if (r == 0 && j == 0)
            out[0].fColor = kNoColor;
        if (last)
            out[2].fColor = kNoColor;
        return;
    }
    out[0] = {r == 0 ? 0 : b, EntryColor(row(r - 1))};
    out[1] = {j == cols - 1 ? 0 : c, EntryColor(j == cols - 1 ? nullptr : column(j))};
    out[2] = {r == rows - 1 ? 0 : c, EntryColor(r == rows - 1 ? nullptr : row(r))};
    out[3] = {j == 0 ? 0 : b, EntryColor(column(j - 1))};
}

TElementStyleRef CellStyle(TPageEditor* editor, int32_t width, int32_t height, const Side sides[4])
{
    constexpr int32_t kSides[4][3] = {
        {TOVA_STYLE_NAME_BORDER_TOP_WIDTH, TOVA_STYLE_NAME_BORDER_TOP_STYLE, TOVA_STYLE_NAME_BORDER_TOP_COLOR},
        {TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH, TOVA_STYLE_NAME_BORDER_RIGHT_STYLE, TOVA_STYLE_NAME_BORDER_RIGHT_COLOR},
        {TOVA_STYLE_NAME_BORDER_BOTTOM_WIDTH, TOVA_STYLE_NAME_BORDER_BOTTOM_STYLE, TOVA_STYLE_NAME_BORDER_BOTTOM_COLOR},
        {TOVA_STYLE_NAME_BORDER_LEFT_WIDTH, TOVA_STYLE_NAME_BORDER_LEFT_STYLE, TOVA_STYLE_NAME_BORDER_LEFT_COLOR},
    };
    return NewStyle(editor, [&](TStyleWriter* w) {
        (void)TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_TABLE_CELL);
        SetPx(w, TOVA_STYLE_NAME_WIDTH, width);
        SetPx(w, TOVA_STYLE_NAME_HEIGHT, height);
        (void)TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_VERTICAL_ALIGN, 0, TOVA_STYLE_ENUM_TOP);
        bool any = false;
        for (int32_t i = 0; i < 4; ++i)
            any = any || sides[i].fWidth > 0 || sides[i].fColor != kNoColor;
        if (!any)
            return;
        for (int32_t i = 0; i < 4; ++i) {
            SetPx(w, kSides[i][0], sides[i].fWidth);
            (void)TStyleWriter_SetEnum(w, kSides[i][1], 0, TOVA_STYLE_ENUM_SOLID);
            (void)TStyleWriter_SetColor(w, kSides[i][2], 0, TOVA_STYLE_ENUM_ANON, sides[i].fColor);
        }
    });
}

TElementStyleRef DisplayStyle(TPageEditor* editor, int32_t display)
{
    return NewStyle(editor, [&](TStyleWriter* w) { (void)TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_DISPLAY, 0, display); });
}

// A generated part of the frameset's table under `parent`, of the style given (released here).
bool AppendPart(TPageEditor* editor, tova_pix parent, TElementStyleRef style, int32_t pseudo,
                const TPageEditorBoxParams* params, tova_pix* out)
{
    if (!style)
        return false;
    *out = tova_pix_nil;
    const bool ok = TPageEditor_AppendGeneratedPartBox(editor, parent, &style, pseudo, params, out) != 0;
    TElementStyleRef_Release(&style, TPageEditor_StyleStore(editor));
    return ok;
}

}  // namespace

tova_pix TPageEditor_FrameCellItem(TPageEditor* editor, tova_pix cell_element)
{
    for (tova_pix at = cell_element ? TPageEditor_ElementBoxPix(editor, cell_element) : tova_pix_nil; at;
         at = TTree_Parent(&editor->fTree, at))
        if (TPageEditor_ItemTypeID(editor, at) == TOVA_EDITOR_TYPEID_TCELL)
            return at;
    return tova_pix_nil;
}

tova_pix TPageEditor_FrameSetCellElement(TPageEditor* editor, tova_pix frameset_element, tova_pix record)
{
    TPageDepot* depot = editor->fPageDepot;
    if (!depot || !record || !frameset_element)
        return tova_pix_nil;
    TTree* tree = &depot->fTree;
    const tova_pix parent = TTree_Parent(tree, record);
    if (!parent || parent == depot->fFrameRoot)
        return tova_pix_nil;
    const TPageFrame set = TPageDepot_ReadFrame(depot, parent);
    // The element given is the nearest one laid out: a frameset that got no
    // cell of its own passes its parent's table, whose cells are not its.
    if (TPageEditor_Read(editor, frameset_element, &TEditorElement::fDocNode) != set.fFrameElement)
        return tova_pix_nil;
    const TFrameSetSpec& spec = set.fFrameSet;
    int64_t n = 0;
    for (tova_pix at = TTree_FirstChild(tree, parent); at && at != record; at = TTree_Next(tree, at))
        ++n;
    if (spec.fCols <= 0 || n >= int64_t(spec.fCols) * spec.fRows)
        return tova_pix_nil;
    const tova_pix row = NthBound(editor, frameset_element, TOVA_EDITOR_BIND_TROW, n / spec.fCols);
    return NthBound(editor, row, TOVA_EDITOR_BIND_TCELL, n % spec.fCols);
}

namespace {

// The record's schema sharing `width` by `height`; nil without memory.
TFrameSetSchema* SchemaOfSize(TPageEditor* editor, tova_pix record, int32_t width, int32_t height)
{
    const TPageFrame set = TPageDepot_ReadFrame(editor->fPageDepot, record);
    TFrameSetSchema* schema = TFrameSetSchema_New(&set.fFrameSet);
    if (schema)
        TFrameSetSchema_ToPixelSizeX(schema, width, height, width, height);
    return schema;
}

}  // namespace

TFrameSetSchema* TPageEditor_NewFrameSetSchema(TPageEditor* editor, tova_pix record, tova_pix parent_element)
{
    int32_t width = 0, height = 0;
    if (parent_element) {
        if (const tova_pix cell = TPageEditor_FrameSetCellElement(editor, parent_element, record)) {
            PixelSize(editor, cell, &width, &height);
            width = width < 0 ? 0 : width;
            height = height < 0 ? 0 : height;
        }
    } else if (const TPageLayout* layout = editor->fPageLayout) {
        width = layout->fViewWidth;
        height = layout->fViewHeight;
    }
    return SchemaOfSize(editor, record, width, height);
}

tova_bool TPageEditor_BuildFrameSetTable(TPageEditor* editor, tova_pix element, tova_pix record,
                                         tova_pix parent_element)
{
    if (!TPageEditor_CollectFrameBorders(editor, record))
        return tova_false;
    TFrameSetSchema* schema = TPageEditor_NewFrameSetSchema(editor, record, parent_element);
    if (!schema)
        return tova_false;
    const int32_t arrangement =
        editor->fPane ? int32_t(editor->fPane->fOptionWords[TOVA_PANE_FRAME_SETTING_WORD]) : 0;
    const TFrameSetSchemaEntry* entries = TFrameSetSchema_Entries(schema);
    bool ok = true;
    for (int32_t k = 0; ok && k < schema->fCols + schema->fRows; ++k) {
        tova_pix part = tova_pix_nil;
        if (k < schema->fCols) {
            const TEditorColumnRecord column{tova_pix_nil, 1, -1, TOVA_STYLE_UNIT_PX, 0};
            TPageEditorBoxParams params{};
            params.fColumn = &column;
            ok = AppendPart(editor, element, DisplayStyle(editor, TOVA_STYLE_ENUM_TABLE_COLUMN), kPseudo_Before,
                            &params, &part);
            continue;
        }
        const int32_t r = k - schema->fCols;
        tova_pix row = tova_pix_nil;
        ok = AppendPart(editor, element, DisplayStyle(editor, TOVA_STYLE_ENUM_TABLE_ROW), kPseudo_After, nullptr, &row);
        for (int32_t j = 0; ok && j < schema->fCols; ++j) {
            Side sides[4];
            CellSides(schema, r, j, arrangement, sides);
            const TPageEditorCellParams params_cell{1, 1, 0};
            TPageEditorBoxParams params{};
            params.fCell = &params_cell;
            tova_pix cell = tova_pix_nil;
            ok = AppendPart(editor, row,
                            CellStyle(editor, entries[j].fSize, entries[schema->fCols + r].fSize, sides),
                            kPseudo_After, &params, &cell);
            // The cell shows a frame: its height follows the pane's frame-cell option.
            const tova_pix box = ok ? TPageEditor_FrameCellItem(editor, cell) : tova_pix_nil;
            if (box)
                TPageEditor_SetCellWord(editor, box, TOVA_EDITOR_TCELL_FLAGWORD,
                                        TPageEditor_CellWord(editor, box, TOVA_EDITOR_TCELL_FLAGWORD) |
                                            int32_t(TOVA_EDITOR_TCELL_FLAG_FRAME));
        }
    }
    tova_std_memory_free(schema);
    return ok ? tova_true : tova_false;
}

namespace {

// `markup`: the frame is the page's own, its page named by its URL.
tova_bool AppendInline(TPageEditor* editor, tova_pix parent, const TElementStyleRef* style, tova_pix record,
                       TPageEditorFrameLoad load, void* user, bool markup, tova_pix* io_element)
{
    // The frame's pane first, once, sized by the frame's style; it loads the
    // frame's page while the page that holds it goes on.
    TPageDepot* depot = editor->fPageDepot;
    const bool requested =
        !depot || (TPageDepot_ReadFrame(depot, record).fFrameFlag & TOVA_PAGEFRAME_FLAG_PANE_MADE) != 0;
    if (!requested && TPageDepot_SetUpFramePane(depot, record, style ? *style : 0, markup ? tova_true : tova_false) &&
        !load(editor, record, user))
        return tova_false;
    if (!TPageEditor_AppendInlineFrameBox(editor, parent, nullptr, style, record, io_element))
        return tova_false;
    // A frame that got no box (display none, a table column, a parent without
    // one) shows nothing, not even the pane its page loads in.
    if (depot && (!*io_element || !TPageEditor_ElementBoxPix(editor, *io_element)))
        TPageDepot_HideFramePane(depot, record);
    return tova_true;
}

}  // namespace

tova_bool TPageEditor_AppendInlineFrame(TPageEditor* editor, tova_pix parent, const TElementStyleRef* style,
                                       tova_pix record, tova_pix* io_element)
{
    return AppendInline(
        editor, parent, style, record, [](TPageEditor* e, tova_pix r, void*) { return TPageEditor_LoadFramePane(e, r); },
        nullptr, true, io_element);
}

tova_bool TPageEditor_AppendInlineFrameWith(TPageEditor* editor, tova_pix parent, const TElementStyleRef* style,
                                           tova_pix record, TPageEditorFrameLoad load, void* user,
                                           tova_pix* io_element)
{
    return AppendInline(editor, parent, style, record, load, user, false, io_element);
}

void TPageEditor_BindFrameTarget(TPageEditor* editor, tova_pix element, tova_pix layout, tova_pix record)
{
    TPageDepot* depot = editor->fPageDepot;
    if (!depot || !layout)
        return;
    const tova_pix target = TPageEditor_ElementEventTarget(editor, layout, element);
    if (target != tova_pix_nil && TPageDepot_ReadFrame(depot, record).fFramePane) {
        TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target);
        t.fFlag |= TOVA_EVENTTARGET_FRAME | TOVA_EVENTTARGET_FOCUSABLE |
                   ((depot->fFlag & TOVA_DEPOT_NO_FOCUS) ? TOVA_EVENTTARGET_NOTFOCUSABLE : 0u);
        TPageDepot_WriteEventTarget(depot, target, t);
    }
    if (target != tova_pix_nil)
        TPageDepot_AddAcceptEvents(depot, target, 0x600u, 0);
}

tova_bool TPageEditor_AppendFlattenedFrame(TPageEditor* editor, tova_pix frameset_element,
                                           const TElementStyleRef* style, tova_pix record, tova_pix* io_element)
{
    const tova_pix cell = TPageEditor_FrameSetCellElement(editor, frameset_element, record);
    if (!cell)
        return tova_true;
    return TPageEditor_AppendInlineFrame(editor, cell, style, record, io_element);
}

tova_bool TPageEditor_AppendFlattenedFrameSet(TPageEditor* editor, tova_pix frameset_element,
                                              const TElementStyleRef* style, tova_pix record, tova_pix* io_element)
{
    const tova_pix cell = TPageEditor_FrameSetCellElement(editor, frameset_element, record);
    if (!cell)
        return tova_true;
    if (!TPageEditor_ElementBoxPix(editor, cell))
        return TPageEditor_NewElementItem(editor, cell, tova_pix_nil, style, nullptr, io_element);
    const TPageEditorTableParams table{{0, 0}};
    return TPageEditor_AppendTableBox(editor, cell, nullptr, tova_pix_nil, style, io_element, &table);
}

void TPageEditor_CloseFrameSetTable(TPageEditor* editor, tova_pix element)
{
    for (tova_pix row = TTree_FirstChild(&editor->fTree, element); row; row = TTree_Next(&editor->fTree, row)) {
        if (BindTypeOf(editor, row) != TOVA_EDITOR_BIND_TROW)
            continue;
        for (tova_pix cell = TTree_FirstChild(&editor->fTree, row); cell; cell = TTree_Next(&editor->fTree, cell))
            if (BindTypeOf(editor, cell) == TOVA_EDITOR_BIND_TCELL)
                (void)TPageEditor_CloseElementBox(editor, nullptr, cell);
        (void)TPageEditor_CloseElementBox(editor, nullptr, row);
    }
}

namespace {

// The layout element of the record's document element, nil when it has none.
tova_pix LayoutElementOfRecord(TPageEditor* editor, tova_pix record)
{
    const tova_pix doc = record ? TPageDepot_ReadFrame(editor->fPageDepot, record).fFrameElement : tova_pix_nil;
    if (!doc || !editor->fElementRoot)
        return tova_pix_nil;
    return TPageEditor_WalkDown(editor, editor->fElementRoot, [&](tova_pix at) {
        return TPageEditor_ItemTypeID(editor, at) == TOVA_EDITOR_TYPEID_ELEMENT &&
                       TPageEditor_Read(editor, at, &TEditorElement::fDocNode) == doc
                   ? 1
                   : 0;
    });
}

enum class Rewrite { kFailed, kSame, kChanged };

// The cell's declared width and height become the sizes given, only those
// that differ; its style is not made again here.
Rewrite RewriteCellSize(TPageEditor* editor, tova_pix cell, int32_t width, int32_t height)
{
    int32_t w = -1, h = -1;
    PixelSize(editor, cell, &w, &h);
    if (w == width && h == height)
        return Rewrite::kSame;
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    // A reference of our own to the cell's style, which the writer trades for the new one.
    const TElementStyleRef declared = TPageEditor_Read(editor, cell, &TEditorElement::fDeclaredStyle);
    TElementStyleRef style = 0;
    if (!TElementStyleRef_Assign(&style, &declared, store))
        return Rewrite::kFailed;
    const TElementStyleRef none = 0;
    TStyleWriter writer;
    if (!TStyleWriter_Begin(&writer, store, &style, &none, TOVA_STYLE_ORIGIN_CODE)) {
        TElementStyleRef_Release(&style, store);
        return Rewrite::kFailed;
    }
    if (w != width)
        SetPx(&writer, TOVA_STYLE_NAME_WIDTH, width);
    if (h != height)
        SetPx(&writer, TOVA_STYLE_NAME_HEIGHT, height);
    if (!TStyleWriter_End(&writer)) {
        TElementStyleRef_Release(&style, store);
        return Rewrite::kFailed;
    }
    TPageEditor_EditAs<TEditorElement>(editor, cell, [&](TEditorElement* e) {
        TElementStyleRef_Assign(&e->fDeclaredStyle, &style, store);
    });
    TElementStyleRef_Release(&style, store);
    return Rewrite::kChanged;
}

// A cell of new sizes: its style and what it holds are made again, and its box formatted again.
bool RestyleCell(TPageEditor* editor, tova_pix cell)
{
    if (!TPageEditor_RestyleSubtree(editor, cell, nullptr))
        return false;
    if (const tova_pix box = TPageEditor_ElementBoxPix(editor, cell))
        TPageEditor_MarkDirty(editor, box, 0);
    return true;
}

// Gives the cells of the record's table (its layout element `element`) the
// schema's sizes, row after row. For each cell, with the index of the child
// record it holds, `done(cell, index, column, row, changed)` decides what
// follows; its false stops.
template <typename Done>
bool RewriteCells(TPageEditor* editor, tova_pix element, const TFrameSetSchema* schema, Done done)
{
    const TFrameSetSchemaEntry* entries = TFrameSetSchema_Entries(const_cast<TFrameSetSchema*>(schema));
    for (int32_t i = 0; i < schema->fRows; ++i) {
        const tova_pix row = NthBound(editor, element, TOVA_EDITOR_BIND_TROW, i);
        for (int32_t j = 0; row && j < schema->fCols; ++j) {
            const tova_pix cell = NthBound(editor, row, TOVA_EDITOR_BIND_TCELL, j);
            if (!cell)
                continue;
            const Rewrite rewritten = RewriteCellSize(editor, cell, entries[j].fSize, entries[schema->fCols + i].fSize);
            if (rewritten == Rewrite::kFailed ||
                !done(cell, int64_t(i) * schema->fCols + j, entries[j], entries[schema->fCols + i],
                      rewritten == Rewrite::kChanged))
                return false;
        }
    }
    return true;
}

// The layout element of the record's document element among the cell's children, nil when none.
tova_pix FrameSetElementInCell(TPageEditor* editor, tova_pix cell, tova_pix record)
{
    const tova_pix doc = TPageDepot_ReadFrame(editor->fPageDepot, record).fFrameElement;
    for (tova_pix at = TTree_FirstChild(&editor->fTree, cell); at && doc; at = TTree_Next(&editor->fTree, at))
        if (TPageEditor_ItemTypeID(editor, at) == TOVA_EDITOR_TYPEID_ELEMENT &&
            TPageEditor_Read(editor, at, &TEditorElement::fDocNode) == doc)
            return at;
    return tova_pix_nil;
}

bool IsCompleteFrameSet(const TPageFrame& set)
{
    return IsFrameSet(set) && (set.fFrameFlag & TOVA_PAGEFRAME_FLAG_COMPLETE);
}

// Shares `width` by `height` among the cells of the record's table (its
// layout element `element`), then among the cells of each nested frameset
// the size of the cell that holds it. A cell of new sizes is made again
// once what it holds has its sizes too, and only when no cell around it is
// made again (`inside`), which makes it again with everything it holds: a
// restyle of each level would go over the levels below it again and again.
bool ResizeNested(TPageEditor* editor, tova_pix record, tova_pix element, int32_t width, int32_t height, bool inside)
{
    TFrameSetSchema* schema = SchemaOfSize(editor, record, width, height);
    if (!schema)
        return false;
    TTree* records = &editor->fPageDepot->fTree;
    tova_pix child = TTree_FirstChild(records, record);
    int64_t at = 0;
    const bool ok = RewriteCells(
        editor, element, schema,
        [&](tova_pix cell, int64_t index, const TFrameSetSchemaEntry& column, const TFrameSetSchemaEntry& row,
            bool changed) {
            for (; child && at < index; ++at)
                child = TTree_Next(records, child);
            if (child && at == index && IsCompleteFrameSet(TPageDepot_ReadFrame(editor->fPageDepot, child)))
                if (const tova_pix nested = FrameSetElementInCell(editor, cell, child))
                    if (!ResizeNested(editor, child, nested, column.fSize, row.fSize, inside || changed))
                        return false;
            if (!changed)
                return true;
            if (inside) {
                if (const tova_pix box = TPageEditor_ElementBoxPix(editor, cell))
                    TPageEditor_MarkDirty(editor, box, 0);
                return true;
            }
            return RestyleCell(editor, cell);
        });
    tova_std_memory_free(schema);
    return ok;
}

}  // namespace

tova_bool TPageEditor_ResizeFrameSetTable(TPageEditor* editor, tova_pix record, tova_pix parent_record)
{
    const TPageFrame set = TPageDepot_ReadFrame(editor->fPageDepot, record);
    if (!IsFrameSet(set) || !(set.fFrameFlag & TOVA_PAGEFRAME_FLAG_COMPLETE))
        return tova_true;
    const tova_pix element = LayoutElementOfRecord(editor, record);
    if (!element)
        return tova_true;
    TFrameSetSchema* schema =
        TPageEditor_NewFrameSetSchema(editor, record, LayoutElementOfRecord(editor, parent_record));
    if (!schema)
        return tova_false;
    const bool ok = RewriteCells(editor, element, schema,
                                 [&](tova_pix cell, int64_t, const TFrameSetSchemaEntry&, const TFrameSetSchemaEntry&,
                                     bool changed) { return !changed || RestyleCell(editor, cell); });
    tova_std_memory_free(schema);
    return ok ? tova_true : tova_false;
}

tova_bool TPageEditor_ResizeFrameSets(TPageEditor* editor)
{
    TPageDepot* depot = editor->fPageDepot;
    if (!depot || !depot->fFrameRoot || !TPageEditor_FramesInline(editor->fPane))
        return tova_true;
    // The outermost framesets first: a nested one shares the cell its parent
    // just sized. One laid out as a table takes its nested ones with it.
    const TPageLayout* layout = editor->fPageLayout;
    bool ok = true;
    for (tova_pix at = TTree_FirstChild(&depot->fTree, depot->fFrameRoot); at && ok;
         at = TTree_Next(&depot->fTree, at))
        ok = VisitDown(depot, at, [&](tova_pix record, bool* io_ok) {
            const TPageFrame set = TPageDepot_ReadFrame(depot, record);
            if (!IsFrameSet(set))
                return false;
            const tova_pix parent = TTree_Parent(&depot->fTree, record);
            const tova_pix element =
                layout && parent == depot->fFrameRoot && IsCompleteFrameSet(set) ? LayoutElementOfRecord(editor, record)
                                                                                 : tova_pix_nil;
            if (element) {
                *io_ok = ResizeNested(editor, record, element, layout->fViewWidth, layout->fViewHeight, false);
                return false;
            }
            *io_ok = TPageEditor_ResizeFrameSetTable(editor, record, parent == depot->fFrameRoot ? tova_pix_nil
                                                                                                   : parent) != 0;
            return *io_ok;
        });
    return ok ? tova_true : tova_false;
}
