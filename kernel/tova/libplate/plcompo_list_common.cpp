// Widget toolkit: the list's entries, selection, caret, scrolling, keys, pointer and attributes.
//
// The list record is read as a copy and written back field by field: every
// measuring call goes out to the host and every new text allocates, either
// of which may move the plate.
#include "tova/libplate/plcompo_list.h"
#include "tova/libplate/plcompo_list_private.h"

#include <cstring>

#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcompo_scrollbar.h"
#include "tova/libplate/plcontext.h"
#include "tova/libplate/plpane.h"
#include "tova/libtova/i18n/tova_charset_decode.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace plcompo_list {

// Does the list's real work: entries live in a list of TPLListItem records, and the TPLList record
// keeps the selection, caret, top line, largest sizes, line total and a search cache. Adding an
// entry builds its record, inserts it, wraps it, then puts the caret back on the selection and
// updates the scroll bar; RemoveAt does the reverse. Code that changes entries or line counts has
// to keep the stored totals right, as the scroll bar and the preferred size read them directly.
// The PLCompo functions are helpers on plates, styles and text that do not use the list record.
constexpr int32_t kLineBlock = 5;

bool IsList(TPLPlate self) { return TPLPlate_IsClassId(self, PLATE_CLASSID_LIST); }

// A nil handle or a tidied list gives an all-zero record, so callers can test flags or text
// without checking the handle first. The result is a copy; changes reach the list only through
// PutItem.
TPLListItem GetItem(const TPLList& l, tova_pix item)
{
    TPLListItem it{};
    if (l.fEntries && item)
        TBag_GetSpec(&l.fEntries->fBag, item, &it);
    return it;
}

// Stores the whole record over the old one. The copy must have been taken after the last change to
// the entry, or that change, such as a new line count, is lost.
void PutItem(const TPLList& l, tova_pix item, const TPLListItem& it)
{
    if (l.fEntries && item)
        TBag_SetSpec(&l.fEntries->fBag, item, &it);
}

tova_pix Nth(const TPLList& l, int32_t position)
{
    return l.fEntries && position >= 0 && position < TList_Length(l.fEntries) ? TList_NthItem(l.fEntries, position)
                                                                              : tova_pix_nil;
}

int32_t OrderOf(const TPLList& l, tova_pix item) { return l.fEntries && item ? TList_Order(l.fEntries, item) : -1; }

tova_pix Step(const TPLList& l, tova_pix item, int32_t direction)
{
    if (!l.fEntries || !item)
        return tova_pix_nil;
    return direction == kForward ? TList_Next(l.fEntries, item) : TList_Prev(l.fEntries, item);
}

// Both ends count, and the walk also stops at the last entry, so an upper bound of INT32_MAX means
// through to the end. A start out of range sums to 0.
int32_t HeightsOf(const TPLList& l, int32_t from, int32_t through)
{
    int32_t sum = 0;
    tova_pix item = Nth(l, from);
    for (int32_t p = from; item && p <= through; item = Step(l, item, kForward), ++p)
        sum += HeightOf(GetItem(l, item));
    return sum;
}


int32_t Config(TPLPlate self, int32_t index) { return TPLToolkit_ConfigValue(TPLPlate_GetGlobalContext(self), index); }

bool IsMultiLine(TPLPlate self) { return Config(self, kPLConfig_ListEntryLines) > 1; }

// The caret passes over entries with any of these flags. Each bit depends on its own toolkit
// setting; with both off the mask is 0 and the caret can stop on labels and disabled entries too.
uint32_t SkipMask(TPLPlate self)
{
    uint32_t mask = 0;
    if (Config(self, kPLConfig_ListSkipLabels))
        mask |= PLLIST_ITEMFLAG_OPTGROUP_LABEL;
    if (Config(self, kPLConfig_ListSkipDisabled))
        mask |= PLLIST_ITEMFLAG_DISABLED;
    return mask;
}


int32_t Indent(uint32_t flags)
{
    return (flags & PLLIST_ITEMFLAG_OPTGROUP_ITEM) && !(flags & PLLIST_ITEMFLAG_OPTGROUP_LABEL) ? kPLList_GroupIndent
                                                                                               : 0;
}


int32_t ClientHeight(TPLPlate self)
{
    TRect client;
    TPLPlate_GetContentRect(self, &client);
    return client.fHeight;
}

int32_t ClientWidth(TPLPlate self)
{
    TRect client;
    TPLPlate_GetContentRect(self, &client);
    return client.fWidth;
}

// Measured in the list's character set, as the rows are drawn in it.
int32_t TextWidth(TPLPlate self, void* font, TString text, int32_t start, int32_t length)
{
    if (!text || length <= 0)
        return 0;
    const int32_t charset = Read(self).fCharset;
    // The text stays locked across the measuring call, since an unlocked block could move while
    // its bytes are being read.
    const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(text));
    const int32_t width =
        bytes ? TPLPlate_MeasureText(PLCompo_MeasurePane(self), font, bytes + start, length, charset) : 0;
    tova_std_vhandle_unlock(text);
    return width;
}

// The entry's width and line height in its font.
void Measure(TPLPlate self, TPLListItem* it)
{
    const int32_t length = it->fText ? TString_Length(it->fText) : 0;
    // An option in a group with a text 50 wide gets 50 + 10 + 2 * 2 = 64; a label with the same
    // text gets 50 + 4 + 1 = 55. The flags must be set before measuring, as they decide both
    // additions.
    it->fWidth = TextWidth(self, it->fFont, it->fText, 0, length) + Indent(it->fFlags) + 2 * kPLList_ItemMargin +
                 ((it->fFlags & PLLIST_ITEMFLAG_OPTGROUP_LABEL) ? 1 : 0);
    it->fLineHeight = TPLPlate_GetLineHeight(PLCompo_MeasurePane(self), it->fFont) + 2 * kPLList_ItemMargin;
}

// The widest and tallest entries again (the empty sizes for no entry).
void RecomputeMaxima(TPLPlate self)
{
    const TPLList l = Read(self);
    int32_t width = kPLList_EmptyItemWidth, height = kPLList_EmptyItemHeight;
    bool any = false;
    for (tova_pix p = l.fEntries ? TList_First(l.fEntries) : tova_pix_nil; p; p = TList_Next(l.fEntries, p)) {
        const TPLListItem it = GetItem(l, p);
        // The first entry replaces the empty sizes even when it is smaller: a single entry 20 wide
        // gives 20, not 30.
        if (!any || it.fWidth > width)
            width = it.fWidth;
        if (!any || HeightOf(it) > height)
            height = HeightOf(it);
        any = true;
    }
    Edit(self, [&](TPLList& r) {
        r.fItemWidth = width;
        r.fItemHeight = height;
    });
}

// Clears the handles in the caller's copy only; a stored record still names the freed blocks until
// it is overwritten or deleted.
void FreeItemBlocks(TPLListItem* it)
{
    if (it->fText)
        tova_std_vhandle_free(it->fText);
    if (it->fLineInfo)
        tova_std_vhandle_free(it->fLineInfo);
    it->fText = tova_vhandle_nil;
    it->fLineInfo = tova_vhandle_nil;
}

// The line index of an entry's first line.
int32_t FirstLineOf(const TPLList& l, int32_t position)
{
    int32_t line = 0, i = 0;
    for (tova_pix p = l.fEntries ? TList_First(l.fEntries) : tova_pix_nil; p && i < position;
         p = TList_Next(l.fEntries, p), ++i)
        line += GetItem(l, p).fLineNum;
    return line;
}

// The position of the entry that holds a line (the last entry past the end).
int32_t EntryHoldingLine(const TPLList& l, int32_t line)
{
    int32_t first = 0, i = 0;
    for (tova_pix p = l.fEntries ? TList_First(l.fEntries) : tova_pix_nil; p; p = TList_Next(l.fEntries, p), ++i) {
        first += GetItem(l, p).fLineNum;
        if (line < first)
            return i;
    }
    return i > 0 ? i - 1 : 0;
}

// Position, handle and line are written as a set. The line may lie inside the entry, which is how
// a wrapped entry is shown partly scrolled off.
void SetTop(TPLPlate self, int32_t position, int32_t line)
{
    const TPLList l = Read(self);
    const tova_pix top = Nth(l, position);
    Edit(self, [&](TPLList& r) {
        r.fTopPos = position;
        r.fTop = top;
        r.fTopLine = line;
    });
}

