// Strings and the string editor.
#include <climits>
#include <string>
#include <vector>

#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// Exercises strings, which are vhandles, and the editor that inserts into them. A test makes its
// strings, checks them through Text and frees them itself. Opening an editor puts its offset at
// the end of the text; seeks move the offset, inserts advance it, and fTailLen counts the text
// bytes behind it. Close comes last, answers the length of the text and gives back spare room.
// Some tests also check block sizes and resize requests, so they depend on how the manager rounds
// sizes.
class Tova2StringTest : public Tova2MemoryTest {
protected:
    // Copies the text while the handle is locked, so the result outlives a later change or free of
    // the string. The copy stops at the first NUL; a block with zero bytes in it has to be
    // compared by count.
    static std::string Text(TString s)
    {
        const char* text = static_cast<const char*>(tova2::tova_std_vhandle_lock(s));
        std::string copy(text);
        tova2::tova_std_vhandle_unlock(s);
        return copy;
    }
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and cannot stand
    // in a function that gives a result. The caller owns the string and frees it.
    static TString Make(const char* text)
    {
        const TString s = String_NewCS(text);
        EXPECT_TRUE(s);
        return s;
    }
};

// The sizes asked of the manager's vhandle resizes, and the category words
// of its vhandle allocations.
std::vector<intptr_t> gResizes;
std::vector<uint32_t> gAllocations;
// Keeps the size for event 14 and the category word for event 10, and ignores other events. A
// plain function has nowhere of its own to keep records, so they live in globals, which a test
// clears before use.
void RecordResizes(int32_t event, uintptr_t, void*, intptr_t size, int32_t, uint32_t from)
{
    if (event == 14)
        gResizes.push_back(size);
    if (event == 10)
        gAllocations.push_back(from);
}

TEST_F(Tova2StringTest, ANilTextGivesZeroBytesOfThatRoom)
{
    const TString s = String_NewSS(nullptr, 5);
    ASSERT_TRUE(s);
    EXPECT_EQ(TString_Length(s), 0);
    const char* block = static_cast<const char*>(tova2::tova_std_vhandle_lock(s));
    // Compared by count, five bytes and the NUL, since a text comparison would end at the first
    // zero byte.
    EXPECT_EQ(std::string(block, 6), std::string(6, '\0'));
    tova2::tova_std_vhandle_unlock(s);
    tova2::tova_std_vhandle_free(s);
    // Seven bytes and the NUL fill a 16-byte fragment.
    const TString seven = String_NewSS(nullptr, 7);
    EXPECT_EQ(tova2::tova_std_vhandle_size(seven), 8);
    tova2::tova_std_vhandle_free(seven);
}

TEST_F(Tova2StringTest, TheEditorGrowsByItsStepAndCloseGivesTheSlackBack)
{
    gResizes.clear();
    gAllocations.clear();
    // Installed before the string is made, so that its allocation is the one entry expected in
    // gAllocations.
    const auto previous = tova2::tova_std_memory_debug_set_notify_proc(RecordResizes);
    const TString s = Make("0123456789");
    EXPECT_EQ(gAllocations, (std::vector<uint32_t>{tova2::TOVA_MEMFROM_TSTRING}));
    EXPECT_EQ(tova2::tova_std_vhandle_size(s), 24);
    TStringEditor editor;
    TStringEditor_Open(s, &editor);
    EXPECT_EQ(editor.fOffset, 10);
    EXPECT_EQ(editor.fTailLen, 0);
    EXPECT_EQ(editor.fCapacity, 24);
    ASSERT_TRUE(TStringEditor_InsertCS(s, &editor, "abcdefghijklmnopqrst"));
    // The insert needs 10 + 20 + 1 = 31 bytes, more than the 24 there are; the block grows well
    // past that, which leaves room for later inserts.
    EXPECT_EQ(editor.fCapacity, 4096);
    EXPECT_EQ(TStringEditor_Close(s, &editor), 30);
    tova2::tova_std_memory_debug_set_notify_proc(previous);
    // 2064 is the size asked for when growing, and 31 the one asked for by the close: 30 bytes of
    // text and the NUL.
    EXPECT_EQ(gResizes, (std::vector<intptr_t>{2064, 31}));
    EXPECT_EQ(tova2::tova_std_vhandle_size(s), 56);
    EXPECT_EQ(Text(s), "0123456789abcdefghijklmnopqrst");
    tova2::tova_std_vhandle_free(s);

    // Thirteen more bytes and the NUL fill the 24 bytes exactly: no growth.
    const TString fits = Make("0123456789");
    TStringEditor_Open(fits, &editor);
    ASSERT_TRUE(TStringEditor_InsertCS(fits, &editor, "abcdefghijklm"));
    EXPECT_EQ(editor.fCapacity, 24);
    EXPECT_EQ(TStringEditor_Close(fits, &editor), 23);
    tova2::tova_std_vhandle_free(fits);
}

