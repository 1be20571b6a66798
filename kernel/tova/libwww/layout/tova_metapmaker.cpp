// Meta page maker: the boxes and texts of a meta document.
#include "tova/libwww/layout/tova_metapmaker.h"

#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_htmlpmaker_stylewrite.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_metadoc.h"
#include "tova/libwww/netdoc/tova_outline_item.h"

namespace {

using namespace htmlstyle;

enum : uint32_t { kFinished = 0x1, kFailed = 0x2 };
// The pane's scrolling mode a page frame starts from.
constexpr int32_t kScrollingAuto = 159;
constexpr uint32_t kSilver = 0xC0C0C0, kWhite = 0xFFFFFF, kBlack = 0x000000, kBlue = 0x0000FF;

// The pane's instance is an HTML page maker's: its editor and style store serve here too.
THTMLPageMaker* HTML(TPageMaker* self) { return HTMLPageMaker_From(self); }
TPageOutline* Tree(TPageMaker* self) { return THTMLPageMaker_Outline(HTML(self)); }
TPageEditor* Editor(TPageMaker* self) { return THTMLPageMaker_Editor(HTML(self)); }
const TMetaPageMakerClass* ClassOf(TPageMaker* self) { return reinterpret_cast<const TMetaPageMakerClass*>(self->fClass); }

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

tova_pix EditorElementOf(TPageOutline* tree, tova_pix element)
{
    if (element == tova_pix_nil || TPageOutline_ItemTypeID(tree, element) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return tova_pix_nil;
    return TPageOutline_CopyItem(tree, element).uElement.fEditorElement;
}

void SetEditorElement(TPageOutline* tree, tova_pix element, tova_pix layout)
{
    auto* data = static_cast<TOutlineItem*>(TTree_LockItem(&tree->fTree, element));
    data->uElement.fEditorElement = layout;
    TTree_UnlockItem(&tree->fTree, element);
}

// The style the class's hook gives the element; false without memory.
bool BuildStyle(TPageMaker* self, tova_pix element, TElementStyleRef* out_style)
{
    *out_style = 0;
    TElementStyleStore* store = HTML(self)->fStore;
    TStyleWriter writer;
    const TElementStyleRef none = 0;
    if (!store || !TStyleWriter_Begin(&writer, store, out_style, &none, TOVA_STYLE_ORIGIN_CODE))
        return false;
    const TMetaPageMakerClass* cls = ClassOf(self);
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
    if (ok && (ok = TStyleWriter_Begin(&writer, store, &inner, &none, TOVA_STYLE_ORIGIN_CODE))) {
        Block(&writer);
        Px(&writer, TOVA_STYLE_NAME_MARGIN_LEFT, margin_width);
        Px(&writer, TOVA_STYLE_NAME_MARGIN_RIGHT, margin_width);
        Px(&writer, TOVA_STYLE_NAME_MARGIN_TOP, margin_height);
        Px(&writer, TOVA_STYLE_NAME_MARGIN_BOTTOM, margin_height);
        ok = TStyleWriter_End(&writer);
    }
    tova_pix body = tova_pix_nil;
    editor->fEditorFlag |= TOVA_EDITOR_MARKDIRTYONAPPEND;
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
    return editor->fElementRoot ? TTree_LastChild(&editor->fTree, editor->fElementRoot) : tova_pix_nil;
}

tova_pix ParentLayout(TPageMaker* self, tova_pix element)
{
    TPageOutline* tree = Tree(self);
    const tova_pix parent = TTree_Parent(&tree->fTree, element);
    return parent == TPageOutline_Root(tree) ? PageBox(self) : EditorElementOf(tree, parent);
}

bool StartElement(TPageMaker* self, tova_pix element, int32_t kind)
{
    const tova_pix parent = ParentLayout(self, element);
    if (kind == TOVA_META_IFRAME || parent == tova_pix_nil) {
        // An item's content is not shown in a frame of this page: a feed's
        // markup would run with the page's own address.
        self->fCurrentElement = parent;
        return true;
    }
    TElementStyleRef style = 0;
    if (!BuildStyle(self, element, &style))
        return false;
    TPageEditor* editor = Editor(self);
    editor->fEditorFlag |= TOVA_EDITOR_MARKDIRTYONAPPEND;
    tova_pix layout = tova_pix_nil;
    const bool ok = TPageEditor_AppendElementBox(editor, parent, nullptr, element, &style, &layout);
    TElementStyleRef_Release(&style, HTML(self)->fStore);
    if (!ok)
        return false;
    SetEditorElement(Tree(self), element, layout);
    self->fCurrentElement = layout;
    return true;
}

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
    int32_t offset = 0, length = 0;
    if (!TPageOutline_TextRange(tree, item, &offset, &length) || length <= 0)
        return true;
    TPageEditor* editor = Editor(self);
    editor->fEditorFlag |= TOVA_EDITOR_MARKDIRTYONAPPEND;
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
    TVarBag_CopyIn(&tree->fTree.fBag, item, TOVA_OUTLINE_SIZE_TEXT, int32_t(sizeof(word)), &word);
    return true;
}

bool Laid(int32_t kind)
{
    return kind == TOVA_META_ITEM || kind == TOVA_META_HEADER || kind == TOVA_META_BODY || kind == TOVA_META_FOOTER ||
           kind == TOVA_META_BLOCK || kind == TOVA_META_ANCHOR || kind == TOVA_META_IFRAME;
}

// ---- Class procedures ---------------------------------------------------------------------------

void Reset(TPageMaker* self)
{
    self->fCurrentElement = tova_pix_nil;
    if (TPageOutline* tree = Tree(self))
        TTreeTraverse_Initialize(&self->fTraverse, TPageOutline_Root(tree), TOVA_DOWN);
}

tova_bool Start(TPageMaker* self)
{
    if (!Tree(self) || !Editor(self) || !HTML(self)->fStore)
        return tova_false;
    self->fFlags = 0;
    Reset(self);
    return tova_true;
}

void Stop(TPageMaker* self) { self->fFlags |= kFinished; }

void Finish(TPageMaker* self)
{
    TPageEditor* editor = Editor(self);
    TPageEditor_FinishPage(editor);
    if (!TPageEditor_FormatAll(editor))
        self->fFlags |= kFailed;
}

int32_t Progress(TPageMaker* self)
{
    if (self->fFlags & kFinished)
        return (self->fFlags & kFailed) ? 3 : 1;
    TPageOutline* tree = Tree(self);
    const int32_t* slice_pref = HTML(self)->fTimeSlice;
    const int32_t slice = slice_pref ? *slice_pref : -1;
    const uint32_t started = tovaGetTickCountPeer();
    tova_pix limit = tova_pix_nil;
    int32_t limit_direction = TOVA_DOWN;
    TPageOutline_LastReadable(tree, &limit, &limit_direction);
    const tova_pix root = TPageOutline_Root(tree);
    while (!TTreeTraverse_IsDone(&self->fTraverse, limit, limit_direction)) {
        tova_pix at = tova_pix_nil;
        int32_t direction = TOVA_DOWN;
        (void)TTreeTraverse_Next(&self->fTraverse, &tree->fTree, &at, &direction);
        const bool entering = direction == TOVA_DOWN;
        bool ok = true;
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
        if (!ok) {
            self->fFlags |= kFinished | kFailed;
            break;
        }
        if (at == root && !entering) {
            self->fFlags |= kFinished;
            break;
        }
        if (slice >= 0 && int32_t(tovaGetTickCountPeer() - started) >= slice)
            break;
    }
    if (!(self->fFlags & kFinished))
        return (self->fFlags & kFailed) ? 3 : 0;
    Finish(self);
    return (self->fFlags & kFailed) ? 3 : 1;
}

}  // namespace

