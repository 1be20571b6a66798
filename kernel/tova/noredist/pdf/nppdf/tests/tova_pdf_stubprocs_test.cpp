// The services lent to the PDF glue: reached through the table as the glue
// reaches them, the font checks and boxes, and the glyph scalers.
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libinet/content/tests/tova_content_test_support.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/noredist/pdf/nppdf/tova_pdf_stubprocs.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content_private.h"

namespace {

// Fixture for the service table: a fresh copy is filled for the test, after the base class has set
// up what the services may need. The tests that give the font services a glyph source or advance
// rely on the teardown here to take it back.
class StubProcsTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        TPDFPlugin_FillStubProcs(&procs);
    }
    void TearDown() override
    {
        // The two hooks are set without any object to hold them, so they would outlast the test
        // and feed its glyphs to the next one. They go before the base class is torn down.
        TPDFPlugin_SetGlyphSource(nullptr);
        TPDFPlugin_SetGlyphAdvance(nullptr);
        TovaTankTest::TearDown();
    }
    // Zeroed on creation, so a slot that the fill leaves out stays null and shows up in the slot
    // check.
    TPDFStubProcs procs{};
};

TEST_F(StubProcsTest, EverySlotIsFilled)
{
    // Reads the table as a plain array of pointers. This holds as long as the struct has
    // pointer-sized members and nothing else; a member of another size would shift the count and
    // the slot numbers.
    const auto* slots = reinterpret_cast<void* const*>(&procs);
    for (size_t i = 0; i < sizeof(procs) / sizeof(void*); i++) EXPECT_NE(slots[i], nullptr) << "slot " << i;
}

