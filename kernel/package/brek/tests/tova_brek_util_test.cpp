// The operator package's helpers: content sniffing by magic bytes over the
// fixture files, escaping, the parameter record, the host's link texts,
// URL directories, signing blocks, the animation glue's records, the stored
// viewer records and the attachment list.
#include "sk3atx_host_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "brek_older_generation.h"
#include "package/brek/tova_browser_brek.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

constexpr int32_t kEnglish = 1;

// Reads the whole file unchanged, in binary mode. A file that cannot be opened gives an empty
// string, not an error, so callers must check for that.
std::string Fixture(const char* name)
{
    std::ifstream file(std::string(NX_SOURCE_DIR) + "/kernel/package/brek/tests/sniff/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(BrekSniff, MagicBytesGiveTheOperatorsTypes)
{
    const struct {
        const char* file;
        int32_t type;
    } rows[] = {
        {"melody.mld", kBrekMIME_Melody},   {"avatar.afd", kBrekMIME_Avatar},  {"card.clipa", kBrekMIME_SnippetCard},
        {"mail.gnt", kBrekMIME_HTMLMail},   {"clip.asf", 73},                  {"movie.swf", 45},
        {"packed.swf", 45},                 {"song.mid", 50},                  {"video.3gp", 68},
        {"prologue.pdf", 44},               {"tagged.3gp", 68},                {"late.pdf", -1},
        {"picture.gif", 14},                {"text.txt", -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string data = Fixture(row.file);
        // Without this a missing fixture might pass unnoticed in the rows that expect -1.
        ASSERT_FALSE(data.empty());
        EXPECT_EQ(TBrowser_BREK_GuessType(nullptr, data.data(), int32_t(data.size())), row.type);
    }
    // A signature is enough on its own; one cut short is none.
    EXPECT_EQ(TBrowser_BREK_SniffMagic("MThd", 4), 50);
    EXPECT_EQ(TBrowser_BREK_SniffMagic("%PDF", 4), 44);
    // The first letters of a signature do not count as a match, so the result is -1 and not a best
    // guess.
    EXPECT_EQ(TBrowser_BREK_SniffMagic("mel", 3), -1);
    // The 18 characters given end at the \r; cut there, the line is not yet a signature.
    EXPECT_EQ(TBrowser_BREK_SniffMagic("Gildnote-Template\r", 18), -1);
}

// The type changes only when both sides agree: a GIF (14) and a path ending in .ifm. Case, a query
// and a fragment do not matter, but .ifmx, a bare ifm without its dot and type 15 leave the type
// as it came.
TEST(BrekSniff, AGIFUnderTheOperatorsExtensionIsItsPicture)
{
    const struct {
        int32_t type;
        const char* url;
        int32_t decided;
    } rows[] = {
        {14, "http://h/pic.ifm", kBrekMIME_Image}, {14, "http://h/PIC.IFM?x=1", kBrekMIME_Image},
        {14, "http://h/pic.ifm#top", kBrekMIME_Image}, {14, "http://h/pic.gif", 14},
        {14, "http://h/pic.ifmx", 14},  {14, "http://h/ifm", 14},
        {15, "http://h/pic.ifm", 15},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(TBrowser_BREK_OperatorImageType(row.type, row.url, int32_t(std::strlen(row.url))), row.decided);
    }
}

// Blanks and line ends before the tag are passed over, and a comment counts like a tag. Not every
// tag will do: <b> gives 10 where <p> gives -1, as does a lone <.
TEST(BrekSniff, ABareTagIsAHandsetPage)
{
    const struct {
        const char* text;
        int32_t type;
    } rows[] = {{"<html><body>x", 10}, {"  \r\n<b>bold</b>", 10}, {"<!-- note -->", 10},
                {"<p>para</p>", -1},    {"plain", -1},            {"<", -1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(TBrowser_BREK_DetectType(nullptr, row.text, int32_t(std::strlen(row.text)), tova_true), row.type);
    }
}

// Names match in full and without regard to case: nxb is 166, while nxbx and nx, one letter more
// or less, give -1. The way back from a token gives the name in lower case.
TEST(BrekAttr, TheDialectsAttributesHaveTheirTokens)
{
    EXPECT_EQ(TBrekAttr_Token("nxstyle", 7), kBrekAttr_First);
    EXPECT_EQ(TBrekAttr_Token("RUV", 3), 154);
    EXPECT_EQ(TBrekAttr_Token("nxb", 3), 166);
    EXPECT_EQ(TBrekAttr_Token("nxbx", 4), -1);
    EXPECT_EQ(TBrekAttr_Token("nx", 2), -1);
    EXPECT_STREQ(TBrekAttr_Name(155), "nxjam");
    EXPECT_EQ(TBrekAttr_Name(148), nullptr);
    // 167 is one past the token of nxb. A number outside the table gives null, so callers must
    // check before using the name.
    EXPECT_EQ(TBrekAttr_Name(167), nullptr);
    const TBrekAttrEntry* entry = TBrekAttr_Find("NxMph", 5);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->fName, "nxmph");
    EXPECT_EQ(entry->fIndex, 16);
    EXPECT_EQ(TBrekAttr_Find("nxmp", 4), nullptr);
}

// HTML and XML differ in two characters: the apostrophe becomes &#39; or &apos;, and the equals
// sign is replaced in HTML alone. For the first row that makes 36 characters against 33.
TEST(BrekEscape, MarkupCharactersBecomeReferences)
{
    const struct {
        const char* text;
        const char* html;
        const char* xml;
    } rows[] = {
        {"a\"b&c'd<e=f>g", "a&quot;b&amp;c&#39;d&lt;e&#61;f&gt;g", "a&quot;b&amp;c&apos;d&lt;e=f&gt;g"},
        {"plain", "plain", "plain"},
        {"", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const int32_t length = int32_t(std::strlen(row.text));
        // Zeroed and larger than the longest result, so the string comparison finds an end whether
        // or not the function writes one.
        char out[128] = {};
        // With no output the function only measures. The count leaves out a terminator and must
        // equal that of the writing call, since a caller sizes its buffer by it.
        EXPECT_EQ(BREKUtil_EscapeHTMLText(nullptr, row.text, length), int32_t(std::strlen(row.html)));
        EXPECT_EQ(BREKUtil_EscapeHTMLText(out, row.text, length), int32_t(std::strlen(row.html)));
        EXPECT_STREQ(out, row.html);
        char xml[128] = {};
        EXPECT_EQ(BREKUtil_EscapeXMLText(nullptr, row.text, length), int32_t(std::strlen(row.xml)));
        EXPECT_EQ(BREKUtil_EscapeXMLText(xml, row.text, length), int32_t(std::strlen(row.xml)));
        EXPECT_STREQ(xml, row.xml);
    }
}

TEST(BrekParamRecord, WrittenAndReadBack)
{
    const char text[] = "bgcolor=#ff0000 loop=false";
    // Each pair is an offset into the text and a length: {8, 7} is #ff0000 and {21, 5} is false.
    // Offset -1 with length 0 marks a value that is absent.
    const TBrekParamRecord record{text, int32_t(sizeof(text) - 1), {8, 7}, {21, 5}, {-1, 0}};
    const int32_t length = BREKLcPrmHld_Serialize(&record, nullptr, 0);
    // The 37 bytes around the text are 12 of signature, 1 zero after the text and three pairs of
    // two 4-byte integers. With 26 characters of text the record is 63 bytes long: the text starts
    // at 12, the zero is at 38 and the pairs start at 39.
    ASSERT_EQ(length, int32_t(sizeof(text) - 1) + 37);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    // One byte too few is refused as a whole with -1; the caller gets no shortened record.
    EXPECT_EQ(BREKLcPrmHld_Serialize(&record, bytes.data(), length - 1), -1) << "no room";
    ASSERT_EQ(BREKLcPrmHld_Serialize(&record, bytes.data(), length), length);
    EXPECT_EQ(std::memcmp(bytes.data(), "SK3PRMHLD100", 12), 0);
    EXPECT_EQ(bytes[12 + sizeof(text) - 1], 0);
    // The quality value is absent: offset -1, length 0, little-endian.
    const uint8_t* quality = bytes.data() + length - 8;
    EXPECT_EQ(std::vector<uint8_t>(quality, quality + 8), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    EXPECT_EQ(bytes[length - 24], 8) << "the background's offset";

    TBrekParamRecord read{};
    ASSERT_TRUE(BREKLcPrmHld_Deserialize(bytes.data(), length, &read));
    EXPECT_EQ(std::string(read.fText, size_t(read.fTextLength)), text);
    EXPECT_EQ(read.fBackground.fOffset, 8);
    EXPECT_EQ(read.fBackground.fLength, 7);
    EXPECT_EQ(read.fLoop.fOffset, 21);
    EXPECT_EQ(read.fQuality.fOffset, -1);

    // Records that would read past their text are refused.
    auto broken = [&](auto change) {
        std::vector<uint8_t> copy = bytes;
        change(copy);
        TBrekParamRecord out{};
        return !BREKLcPrmHld_Deserialize(copy.data(), int32_t(copy.size()), &out);
    };
    EXPECT_TRUE(broken([](std::vector<uint8_t>& b) { b[0] = 'X'; }));
    // 36 bytes are one less than a record with an empty text would need.
    EXPECT_TRUE(broken([](std::vector<uint8_t>& b) { b.resize(36); }));
    // The zero after the text is part of the format: any other byte there makes the record
    // invalid.
    EXPECT_TRUE(broken([&](std::vector<uint8_t>& b) { b[12 + sizeof(text) - 1] = 'x'; }));
    // Byte 43 is the low byte of the background's length. Offset 8 plus 200 is far beyond the 26
    // characters of text.
    EXPECT_TRUE(broken([&](std::vector<uint8_t>& b) { b[length - 20] = 200; })) << "a length past the text";
    EXPECT_TRUE(broken([&](std::vector<uint8_t>& b) { b[length - 4] = 1; })) << "an absent value with a length";
}

// Recipients from the address, to, cc and bcc share one To line in the order they appear, five at
// most; the rest are dropped. Without a first recipient the cc is dropped too, and the text starts
// with the line break before Sub.
TEST(BrekLinks, TheHostsTextsOfMailAndPhoneLinks)
{
    // In the body rows 0x82, 0x9F and 0xFC are first bytes of two-byte Shift_JIS characters, so
    // one at the very end is removed. 0xA0 is not a first byte and stays.
    const struct {
        const char* url;
        int32_t kind;
        const char* text;
    } rows[] = {
        {"mailto:a@b.jp", kBrekAnchor_Mail, "To:a@b.jp"},
        {"MAILTO:a@b.jp?subject=Hi%20there&body=Line&cc=c@d.jp", kBrekAnchor_Mail,
         "To:a@b.jp, c@d.jp\r\nSub:Hi there\r\n\r\nBody:\r\nLine"},
        // Only the first subject counts; a malformed address is left out.
        {"mailto:bad?to=x@y.jp&subject=One&subject=Two", kBrekAnchor_Mail, "To:x@y.jp\r\nSub:One"},
        // Without a recipient only the details go.
        {"mailto:?subject=S&cc=c@d.jp", kBrekAnchor_Mail, "\r\nSub:S"},
        {"mailto:1@a.jp?to=2@a.jp&to=3@a.jp&to=4@a.jp&to=5@a.jp&to=6@a.jp", kBrekAnchor_Mail,
         "To:1@a.jp, 2@a.jp, 3@a.jp, 4@a.jp, 5@a.jp"},
        {"mailto:t@a.jp?cc=1@a.jp&bcc=2@a.jp&cc=3@a.jp&cc=4@a.jp&cc=5@a.jp&cc=6@a.jp", kBrekAnchor_Mail,
         "To:t@a.jp, 1@a.jp, 2@a.jp, 3@a.jp, 4@a.jp, 5@a.jp"},
        // A body that ends inside a two-byte character loses its first byte.
        {"mailto:a@b.jp?body=ab%82", kBrekAnchor_Mail, "To:a@b.jp\r\n\r\nBody:\r\nab"},
        {"mailto:a@b.jp?body=ab%9F", kBrekAnchor_Mail, "To:a@b.jp\r\n\r\nBody:\r\nab"},
        {"mailto:a@b.jp?body=ab%FC", kBrekAnchor_Mail, "To:a@b.jp\r\n\r\nBody:\r\nab"},
        {"mailto:a@b.jp?body=ab%A0", kBrekAnchor_Mail, "To:a@b.jp\r\n\r\nBody:\r\nab\xA0"},
        // An escape needs both its digits; with one it stays as it is written.
        {"mailto:a@b.jp?body=a%4Zb", kBrekAnchor_Mail, "To:a@b.jp\r\n\r\nBody:\r\na%4Zb"},
        {"mailto:a@b.jp?body=a%Z4b", kBrekAnchor_Mail, "To:a@b.jp\r\n\r\nBody:\r\na%Z4b"},
        {"mailto:a@b.jp?body=a%09b", kBrekAnchor_Mail, "To:a@b.jp\r\n\r\nBody:\r\na\tb"},
        {"tel:0312345678", kBrekAnchor_Phone, "Phone number:0312345678"},
        {"tel:0312345678?x=1", kBrekAnchor_Phone, "Phone number:0312345678"},
        {"tel-av:0312345678", kBrekAnchor_VideoPhone, "Phone number:0312345678"},
        {"http://a/", -1, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        const int32_t length = int32_t(std::strlen(row.url));
        ASSERT_EQ(TBrowser_BREK_AnchorKind(row.url, length), row.kind);
        char out[512] = {};
        // A link that is neither mail nor phone also goes to the phone converter, which must
        // refuse it with -1 and leave the zeroed output empty.
        const int32_t made = row.kind == kBrekAnchor_Mail
                                 ? TBrowser_BREK_ConvertMailto(row.url, length, TOVA_CHARSET_SHIFT_JIS, kEnglish, out,
                                                               int32_t(sizeof(out)))
                                 : TBrowser_BREK_ConvertTel(row.url, length, tova_true, kEnglish, out,
                                                            int32_t(sizeof(out)));
        EXPECT_EQ(made, row.kind < 0 ? -1 : int32_t(std::strlen(row.text)));
        EXPECT_STREQ(out, row.text);
    }
}

TEST(BrekLinks, LongMailFieldsAreCutAndATextThatDoesNotFitIsRefused)
{
    // 65 characters, of which 50 are kept, so the cut text no longer holds the @. The subject of
    // 100 is cut to 90.
    const std::string address = std::string(60, 'a') + "@b.jp";
    const std::string url = "mailto:" + address + "?subject=" + std::string(100, 's');
    char out[512] = {};
    ASSERT_GT(TBrowser_BREK_ConvertMailto(url.data(), int32_t(url.size()), TOVA_CHARSET_SHIFT_JIS, kEnglish, out,
                                          int32_t(sizeof(out))),
              0);
    EXPECT_EQ(std::string(out), "To:" + std::string(50, 'a') + "\r\nSub:" + std::string(90, 's'));
    char small[8] = {};
    // The text needs 149 characters and gets room for 8: the call fails with -1 instead of cutting
    // the text further.
    EXPECT_EQ(TBrowser_BREK_ConvertMailto(url.data(), int32_t(url.size()), TOVA_CHARSET_SHIFT_JIS, kEnglish, small, 8),
              -1);
    // A cut never splits a two-byte character.
    const std::string kana = "mailto:a@b.jp?subject=" + std::string(89, 's') + "\x82\xA0";
    ASSERT_GT(TBrowser_BREK_ConvertMailto(kana.data(), int32_t(kana.size()), TOVA_CHARSET_SHIFT_JIS, kEnglish, out,
                                          int32_t(sizeof(out))),
              0);
    EXPECT_EQ(std::string(out).substr(std::string(out).find("Sub:") + 4), std::string(89, 's'));
}

// What follows the last slash, with any query or fragment, is left out of the comparison. Scheme
// and host ignore case, the path does not. A subdirectory is another directory, and a base without
// a path matches nothing here, not even its own host's root.
TEST(BrekURL, SameDirectory)
{
    const struct {
        const char* base;
        const char* url;
        int32_t same;
    } rows[] = {
        {"http://h.jp/dir/page.html", "http://h.jp/dir/other.html", 1},
        {"http://h.jp/dir/page.html?q=1", "http://h.jp/dir/x.swf#f", 1},
        {"HTTP://H.JP/dir/page.html", "http://h.jp/dir/x", 1},
        {"http://h.jp/dir/page.html", "http://h.jp/DIR/x", 0},
        {"http://h.jp/dir/page.html", "http://h.jp/dir/sub/x", 0},
        {"http://h.jp/dir/page.html", "http://h.jp/x", 0},
        {"http://h.jp/dir/page.html", "http://other.jp/dir/x", 0},
        {"http://h.jp", "http://h.jp/x", 0},
        {"http://h.jp", "http://other", 0},
        {"http://h.jp/dir/page.html", "http://h.jp/dir/", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.base) + " " + row.url);
        EXPECT_EQ(TBrowser_BREK_SameDirectory(row.base, int32_t(std::strlen(row.base)), row.url,
                                              int32_t(std::strlen(row.url))),
                  row.same);
    }
}

TEST(BrekPictograms, TextRunsEndAtAPictogram)
{
    // The literal is split before c because a hex escape takes in every hex digit after it, and c
    // is one. It holds 7 bytes: two letters, a kana, a pictogram and a letter.
    const char text[] = "ab\x82\xA0\xF8\x9F" "c";
    const int32_t length = int32_t(sizeof(text) - 1);
    EXPECT_EQ(TBrowser_BREK_NextTextRun(text, length), 4) << "a kana is an ordinary character";
    int32_t code = 0;
    // Starts with all bits set, so the check below that the top byte is clear proves the colour
    // was written.
    uint32_t colour = 0xFFFFFFFF;
    EXPECT_FALSE(TBrowser_BREK_NextPictogram(text, length, &code, &colour));
    // A pictogram is found only where the pointer stands, here at byte 4 where the text run ended.
    // A caller therefore alternates between the two functions. The code holds the first byte on
    // top: F8 9F becomes 0xF89F.
    ASSERT_TRUE(TBrowser_BREK_NextPictogram(text + 4, length - 4, &code, &colour));
    EXPECT_EQ(code, 0xF89F);
    EXPECT_EQ(colour & 0xFF000000u, 0u);
    // 0 means that the text begins with a pictogram; a caller has to step over it to get further.
    EXPECT_EQ(TBrowser_BREK_NextTextRun(text + 4, length - 4), 0);
    EXPECT_EQ(TBrowser_BREK_NextTextRun(text + 6, 1), 1);
}

// This is the PKCS #1 padding for signatures without its leading zero byte: 01, a run of FF, 00
// and then the digest at the very end.
TEST(BrekSign, TheBlockIsOfTypeOne)
{
    const uint8_t digest[35] = {0x30, 0x21, 0x30, 0x09};
    uint8_t block[kBrekSign_BlockLength] = {};
    ASSERT_TRUE(TBrowser_BREK_MakeSignBlock(digest, int32_t(sizeof(digest)), block));
    EXPECT_EQ(block[0], 0x01);
    // The 2 stands for the 01 in front and the 00 that ends the padding; whatever the digest
    // leaves over is filled with FF.
    const int32_t pad = kBrekSign_BlockLength - 2 - int32_t(sizeof(digest));
    for (int32_t i = 1; i <= pad; ++i)
        ASSERT_EQ(block[i], 0xFF) << i;
    EXPECT_EQ(block[pad + 1], 0x00);
    EXPECT_EQ(std::memcmp(block + pad + 2, digest, sizeof(digest)), 0);
    // Eight 0xFF bytes at the least.
    std::vector<uint8_t> longest(static_cast<size_t>(kBrekSign_BlockLength - 10), 0x5A);
    EXPECT_TRUE(TBrowser_BREK_MakeSignBlock(longest.data(), int32_t(longest.size()), block));
    EXPECT_EQ(block[9], 0x00);
    longest.push_back(0x5A);
    EXPECT_FALSE(TBrowser_BREK_MakeSignBlock(longest.data(), int32_t(longest.size()), block));
}

// The records live in the tank: over a started kernel.
class Brek2GlueTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        // The reset comes after the base set-up, which starts the kernel whose memory holds the
        // records, and in TearDown before the base class ends it. Records are global, so without
        // it one test would see those of another.
        BREK2Glue_Reset();
    }
    void TearDown() override
    {
        BREK2Glue_Reset();
        BrowserTest::TearDown();
    }
};

// The limit of two holds for kind 1. When e (20) arrives, c (10) is the oldest and goes; when f
// (40) arrives, e is older than a (30) and goes. b is of another kind and stays despite its early
// access. d, of kind 4, is accepted by the call but not kept.
TEST_F(Brek2GlueTest, SharedObjectsKeepTwoRecentOnesAndNoTransientOne)
{
    const struct {
        int32_t kind;
        uint32_t access;
        const char* key;
    } appended[] = {{1, 10, "c"}, {1, 30, "a"}, {2, 5, "b"}, {4, 1, "d"}, {1, 20, "e"}, {1, 40, "f"}};
    for (const auto& row : appended) {
        TFlashLiteSharedObject object{};
        object.fKind = row.kind;
        object.fLastAccess = row.access;
        object.fKey = static_cast<char*>(tova_std_memory_alloc(2));
        std::strcpy(object.fKey, row.key);
        ASSERT_TRUE(BREK2Glue_AppendSharedObject(nullptr, &object));
    }
    const BREK2GlueSharedObjectStore* store = BREK2Glue_SharedObjectStore();
    std::string keys;
    for (int32_t i = 0; i < store->fCount; ++i)
        keys += store->fObjects[i].fKey;
    EXPECT_EQ(keys, "abf") << "c went first (the oldest), then e";
    BREK2Glue_ClearSharedObjects();
}

// Types 10 and 11 are kind 1 in the modes tried, and 108 is kind 3. A movie (45) is kind 2 in mode
// 4 and kind 1 in the other modes listed. The remaining types, -1 among them, are kind 4.
TEST_F(Brek2GlueTest, APagesKindFollowsItsTypeAndForAMoviePageTheDisplayMode)
{
    const struct {
        int32_t type;
        int32_t mode;
        int32_t kind;
    } rows[] = {
        {10, 1, 1}, {11, 4, 1}, {45, 1, 1}, {45, 3, 1}, {45, 0, 1}, {45, 4, 2},
        {108, 4, 3}, {108, 1, 3}, {12, 1, 4}, {44, 4, 4}, {-1, 1, 4}, {10008, 1, 4},
    };
    for (const auto& row : rows)
        EXPECT_EQ(BREK2Glue_PageKindOf(row.type, row.mode), row.kind) << row.type << " in mode " << row.mode;
    EXPECT_EQ(BREK2Glue_PageKind(nullptr), 4) << "no page";
}

TEST_F(Brek2GlueTest, EachInstanceHasOneSlot)
{
    ASSERT_EQ(BREK2Glue_SlotCount(), kBrek2Glue_SlotCount);
    // The instances serve only as distinct addresses. There is one more than there are slots, to
    // try a start when all are taken.
    int instances[kBrek2Glue_SlotCount + 1] = {};
    int window = 0;
    ASSERT_TRUE(BREK2Glue_StartSlot(&instances[0], &window, 3, "key"));
    EXPECT_FALSE(BREK2Glue_StartSlot(&instances[0], &window, 3, nullptr)) << "one slot per instance";
    for (int32_t i = 1; i < kBrek2Glue_SlotCount; ++i)
        ASSERT_TRUE(BREK2Glue_StartSlot(&instances[i], nullptr, 0, nullptr));
    EXPECT_FALSE(BREK2Glue_StartSlot(&instances[kBrek2Glue_SlotCount], nullptr, 0, nullptr));
    EXPECT_EQ(BREK2Glue_PageWindow(&instances[0]), &window);
    const char* key = nullptr;
    EXPECT_EQ(BREK2Glue_InstanceKey(&instances[0], &key), 1);
    EXPECT_STREQ(key, "key");
    // A slot started without a key is reported as 0, the same slot state as before but nothing to
    // read from key.
    EXPECT_EQ(BREK2Glue_InstanceKey(&instances[1], &key), 0);
    BREK2Glue_EndSlot(&instances[0]);
    EXPECT_EQ(BREK2Glue_PageWindow(&instances[0]), nullptr);
    EXPECT_TRUE(BREK2Glue_StartSlot(&instances[kBrek2Glue_SlotCount], nullptr, 0, nullptr)) << "the slot is free";

    // A key longer than the slot holds is cut, still ended.
    BREK2Glue_EndSlot(&instances[1]);
    // The stored key is one character shorter than the capacity, because its terminator needs the
    // last place.
    const std::string longKey(kBrek2Glue_KeyCapacity + 6, 'k');
    ASSERT_TRUE(BREK2Glue_StartSlot(&instances[1], nullptr, 0, longKey.c_str()));
    ASSERT_EQ(BREK2Glue_InstanceKey(&instances[1], &key), 1);
    EXPECT_EQ(std::string(key), longKey.substr(0, kBrek2Glue_KeyCapacity - 1));
}

}  // namespace

namespace {

TEST(BrekParamStore, AViewerRecordIsReadBackInTheOrderItWasWritten)
{
    const char* list[] = {"a", nullptr, "ccc"};
    // Used three times, to count, to write and to overflow, so that all passes make the same
    // sequence of calls.
    auto write = [&](TBrekParamWriter* writer) {
        TBrekParamWriter_Int(writer, 0x11 | 0x10);
        TBrekParamWriter_Text(writer, "http://a.example/", 17);
        TBrekParamWriter_Int(writer, -2);
        TBrekParamWriter_Flag(writer, 0xA5);
        TBrekParamWriter_List(writer, list, 3);
        TBrekParamWriter_Text(writer, nullptr, 5);
    };
    // A writer without a buffer only adds up lengths, which gives the size to allocate before the
    // real pass.
    TBrekParamWriter counter;
    TBrekParamWriter_Begin(&counter, nullptr, 0);
    write(&counter);
    // Each text padded to a multiple of 4.
    ASSERT_EQ(counter.fLength, 4 + (4 + 17 + 3) + 4 + 1 + 4 + (4 + 1 + 3) + 4 + (4 + 3 + 1) + 4);
    std::vector<uint8_t> out(size_t(counter.fLength));
    TBrekParamWriter writer;
    TBrekParamWriter_Begin(&writer, out.data(), int32_t(out.size()));
    write(&writer);
    EXPECT_TRUE(TBrekParamWriter_Fits(&writer));
    EXPECT_EQ(writer.fLength, counter.fLength);

    TBrekParamReader reader;
    TBrekParamReader_Begin(&reader, out.data(), int32_t(out.size()), 0);
    int32_t value = 0;
    const char* text = nullptr;
    int32_t length = 0;
    uint8_t flag = 0;
    ASSERT_EQ(TBrekParamReader_Int(&reader, &value), 0);
    EXPECT_EQ(value, 0x11);
    ASSERT_EQ(TBrekParamReader_Text(&reader, &text, &length), 0);
    EXPECT_EQ(std::string(text, size_t(length)), "http://a.example/");
    ASSERT_EQ(TBrekParamReader_Int(&reader, &value), 0);
    EXPECT_EQ(value, -2);
    ASSERT_EQ(TBrekParamReader_Flag(&reader, &flag), 0);
    EXPECT_EQ(flag, 0xA5);
    ASSERT_EQ(TBrekParamReader_ListCount(&reader, &value), 0);
    ASSERT_EQ(value, 3);
    // The bar after each text makes an empty one visible in the joined string.
    std::string texts;
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(TBrekParamReader_Text(&reader, &text, &length), 0);
        texts += std::string(text, size_t(length)) + "|";
    }
    EXPECT_EQ(texts, "a||ccc|") << "an absent text is empty";
    ASSERT_EQ(TBrekParamReader_Text(&reader, &text, &length), 0);
    EXPECT_EQ(length, 0);
    // The reader must end exactly at the end of the record; a step more gives kBrekParam_Short.
    EXPECT_EQ(reader.fAt, reader.fLength);
    EXPECT_EQ(TBrekParamReader_Flag(&reader, &flag), kBrekParam_Short);

    // Integers are stored little-endian; an empty list is its count alone.
    uint8_t bytes[8] = {};
    TBrekParamWriter_Begin(&writer, bytes, sizeof bytes);
    TBrekParamWriter_Int(&writer, 0x12345678);
    TBrekParamWriter_List(&writer, nullptr, 0);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0}));
    // The last argument is the position to start from: 4 skips the integer and lands on the list's
    // count.
    TBrekParamReader_Begin(&reader, bytes, sizeof bytes, 4);
    ASSERT_EQ(TBrekParamReader_ListCount(&reader, &value), 0);
    EXPECT_EQ(value, 0);

    // A full output is reported, not overrun.
    std::vector<uint8_t> small(10, 0xEE);
    // The writer is told of 8 of the 10 bytes, so the two behind them show whether it wrote too
    // far. fLength still counts the full 61, which tells a caller how much room is needed.
    TBrekParamWriter_Begin(&writer, small.data(), 8);
    write(&writer);
    EXPECT_FALSE(TBrekParamWriter_Fits(&writer));
    EXPECT_EQ(small[8], 0xEE);
    EXPECT_EQ(writer.fLength, counter.fLength);
}