void SetCaretField(TPLPlate self, int32_t position)
{
    const TPLList l = Read(self);
    const tova_pix caret = Nth(l, position);
    Edit(self, [&](TPLList& r) {
        r.fCaretPos = caret ? position : -1;
        r.fCaret = caret;
    });
}

bool IsStop(uint32_t flags, uint32_t mask) { return (flags & mask) == 0; }

// The next caret stop from `from` (excluded) in the direction; -1 when none.
int32_t NextStop(TPLPlate self, const TPLList& l, int32_t from, int32_t direction)
{
    // Walks handles and counts positions alongside. From position 1 forward, with a skipped label
    // at 2 and a plain option at 3, the result is 3; past either end the handle is nil and the
    // result -1.
    const uint32_t mask = SkipMask(self);
    const int32_t step = direction == kForward ? 1 : -1;
    int32_t p = from + step;
    for (tova_pix item = Nth(l, p); item; item = Step(l, item, direction), p += step)
        if (IsStop(GetItem(l, item).fFlags, mask))
            return p;
    return -1;
}

int32_t LargestTopLine(TPLPlate self)
{
    // This top line puts the last entry at the bottom of the view; scrolling further would only
    // leave empty rows.
    const int32_t count = TPLList_Common_GetItemNum(self);
    return count > 0 ? TPLList_Common_TopLineForBottom(self, count - 1) : 0;
}

void CallCaretMoved(TPLPlate self)
{
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(self);
    auto hook = TPLToolkit_HookProc<TPLCaretMovedHook>(toolkit, kPLHook_CaretMoved);
    if (!hook)
        return;
    TPL* pl = TPLPlate_GetPL(self);
    const TPLPlate pane = TPLPlate_GetParent(self);
    hook(pl ? pl->fWindow : nullptr, pane ? static_cast<TBrowserPane*>(TPLPane_GetBrowserPane(pane)) : nullptr, self,
         TPLToolkit_HookUser(toolkit, kPLHook_CaretMoved));
}

// The page-input listener of the plate told which entry an event is about:
// an option by its index, a group label by its handle, or the whole control.
void PointListenerAt(TPLPlate self, int32_t position)
{
    // The listener is a copy, so the change takes effect only when it is stored again at the end.
    // Listeners of another type are left as they are.
    TAWSEventListener listener;
    TPLPlate_GetListener(self, &listener);
    if (listener.fType != TOVA_AWSEVL_TYPE_PAGEINPUT)
        return;
    const TPLList l = Read(self);
    const TPLListItem it = GetItem(l, Nth(l, position));
    if (position >= 0 && (it.fFlags & PLLIST_ITEMFLAG_OPTGROUP_LABEL))
        TAWSPageInputEventListener_SetOptGroup(&listener, it.fGroup);
    else
        TAWSPageInputEventListener_SetOptionIndex(&listener, TPLList_Common_OptionIndexOf(self, position));
    TPLPlate_SetListener(self, &listener);
}

void NotifyPick(TPLPlate self, int32_t position)
{
    TAWSEventListener listener;
    TPLPlate_GetListener(self, &listener);
    if (listener.fType != TOVA_AWSEVL_TYPE_PAGEINPUT)
        return;
    PointListenerAt(self, position);
    // Read again, because PointListenerAt changed the plate's listener and not this copy.
    TPLPlate_GetListener(self, &listener);
    TAWSEventListener_OnPick(&listener);
}

// A new entry's record, its text copied; false when memory runs out.
bool BuildItem(TPLPlate self, uint32_t flags, void* font, tova_pix pageInput, const char* text, int32_t length,
               TPLListItem* out)
{
    *out = TPLListItem{};
    out->fFlags = flags;
    out->fFont = font;
    out->fPageInputPix = pageInput;
    // A null text is stored as an empty string, because WrapItem refuses an entry without a text
    // block.
    out->fText = String_NewSS(text ? text : "", text ? length : 0);
    // Room for the first 5 lines: 5 pairs of 32-bit words, 40 bytes. An entry that is not wrapped
    // keeps the zeroed table.
    out->fLineInfo = tova_std_vhandle_zeroalloc(kLineBlock * 2 * static_cast<int32_t>(sizeof(int32_t)));
    if (!out->fText || !out->fLineInfo) {
        FreeItemBlocks(out);
        return false;
    }
    // Counts as one line until it is wrapped, so the line total can include the entry straight
    // away.
    out->fLineNum = 1;
    out->fLineCap = 1;
    Measure(self, out);
    return true;
}

int32_t TextLength(const char* text, int32_t length)
{
    if (!text)
        return 0;
    return length >= 0 ? length : static_cast<int32_t>(std::strlen(text));
}

// Where a new entry goes: the entry to insert before (nil: the end).
tova_pix FindPlace(const TPLList& l, const TPWSOptionPlace* place)
{
    // Neither a group nor a next option named: the end, without a walk.
    if (!place || !l.fEntries || (!place->fOptGroupPix && !place->fNextPix))
        return tova_pix_nil;
    for (tova_pix p = TList_First(l.fEntries); p; p = TList_Next(l.fEntries, p)) {
        const TPLListItem it = GetItem(l, p);
        // A group in the place outranks the next option: when one is named, only a matching label
        // is looked for and fNextPix is not consulted. Without a match the new entry goes to the
        // end.
        if (place->fOptGroupPix) {
            if (it.fGroup && it.fGroup == place->fGroup) {
                TOVA_ASSERT(it.fPageInputPix == place->fOptGroupPix);
                return p;
            }
        } else if (place->fNextPix && it.fPageInputPix == place->fNextPix) {
            return p;
        }
    }
    return tova_pix_nil;
}

// Inserts the built entry, measures the list and places the caret again.
tova_pix InsertItem(TPLPlate self, const TPWSOptionPlace* place, const TPLListItem& it, int32_t* outPosition)
{
    const TPLList l = Read(self);
    const tova_pix before = FindPlace(l, place);
    // Taken before the insertion: the new entry gets the position of the one it pushes down, or
    // the old length when it goes to the end.
    const int32_t position = before ? OrderOf(l, before) : TList_Length(l.fEntries);
    const tova_pix item = TSpecList_InsertBefore(l.fEntries, before, &it);
    if (!item)
        return tova_pix_nil;
    const int32_t count = TList_Length(l.fEntries);
    // The largest sizes are carried forward instead of being found by a walk; the first entry
    // replaces the empty sizes even if it is smaller. The line count added is the unwrapped 1, and
    // WrapItem later adds only the difference.
    Edit(self, [&](TPLList& r) {
        // An entry put at the end moves none before it.
        if (before)
            r.fFoundItem = tova_pix_nil;
        r.fItemNum = count;
        r.fLineTotal += it.fLineNum;
        if (count == 1 || it.fWidth > r.fItemWidth)
            r.fItemWidth = it.fWidth;
        if (count == 1 || HeightOf(it) > r.fItemHeight)
            r.fItemHeight = HeightOf(it);
    });
    *outPosition = position;
    return item;
}

// A new entry wrapped first (in a multi-line list), so that the caret's
// scroll and the scroll bar count its lines; then the caret on the selection.
void WrapAndPlaceCaret(TPLPlate self, tova_pix item)
{
    if (IsMultiLine(self))
        (void)TPLList_Common_WrapItem(self, item, ClientWidth(self));
    const TPLList l = Read(self);
    // Clearing first drops the old caret and top positions, which an entry inserted before them
    // has made wrong. A closed drop-down list then gets its caret without scrolling; SetEditing
    // scrolls when it opens.
    TPLList_Common_ClearCaret(self);
    const bool scroll = !(l.fFlags & PLLIST_FLAG_DROPDOWN) || (l.fFlags & PLLIST_FLAG_EDITING);
    (void)TPLList_Common_MoveCaret(self, TPLList_Common_GetSelectedPos(self), tova_false, tova_false, kForward,
                                   scroll);
    TPLList_Common_UpdateScrollBar(self);
}

