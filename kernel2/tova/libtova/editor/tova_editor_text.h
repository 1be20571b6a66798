// In-page search inside a paragraph of the layout tree, and the selected
// text of a page as one string.
//
// Texts are taken by characters of the document's set, so a pattern never
// matches from the middle of a double-byte character, and a match may run
// over several text items of one paragraph.
#pragma once

#include "tova/libtova/editor/tova_editor_items.h"
#include "tova/libtova/string/tova_string.h"

namespace tova2 {

enum : int32_t {
    TOVA_EDITOR_FIND_IGNORE_CASE = 2,  // one-byte characters only, ASCII case
    TOVA_EDITOR_FIND_WHOLE_WORD = 4,   // only for patterns that begin and end with a letter or digit
};

struct TEditorFindRequest {
    const char* fText;  // the locked text buffer
    int32_t fStart;     // matches begin at or after this offset
    const char* fPattern;
    int32_t fPatternLength;
    int32_t fFlags;
    // The first match: its offsets in the text buffer and the item it begins in.
    int32_t fMatchStart;
    int32_t fMatchEnd;
    tova_pix fMatchItem;
};

// The offset where the first match in the paragraph begins, or -1 (also
// without a document or for an empty pattern).
int32_t EditorText_FindInParagraph(TPageEditor* editor, tova_pix paragraph, TEditorFindRequest* request);
// The selected text, the separator written for each paragraph end and line
// break between its pieces, cut to whole characters within `limit` bytes
// (negative: no limit). Nil when nothing is selected, the document has no
// text or no string can be made.
[[nodiscard]] TString EditorText_SelectedText(TPageEditor* editor, const char* separator, int32_t limit);
// The part of a text item's span at or after `start` (0 and 0 for other items).
void EditorText_ItemSpan(const void* item, int32_t start, int32_t* out_start, int32_t* out_length);

}  // namespace tova2
