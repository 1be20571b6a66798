// Document tree: content string and free list, items, texts, clones,
// reading positions, node lists and the dumps.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/netdoc/tests/tova_outline_fixture.h"

namespace {

// The unnamed namespace ends before the last test of the file, which can still use this class
// because names in an unnamed namespace stay visible in the rest of the file.
class OutlineTest : public OutlineFixture {};

// ---- Storing with store flags -----------------------------------------------------------
struct StoreCase {
    const char* name;
    std::string text;
    // Shown by the rows: 0 turns each white run into one space; 1 keeps spaces and tabs but makes
    // one "\n" of CR, LF or CR LF; 3 also fills tabs up to the next stop; 7 leaves the tabs alone
    // again, whatever the width.
    uint32_t flags;
    // Copied into the shared environment before the store; it makes a difference only in the rows
    // with flags 3.
    int32_t tab_width;
    std::string stored;
};

TEST_F(OutlineTest, StoreFlagsTransformText)
{
    // Tab stops count from the last line break. With width 3, the tab after "abcd" stands at
    // column 4 and takes two spaces to reach 6, and the one after "ab\nc" stands at column 1 and
    // takes two to reach 3. With width 8, the tab after "a " stands at column 2 and takes six. A
    // tab that is already on a stop takes a full width.
    const std::vector<StoreCase> cases = {
        {"collapse", "a \t\r\n b", 0, 1, "a b"},
        {"collapse edges", "  a  ", 0, 1, " a "},
        {"keep space", "a \t\r\n b", 1, 1, "a \t\n b"},
        {"expand width 8", "a \t\r\n b", 3, 8, "a       \n b"},
        {"lone CR", "\r", 1, 1, "\n"},
        {"CR LF", "\r\n", 1, 1, "\n"},
        {"LF CR", "\n\r", 1, 1, "\n\n"},
        {"width 1", "a\tb\t", 3, 1, "a b "},
        {"width 3 at column 0", "\tx", 3, 3, "   x"},
        {"width 3 at column 3", "abc\tx", 3, 3, "abc   x"},
        {"width 3 at column 4", "abcd\tx", 3, 3, "abcd  x"},
        {"width 3 after a line break", "ab\nc\tx", 3, 3, "ab\nc  x"},
        {"keep tabs", "a\tb", 7, 8, "a\tb"},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        env.fTabWidth = c.tab_width;
        int32_t off = -1, len = -1;
        ASSERT_TRUE(TPageOutline_StoreString(&outline, c.text.data(), int32_t(c.text.size()), c.flags, &off, &len));
        EXPECT_EQ(Range(off, len), c.stored);
        EXPECT_EQ(off + len, outline.fContentStringLen);  // appended back to back while the free list is off
    }
}

// Long runs without white space are copied in whole words: every byte value, at
// every place in and around a word, must still be told apart as it is alone.
TEST_F(OutlineTest, CollapseFindsEveryWhiteByteInLongRuns)
{
    // A plain byte-at-a-time model to compare with: the first white byte of a run becomes a space,
    // the others of the run are dropped, and everything else passes unchanged. White means up to
    // 0x20, or 0x7F.
    const auto collapse = [](const std::string& text) {
        std::string out;
        bool in_run = false;
        for (const char ch : text) {
            // Without the cast a byte such as 0xE3 would be negative where char is signed, compare
            // below 0x20 and count as white.
            const auto c = uint8_t(ch);
            const bool white = c <= 0x20 || c == 0x7F;
            if (!white || !in_run)
                out += white ? ' ' : ch;
            in_run = white;
        }
        return out;
    };
    for (int byte = 0; byte < 256; ++byte) {
        // The places 0, 3, 6, 9, 12, 15 and 18 fall on offsets 0, 3, 6, 1, 4, 7 and 2 of an
        // eight-byte word, so the byte under test meets the start, the middle and the end of words
        // as well as the three bytes left after two words.
        for (size_t at = 0; at < 19; at += 3) {
            std::string text(19, '\xE3');
            text[3] = 'x';
            text[at] = char(byte);
            // The tail checks the borders of the white range: the two spaces and 0x7F form one run
            // and give a single space, while 0x80 and 0x21, each one above a white value, and 0xFF
            // must be kept.
            text += "  \x7F\x80\x21\xFF";
            int32_t off = -1, len = -1;
            ASSERT_TRUE(TPageOutline_StoreString(&outline, text.data(), int32_t(text.size()), 0, &off, &len));
            ASSERT_EQ(Range(off, len), collapse(text)) << "byte " << byte << " at " << at;
        }
    }
}

TEST_F(OutlineTest, EmptyStoreChangesNothing)
{
    // A caller that does not need the place may pass null for both results.
    ASSERT_TRUE(TPageOutline_StoreString(&outline, "abc", 3, 1, nullptr, nullptr));
    int32_t off = -1, len = -1;
    ASSERT_TRUE(TPageOutline_StoreString(&outline, "", 0, 0, &off, &len));
    // An empty store still reports a place, the present end of the string, here 3 after "abc", so
    // the results are set even though nothing is added.
    EXPECT_EQ(off, 3);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(outline.fContentStringLen, 3);
}

// ---- Free list ----------------------------------------------------------------------------
TEST_F(OutlineTest, FreedRangesCoalesceAndAreReusedFirstFit)
{
    ASSERT_TRUE(TPageOutline_StoreString(&outline, "early", 5, 1, nullptr, nullptr));
    // Turning the list on rounds the five bytes in use up to 8 and records that as the close
    // length. From here on a stored string owns its length rounded up to a multiple of 8: ten
    // bytes own 16, which puts the four strings at 8, 24, 40 and 56 and leaves 1024 - 72 = 952
    // bytes free.
    TPageOutline_EnableFreeList(&outline);
    EXPECT_EQ(outline.fContentStringCloseLen, 8);
    int32_t off[4], len[4];
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(TPageOutline_StoreString(&outline, "0123456789", 10, 1, &off[i], &len[i]));
    EXPECT_EQ(off[0], 8);
    EXPECT_EQ(off[1], 24);
    EXPECT_EQ(off[3], 56);
    EXPECT_EQ(outline.fContentStringLen, 1024);  // the whole allocation counts, its tail is free
    TovaClearDebugText();
    TPageOutline_DumpFreeList(&outline);
    EXPECT_EQ(TovaDebugText(), "FreeList: [72 952]\n\tFreeListLength = 1, fContentStringLen = 1024, "
                               "total_of_free = 952, used = 72\n");

    TPageOutline_FreeString(&outline, 0, 5);  // below the close length: never reused
    TPageOutline_FreeString(&outline, off[0], len[0]);
    TPageOutline_FreeString(&outline, off[2], len[2]);
    TovaClearDebugText();
    TPageOutline_DumpFreeList(&outline);
    // Only the start of the dump is compared. The first and third strings are separate blocks,
    // since the second, at 24, is still in use between them; the fourth, at 56, keeps both apart
    // from the tail.
    EXPECT_EQ(TovaDebugText().substr(0, 28), "FreeList: [8 16][40 16][72 9");
    TPageOutline_FreeString(&outline, off[1], len[1]);  // between two free blocks: one block of three
    TovaClearDebugText();
    TPageOutline_DumpFreeList(&outline);
    // Freeing the 16 bytes at 24 closes the gap from 8 to 56, hence one block of 48. It does not
    // reach the tail at 72, because the string at 56 is still in use.
    EXPECT_EQ(TovaDebugText().substr(0, 29), "FreeList: [8 48][72 952]\n\tFre");

    int32_t at = -1, n = -1;
    // Three bytes own eight. They come from the front of the first block with room, not from the
    // larger tail, so [8 48] becomes [16 40].
    ASSERT_TRUE(TPageOutline_StoreString(&outline, "abc", 3, 1, &at, &n));
    EXPECT_EQ(at, 8);
    TovaClearDebugText();
    TPageOutline_DumpFreeList(&outline);
    EXPECT_EQ(TovaDebugText().substr(0, 29), "FreeList: [16 40][72 952]\n\tFr");
}

// Once the free list is on (a script may have freed a range while the
// document still loads), raw strings keep stores after them aligned, so the
// free block left behind a store is whole.
TEST_F(OutlineTest, AStoreAfterRawTextsInTheFreeListEraStaysAligned)
{
    TPageOutline_EnableFreeList(&outline);
    ASSERT_TRUE(TPageOutline_AppendRawString(&outline, "abc", 3));
    ASSERT_TRUE(TPageOutline_AppendRawString(&outline, "de", 2));
    // Each raw string owns eight bytes, so "de" starts at 8 rather than 3 and the filler after it
    // at 16.
    EXPECT_EQ(Range(0, 3), "abc");
    EXPECT_EQ(Range(8, 2), "de");
    const std::string filler(1000, 'x');
    int32_t off = -1, len = -1;
    ASSERT_TRUE(TPageOutline_StoreString(&outline, filler.data(), int32_t(filler.size()), 1, &off, &len));
    EXPECT_EQ(off, 16);
    int32_t at = -1, n = -1;
    ASSERT_TRUE(TPageOutline_StoreString(&outline, "y", 1, 1, &at, &n));
    EXPECT_EQ(at % 8, 0);
    EXPECT_EQ(Range(at, n), "y");
    EXPECT_EQ(Range(off, len), filler);
    TPageOutline_FreeString(&outline, off, len);
    // The freed filler is a block of 1000 bytes starting at 16. The one-byte store must land
    // exactly at its start, which shows that the block was given back whole and on a multiple of
    // 8.
    ASSERT_TRUE(TPageOutline_StoreString(&outline, "z", 1, 1, &at, &n));
    EXPECT_EQ(at, off);
}

// Once the free list is on, a raw text (the XML parser's foreign markup; a
// script may have freed a range while the document still loads) owns its
// length raised to a multiple of 8, as a stored string does: giving one back
// leaves the next one alone. Bytes that go on the last child's raw text join it.
TEST_F(OutlineTest, RawTextsInTheFreeListEraOwnTheirRoundedRoom)
{
    // Before it each raw text is an item of its own, back to back with the last.
    const tova_pix early = TPageOutline_AddRawText(&outline, root, "01234567", 8);
    // With the list still off, "89" lands right behind the eight bytes before it and yet becomes
    // an item of its own; joining raw texts begins only with the list.
    EXPECT_NE(TPageOutline_AddRawText(&outline, root, "89", 2), early);
    TPageOutline_EnableFreeList(&outline);
    const tova_pix stored = TPageOutline_AddText(&outline, root, "s", 1, 1, 0);
    EXPECT_NE(TPageOutline_AddRawText(&outline, root, "t", 1), stored);  // a stored text is not joined
    const tova_pix p = Element(root, "p");
    const tova_pix first = TPageOutline_AddRawText(&outline, p, "abc", 3);
    // The last child of the root is now the element `p`, so there is no raw text to join and a new
    // item is made. Its eight bytes fill its room exactly, which means that the "lm" added next
    // has to take more room behind it.
    const tova_pix second = TPageOutline_AddRawText(&outline, root, "defghijk", 8);
    ASSERT_NE(first, tova_pix_nil);
    ASSERT_NE(second, tova_pix_nil);
    EXPECT_EQ(TPageOutline_AddRawText(&outline, root, "lm", 2), second);
    // Gives back the eight bytes owned by "abc". The three-byte store that follows may reuse them,
    // and the final list shows that neither step touched "defghijklm", the raw text made right
    // after it.
    TPageOutline_DeleteItem(&outline, first);
    int32_t at = -1, n = -1;
    ASSERT_TRUE(TPageOutline_StoreString(&outline, "xyz", 3, 1, &at, &n));
    EXPECT_EQ(at % 8, 0);
    // The empty string stands for the element `p`, which has no text range of its own.
    EXPECT_EQ(Children(root), (std::vector<std::string>{"01234567", "89", "s", "t", "", "defghijklm"}));
}

TEST_F(OutlineTest, AFreedRangeAtTheStartOfTheStringIsReused)
{
    TPageOutline_EnableFreeList(&outline);
    int32_t off = -1, len = -1;
    ASSERT_TRUE(TPageOutline_StoreString(&outline, "q", 1, 1, &off, &len));
    // Offset 0 is a real place and must not be taken for "no range". The list was turned on while
    // the string was empty, so the close length does not shut out the start of the string.
    ASSERT_EQ(off, 0);
    TPageOutline_FreeString(&outline, off, len);
    ASSERT_TRUE(TPageOutline_StoreString(&outline, "r", 1, 1, &off, &len));
    EXPECT_EQ(off, 0);
}

// Only the text last stored (collapsed, or with spaces kept and tabs as they
// are) grows where it stands, with a piece stored the same way, and only into
// the free block right after its rounded room, storing the piece as a whole
// store of the joined text would; otherwise nothing changes and the caller
// joins the old way. The filler after it is stored with tabs expanded, which
// leaves the text the last one stored.
TEST_F(OutlineTest, AppendingGrowsATextInPlaceOnlyIntoTheFreeBlockAfterIt)
{
    // One row stores an old text, puts a neighbour behind it and then tries to append. When
    // `grows` is false, `joined` is the old text as it was stored, since a refused append must
    // leave it unchanged.
    struct Case {
        const char* name;
        const char* old_text;
        uint32_t old_flags;
        const char* piece;
        uint32_t flags;
        bool free_after;  // the block after the text's room is freed first
        bool later;       // another text is stored collapsed after it
        bool grows;
        const char* joined;
    };
    // An old text of up to eight bytes owns eight. "abc" and "de" make five and fit in the slack,
    // while "abcdef" and "ghijk" make eleven and need the block behind, so the same two texts
    // succeed with that block free and fail with it in use. In "a space run across the join" the
    // space already stored stands for the whole run, and the white bytes that open the piece add
    // nothing.
    const Case cases[] = {
        {"into the slack", "abc", 0, "de", 0, false, false, true, "abcde"},
        {"into the next free block", "abcdef", 0, "ghijk", 0, true, false, true, "abcdefghijk"},
        {"a space run across the join", "ab ", 0, " \t c", 0, true, false, true, "ab c"},
        {"control bytes become one space", "ab", 0, "\r\n\tc", 0, true, false, true, "ab c"},
        {"the next block in use", "abcdef", 0, "ghijk", 0, false, false, false, "abcdef"},
        {"an uncollapsed old text", "a  b", 1, "c", 0, false, false, false, "a  b"},
        {"a kept-space piece", "abc", 0, "d", 1, false, false, false, "abc"},
        {"a kept-space text and piece", "a  b", 1, " \r\nc\r", 1, true, false, true, "a  b \nc\n"},
        {"tabs expanded", "a\tb", 3, "c", 3, false, false, false, "a b"},
        {"not the text last stored", "abc", 0, "de", 0, false, true, false, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts on an empty string, or its offsets would depend on the rows before. The
        // environment is not set again, so the rows count on it lasting through the tidy. `root`
        // is not renewed, which is fine here because nothing is hung on the tree.
        TPageOutline_Tidy(&outline);
        ASSERT_TRUE(TPageOutline_Initialize(&outline, nullptr));
        TPageOutline_Reset(&outline, 10);
        TPageOutline_EnableFreeList(&outline);
        int32_t off = -1, len = -1, next_off = -1, next_len = -1;
        ASSERT_TRUE(TPageOutline_StoreString(&outline, c.old_text, int32_t(strlen(c.old_text)), c.old_flags, &off, &len));
        // The filler takes exactly eight bytes, directly after the room of the old text. Freeing
        // it therefore leaves a free block that touches the old text, the one place it may grow
        // into.
        ASSERT_TRUE(TPageOutline_StoreString(&outline, "XXXXXXXX", 8, TOVA_OUTLINE_STORE_KEEPSPACE | TOVA_OUTLINE_STORE_EXPANDTABS,
                                             &next_off, &next_len));
        if (c.free_after)
            TPageOutline_FreeString(&outline, next_off, next_len);
        if (c.later) {
            ASSERT_TRUE(TPageOutline_StoreString(&outline, "zz", 2, 0, nullptr, nullptr));
        }
        int32_t grown = -1;
        EXPECT_EQ(TPageOutline_AppendToText(&outline, off, len, c.piece, int32_t(strlen(c.piece)), c.flags, &grown) != 0,
                  c.grows);
        // `grown` is meaningful only after a successful append; otherwise the text still has its
        // old length, so the checks here choose between the two.
        EXPECT_EQ(Range(off, c.grows ? grown : len), c.joined);
        if (!c.free_after) {
            EXPECT_EQ(Range(next_off, next_len), "XXXXXXXX");
        }
        // What the text took is no longer free: the next store lands after it.
        int32_t at = -1, n = -1;
        ASSERT_TRUE(TPageOutline_StoreString(&outline, "yy", 2, 1, &at, &n));
        EXPECT_GE(at, off + (c.grows ? grown : len));
        EXPECT_EQ(Range(off, c.grows ? grown : len), c.joined);
    }
}

// Kept outside the test because the notify procedure is a plain function and cannot capture a
// local. It sums the lock changes of all variable handles, so zero at the end means that each lock
// taken while counting was given back.
intptr_t gContentLocks = 0;
void CountContentLocks(int32_t event, uintptr_t, void*, intptr_t delta, int32_t, uint32_t, TTank*, TTank*)
{
    if (event == TOVA_MEMORY_EV_VHANDLE_LOCK)
        gContentLocks += delta;
}

TEST_F(OutlineTest, AContentHoldPlacesStringsAsWithoutItAndEndsWithTheLocksItHad)
{
    // The same stores and frees with and without a hold: the same places, the
    // string growing many times over, and an access open across stores.
    auto run = [&](bool held) {
        // Both runs must start from the same empty string, otherwise their offsets could not be
        // compared. The list is turned on again after it.
        EXPECT_TRUE(TPageOutline_Reinitialize(&outline));
        TPageOutline_EnableFreeList(&outline);
        TOutlineContentHold hold;
        if (held)
            TPageOutline_BeginContentHold(&outline, &hold);
        std::vector<int32_t> places;
        // An access open across a store that needs no growth.
        const char* open = TPageOutline_LockContent(&outline);
        // Reads the new text through the pointer obtained before the store, which is valid only as
        // long as the string has not moved.
        int32_t first = -1, first_len = -1;
        EXPECT_TRUE(TPageOutline_StoreString(&outline, "first", 5, 1, &first, &first_len));
        EXPECT_EQ(std::string(open + first, 5), "first");
        TPageOutline_UnlockContent(&outline);
        for (int i = 0; i < 400; ++i) {
            const std::string text = "text number " + std::to_string(i);
            int32_t off = -1, len = -1;
            EXPECT_TRUE(TPageOutline_StoreString(&outline, text.data(), int32_t(text.size()), 1, &off, &len));
            places.push_back(off);
            // Frees the string stored just before this one, whenever i is 1, 4, 7 and so on,
            // leaving holes for later stores. The length passed is that of the newer string: at i
            // = 10 it is 14 for a text of 13 bytes. This works because both round up to 16; a text
            // whose length crosses a multiple of 8 here would need its own length.
            if (i % 3 == 1)
                TPageOutline_FreeString(&outline, places[places.size() - 2], len);
        }
        if (held) {
            // Starting a hold inside another leaves the inner one empty, with a null `fOutline`,
            // and so only the outer hold is ended. After that the tree must no longer point at
            // `hold`, which is a local of this run.
            TOutlineContentHold inner;
            TPageOutline_BeginContentHold(&outline, &inner);  // an outer hold serves
            EXPECT_EQ(inner.fOutline, nullptr);
            TPageOutline_EndContentHold(&hold);
        }
        EXPECT_EQ(outline.fContentHold, nullptr);
        EXPECT_EQ(Range(places.back(), 15), "text number 399");
        return places;
    };
    // Counting starts after the set-up, so only the two runs are measured. The procedure is taken
    // out again before the result is checked.
    tova_std_memory_debug_set_notify_proc(CountContentLocks);
    gContentLocks = 0;
    const std::vector<int32_t> plain = run(false);
    EXPECT_EQ(run(true), plain);
    tova_std_memory_debug_set_notify_proc(nullptr);
    EXPECT_EQ(gContentLocks, 0);
}

TEST_F(OutlineTest, FreeingTwiceIsRefused)
{
    TPageOutline_EnableFreeList(&outline);
    int32_t off = -1, len = -1;
    ASSERT_TRUE(TPageOutline_StoreString(&outline, "abc", 3, 1, &off, &len));
    TPageOutline_FreeString(&outline, off, len);
    // Created after the first free, so that the assertion it counts can only come from the second
    // one.
    TovaExpectAsserts asserts;
    TPageOutline_FreeString(&outline, off, len);
    EXPECT_GE(asserts.Count(), 1u);
    TovaClearDebugText();
    TPageOutline_DumpFreeList(&outline);
    // The first free joined its eight bytes with the tail into one block of 1024. A second free
    // that went through would have added them again and changed this dump.
    EXPECT_EQ(TovaDebugText().substr(0, 18), "FreeList: [0 1024]");
}

TEST_F(OutlineTest, ClosingShrinksToAMultipleOfEightThenGrowsByKilobytes)
{
    ASSERT_TRUE(TPageOutline_StoreString(&outline, "0123456789", 10, 1, nullptr, nullptr));
    ASSERT_TRUE(TPageOutline_CloseDocument(&outline));
    // Ten bytes in use are rounded up to 16 at the close, and the space grown ahead is given back.
    EXPECT_EQ(outline.fContentStringLen, 16);
    // The tank hands out whole 8-byte units beyond its own header: nothing more is kept.
    EXPECT_GE(tova_std_vhandle_size(outline.fContentString), 16);
    EXPECT_LT(tova_std_vhandle_size(outline.fContentString), 32);

    int32_t off = -1, len = -1;
    ASSERT_TRUE(TPageOutline_StoreString(&outline, "0123456789ab", 12, 1, &off, &len));
    // The close also turns on the reuse of space: the twelve bytes start at the rounded length 16
    // and own 16 themselves, which puts the next store at 32. The string grows to a full 1024
    // bytes, all of which count as its length, the free tail included.
    EXPECT_EQ(off, 16);
    EXPECT_EQ(tova_std_vhandle_size(outline.fContentString), 1024);
    EXPECT_EQ(outline.fContentStringLen, 1024);
    ASSERT_TRUE(TPageOutline_StoreString(&outline, "defg", 4, 1, &off, &len));
    EXPECT_EQ(off, 32);
    EXPECT_EQ(Range(off, len), "defg");

    TovaExpectAsserts asserts;
    TPageOutline_CloseDocument(&outline);
    EXPECT_TRUE(asserts.Saw("!(self->fFlag & TOVA_OUTLINE_CLOSEDOCUMENT)"));
}

TEST_F(OutlineTest, OnlyTheFirstDocTypeCounts)
{
    EXPECT_EQ(TPageOutline_SetDocType(&outline, "html", 4, nullptr, 0, "x.dtd", 5), TOVA_E_OK);
    // The refused second call must not change anything: the name stays "html", and the public
    // identifier, passed as null the first time, stays unset.
    EXPECT_EQ(TPageOutline_SetDocType(&outline, "svg", 3, nullptr, 0, nullptr, 0), -1);
    EXPECT_TRUE(TFixedString_IsEqualSS(outline.fDocTypeName, "html", 4));
    EXPECT_FALSE(outline.fDocTypePublicID);
}

// ---- Texts --------------------------------------------------------------------------------
TEST_F(OutlineTest, GetTextTrimsRunsAndSkipsOtherKinds)
{
    const tova_pix only_comment = Element(root, "p");
    TPageOutline_AddComment(&outline, only_comment, "c", 1, 0);
    TString text = tova_vhandle_nil;
    // NOTFOUND covers both an element without children and one with only a comment. `text` is nil
    // up to this point, and the loop below frees it only after a call that returned OK.
    EXPECT_EQ(TPageOutline_GetText(&outline, only_comment, &text, 1), TOVA_E_NOTFOUND);
    EXPECT_EQ(TPageOutline_GetText(&outline, Element(root, "empty"), &text, 1), TOVA_E_NOTFOUND);

    const tova_pix p = Element(root, "p");
    TPageOutline_AddText(&outline, p, "  a ", 4, 1, 0);
    TPageOutline_AddComment(&outline, p, "c", 1, 0);
    TPageOutline_AddText(&outline, p, " b  ", 4, 1, 0);
    struct Case {
        uint32_t flags;
        std::string text;
    };
    // The texts "  a " and " b  " are joined across the comment. Flag 2 alone collapses each text
    // by itself, so the space ending the first and the one starting the second both remain, as in
    // " a  b ". With flag 1 the outer spaces go and one space is left between the words, with or
    // without flag 2.
    for (const Case& c : std::vector<Case>{{1, "a b"}, {0, "  a  b  "}, {2, " a  b "}, {3, "a b"}}) {
        SCOPED_TRACE(c.flags);
        ASSERT_EQ(TPageOutline_GetText(&outline, p, &text, c.flags), TOVA_E_OK);
        EXPECT_EQ(StringOf(text), c.text);
        tova_std_vhandle_free(text);
    }
}

TEST_F(OutlineTest, MergeJoinsOnlyContiguousPlainTexts)
{
    // The free list is off, so texts added one after another touch in the content string: "a" at 0
    // and "b" at 1 can become one range of two bytes. With the list on, each would own eight bytes
    // and leave a gap.
    const tova_pix p = Element(root, "p");
    TPageOutline_AddText(&outline, p, "a", 1, 1, 0);
    TPageOutline_AddText(&outline, p, "b", 1, 1, 0);
    TPageOutline_AddCDATA(&outline, p, "c", 1, 1, 0);
    TPageOutline_AddText(&outline, p, "d", 1, 1, 0);
    TPageOutline_AddNbspText(&outline, p, " ", 1, 0);
    TPageOutline_AddText(&outline, p, "e", 1, 1, 0);
    TPageOutline_AddShyText(&outline, p, nullptr, 0, 0);
    const tova_pix f = TPageOutline_NewText(&outline, "f", 1, 1, 0);  // stored, then another text in between
    TPageOutline_NewText(&outline, "x", 1, 1, 0);
    TTree_ChainChildBefore(&outline.fTree, p, tova_pix_nil, f);
    TPageOutline_AddText(&outline, p, "g", 1, 1, 0);
    TPageOutline_MergeTexts(&outline, p);
    // "d" stays alone between the CDATA section and the no-break space. "f" and "g" are neighbours
    // in the tree but have "x" between them in the string, so one range could not cover both. The
    // soft hyphen was added without any text and reads back as "-".
    EXPECT_EQ(Children(p), (std::vector<std::string>{"ab", "[c]", "d", "~ ", "e", "~-", "f", "g"}));
}

// ---- Cloning and deleting -----------------------------------------------------------------
TEST_F(OutlineTest, CloneKeepsNameAttributesAndNamespaceButNotVariant)
{
    TOutlineAttrBuilder builder;
    ASSERT_TRUE(TOutlineAttrBuilder_Begin(&builder, &outline, 2));
    ASSERT_TRUE(TOutlineAttrBuilder_Add(&builder, &Name("id"), "x1", 2, 0, 1));
    ASSERT_TRUE(TOutlineAttrBuilder_AddNS(&builder, &Name("href"), "urn:l", 5, "xl", 2, "u", 1, 0));
    tova_pix attrs = tova_pix_nil;
    // Hands the finished list over as `attrs`, which the new element then takes. The source has
    // serial 42 and two variant bits set, so that a clone with serial -1 and variant 0 is clearly
    // different from a plain copy.
    TOutlineAttrBuilder_End(&builder, &attrs);
    const tova_pix source = TPageOutline_NewElement(&outline, &Name("img"), attrs, 42,
                                                    TOVA_OUTLINE_VARIANT_LEAF | TOVA_OUTLINE_VARIANT_IMPLICIT);
    ASSERT_NE(source, tova_pix_nil);
    // Hung under the root, the source goes away with the tree. The clones are not hung anywhere,
    // which is why the loop deletes each of them itself.
    TTree_ChainChildBefore(&outline.fTree, root, tova_pix_nil, source);

    for (TPageOutline* dest : {&outline, &other}) {
        SCOPED_TRACE(dest == &outline ? "same tree" : "other tree");
        tova_pix copy = tova_pix_nil;
        ASSERT_EQ(TPageOutline_CloneItem(dest, &outline, source, &copy), TOVA_E_OK);
        EXPECT_EQ(TPageOutline_ItemVariant(dest, copy), 0u);
        EXPECT_EQ(TPageOutline_ItemSerial(dest, copy), -1);
        EXPECT_EQ(DumpOf(dest, copy), "<img id = \"x1\" href = \"u\"/>");
        int32_t off = -1, len = -1;
        tova_pix list = TPageOutline_AttrListPix(dest, copy);
        ASSERT_TRUE(TPageOutline_FindAttribute(dest, list, "href", 4, -1, &off, &len));
        EXPECT_EQ(RangeOf(dest, off, len), "u");
        TPageOutline_DeleteItem(dest, copy);
    }
    tova_pix none = tova_pix_nil;
    // The root can serve as a parent but cannot be cloned; the call reports this by its result.
    EXPECT_EQ(TPageOutline_CloneItem(&outline, &outline, root, &none), TOVA_E_NOTSUPPORTED);
}

// A processing instruction is cloned with its own copies of its target and
// data, in its own tree or another, and, as every clone, without a serial.
TEST_F(OutlineTest, CloneCopiesAnInstructionsTargetAndData)
{
    const tova_pix source = TPageOutline_AddPI(&outline, root, "xml-stylesheet", 14, "href=\"a.css\"", 12, 7);
    ASSERT_NE(source, tova_pix_nil);
    const auto target_and_data = [](TPageOutline* o, tova_pix pi) {
        // Works on a copy of the item, so only offsets and lengths are carried along, and the two
        // ranges are then read from the content string of the tree passed in.
        const TOutlinePI r = TPageOutline_CopyItem(o, pi).uPI;
        return RangeOf(o, r.fTargetOffset, r.fTargetLength) + "|" + RangeOf(o, r.fDataOffset, r.fDataLength);
    };
    EXPECT_EQ(target_and_data(&outline, source), "xml-stylesheet|href=\"a.css\"");
    for (TPageOutline* dest : {&outline, &other}) {
        SCOPED_TRACE(dest == &outline ? "same tree" : "other tree");
        tova_pix copy = tova_pix_nil;
        ASSERT_EQ(TPageOutline_CloneItem(dest, &outline, source, &copy), TOVA_E_OK);
        ASSERT_NE(copy, tova_pix_nil);
        EXPECT_EQ(TPageOutline_ItemTypeID(dest, copy), TOVA_OUTLINE_TYPEID_PI);
        EXPECT_EQ(TPageOutline_ItemSerial(dest, copy), -1);
        EXPECT_EQ(target_and_data(dest, copy), "xml-stylesheet|href=\"a.css\"");
        // Offsets can be compared only within one content string, so the check for separate copies
        // is made in the same tree alone. In the other tree equal numbers would say nothing.
        if (dest == &outline) {
            const TOutlinePI a = TPageOutline_CopyItem(dest, copy).uPI, b = TPageOutline_CopyItem(dest, source).uPI;
            EXPECT_NE(a.fTargetOffset, b.fTargetOffset) << "the clone's own copy";
        }
        TPageOutline_DeleteItem(dest, copy);
    }
}

TEST_F(OutlineTest, DeletedItemsGiveTheirRangesBack)
{
    TPageOutline_EnableFreeList(&outline);
    const tova_pix p = Element(root, "p");
    const tova_pix text = TPageOutline_AddNbspText(&outline, p, " ", 1, 0);
    const tova_pix pi = TPageOutline_AddPI(&outline, p, "t", 1, "data", 4, 0);
    int32_t off = -1, len = -1;
    ASSERT_TRUE(TPageOutline_TextRange(&outline, text, &off, &len));
    int32_t old_off = -1, old_len = -1;
    int32_t new_off = -1, new_len = -1;
    ASSERT_TRUE(TPageOutline_StoreString(&outline, "xy", 2, 1, &new_off, &new_len));
    // Points the item at a new range and hands the old one back. The caller now owns that old
    // range and must free it, as is done below; deleting the item later frees only the range it
    // holds by then.
    TPageOutline_SetTextRange(&outline, text, new_off, new_len, &old_off, &old_len);
    EXPECT_EQ(old_off, off);
    EXPECT_EQ(TPageOutline_ItemVariant(&outline, text), uint32_t(TOVA_OUTLINE_VARIANT_LEAF));  // a plain text now
    TPageOutline_FreeString(&outline, old_off, old_len);
    // An instruction owns two ranges, target and data, and both must come back for the list to end
    // as the single block checked below.
    TPageOutline_DeleteItem(&outline, pi);
    TPageOutline_DeleteItem(&outline, text);
    TovaClearDebugText();
    TPageOutline_DumpFreeList(&outline);
    EXPECT_EQ(TovaDebugText().substr(0, 18), "FreeList: [0 1024]");  // everything coalesced again
}

TEST_F(OutlineTest, TypeRecordsByIdAndVariant)
{
    // The type number picks the kind and the variant bits pick the record within it: for type 3
    // the bits 1 and 2 select the no-break-space and soft-hyphen records and 0 the plain one. Bits
    // without a record of their own, as 8 for type 2, give the plain record.
    EXPECT_EQ(TPageOutline_TypeRecord(3, 1)->fVariant, uint32_t(TOVA_OUTLINE_VARIANT_LEAF | TOVA_OUTLINE_VARIANT_NBSP));
    EXPECT_EQ(TPageOutline_TypeRecord(3, 2)->fVariant, uint32_t(TOVA_OUTLINE_VARIANT_LEAF | TOVA_OUTLINE_VARIANT_SHY));
    EXPECT_EQ(TPageOutline_TypeRecord(3, 0)->fVariant, uint32_t(TOVA_OUTLINE_VARIANT_LEAF));
    EXPECT_EQ(TPageOutline_TypeRecord(2, 8)->fVariant, 0u);
    TovaExpectAsserts asserts;
    EXPECT_EQ(TPageOutline_TypeRecord(5, 0), nullptr);
    // Asking for the leaf bit without the implicit bit raises the assertion checked below, but the
    // element is still made, so it has to be deleted here.
    const tova_pix leaf = TPageOutline_NewElement(&outline, &Name("b"), tova_pix_nil, 0, TOVA_OUTLINE_VARIANT_LEAF);
    ASSERT_NE(leaf, tova_pix_nil);
    TPageOutline_DeleteItem(&outline, leaf);
    EXPECT_TRUE(asserts.Saw("in_variant_flag == (TOVA_OUTLINE_VARIANT_LEAF|TOVA_OUTLINE_VARIANT_IMPLICIT)"));
}

TEST_F(OutlineTest, AnItemNamesItsTypeRecordByNumber)
{
    // Every record stored reads back as itself; no record, or one that is not
    // among the item types, reads back as none rather than as another type.
    for (const TOutlineTypeRecord& record : kOutlineTypeRecords) {
        // The reference keeps a number in place of a pointer, so a record can be named only if it
        // is an entry of `kOutlineTypeRecords`.
        const TOutlineTypeRef ref(&record);
        EXPECT_EQ(static_cast<const TOutlineTypeRecord*>(ref), &record);
        EXPECT_EQ(ref->fID, record.fID);
    }
    // Same contents, different address: a copy of a listed record is still not in the table and
    // must read back as none.
    const TOutlineTypeRecord foreign = kOutlineTypeRecords[0];
    EXPECT_EQ(static_cast<const TOutlineTypeRecord*>(TOutlineTypeRef(&foreign)), nullptr);
    EXPECT_EQ(static_cast<const TOutlineTypeRecord*>(TOutlineTypeRef(nullptr)), nullptr);
    TOutlineItem zeroed;
    std::memset(&zeroed, 0, sizeof(zeroed));
    // Memory filled with zeros reads as "no type", so zero cannot be the number of a real record.
    EXPECT_EQ(static_cast<const TOutlineTypeRecord*>(zeroed.uObject.fType), nullptr);
}

// ---- Reading positions and script visibility ---------------------------------------------------
TEST_F(OutlineTest, FirstUnreadableAndLastReadableStepAroundTheStoredPosition)
{
    const tova_pix a = Element(root, "a");
    const tova_pix a1 = Element(a, "a1");
    const tova_pix b = Element(root, "b");
    // A position is an item and a direction: TOVA_DOWN stands before entering the item, TOVA_UP
    // before leaving it. The tree walked is the root with `a` and `b` below it, and `a1` below
    // `a`.
    struct Case {
        const char* name;
        bool hold;
        tova_pix pix;
        int32_t dir;
        tova_pix want_pix;
        int32_t want_dir;
    };
    // Without a hold the answer is one step past the stored position: from `a` going down to its
    // child `a1`, from the childless `b` going down to `b` going up. With a hold the stored
    // position is itself the first unreadable one.
    const std::vector<Case> first = {
        {"down into first child", false, a, TOVA_DOWN, a1, TOVA_DOWN},
        {"down without child", false, b, TOVA_DOWN, b, TOVA_UP},
        {"up to next sibling", false, a, TOVA_UP, b, TOVA_DOWN},
        {"up to parent", false, a1, TOVA_UP, a, TOVA_UP},
        {"leaving the root", false, root, TOVA_UP, tova_pix_nil, TOVA_UP},
        {"held", true, a, TOVA_UP, a, TOVA_UP},
    };
    // Each case's position asked of `find`, which must give the wanted one.
    const auto check = [&](const std::vector<Case>& cases, void (*find)(TPageOutline*, tova_pix*, int32_t*)) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SetPosition(c.hold, c.pix, c.dir);
            // Both start at values no row expects, so a `find` that forgot to set one of them
            // would fail.
            tova_pix pix = 1;
            int32_t dir = -1;
            find(&outline, &pix, &dir);
            EXPECT_EQ(pix, c.want_pix);
            EXPECT_EQ(dir, c.want_dir);
        }
    };
    check(first, TPageOutline_FirstUnreadable);
    // The mirror of the table above: here it is the hold that causes a step, one back, while
    // without it the stored position is returned. Before `b` going down comes `a` going up, and a
    // nil item stands after the end, one step past leaving the root.
    const std::vector<Case> last = {
        {"before a later sibling", true, b, TOVA_DOWN, a, TOVA_UP},
        {"before the first child", true, a1, TOVA_DOWN, a, TOVA_DOWN},
        {"before leaving a parent", true, a, TOVA_UP, a1, TOVA_UP},
        {"before leaving a leaf", true, b, TOVA_UP, b, TOVA_DOWN},
        {"after the end", true, tova_pix_nil, TOVA_UP, root, TOVA_UP},
        {"not held", false, a, TOVA_DOWN, a, TOVA_DOWN},
    };
    check(last, TPageOutline_LastReadable);
}