// Takes the entry at a position out of the list; the caret and view follow.
void RemoveAt(TPLPlate self, int32_t position)
{
    const TPLList l = Read(self);
    const tova_pix item = Nth(l, position);
    if (!item)
        return;
    TPLListItem it = GetItem(l, item);
    const int32_t width = it.fWidth, height = HeightOf(it);
    const bool wasSelected = l.fSelected == item;
    // The blocks go first: once the entry is deleted, nothing in the list names them. The copy's
    // line count stays usable for the total below.
    FreeItemBlocks(&it);
    TList_DeleteItem(l.fEntries, item);
    const int32_t count = TList_Length(l.fEntries);
    int32_t caret = l.fCaretPos;
    // The caret moves up by one when it stood on or after the removed entry: caret 3 with position
    // 3 becomes 2, caret 0 stays 0, and caret 1 with position 4 is kept. A missing caret stays -1.
    if (count == 0)
        caret = -1;
    else if (caret >= position)
        caret = caret - 1 < 0 ? 0 : caret - 1;
    // Handles to the removed entry must be gone before the calls below read the record. Caret and
    // top are cleared in any case and placed again from the values saved above.
    Edit(self, [&](TPLList& r) {
        r.fFoundItem = tova_pix_nil;
        r.fItemNum = count;
        r.fLineTotal -= it.fLineNum;
        if (wasSelected)
            r.fSelected = tova_pix_nil;
        r.fCaretPos = -1;
        r.fCaret = tova_pix_nil;
        r.fTop = tova_pix_nil;
    });
    // The view keeps its top line, within the shorter list, and shows the
    // entry that holds it (the first entry would leave rows and scroll bar apart).
    const int32_t largest = LargestTopLine(self);
    // With a saved top line of 8 and a largest possible one of 6 the view moves to 6; a saved 4
    // stays 4.
    const int32_t topLine = l.fTopLine < largest ? l.fTopLine : largest;
    SetTop(self, EntryHoldingLine(Read(self), topLine), topLine);
    (void)TPLList_Common_MoveCaret(self, caret, tova_true, tova_false, kForward, tova_false);
    // A drop-down list passes the lost selection on to its first selectable entry, without a pick
    // event. If there is none, it is left with neither selection nor caret.
    if (wasSelected && (l.fFlags & PLLIST_FLAG_DROPDOWN)) {
        const int32_t first = TPLList_Common_FirstSelectablePos(self);
        if (first >= 0) {
            TPLList_Common_SelectAt(self, first, tova_true, tova_false);
            (void)TPLList_Common_MoveCaret(self, first, tova_true, tova_false, kForward, tova_false);
        } else {
            TPLList_Common_ClearCaret(self);
        }
    }
    // Only an entry as wide or as tall as the stored maximum can lower it by leaving, so other
    // removals skip the walk over all entries.
    const TPLList after = Read(self);
    if (count == 0)
        Edit(self, [](TPLList& r) {
            r.fItemWidth = kPLList_EmptyItemWidth;
            r.fItemHeight = kPLList_EmptyItemHeight;
        });
    else if (width >= after.fItemWidth || height >= after.fItemHeight)
        RecomputeMaxima(self);
    TPLList_Common_UpdateScrollBar(self);
}

void SetItemFlag(TPLPlate self, tova_pix item, uint32_t flag, bool on)
{
    const TPLList l = Read(self);
    TPLListItem it = GetItem(l, item);
    it.fFlags = on ? (it.fFlags | flag) : (it.fFlags & ~flag);
    PutItem(l, item, it);
}

// Key handlers act only while the list is editing and holds entries.
bool ActsOnKeys(TPLPlate self)
{
    const TPLList l = Read(self);
    return (l.fFlags & PLLIST_FLAG_EDITING) && l.fItemNum > 0;
}

// Lets the view scroll to the end when no stop is left that way, so skipped labels at the very top
// or bottom can be reached. The key counts as used even if the caret stayed.
tova_bool KeyMove(TPLPlate self, int32_t position, tova_bool force, int32_t direction)
{
    (void)TPLList_Common_MoveCaret(self, position, force, tova_true, direction, tova_true);
    TPLList_Common_UpdateScrollBar(self);
    return tova_true;
}

// The entry a page of the client height away from the caret.
int32_t PageFrom(TPLPlate self, int32_t direction)
{
    // Steps on until the entries passed fill the client height or the list ends. With entries 20
    // high and a client of 90, five entries make 100, so caret 2 goes forward to 7.
    const TPLList l = Read(self);
    const int32_t h = ClientHeight(self);
    int32_t p = l.fCaretPos, sum = 0;
    const int32_t step = direction == kForward ? 1 : -1;
    for (tova_pix item = Step(l, Nth(l, p), direction); item && sum < h; item = Step(l, item, direction)) {
        p += step;
        sum += HeightOf(GetItem(l, item));
    }
    return p;
}

tova_bool PageKey(TPLPlate self, int32_t direction)
{
    if (!ActsOnKeys(self))
        return tova_false;
    // Without a caret, a page key starts at the first entry whichever its direction.
    const int32_t to = TPLList_Common_GetCaretPos(self) < 0 ? 0 : PageFrom(self, direction);
    return KeyMove(self, to, tova_false, direction);
}

}  // namespace plcompo_list

using namespace plcompo_list;

TPLPlate PLCompo_MeasurePane(TPLPlate plate)
{
    TPL* pl = TPLPlate_GetPL(plate);
    return pl ? pl->fRootPane : kPLPlate_Nil;
}

void PLCompo_SetBoxDefaults(int32_t* style, int32_t foreWord, const PLCompoBoxDefaults& box)
{
    style[foreWord] = static_cast<int32_t>(box.fFore);
    style[foreWord + 1] = static_cast<int32_t>(box.fBack);
    const int32_t sides[] = {box.fMargin, box.fBorderWidth, box.fPadding, box.fBorderStyle,
                             static_cast<int32_t>(box.fBorderColor)};
    // Each of the five values fills four words. With foreWord 0 they cover words 2 to 21 and end
    // just before the list block at 22, so the style needs room for 22 words from foreWord on.
    int32_t word = foreWord + 2;
    for (const int32_t side : sides)
        for (int32_t i = 0; i < 4; ++i)
            style[word++] = side;
}

void PLCompo_ApplyBoxGroups(TPLPlate plate, const int32_t* style, int32_t marginWord)
{
    // The groups follow each other in steps of 4 words: with margins at word 2, border widths are
    // read from 6, padding from 10 and border style from 14.
    TPLPlate_SetEdges(plate, style + marginWord, style + marginWord + 4, style + marginWord + 8);
    TPLPlate_SetEdgeExtra(plate, style + marginWord + 12);
}

// Shifts the bar's bounds to coordinates that start at the corner of the given rectangle: a bar at
// x 280 in a list at x 100 gives 180. The size is unchanged.
TRect PLCompo_BarBoundsIn(TPLPlate bar, const TRect& own)
{
    TRect r;
    TPLPlate_GetBounds(bar, &r);
    r.fX -= own.fX;
    r.fY -= own.fY;
    return r;
}

void PLCompo_RouteToBar(TPLPlate bar, const TRect& barRect, const TPLEvent* event, int32_t x, int32_t y)
{
    // The bar gets a copy with itself as target and the point relative to its own corner, so the
    // caller's event stays as it was. A point at x 195 with the bar at 180 arrives as 15.
    TPLEvent inBar = *event;
    inBar.fTarget = bar;
    inBar.fWords[0] = x - barRect.fX;
    inBar.fWords[1] = y - barRect.fY;
    // Calls the class proc directly and ignores its answer; a kind the bar's class has no proc for
    // is dropped.
    const TPLClass* cls = TPLPlate_GetClass(bar);
    if (cls && cls->fProcs.fEventProc[event->fKind])
        (void)cls->fProcs.fEventProc[event->fKind](bar, &inBar);
}

// The caller owns the returned bytes, which end in a zero byte. A nil text or a failed lock gives
// an empty string; only a failed allocation gives null.
char* PLCompo_CopyText(tova_vhandle text)
{
    const int32_t length = text ? TString_Length(text) : 0;
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!copy)
        return nullptr;
    const auto* bytes = text ? static_cast<const char*>(tova_std_vhandle_lock(text)) : nullptr;
    if (bytes)
        std::memcpy(copy, bytes, static_cast<size_t>(length));
    if (text)
        tova_std_vhandle_unlock(text);
    copy[bytes ? length : 0] = 0;
    return copy;
}

