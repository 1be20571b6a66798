/*
 * Searches one paragraph of the layout tree for a pattern, and joins the selected text of a page
 * into a new string. Both read bytes from a single text buffer, where EditorText_ItemSpan tells
 * which part a text item covers. The search moves a cursor character by character and tries the
 * pattern at each place with a copy of it, so a failed trial costs nothing but time. The selected
 * text comes from a walk over the whole tree that counts paragraph ends and writes their
 * separators only once more text follows. Tree items are locked just long enough to read them.
 */
#include "tova/libtova/editor/tova_editor_text.h"

#include "tova/libtova/i18n/tova_i18n.h"

namespace tova2 {

namespace {

// The item holds a type word; its id comes from the type's record and is copied out before the
// lock ends.
int32_t ItemType(TPageEditor* editor, tova_pix pix)
{
    const auto* item = static_cast<const TEditorItemHeader*>(TTree_LockItem(&editor->fTree, pix));
    const int32_t id = int32_t(TEditorItem_TypeRecord(item->fType)->fID);
    TTree_UnlockItem(&editor->fTree, pix);
    return id;
}

// A character's bytes at `at`, never past `end`: a sequence the set does not
// know is taken one byte at a time.
int32_t CharLength(const char* text, int32_t at, int32_t end, int32_t set)
{
    // With `at` below `end` the result is at least 1, which is what lets every loop that adds it
    // come to an end.
    const int32_t n = CharSet_CharSize(text + at, end - at, set);
    if (n < 1) return 1;
    return n < end - at ? n : end - at;
}

// Reads the byte as a digit of a large base, so letters count as well as 0 to 9, while a space or
// a full stop does not.
tova_bool IsWordByte(uint8_t byte) { return tova_ss_digit_value(byte) >= 0; }

// A position in the text of one paragraph, over the spans of its text items.
struct TParagraphText {
    TPageEditor* fEditor;
    const char* fText;
    int32_t fSet;
    tova_pix fItem;  // nil past the last text item
    // Byte offsets into fText, with fAt below fEnd while fItem is set. Past the last item only
    // fItem is cleared and these keep old values, so test fItem before using them.
    int32_t fAt;
    int32_t fEnd;
};

// To the first text item from `pix` on whose span is not empty.
void EnterItem(TParagraphText* p, tova_pix pix)
{
    // Line breaks and empty text items report a length of 0 and are passed over, so the text on
    // either side of them reads as adjoining.
    for (; pix; pix = TTree_Next(&p->fEditor->fTree, pix)) {
        const auto* item = static_cast<const TEditorTextItem*>(TTree_LockItem(&p->fEditor->fTree, pix));
        int32_t start = 0;
        int32_t length = 0;
        EditorText_ItemSpan(item, 0, &start, &length);
        TTree_UnlockItem(&p->fEditor->fTree, pix);
        if (length > 0) {
            p->fItem = pix;
            p->fAt = start;
            p->fEnd = start + length;
            return;
        }
    }
    p->fItem = tova_pix_nil;
}

int32_t Length(const TParagraphText* p) { return CharLength(p->fText, p->fAt, p->fEnd, p->fSet); }

void Advance(TParagraphText* p)
{
    // Needs a current item. The step is capped at fEnd, so a character is always measured within
    // one item.
    p->fAt += Length(p);
    if (p->fAt >= p->fEnd) EnterItem(p, TTree_Next(&p->fEditor->fTree, p->fItem));
}

tova_bool IsWordChar(const TParagraphText* p)
{
    // The paragraph's end and double-byte characters are no word characters, so a whole word may
    // stand next to them.
    return p->fItem && Length(p) == 1 && IsWordByte(uint8_t(p->fText[p->fAt]));
}

tova_bool SameChar(const char* a, int32_t a_length, const char* b, int32_t b_length, tova_bool ignore_case)
{
    // Case is folded for one-byte text only. Trail bytes can look like ASCII letters: 83 41 and 83
    // 61 are different characters in Shift_JIS and must not compare equal.
    if (a_length == 1 && ignore_case) return tova_ss_iequal_ss(a, 1, b, b_length);
    return tova_ss_equal_ss(a, a_length, b, b_length);
}

// Matches the whole pattern from `at` on; the end of the last character
// matched and the position after it go back on success.
tova_bool MatchAt(TParagraphText at, const TEditorFindRequest* request, tova_bool ignore_case,
                  TParagraphText* out_after, int32_t* out_end)
{
    // The cursor comes by value, so the caller keeps its place. The pattern is cut into characters
    // by the same set as the text, which keeps the two in step.
    const int32_t length = request->fPatternLength;
    for (int32_t p = 0; p < length;) {
        if (!at.fItem) return tova_false;
        const int32_t text_length = Length(&at);
        const int32_t pattern_length = CharLength(request->fPattern, p, length, at.fSet);
        if (!SameChar(at.fText + at.fAt, text_length, request->fPattern + p, pattern_length, ignore_case))
            return tova_false;
        p += pattern_length;
        *out_end = at.fAt + text_length;
        // The end was taken before this step, because moving on may jump to another item whose
        // offsets need not follow.
        Advance(&at);
    }
    *out_after = at;
    return tova_true;
}

// Whole words count only for patterns that begin and end with one-byte letters or digits.
tova_bool WholeWordPattern(const char* pattern, int32_t length, int32_t set)
{
    // Reads the first byte, so the pattern must not be empty; the search checks that beforehand.
    if (!IsWordByte(uint8_t(pattern[0]))) return tova_false;
    int32_t last = 0;
    // Going by characters keeps a trail byte from passing for a final letter. For 61 82 60 in
    // Shift_JIS, `last` ends at 1 and two bytes remain, so the answer is false.
    for (int32_t at = 0; at < length; at += CharLength(pattern, at, length, set)) last = at;
    return length - last == 1 && IsWordByte(uint8_t(pattern[last]));
}

}  // namespace

// Gives offsets in the text buffer, not in the item. The results are zeroed first, so each early
// return leaves an empty span. The caller keeps the item locked during the call.
void EditorText_ItemSpan(const void* item, int32_t start, int32_t* out_start, int32_t* out_length)
{
    *out_start = 0;
    *out_length = 0;
    const auto* text = static_cast<const TEditorTextItem*>(item);
    if (TEditorItem_TypeRecord(text->fHeader.fType)->fID != uint32_t(TOVA_EDITOR_ITEM_TEXT)) return;
    const int32_t from = text->fOffset > start ? text->fOffset : start;
    const int32_t end = text->fOffset + text->fLength;
    if (end <= from) return;
    *out_start = from;
    *out_length = end - from;
}

// On -1 the match fields of the request are left as they were.
int32_t EditorText_FindInParagraph(TPageEditor* editor, tova_pix paragraph, TEditorFindRequest* request)
{
    if (editor->fDocument == nullptr || request->fText == nullptr || request->fPattern == nullptr ||
        request->fPatternLength <= 0)
        return -1;
    const int32_t set = editor->fDocument->fCharSet;
    const tova_bool ignore_case = (request->fFlags & TOVA_EDITOR_FIND_IGNORE_CASE) != 0;
    const tova_bool whole_word = (request->fFlags & TOVA_EDITOR_FIND_WHOLE_WORD) != 0 &&
                                 WholeWordPattern(request->fPattern, request->fPatternLength, set);

    // Every character is a candidate start, so a failed partial match never
    // hides an occurrence that began inside it. The walk starts at the
    // paragraph's first character so that characters stay aligned and the
    // one before the search start is known.
    TParagraphText at{editor, request->fText, set, tova_pix_nil, 0, 0};
    EnterItem(&at, TTree_FirstChild(&editor->fTree, paragraph));
    tova_bool after_word = tova_false;
    for (; at.fItem; Advance(&at)) {
        if (at.fAt >= request->fStart && !(whole_word && after_word)) {
            TParagraphText after{};
            int32_t end = 0;
            // The character after the match decides too: in "cats cat" the "cat" at 0 is refused
            // for its "s", and the one at 5 is taken since the paragraph ends there.
            if (MatchAt(at, request, ignore_case, &after, &end) && !(whole_word && IsWordChar(&after))) {
                request->fMatchStart = at.fAt;
                request->fMatchEnd = end;
                request->fMatchItem = at.fItem;
                return at.fAt;
            }
        }
        // Kept up to date before the search start as well, so the first candidate knows its left
        // neighbour.
        after_word = IsWordChar(&at);
    }
    return -1;
}

TString EditorText_SelectedText(TPageEditor* editor, const char* separator, int32_t limit)
{
    const TEditorDocument* document = editor->fDocument;
    if (document == nullptr || !document->fText || editor->fSelectAnchor == -1 || editor->fSelectAnchor == editor->fSelectFocus)
        return tova_vhandle_nil;
    // The selection may run backwards, so its ends are put in order first.
    const int32_t low = editor->fSelectAnchor < editor->fSelectFocus ? editor->fSelectAnchor : editor->fSelectFocus;
    const int32_t high = editor->fSelectAnchor < editor->fSelectFocus ? editor->fSelectFocus : editor->fSelectAnchor;
    TString string = String_NewSS(nullptr, 0);
    if (!string) return tova_vhandle_nil;

    TStringEditor out;
    TStringEditor_Open(string, &out);
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(document->fText));
    int32_t paragraph_ends = 0;
    tova_bool last_in_range = tova_false;
    tova_bool grown = tova_true;
    const tova_pix root = editor->fTree.fRootPix;
    TTreeTraverse walk{root, TOVA_DOWN, 0};
    // Ends when the walk comes back up to the root, when an insertion fails, or once the output is
    // longer than the limit. The overshoot lets the cut below see whole characters.
    while (root && grown && !(walk.fVisited && walk.fPix == root && walk.fDirection == TOVA_UP) &&
           (limit < 0 || out.fOffset <= limit)) {
        tova_pix pix = tova_pix_nil;
        int32_t direction = 0;
        TTreeTraverse_Next(&walk, &editor->fTree, &pix, &direction);
        const int32_t type = ItemType(editor, pix);
        if (direction == TOVA_UP) {
            // Counted on the way up, after the paragraph's children, and only written when later
            // text is selected, so no paragraph end trails.
            if (type == TOVA_EDITOR_ITEM_PARAGRAPH) ++paragraph_ends;
        } else if (type == TOVA_EDITOR_ITEM_TEXT) {
            const auto* item = static_cast<const TEditorTextItem*>(TTree_LockItem(&editor->fTree, pix));
            int32_t start = 0;
            int32_t length = 0;
            EditorText_ItemSpan(item, low, &start, &length);
            TTree_UnlockItem(&editor->fTree, pix);
            // An item that begins past `high` gets a negative length here and counts as
            // unselected.
            if (start + length > high) length = high - start;
            last_in_range = length > 0;
            if (last_in_range) {
                // Nothing written yet means no separator leads; the reset below drops the ends
                // passed until then.
                for (; grown && paragraph_ends > 0 && out.fOffset > 0; --paragraph_ends)
                    grown = TStringEditor_InsertCS(string, &out, separator);
                paragraph_ends = 0;
                grown = grown && TStringEditor_InsertSS(string, &out, text + start, length);
            }
            TTreeTraverse_SkipSubtree(&walk);
        } else if (type == TOVA_EDITOR_ITEM_LINE_BREAK && last_in_range) {
            // Written at once, unlike a paragraph end, but only if the last text item had a
            // selected part.
            grown = TStringEditor_InsertCS(string, &out, separator);
        }
    }
    tova_std_vhandle_unlock(document->fText);
    const int32_t length = TStringEditor_Close(string, &out);

    if (limit >= 0 && length > limit) {
        const char* kept = static_cast<const char*>(tova_std_vhandle_lock(string));
        int32_t fits = 0;
        // Adds whole characters while they fit. With a limit of 2, a one-byte character followed
        // by a double-byte one keeps 1 byte, as 1 + 2 is too many.
        for (int32_t n; fits < length && fits + (n = CharLength(kept, fits, length, document->fCharSet)) <= limit;)
            fits += n;
        tova_std_vhandle_unlock(string);
        TString_RemoveRange(string, fits, length - fits);
    }
    return string;
}

}  // namespace tova2