TEST_F(OutlineTest, ScriptsSeeOnlyItemsBelowTheReadableLimit)
{
    const tova_pix p = Element(root, "p");
    const tova_pix seen = TPageOutline_AddText(&outline, p, "a", 1, 1, 5);
    const tova_pix hidden1 = TPageOutline_AddText(&outline, p, "b", 1, 1, 20);
    TPageOutline_AddText(&outline, p, "c", 1, 1, 30);
    // The limit is compared with each item's serial: 5 is below 10 and visible, 20 and 30 are not,
    // and `p` itself has serial 0.
    outline.fDOMReadableLimit = 10;
    EXPECT_EQ(TPageOutline_DOMLastChild(&outline, p), seen);
    EXPECT_EQ(TPageOutline_DOMNextSibling(&outline, seen), tova_pix_nil);
    tova_pix parent = tova_pix_nil, before = tova_pix_nil;
    // What a script appends goes before the first hidden child, not at the true end, and so
    // follows directly on the last child the script can see. With the limit at 1 no child is
    // visible, and the point moves in front of the first one.
    TPageOutline_DOMAppendPoint(&outline, p, &parent, &before);
    EXPECT_EQ(parent, p);
    EXPECT_EQ(before, hidden1);

    outline.fDOMReadableLimit = 1;
    EXPECT_EQ(TPageOutline_DOMLastChild(&outline, p), tova_pix_nil);
    TPageOutline_DOMAppendPoint(&outline, p, &parent, &before);
    EXPECT_EQ(before, seen);
}