// ---- Life -------------------------------------------------------------------------------------------------

tova_bool TPLList_Common_Create(TPLPlate self)
{
    TOVA_ASSERT(IsList(self));
    TPL* pl = TPLPlate_GetPL(self);
    const TPLPlate bar = pl ? TPLPlate_New(pl, PLATE_CLASSID_SCROLLBAR) : kPLPlate_Nil;
    if (!bar)
        return tova_false;
    const int32_t* style = TPLPlate_GetClassStyle(self);
    // The list's id travels as the bar's user value, and OnScroll turns it back into a plate
    // handle. A pointer would not do, since plates can move.
    TPLScrollBar_SetScrollProc(bar, TPLList_Common_OnScroll, static_cast<intptr_t>(self.fId));
    TPLScrollBar_SetLineStep(bar, 1);
    TPLScrollBar_SetBarWidth(bar, style ? style[kPLListStyle_Block] : 0);
    TPLScrollBar_SetKnobMinSize(bar, style ? style[kPLListStyle_Block + 1] : 0);
    TPLPlate_SetVisible(bar, tova_false);
    TPWSControlInfo barInfo{};
    barInfo.fVertical = 1;
    auto* entries = static_cast<TSpecList*>(tova_std_memory_zeroalloc(sizeof(TSpecList)));
    // The order of these tests matters: when one fails, the entry list has not been initialised,
    // so its memory is freed without being finalised. The list record is still untouched at this
    // point.
    if (!TPLPlate_SetAttributes(bar, &barInfo) || !entries ||
        !TSpecList_Initialize(entries, static_cast<int32_t>(sizeof(TPLListItem)))) {
        if (entries)
            tova_std_memory_free(entries);
        TPLPlate_Delete(bar);
        return tova_false;
    }
    TPLPlate_SetPix(bar, tova_pix_nil);
    Edit(self, [&](TPLList& r) {
        r = TPLList{};
        r.fCharset = -1;
        r.fItemWidth = kPLList_EmptyItemWidth;
        r.fItemHeight = kPLList_EmptyItemHeight;
        r.fCaretPos = -1;
        r.fScrollBar = bar;
        r.fEntries = entries;
        r.fAlign = 74;
    });
    if (style)
        PLCompo_ApplyBoxGroups(self, style, kPLListStyle_Margin);
    return tova_true;
}

void TPLList_Common_Tidy(TPLPlate self)
{
    TOVA_ASSERT(IsList(self));
    const TPLList l = Read(self);
    if (l.fEntries) {
        // The text and line blocks hang off the records, so they are freed before the list that
        // holds them.
        for (tova_pix p = TList_First(l.fEntries); p; p = TList_Next(l.fEntries, p)) {
            TPLListItem it = GetItem(l, p);
            FreeItemBlocks(&it);
        }
        TList_Finalize(l.fEntries);
        tova_std_memory_free(l.fEntries);
    }
    // The record is emptied before the bar is deleted, so a call that comes back to the list
    // meanwhile would find nil handles. The bar's handle is taken from the earlier copy.
    Edit(self, [](TPLList& r) {
        r.fEntries = nullptr;
        r.fLineTotal = 0;
        r.fFoundItem = tova_pix_nil;
        r.fScrollBar = kPLPlate_Nil;
        r.fSelected = r.fCaret = r.fTop = tova_pix_nil;
        r.fItemNum = 0;
    });
    if (l.fScrollBar) {
        TPLPlate_SetParent(l.fScrollBar, kPLPlate_Nil);
        TPLPlate_Delete(l.fScrollBar);
    }
}

int32_t TPLList_Common_ApplyInfo(TPLPlate self, const TPWSControlInfo* info)
{
    TOVA_ASSERT(IsList(self));
    TOVA_ASSERT(info->fSize > 0);
    const bool rtl = (info->fLayoutFlags & PLATE_LAYOUT_MIRRORED) != 0;
    // The character set has to be stored before SetFont runs, because SetFont measures the entries
    // and TextWidth reads the set from the record.
    Edit(self, [&](TPLList& r) {
        r.fCharset = info->fCharset;
        r.fSize = info->fSize;
        r.fFlags = info->fMultiple ? (r.fFlags | PLLIST_FLAG_MULTIPLE) : (r.fFlags & ~PLLIST_FLAG_MULTIPLE);
        r.fAlign = rtl || TPLPlate_IsMirrored(self) ? 116 : 74;
    });
    (void)TPLList_Common_SetFont(self, info->fFont);
    if (const TPLPlate bar = Read(self).fScrollBar) {
        TPLPlate_SetLayoutFlags(bar, rtl ? PLATE_LAYOUT_MIRRORED : 0);
        TPLPlate_SetParent(bar, info->fOwnerPane);
    }
    TPLPlate_SetColorOverrides(self, info->fForeColor, info->fBackColor);
    return 1;
}

void TPLList_Common_ReadInfo(TPLPlate self, TPWSControlInfo* info)
{
    TOVA_ASSERT(IsList(self));
    const TPLList l = Read(self);
    info->fFont = l.fFont;
    info->fSize = l.fSize;
    info->fMultiple = (l.fFlags & PLLIST_FLAG_MULTIPLE) ? 1 : 0;
    info->fKind = -1;
}

void TPLList_Common_GetPreferredSize(TPLPlate self, int32_t* outWidth, int32_t* outHeight)
{
    TOVA_ASSERT(IsList(self));
    const TPLList l = Read(self);
    int32_t e[4];
    // The height is the row count times the tallest entry, plus the top and bottom edges: 4 rows
    // of 17 with edges of 2 each give 72. The product is formed in 64 bits so that a large row
    // count cannot overflow it. The width includes the bar even while it is hidden.
    TPLPlate_GetEdgeTotals(self, e);
    *outWidth = l.fItemWidth + (l.fScrollBar ? TPLScrollBar_GetBarWidth(l.fScrollBar) : 0) + e[1] + e[3];
    *outHeight = PLCompo_Length(int64_t{l.fSize} * l.fItemHeight + e[0] + e[2]);
}

// ---- Entries ---------------------------------------------------------------------------------------------------

namespace {

// The entry of a page's option or group, in the page's font or else the
// list's, built and put in its place; nil, nothing kept, when memory runs out.
tova_pix AddEntry(TPLPlate self, const TPLList& l, const TPWSControlInfo* info, const TPWSOptionPlace* place,
                  uint32_t flags, const char* text, int32_t length, TPLListItem* it, int32_t* position)
{
    if (!BuildItem(self, flags, info->fFont ? info->fFont : l.fFont, info->fPix, text, length, it))
        return tova_pix_nil;
    // Until the insertion succeeds the blocks belong to the local record; afterwards they belong
    // to the list.
    const tova_pix item = InsertItem(self, place, *it, position);
    if (!item)
        FreeItemBlocks(it);
    return item;
}

}  // namespace

tova_bool TPLList_Common_AddOption(TPLPlate self, const TPWSControlInfo* info, const TPWSOptionPlace* place,
                                   tova_bool* outSelect, int32_t* outPosition)
{
    TOVA_ASSERT(IsList(self));
    *outSelect = tova_false;
    *outPosition = -1;
    const TPLList l = Read(self);
    if (!l.fEntries)
        return tova_false;
    const bool multiple = (l.fFlags & PLLIST_FLAG_MULTIPLE) != 0;
    uint32_t flags = info->fOptGroup ? PLLIST_ITEMFLAG_OPTGROUP_ITEM : PLLIST_ITEMFLAG_NORMAL;
    bool disabled = info->fDisabled != 0;
    // The group handle is the label entry's own handle, so a disabled label disables the options
    // added under it.
    if (info->fOptGroup && (GetItem(l, info->fOptGroup).fFlags & PLLIST_ITEMFLAG_DISABLED))
        disabled = true;
    // A single-choice list leaves the flag off here: SelectItem sets it and clears the previous
    // entry's, which a flag set directly would leave in place.
    if (multiple && info->fSelected)
        flags |= PLLIST_ITEMFLAG_SELECTED;
    if (disabled)
        flags |= PLLIST_ITEMFLAG_DISABLED;
    // In a single-choice list an option is chosen if the page says so, or if it is enabled and
    // nothing is chosen yet. Adding a disabled option and then two plain ones selects the second
    // of the three.
    const bool select = !multiple && (info->fSelected || (!disabled && !l.fSelected));
    TPLListItem it;
    int32_t position = -1;
    const int32_t length = TextLength(info->fValue, info->fValueLength);
    const tova_pix item = AddEntry(self, l, info, place, flags, info->fValue, length, &it, &position);
    if (!item)
        return tova_false;
    // Selected before the caret is placed, as WrapAndPlaceCaret puts it on the selected position.
    if (select)
        TPLList_Common_SelectItem(self, item, tova_true, tova_false);
    WrapAndPlaceCaret(self, item);
    *outSelect = select ? tova_true : tova_false;
    *outPosition = position;
    return tova_true;
}

