// The numbered bookmarks and marks of an extension tree.
#include <cstring>

#include "tova/noredist/pdf/nppdf/tova_ddext.h"

namespace {

struct Kind {
    int32_t fList;     // bookmarks or marks
    int32_t fElement;  // bookmark or mark
};
constexpr Kind kBookmarks{TOVA_PDEELEM_BOOKMARKS, TOVA_PDEELEM_BOOKMARK};
// Pairs a list element with the element it holds, so that one set of helpers serves both families;
// the public functions differ in the Kind they pass and in the children they write or read.
constexpr Kind kMarks{TOVA_PDEELEM_MARKS, TOVA_PDEELEM_MARK};

tova_pix List(TDDExtTree* tree, const Kind& kind)
{
    return TDDExtTree_FindChild(tree, TDDExtTree_Media(tree), kind.fList);
}

tova_bool IsKind(TDDExtTree* tree, tova_pix pix, const Kind& kind)
{
    const TDDExtItem item = TTree_ReadItem<TDDExtItem>(&tree->fTree, pix);
    return item.fKind == TOVA_DDEXT_ITEM_ELEMENT && item.fElement == kind.fElement;
}

// Walks the list in document order and gives the first element whose number child reads as that
// value. An element whose number is missing or not a valid decimal is passed over rather than
// ending the search.
tova_pix FindNumbered(TDDExtTree* tree, const Kind& kind, int32_t number)
{
    const tova_pix list = List(tree, kind);
    if (!list) return tova_pix_nil;
    for (tova_pix c = TTree_FirstChild(&tree->fTree, list); c; c = TTree_Next(&tree->fTree, c)) {
        int32_t n = 0;
        if (IsKind(tree, c, kind) && TDDExtTree_ChildInt(tree, c, TOVA_PDEELEM_NUMBER, &n) == 0 && n == number)
            return c;
    }
    return tova_pix_nil;
}

// The largest number, not a count: numbers 1, 2 and 5 give 5, and an empty or missing list gives
// 0. The copy functions below append at this value plus one, which is therefore free.
int32_t HighestNumber(TDDExtTree* tree, const Kind& kind)
{
    const tova_pix list = List(tree, kind);
    int32_t highest = 0;
    if (!list) return 0;
    for (tova_pix c = TTree_FirstChild(&tree->fTree, list); c; c = TTree_Next(&tree->fTree, c)) {
        int32_t n = 0;
        if (IsKind(tree, c, kind) && TDDExtTree_ChildInt(tree, c, TOVA_PDEELEM_NUMBER, &n) == 0 && n > highest)
            highest = n;
    }
    return highest;
}

// The list element, created under the media element when missing.
tova_pix MakeList(TDDExtTree* tree, const Kind& kind)
{
    const tova_pix media = TDDExtTree_Media(tree);
    if (!media) return tova_pix_nil;
    const tova_pix list = List(tree, kind);
    return list ? list : TDDExtTree_AddElement(tree, media, kind.fList);
}

// Appends an element whose children the writer fills; a failed child takes
// the whole element back out.
template <typename Fill>
int32_t Append(TDDExtTree* tree, const Kind& kind, int32_t number, Fill fill)
{
    // Checked before anything is created, so a number already taken leaves the tree as it was. A
    // later failure removes the new element, yet a list made for it stays, empty.
    if (FindNumbered(tree, kind, number)) return -8;
    const tova_pix list = MakeList(tree, kind);
    const tova_pix element = list ? TDDExtTree_AddElement(tree, list, kind.fElement) : tova_pix_nil;
    if (!element) return -6;
    const int32_t written = fill(element);
    if (written != 0) TDDExtTree_RemoveElement(tree, element);
    return written;
}

// Closes the gap a removal leaves: with 1, 2, 3 and 4 present, removing 2 turns 3 into 2 and 4
// into 3. A number not found changes nothing.
void Remove(TDDExtTree* tree, const Kind& kind, int32_t number)
{
    const tova_pix element = FindNumbered(tree, kind, number);
    if (!element) return;
    TDDExtTree_RemoveElement(tree, element);
    const tova_pix list = List(tree, kind);
    for (tova_pix c = TTree_FirstChild(&tree->fTree, list); c; c = TTree_Next(&tree->fTree, c)) {
        if (!IsKind(tree, c, kind)) continue;
        int32_t n = 0;
        if (TDDExtTree_ChildInt(tree, c, TOVA_PDEELEM_NUMBER, &n) != 0) return;
        if (n <= number) continue;
        if (TDDExtTree_SetInt(tree, TDDExtTree_FindChild(tree, c, TOVA_PDEELEM_NUMBER), n - 1) != 0) return;
    }
}

// Indexed by TOVA_DDEXT_ORIGIN_*, so the order must follow that enum: TOVA_DDEXT_ORIGIN_LEFTBOTTOM
// is 3 and picks "leftbottom".
constexpr const char* kOriginWords[] = {"center", "lefttop", "righttop", "leftbottom", "rightbottom"};

// Two missing titles are equal; a missing and a present one differ. The nil check comes first so
// that TString_IsEqualTS gets two real strings.
tova_bool SameTitle(TString a, TString b)
{
    if (!a || !b) return !a && !b;
    return TString_IsEqualTS(a, b);
}

// The number is left out of the comparison, since the same bookmark may stand under different
// numbers in the two files.
tova_bool SameBookmark(const TDDExtBookmark& a, const TDDExtBookmark& b)
{
    return a.fPage == b.fPage && a.fX == b.fX && a.fY == b.fY && a.fRate == b.fRate && a.fRotation == b.fRotation &&
           a.fOrigin == b.fOrigin && SameTitle(a.fTitle, b.fTitle);
}

tova_bool SameMark(const TDDExtMark& a, const TDDExtMark& b)
{
    return a.fPage == b.fPage && a.fX == b.fX && a.fY == b.fY && a.fClass == b.fClass;
}

}  // namespace

