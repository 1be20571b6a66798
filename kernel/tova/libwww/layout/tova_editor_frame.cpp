// Frame layout: frame panes of a frameset page, the sharing of their space and their loading.
#include "tova/libwww/layout/tova_editor_frame.h"

#include <initializer_list>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_historymove.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"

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
    // Frames divide only the panes they are given (frames-inline mode is not built).
    if (!set.fFramePane)
        return tova_true;
    // A nested frameset's pane starts showing its frames: the host hears of
    // it as of a pane whose document started and that was selected for a sub-pane.
    if (set.fFramePane->fPage.fFlags & TOVA_PANE_FRAMESET_NEST) {
        TBrowser* browser = TBrowserPane_Browser(set.fFramePane);
        (void)TBrowser_PostPaneNotice(browser, set.fFramePane, kPaneNotice_Started);
        (void)TBrowser_PostPaneNotice(browser, set.fFramePane, kPaneNotice_SubPaneSelected);
    }
    const TFrameSetSpec& spec = set.fFrameSet;
    if (!spec.fEntries || spec.fCols <= 0 || spec.fRows <= 0)
        return tova_true;
    const int64_t cells = int64_t(spec.fCols) * spec.fRows;
    auto* entries = static_cast<TFrameSetSpecEntry*>(tova_std_handle_lock(spec.fEntries));
    tova_pix child = TTree_FirstChild(&depot->fTree, record);
    for (int64_t i = 0; i < cells; ++i) {
        while (child && IsInline(TPageDepot_ReadFrame(depot, child)))
            child = TTree_Next(&depot->fTree, child);
        const TPageFrame c = child ? TPageDepot_ReadFrame(depot, child) : TPageFrame{};
        const uint32_t color = child ? c.fBorderColor : TOVA_PAGEFRAME_BORDER_COLOR;
        const int32_t border = child ? ((c.fFrameFlag & TOVA_PAGEFRAME_FLAG_FRAMEBORDER) ? 1 : 0) : 1;
        const int32_t noresize = child && !IsFrameSet(c) && (c.fFrameFlag & TOVA_PAGEFRAME_FLAG_NORESIZE) ? 1 : 0;
        for (TFrameSetSpecEntry* e : {&entries[i % spec.fCols], &entries[spec.fCols + i / spec.fCols]}) {
            e->fBorderColor = int32_t(color & 0xFFFFFFu);
            e->fFrameBorder = border;
            e->fNoResize = noresize;
        }
        if (child)
            child = TTree_Next(&depot->fTree, child);
    }
    tova_std_handle_unlock(spec.fEntries);
    return tova_true;
}

tova_bool TPageEditor_LoadFramePane(TPageEditor* editor, tova_pix record)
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
    // The frame's margins and scrolling go with the pane to every page it shows.
    pane->fHasFrameSpacing = tova_true;
    pane->fFrameMargins[0] = f.fFrameWords[0];
    pane->fFrameMargins[1] = f.fFrameWords[1];
    pane->fFrameScrolling = f.fFrameWord;
    TBrowserPane_SetFrameSpacing(pane, f.fFrameWords[0], f.fFrameWords[1], f.fFrameWord);
    TContent* content = page->fPageContent;
    const uint32_t by = content ? TContent_By(content) & kBy_History : 0;
    // A page opened from the history shows each frame as the history left it.
    if (by && page->fWindow && TBrowserHistory_RequestFramePane(page->fWindow, pane, kLoad_Frame | by, nullptr) == 0)
        return tova_true;
    int32_t result = TOVA_E_INVAL;
    if (url) {
        TBrowser* browser = TBrowserPane_Browser(page);
        TContentRequest request;
        const int32_t charset = TBrowserPane_Charset(page, 1);
        result = TContentRequest_InitWithURL(&request, &browser->fContentClass, kLoad_Frame | by,
                                             TOVA_CONTENT_METHOD_GET, tova_handle_nil, url,
                                             charset >= 0 ? charset : int32_t(TOVA_CHARSET_UTF_8), content);
        if (result == TOVA_E_OK) {
            result = TBrowserPane_RequestLocation(pane, page, &request, nullptr, nullptr);
            TContentRequest_Tidy(&request);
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