tova_bool TPLList_Common_AddOptGroup(TPLPlate self, const TPWSControlInfo* info, const TPWSOptionPlace* place,
                                     tova_pix* outGroup)
{
    TOVA_ASSERT(IsList(self));
    TOVA_ASSERT(info->fKind == 13);
    *outGroup = tova_pix_nil;
    const TPLList l = Read(self);
    if (!l.fEntries)
        return tova_false;
    const char* text = info->fLabel ? info->fLabel : info->fValue;
    const int32_t length = info->fLabel ? TextLength(info->fLabel, info->fLabelLength)
                                        : TextLength(info->fValue, info->fValueLength);
    uint32_t flags = PLLIST_ITEMFLAG_OPTGROUP_LABEL;
    if (info->fDisabled)
        flags |= PLLIST_ITEMFLAG_DISABLED;
    TPLListItem it;
    int32_t position = -1;
    const tova_pix item = AddEntry(self, l, info, place, flags, text, length, &it, &position);
    if (!item)
        return tova_false;
    // A label's group is its own handle, which exists only after the insertion. The copy is stored
    // before wrapping, since storing it afterwards would put back the old line count.
    it.fGroup = item;
    PutItem(l, item, it);
    WrapAndPlaceCaret(self, item);
    *outGroup = item;
    return tova_true;
}

tova_bool TPLList_Common_RemoveOption(TPLPlate self, tova_pix pageInput, int32_t position)
{
    TOVA_ASSERT(IsList(self));
    const TPLList l = Read(self);
    int32_t i = 0;
    for (tova_pix p = l.fEntries ? TList_First(l.fEntries) : tova_pix_nil; p; p = TList_Next(l.fEntries, p), ++i) {
        const TPLListItem it = GetItem(l, p);
        // The option is found by its page input; labels are passed over even when theirs matches.
        if (it.fPageInputPix == pageInput && !(it.fFlags & PLLIST_ITEMFLAG_OPTGROUP_LABEL)) {
            // The caret follows the position the page names, which is where the option stood.
            (void)position;
            RemoveAt(self, i);
            return tova_true;
        }
    }
    return tova_false;
}

tova_bool TPLList_Common_RemoveOptGroup(TPLPlate self, tova_pix pageInput, tova_pix group)
{
    TOVA_ASSERT(IsList(self));
    const TPLList l = Read(self);
    const int32_t position = TPLList_Common_FindOptGroup(self, group);
    // The handle must name a label in this list and its page input must agree. Only the label
    // entry is removed here; the group's options are not touched.
    if (position < 0 || GetItem(l, group).fPageInputPix != pageInput)
        return tova_false;
    if (l.fCaretPos > l.fItemNum - 1)
        SetCaretField(self, l.fItemNum - 1);
    RemoveAt(self, position);
    return tova_true;
}

tova_bool TPLList_Common_SetItemText(TPLPlate self, int32_t position, const char* text, int32_t length)
{
    TOVA_ASSERT(IsList(self));
    const TPLList l = Read(self);
    const tova_pix item = Nth(l, position);
    if (!item)
        return tova_false;
    // Copied before the entry is touched, so running out of memory leaves the old text in place.
    const TString copy = String_NewSS(text ? text : "", text ? TextLength(text, length) : 0);
    if (!copy)
        return tova_false;
    TPLListItem it = GetItem(l, item);
    const TString old = it.fText;
    it.fText = copy;
    Measure(self, &it);
    PutItem(l, item, it);
    if (old)
        tova_std_vhandle_free(old);
    RecomputeMaxima(self);
    if (IsMultiLine(self)) {
        (void)TPLList_Common_WrapItem(self, item, ClientWidth(self));
        TPLList_Common_UpdateScrollBar(self);
    }
    return tova_true;
}

tova_bool TPLList_Common_SetFont(TPLPlate self, void* font)
{
    TOVA_ASSERT(IsList(self));
    Edit(self, [&](TPLList& r) { r.fFont = font; });
    const TPLList l = Read(self);
    // Entries that came with a font of their own take the new one as well, and their widths and
    // line heights are measured again.
    for (tova_pix p = l.fEntries ? TList_First(l.fEntries) : tova_pix_nil; p; p = TList_Next(l.fEntries, p)) {
        TPLListItem it = GetItem(l, p);
        it.fFont = font;
        Measure(self, &it);
        PutItem(l, p, it);
    }
    RecomputeMaxima(self);
    return tova_true;
}

int32_t TPLList_Common_GetItemNum(TPLPlate self)
{
    const TPLList l = Read(self);
    return l.fEntries ? TList_Length(l.fEntries) : 0;
}

tova_pix TPLList_Common_ItemAt(TPLPlate self, int32_t position) { return Nth(Read(self), position); }

tova_pix TPLList_Common_NextItem(TPLPlate self, tova_pix item)
{
    const TPLList l = Read(self);
    return l.fEntries && item ? TList_Next(l.fEntries, item) : tova_pix_nil;
}

uint32_t TPLList_Common_ItemFlags(TPLPlate self, tova_pix item) { return GetItem(Read(self), item).fFlags; }
uint32_t TPLList_Common_ItemFlagsAt(TPLPlate self, int32_t position)
{
    return TPLList_Common_ItemFlags(self, TPLList_Common_ItemAt(self, position));
}
tova_pix TPLList_Common_ItemPageInput(TPLPlate self, tova_pix item) { return GetItem(Read(self), item).fPageInputPix; }
int32_t TPLList_Common_ItemLineCount(TPLPlate self, tova_pix item) { return GetItem(Read(self), item).fLineNum; }
int32_t TPLList_Common_ItemLineHeight(TPLPlate self, tova_pix item) { return GetItem(Read(self), item).fLineHeight; }
int32_t TPLList_Common_ItemHeight(TPLPlate self, tova_pix item) { return HeightOf(GetItem(Read(self), item)); }
TString TPLList_Common_ItemTextAt(TPLPlate self, int32_t position)
{
    const TPLList l = Read(self);
    return GetItem(l, Nth(l, position)).fText;
}
void* TPLList_Common_GetItemFontAt(TPLPlate self, int32_t position)
{
    const TPLList l = Read(self);
    return position < 0 ? nullptr : GetItem(l, Nth(l, position)).fFont;
}

int32_t TPLList_Common_GetLineNum(TPLPlate self) { return Read(self).fLineTotal; }

void TPLList_Common_GetItemMargins(TPLPlate, int32_t out[4])
{
    for (int32_t i = 0; i < 4; ++i)
        out[i] = kPLList_ItemMargin;
}

int32_t TPLList_Common_GetItemHeight(TPLPlate self) { return Read(self).fItemHeight; }

tova_bool TPLList_Common_WrapAll(TPLPlate self, int32_t width)
{
    if (!IsMultiLine(self))
        return tova_true;
    const TPLList l = Read(self);
    bool ok = true;
    // The wrap stands before the test of ok, so the remaining entries are wrapped even after one
    // has failed.
    for (tova_pix p = l.fEntries ? TList_First(l.fEntries) : tova_pix_nil; p; p = TList_Next(l.fEntries, p))
        ok = TPLList_Common_WrapItem(self, p, width) && ok;
    return ok ? tova_true : tova_false;
}