TEST_F(OutlineTest, NodeListCountsFromZero)
{
    TOutlineNodeList* list = TOutlineNodeList_New(&outline);
    ASSERT_NE(list, nullptr);
    const tova_pix a = Element(root, "a");
    const tova_pix b = Element(root, "b");
    ASSERT_TRUE(TOutlineNodeList_Append(list, a));
    ASSERT_TRUE(TOutlineNodeList_Append(list, b));
    EXPECT_EQ(TOutlineNodeList_NthNode(list, 0), a);
    EXPECT_EQ(TOutlineNodeList_NthNode(list, 1), b);
    // An index equal to the count and a negative one both give nil, so a caller may loop until
    // nil.
    EXPECT_EQ(TOutlineNodeList_NthNode(list, 2), tova_pix_nil);
    EXPECT_EQ(TOutlineNodeList_NthNode(list, -1), tova_pix_nil);
    TOutlineNodeList_Delete(list);
}

// A list read from its first entry to its last (an object's params, a
// script's loop over a tag's elements): each read goes on from the one
// before, so it costs the same however long the list (the tank's lock is
// taken once per item read); a read further back starts again.
TEST_F(OutlineTest, NodeListsReadInOrderWithoutWalkingFromTheStart)
{
    constexpr int kItems = 2000;
    TOutlineNodeList* list = TOutlineNodeList_New(&outline);
    ASSERT_NE(list, nullptr);
    std::vector<tova_pix> items;
    for (int i = 0; i < kItems; ++i) {
        items.push_back(Element(root, "param"));
        ASSERT_TRUE(TOutlineNodeList_Append(list, items.back()));
    }
    uint64_t most = 0;
    for (int i = 0; i < kItems; ++i) {
        // Lock entries stand in for time, which keeps the result independent of the machine. A
        // walk from the start would cost about i entries for item i, up to 2000 near the end; the
        // limit is 2000 / 100 = 20 for the dearest single read.
        const uint64_t before = TovaMemoryMutexEntries();
        const tova_pix item = TOutlineNodeList_NthNode(list, i);
        most = std::max(most, TovaMemoryMutexEntries() - before);
        ASSERT_EQ(item, items[i]) << i;
    }
    EXPECT_LT(most, uint64_t(kItems / 100));
    // Out of order on purpose: a step back from the last entry, further back, the first, a long
    // way forward, the same entry twice, and back again. The remembered place may make a read
    // cheaper but must not change its answer.
    for (const int i : {kItems / 2, 3, 0, kItems - 1, kItems - 1, 7})
        EXPECT_EQ(TOutlineNodeList_NthNode(list, i), items[i]) << i;
    EXPECT_EQ(TOutlineNodeList_NthNode(list, kItems), tova_pix_nil);
    // Appends after a read has run off the end. The new entry must be found, so that read may not
    // leave the list believing it is finished.
    const tova_pix more = Element(root, "param");
    ASSERT_TRUE(TOutlineNodeList_Append(list, more));
    EXPECT_EQ(TOutlineNodeList_NthNode(list, kItems), more);
    TOutlineNodeList_Delete(list);
}