TEST_F(Tova2StringTest, InsertsAfterASeekGoInTheMiddle)
{
    const TString s = Make("abcdef");
    TStringEditor editor;
    TStringEditor_Open(s, &editor);
    ASSERT_EQ(TStringEditor_Seek(s, &editor, TOVA_STRING_SEEK_SET, 3), 0);
    ASSERT_TRUE(TStringEditor_InsertSS(s, &editor, "XY", 2));
    EXPECT_EQ(editor.fOffset, 5);
    EXPECT_EQ(editor.fTailLen, 3);
    // The seek to the end puts def back in front of the offset, which becomes 8, so the next byte
    // lands behind it.
    ASSERT_EQ(TStringEditor_Seek(s, &editor, TOVA_STRING_SEEK_END, 0), 0);
    ASSERT_TRUE(TStringEditor_InsertChar(s, &editor, '!'));
    EXPECT_EQ(TStringEditor_Close(s, &editor), 9);
    EXPECT_EQ(Text(s), "abcXYdef!");
    tova2::tova_std_vhandle_free(s);
}

TEST_F(Tova2StringTest, SeeksOutsideTheTextOrOfAnotherModeChangeNothing)
{
    // n counts from the start in mode 0, from the current offset in mode 1 and backwards from the
    // end in mode 2. From offset 2, mode 1 with 3 gives 5 and mode 2 with 1 gives 6 - 1 = 5, while
    // mode 1 with -3 would give -1 and is refused. The extreme values check that a sum past 32
    // bits is refused too. A refused seek leaves offset 2 and tail 4, and in each row the two add
    // up to 6.
    struct Row {
        int32_t mode, n, result, offset, tail;
    };
    // The editor starts at offset 2 of the six bytes abcdef.
    const Row rows[] = {
        {0, 6, 0, 6, 0}, {0, 7, -1, 2, 4}, {0, -1, -1, 2, 4}, {1, 3, 0, 5, 1}, {1, -2, 0, 0, 6},
        {1, -3, -1, 2, 4}, {1, 5, -1, 2, 4}, {2, 1, 0, 5, 1}, {2, 7, -1, 2, 4}, {3, 0, -1, 2, 4},
        {0, INT32_MIN, -1, 2, 4}, {1, INT32_MAX, -1, 2, 4},
    };
    const TString s = Make("abcdef");
    for (const Row& row : rows) {
        TStringEditor editor;
        TStringEditor_Open(s, &editor);
        ASSERT_EQ(TStringEditor_Seek(s, &editor, TOVA_STRING_SEEK_SET, 2), 0);
        EXPECT_EQ(TStringEditor_Seek(s, &editor, row.mode, row.n), row.result) << row.mode << " " << row.n;
        EXPECT_EQ(editor.fOffset, row.offset) << row.mode << " " << row.n;
        EXPECT_EQ(editor.fTailLen, row.tail) << row.mode << " " << row.n;
        TStringEditor_Close(s, &editor);
    }
    EXPECT_EQ(Text(s), "abcdef");
    tova2::tova_std_vhandle_free(s);
}