int32_t TDDExtTree_AppendBookmarkElement(TDDExtTree* self, int32_t number, const TDDExtBookmark* bookmark)
{
    return Append(self, kBookmarks, number, [&](tova_pix element) {
        // Each child is written while w is still 0, so the first refusal or memory failure skips
        // the rest and reaches Append, which takes the half-filled element out.
        int32_t w = TDDExtTree_AddInt(self, element, TOVA_PDEELEM_NUMBER, number);
        if (w == 0) {
            TovaLocked<const char, TString> title(bookmark->fTitle);
            // A bookmark without a title still gets a title element, given an empty text of length
            // 0.
            w = TDDExtTree_AddText(self, element, TOVA_PDEELEM_TITLE, title.get() ? title.get() : "",
                                   bookmark->fTitle ? TString_Length(bookmark->fTitle) : 0);
        }
        if (w == 0) w = TDDExtTree_AddInt(self, element, TOVA_PDEELEM_PAGE, bookmark->fPage);
        if (w == 0) w = TDDExtTree_AddInt(self, element, TOVA_PDEELEM_X, bookmark->fX);
        if (w == 0) w = TDDExtTree_AddInt(self, element, TOVA_PDEELEM_Y, bookmark->fY);
        if (w == 0) w = TDDExtTree_AddInt(self, element, TOVA_PDEELEM_RATE, bookmark->fRate);
        if (w == 0) w = TDDExtTree_AddInt(self, element, TOVA_PDEELEM_ROTATION, bookmark->fRotation);
        if (w == 0) {
            // Guards the array index below: 0 to 4 are the known origins, while 5 or -1 refuses
            // the bookmark. The cast keeps the lambda's return statements at one type, which its
            // deduced return type needs.
            if (bookmark->fOrigin < 0 || bookmark->fOrigin > TOVA_DDEXT_ORIGIN_RIGHTBOTTOM) return int32_t(-8);
            const char* word = kOriginWords[bookmark->fOrigin];
            w = TDDExtTree_AddText(self, element, TOVA_PDEELEM_ORIGIN, word, int32_t(strlen(word)));
        }
        return w;
    });
}

int32_t TDDExtTree_MakeBookmarkElementInfo(TDDExtTree* self, int32_t number, TDDExtBookmark* out)
{
    TDDExtBookmark_Clear(out);
    const tova_pix element = FindNumbered(self, kBookmarks, number);
    return element ? TDDExtTree_ReadBookmark(self, element, out) : -5;
}

void TDDExtTree_RemoveBookmarkElement(TDDExtTree* self, int32_t number) { Remove(self, kBookmarks, number); }

int32_t TDDExtTree_BookmarksElementLength(TDDExtTree* self) { return HighestNumber(self, kBookmarks); }