// A block of 5 bytes: its length word, the bytes and, in the master's
// records, three zero bytes before the next value; the older handsets'
// records have the next value right after the bytes.
TEST(BrekParamStore, ABlockIsPaddedToFourButInTheOlderRecords)
{
    const TKernelGeneration older = OlderWith(&TKernelGeneration::fParamBlocksUnpadded);
    const TKernelGeneration own = Kernel_Generation();
    const struct {
        const TKernelGeneration* record;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {&own, {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0, 7, 0, 0, 0}},
        {&older, {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 7, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.record->fVersionId);
        TKernelGenerationStandIn standIn(*row.record);
        TBrekParamWriter counter;
        TBrekParamWriter_Begin(&counter, nullptr, 0);
        TBrekParamWriter_Text(&counter, "abcde", 5);
        // The 4 bytes taken off are those of the integer that follows: the block alone is 12 bytes
        // when padded and 9 when not.
        EXPECT_EQ(counter.fLength, int32_t(row.bytes.size()) - 4);
        std::vector<uint8_t> out(row.bytes.size(), 0xEE);
        TBrekParamWriter writer;
        TBrekParamWriter_Begin(&writer, out.data(), int32_t(out.size()));
        TBrekParamWriter_Text(&writer, "abcde", 5);
        TBrekParamWriter_Int(&writer, 7);
        EXPECT_EQ(out, row.bytes);

        TBrekParamReader reader;
        TBrekParamReader_Begin(&reader, row.bytes.data(), int32_t(row.bytes.size()), 0);
        const char* text = nullptr;
        int32_t length = 0, value = 0;
        ASSERT_EQ(TBrekParamReader_Text(&reader, &text, &length), 0);
        EXPECT_EQ(std::string(text, size_t(length)), "abcde");
        ASSERT_EQ(TBrekParamReader_Int(&reader, &value), 0);
        EXPECT_EQ(value, 7);
        // A record that ends right after the bytes lacks the master's padding.
        TBrekParamReader_Begin(&reader, row.bytes.data(), 9, 0);
        EXPECT_EQ(TBrekParamReader_Text(&reader, &text, &length), row.record == &own ? kBrekParam_Short : 0);
    }
}

// On a started kernel: bodies live in its memory.
class BrekPostJoin : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        ASSERT_TRUE(fStarted);
    }
};