TEST_F(Tova2StringTest, EveryInsertWritesThroughItsWriter)
{
    const TString other = Make("<ts>");
    const TFixedString fixed = FixedString_NewCS("<fs>");
    ASSERT_TRUE(fixed);
    const TString s = Make("");
    TStringEditor editor;
    TStringEditor_Open(s, &editor);
    EXPECT_TRUE(TStringEditor_InsertTS(s, &editor, other));
    EXPECT_TRUE(TStringEditor_InsertFS(s, &editor, fixed));
    EXPECT_TRUE(TStringEditor_InsertInt(s, &editor, -42));
    EXPECT_TRUE(TStringEditor_InsertNumber(s, &editor, 255, 16, '0', 4, tova_true));
    EXPECT_TRUE(TStringEditor_InsertURLEscapedSS(s, &editor, "a b", 3, tova_true));
    EXPECT_TRUE(TStringEditor_InsertURLUnescapedSS(s, &editor, "%41%", 4));
    EXPECT_TRUE(TStringEditor_InsertCollapsedSS(s, &editor, "  x  y  ", 8, tova_true));
    // 300 gives the bytes 0x01 and 0x2C; a length such as 256 would give a zero byte, at which
    // Text would stop.
    EXPECT_TRUE(TStringEditor_InsertLength(s, &editor, 300));
    EXPECT_TRUE(TStringEditor_InsertSS(s, &editor, "ignored", 0));
    TStringEditor_Close(s, &editor);
    EXPECT_EQ(Text(s), "<ts><fs>-4200FFa%20bAx y\x01\x2C");
    tova2::tova_std_vhandle_free(s);
    tova2::tova_std_vhandle_free(other);
    TFixedString_Delete(fixed);
}

TEST_F(Tova2StringTest, AnInsertThatWritesLessThanItsRoomLeavesNoGap)
{
    // The collapsed insert makes room for the whole source and writes less.
    const TString s = Make("abcdef");
    TStringEditor editor;
    TStringEditor_Open(s, &editor);
    ASSERT_EQ(TStringEditor_Seek(s, &editor, TOVA_STRING_SEEK_SET, 3), 0);
    ASSERT_TRUE(TStringEditor_InsertCollapsedSS(s, &editor, "x   y", 5, tova_false));
    // Six bytes and the three of the collapsed text: the tail moves up over the two bytes of room
    // left unused.
    EXPECT_EQ(TStringEditor_Close(s, &editor), 9);
    EXPECT_EQ(Text(s), "abcx ydef");
    tova2::tova_std_vhandle_free(s);
}

TEST_F(Tova2StringTest, AStringInsertsItselfBetweenOtherInserts)
{
    const TString s = Make("ab");
    // Source and target are the same handle, so growing the target may move the bytes that are to
    // be read.
    EXPECT_TRUE(TString_AppendTS(s, s));
    EXPECT_EQ(Text(s), "abab");
    TStringEditor editor;
    TStringEditor_Open(s, &editor);
    ASSERT_TRUE(TStringEditor_InsertCS(s, &editor, "cd"));
    // The length is right while the editor is still open, and the self-insert below relies on it:
    // it takes six bytes, cd included.
    EXPECT_EQ(TString_Length(s), 6);
    ASSERT_TRUE(TStringEditor_InsertTS(s, &editor, s));
    TStringEditor_Close(s, &editor);
    EXPECT_EQ(Text(s), "ababcdababcd");
    tova2::tova_std_vhandle_free(s);
}

TEST_F(Tova2StringTest, AnInsertThatCannotGrowKeepsTheTextAndTheEditor)
{
    // More than the area holds, and a length whose room does not fit 32 bits.
    for (const int32_t length : {9000000, INT32_MAX - 4}) {
        const TString s = Make("abcdef");
        TStringEditor editor;
        TStringEditor_Open(s, &editor);
        ASSERT_EQ(TStringEditor_Seek(s, &editor, TOVA_STRING_SEEK_SET, 2), 0);
        // The source has one byte whatever the length says, so the insert has to fail before it
        // reads from it. For the second length, INT32_MAX - 4 + 6 + 1 is past INT32_MAX.
        EXPECT_FALSE(TStringEditor_InsertSS(s, &editor, "x", length)) << length;
        EXPECT_EQ(editor.fOffset, 2);
        EXPECT_EQ(editor.fTailLen, 4);
        EXPECT_TRUE(TStringEditor_InsertChar(s, &editor, '+'));
        EXPECT_EQ(TStringEditor_Close(s, &editor), 7);
        EXPECT_EQ(Text(s), "ab+cdef");
        tova2::tova_std_vhandle_free(s);
    }
}