int32_t TDDExtTree_AppendMarkElement(TDDExtTree* self, int32_t number, const TDDExtMark* mark)
{
    return Append(self, kMarks, number, [&](tova_pix element) {
        int32_t w = TDDExtTree_AddInt(self, element, TOVA_PDEELEM_NUMBER, number);
        if (w == 0) w = TDDExtTree_AddInt(self, element, TOVA_PDEELEM_PAGE, mark->fPage);
        if (w == 0) w = TDDExtTree_AddInt(self, element, TOVA_PDEELEM_X, mark->fX);
        if (w == 0) w = TDDExtTree_AddInt(self, element, TOVA_PDEELEM_Y, mark->fY);
        if (w == 0) w = TDDExtTree_AddInt(self, element, TOVA_PDEELEM_CLASS, mark->fClass);
        return w;
    });
}

int32_t TDDExtTree_MakeMarkElementInfo(TDDExtTree* self, int32_t number, TDDExtMark* out)
{
    TDDExtMark_Clear(out);
    const tova_pix element = FindNumbered(self, kMarks, number);
    return element ? TDDExtTree_ReadMark(self, element, out) : -5;
}

void TDDExtTree_RemoveMarkElement(TDDExtTree* self, int32_t number) { Remove(self, kMarks, number); }

int32_t TDDExtTree_MarksElementLength(TDDExtTree* self) { return HighestNumber(self, kMarks); }

// Copies in the order of the other tree's numbers and stops with -1 at the first gap or unreadable
// mark; marks appended before that stay in our tree.
int32_t TDDExtTree_CopyMarkFromTree(TDDExtTree* self, TDDExtTree* other)
{
    int32_t last = TDDExtTree_MarksElementLength(other);
    if (last > TOVA_DDEXT_NUMBER_MAXVALUE) last = TOVA_DDEXT_NUMBER_MAXVALUE;
    for (int32_t n = 1; n <= last; ++n) {
        TDDExtMark theirs;
        if (TDDExtTree_MakeMarkElementInfo(other, n, &theirs) != 0) return -1;
        // Read anew on each pass because the pass before may have appended. A mark that stands
        // twice in the other tree is therefore found among ours the second time and added once.
        const int32_t ours = TDDExtTree_MarksElementLength(self);
        tova_bool known = false;
        for (int32_t m = 1; m <= ours && !known; ++m) {
            TDDExtMark mine;
            known = TDDExtTree_MakeMarkElementInfo(self, m, &mine) == 0 && SameMark(mine, theirs);
        }
        // Ten is all a document keeps.
        if (known || ours >= TOVA_DDEXT_NUMBER_MAXVALUE) continue;
        // With 9 of our own, the first unknown mark becomes number 10 and later ones are skipped.
        // A refused mark (-8) is passed over as well; running out of memory ends the copy.
        const int32_t added = TDDExtTree_AppendMarkElement(self, ours + 1, &theirs);
        if (added == -6) return -6;
    }
    return 0;
}

int32_t TDDExtTree_CopyBookmarkFromTree(TDDExtTree* self, TDDExtTree* other)
{
    int32_t last = TDDExtTree_BookmarksElementLength(other);
    if (last > TOVA_DDEXT_NUMBER_MAXVALUE) last = TOVA_DDEXT_NUMBER_MAXVALUE;
    for (int32_t n = 1; n <= last; ++n) {
        TDDExtBookmark theirs;
        if (TDDExtTree_MakeBookmarkElementInfo(other, n, &theirs) != 0) {
            // A read that fails partway may already hold a title, so the bookmark is tidied on
            // this path too.
            TDDExtBookmark_Tidy(&theirs);
            return -1;
        }
        const int32_t ours = TDDExtTree_BookmarksElementLength(self);
        tova_bool known = false;
        for (int32_t m = 1; m <= ours && !known; ++m) {
            TDDExtBookmark mine;
            known = TDDExtTree_MakeBookmarkElementInfo(self, m, &mine) == 0 && SameBookmark(mine, theirs);
            TDDExtBookmark_Tidy(&mine);
        }
        int32_t added = 0;
        if (!known && ours < TOVA_DDEXT_NUMBER_MAXVALUE) added = TDDExtTree_AppendBookmarkElement(self, ours + 1, &theirs);
        // Tidied after the append, which still reads the title, and before the return below, so
        // that the string is released on either way out.
        TDDExtBookmark_Tidy(&theirs);
        if (added == -6) return -6;
    }
    return 0;
}