TEST_F(OutlineTest, InsertionChecksRefuseCycles)
{
    const tova_pix a = Element(root, "a");
    const tova_pix a1 = Element(a, "a1");
    const tova_pix b = Element(root, "b");
    const tova_pix t = TPageOutline_AddText(&outline, b, "t", 1, 1, 0);
    // The arguments are the parent, the child to insert before (nil for the end), and the first
    // and last item of the range. Moving `a` into its sibling `b` makes no cycle and is allowed.
    EXPECT_TRUE(TPageOutline_CanInsertRange(&outline, b, t, a, a));
    EXPECT_FALSE(TPageOutline_CanInsertRange(&outline, a1, tova_pix_nil, a, a));  // into its own descendant
    EXPECT_FALSE(TPageOutline_CanInsertRange(&outline, t, tova_pix_nil, a, a));   // into a leaf
    EXPECT_FALSE(TPageOutline_CanInsertRange(&outline, root, a1, b, b));          // reference not a child
    EXPECT_TRUE(TPageOutline_CanReplaceChild(&outline, root, b, b, a));
    // An item cannot take its own place, although parent and child are otherwise right.
    EXPECT_FALSE(TPageOutline_CanReplaceChild(&outline, root, a, a, a));
}

TEST_F(OutlineTest, AncestryHoldsForLeavesAndChainsAlike)
{
    const tova_pix a = Element(root, "a");
    const tova_pix a1 = Element(a, "a1");
    const tova_pix a2 = Element(a1, "a2");
    const tova_pix empty = Element(root, "empty");
    const tova_pix t = TPageOutline_AddText(&outline, a2, "t", 1, 1, 0);
    // Made apart from the document, as a script's new elements are.
    const tova_pix loose = TPageOutline_NewElement(&outline, &Name("loose"), tova_pix_nil, 0, 0);
    const tova_pix loose_text = TPageOutline_AddText(&outline, loose, "l", 1, 1, 0);
    const struct {
        const char* fName;
        tova_pix fAncestor, fItem;
        bool fIs;
    } rows[] = {
        {"the root over a deep text", root, t, true},   {"a chain's top over its leaf", a, t, true},
        {"an element over itself", a1, a1, true},       {"an empty element over itself", empty, empty, true},
        {"a text over itself", t, t, true},             {"an empty element over another", empty, a2, false},
        {"a text over its parent", t, a2, false},       {"a leaf over the root", t, root, false},
        {"a deep element over its top", a2, a, false},  {"a sibling's subtree", empty, t, false},
        {"no ancestor", tova_pix_nil, t, false},        {"no item", a, tova_pix_nil, false},
        {"the root over itself", root, root, true},     {"the root over no item", root, tova_pix_nil, false},
        {"the root over an element made apart", root, loose, false},
        {"the root over a text in one made apart", root, loose_text, false},
        {"an element made apart over its text", loose, loose_text, true},
    };
    // An item counts as its own ancestor, and nil on either side gives false, even under the root.
    // That first rule is what makes the insertion checks below refuse an element as a child of
    // itself.
    for (const auto& row : rows)
        EXPECT_EQ(TPageOutline_IsAncestorOf(&outline, row.fAncestor, row.fItem) != 0, row.fIs) << row.fName;
    // An element without children still cannot take itself, nor a chain its own top.
    EXPECT_FALSE(TPageOutline_CanInsertRange(&outline, empty, tova_pix_nil, empty, empty));
    EXPECT_FALSE(TPageOutline_CanInsertRange(&outline, a2, tova_pix_nil, a, a));
    EXPECT_TRUE(TPageOutline_CanInsertRange(&outline, a2, tova_pix_nil, empty, empty));
    // Nothing in the document leads to `loose`, so it is deleted here by hand, together with its
    // text.
    TPageOutline_DeleteSubtree(&outline, loose);
}