tova_bool TPLList_Common_WrapItem(TPLPlate self, tova_pix item, int32_t width)
{
    const TPLList l = Read(self);
    TPLListItem it = GetItem(l, item);
    if (!it.fText)
        return tova_false;
    // Kept so that the line total changes by the difference: an entry going from 1 line to 3 adds
    // 2.
    const int32_t was = it.fLineNum;
    // A growth that failed took the table: this wrap starts a new one.
    if (!it.fLineInfo) {
        it.fLineInfo = tova_std_vhandle_zeroalloc(kLineBlock * 2 * static_cast<int32_t>(sizeof(int32_t)));
        if (!it.fLineInfo)
            return tova_false;
        it.fLineCap = 1;
    }
    const int32_t available = width - Indent(it.fFlags);
    const int32_t maxLines = Config(self, kPLConfig_ListEntryLines);
    const int32_t length = TString_Length(it.fText);
    int32_t lines = 0, start = 0;
    bool ok = true;
    // Each round takes as many whole characters as fit and stores their start and length. With
    // seven letters 10 wide and a width of 35, the lines are (0, 3), (3, 3) and (6, 1). Text
    // beyond the allowed number of lines gets no line.
    while (start < length && lines < maxLines) {
        int32_t end = start, used = 0;
        while (end < length) {
            const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(it.fText));
            // Steps by whole characters of the list's character set, so a multi-byte character is
            // not split between lines.
            const int32_t step = bytes ? CharSet_StepLength(bytes + end, length - end, l.fCharset) : 0;
            tova_std_vhandle_unlock(it.fText);
            if (step <= 0)
                break;
            const int32_t w = TextWidth(self, it.fFont, it.fText, end, step);
            if (used + w > available)
                break;
            used += w;
            end += step;
        }
        // Not even one character fits, or the text could not be stepped through. The entry falls
        // back to the single empty line written below, and the loop ends instead of repeating at
        // the same start.
        if (end == start) {
            lines = 0;
            break;
        }
        // The sixth line, at index 5, is the first to need more than the initial block: the table
        // grows from 40 to 80 bytes.
        if (lines >= it.fLineCap * kLineBlock) {
            const int32_t bytes = (it.fLineCap + 1) * kLineBlock * 2 * static_cast<int32_t>(sizeof(int32_t));
            if (!it.fLineInfo || !tova_std_vhandle_realloc(it.fLineInfo, bytes)) {
                ok = false;
                break;
            }
            ++it.fLineCap;
        }
        auto* table = static_cast<int32_t*>(tova_std_vhandle_lock(it.fLineInfo));
        if (table) {
            table[2 * lines] = start;
            table[2 * lines + 1] = end - start;
        }
        tova_std_vhandle_unlock(it.fLineInfo);
        ++lines;
        start = end;
    }
    // With its table gone the entry has no lines and no capacity, and its old lines leave the
    // total. The next wrap starts with a new table and counts its difference from 0.
    if (!ok) {
        if (it.fLineInfo)
            tova_std_vhandle_free(it.fLineInfo);
        it.fLineInfo = tova_vhandle_nil;
        it.fLineCap = 0;
        it.fLineNum = 0;
        PutItem(l, item, it);
        Edit(self, [&](TPLList& r) { r.fLineTotal -= was; });
        return tova_false;
    }
    // An empty text comes here too: the entry keeps one line, so it still counts as a row when
    // scrolling.
    if (lines == 0) {
        auto* table = static_cast<int32_t*>(tova_std_vhandle_lock(it.fLineInfo));
        if (table)
            table[0] = table[1] = 0;
        tova_std_vhandle_unlock(it.fLineInfo);
        lines = 1;
    }
    it.fLineNum = lines;
    PutItem(l, item, it);
    Edit(self, [&](TPLList& r) { r.fLineTotal += lines - was; });
    return tova_true;
}

tova_bool TPLList_Common_ItemLine(TPLPlate self, tova_pix item, int32_t line, int32_t* outStart, int32_t* outLength)
{
    const TPLListItem it = GetItem(Read(self), item);
    // The outputs are left untouched when the answer is false.
    if (line < 0 || line >= it.fLineNum || !it.fLineInfo)
        return tova_false;
    const auto* table = static_cast<const int32_t*>(tova_std_vhandle_lock(it.fLineInfo));
    if (table) {
        *outStart = table[2 * line];
        *outLength = table[2 * line + 1];
    }
    tova_std_vhandle_unlock(it.fLineInfo);
    return table ? tova_true : tova_false;
}

int32_t TPLList_Common_FindOption(TPLPlate self, int32_t optionIndex, tova_pix* outItem)
{
    const TPLList l = Read(self);
    int32_t position = 0, index = 0;
    tova_pix p = l.fEntries ? TList_First(l.fEntries) : tova_pix_nil;
    // On from the option found last when it lies before this one.
    if (l.fFoundItem && l.fFoundIndex <= optionIndex) {
        p = l.fFoundItem;
        position = l.fFoundPosition;
        index = l.fFoundIndex;
    }
    for (; p; p = TList_Next(l.fEntries, p), ++position) {
        if (GetItem(l, p).fFlags & PLLIST_ITEMFLAG_OPTGROUP_LABEL)
            continue;
        // The index goes up only on options. With entries label, A, B, label, C, option index 2 is
        // C at position 4; resuming from A with index 0 gives the same answer.
        if (index++ == optionIndex) {
            if (outItem)
                *outItem = p;
            // Only a hit is remembered; a miss leaves the earlier find, which still holds because
            // no entry moved.
            Edit(self, [&](TPLList& r) {
                r.fFoundItem = p;
                r.fFoundIndex = optionIndex;
                r.fFoundPosition = position;
            });
            return position;
        }
    }
    if (outItem)
        *outItem = tova_pix_nil;
    return -1;
}

int32_t TPLList_Common_FindOptGroup(TPLPlate self, tova_pix group)
{
    const TPLList l = Read(self);
    if (!group)
        return -1;
    int32_t position = 0;
    for (tova_pix p = l.fEntries ? TList_First(l.fEntries) : tova_pix_nil; p;
         p = TList_Next(l.fEntries, p), ++position) {
        const TPLListItem it = GetItem(l, p);
        // Compares handles before looking at flags, so a handle that is not in this list gives -1
        // without being read.
        if (p == group && (it.fFlags & PLLIST_ITEMFLAG_OPTGROUP_LABEL))
            return position;
    }
    return -1;
}

int32_t TPLList_Common_OptionIndexOf(TPLPlate self, int32_t position)
{
    const TPLList l = Read(self);
    if (position < 0)
        return -1;
    int32_t i = 0, index = 0;
    for (tova_pix p = l.fEntries ? TList_First(l.fEntries) : tova_pix_nil; p; p = TList_Next(l.fEntries, p), ++i) {
        // For entries label, A, B, label, C, position 4 gives option index 2. Positions 0 and 3
        // are labels and give -1, as does one past the end.
        const bool label = (GetItem(l, p).fFlags & PLLIST_ITEMFLAG_OPTGROUP_LABEL) != 0;
        if (i == position)
            return label ? -1 : index;
        if (!label)
            ++index;
    }
    return -1;
}

// ---- Selection ------------------------------------------------------------------------------------------------

void TPLList_Common_SelectItem(TPLPlate self, tova_pix item, tova_bool select, tova_bool notify)
{
    TOVA_ASSERT(IsList(self));
    const TPLList l = Read(self);
    if (!item)
        return;
    // With multiple choice the state lives in the entries' flags alone and fSelected is not
    // touched; with single choice fSelected and the flag change together.
    if (l.fFlags & PLLIST_FLAG_MULTIPLE) {
        SetItemFlag(self, item, PLLIST_ITEMFLAG_SELECTED, select);
    } else if (select) {
        // The old choice loses its flag before the new one gets it, which keeps a single flagged
        // entry. Choosing the same entry again leaves its flag set.
        if (l.fSelected && l.fSelected != item)
            SetItemFlag(self, l.fSelected, PLLIST_ITEMFLAG_SELECTED, false);
        SetItemFlag(self, item, PLLIST_ITEMFLAG_SELECTED, true);
        Edit(self, [&](TPLList& r) { r.fSelected = item; });
    } else {
        SetItemFlag(self, item, PLLIST_ITEMFLAG_SELECTED, false);
        if (l.fSelected == item)
            Edit(self, [](TPLList& r) { r.fSelected = tova_pix_nil; });
    }
    // Sent last, so a listener that asks for the state sees the new one.
    if (notify)
        NotifyPick(self, OrderOf(l, item));
}