tova_bool MetaPageMaker_StyleHook(TPageMaker* self, tova_pix, tova_pix element, TStyleWriter* writer)
{
    TPageOutline* tree = Tree(self);
    const int32_t kind = MetaDoc_Kind(tree, element);
    switch (kind) {
    case TOVA_META_ITEM: {
        TMetaItemData data{};
        MetaDoc_ReadData(tree, element, &data, sizeof(data));
        if (data.fKind == TOVA_META_ITEM_HIDDEN) {
            Enum(writer, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_NONE);
            return tova_true;
        }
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
        Color(writer, TOVA_STYLE_NAME_COLOR, kBlue);
        Enum(writer, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE);
        Enum(writer, TOVA_STYLE_NAME_FONT_WEIGHT, E("800"));
        return tova_true;
    case TOVA_META_IFRAME:
        Block(writer);
        TStyleWriter_SetInteger(writer, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, 100);
        TStyleWriter_SetInteger(writer, TOVA_STYLE_NAME_HEIGHT, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, 50);
        return tova_true;
    default:
        return tova_true;
    }
}

void MetaPageMaker_Initialize(TMetaPageMakerClass* cls)
{
    PageMaker_Initialize(&cls->fBase);
    cls->fBase.fReset = Reset;
    cls->fBase.fStart = Start;
    cls->fBase.fProgress = Progress;
    cls->fBase.fStop = Stop;
    cls->fStyleHook = MetaPageMaker_StyleHook;
}

void MetaPageMakerKind_Init(TPageMakerKind* kind, const TMetaPageMakerClass* cls)
{
    kind->fStartProc = THTMLPageMaker_StartForDocument;
    kind->fItemSizeProc = MetaDoc_ItemDataSize;
    kind->fClass = &cls->fBase;
}
