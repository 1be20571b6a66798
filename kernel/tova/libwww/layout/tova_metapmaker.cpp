// Meta page maker: the boxes and texts of a meta document.
#include "tova/libwww/layout/tova_metapmaker.h"

#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_depot_pagestyle.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_frame.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_htmlpmaker_stylewrite.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_metadoc.h"
#include "tova/libwww/netdoc/tova_outline_item.h"

namespace {

using namespace htmlstyle;

// Both bits live in the maker's fFlags. Progress turns them into its result: kFinished alone gives
// 1, kFinished with kFailed gives 3. Start clears them for a new run.
enum : uint32_t { kFinished = 0x1, kFailed = 0x2 };
// The pane's scrolling mode a page frame starts from.
constexpr int32_t kScrollingAuto = 159;
constexpr uint32_t kSilver = 0xC0C0C0, kWhite = 0xFFFFFF, kBlack = 0x000000, kBlue = 0x0000FF;
// The link state a style writer's user word carries: the rules of :link or
// :visited that apply.
constexpr uint32_t kLinkState = 0x02, kVisitedState = 0x04;
// The events a link's or a frame's target hears: focus and blur.
constexpr uint32_t kFocusEvents = 0x600;
// A frame's content is written as an empty page's is: its own, shared with no other pane.
constexpr uint32_t kFrameContentFlags = 0x300000;

// The pane's instance is an HTML page maker's: its editor and style store serve here too.
THTMLPageMaker* HTML(TPageMaker* self) { return HTMLPageMaker_From(self); }
// Start refuses to run without an outline, an editor and a style store, so the procedures that run
// after it use these without a check. The depot may be missing, and each user of it tests for
// null.
TPageOutline* Tree(TPageMaker* self) { return THTMLPageMaker_Outline(HTML(self)); }
TPageEditor* Editor(TPageMaker* self) { return THTMLPageMaker_Editor(HTML(self)); }
TPageDepot* Depot(TPageMaker* self) { return THTMLPageMaker_Depot(HTML(self)); }
// The cast back from the base class pointer holds only while fBase is the first member of
// TMetaPageMakerClass, since MetaPageMakerKind_Init hands out the address of fBase.
const TMetaPageMakerClass* ClassOf(TPageMaker* self) { return reinterpret_cast<const TMetaPageMakerClass*>(self->fClass); }

// Writes a solid black border one pixel wide. With sides false only the top and bottom edges get
// it, as the body of an item does; each kSides entry holds the width, style and colour names of
// one edge, in that order.
void Borders(TStyleWriter* w, bool sides)
{
    for (const auto& side : kSides) {
        const bool horizontal = side[0] == TOVA_STYLE_NAME_BORDER_TOP_WIDTH || side[0] == TOVA_STYLE_NAME_BORDER_BOTTOM_WIDTH;
        if (!sides && !horizontal)
            continue;
        Px(w, side[0], 1);
        Enum(w, side[1], TOVA_STYLE_ENUM_SOLID);
        Color(w, side[2], kBlack);
    }
}

// Gives nil for anything that has no box: a nil item, an item that is no element, or an element
// whose layout was never recorded. The type is tested before uElement is read, because only
// element items carry that member.
tova_pix EditorElementOf(TPageOutline* tree, tova_pix element)
{
    if (element == tova_pix_nil || TPageOutline_ItemTypeID(tree, element) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return tova_pix_nil;
    return TPageOutline_CopyItem(tree, element).uElement.fEditorElement;
}

// The other half of EditorElementOf: the layout item is written into the element in place, under
// the item's lock, so that EndElement and ParentLayout find it later.
void SetEditorElement(TPageOutline* tree, tova_pix element, tova_pix layout)
{
    auto* data = static_cast<TOutlineItem*>(TTree_LockItem(&tree->fTree, element));
    data->uElement.fEditorElement = layout;
    TTree_UnlockItem(&tree->fTree, element);
}

// The style the class's hook gives the element; false without memory.
bool BuildStyle(TPageMaker* self, tova_pix element, uint32_t link_state, TElementStyleRef* out_style)
{
    *out_style = 0;
    // The hook gets nil as its layout item because the box does not exist yet. That nil tells
    // TakesLinkStyle to keep the link state put into fUser here instead of looking it up at an
    // event target.
    TElementStyleStore* store = HTML(self)->fStore;
    TStyleWriter writer;
    const TElementStyleRef none = 0;
    if (!store || !TStyleWriter_Begin(&writer, store, out_style, &none, TOVA_STYLE_ORIGIN_CODE))
        return false;
    writer.fUser = link_state;
    const TMetaPageMakerClass* cls = ClassOf(self);
    // A writer that has begun must be closed on every path: Abort when the hook fails, End
    // otherwise. A class without a hook yields a style with nothing written into it.
    if (cls->fStyleHook && !cls->fStyleHook(self, tova_pix_nil, element, &writer)) {
        TStyleWriter_Abort(&writer);
        return false;
    }
    return TStyleWriter_End(&writer) ? true : false;
}

// The page's root box in silver and, inside it, the box every meta element goes into.
bool MakePageFrame(TPageMaker* self)
{
    TPageEditor* editor = Editor(self);
    TPageLayout* layout = editor->fPageLayout;
    if (layout)
        TPageLayout_SetScrolling(layout, kScrollingAuto);
    TElementStyleStore* store = HTML(self)->fStore;
    // A negative margin counts as not given and becomes 0, as does a page without layout. A width
    // of 12 stays 12, a width of -1 gives 0.
    const int32_t margin_width = layout && layout->fBodyMarginWidth >= 0 ? layout->fBodyMarginWidth : 0;
    const int32_t margin_height = layout && layout->fBodyMarginHeight >= 0 ? layout->fBodyMarginHeight : 0;
    TElementStyleRef outer = 0, inner = 0;
    const TElementStyleRef none = 0;
    TStyleWriter writer;
    bool ok = TStyleWriter_Begin(&writer, store, &outer, &none, TOVA_STYLE_ORIGIN_CODE);
    if (ok) {
        Block(&writer);
        Color(&writer, TOVA_STYLE_NAME_BACKGROUND_COLOR, kSilver);
        ok = TStyleWriter_End(&writer);
    }
    // The second style is begun only when the first one ended well, so one writer object serves
    // both in turn.
    if (ok && (ok = TStyleWriter_Begin(&writer, store, &inner, &none, TOVA_STYLE_ORIGIN_CODE))) {
        Block(&writer);
        Px(&writer, TOVA_STYLE_NAME_MARGIN_LEFT, margin_width);
        Px(&writer, TOVA_STYLE_NAME_MARGIN_RIGHT, margin_width);
        Px(&writer, TOVA_STYLE_NAME_MARGIN_TOP, margin_height);
        Px(&writer, TOVA_STYLE_NAME_MARGIN_BOTTOM, margin_height);
        ok = TStyleWriter_End(&writer);
    }
    tova_pix body = tova_pix_nil;
    // Both references start at 0 and are released below whatever failed, so no path out of here
    // keeps a style. On failure body is still nil unless the append set it, and the caller ends
    // the run.
    ok = ok && TPageEditor_AppendBodyElement(editor, &outer, &inner, &body);
    TElementStyleRef_Release(&outer, store);
    TElementStyleRef_Release(&inner, store);
    self->fCurrentElement = body;
    return ok;
}

// The layout element the children of the document root go into: the inner page box.
tova_pix PageBox(TPageMaker* self)
{
    TPageEditor* editor = Editor(self);
    // Looked up on each call instead of being kept, and nil as long as the editor has no element
    // root.
    return editor->fElementRoot ? TTree_LastChild(&editor->fTree, editor->fElementRoot) : tova_pix_nil;
}

// Children of the document root have no parent box of their own kind, so they are sent to the page
// box. For deeper elements the answer is the layout recorded at the parent, which is nil if the
// parent got none.
tova_pix ParentLayout(TPageMaker* self, tova_pix element)
{
    TPageOutline* tree = Tree(self);
    const tova_pix parent = TTree_Parent(&tree->fTree, element);
    return parent == TPageOutline_Root(tree) ? PageBox(self) : EditorElementOf(tree, parent);
}

// The text of a meta string in a new fixed string; nil for an empty one or without memory.
TFixedString FixedStringOf(TPageOutline* tree, tova_pix string)
{
    // Nil stands for two cases here, so a caller that must tell an empty string from lack of
    // memory tests the length first, as StartAnchor does.
    const int32_t length = MetaString_Length(tree, string);
    if (length <= 0)
        return tova_handle_nil;
    // The characters are copied while the string is locked, and the lock is given back before the
    // result is looked at, so a failed allocation leaves nothing locked.
    const TFixedString made = FixedString_NewSS(MetaString_Lock(tree, string), length);
    MetaString_Unlock(tree, string);
    return made;
}

// The style reference is needed only for the append and is released whether or not that worked.
// The layout is recorded at the element only after success; without that record EndElement would
// not close the box and child elements would find no parent.
bool AppendBox(TPageMaker* self, tova_pix element, tova_pix parent, uint32_t link_state, tova_pix* out_layout)
{
    TElementStyleRef style = 0;
    if (!BuildStyle(self, element, link_state, &style))
        return false;
    *out_layout = tova_pix_nil;
    const bool ok = TPageEditor_AppendElementBox(Editor(self), parent, nullptr, element, &style, out_layout);
    TElementStyleRef_Release(&style, HTML(self)->fStore);
    if (ok)
        SetEditorElement(Tree(self), element, *out_layout);
    return ok;
}

// The anchor's box and its link, followed like a page's "a" element; an
// anchor without URL is left out (its text goes into its parent).
bool StartAnchor(TPageMaker* self, tova_pix element, tova_pix parent, tova_pix* out_layout)
{
    TPageOutline* tree = Tree(self);
    TMetaAnchorData data{};
    MetaDoc_ReadData(tree, element, &data, sizeof(data));
    *out_layout = parent;
    // The result is already the parent's layout at this point, so returning here makes the
    // anchor's text continue in the parent. No layout is recorded, and EndElement then has no box
    // to close.
    if (MetaString_Length(tree, data.fString) <= 0)
        return true;
    const TFixedString url = FixedStringOf(tree, data.fString);
    if (!url)
        return false;
    const TMetaPageMakerClass* cls = ClassOf(self);
    // The visited test is optional. While the class leaves it null, each link counts as unvisited.
    const bool visited = cls->fLinkVisited && cls->fLinkVisited(HTML(self), url);
    TPageEditor* editor = Editor(self);
    TPageDepot* depot = Depot(self);
    tova_pix layout = tova_pix_nil;
    bool ok = AppendBox(self, element, parent, visited ? kVisitedState : kLinkState, &layout);
    // Without a depot, or when no target could be had, the box stays as styled text with no link
    // behind it, and that is no failure.
    const tova_pix target = ok && depot && layout ? TPageEditor_ElementEventTarget(editor, layout, element) : tova_pix_nil;
    if (target != tova_pix_nil) {
        ok = TPageDepot_SetAnchor(depot, target, url, tova_handle_nil) != tova_pix_nil;
        TPageEventTarget record = TPageDepot_ReadEventTarget(depot, target);
        // The bits are added to those already in the record. Exactly one of the two link bits is
        // added here, and TakesLinkStyle reads them later to pick the state when the anchor is
        // styled again.
        record.fFlag |= TOVA_EVENTTARGET_FOCUSABLE | (visited ? TOVA_EVENTTARGET_VISITED : TOVA_EVENTTARGET_LINK);
        TPageDepot_WriteEventTarget(depot, target, record);
        TPageEditor_EditAs<TEditorElement>(editor, layout, [&](TEditorElement* el) {
            el->fElementFlag |= visited ? TOVA_EDITOR_ELEM_FLAG_VISITED : TOVA_EDITOR_ELEM_FLAG_UNVISITED;
        });
        TPageDepot_AddAcceptEvents(depot, target, kFocusEvents, 0);
    }
    // Gives back the reference FixedStringOf made. Every path after the null check comes through
    // here, the failed ones too.
    TFixedString_AddRefCount(url, -1);
    // If no box was made, the result stays the parent's layout.
    if (layout)
        *out_layout = layout;
    return ok;
}

// Carried through the editor's untyped user pointer to LoadFrameContent. It sits on StartFrame's
// stack, so the callback has to run before the append call returns.
struct FrameContent {
    TPageMaker* fMaker;
    tova_pix fElement;
};

// The item's content as the frame's page, under the feed page's address. The
// markup is a third party's: the frame's pane runs none of its scripts,
// which would otherwise act as the feed page.
tova_bool LoadFrameContent(TPageEditor*, tova_pix record, void* user)
{
    const auto* content = static_cast<const FrameContent*>(user);
    TPageMaker* self = content->fMaker;
    TPageDepot* depot = Depot(self);
    TBrowserPane* pane = TPageDepot_ReadFrame(depot, record).fFramePane;
    const auto* page = static_cast<const TBrowserPane*>(self->fPane);
    // With no pane to fill, or no page to take the address from, the frame is left without content
    // and the layout goes on.
    if (!pane || !page)
        return tova_true;
    // Set before the load, so that it already holds when the markup is read.
    pane->fScriptsOff = tova_true;
    TPageOutline* tree = Tree(self);
    TMetaIFrameData data{};
    MetaDoc_ReadData(tree, content->fElement, &data, sizeof(data));
    const int32_t length = MetaString_Length(tree, data.fString);
    // The text is copied under the lock, so the load below works on its own copy and the outline's
    // string is not held locked while another pane loads.
    const TString text = String_NewSS(MetaString_Lock(tree, data.fString), length);
    MetaString_Unlock(tree, data.fString);
    if (!text)
        return tova_false;
    const tova_bool loaded =
        TBrowserPane_LoadString(pane, TFixedString{TBrowserPane_DocURL(page)}, data.fMIMEType,
                                text, TPageDepot_DocumentCharset(depot, 1), kFrameContentFlags);
    tova_std_vhandle_free(text);
    // The written content is ended only after a load that worked; the text copy above is freed in
    // both cases.
    if (loaded)
        TContent_EndWrite(TBrowserPane_NextContent(pane));
    return loaded ? tova_true : tova_false;
}

// The item's content in an inline frame of its own; nothing for an empty content.
bool StartFrame(TPageMaker* self, tova_pix element, tova_pix parent)
{
    TPageOutline* tree = Tree(self);
    TMetaIFrameData data{};
    MetaDoc_ReadData(tree, element, &data, sizeof(data));
    TPageDepot* depot = Depot(self);
    if (MetaString_Length(tree, data.fString) <= 0 || !depot)
        return true;
    // The frame item is kept in the element's data. If the document is walked again after a Reset,
    // the item made the first time is used again and no second one is chained.
    if (data.fFrame == tova_pix_nil) {
        data.fFrame = TPageDepot_NewFrameItem(depot, element);
        if (data.fFrame == tova_pix_nil)
            return false;
        TPageDepot_ChainFrameItem(depot, tova_pix_nil, tova_pix_nil, data.fFrame);
        TPageFrame record = TPageDepot_ReadFrame(depot, data.fFrame);
        record.fFrameFlag |= TOVA_PAGEFRAME_FLAG_IFRAME;
        TPageDepot_WriteFrame(depot, data.fFrame, record);
        // Written back only when the item is new, and before the style and the box are made, so a
        // failure further down does not lose the item.
        MetaDoc_WriteData(tree, element, &data, sizeof(data));
    }
    TElementStyleRef style = 0;
    if (!BuildStyle(self, element, 0, &style))
        return false;
    TPageEditor* editor = Editor(self);
    FrameContent content{self, element};
    tova_pix layout = tova_pix_nil;
    const bool ok = TPageEditor_AppendInlineFrameWith(editor, parent, &style, data.fFrame, LoadFrameContent, &content,
                                                      &layout);
    TElementStyleRef_Release(&style, HTML(self)->fStore);
    // The binding needs the layout item the append has just returned, so it comes last and only
    // after success.
    if (ok)
        TPageEditor_BindFrameTarget(editor, element, layout, data.fFrame);
    return ok;
}

// Whatever this leaves in fCurrentElement receives the text that follows. An element whose parent
// has no box is left out: the current element becomes nil and AppendText then drops its text
// without failing the page.
bool StartElement(TPageMaker* self, tova_pix element, int32_t kind)
{
    const tova_pix parent = ParentLayout(self, element);
    if (parent == tova_pix_nil) {
        self->fCurrentElement = parent;
        return true;
    }
    tova_pix layout = tova_pix_nil;
    bool ok = true;
    if (kind == TOVA_META_ANCHOR) {
        ok = StartAnchor(self, element, parent, &layout);
    } else if (kind == TOVA_META_IFRAME) {
        // A frame holds no text of this page's.
        ok = StartFrame(self, element, parent);
        layout = parent;
    } else {
        ok = AppendBox(self, element, parent, 0, &layout);
    }
    self->fCurrentElement = layout;
    return ok;
}

// Steps back to the parent's box. For a text, an anchor and a second text in one block, the
// anchor's box is current only for its own text; ending it makes the block current again, so the
// second text lands after the link. Frames are not closed here, as they were not opened as element
// boxes.
bool EndElement(TPageMaker* self, tova_pix element, int32_t kind)
{
    const tova_pix layout = EditorElementOf(Tree(self), element);
    if (kind != TOVA_META_IFRAME && layout != tova_pix_nil && !TPageEditor_CloseElementBox(Editor(self), nullptr, layout))
        return false;
    self->fCurrentElement = ParentLayout(self, element);
    return true;
}

bool AppendText(TPageMaker* self, tova_pix item)
{
    if (self->fCurrentElement == tova_pix_nil)
        return true;
    TPageOutline* tree = Tree(self);
    // The layout text refers to a range in the outline's text by offset and length. An item
    // without a range or with an empty one makes no box and counts as done.
    int32_t offset = 0, length = 0;
    if (!TPageOutline_TextRange(tree, item, &offset, &length) || length <= 0)
        return true;
    TPageEditor* editor = Editor(self);
    // The no-break-space bit is tested first, so an item with both bits set is appended by the
    // first variant.
    const uint32_t variant = TPageOutline_ItemVariant(tree, item);
    tova_pix text = tova_pix_nil;
    const tova_bool made =
        variant & TOVA_OUTLINE_VARIANT_NBSP
            ? TPageEditor_AppendTextNodeBoxVariant1(editor, self->fCurrentElement, nullptr, offset, length, &text)
        : variant & TOVA_OUTLINE_VARIANT_SHY
            ? TPageEditor_AppendTextNodeBoxVariant2(editor, self->fCurrentElement, nullptr, offset, length, &text)
            : TPageEditor_AppendTextNodeBox(editor, self->fCurrentElement, nullptr, offset, length, &text);
    if (!made)
        return false;
    // The text item's own word keeps its layout text.
    const uint32_t word = text;
    // Copies the four bytes of the layout item into the text item's slot at offset
    // TOVA_OUTLINE_SIZE_TEXT, so the slot must have room for them behind that offset.
    TVarBag_CopyIn(&tree->fTree.fBag, item, TOVA_OUTLINE_SIZE_TEXT, int32_t(sizeof(word)), &word);
    return true;
}

// A new anchor takes the style of the page's links; a laid-out one only
// while its link is there, in the link's state now.
bool TakesLinkStyle(TPageMaker* self, tova_pix layout_item, TStyleWriter* writer)
{
    if (layout_item == tova_pix_nil)
        return true;
    TPageDepot* depot = Depot(self);
    const tova_pix target = depot ? TPageEditor_FindElementEventTarget(Editor(self), layout_item) : tova_pix_nil;
    // No depot or no target leaves the flags at 0, which the next test treats as a link that is
    // gone; the anchor then keeps its weight but takes no link colour.
    const uint32_t flags = target ? TPageDepot_ReadEventTarget(depot, target).fFlag : 0;
    if (!(flags & (TOVA_EVENTTARGET_LINK | TOVA_EVENTTARGET_VISITED)))
        return false;
    // Replaces the state the writer came with. If both bits are set, visited wins.
    writer->fUser = (flags & TOVA_EVENTTARGET_VISITED) ? kVisitedState : kLinkState;
    return true;
}

// The style the page's sheets give an HTML "a" element in the writer's link
// state (its link colours among them): matched on an "a" element of our own
// that lives only for the match. -6 without memory, another error when
// there is nothing to match against.
int32_t LinkStyle(TPageMaker* self, TStyleWriter* writer)
{
    TPageOutline* tree = Tree(self);
    const THTMLElementInfo* a = HTMLElement_Find("a", 1);
    // The probe is made with no parent, so it does not become part of the document. An element
    // table without "a" ends in the same error as lack of memory.
    const tova_pix probe = a ? TPageOutline_NewHTMLElement(tree, a, "a", 1, tova_pix_nil, -1) : tova_pix_nil;
    if (probe == tova_pix_nil)
        return TOVA_E_NOMEM;
    uint32_t match = 0;
    const int32_t matched = THTMLPageMaker_ElementStyleMatch(HTML(self), probe, &match);
    // Deleted before the result of the match is examined, so neither error return below leaves the
    // probe in the outline.
    TPageOutline_DeleteItem(tree, probe);
    TPageDepot* depot = Depot(self);
    if (matched != TOVA_E_OK)
        return matched;
    // The style hook answers this error with plain blue, while lack of memory makes it fail.
    if (match == 0 || depot == nullptr)
        return TOVA_E_NOTFOUND;
    TPageDepot_ApplyPageStyles(depot, writer, tova_pix(match), -1);
    return TOVA_E_OK;
}

// The kinds that get a box or a frame. Progress skips elements of other kinds together with their
// children, so a new visible kind has to be added here and also needs a case in
// MetaPageMaker_StyleHook, or its box is left without style.
bool Laid(int32_t kind)
{
    return kind == TOVA_META_ITEM || kind == TOVA_META_HEADER || kind == TOVA_META_BODY || kind == TOVA_META_FOOTER ||
           kind == TOVA_META_BLOCK || kind == TOVA_META_ANCHOR || kind == TOVA_META_IFRAME;
}

// ---- Class procedures ---------------------------------------------------------------------------

void Reset(TPageMaker* self)
{
    // Forgets the current box and sets the walk back to the document root, about to enter it.
    // Start relies on this for a fresh walk; without an outline only the current box is cleared.
    self->fCurrentElement = tova_pix_nil;
    if (TPageOutline* tree = Tree(self))
        TTreeTraverse_Initialize(&self->fTraverse, TPageOutline_Root(tree), TOVA_DOWN);
}

tova_bool Start(TPageMaker* self)
{
    TPageOutline* tree = Tree(self);
    TPageEditor* editor = Editor(self);
    if (!tree || !editor || !HTML(self)->fStore)
        return tova_false;
    // Cleared first, because Progress returns at once while kFinished from an earlier run is still
    // set.
    self->fFlags = 0;
    Reset(self);
    // The page is laid out in the mode the transformer gave the document,
    // with styles of its own in place of the default sheet.
    TPageEditor_SetLayoutModeA(editor, (tree->fFlag & TOVA_OUTLINE_QUIRKSMODE) ? tova_true : tova_false);
    // The two modes follow separate bits, so a document with neither bit set turns both off.
    TPageEditor_SetLayoutModeB(editor, (tree->fFlag & TOVA_OUTLINE_STANDARDSMODE) ? tova_true : tova_false);
    TPageDepot* depot = Depot(self);
    if (depot && !TPageDepot_LeaveOutDefaultSheet(depot))
        return tova_false;
    // Events and queries that come while the feed still arrives, before the
    // page's root box, find the element root as on any page.
    return THTMLPageMaker_MakeElementRoot(HTML(self));
}

// Only marks the run as over: the next Progress call returns its result without laying out more
// and without passing through Finish.
void Stop(TPageMaker* self) { self->fFlags |= kFinished; }

// Runs once the walk has ended, after a failed walk too. A failed format adds kFailed, which
// Progress reads afterwards to return 3 instead of 1.
void Finish(TPageMaker* self)
{
    TPageEditor* editor = Editor(self);
    TPageEditor_FinishPage(editor);
    if (!TPageEditor_FormatAll(editor))
        self->fFlags |= kFailed;
}

// Lays out as much of the outline as has arrived and as the time slice allows, and goes on from
// fTraverse at the next call. It returns 1 when the page is complete, 3 on failure,
// TOVA_PAGEMAKER_CAUGHT_UP when all items read so far are laid out, and 0 when the slice ran out
// first.
int32_t Progress(TPageMaker* self)
{
    if (self->fFlags & kFinished)
        return (self->fFlags & kFailed) ? 3 : 1;
    TPageOutline* tree = Tree(self);
    const TOutlineReadStep step = TPageOutline_BeginReadStep(tree, HTML(self)->fTimeSlice);
    const tova_pix root = step.fRoot;
    // What is appended marks its context dirty, so that the page formats as it grows.
    TPageEditor* editor = Editor(self);
    editor->fEditorFlag |= TOVA_EDITOR_MARKDIRTYONAPPEND;
    while (!TTreeTraverse_IsDone(&self->fTraverse, step.fLimit, step.fLimitDirection)) {
        tova_pix at = tova_pix_nil;
        int32_t direction = TOVA_DOWN;
        (void)TTreeTraverse_Next(&self->fTraverse, &tree->fTree, &at, &direction);
        // Elements are met twice, going down on entry and again on leaving. For a root holding one
        // block with a text, the calls are MakePageFrame, StartElement, AppendText, EndElement,
        // and leaving the root then finishes the page.
        const bool entering = direction == TOVA_DOWN;
        bool ok = true;
        // The root is tested before the kinds, since entering it makes the page box that all
        // top-level elements are put into.
        if (at == root) {
            ok = entering ? MakePageFrame(self) : true;
        } else if (TPageOutline_ItemTypeID(tree, at) == TOVA_OUTLINE_TYPEID_TEXT) {
            ok = !entering || AppendText(self, at);
        } else if (const int32_t kind = MetaDoc_Kind(tree, at); Laid(kind)) {
            ok = entering ? StartElement(self, at, kind) : EndElement(self, at, kind);
        } else if (entering && TPageOutline_ItemTypeID(tree, at) == TOVA_OUTLINE_TYPEID_ELEMENT) {
            // Data elements and elements of other languages are collected, never shown.
            TTreeTraverse_SkipChildren(&self->fTraverse);
        }
        // Both bits are set, so the code after the loop still runs Finish on what was laid out and
        // then returns 3.
        if (!ok) {
            self->fFlags |= kFinished | kFailed;
            break;
        }
        // The root is left only after everything below it, so this is the one sign that the
        // document is complete. Reaching the step's limit merely ends the loop for now.
        if (at == root && !entering) {
            self->fFlags |= kFinished;
            break;
        }
        // Tested after an item is handled, so a call with items waiting moves on by at least one,
        // however short the slice.
        if (TOutlineReadStep_SliceSpent(&step))
            break;
    }
    // Each way out of the loop passes here, so the mark does not stay set between calls or during
    // Finish.
    editor->fEditorFlag &= ~uint32_t(TOVA_EDITOR_MARKDIRTYONAPPEND);
    if (!(self->fFlags & kFinished))
        return (self->fFlags & kFailed)                                       ? 3
               : TTreeTraverse_IsDone(&self->fTraverse, step.fLimit, step.fLimitDirection) ? TOVA_PAGEMAKER_CAUGHT_UP
                                                                                           : 0;
    Finish(self);
    return (self->fFlags & kFailed) ? 3 : 1;
}

}  // namespace

// Called by BuildStyle for a new element with a nil layout item, and able to style one already
// laid out when given its item. Only anchors depend on the difference. False means lack of memory.
tova_bool MetaPageMaker_StyleHook(TPageMaker* self, tova_pix layout_item, tova_pix element, TStyleWriter* writer)
{
    TPageOutline* tree = Tree(self);
    const int32_t kind = MetaDoc_Kind(tree, element);
    switch (kind) {
    case TOVA_META_ITEM: {
        TMetaItemData data{};
        MetaDoc_ReadData(tree, element, &data, sizeof(data));
        // A hidden item gets this one property and leaves before Block and the borders are
        // written.
        if (data.fKind == TOVA_META_ITEM_HIDDEN) {
            Enum(writer, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_NONE);
            return tova_true;
        }
        // Heads are centred and entries are set in by 8 pixels at the top and left. Other visible
        // items get only the white, bordered block that all three share.
        if (data.fKind == TOVA_META_ITEM_HEAD)
            Enum(writer, TOVA_STYLE_NAME_TEXT_ALIGN, TOVA_STYLE_ENUM_CENTER);
        else if (data.fKind == TOVA_META_ITEM_ENTRY) {
            Px(writer, TOVA_STYLE_NAME_MARGIN_TOP, 8);
            Px(writer, TOVA_STYLE_NAME_MARGIN_LEFT, 8);
        }
        Block(writer);
        Borders(writer, true);
        Color(writer, TOVA_STYLE_NAME_BACKGROUND_COLOR, kWhite);
        return tova_true;
    }
    case TOVA_META_HEADER:
    case TOVA_META_BLOCK:
        Block(writer);
        return tova_true;
    case TOVA_META_BODY:
        Block(writer);
        Borders(writer, false);
        return tova_true;
    case TOVA_META_FOOTER:
        Block(writer);
        Keyword(writer, TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_ENUM_SMALLER);
        Enum(writer, TOVA_STYLE_NAME_TEXT_ALIGN, TOVA_STYLE_ENUM_RIGHT);
        return tova_true;
    case TOVA_META_ANCHOR:
        if (TakesLinkStyle(self, layout_item, writer)) {
            const int32_t taken = LinkStyle(self, writer);
            // Only lack of memory fails the style. Any other error means the page's sheets offered
            // nothing to apply, and the link is blue instead.
            if (taken == TOVA_E_NOMEM)
                return tova_false;
            if (taken != TOVA_E_OK)
                Color(writer, TOVA_STYLE_NAME_COLOR, kBlue);
        }
        Enum(writer, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE);
        Enum(writer, TOVA_STYLE_NAME_FONT_WEIGHT, E("800"));
        return tova_true;
    case TOVA_META_IFRAME:
        Block(writer);
        // The frame takes the full width and half the height, both as percentages.
        TStyleWriter_SetInteger(writer, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, 100);
        TStyleWriter_SetInteger(writer, TOVA_STYLE_NAME_HEIGHT, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, 50);
        return tova_true;
    // Other kinds pass with nothing written, which is no failure.
    default:
        return tova_true;
    }
}

// The base fills in its procedures first, so that the ones set afterwards stand. The visited test
// starts out null; a class that wants visited links sets it after this call.
void MetaPageMaker_Initialize(TMetaPageMakerClass* cls)
{
    PageMaker_Initialize(&cls->fBase);
    cls->fBase.fReset = Reset;
    cls->fBase.fStart = Start;
    cls->fBase.fProgress = Progress;
    cls->fBase.fStop = Stop;
    cls->fStyleHook = MetaPageMaker_StyleHook;
    cls->fLinkVisited = nullptr;
}

// The kind keeps a pointer into the class and no copy, so the class has to outlive it. The class
// must already be filled in by MetaPageMaker_Initialize before a maker of this kind runs.
void MetaPageMakerKind_Init(TPageMakerKind* kind, const TMetaPageMakerClass* cls)
{
    kind->fStartProc = THTMLPageMaker_StartForDocument;
    kind->fItemSizeProc = MetaDoc_ItemDataSize;
    kind->fClass = &cls->fBase;
}