TEST_F(OutlineTest, DumpPrintsOneLinePerItem)
{
    const tova_pix p = Element(root, "p");
    TPageOutline_AddText(&outline, p, "hi", 2, 1, 0);
    TPageOutline_AddComment(&outline, p, "c", 1, 0);
    TPageOutline_AddPI(&outline, root, "xml", 3, "v", 1, 0);
    TovaClearDebugText();
    TPageOutline_Dump(&outline);
    // The root prints only the line break at the start; its children are indented by two spaces,
    // and each level below adds two more.
    EXPECT_EQ(TovaDebugText(), "\n  <p>\n    #text(hi)\n    #comment(c)\n  <?target=\"xml\" data=\"v\"?>\n");
}

TEST_F(OutlineTest, DumpWrapsTextAtSeventyTwoColumnsLessTheIndentation)
{
    struct Row {
        const char* fName;
        int32_t fDepth;   // elements above the text
        int32_t fLength;  // bytes of text
    };
    // Text under depth d is indented by 2 * (d + 1). At depth 1 that is 4, which leaves 72 - 4 =
    // 68 columns: 68 bytes fit and 69 wrap. At depth 3 the width is 64, and the 80 bytes shown
    // split into 64 and 16. At depth 37 the indent is 76 and the width is raised from -4 to 1.
    const Row rows[] = {
        {"FitsOneLine", 1, 68},
        {"WrapsOnce", 1, 69},
        {"OnlyEightyBytesShown", 3, 200},
        {"IndentBeyondTheWidthShowsOneBytePerLine", 37, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        TPageOutline_Tidy(&outline);
        ASSERT_TRUE(TPageOutline_Initialize(&outline, nullptr));
        // The tree was made anew for this row, so the root has to be fetched again before elements
        // are hung on it.
        root = TPageOutline_Reset(&outline, 10);
        tova_pix parent = root;
        for (int32_t i = 0; i < r.fDepth; ++i)
            parent = Element(parent, "b");
        std::string text;
        for (int32_t i = 0; i < r.fLength; ++i)
            text.push_back(char('a' + i % 26));
        TPageOutline_AddText(&outline, parent, text.data(), int32_t(text.size()), 1, 0);
        std::string expected = "\n";
        for (int32_t i = 0; i < r.fDepth; ++i)
            expected += std::string(size_t(2 * (i + 1)), ' ') + "<b>\n";
        const int32_t indent = 2 * (r.fDepth + 1);
        const int32_t width = std::max(72 - indent, 1);
        const std::string shown = text.substr(0, 80);
        expected += std::string(size_t(indent), ' ') + "#text(";
        // Each piece after the first starts on a new line with the same indent. Only the 80 bytes
        // shown are walked, however long the stored text is.
        for (size_t at = 0; at < shown.size(); at += size_t(width))
            expected += (at ? "\n" + std::string(size_t(indent), ' ') : "") + shown.substr(at, size_t(width));
        expected += ")\n";
        TovaClearDebugText();
        TPageOutline_Dump(&outline);
        EXPECT_EQ(TovaDebugText(), expected);
    }
}

// ---- Memory ------------------------------------------------------------------------------------
TEST_F(OutlineTest, EveryFailedAllocationLeavesNothingBehind)
{
    // The trees from SetUp are not used here and are emptied first; the life below makes its own.
    TPageOutline_Tidy(&outline);
    TPageOutline_Tidy(&other);
    // `Name` keeps what it makes until TearDown. A name first made inside the life would look like
    // memory left behind, and one whose allocation was refused would stay in the map unusable.
    for (const char* n : {"id", "class", "div", "svg"})
        Name(n);  // names made outside: the life must give back all it takes
    // Once a step fails, `ok` skips the building steps after it, but the clean-up steps still run.
    // That lets a refusal at any point pass through the same releases.
    ExpectEveryFailedAllocationTidied([&](TPageOutline& o, tova_pix r) {
        bool ok = true;
        TOutlineAttrBuilder builder;
        tova_pix attrs = tova_pix_nil;
        ok = TOutlineAttrBuilder_Begin(&builder, &o, 30);
        for (int i = 0; ok && i < 30; ++i)
            ok = TOutlineAttrBuilder_Add(&builder, &Name(i % 2 ? "id" : "class"), "v a", 3, 0, 5);
        // Called on success and failure alike. With null in place of the result the builder has to
        // drop the attributes gathered so far, even if its own start was refused.
        TOutlineAttrBuilder_End(&builder, ok ? &attrs : nullptr);
        const tova_pix e = ok ? TPageOutline_NewElement(&o, &Name("div"), attrs, 0, 0) : tova_pix_nil;
        if (ok && e == tova_pix_nil) {
            // An element takes over its attribute list only if it is made. After a failure the
            // list still belongs to the caller and must be deleted here, or it would be left
            // behind.
            TPageOutline_DeleteAttrLists(&o, attrs);
            ok = false;
        }
        if (ok)
            TTree_ChainChildBefore(&o.fTree, r, tova_pix_nil, e);
        ok = ok && TPageOutline_AddText(&o, e, " x ", 3, 1, 0) != tova_pix_nil;
        ok = ok && TPageOutline_IndexIdClass(&o, nullptr, e, 7);
        ok = ok && TPageOutline_SetDocType(&o, "html", 4, "p", 1, nullptr, 0) == TOVA_E_OK;
        const tova_pix svg =
            ok ? TPageOutline_AddElementNS(&o, r, &Name("svg"), "urn:s", 5, nullptr, 0, tova_pix_nil, 1) : 0;
        ok = ok && svg != tova_pix_nil;
        if (ok) {
            // Across trees the namespaces are made again in the destination.
            TPageOutline o2{};
            // This second tree is tidied even if its initialize fails, so tidying must also cope
            // with a tree that was only partly set up.
            TPageOutline_SetEnv(&o2, &env);
            ok = TPageOutline_Initialize(&o2, nullptr);
            for (tova_pix source : {e, svg}) {
                tova_pix made = tova_pix_nil;
                ok = ok && TPageOutline_CloneItem(&o2, &o, source, &made) == TOVA_E_OK;
                // `made` is checked by itself rather than through `ok`, and a clone that was made
                // is deleted at once because it hangs on nothing.
                if (made != tova_pix_nil)
                    TPageOutline_DeleteItem(&o2, made);
            }
            TPageOutline_Tidy(&o2);
        }
        tova_pix copy = tova_pix_nil;
        ok = ok && TPageOutline_CloneItem(&o, &o, e, &copy) == TOVA_E_OK;
        // Hung in the tree, the copy is released by the tidy that ends the life.
        if (copy != tova_pix_nil)
            TTree_ChainChildBefore(&o.fTree, r, tova_pix_nil, copy);
        TString text = tova_vhandle_nil;
        ok = ok && TPageOutline_GetText(&o, e, &text, 3) == TOVA_E_OK;
        if (text)
            tova_std_vhandle_free(text);
        ok = ok && TPageOutline_CloseDocument(&o);
        // Added after the close has trimmed the content string, so this store may need to grow it
        // again, one more allocation to be refused in turn.
        ok = ok && TPageOutline_AddComment(&o, e, "late", 4, 0) != tova_pix_nil;
        return ok;
    });
}

}  // namespace