// The glue's own use: a range list in its space, what the store lacks of it,
// and a block locked through the table whose record it reads between calls.
TEST_F(StubProcsTest, TheGlueReachesTheStoreThroughTheTable)
{
    TScatterContent* store = TScatterContent_New(nullptr, nullptr);
    ASSERT_NE(store, nullptr);
    TScatterContent_SetContentLength(store, 10000);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    // Four bytes at 4096 make the block [4096,4100), so the lookup at 4099 below hits its last
    // byte rather than its start.
    void* block = procs.fScatterAddBlock(store, 4096, 4, bytes, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(procs.fScatterFindBlock(store, 4099), block);
    EXPECT_EQ(procs.fScatterCurrentLength(store), 4);

    uint8_t* data = nullptr;
    TScatterBlock* record = procs.fScatterLockBlock(store, block, &data);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(data[3], 4);
    record->fDataBlock = &procs;  // the glue writes its own word into the record
    // Purge returns the bytes still held: 4 while the lock protects the block, 0 at the end of the
    // test once it is unlocked.
    EXPECT_EQ(procs.fScatterPurge(store), 4);  // a locked block stays
    procs.fScatterUnlockBlock(store, block);
    EXPECT_EQ(record->fLockCount, 0);

    TScatterRangeList list{};
    ASSERT_EQ(procs.fSpecListInitialize(&list, 8), 1);
    // Ranges are offset and length: [4000,4200) and [4200,4300) join into 300 bytes. Taking out
    // the 4 stored ones leaves 296, in two pieces of 96 and 200, so a subtraction can make a list
    // longer.
    const TScatterRange a{4000, 200}, b{4200, 100};
    ASSERT_EQ(procs.fRangeListAdd(&list, &a), 1);
    ASSERT_EQ(procs.fRangeListAdd(&list, &b), 1);  // adjacent: merged
    ASSERT_EQ(procs.fScatterSubtractStored(store, &list), 1);
    EXPECT_EQ(procs.fRangeListTotalLength(&list), 296);
    int32_t items = 0;
    for (void* item = procs.fListNext(&list, nullptr); item; item = procs.fListNext(&list, item)) items++;
    EXPECT_EQ(items, 2);  // [4000,4096) and [4100,4300)
    while (void* item = procs.fListNext(&list, nullptr)) procs.fListDeleteItem(&list, item);
    // The loop above asks for the first item afresh on every round, because a deleted item can no
    // longer serve as the place to continue from.
    EXPECT_EQ(procs.fRangeListTotalLength(&list), 0);
    procs.fBagFinalize(&list);
    // With the lock gone this drops the block, so neither its handle nor the record may be used
    // from here on.
    EXPECT_EQ(procs.fScatterPurge(store), 0);
    TScatterContent_Delete(store);
}

TEST_F(StubProcsTest, CountedStringsAndTheirConversion)
{
    // A counted string is a 32-bit count, the bytes, then two zero bytes. The size passed here
    // leaves out the count and the zeros, yet there must be room for them: the test writes 4 + 3 +
    // 2 = 9 bytes.
    void* s = procs.fCountedStringNew(3);
    ASSERT_NE(s, nullptr);
    const int32_t count = 3;
    memcpy(s, &count, 4);
    memcpy(static_cast<char*>(s) + 4, "abc\0\0", 5);
    void* copy = procs.fCountedStringDup(s);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(memcmp(copy, s, 9), 0);
    EXPECT_EQ(procs.fCountedStringDup(nullptr), nullptr);

    // UTF-16 without its byte-order mark is taken as a C string as it stands.
    int32_t charset = 0;
    TString text = TPDFPlugin_CountedToString(s, 35, 0, &charset);
    ASSERT_TRUE(bool(text));
    // The variable started at 0, so -1 was written by the call: no conversion took place and the
    // text has no known charset.
    EXPECT_EQ(charset, -1);
    EXPECT_EQ(TString_Length(text), 3);
    tova_std_vhandle_free(text);

    // With its byte-order mark it is converted.
    void* wide = procs.fCountedStringNew(6);
    ASSERT_NE(wide, nullptr);
    // The count is in bytes, not characters: 2 for the mark and 2 for each of the two letters. In
    // the literal below, \0A is a zero byte and then the letter, since an octal escape stops at
    // the first character that is no octal digit.
    const int32_t wide_count = 6;
    memcpy(wide, &wide_count, 4);
    memcpy(static_cast<char*>(wide) + 4, "\xFE\xFF\0A\0B\0\0", 8);
    text = TPDFPlugin_CountedToString(wide, TOVA_CHARSET_UCS_2, TOVA_CHARSET_UTF_8, &charset);
    ASSERT_TRUE(bool(text));
    EXPECT_EQ(charset, TOVA_CHARSET_UTF_8);
    const std::string converted = Text(text);
    // Compares the end of the text, so a mark carried over in front of the letters would pass. The
    // search for a zero byte then catches high bytes left in from the two-byte form.
    EXPECT_EQ(converted.substr(converted.size() - 2), "AB") << converted;
    EXPECT_EQ(converted.find('\0'), std::string::npos);
    tova_std_vhandle_free(text);
    procs.fCountedStringFree(wide);
    procs.fCountedStringFree(copy);
    procs.fCountedStringFree(s);
}

TEST_F(StubProcsTest, TheCIDCheckTakesOnlyJapan1)
{
    // The last row passes although both names run on: the comparison covers the leading characters
    // and ignores what follows them. "Adobf" fails because it differs within that part. Kinds 0
    // and 1 are taken, 2 is not, and a negative supplement is refused.
    struct Case {
        const char* registry;
        const char* ordering;
        int32_t supplement, kind, result;
    } cases[] = {
        {"Adobe", "Japan1", 0, 0, 0},   {"Adobe", "Japan1", 6, 1, 0},  {"Adobe", "Japan1", -1, 0, -5},
        {"Adobe", "Japan1", 2, 2, -5},  {"Adobe", "GB1", 2, 0, -5},    {"Adobf", "Japan1", 2, 0, -5},
        {"Adobe-X", "Japan12", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Preset to a value other than zero, to show that both outputs are cleared for refused
        // fonts as well as accepted ones.
        int32_t a = 7, b = 7;
        EXPECT_EQ(procs.fFontCIDCheck(c.registry, c.ordering, c.supplement, c.kind, &a, &b), c.result)
            << c.registry << "/" << c.ordering << " " << c.supplement << " " << c.kind;
        EXPECT_EQ(a, 0);
        EXPECT_EQ(b, 0);
    }
}

// Advances 36 but at codes 11..14, which sit on the limits 4..73.
int32_t Advance(int32_t code) { return code == 11 ? 3 : code == 12 ? 4 : code == 13 ? 73 : code == 14 ? 74 : 36; }

TEST_F(StubProcsTest, GlyphBoxesStandOnTheBaseline)
{
    TPDFPlugin_SetGlyphAdvance(Advance);
    struct Case {
        // A box has its top at y, counted downwards from the baseline: -16 with height 18 reaches
        // 16 above and 2 below. Half-width codes get half the asked width, 40 giving 20.
        // Proportional ones ignore it: code 13 comes out 73 wide where 50 was asked. Result -1 is
        // an advance outside 4 to 73, -13 a zero width, -14 a zero height.
        int32_t code, width, height, result;
        TDocJoinRect box;
    } cases[] = {
        {1000, 18, 18, 0, {0, -16, 18, 18}},    // full width
        {300, 18, 18, 0, {0, -16, 9, 18}},      // half width
        {300, 1, 18, 0, {0, -16, 1, 18}},       // half width 1 counts as 2
        {8718, 40, 90, 0, {0, -80, 20, 90}},    // the second half-width range
        {10, 50, 73, 0, {0, -64, 36, 73}},      // proportional: height x advance / 73
        {11, 50, 73, -1, {}},
        {12, 50, 73, 0, {0, -64, 4, 73}},
        {13, 50, 73, 0, {0, -64, 73, 73}},
        {14, 50, 73, -1, {}},
        {1000, 100, 100, 0, {0, -88, 100, 100}},
        {1000, 120, 150, 0, {0, -133, 150, 150}},  // above 100: square by the height
        {300, 150, 150, 0, {0, -133, 75, 150}},
        {1000, 0, 10, -13, {}},
        {1000, 10, 0, -14, {}},
        {9354, 10, 10, -10, {}},
    };
    for (const Case& c : cases) {
        TDocJoinRect box{};
        EXPECT_EQ(procs.fFontGlyphBox(0, c.code, c.width, c.height, &box), c.result) << c.code << " " << c.width;
        if (c.result != 0) continue;
        EXPECT_EQ(box.x, c.box.x);
        EXPECT_EQ(box.y, c.box.y) << c.code << " " << c.width << "x" << c.height;
        EXPECT_EQ(box.width, c.box.width) << c.code << " " << c.width << "x" << c.height;
        EXPECT_EQ(box.height, c.box.height);
    }
}

// A glyph whose left half is set: its coverage falls off across the middle.
std::vector<uint8_t> gLeftHalf;
// Lends a 73 by 73 picture, one byte a pixel, with columns 0 to 35 set. The caller gets a pointer
// and no copy, so the pixels live in a global that survives the return; the next call fills it
// anew. Code 5000 stands for a glyph the source does not have.
tova_bool LeftHalf(int32_t code, TPDFGlyphSource* out)
{
    if (code == 5000) return tova_false;
    gLeftHalf.assign(73 * 73, 0);
    for (int32_t r = 0; r < 73; r++)
        for (int32_t c = 0; c < 36; c++) gLeftHalf[size_t(r * 73 + c)] = 1;
    *out = TPDFGlyphSource{gLeftHalf.data(), 73, 73, tova_false};
    return tova_true;
}

TEST_F(StubProcsTest, GlyphBitmapsCoverTheSetHalfAtEverySize)
{
    TPDFPlugin_SetGlyphSource(LeftHalf);
    // Small, medium, large, direct at 100 and resampled above it.
    for (int32_t size : {20, 50, 90, 100, 101, 140}) {
        // Filled with 7 so that a pixel the service never wrote cannot pass for the 0 expected in
        // the empty half.
        std::vector<uint8_t> pixels(size_t(size * size), 7);
        ASSERT_EQ(procs.fFontGlyphBitmap(0, 1000, size, size, size, size, pixels.data(), size, 8, 0), 0) << size;
        const int32_t row = size / 2;
        EXPECT_GE(pixels[size_t(row * size + 1)], 200) << size;          // inside the set half
        EXPECT_EQ(pixels[size_t(row * size + size - 2)], 0) << size;     // inside the empty half
        // The value 128 must not come out at any size, not even from the soft edge between the
        // halves.
        for (uint8_t p : pixels) EXPECT_NE(p, 128) << size;
    }
    std::vector<uint8_t> untouched(16, 7);
    EXPECT_EQ(procs.fFontGlyphBitmap(0, 5000, 4, 4, 4, 4, untouched.data(), 4, 8, 0), TOVA_PDFFONT_E_NOGLYPH);
    // Code 300 is half width, so 60 by 60 does not fit it. The refusal has to come before any
    // pixel is written: the buffer has 16 bytes, not 3600.
    EXPECT_EQ(procs.fFontGlyphBitmap(0, 300, 60, 60, 60, 60, untouched.data(), 60, 8, 0), TOVA_PDFFONT_E_WIDTH);
    for (uint8_t p : untouched) EXPECT_EQ(p, 7);
}

TEST_F(StubProcsTest, ThePixelSlotFindsAPixelByItsRowAndColumn)
{
    TWWWPixelMapModule module{};
    WWWPixelMap_Initialize(&module);
    TDocJoinPixelMapSpace space{};
    // The space is raw storage lent to the glue, used here as the pixel map itself, so it must be
    // at least as large and as strictly aligned as the map type.
    auto* map = reinterpret_cast<TWWWPixelMap*>(&space);
    TWWWPixelMap_Initialize(map, &module);
    TWWWPixelMap_SetType(map, TDOCJOIN_PIXELTYPE_32);
    TWWWPixelMap_SetSize(map, 10, 5);
    ASSERT_TRUE(TWWWPixelMap_AllocPixels(map));
    uint8_t* origin = procs.fPixelMapLockPixel(map, 0, 0);
    ASSERT_NE(origin, nullptr);
    uint8_t* pixel = procs.fPixelMapLockPixel(map, 3, 2);
    // Goes by the map's own row length, not 10 x 4, because rows may be padded. The pixel is 2
    // rows down and 3 pixels of 4 bytes along.
    EXPECT_EQ(pixel - origin, 2 * map->fRowBytes + 3 * 4);
    // One unlock for each of the two locks above, before the map goes; the module goes last
    // because the map was set up from it.
    procs.fPixelMapUnlockPixel(map);
    procs.fPixelMapUnlockPixel(map);
    TWWWPixelMap_Finalize(map);
    WWWPixelMap_Finalize(&module);
}

TEST_F(StubProcsTest, FilesCrossAsWordsTheGlueCanTellFromNone)
{
    const std::string path = "/tmp/nppdf-stub-" + std::to_string(getpid()) + ".bin";
    const TPDFFile out = procs.fFileOpenForward(path.c_str(), 14);
    // A good handle is above zero and a failed open gives -1, as the missing file shows below, so
    // zero never has to be told apart from a real file.
    ASSERT_GT(out, 0);
    EXPECT_EQ(procs.fFileWriteForward(out, "hello", 5), 5);
    procs.fFileCloseForward(out);
    const TPDFFile in = procs.fFileOpen(path.c_str(), 1);
    ASSERT_GT(in, 0);
    EXPECT_EQ(procs.fFileSeek(in, 1, 0), 1);
    char text[8] = {};
    // Eight bytes are asked for and four are left after the seek: a short count is the normal end
    // of a file, not an error. The zeroed buffer ends the string.
    EXPECT_EQ(procs.fFileRead(in, text, 8), 4);
    EXPECT_STREQ(text, "ello");
    procs.fFileClose(in);
    EXPECT_EQ(procs.fFileOpen((path + ".missing").c_str(), 1), -1);
    unlink(path.c_str());
}

}  // namespace

TEST_F(StubProcsTest, TheReallocateServiceAllocatesGrowsAndFrees)
{
    auto* block = static_cast<char*>(TPDFPlugin_MemoryReallocate(nullptr, 16));
    ASSERT_NE(block, nullptr);
    memcpy(block, "fifteen letters", 16);
    // The block may move when it grows, so the old pointer is replaced at once; the 16 bytes,
    // closing zero included, come along.
    block = static_cast<char*>(TPDFPlugin_MemoryReallocate(block, 5000));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "fifteen letters");
    // A size the kernel cannot give leaves the block as it was.
    EXPECT_EQ(TPDFPlugin_MemoryReallocate(block, size_t(INT32_MAX) + 1), nullptr);
    EXPECT_STREQ(block, "fifteen letters");
    // Size zero frees the block, so null is the expected answer here and not a failure as it was
    // above.
    EXPECT_EQ(TPDFPlugin_MemoryReallocate(block, 0), nullptr);
}