TEST_F(Tova2StringTest, RemoveRangeCutsOrClosesUp)
{
    struct Row {
        int32_t position, count, removed;
        const char* text;
    };
    // A count past the end is cut down: from position 2, both 10 and INT32_MAX remove the four
    // bytes left, and the latter would overflow if simply added to the position. A position at the
    // end, a zero count and negative values remove nothing.
    const Row rows[] = {
        {2, 10, 4, "ab"}, {2, 2, 2, "abef"}, {0, 6, 6, ""}, {6, 1, 0, "abcdef"}, {2, 0, 0, "abcdef"},
        {2, INT32_MAX, 4, "ab"}, {-1, 2, 0, "abcdef"}, {1, -3, 0, "abcdef"},
    };
    for (const Row& row : rows) {
        const TString s = Make("abcdef");
        EXPECT_EQ(TString_RemoveRange(s, row.position, row.count), row.removed) << row.position << " " << row.count;
        EXPECT_EQ(Text(s), row.text) << row.position << " " << row.count;
        tova2::tova_std_vhandle_free(s);
    }
    // The string shrinks to its text: seven bytes and the NUL, a 16-byte fragment.
    const TString s = Make("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(TString_RemoveRange(s, 7, 100), 19);
    EXPECT_EQ(tova2::tova_std_vhandle_size(s), 8);
    tova2::tova_std_vhandle_free(s);
}

TEST_F(Tova2StringTest, RemoveCharTakesEveryOccurrenceAndShrinks)
{
    const TString s = String_NewSS("a,b,,c", 6);
    ASSERT_TRUE(s);
    ASSERT_TRUE(TString_SetSS(s, "a,b,,c,,,,,,,,,,,,,,,,,,,,,,,,defg", 34));
    EXPECT_EQ(tova2::tova_std_vhandle_size(s), 56);
    // 27 of the 34 bytes are commas, which leaves seven and the NUL, and so a block of 8.
    EXPECT_EQ(TString_RemoveChar(s, ','), 27);
    EXPECT_EQ(Text(s), "abcdefg");
    EXPECT_EQ(tova2::tova_std_vhandle_size(s), 8);
    tova2::tova_std_vhandle_free(s);
}

TEST_F(Tova2StringTest, SetReplacesTheText)
{
    const TString s = Make("old text");
    EXPECT_EQ(TString_SetSS(s, "new", 3), s);
    EXPECT_EQ(Text(s), "new");
    EXPECT_EQ(TString_SetSS(s, nullptr, 4), s);
    EXPECT_EQ(TString_Length(s), 0);
    tova2::tova_std_vhandle_free(s);
}

TEST_F(Tova2StringTest, ASetOrNewThatCannotHaveItsRoomKeepsWhatWasThere)
{
    const std::string longer(40, 'n');  // beyond the old text's fragment
    const TString s = Make("old text");
    // The first function answers whether the set got its room; the second checks that the old text
    // is intact where it did not. In the end the set goes through, which is what the next check
    // sees.
    Tova2FailEachAllocation([&] { return bool(TString_SetSS(s, longer.data(), 40)); },
                            [&] { EXPECT_EQ(Text(s), "old text"); });
    EXPECT_EQ(Text(s), longer);
    TString copy{};
    Tova2FailEachAllocation([&] { return bool(copy = String_NewTS(s)); }, nullptr);
    EXPECT_EQ(Text(copy), longer);
    tova2::tova_std_vhandle_free(copy);
    tova2::tova_std_vhandle_free(s);
}

TEST_F(Tova2StringTest, EqualityIsByBytesOrIgnoringASCIICase)
{
    const TString s = Make("Hello\xC4");
    const TString same = Make("Hello\xC4");
    const TString lower = Make("hello\xC4");
    EXPECT_TRUE(TString_EqualsSS(s, "Hello\xC4xyz", 6));
    EXPECT_TRUE(TString_EqualsCS(s, "Hello\xC4"));
    EXPECT_FALSE(TString_EqualsCS(s, "Hello"));
    EXPECT_TRUE(TString_EqualsTS(s, same));
    EXPECT_FALSE(TString_EqualsTS(s, lower));
    EXPECT_TRUE(TString_IEqualsTS(s, lower));
    EXPECT_TRUE(TString_IEqualsCS(s, "HELLO\xC4"));
    // C4 and E4 are a case pair in ISO-8859-1, but only ASCII letters are folded.
    EXPECT_FALSE(TString_IEqualsCS(s, "HELLO\xE4"));
    EXPECT_FALSE(TString_IEqualsSS(s, "hello", 5));
    for (TString t : {s, same, lower})
        tova2::tova_std_vhandle_free(t);
}

TEST_F(Tova2StringTest, NewTSCopiesAndAppendTSAppends)
{
    const TString a = Make("abc");
    const TString b = String_NewTS(a);
    ASSERT_TRUE(b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(TString_AppendTS(b, a));
    EXPECT_EQ(Text(b), "abcabc");
    EXPECT_EQ(Text(a), "abc");
    tova2::tova_std_vhandle_free(a);
    tova2::tova_std_vhandle_free(b);
}

TEST_F(Tova2StringTest, AConvertedStringIsInItsSetsArchetype)
{
    struct Row {
        int32_t set;
        std::string text;
        int32_t archetype;
        std::string converted;
    };
    // The literals are split before the A, which would otherwise be read as another digit of the
    // hexadecimal escape.
    const Row rows[] = {
        {0, "plain", 4, "plain"},                         // US-ASCII: ISO-8859-1
        {2, "\xA4\xA2" "A", 1, "\x82\xA0" "A"},          // EUC-JP: Shift_JIS
        {1, "\x82\xA0", 1, "\x82\xA0"},                  // already the archetype
    };
    for (const Row& row : rows) {
        int32_t archetype = 99;
        const TString s = String_NewConvertedSS(row.text.data(), int32_t(row.text.size()), row.set, &archetype);
        ASSERT_TRUE(s);
        EXPECT_EQ(Text(s), row.converted) << row.set;
        EXPECT_EQ(archetype, row.archetype) << row.set;
        tova2::tova_std_vhandle_free(s);
    }

    // A set outside the table has no archetype: that is reported and the
    // bytes are kept as they are.
    TovaExpectAsserts asserts;
    int32_t archetype = 99;
    const TString t = String_NewConvertedSS("ab", 2, 40, &archetype);
    ASSERT_TRUE(t);
    EXPECT_TRUE(asserts.Saw("arch_chset >= 0"));
    EXPECT_EQ(Text(t), "ab");
    EXPECT_EQ(archetype, -1);
    tova2::tova_std_vhandle_free(t);
}

TEST_F(Tova2StringTest, AConvertedInsertTellsWhatItWrote)
{
    // Shift_JIS to EUC-JP measures three bytes a character; plain letters
    // write one each, before a tail that must close up behind them.
    const TString s = Make("<>");
    TStringEditor editor;
    TStringEditor_Open(s, &editor);
    ASSERT_EQ(TStringEditor_Seek(s, &editor, TOVA_STRING_SEEK_SET, 1), 0);
    int32_t written = -1;
    EXPECT_TRUE(TStringEditor_InsertConvertedSS(s, &editor, "abc", 3, 1, 2, &written));
    EXPECT_EQ(written, 3);
    EXPECT_TRUE(TStringEditor_InsertConvertedSS(s, &editor, "\x82\xA0", 2, 1, 2, &written));
    EXPECT_EQ(written, 2);
    // An empty insert must set the count to 0 rather than leave the 2 of the insert before.
    EXPECT_TRUE(TStringEditor_InsertConvertedSS(s, &editor, "", 0, 1, 2, &written));
    EXPECT_EQ(written, 0);
    TStringEditor_Close(s, &editor);
    EXPECT_EQ(Text(s), "<abc\xA4\xA2>");
    tova2::tova_std_vhandle_free(s);
}

TEST_F(Tova2StringTest, AStringsTextMakesAFixedString)
{
    const TString string = String_NewCS("from a string");
    const TFixedString fixed = FixedString_NewTS(string);
    // Equal text gives the same fixed string and adds a second reference, which is why the count
    // goes down by two to reach 0.
    EXPECT_EQ(FixedString_NewCS("from a string"), fixed);
    EXPECT_EQ(TFixedString_ChangeRefCount(fixed, -2), 0);
    tova2::tova_std_vhandle_free(string);
}

}  // namespace