// A body of one field: actual data of its text, or an on-demand item.
TPostData* Body(uint32_t type, int32_t encoding, const char* field, bool secret = false)
{
    TPostData* body = PostData_New(type, encoding);
    // The field must contain an equals sign, since the split relies on it: pw=x gives a name of 2
    // characters and a value of 1. The caller deletes the body, and secret has an effect on
    // on-demand bodies alone.
    const char* equals = std::strchr(field, '=');
    const int32_t nameLength = int32_t(equals - field);
    const int32_t valueLength = int32_t(std::strlen(equals + 1));
    if (type == TOVA_POSTDATA_TYPE_ACTUAL)
        EXPECT_EQ(TPostData_SetActualData(body, field, int32_t(std::strlen(field))), TOVA_E_OK);
    else if (secret)
        EXPECT_EQ(TPostData_AppendSecretData(body, field, nameLength, equals + 1, valueLength), TOVA_E_OK);
    else
        EXPECT_EQ(TPostData_AppendData(body, field, nameLength, equals + 1, valueLength), TOVA_E_OK);
    return body;
}

std::string Rendered(TPostData* body, bool shown = false)
{
    tova_vhandle data = tova_vhandle_nil;
    int32_t length = 0;
    EXPECT_EQ(shown ? TPostData_MakeShownData(body, &data, &length) : TPostData_MakeData(body, &data, &length),
              TOVA_E_OK);
    // The text is copied by its length while the handle is locked; the handle was made for this
    // call and is freed here.
    std::string text(static_cast<const char*>(tova_std_vhandle_lock(data)), size_t(length));
    tova_std_vhandle_unlock(data);
    tova_std_vhandle_free(data);
    return text;
}