// A document may declare a namespace on every element: each is found or made
// among its bucket's share of the document's namespaces, not after all of
// them (the tank's lock is taken once per item read), and every pair stays
// apart from the others.
TEST_F(OutlineTest, NamespacesAreFoundWithoutWalkingEveryOther)
{
    // A null prefix and an empty one are different here: "urn:a" with null and "urn:a" with ""
    // must give two namespaces.
    struct Pair {
        const char* uri;
        const char* prefix;
    };
    // "urn:15817" and "urn:19910" have one string hash: as URIs and as prefixes.
    const Pair pairs[] = {{"urn:a", "p"},         {"urn:a", nullptr},        {"urn:a", ""},
                          {"", nullptr},          {"", "p"},                 {"urn:b", "p"},
                          {"urn:15817", "p"},     {"urn:19910", "p"},        {"urn:a", "urn:15817"},
                          {"urn:a", "urn:19910"}};
    // Guards the purpose of the table. If the two strings no longer hashed alike, the pairs using
    // them would still pass but would no longer show that namespaces sharing a hash are told apart
    // by their text.
    ASSERT_EQ(tova_ss_hash("urn:15817", 9), tova_ss_hash("urn:19910", 9));
    const auto ask = [&](const Pair& pair) {
        // Null and "" are both passed with length 0, so only the pointer tells them apart.
        return TPageOutline_Namespace(&outline, pair.uri, int32_t(strlen(pair.uri)), pair.prefix,
                                      pair.prefix ? int32_t(strlen(pair.prefix)) : 0);
    };
    std::vector<tova_pix> made;
    for (const Pair& pair : pairs) {
        made.push_back(ask(pair));
        ASSERT_NE(made.back(), tova_pix_nil);
    }
    for (size_t i = 0; i < made.size(); ++i) {
        // Asking again must find the namespace already made instead of making another, and the
        // inner loop checks that no two of the ten pairs share one.
        EXPECT_EQ(ask(pairs[i]), made[i]) << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(made[i], made[j]) << i << " " << j;
    }
    constexpr int kMany = 2000;
    std::vector<std::string> uris;
    for (int i = 0; i < kMany; ++i)
        uris.push_back("urn:x:" + std::to_string(i));
    uint64_t most = 0;
    std::vector<tova_pix> many;
    // The first round makes the 2000 namespaces and the second finds them again; the dearest
    // single call of both is kept. Passing by all the others would cost about 2000 lock entries
    // near the end, against a limit of 200.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kMany; ++i) {
            const uint64_t before = TovaMemoryMutexEntries();
            const tova_pix ns = TPageOutline_Namespace(&outline, uris[i].data(), int32_t(uris[i].size()), "x", 1);
            most = std::max(most, TovaMemoryMutexEntries() - before);
            ASSERT_NE(ns, tova_pix_nil);
            if (round == 0)
                many.push_back(ns);
            else
                EXPECT_EQ(ns, many[i]) << uris[i];
        }
    }
    // The very first pair must still be found after 2000 more were added, so growth may not lose
    // or replace an early entry.
    EXPECT_EQ(ask(pairs[0]), made[0]);
    EXPECT_LT(most, uint64_t(kMany / 10));
}
