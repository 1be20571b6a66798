// Layout: the layout tree as text, one item a line.
#include "tova/libwww/layout/tova_editor_dump.h"

#include <cstdarg>
#include <cstdio>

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

void AppendElement(DumpText* text, TPageEditor* editor, TPageOutline* outline, tova_pix item)
{
    const tova_pix doc = TPageEditor_CopyOf<TEditorElement>(editor, item).fDocNode;
    const char* name = nullptr;
    int32_t name_length = 0;
    if (outline && doc && TPageOutline_ItemTypeID(outline, doc) == TOVA_OUTLINE_TYPEID_ELEMENT &&
        HTMLElement_TokenName(TPageOutline_HTMLToken(outline, doc), &name, &name_length) && name)
        Append(text, " <%.*s>", int(name_length), name);
    TRect rect{};
    int32_t first_x = 0, top_line = 0;
    const int32_t placed = TPageEditor_ElementBoundsRect(editor, item, &rect, &first_x, &top_line, tova_true);
    if (placed == -2)
        Append(text, " unplaced");
    else if (rect.fWidth <= 0 && rect.fHeight <= 0)
        Append(text, " empty");
    else
        Append(text, " %d,%d %dx%d", int(rect.fX), int(rect.fY), int(rect.fWidth), int(rect.fHeight));
}

void DumpItem(DumpText* text, TPageEditor* editor, TPageOutline* outline, tova_pix item, int32_t depth)
{
    const TEditorItemType* type = TPageEditor_ItemType(editor, item);
    Append(text, "%*s%s", int(2 * (depth < kMostIndent ? depth : kMostIndent)), "",
           type && type->fName ? type->fName : "?");
    if (TPageEditor_ItemTypeID(editor, item) == TOVA_EDITOR_TYPEID_ELEMENT)
        AppendElement(text, editor, outline, item);
    Append(text, "\n");
    for (tova_pix child = TTree_FirstChild(&editor->fTree, item); child; child = TTree_Next(&editor->fTree, child))
        DumpItem(text, editor, outline, child, depth + 1);
}

}  // namespace

int32_t TPageEditor_DumpLayout(TPageEditor* editor, TPageOutline* outline, char* out, int32_t size)
{
    DumpText text{out, out ? size : 0, 0};
    if (editor) {
        const tova_pix root = TTree_Root(&editor->fTree);
        for (tova_pix item = root ? TTree_FirstChild(&editor->fTree, root) : tova_pix_nil; item;
             item = TTree_Next(&editor->fTree, item))
            DumpItem(&text, editor, outline, item, 0);
    }
    if (text.fSize > 0)
        text.fOut[text.fLength < text.fSize ? text.fLength : text.fSize - 1] = '\0';
    return text.fLength;
}
