// The page's one selection is a pair of page-text offsets; the search runs
// the paragraph matcher over the paragraphs in the order the point queries
// take them, so that what is found first is what lies on top.
#include "tova/libwww/layout/tova_editor_selection.h"

#include "tova/libtova/editor/tova_editor_text.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/layout/tova_editor_draw_private.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_lines_neighbours.h"

namespace tova2 {

namespace {

// A page search and a pointer press or drag both end in one pair of offsets, kept in the editor
// and mirrored in its page layout. Pointer calls turn view points into offsets: the press sets
// both ends, the drag moves the focus. The search locks the page text, runs one pass and perhaps a
// wrapped one, finds the match's rectangle, unlocks, scrolls if needed and selects the match. The
// found flag carries state between searches: it is set after a match, cleared by the selection
// setter, and makes the next forward search start past the current match.
tova_bool IsEmpty(int32_t anchor, int32_t focus) { return anchor < 0 || anchor == focus; }

// What one search pass hands the paragraph matcher.
struct TSearchPass {
    TPageEditor* fSelf;
    // Both input and result: pattern, text and flags are set once, while the start and the match
    // fields are rewritten for each context search.
    TEditorFindRequest fRequest;
    int32_t fArgument;
    int32_t fAnchor, fFocus;
};

bool TPageEditor_SearchFloatBase(TSearchPass* pass, tova_pix in_pix)
{
    TPageEditor* self = pass->fSelf;
    TOVA_ASSERT_MSG(TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_FLOATBASE,
                    "TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_FLOATBASE");
    return TEditorDraw_WalkFloatBase(self, in_pix, [&](tova_pix pix, uint32_t type, bool entering) {
        // The walk also reports leaving an item; acting only on entry keeps a paragraph from being
        // searched twice.
        if (!entering)
            return TEditorWalkStep::kInto;
        int32_t dx = 0, dy = 0;
        bool elsewhere = false;
        // The offsets are filled for drawing and hit tests; a text search needs only the answer
        // whether to go on into the container.
        if (TEditorDraw_ContainerOffset(self, pix, type, &dx, &dy, &elsewhere))
            return TEditorWalkStep::kInto;
        if (elsewhere)  // searched through its own context
            return TEditorWalkStep::kSkip;
        if (type != TOVA_EDITOR_TYPEID_PARAGRAPH)
            return TEditorWalkStep::kInto;
        pass->fAnchor = self->fSelectAnchor;
        pass->fFocus = self->fSelectFocus;
        // Offset 0 is a valid match, so the test is for not negative. The matcher takes the
        // paragraph whole, hence no descent after a miss.
        return EditorText_FindInParagraph(self, pix, &pass->fRequest) >= 0 ? TEditorWalkStep::kEnd
                                                                            : TEditorWalkStep::kSkip;
    });
}

// The first match at or after the pass's start, or -1.
int32_t TPageEditor_SearchContext(TSearchPass* pass, int32_t in_start)
{
    // The request is used again by each search, so an old match is wiped before it could pass for
    // a new one.
    pass->fRequest.fStart = in_start;
    pass->fRequest.fMatchStart = -1;
    pass->fRequest.fMatchEnd = -1;
    pass->fRequest.fMatchItem = tova_pix_nil;
    auto test = [pass](tova_pix base) { return TPageEditor_SearchFloatBase(pass, base); };
    if (!TEditorDraw_ContextsBackwards(pass->fSelf, pass->fSelf->fTopItem, test))
        return -1;
    return pass->fRequest.fMatchStart;
}

// Bytes in the character at `at`, never less than 1: at the end of the text it gives 1 without
// reading, and the backward loop relies on it to move forward.
int32_t CharLength(const char* text, int32_t at, int32_t end, int32_t set)
{
    const int32_t n = at < end ? TPageEditor_CharLength(set, text + at, end - at) : 1;
    return n < 1 ? 1 : n;
}

// One forward or backward pass; the match start or -1.
int32_t SearchPass(TPageEditor* self, TSearchPass* pass, int32_t text_length, uint32_t flags, bool wrap_pass)
{
    const int32_t pattern = pass->fRequest.fPatternLength;
    const int32_t set = self->fDocument->fCharSet;
    if (!(flags & TOVA_EDITOR_SEARCH_BACKWARD)) {
        int32_t start = 0;
        if (!(flags & TOVA_EDITOR_SEARCH_FROMTOP) && !wrap_pass) {
            // Nothing lies after the bottom, so the first forward pass fails at once and only a
            // wrapped pass, from offset 0, can find a match.
            if (flags & TOVA_EDITOR_SEARCH_FROMBOTTOM)
                return -1;
            start = self->fSelectAnchor < 0 ? 0 : self->fSelectAnchor;
            // The anchor still stands on the last match. Stepping over one character, not the
            // whole match, also finds overlapping ones: for "aa" in "aaa", a match at 0 is
            // followed by one at 1.
            if (self->fEditorFlag & TOVA_EDITOR_FLAG_FOUND)
                start += CharLength(pass->fRequest.fText, start, text_length, set);
        }
        // The pattern must fit behind the start: with length 10 and pattern 3, start 7 is searched
        // and 8 is not. The sum is taken in 64 bits so that it cannot overflow.
        if (int64_t(text_length) < int64_t(pattern) + start)
            return -1;
        return TPageEditor_SearchContext(pass, start);
    }
    // The limit is exclusive: a match must start below it. Length 10 and pattern 3 give 8 from the
    // bottom, so a match at 7 still counts.
    int32_t limit = 0;
    // A limit of length less pattern would leave out a match that ends the
    // page, the one a search from the bottom is for.
    if ((flags & TOVA_EDITOR_SEARCH_FROMBOTTOM) || wrap_pass)
        limit = text_length - pattern + 1;
    else if (flags & TOVA_EDITOR_SEARCH_FROMTOP)
        return -1;
    else
        limit = self->fSelectAnchor;
    int32_t last = -1;
    TEditorFindRequest found = pass->fRequest;
    // The matcher only runs forward, so a backward search repeats it from the top and keeps the
    // last match under the limit. For "aa" in "aaaa" the limit is 3, the matches are 0, 1 and 2,
    // and 2 is returned.
    for (int32_t start = 0; int64_t(text_length) >= int64_t(pattern) + start;) {
        const int32_t match = TPageEditor_SearchContext(pass, start);
        // Without a selection the limit is the negative anchor, which means no bound; an anchor of
        // 0 leaves no room for an earlier match.
        if (match < 0 || (limit >= 0 && match >= limit))
            break;
        last = match;
        found = pass->fRequest;
        start = match + CharLength(pass->fRequest.fText, match, text_length, set);
    }
    // The attempt that ended the loop has overwritten the match fields, so the request of the
    // match being returned is put back for the caller.
    pass->fRequest = found;
    return last;
}

// The match start's rectangle in page coordinates: its fragment's, less the
// text before the match.
bool MatchRect(TPageEditor* self, const TEditorFindRequest& match, TRect* out_rect)
{
    TTree* tree = &self->fTree;
    const auto text = TEditorDraw_Read<TEditorTextItem>(self, match.fMatchItem);
    for (tova_pix f = TTree_FirstChild(tree, match.fMatchItem); f; f = TTree_Next(tree, f)) {
        if (TPageEditor_ItemTypeID(self, f) != TOVA_EDITOR_TYPEID_TEXTFRAGMENT)
            continue;
        const auto fragment = TEditorDraw_Read<TEditorFragmentItem>(self, f);
        // Half-open range: a fragment at offset 10 with length 5 holds 10 to 14, and a match at 15
        // belongs to the next one.
        if (match.fMatchStart < fragment.fOffset || match.fMatchStart >= fragment.fOffset + fragment.fLength)
            continue;
        TEditorInlineStyle style;
        TPageEditor_CopyStyleEx(self, TEditorDraw_Read<TEditorInlineItem>(self, text.fInline).fStyle, &style,
                                TOVA_EDITOR_STYLEEX_INLINE);
        const int32_t before = TPageEditor_TextWidth(self, style.fFontHandle,
                                                      match.fText + fragment.fOffset,
                                                      match.fMatchStart - fragment.fOffset);
        // The right edge stays in place: x 20 and width 100 with 30 before the match become x 50
        // and width 70. A match that runs into a further fragment is covered only up to this one's
        // end.
        TRect_SetXYWH(out_rect, fragment.fX + before, fragment.fY, fragment.fWidth - before, fragment.fHeight);
        const tova_pix para = TTree_Parent(tree, match.fMatchItem);
        (void)TPageEditor_ItemPagePosition(self, para, &out_rect->fX, &out_rect->fY);
        return true;
    }
    return false;
}

}  // namespace

void TPageEditor_SetSelection(TPageEditor* self, int32_t in_anchor, int32_t in_focus, tova_bool in_redraw)
{
    // Cleared even when the pair turns out unchanged, so a caller that wants the flag must set it
    // after this call.
    self->fEditorFlag &= ~TOVA_EDITOR_FLAG_FOUND;
    // All forms of an empty selection count as equal: with (-1, 5) stored, a request for (7, 7)
    // stores and repaints nothing.
    if (IsEmpty(self->fSelectAnchor, self->fSelectFocus) && IsEmpty(in_anchor, in_focus))
        return;
    if (self->fSelectAnchor == in_anchor && self->fSelectFocus == in_focus)
        return;
    self->fSelectAnchor = in_anchor;
    self->fSelectFocus = in_focus;
    if (TPageLayout* layout = self->fPageLayout) {
        // The browser's selection calls read the same pair off the layout.
        layout->fSelStart = in_anchor;
        layout->fSelEnd = in_focus;
    }
    if (!in_redraw || !self->fPane)
        return;
    // The old and the new highlight may lie anywhere in view, so the whole visible part is
    // repainted, not just the changed text.
    TRect visible;
    TBrowserPane_VisibleRect(self->fPane, &visible);
    TBrowserPane_InvalidateVisible(self->fPane, &visible);
    (void)TBrowserPane_RepaintNow(self->fPane);
}

void TPageEditor_BeginSelection(TPageEditor* self, int32_t x, int32_t y)
{
    if (self->fPane && self->fPane->fWindow)
        TBrowserWindow_SetSelectionPane(self->fPane->fWindow, self->fPane);
    // Done before the look-up, so a press where there is no text still removes the old selection.
    TPageEditor_SetSelection(self, -1, self->fSelectFocus, 1);
    const int32_t offset = TPageEditor_TextOffsetAtPoint(self, x, y, 0, nullptr, nullptr);
    if (offset < 0)
        return;
    // An empty selection, stored as it stands: the setter would take it for none.
    self->fSelectAnchor = self->fSelectFocus = offset;
    if (self->fPageLayout)
        self->fPageLayout->fSelStart = self->fPageLayout->fSelEnd = offset;
}

int32_t TPageEditor_ExtendSelection(TPageEditor* self, int32_t x, int32_t y)
{
    const int32_t offset = TPageEditor_TextOffsetAtPoint(self, x, y, 0, nullptr, nullptr);
    // If the press found no text the anchor is still negative, and the setter takes the new pair
    // for none. The focus may lie before the anchor; the two are not sorted.
    if (offset >= 0)
        TPageEditor_SetSelection(self, self->fSelectAnchor, offset, 1);
    return offset;
}

tova_bool TPageEditor_FindText(TPageEditor* self, const char* in_pattern, int32_t in_length, int32_t in_argument,
                               uint32_t in_flags)
{
    if (!self->fTopItem || !self->fDocument || !self->fDocument->fText || !self->fPageLayout || in_length < 1)
        return 0;
    const int32_t text_length = self->fPageLayout->fTextLength;
    if (text_length < in_length)
        return 0;
    TSearchPass pass{};
    pass.fSelf = self;
    pass.fArgument = in_argument;
    pass.fRequest.fPattern = in_pattern;
    pass.fRequest.fPatternLength = in_length;
    pass.fRequest.fFlags = int32_t(in_flags & (TOVA_EDITOR_SEARCH_IGNORECASE | TOVA_EDITOR_SEARCH_WORD));
    // The lock must last through MatchRect, which measures text through this same pointer.
    pass.fRequest.fText = static_cast<const char*>(tova_std_vhandle_lock(self->fDocument->fText));
    int32_t match = SearchPass(self, &pass, text_length, in_flags, false);
    // True when the first pass already covered the whole page, from the top forward or from the
    // bottom backward; wrapping would only repeat it.
    const bool at_end = (in_flags & TOVA_EDITOR_SEARCH_BACKWARD) ? (in_flags & TOVA_EDITOR_SEARCH_FROMBOTTOM) != 0
                                                                 : (in_flags & TOVA_EDITOR_SEARCH_FROMTOP) != 0;
    if (match < 0 && (in_flags & TOVA_EDITOR_SEARCH_WRAP) && !at_end)
        match = SearchPass(self, &pass, text_length, in_flags, true);
    TRect rect{};
    const bool placed = match >= 0 && MatchRect(self, pass.fRequest, &rect);
    tova_std_vhandle_unlock(self->fDocument->fText);
    if (match < 0)
        return 0;
    TPageLayout* layout = self->fPageLayout;
    if (placed) {
        TRect view;
        TPageLayout_VisibleRect(layout, &view);
        // The match is in page coordinates, so the view's origin is replaced by the scroll
        // position before the two are compared.
        view.fX = layout->fScrollX;
        view.fY = layout->fScrollY;
        const bool inside = rect.fX >= view.fX && rect.fY >= view.fY &&
                            int64_t(rect.fX) + rect.fWidth <= int64_t(view.fX) + view.fWidth &&
                            int64_t(rect.fY) + rect.fHeight <= int64_t(view.fY) + view.fHeight;
        // The match's top left corner is aimed at the middle of the view: x 1000 in a view 400
        // wide asks for scroll 800. A match wholly in view leaves the page where it is.
        if (!inside)
            TPageLayout_MoveScroll(layout, rect.fX - view.fWidth / 2, rect.fY - view.fHeight / 2, 1);
    }
    // Selecting clears the found flag, so the flag is set only afterwards.
    TPageEditor_SetSelection(self, pass.fRequest.fMatchStart, pass.fRequest.fMatchEnd, 1);
    self->fEditorFlag |= TOVA_EDITOR_FLAG_FOUND;
    return 1;
}

tova_bool TBrowser_WindowSearchText(TBrowser*, TBrowserWindow* window, const char* in_pattern, int32_t in_length,
                                    int32_t in_argument, uint32_t in_flags)
{
    if (!window || !window->fSelectionPane)
        return 0;
    return TPageEditor_FindText(&window->fSelectionPane->fPageLayout.fEditor, in_pattern, in_length, in_argument,
                                in_flags);
}

}  // namespace tova2
