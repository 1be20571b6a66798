// The animation parameter record: from the host's list, as the pane's local
// parameter, and in its serialised form.
#include <cstring>
#include <string>
#include <vector>

#include "package/brek2/package/tova_brek2_animparams.h"
#include "package/brek2/package/tests/tova_brek2_anim_test_support.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"

namespace {

using namespace tova2;

using brek2_anim_test::List;
using brek2_anim_test::Slice;

// Checks the animation parameter record by itself and as a pane's local parameter. A host list is
// packed into one text with an offset and a length for each kept name, and the serialised form is
// a 12-byte magic, the text, a zero byte and six little-endian words. The text keeps the order of
// the list, while the words follow the fixed order bgcolor, loop, quality. The first fixture takes
// records to bytes and back and feeds damaged bytes to the reader, and the second stores records
// in a real browser tree. Records and serialised bytes are freed separately.
class Tova2Brek2AnimParamsTest : public Tova2MemoryTest {};

TEST_F(Tova2Brek2AnimParamsTest, TheFirstOfEachKeptNameGoesIntoTheText)
{
    // The second bgcolor loses to the first, and menu is not a kept name, so neither leaves a
    // trace in the text.
    List list{{"quality", "high"}, {"bgcolor", "#ffffff"}, {"loop", "false"}, {"bgcolor", "#000000"}, {"menu", "x"}};
    TBrek2AnimParams record;
    ASSERT_TRUE(TBrek2AnimParams_FromList(&record, &list.fList));
    // The values stand without separators: "high" at 0 to 3, "#ffffff" at 4 to 10 and "false" at
    // 11 to 15. Only the slices tell where one ends.
    EXPECT_EQ(std::string(record.fText), "high#fffffffalse");
    EXPECT_EQ(record.fSlice[TOVA_BREK2_PARAM_QUALITY].fOffset, 0);
    EXPECT_EQ(record.fSlice[TOVA_BREK2_PARAM_QUALITY].fLength, 4);
    EXPECT_EQ(record.fSlice[TOVA_BREK2_PARAM_BGCOLOR].fOffset, 4);
    EXPECT_EQ(record.fSlice[TOVA_BREK2_PARAM_BGCOLOR].fLength, 7);
    EXPECT_EQ(record.fSlice[TOVA_BREK2_PARAM_LOOP].fOffset, 11);
    EXPECT_EQ(record.fSlice[TOVA_BREK2_PARAM_LOOP].fLength, 5);

    uint8_t* bytes = nullptr;
    int32_t length = 0;
    ASSERT_TRUE(TBrowser_BREK2_SerializeParams(&record, &bytes, &length));
    // 12 for the magic, 16 for the text, 1 for the zero and 6 * 4 for the words.
    ASSERT_EQ(length, 53);
    const std::vector<uint8_t> got(bytes, bytes + length);
    std::vector<uint8_t> expected;
    for (const char c : std::string("SK3PRMHLD100high#fffffffalse")) expected.push_back(uint8_t(c));
    expected.push_back(0);
    // Offset and length of bgcolor, loop and quality in turn. All are below 256, so the three
    // upper bytes of each word are zero.
    for (const int32_t v : {4, 7, 11, 5, 0, 4})
        expected.insert(expected.end(), {uint8_t(v), 0, 0, 0});
    EXPECT_EQ(got, expected);

    TBrek2AnimParams back;
    ASSERT_TRUE(TBrowser_BREK2_DeserializeParams(&back, bytes, length));
    // Compares the parameters by value, so the record read back need not share memory with the
    // first.
    for (int32_t k = 0; k < TOVA_BREK2_PARAM_COUNT; ++k)
        EXPECT_EQ(Slice(back, k), Slice(record, k));
    tova2::tova_std_memory_free(bytes);
    TBrek2AnimParams_Release(nullptr, &back.fHead);
    TBrek2AnimParams_Release(nullptr, &record.fHead);
}

TEST_F(Tova2Brek2AnimParamsTest, AnAbsentParameterIsMinusOneAndZero)
{
    List list{{"bgcolor", "red"}};
    TBrek2AnimParams record;
    ASSERT_TRUE(TBrek2AnimParams_FromList(&record, &list.fList));
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    ASSERT_TRUE(TBrowser_BREK2_SerializeParams(&record, &bytes, &length));
    ASSERT_EQ(length, 3 + 37);
    // Skips the magic, the text "red" and the zero. The pair for bgcolor comes first, so the one
    // for loop starts 8 bytes further on.
    const uint8_t* values = bytes + 12 + 3 + 1;
    EXPECT_EQ(std::vector<uint8_t>(values + 8, values + 16), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    tova2::tova_std_memory_free(bytes);
    TBrek2AnimParams_Release(nullptr, &record.fHead);

    TBrek2AnimParams empty;
    // A record without text still writes the magic, the zero and the words, 12 + 1 + 24 = 37,
    // which makes this the smallest size.
    TBrek2AnimParams_Initialize(&empty);
    ASSERT_TRUE(TBrowser_BREK2_SerializeParams(&empty, &bytes, &length));
    EXPECT_EQ(length, 37) << "a record without text";
    tova2::tova_std_memory_free(bytes);
}

TEST_F(Tova2Brek2AnimParamsTest, BytesThatAreNoRecordAreRefused)
{
    List list{{"loop", "true"}, {"quality", "low"}};
    TBrek2AnimParams record;
    ASSERT_TRUE(TBrek2AnimParams_FromList(&record, &list.fList));
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    ASSERT_TRUE(TBrowser_BREK2_SerializeParams(&record, &bytes, &length));
    // The text is "truelow", seven bytes, so the zero is at 19, the words start at 20 and the
    // whole has 44 bytes. The rows below change one place in a copy of it.
    const std::vector<uint8_t> good(bytes, bytes + length);
    tova2::tova_std_memory_free(bytes);
    TBrek2AnimParams_Release(nullptr, &record.fHead);

    struct Row {
        const char* fName;
        std::vector<uint8_t> fBytes;
        bool fRead;
    };
    std::vector<Row> rows = {{"the record", good, true}};
    rows.push_back({"cut in its values", std::vector<uint8_t>(good.begin(), good.end() - 1), false});
    rows.push_back({"only the magic", std::vector<uint8_t>(good.begin(), good.begin() + 12), false});
    auto magic = good;
    // Changes the last of the twelve characters, so a comparison of just the first eleven would
    // not notice.
    magic[11] = '1';
    rows.push_back({"another magic", magic, false});
    auto no_zero = good;
    no_zero[12 + 7] = 'x';
    rows.push_back({"no zero after the text", no_zero, false});
    auto outside = good;
    // The slice would run from 6 to 10 in a text of 7 bytes. Its start is still inside, so the
    // check has to include the length.
    outside[12 + 7 + 1 + 8] = 6;  // loop's offset past the seven text bytes with its length 4
    rows.push_back({"a slice outside the text", outside, false});
    auto far = good;
    // This is the third byte of the offset, so a reader that kept just the lower 16 bits would see
    // 0 and accept it.
    far[12 + 7 + 1 + 10] = 1;  // loop's offset 65536
    rows.push_back({"an offset far past the text", far, false});
    auto negative = good;
    negative[12 + 7 + 1 + 12] = 0xFF;  // loop's length
    rows.push_back({"a negative length", negative, false});
    for (const Row& r : rows) {
        TBrek2AnimParams read;
        EXPECT_EQ(TBrowser_BREK2_DeserializeParams(&read, r.fBytes.data(), int32_t(r.fBytes.size())),
                  r.fRead ? tova_true : tova_false)
            << r.fName;
        if (r.fRead) {
            EXPECT_EQ(Slice(read, TOVA_BREK2_PARAM_LOOP), "true");
            EXPECT_EQ(Slice(read, TOVA_BREK2_PARAM_QUALITY), "low");
            EXPECT_EQ(Slice(read, TOVA_BREK2_PARAM_BGCOLOR), "(absent)");
        }
        // Released after a refusal too, so the reader must leave the record in a state that can be
        // released.
        TBrek2AnimParams_Release(nullptr, &read.fHead);
    }
}

TEST_F(Tova2Brek2AnimParamsTest, EmptyAndLongValuesComeBackAsTheyWent)
{
    // More than 65535 characters, so lengths, and the offsets of what follows, need more than 16
    // bits.
    const std::string colour(70000, 'c');
    List list{{"loop", ""}, {"bgcolor", colour.c_str()}, {"quality", "best"}};
    TBrek2AnimParams record;
    ASSERT_TRUE(TBrek2AnimParams_FromList(&record, &list.fList));
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    ASSERT_TRUE(TBrowser_BREK2_SerializeParams(&record, &bytes, &length));
    // The text is 0 + 70000 + 4 bytes long. The pair for quality is the third, 16 bytes into the
    // words.
    const uint8_t* values = bytes + 12 + 70004 + 1;
    EXPECT_EQ(std::vector<uint8_t>(values + 16, values + 24), (std::vector<uint8_t>{0x70, 0x11, 0x01, 0, 4, 0, 0, 0}))
        << "quality at 70000 = 0x11170";
    TBrek2AnimParams back;
    ASSERT_TRUE(TBrowser_BREK2_DeserializeParams(&back, bytes, length));
    EXPECT_EQ(Slice(back, TOVA_BREK2_PARAM_LOOP), "");
    // An empty value is present: its offset is a real position, here 0, where a missing one has
    // -1.
    EXPECT_EQ(back.fSlice[TOVA_BREK2_PARAM_LOOP].fOffset, 0);
    EXPECT_EQ(Slice(back, TOVA_BREK2_PARAM_BGCOLOR), colour);
    EXPECT_EQ(Slice(back, TOVA_BREK2_PARAM_QUALITY), "best");
    tova2::tova_std_memory_free(bytes);
    TBrek2AnimParams_Release(nullptr, &back.fHead);
    TBrek2AnimParams_Release(nullptr, &record.fHead);
}

TEST_F(Tova2Brek2AnimParamsTest, OutOfMemoryLeavesNoText)
{
    List list{{"quality", "high"}, {"bgcolor", "#fff"}};
    Tova2FailEachAllocation(
        [&] {
            TBrek2AnimParams record;
            const bool made = TBrek2AnimParams_FromList(&record, &list.fList);
            // Released only when it was made, so a failed call has to free whatever it had
            // allocated by then.
            if (made) TBrek2AnimParams_Release(nullptr, &record.fHead);
            return made;
        },
        [] {});
}

// Links just enough of a browser, window and pane for the record to be stored and looked up in the
// browser's tree.
class Tova2Brek2PaneParamsTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        fWindow.fBrowser = &fBrowser;
        fWindow.fRootPane = &fPane;
        fPaneClass.fBrowser = &fBrowser;
        fPane.fClass = &fPaneClass;
        fPane.fWindow = &fWindow;
        fPane.fPaneLocalParams = TBrowser_AddLocalParamNode(&fBrowser, fBrowser.fRoot);
        ASSERT_NE(fPane.fPaneLocalParams, tova_pix_nil);
    }
    void TearDown() override
    {
        // Takes the stored record away with its node, while the browser's tree still exists.
        TBrowser_RemoveLocalParamNode(&fBrowser, fPane.fPaneLocalParams);
        TBrowser_StandardFinalize(&fBrowser);
        Tova2MemoryTest::TearDown();
    }
    std::string Stored(int32_t which)
    {
        const tova_pix item =
            TBrowser_LookupLocalParam(&fBrowser, TOVA_BREK2_LOCALPARAM_ANIMATION, fPane.fPaneLocalParams);
        if (item == tova_pix_nil) return "(none)";
        TBrek2AnimParams record;
        // Copies the record out so that the item can be unlocked at once. The copy is shallow and
        // its text is still the pane's, so it must not be released here.
        std::memcpy(&record, TBrowser_LocalParamIn(TTree_LockItem(&fBrowser.fLocalParams, item)), sizeof(record));
        TTree_UnlockItem(&fBrowser.fLocalParams, item);
        return Slice(record, which);
    }
    TBrowser fBrowser{};
    TBrowserWindow fWindow{};
    TBrowserPaneClass fPaneClass{};
    TBrowserPane fPane{};
};