void TPLList_Common_SelectAt(TPLPlate self, int32_t position, tova_bool select, tova_bool notify)
{
    TPLList_Common_SelectItem(self, TPLList_Common_ItemAt(self, position), select, notify);
}

void TPLList_Common_ToggleAt(TPLPlate self, int32_t position, tova_bool notify)
{
    TOVA_ASSERT(TPLList_Common_IsMultiple(self));
    const TPLList l = Read(self);
    const tova_pix item = Nth(l, position);
    const uint32_t flags = GetItem(l, item).fFlags;
    // Tests the handle as well, because a position out of range gives a zero record that must be
    // neither toggled nor reported.
    if (!item || !IsSelectable(flags))
        return;
    SetItemFlag(self, item, PLLIST_ITEMFLAG_SELECTED, !(flags & PLLIST_ITEMFLAG_SELECTED));
    if (notify)
        NotifyPick(self, position);
}

int32_t TPLList_Common_GetSelectedPos(TPLPlate self)
{
    const TPLList l = Read(self);
    // Multiple choice keeps no single handle, so the first flagged entry stands for the selection.
    if (!(l.fFlags & PLLIST_FLAG_MULTIPLE))
        return OrderOf(l, l.fSelected);
    int32_t i = 0;
    for (tova_pix p = l.fEntries ? TList_First(l.fEntries) : tova_pix_nil; p; p = TList_Next(l.fEntries, p), ++i)
        if (GetItem(l, p).fFlags & PLLIST_ITEMFLAG_SELECTED)
            return i;
    return -1;
}

int32_t TPLList_Common_FirstSelectablePos(TPLPlate self)
{
    const TPLList l = Read(self);
    int32_t i = 0;
    for (tova_pix p = l.fEntries ? TList_First(l.fEntries) : tova_pix_nil; p; p = TList_Next(l.fEntries, p), ++i)
        if (IsSelectable(GetItem(l, p).fFlags))
            return i;
    return -1;
}

tova_bool TPLList_Common_IsItemSelected(TPLPlate self, tova_pix item)
{
    return (TPLList_Common_ItemFlags(self, item) & PLLIST_ITEMFLAG_SELECTED) ? tova_true : tova_false;
}

// ---- Caret and scrolling ------------------------------------------------------------------------------------------

int32_t TPLList_Common_MoveCaret(TPLPlate self, int32_t position, tova_bool force, tova_bool scrollAtEnd,
                                 int32_t direction, tova_bool scroll)
{
    TOVA_ASSERT(IsList(self));
    const TPLList l = Read(self);
    const int32_t count = l.fEntries ? TList_Length(l.fEntries) : 0;
    // An unknown direction or a position past the last entry changes nothing. In an empty list
    // that leaves only a negative position to go on.
    if ((direction != kForward && direction != kBackward) || position >= count)
        return l.fCaretPos;
    // Force is for callers that have changed the view or the entries and need the scroll and the
    // hook even at the same position.
    if (!force && position == l.fCaretPos)
        return l.fCaretPos;
    if (l.fTopPos < 0 || l.fTopLine < 0)
        SetTop(self, l.fTopPos < 0 ? 0 : l.fTopPos, l.fTopLine < 0 ? 0 : l.fTopLine);
    if (position < 0) {
        TOVA_ASSERT(position == -1);
        if (position == -1)
            SetCaretField(self, -1);
        return Read(self).fCaretPos;
    }
    // A skipped entry passes the caret on in the direction of travel: forward onto a label at 3
    // goes to 4 if that is a stop. With none left the target is -1 and the caret stays where it
    // was.
    int32_t target = IsStop(GetItem(l, Nth(l, position)).fFlags, SkipMask(self)) ? position
                                                                                : NextStop(self, l, position, direction);
    if (target >= 0) {
        SetCaretField(self, target);
        if (scroll)
            TPLList_Common_ScrollToCaret(self);
    } else if (scrollAtEnd && scroll) {
        // Only the view moves here, to its lowest or highest place, which shows skipped entries at
        // the edge of the list.
        if (direction == kForward) {
            const int32_t line = LargestTopLine(self);
            SetTop(self, EntryHoldingLine(Read(self), line), line);
        } else {
            SetTop(self, 0, 0);
        }
    }
    const TPLList now = Read(self);
    // The hook is called only while editing, and also when this move left an existing caret in
    // place.
    if (now.fCaretPos != -1 && (now.fFlags & PLLIST_FLAG_EDITING))
        CallCaretMoved(self);
    return now.fCaretPos;
}

int32_t TPLList_Common_SetCaret(TPLPlate self, int32_t position, int32_t direction)
{
    return TPLList_Common_MoveCaret(self, position, tova_false, tova_false, direction, tova_true);
}

int32_t TPLList_Common_GetCaretPos(TPLPlate self) { return Read(self).fCaretPos; }

void TPLList_Common_ClearCaret(TPLPlate self)
{
    // The top line goes with the top position, so that rows and scroll bar agree.
    Edit(self, [](TPLList& r) {
        r.fCaretPos = -1;
        r.fCaret = tova_pix_nil;
        r.fTopPos = 0;
        r.fTopLine = 0;
    });
    // The numbers are already 0; this call adds the handle of the first entry.
    SetTop(self, 0, 0);
}

void TPLList_Common_ScrollToCaret(TPLPlate self)
{
    const TPLList l = Read(self);
    if (l.fCaretPos < 0)
        return;
    const int32_t h = ClientHeight(self);
    const int32_t caretLine = FirstLineOf(l, l.fCaretPos);
    if (caretLine < l.fTopLine) {
        SetTop(self, l.fCaretPos, caretLine);
        if (HeightsOf(l, l.fCaretPos, INT32_MAX) < h)
            SetTop(self, 0, 0);
        return;
    }
    const TPLListItem top = GetItem(l, Nth(l, l.fTopPos));
    const int32_t hidden = (l.fTopLine - FirstLineOf(l, l.fTopPos)) * top.fLineHeight;
    // If the caret's entry already fits, nothing moves. Otherwise it is brought to the bottom
    // edge, the shortest scroll down that shows it.
    if (HeightsOf(l, l.fTopPos, l.fCaretPos) - hidden > h) {
        const int32_t line = TPLList_Common_TopLineForBottom(self, l.fCaretPos);
        SetTop(self, EntryHoldingLine(l, line), line);
    }
}

int32_t TPLList_Common_TopLineForBottom(TPLPlate self, int32_t position)
{
    const TPLList l = Read(self);
    const int32_t h = ClientHeight(self);
    const tova_pix entry = Nth(l, position);
    int32_t line = FirstLineOf(l, position);
    int32_t sum = HeightOf(GetItem(l, entry));
    // An entry taller than the view is shown from its first line.
    if (sum > h)
        return line;
    for (tova_pix p = Step(l, entry, kBackward); p; p = Step(l, p, kBackward)) {
        const TPLListItem it = GetItem(l, p);
        // Goes up line by line, so a wrapped entry may be cut at the top. With a height of 100,
        // lines of 20 and one line per entry, position 9 takes four lines above it and gives 9 - 4
        // = 5.
        for (int32_t k = 0; k < it.fLineNum; ++k) {
            if (sum + it.fLineHeight > h)
                return line;
            sum += it.fLineHeight;
            --line;
        }
    }
    return line;
}

int32_t TPLList_Common_GetTopLine(TPLPlate self) { return Read(self).fTopLine; }
int32_t TPLList_Common_GetTopPos(TPLPlate self) { return Read(self).fTopPos; }

void TPLList_Common_ResetScroll(TPLPlate self)
{
    // Goes to the top first, then forces the caret's move, so the view scrolls down again only as
    // far as the caret needs.
    SetTop(self, 0, 0);
    (void)TPLList_Common_MoveCaret(self, Read(self).fCaretPos, tova_true, tova_false, kForward, tova_true);
    TPLList_Common_UpdateScrollBar(self);
}

