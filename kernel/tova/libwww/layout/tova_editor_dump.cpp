// Layout: the layout tree as text, one item a line.
#include "tova/libwww/layout/tova_editor_dump.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

// Deeper items are written at this indent: the text stays readable and the
// walk's depth stays bounded by the tree's, never by the indent.
constexpr int32_t kMostIndent = 40;

struct DumpText {
    char* fOut;
    int32_t fSize;
    int32_t fLength;  // of the whole text, written or not
};

void Append(DumpText* text, const char* format, ...)
{
    char piece[160];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(piece, sizeof(piece), format, args);
    va_end(args);
    if (n <= 0)
        return;
    const int32_t length = n < int(sizeof(piece)) ? int32_t(n) : int32_t(sizeof(piece)) - 1;
    for (int32_t i = 0; i < length; ++i, ++text->fLength)
        if (text->fLength < text->fSize - 1)
            text->fOut[text->fLength] = piece[i];
}

// What an element's line says of its boxes: their union, or -2 while one
// of them is not placed (another failure shows as empty).
struct Bounds {
    TRect fRect;
    int32_t fResult;
};

// The bounds of every item under `item`, in the order the dump writes them,
// each element's from those of what it holds: asking each element for its
// subtree's bounds anew is cubic in the depth of a nest. The walk gives up
// with the first failure of an item in document order, as that does.
Bounds Measure(TPageEditor* editor, tova_pix item, Bounds* table, int32_t* io_index)
{
    Bounds* own = &table[(*io_index)++];
    TPageEditorBoundsCollector c;
    TPageEditor_InitBoundsCollector(&c);
    const tova_pix stands = TPageEditor_FocusTargetItem(editor, item);
    Bounds b{TRect{}, TPageEditor_CollectItemBounds(editor, stands, &c, tova_true)};
    b.fRect = c.fRect;
    const bool passed = TPageEditor_BoundsPassChildren(editor, stands) != tova_false;
    for (tova_pix child = TTree_FirstChild(&editor->fTree, item); child; child = TTree_Next(&editor->fTree, child)) {
        const Bounds held = Measure(editor, child, table, io_index);
        if (passed || b.fResult != 0)
            continue;
        if (held.fResult != 0)
            b.fResult = held.fResult;
        else if (!TRect_IsEmpty(&held.fRect) && TRect_IsEmpty(&b.fRect))
            b.fRect = held.fRect;
        else if (!TRect_IsEmpty(&held.fRect))
            TRect_BoundRect(&b.fRect, &held.fRect, &b.fRect);
    }
    *own = b;
    return b;
}

int32_t CountItems(TPageEditor* editor, tova_pix item)
{
    int32_t count = 1;
    for (tova_pix child = TTree_FirstChild(&editor->fTree, item); child; child = TTree_Next(&editor->fTree, child))
        count += CountItems(editor, child);
    return count;
}

void AppendElement(DumpText* text, TPageEditor* editor, TPageOutline* outline, tova_pix item, const Bounds* measured)
{
    const tova_pix doc = TPageEditor_CopyOf<TEditorElement>(editor, item).fDocNode;
    const char* name = nullptr;
    int32_t name_length = 0;
    if (outline && doc && TPageOutline_ItemTypeID(outline, doc) == TOVA_OUTLINE_TYPEID_ELEMENT &&
        HTMLElement_TokenName(TPageOutline_HTMLToken(outline, doc), &name, &name_length) && name)
        Append(text, " <%.*s>", int(name_length), name);
    Bounds b{};
    if (measured) {
        b = *measured;
    } else {
        // Without room for the table each element is asked on its own.
        int32_t first_x = 0, top_line = 0;
        const int32_t placed = TPageEditor_ElementBoundsRect(editor, item, &b.fRect, &first_x, &top_line, tova_true);
        b.fResult = placed == 1 ? 0 : placed;
    }
    if (b.fResult == -2)
        Append(text, " unplaced");
    else if (b.fResult != 0 || (b.fRect.fWidth <= 0 && b.fRect.fHeight <= 0))
        Append(text, " empty");
    else
        Append(text, " %d,%d %dx%d", int(b.fRect.fX), int(b.fRect.fY), int(b.fRect.fWidth), int(b.fRect.fHeight));
}

void DumpItem(DumpText* text, TPageEditor* editor, TPageOutline* outline, tova_pix item, int32_t depth,
              const Bounds* table, int32_t* io_index)
{
    const Bounds* measured = table ? &table[(*io_index)++] : nullptr;
    const TEditorItemType* type = TPageEditor_ItemType(editor, item);
    Append(text, "%*s%s", int(2 * (depth < kMostIndent ? depth : kMostIndent)), "",
           type && type->fName ? type->fName : "?");
    if (TPageEditor_ItemTypeID(editor, item) == TOVA_EDITOR_TYPEID_ELEMENT)
        AppendElement(text, editor, outline, item, measured);
    Append(text, "\n");
    for (tova_pix child = TTree_FirstChild(&editor->fTree, item); child; child = TTree_Next(&editor->fTree, child))
        DumpItem(text, editor, outline, child, depth + 1, table, io_index);
}

}  // namespace

int32_t TPageEditor_DumpLayout(TPageEditor* editor, TPageOutline* outline, char* out, int32_t size)
{
    DumpText text{out, out ? size : 0, 0};
    if (editor) {
        const tova_pix root = TTree_Root(&editor->fTree);
        const tova_pix first = root ? TTree_FirstChild(&editor->fTree, root) : tova_pix_nil;
        int64_t count = 0;
        for (tova_pix item = first; item; item = TTree_Next(&editor->fTree, item))
            count += CountItems(editor, item);
        auto* table = count > 0 && count < INT32_MAX / int32_t(sizeof(Bounds))
                          ? static_cast<Bounds*>(tova_std_memory_alloc(int32_t(count * int64_t(sizeof(Bounds)))))
                          : nullptr;
        int32_t measured = 0, written = 0;
        for (tova_pix item = first; table && item; item = TTree_Next(&editor->fTree, item))
            (void)Measure(editor, item, table, &measured);
        for (tova_pix item = first; item; item = TTree_Next(&editor->fTree, item))
            DumpItem(&text, editor, outline, item, 0, table, &written);
        if (table)
            tova_std_memory_free(table);
    }
    if (text.fSize > 0)
        text.fOut[text.fLength < text.fSize ? text.fLength : text.fSize - 1] = '\0';
    return text.fLength;
}