// Storing replaces the whole record and does not merge: after the second list the colour of the
// first is gone, although the second does not mention it.
TEST_F(Tova2Brek2PaneParamsTest, TheNewestParametersReplaceTheOlder)
{
    List first{{"bgcolor", "#123456"}};
    List second{{"loop", "false"}};
    ASSERT_TRUE(TBrowser_BREK2_StoreAnimationParams(&fBrowser, &fPane, &first.fList));
    EXPECT_EQ(Stored(TOVA_BREK2_PARAM_BGCOLOR), "#123456");
    ASSERT_TRUE(TBrowser_BREK2_StoreAnimationParams(&fBrowser, &fPane, &second.fList));
    EXPECT_EQ(Stored(TOVA_BREK2_PARAM_BGCOLOR), "(absent)");
    EXPECT_EQ(Stored(TOVA_BREK2_PARAM_LOOP), "false");
}

TEST_F(Tova2Brek2PaneParamsTest, OutOfMemoryStoresNothingAndLeaksNothing)
{
    List list{{"quality", "high"}};
    // After a failed run the lookup must find no record, not an empty one, which would read as
    // "(absent)".
    Tova2FailEachAllocation([&] { return TBrowser_BREK2_StoreAnimationParams(&fBrowser, &fPane, &list.fList) != 0; },
                            [&] { EXPECT_EQ(Stored(TOVA_BREK2_PARAM_QUALITY), "(none)"); });
}

}  // namespace