int32_t TPLList_Common_GetVisibleLineNum(TPLPlate self)
{
    const TPLList l = Read(self);
    const int32_t h = ClientHeight(self);
    int32_t lines = 0, sum = 0, line = 0;
    for (tova_pix p = l.fEntries ? TList_First(l.fEntries) : tova_pix_nil; p; p = TList_Next(l.fEntries, p)) {
        const TPLListItem it = GetItem(l, p);
        // Counts whole lines from the top line down: with a height of 90 and lines of 20, four
        // fit. The result is at least 1, even when nothing fits or the list is empty.
        for (int32_t k = 0; k < it.fLineNum; ++k, ++line) {
            if (line < l.fTopLine)
                continue;
            if (sum + it.fLineHeight > h)
                return lines > 0 ? lines : 1;
            sum += it.fLineHeight;
            ++lines;
        }
    }
    return lines > 0 ? lines : 1;
}

void TPLList_Common_UpdateScrollBar(TPLPlate self)
{
    const TPLList l = Read(self);
    if (!l.fScrollBar)
        return;
    // Counted from the stored top line, so a new top must be set before this function is called.
    const int32_t visible = TPLList_Common_GetVisibleLineNum(self);
    const int32_t total = TPLList_Common_GetLineNum(self);
    // A disabled list's bar stays disabled: enabled again by the list's next
    // entry or size, it scrolled a list the page had disabled.
    TPWSAttribute disabled{PWS_ATTR_DISABLED, {total < visible || TPLPlate_IsDisabled(self) ? 1 : 0}};
    (void)TPLPlate_SetProperty(l.fScrollBar, &disabled);
    // This range serves a total below the visible count, which happens when the list has no lines,
    // as the count is at least 1. Otherwise the range holds top, visible and total, such as 5, 5
    // and 20.
    TPWSAttribute range{PWS_ATTR_SCROLL_RANGE, {0, 1, 1}};
    if (total >= visible)
        range = TPWSAttribute{PWS_ATTR_SCROLL_RANGE, {l.fTopLine, visible, total}};
    (void)TPLPlate_SetProperty(l.fScrollBar, &range);
    // A list scrolled to its end still shows fewer lines than its total, so the bar does not
    // vanish there.
    const bool shown = visible < total;
    if (shown) {
        TPLPlate_SetVisible(l.fScrollBar, tova_true);
        if (TPLPlate_IsShow(self))
            TPLPlate_Show(l.fScrollBar, tova_true);
    } else {
        TPLPlate_Show(l.fScrollBar, tova_false);
        TPLPlate_SetVisible(l.fScrollBar, tova_false);
    }
    TPLList_Common_UpdateClientRect(self);
}

void TPLList_Common_Repaint(TPLPlate self)
{
    const TPLPlate pane = TPLPlate_GetParent(self);
    auto* browserPane = pane ? static_cast<TBrowserPane*>(TPLPane_GetBrowserPane(pane)) : nullptr;
    // A hidden list, or one whose pane cannot be drawn, takes the plain invalidation even under
    // such a pane.
    if (browserPane && (TBrowserPane_Flags(browserPane) & kPLBrowserPane_DeferredPaint) && TPLPlate_IsShow(self) &&
        TPLPane_IsDrawable(pane)) {
        TBrowserPane_ChangeFlags(browserPane, TOVA_PANE_NEEDS_UPDATE, 0);
        TRect bounds;
        TPLPlate_GetBounds(self, &bounds);
        TPLPane_InvalidateRootRect(pane, &bounds);
        return;
    }
    TPLPlate_Invalidate(self);
}

tova_bool TPLList_Common_OnScroll(TPLPlate, intptr_t user, int32_t line)
{
    const TPLPlate self{static_cast<uint32_t>(user)};
    const TPLList l = Read(self);
    // Also ends the round if setting the bar's range makes it report the same line back.
    if (line == l.fTopLine)
        return tova_true;
    const int32_t most = TPLList_Common_GetLineNum(self) - TPLList_Common_GetVisibleLineNum(self);
    if (line > most)
        line = most;
    if (line < 0)
        line = 0;
    SetTop(self, EntryHoldingLine(l, line), line);
    TPLList_Common_UpdateScrollBar(self);
    TPLList_Common_Repaint(self);
    return tova_true;
}

// ---- Modes ---------------------------------------------------------------------------------------------------

tova_bool TPLList_Common_IsEditing(TPLPlate self) { return (Read(self).fFlags & PLLIST_FLAG_EDITING) != 0; }
tova_bool TPLList_Common_IsDropDownList(TPLPlate self) { return (Read(self).fFlags & PLLIST_FLAG_DROPDOWN) != 0; }
tova_bool TPLList_Common_IsMultiple(TPLPlate self) { return (Read(self).fFlags & PLLIST_FLAG_MULTIPLE) != 0; }
tova_bool TPLList_Common_IsCloseRequested(TPLPlate self)
{
    return (Read(self).fFlags & PLLIST_FLAG_CLOSE_REQUEST) != 0;
}

void TPLList_Common_SetEditing(TPLPlate self, tova_bool editing)
{
    TOVA_ASSERT(IsList(self));
    const TPLList l = Read(self);
    // A repeated call ends here, so the editing notice goes out only when the state changes.
    if (((l.fFlags & PLLIST_FLAG_EDITING) != 0) == (editing != 0))
        return;
    const bool dropDown = (l.fFlags & PLLIST_FLAG_DROPDOWN) != 0;
    if (editing) {
        // Set before the caret moves, because MoveCaret calls the hook only for a list that is
        // editing.
        Edit(self, [](TPLList& r) { r.fFlags |= PLLIST_FLAG_EDITING; });
        // A list without a caret gets one at the first stop. A drop-down list that has one goes
        // back to its selection, forced so that it scrolls even if the caret is there already.
        if (TPLList_Common_GetLineNum(self) > 0 && l.fCaretPos < 0)
            (void)TPLList_Common_SetCaret(self, 0, kForward);
        else if (dropDown)
            (void)TPLList_Common_MoveCaret(self, TPLList_Common_GetSelectedPos(self), tova_true, tova_false, kForward,
                                           tova_true);
        TPLList_Common_UpdateScrollBar(self);
    } else {
        Edit(self, [](TPLList& r) { r.fFlags &= ~PLLIST_FLAG_EDITING; });
    }
    if (!dropDown)
        TPLPlate_NotifyEditing(self, editing);
}

void TPLList_Common_SetDropDownList(TPLPlate self, tova_bool dropDown)
{
    Edit(self, [&](TPLList& r) {
        r.fFlags = dropDown ? (r.fFlags | PLLIST_FLAG_DROPDOWN) : (r.fFlags & ~PLLIST_FLAG_DROPDOWN);
    });
    // The bar has a drop-down setting of its own, which has to follow the list's flag.
    if (const TPLPlate bar = Read(self).fScrollBar)
        TPLScrollBar_SetDropDown(bar, dropDown);
}

void TPLList_Common_SetOwnerChoice(TPLPlate self, TPLPlate choice) { Edit(self, [&](TPLList& r) { r.fOwnerChoice = choice; }); }
TPLPlate TPLList_Common_GetOwnerChoice(TPLPlate self) { return Read(self).fOwnerChoice; }
void TPLList_Common_SetSize(TPLPlate self, int32_t rows) { Edit(self, [&](TPLList& r) { r.fSize = rows; }); }
void TPLList_Common_SetCloseRequest(TPLPlate self, tova_bool on)
{
    // Only records the request; nothing is closed here.
    Edit(self, [&](TPLList& r) {
        r.fFlags = on ? (r.fFlags | PLLIST_FLAG_CLOSE_REQUEST) : (r.fFlags & ~PLLIST_FLAG_CLOSE_REQUEST);
    });
}
// Stores the pointer and not the colours, so the block has to stay valid for as long as the list
// uses it.
void TPLList_Common_SetColorBlock(TPLPlate self, const uint32_t* block) { Edit(self, [&](TPLList& r) { r.fColorBlock = block; }); }
TPLPlate TPLList_Common_GetScrollBar(TPLPlate self) { return Read(self).fScrollBar; }
