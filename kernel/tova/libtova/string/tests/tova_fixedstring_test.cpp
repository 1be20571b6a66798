// Fixed strings: interning, reference counts, chain order and the dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/tank/tova_memory_debug.h"
#include "tova/libtova/string/tests/tova_string_test_support.h"

namespace {

// The size is passed with the pointer, so a text may contain zero bytes. Each call takes one
// reference that the test has to give back, also when the string existed before.
TFixedString New(const std::string& text) { return FixedString_NewSS(text.data(), int32_t(text.size())); }
// The first word of a block is the handle of the next string in its bucket's chain, nil at the
// end.
TFixedString Next(TFixedString fixed) { return tova_std_handle_peek_handle(fixed, 0); }

// The `skip`-th text of `length` letters whose hash falls into `bucket`.
std::string TextInBucket(int32_t length, int32_t bucket, int skip = 0)
{
    // The number n is spelled in base 26, lowest digit first: for four letters 0 gives "aaaa", 1
    // gives "baaa" and 27 gives "bbaa". After 26^length values the texts repeat, so `skip` must
    // stay below the number of such texts in the bucket. If no text of that length falls into the
    // bucket, the loop does not end.
    std::string text(size_t(length), 'a');
    for (uint32_t n = 0;; ++n) {
        uint32_t v = n;
        for (int32_t i = 0; i < length; ++i, v /= 26)
            text[size_t(i)] = char('a' + v % 26);
        // `skip` is tested second, so only a text in the right bucket counts it down.
        if ((tova_ss_hash(text.data(), length) & 0xFF) == bucket && skip-- == 0)
            return text;
    }
}

TEST_F(TovaStringTest, FixedStringsAreShared)
{
    // Taken before the first string is made, so the comparison after the last release shows
    // whether a block stayed behind.
    const TTankUsage before = TovaTankUsage();
    const TFixedString a = FixedString_NewCS("us-ascii");
    ASSERT_TRUE(a);
    // The hash lies at byte 12 of the block and its low byte picks the bucket: 429555987 & 0xFF is
    // 19.
    EXPECT_EQ(tova_std_handle_peek_int(a, 12), 429555987);  // the full hash; bucket 19
    EXPECT_EQ(TFixedString_Length(a), 8);
    // Beyond its 8 letters the block needs 17 bytes: 16 up to the end of the hash, and one more.
    EXPECT_GE(tova_std_handle_size(a), 8 + 17);
    const TFixedString b = New("us-ascii");
    EXPECT_EQ(a, b);
    EXPECT_EQ(RefCount(a), 2);
    EXPECT_EQ(FixedString_NewFS(a), a);
    EXPECT_EQ(RefCount(a), 3);
    // The result is the number of references that remain, so three holders count down 2, 1, 0. At
    // 0 the block leaves the tank.
    EXPECT_EQ(TFixedString_Delete(a), 2);
    EXPECT_EQ(TFixedString_Delete(a), 1);
    EXPECT_EQ(TFixedString_Delete(a), 0);
    TovaExpectSameUsage(before, "after the last release");

    const TFixedString c = New("us-ascii");  // a new block
    EXPECT_EQ(RefCount(c), 1);
    EXPECT_EQ(TovaTankUsage().fHandles, before.fHandles + 1);
    EXPECT_EQ(TFixedString_Delete(c), 0);
}

TEST_F(TovaStringTest, LowerCaseModeAndEmptyText)
{
    // In this mode the text is folded before it is looked up. "Content-Type", "CONTENT-TYPE" and a
    // plain "content-type" therefore end at one block, which then has three references.
    const TFixedString lower = FixedString_NewSSCase("Content-Type", 12, tova_true);
    EXPECT_EQ(Text(lower), "content-type");
    EXPECT_EQ(New("content-type"), lower);
    EXPECT_EQ(FixedString_NewSSCase("CONTENT-TYPE", 12, tova_true), lower);
    EXPECT_EQ(RefCount(lower), 3);
    // Without the mode case counts, so this is a second string. It equals the first one only for
    // the comparisons that ignore case.
    const TFixedString mixed = New("Content-Type");
    EXPECT_NE(mixed, lower);
    EXPECT_TRUE(TFixedString_IsEqualNoCaseFS(mixed, lower));
    EXPECT_TRUE(TFixedString_IsEqualNoCaseFS(mixed, mixed));
    EXPECT_FALSE(TFixedString_IsEqualSS(mixed, "content-type", 12));
    EXPECT_TRUE(TFixedString_IsEqualNoCaseSS(mixed, "content-type", 12));
    EXPECT_FALSE(TFixedString_IsEqualNoCaseSS(mixed, "content-typ", 11));
    const TString s = String_NewCS("Content-Type");
    EXPECT_TRUE(TFixedString_IsEqualTS(mixed, s));
    // A string made from a TString is shared like the others; this is the second reference to
    // `mixed`, hence the -2 below.
    EXPECT_EQ(FixedString_NewTS(s), mixed);
    TFixedString_AddRefCount(mixed, -2);
    tova_std_vhandle_free(s);

    const TFixedString empty = New("");
    ASSERT_TRUE(empty);
    EXPECT_EQ(TFixedString_Length(empty), 0);
    EXPECT_GE(tova_std_handle_size(empty), 17);
    EXPECT_TRUE(TFixedString_IsBlank(empty));
    // Null with length 0 stands for the empty text and finds the string made from "", which now
    // has two references.
    EXPECT_EQ(FixedString_NewSS(nullptr, 0), empty);
    // Null with a length gives that many zero bytes, so the same three bytes passed as a real text
    // find this string.
    const TFixedString zeros = FixedString_NewSS(nullptr, 3);
    EXPECT_EQ(TFixedString_Length(zeros), 3);
    EXPECT_EQ(FixedString_NewSS(std::string(3, '\0').data(), 3), zeros);
    const TFixedString x = New("  x ");
    EXPECT_FALSE(TFixedString_IsBlank(x));
    TFixedString_Delete(x);
    TFixedString_AddRefCount(zeros, -2);
    TFixedString_AddRefCount(empty, -2);

    char buffer[32] = {};
    // Without a buffer the formatter only measures. The buffer of the second call starts zeroed,
    // so the text comparison finds an end even if the formatter writes none.
    EXPECT_EQ(tova_format_fs(nullptr, lower), 12);
    EXPECT_EQ(tova_format_fs(buffer, lower), 12);
    EXPECT_STREQ(buffer, "content-type");
    const TString appended = String_NewCS("type: ");
    EXPECT_TRUE(TString_AppendFS(appended, lower));
    EXPECT_EQ(Text(appended), "type: content-type");
    tova_std_vhandle_free(appended);

    // The tank still holds these; the table goes with it.
    TFixedString_AddRefCount(lower, -3);
}

TEST_F(TovaStringTest, ChainsAreOrderedByLength)
{
    const int32_t bucket = 0x5A;
    const std::string five = TextInBucket(5, bucket), three = TextInBucket(3, bucket), four = TextInBucket(4, bucket);
    const std::string fourAgain = TextInBucket(4, bucket, 1);
    // The lengths arrive as 5, 3, 4: the second string must go to the head of the chain and the
    // third into the middle.
    const TFixedString s5 = New(five), s3 = New(three), s4 = New(four);
    EXPECT_EQ(Next(s3), s4);
    EXPECT_EQ(Next(s4), s5);
    EXPECT_EQ(Next(s5), tova_handle_nil);
    const TFixedString s4b = New(fourAgain);  // after the string of the same length
    EXPECT_EQ(Next(s4), s4b);
    EXPECT_EQ(Next(s4b), s5);

    // Unlinking from the head, the middle and the end keeps the chain.
    EXPECT_EQ(TFixedString_Delete(s4), 0);
    EXPECT_EQ(Next(s3), s4b);
    EXPECT_EQ(TFixedString_Delete(s3), 0);
    EXPECT_EQ(TFixedString_Delete(s5), 0);
    EXPECT_EQ(Next(s4b), tova_handle_nil);
    // With its neighbours gone the remaining string must still be found. The lookup adds a
    // reference, so two are given back.
    EXPECT_EQ(New(fourAgain), s4b);
    EXPECT_EQ(RefCount(s4b), 2);
    TFixedString_AddRefCount(s4b, -2);

    // The empty text is the shortest of its bucket: a first string of
    // another length there goes after it.
    const int32_t empty_bucket = tova_ss_hash("", 0) & 0xFF;
    const TFixedString empty = New("");
    // There are 676 texts of two letters for 256 buckets, and the search relies on one of them
    // falling into this bucket.
    const TFixedString two = New(TextInBucket(2, empty_bucket));
    EXPECT_EQ(Next(empty), two);
    EXPECT_EQ(TFixedString_Delete(two), 0);
    EXPECT_EQ(TFixedString_Delete(empty), 0);
}

// Hundreds of strings of one bucket made and released in a scrambled order:
// the chain is always ordered by length, oldest first within a length, and
// every text still finds its own string.
TEST_F(TovaStringTest, LongChainsKeepTheirOrderThroughReleases)
{
    const int32_t bucket = 0x33;
    struct Made {
        std::string text;
        TFixedString fixed;
    };
    std::vector<Made> chain;  // in the order the chain must hold
    // Enters the new string into the model where the table should put it: with lengths 4, 4, 5, 7
    // in the chain, another 5 goes to index 3. A failing ASSERT in here leaves only the lambda,
    // not the test.
    const auto make = [&](const std::string& text) {
        const TFixedString fixed = New(text);
        ASSERT_TRUE(fixed);
        // A count of 1 shows that the text was new. A repeated text would share a block and stand
        // twice in the model.
        ASSERT_EQ(RefCount(fixed), 1) << text;
        size_t at = 0;
        // `<=` steps past strings of the same length, which keeps the oldest first; `<` would put
        // the newest first.
        while (at < chain.size() && chain[at].text.size() <= text.size())
            ++at;
        chain.insert(chain.begin() + std::ptrdiff_t(at), Made{text, fixed});
    };
    // Compares each link with the model's next entry, nil after the last. The lookup adds a
    // reference and the release takes it off again, so the counts are 1 before and after a check.
    const auto check = [&](const char* when) {
        for (size_t i = 0; i < chain.size(); ++i) {
            const TFixedString next = i + 1 < chain.size() ? chain[i + 1].fixed : tova_handle_nil;
            ASSERT_EQ(Next(chain[i].fixed), next) << when << ": after " << chain[i].text;
            ASSERT_EQ(New(chain[i].text), chain[i].fixed) << when << ": " << chain[i].text;
            ASSERT_EQ(TFixedString_Delete(chain[i].fixed), 1);
        }
    };
    std::vector<std::string> texts;
    // 75 rounds of four lengths make 300 strings. The order 5, 4, 7, 6 makes inserts fall at the
    // ends of the chain as well as between its runs.
    for (int skip = 0; skip < 75; ++skip)
        for (int32_t length : {5, 4, 7, 6})
            texts.push_back(TextInBucket(length, bucket, skip));
    for (const std::string& text : texts)
        make(text);
    check("made");
    // Release every third, heads, ends and middles of the runs among them.
    for (size_t i = 0; i < texts.size(); i += 3) {
        // A step of 3 visits the four lengths in turn (indexes 0, 3, 6, 9 have lengths 5, 6, 7,
        // 4), so each run loses 25 of its 75 strings.
        const auto it = std::find_if(chain.begin(), chain.end(), [&](const Made& m) { return m.text == texts[i]; });
        ASSERT_NE(it, chain.end());
        EXPECT_EQ(TFixedString_Delete(it->fixed), 0);
        chain.erase(it);
    }
    check("released");
    // These texts now go behind the survivors of their length, not back to their old places, and
    // the model's insert does the same.
    for (size_t i = 0; i < texts.size(); i += 3)
        make(texts[i]);
    check("made again");
    // A result of 0 for each string also shows that the checks left no reference behind.
    for (const Made& m : chain)
        EXPECT_EQ(TFixedString_Delete(m.fixed), 0) << m.text;
    EXPECT_TRUE(FixedString_IsIndexed());
}

// Thousands of strings over every bucket, released and made again in rounds:
// each text keeps finding its one string, and the index stays in use.
TEST_F(TovaStringTest, ThousandsOfStringsKeepFindingThemselves)
{
    EXPECT_TRUE(FixedString_IsIndexed());
    const int kCount = 3000;
    std::vector<TFixedString> made(kCount);
    const auto text = [](int i) { return "name" + std::to_string(i); };
    for (int i = 0; i < kCount; ++i)
        made[size_t(i)] = New(text(i));
    for (int round = 1; round <= 3; ++round) {
        // Release a scrambled share, then make those texts again.
        const auto chosen = [round](int i) { return (i * 7919 + round) % 5 < 2; };
        for (int i = 0; i < kCount; ++i) {
            // `chosen` takes two of five neighbouring numbers, 0 and 1 in round 1, 1 and 2 in
            // round 2, which makes 1200 texts a round. It depends on i and the round alone, so the
            // next loop makes exactly the texts released here.
            if (chosen(i)) {
                ASSERT_EQ(TFixedString_Delete(made[size_t(i)]), 0) << text(i);
            }
        }
        for (int i = 0; i < kCount; ++i) {
            if (chosen(i)) {
                // The old handle died with its last release, so the entry must take the new one.
                made[size_t(i)] = New(text(i));
                ASSERT_EQ(RefCount(made[size_t(i)]), 1) << text(i);
            }
        }
        // All 3000 are looked up, also those left alone in this round, because a removal must not
        // hide a string that stays.
        for (int i = 0; i < kCount; ++i) {
            ASSERT_EQ(New(text(i)), made[size_t(i)]) << "round " << round << ": " << text(i);
            ASSERT_EQ(TFixedString_Delete(made[size_t(i)]), 1);
        }
    }
    EXPECT_TRUE(FixedString_IsIndexed());
    // Taken while the strings are still held, so the releases below must bring the number of
    // handles down.
    const TTankUsage before = TovaTankUsage();
    for (TFixedString fixed : made)
        EXPECT_EQ(TFixedString_Delete(fixed), 0);
    EXPECT_LT(TovaTankUsage().fHandles, before.fHandles);
}

// The library's end lets the index go (its blocks are outside the tank, so
// nothing else would); the table still answers by its chains, and the next
// start indexes again.
TEST_F(TovaStringTest, TheLibrarysEndLetsItsIndexGoAndTheTableStillAnswers)
{
    const TFixedString kept = New("kept over the end");
    ASSERT_TRUE(FixedString_IsIndexed());
    FixedString_Finalize();
    EXPECT_FALSE(FixedString_IsIndexed());
    const TFixedString again = New("kept over the end");
    EXPECT_EQ(again.fId, kept.fId) << "found by its chain";
    // The lookup without an index made a second reference, so the two releases return 1 and 0. The
    // second one also has to unlink the string while there is no index.
    EXPECT_EQ(TFixedString_Delete(again), 1);
    EXPECT_EQ(TFixedString_Delete(kept), 0);
    FixedString_Initialize();
    EXPECT_TRUE(FixedString_IsIndexed());
}

TEST_F(TovaStringTest, ReleasingBelowZeroIsReported)
{
    const TTankUsage before = TovaTankUsage();
    const TFixedString fixed = New("short-lived");
    TovaExpectAsserts asserts;
    // Two references come off a count of 1. The result -1 is reported by an assert, and the block
    // is still freed, as the usage comparison shows.
    EXPECT_EQ(TFixedString_AddRefCount(fixed, -2), -1);
    EXPECT_TRUE(asserts.Saw("in_count == 0"));
    TovaExpectSameUsage(before, "after the release");
}

TEST_F(TovaStringTest, CategoryWordKeepsTheLastFourHolders)
{
    // A new id is pushed in at the low end, so 0x10 and 0x2C give 0x102C. An id that is already
    // one of the four bytes leaves the word as it is, wherever it stands.
    const struct {
        uint32_t word, id, result;
    } rows[] = {
        {0x00000010, 0x10, 0x00000010},
        {0x00000010, 0x2C, 0x0000102C},
        {0x0A0B0C0D, 0x0B, 0x0A0B0C0D},
        {0x0A0B0C0D, 0x30, 0x0B0C0D30},  // the oldest holder drops out
        {0x0A0B0C0D, 0x130, 0x0B0C0D30}, // only the innermost byte counts
    };
    for (const auto& row : rows)
        EXPECT_EQ(FixedString_ExtendFrom(row.word, row.id), row.result) << std::hex << row.word << " " << row.id;
}

TEST_F(TovaStringTest, EachNewHolderJoinsTheBlocksCategoryWord)
{
    // The current category is global and must be put back. Up to that point the test uses only
    // EXPECT, because an ASSERT that returned early would leave its own category set for later
    // tests.
    const uint32_t saved = gTova_MemoryFrom;
    gTova_MemoryFrom = 0;
    const TFixedString first = New("holders");
    const auto word = [&] {
        TovaLocked<char, TFixedString> block(first);
        return tova_std_memory_debug_from(block.get());
    };
    EXPECT_EQ(word(), 0x10u);  // made under its own category
    // A repeated 0x25 and the string's own 0x10 change nothing. 0x31 fills the fourth byte, and
    // 0x32 then pushes out the oldest: 0x10253031 becomes 0x25303132.
    const struct {
        uint32_t holder, expected;
    } rows[] = {
        {0x25, 0x1025}, {0x25, 0x1025}, {0x30, 0x102530}, {0x10, 0x102530}, {0x31, 0x10253031}, {0x32, 0x25303132},
    };
    // Each lookup takes a reference even when the word stays the same, so seven are given back at
    // the end.
    int32_t holders = 1;
    for (const auto& row : rows) {
        gTova_MemoryFrom = row.holder;
        EXPECT_EQ(New("holders"), first);
        ++holders;
        EXPECT_EQ(word(), row.expected) << std::hex << row.holder;
    }
    gTova_MemoryFrom = saved;
    TFixedString_AddRefCount(first, -holders);
}

TEST_F(TovaStringTest, DebugDump)
{
    // This test has made no string yet, and a share of 0 to 0 must print as 0% instead of dividing
    // by zero.
    FixedString_DebugDump();
    EXPECT_NE(TovaDebugText().find("[share/noshare=0/0 (0%)]"), std::string::npos) << TovaDebugText();

    const TFixedString abc = New("abc");
    FixedString_NewFS(abc);
    // The first dump is dropped, so the searches below can match only the second one.
    TovaClearDebugText();
    FixedString_DebugDump();
    const std::string text = TovaDebugText();
    char line[96];
    const int32_t hash = tova_ss_hash("abc", 3);
    snprintf(line, sizeof line, "[\"abc\";self=%08X;ref=2;hash=%08X(%02X)]", abc.fId, unsigned(hash), unsigned(hash & 0xFF));
    EXPECT_NE(text.find("*** FixedString List ***"), std::string::npos) << text;
    EXPECT_NE(text.find(line), std::string::npos) << text;
    // The entries are strings, not references: "abc" has ref=2 but counts once.
    snprintf(line, sizeof line, "-----hash=%02X;entries=1-----", unsigned(hash & 0xFF));
    EXPECT_NE(text.find(line), std::string::npos) << text;
    // The percentage is 20 * 100 / 8. The 20 equals the 3 letters plus the 17 bytes that a block
    // needs beyond its text.
    EXPECT_NE(text.find("[share/noshare=20/8 (250%)]"), std::string::npos) << text;
    TFixedString_AddRefCount(abc, -2);
}

TEST_F(TovaStringTest, FixedStringOutOfMemoryTakesNoReference)
{
    const TFixedString existing = New("existing");
    TFixedString made = tova_handle_nil;
    // The first function makes one attempt and reports success; the second checks the state after
    // a failed one. A string must be left in `made` when the call returns, as the lines below use
    // and release it.
    const int delivered = TovaFailEachAllocation(
        [&] { return bool(made = New("brand new text")); },
        [&] {
            EXPECT_FALSE(made);
            EXPECT_EQ(RefCount(existing), 1);
            // This lookup takes a reference, and giving it back at once keeps the count at 1 for
            // the check after the next failure.
            EXPECT_EQ(New("existing"), existing);  // the table still works
            TFixedString_Delete(existing);
        },
        [&] { TFixedString_Delete(made); });
    EXPECT_GT(delivered, 0);
    ASSERT_TRUE(made);
    EXPECT_EQ(Text(made), "brand new text");
    EXPECT_EQ(New("brand new text"), made);
    // One reference comes from the successful attempt and one from the lookup above.
    TFixedString_AddRefCount(made, -2);
    TFixedString_Delete(existing);
}

}  // namespace