// The older generation joins form bodies even when their types differ, and the first then becomes
// actual data; it refuses plain text. The master's rows join two on-demand bodies of one encoding,
// plain text included, and refuse a difference in type or encoding. A refused join leaves the
// first as it was.
TEST_F(BrekPostJoin, TwoBodiesJoinByGeneration)
{
    const TKernelGeneration older = OlderWith(&TKernelGeneration::fPostDataJoinRendered);
    const TKernelGeneration own = Kernel_Generation();
    constexpr uint32_t kActual = TOVA_POSTDATA_TYPE_ACTUAL, kOnDemand = TOVA_POSTDATA_TYPE_ONDEMAND;
    constexpr int32_t kForm = TOVA_CONTENT_POST_URLENCODED, kPlain = TOVA_CONTENT_POST_PLAINTEXT;
    const struct {
        const char* name;
        const TKernelGeneration* record;
        uint32_t firstType;
        int32_t firstEncoding;
        uint32_t secondType;
        int32_t secondEncoding;
        int32_t joined;
        uint32_t type;  // the first's afterwards
        const char* body;
    } rows[] = {
        {"older: actual and on-demand", &older, kActual, kForm, kOnDemand, kForm, 1, kActual, "a=1&b=2"},
        {"older: on-demand and actual", &older, kOnDemand, kForm, kActual, kForm, 1, kActual, "a=1&b=2"},
        {"older: both on demand", &older, kOnDemand, kForm, kOnDemand, kForm, 1, kOnDemand, "a=1&b=2"},
        {"older: a plain-text second", &older, kOnDemand, kForm, kOnDemand, kPlain, 0, kOnDemand, "a=1"},
        {"older: both plain text", &older, kOnDemand, kPlain, kOnDemand, kPlain, 0, kOnDemand, "a=1\r\n"},
        {"master: actual and on-demand", &own, kActual, kForm, kOnDemand, kForm, 0, kActual, "a=1"},
        {"master: both plain text", &own, kOnDemand, kPlain, kOnDemand, kPlain, 1, kOnDemand, "a=1\r\nb=2\r\n"},
        {"master: encodings differ", &own, kOnDemand, kForm, kOnDemand, kPlain, 0, kOnDemand, "a=1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Must stay in force until the join is done, since the generation decides which rule
        // applies.
        TKernelGenerationStandIn standIn(*row.record);
        TPostData* first = Body(row.firstType, row.firstEncoding, "a=1");
        TPostData* second = Body(row.secondType, row.secondEncoding, "b=2");
        EXPECT_EQ(BREKUtil_JoinPostData(first, second), row.joined);
        EXPECT_EQ(TPostData_Type(first), row.type);
        EXPECT_EQ(TPostData_Encoding(first), row.firstEncoding);
        EXPECT_EQ(Rendered(first), row.body);
        EXPECT_EQ(Rendered(second), row.secondEncoding == kPlain ? "b=2\r\n" : "b=2") << "the second as it was";
        TPostData_Delete(first);
        TPostData_Delete(second);
    }
}

// Items joined after items keep the second body's password hidden where
// the body is shown.
TEST_F(BrekPostJoin, JoinedItemsKeepTheirSecrets)
{
    TPostData* first = Body(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_URLENCODED, "a=1");
    TPostData* second = Body(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_URLENCODED, "pw=x", true);
    ASSERT_EQ(BREKUtil_JoinPostData(first, second), 1);
    EXPECT_EQ(Rendered(first), "a=1&pw=x");
    // The mask replaces the secret only in the shown form; the data to be sent, checked above,
    // keeps the real value.
    EXPECT_EQ(Rendered(first, true), std::string("a=1&pw=") + TOVA_POSTDATA_SECRET_MASK);
    EXPECT_EQ(BREKUtil_JoinPostData(first, first), 0) << "a body is not joined to itself";
    TPostData_Delete(first);
    TPostData_Delete(second);
}

TEST(BrekParamStore, ACutOrLyingRecordIsRefusedWhereItBreaks)
{
    uint8_t data[12];
    TBrekParamWriter writer;
    TBrekParamWriter_Begin(&writer, data, sizeof data);
    // Length word and eight characters fill the 12 bytes exactly; a text of 8 needs no padding.
    TBrekParamWriter_Text(&writer, "abcdefgh", 8);
    const struct {
        const char* name;
        int32_t length;
        int32_t lengthWord;
    } rows[] = {{"length word cut", 3, 8}, {"text cut", 11, 8}, {"negative length", 12, -1}, {"too long", 12, 9}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        uint8_t copy[12];
        std::memcpy(copy, data, sizeof copy);
        const uint32_t word = uint32_t(row.lengthWord);
        // Only the length word is changed. The rows lie about it in both directions or end the
        // record early: 9 characters where 8 remain, or 11 bytes where 12 are needed.
        std::memcpy(copy, &word, 4);
        TBrekParamReader reader;
        TBrekParamReader_Begin(&reader, copy, row.length, 0);
        const char* text = nullptr;
        // A value no read would produce, which shows that a refused text leaves the output
        // untouched too.
        int32_t length = -7;
        EXPECT_EQ(TBrekParamReader_Text(&reader, &text, &length), kBrekParam_Short);
        EXPECT_EQ(reader.fAt, 0) << "a refused value leaves the position";
        EXPECT_EQ(length, -7);
    }
    // A count of 3 promises at least three length words, 12 bytes, but only 4 follow. The count is
    // refused at once, before a caller could allocate or loop by it.
    uint8_t list[8] = {3, 0, 0, 0, 0, 0, 0, 0};
    TBrekParamReader reader;
    TBrekParamReader_Begin(&reader, list, sizeof list, 0);
    int32_t count = 0;
    EXPECT_EQ(TBrekParamReader_ListCount(&reader, &count), kBrekParam_Short) << "three texts need 12 bytes";
    list[0] = 1;
    // The refused count left the position at 0, so the same reader can read the corrected one. The
    // 4 bytes left are enough for one empty text.
    EXPECT_EQ(TBrekParamReader_ListCount(&reader, &count), 0);
    EXPECT_EQ(count, 1);
}

TEST(BrekAttachments, TheListKeepsItsRecordsInOrderUntilRemoved)
{
    TAttachmentList list;
    TAttachmentList_Initialize(&list);
    const char data[] = "GIF89a";
    for (int32_t i = 0; i < 9; ++i) {
        // The sizes 0 to 8 and the part kinds 0, 1, 2 in turn make the records distinguishable, so
        // a wrong order would show below.
        const TAttachment record{data, i, "a.gif", i % 3, "cid"};
        ASSERT_TRUE(TAttachmentList_Add(&list, &record));
    }
    ASSERT_EQ(list.fCount, 9);
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(list.fItems[i].fSize, i);
        EXPECT_EQ(list.fItems[i].fPartKind, i % 3);
        // The pointers are compared, not the bytes: the list refers to the caller's data, which
        // must therefore outlive it.
        EXPECT_EQ(list.fItems[i].fData, data);
    }
    EXPECT_FALSE(TAttachmentList_Add(&list, nullptr));
    TAttachmentList_RemoveAll(&list);
    EXPECT_EQ(list.fCount, 0);
    EXPECT_EQ(list.fItems, nullptr);
    // Removing from a list that is already empty must do no harm, so owners may call it more than
    // once.
    TAttachmentList_RemoveAll(&list);
}

}  // namespace
