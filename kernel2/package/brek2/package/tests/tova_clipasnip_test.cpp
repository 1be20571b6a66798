// Snippet cards: the text record read (and refused), fields set and got, the
// text form written back, and the two pages byte for byte; all memory from
// the host's allocator, none left behind, with every allocation failing in turn.
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "package/brek2/package/tova_clipasnip.h"
#include "tova/libtova/util/tova_inet_header.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// The host's allocator: counts what is held, and fails the n-th allocation when asked.
int gHeld = 0;
int gCount = 0;
int gFailAt = 0;
void* Allocate(int32_t size)
{
    if (++gCount == gFailAt)
        return nullptr;
    ++gHeld;
    return std::malloc(size_t(size > 0 ? size : 1));
}
void Free(void* block)
{
    --gHeld;
    std::free(block);
}

std::string gCategory;
int32_t gStyleAnswer = 0;
const char* gIcon = nullptr;
char* HostText(const char* text)
{
    char* copy = text ? static_cast<char*>(Allocate(int32_t(std::strlen(text) + 1))) : nullptr;
    return copy ? std::strcpy(copy, text) : nullptr;
}
int32_t Style(const char* cat, int32_t length, TClipaSnipStyle* style)
{
    gCategory = cat ? std::string(cat, size_t(length)) : "(none)";
    style->fIcon = HostText(gIcon);
    style->fBodyColor = gIcon ? HostText("#FFFFFF") : nullptr;
    return gIcon && (!style->fIcon || !style->fBodyColor) ? 1 : gStyleAnswer;
}

const char kCard[] = "Clipa\r\n"
                     "Version: 1.0\r\n"
                     "Type: card\r\n"
                     "Version: 2.0\r\n"
                     "\r\n"
                     "URL: http://h/a\r\n"
                     "Data1: SGVsbG8=xy\r\n"
                     "Data3: VGl0bGU=\r\n"
                     "Cat: news\r\n"
                     "URL: http://h/second\r\n"
                     "\r\n"
                     "card body\r\nsecond line";

class ClipaSnipTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gHeld = gCount = gFailAt = 0;
        gStyleAnswer = 0;
        gIcon = nullptr;
        ASSERT_TRUE(ClipaSnipOps_Initialize(&fOps, Allocate, Free));
        ASSERT_TRUE(ClipaSnipOps_SetCategoryProc(&fOps, Style));
        fSnip = ClipaSnip_New(&fOps);
        ASSERT_NE(fSnip, nullptr);
    }
    void TearDown() override
    {
        ClipaSnip_Delete(fSnip);
        EXPECT_EQ(gHeld, 0) << "host blocks still held";
        ClipaSnipOps_Clear(&fOps);
        Tova2MemoryTest::TearDown();
    }
    int32_t Parse(const std::string& text) { return ClipaSnip_Parse(fSnip, text.data(), int32_t(text.size())); }
    std::string Field(int32_t field)
    {
        const char* text = nullptr;
        const int32_t n = ClipaSnip_GetField(fSnip, &text, field);
        return n >= 0 ? std::string(text, size_t(n)) : "(" + std::to_string(n) + ")";
    }
    std::string Text()
    {
        const char* text = nullptr;
        const int32_t n = ClipaSnip_ToText(fSnip, &text);
        return n >= 0 ? std::string(text, size_t(n)) : "(" + std::to_string(n) + ")";
    }
    TClipaSnipOps fOps{};
    TClipaSnip* fSnip = nullptr;
};

TEST_F(ClipaSnipTest, ACardIsReadWithItsFirstValuesDecodedDataAndBody)
{
    ASSERT_EQ(Parse(kCard), 0);
    EXPECT_EQ(ClipaSnip_Kind(fSnip), TOVA_CLIPA_KIND_CARD);
    EXPECT_EQ(Field(TOVA_CLIPA_FIELD_VERSION), "1.0");
    EXPECT_EQ(Field(TOVA_CLIPA_FIELD_URL), "http://h/a");
    EXPECT_EQ(Field(TOVA_CLIPA_FIELD_DATA1), "Hello");  // from its leading multiple of four
    EXPECT_EQ(Field(TOVA_CLIPA_FIELD_DATA2), "(-100)");
    EXPECT_EQ(Field(TOVA_CLIPA_FIELD_DATA3), "Title");
    EXPECT_EQ(Field(TOVA_CLIPA_FIELD_CAT), "news");
    EXPECT_EQ(Field(TOVA_CLIPA_FIELD_CARD_BODY), "card body\r\nsecond line");
    EXPECT_EQ(Field(TOVA_CLIPA_FIELD_DATE), "--/--/-- --:--");
    EXPECT_EQ(Field(TOVA_CLIPA_FIELD_KIND), "(-8)");
    EXPECT_EQ(Field(TOVA_CLIPA_FIELD_ALT_HEADER), "(-8)");
    EXPECT_EQ(Field(10), "(-8)");

    ASSERT_EQ(Parse("Clipa\r\nVersion: 1.9\r\nType: SNIP\r\n\r\nURL: u\r\n\r\nignored"), 0);
    EXPECT_EQ(ClipaSnip_Kind(fSnip), TOVA_CLIPA_KIND_SNIP);
    EXPECT_EQ(Field(TOVA_CLIPA_FIELD_CARD_BODY), "(-100)");
    EXPECT_EQ(Field(TOVA_CLIPA_FIELD_CAT), "(-100)");
}

TEST_F(ClipaSnipTest, MalformedRecordsAreRefusedAndLeaveTheRecordEmpty)
{
    const struct {
        const char* fName;
        std::string fText;
        int32_t fResult;
    } cases[] = {
        {"the header word in other case", "clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\n", -101},
        {"no first line", "Clipa", -101},
        {"version 2.0", "Clipa\r\nVersion: 2.0\r\nType: SNIP\r\n\r\n", -105},
        {"a four-character version", "Clipa\r\nVersion: 1.10\r\nType: SNIP\r\n\r\n", -103},
        {"no full stop", "Clipa\r\nVersion: 1,0\r\nType: SNIP\r\n\r\n", -101},
        {"no minor digit", "Clipa\r\nVersion: 1.x\r\nType: SNIP\r\n\r\n", -104},
        {"an unknown type", "Clipa\r\nVersion: 1.0\r\nType: CRAD\r\n\r\n", -106},
        {"no version", "Clipa\r\nType: SNIP\r\n\r\nURL: u\r\n\r\n", -101},
        {"no type", "Clipa\r\nVersion: 1.0\r\n\r\nURL: u\r\n\r\n", -101},
        {"a version line without a value", "Clipa\r\nVersion\r\nType: SNIP\r\n\r\n", -8},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Parse(kCard), 0);
        EXPECT_EQ(Parse(c.fText), c.fResult) << c.fName;
        EXPECT_EQ(ClipaSnip_Kind(fSnip), TOVA_CLIPA_KIND_NONE) << c.fName;
        EXPECT_EQ(Field(TOVA_CLIPA_FIELD_URL), "(-100)") << c.fName;
        EXPECT_EQ(gHeld, 1) << c.fName;  // the record alone
    }
    EXPECT_EQ(ClipaSnip_Parse(fSnip, nullptr, 3), -8);
    EXPECT_EQ(ClipaSnip_Parse(fSnip, "Clipa", 0), -8);
}

TEST_F(ClipaSnipTest, ACardIsWrittenBackAsASnipWithoutItsBodyAndDate)
{
    ASSERT_EQ(Parse(kCard), 0);
    ASSERT_EQ(ClipaSnip_SetDate(fSnip, "01/02/03 04:05", 14), 0);
    EXPECT_EQ(Text(), "Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nURL: http://h/a\r\nData1: SGVsbG8=\r\n"
                      "Data2: \r\nData3: VGl0bGU=\r\nCat: news\r\n\r\n");
    const char* first = nullptr;
    const char* again = nullptr;
    ClipaSnip_ToText(fSnip, &first);
    ClipaSnip_ToText(fSnip, &again);
    EXPECT_EQ(first, again) << "the text is kept until a change";
    ASSERT_EQ(ClipaSnip_SetField(fSnip, "d29ybGQ=", 8, TOVA_CLIPA_FIELD_DATA2), 0);
    EXPECT_EQ(Field(TOVA_CLIPA_FIELD_DATA2), "world");
    EXPECT_NE(Text().find("Data2: d29ybGQ=\r\n"), std::string::npos);

    ClipaSnip_Clear(fSnip);
    EXPECT_EQ(Text(), "(-1)");  // no version
}

TEST_F(ClipaSnipTest, FieldsAreCheckedWhenSetAndTheKindOnlyChangesTheKind)
{
    const struct {
        int32_t fField;
        const char* fValue;
        int32_t fResult;
        const char* fRead;
    } cases[] = {
        {TOVA_CLIPA_FIELD_VERSION, "1.5", 0, "1.5"},
        {TOVA_CLIPA_FIELD_VERSION, "3.0", -105, "1.5"},
        {TOVA_CLIPA_FIELD_KIND, "Card", 0, "(-8)"},
        {TOVA_CLIPA_FIELD_KIND, "CAR", -106, "(-8)"},
        {TOVA_CLIPA_FIELD_DATE, "", 0, "--/--/-- --:--"},
        {TOVA_CLIPA_FIELD_DATE, "12/31/26 23:59", 0, "12/31/26 23:59"},
        {TOVA_CLIPA_FIELD_ALT_HEADER, "untitled", 0, "(-8)"},
        {TOVA_CLIPA_FIELD_CAT, "", 0, "(-100)"},
        {TOVA_CLIPA_FIELD_COUNT, "x", -8, "(-8)"},
        {-1, "x", -8, "(-8)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClipaSnip_SetField(fSnip, c.fValue, int32_t(std::strlen(c.fValue)), c.fField), c.fResult)
            << c.fField << " " << c.fValue;
        EXPECT_EQ(Field(c.fField), c.fRead) << c.fField << " " << c.fValue;
    }
    EXPECT_EQ(ClipaSnip_Kind(fSnip), TOVA_CLIPA_KIND_CARD);
    EXPECT_EQ(ClipaSnip_SetField(fSnip, nullptr, 0, TOVA_CLIPA_FIELD_URL), -8);
    EXPECT_EQ(ClipaSnip_SetDate(fSnip, "", 0), -8);
    EXPECT_EQ(ClipaSnip_Kind(nullptr), -8);
}

// The header page of a record with the given title, date and text lines.
std::string HeaderPage(const std::string& body, const std::string& icon, const std::string& title,
                       const std::string& date, const std::string& text)
{
    return "<html><head><title></title></head>" + body +
           "<div><table border=\"0\" width=\"240\" height=\"101\"><tr><td width=\"23\" height=\"7\"></td>"
           "<td width=\"2\"></td><td width=\"20\"></td><td width=\"5\"></td><td width=\"5\"></td>"
           "<td width=\"160\"></td><td width=\"10\"></td><td width=\"15\"></td></tr><tr><td height=\"1\"></td>"
           "<td colspan=\"2\" rowspan=\"2\">" +
           icon + "</td><td></td><td colspan=\"4\"><font size=\"2\"><PRE>" + title +
           "</PRE></font></td><td colspan=\"1\"></td></tr><tr><td></td><td></td>"
           "<td colspan=\"3\" align=\"right\"><font size=\"2\">" +
           date +
           "</font></td><td></td></tr><tr><td height=\"2\" colspan=\"8\"></td></tr><tr><td colspan=\"2\"></td>"
           "<td colspan=\"5\"><PRE>" +
           text +
           "</PRE></td><td colspan=\"2\"></td></tr><tr><td height=\"5\" colspan=\"8\"></td></tr></table></div>"
           "</body></html>";
}

TEST_F(ClipaSnipTest, TheHeaderPageShowsEmptyCellsForNoTitleOrDateAndPadsItsText)
{
    ASSERT_EQ(ClipaSnip_SetField(fSnip, "1.0", 3, TOVA_CLIPA_FIELD_VERSION), 0);
    ASSERT_EQ(ClipaSnip_SetField(fSnip, "YWJj", 4, TOVA_CLIPA_FIELD_DATA1), 0);
    const char* header = nullptr;
    int32_t length = 0;
    ASSERT_EQ(ClipaSnip_ToHTML(fSnip, &header, &length, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(header, size_t(length)),
              HeaderPage("<body>", "", "<PRE> </PRE>", "<PRE> </PRE>", "abc" + std::string(37, ' ')));
    EXPECT_EQ(gCategory, "(none)");

    // A title and a date, an icon, and markup in the texts escaped.
    ClipaSnip_Clear(fSnip);
    gIcon = "clipa-image:card_body.gif";
    ASSERT_EQ(Parse("Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nData1: PGI+\r\nData3: YSZi\r\nCat: c\r\n\r\n"), 0);
    ASSERT_EQ(ClipaSnip_SetDate(fSnip, "26/01/04 22:47", 14), 0);
    ASSERT_EQ(ClipaSnip_ToHTML(fSnip, &header, &length, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(header, size_t(length)),
              HeaderPage("<body>", "<img src=\"clipa-image:card_body.gif\"></td>\r\n", "a&amp;b", "26/01/04 22:47",
                         "&lt;b&gt;" + std::string(37, ' ')));
    EXPECT_EQ(gCategory, "c");

    gStyleAnswer = 1;
    ClipaSnip_Clear(fSnip);
    ASSERT_EQ(Parse(kCard), 0);
    EXPECT_EQ(ClipaSnip_ToHTML(fSnip, &header, &length, nullptr, nullptr), -1);
    EXPECT_EQ(ClipaSnip_ToHTML(fSnip, nullptr, &length, nullptr, nullptr), -8);
}

TEST_F(ClipaSnipTest, AHeaderLineIsCutWhereATwoByteCharacterWouldSpanTheLineEnd)
{
    // 19 single bytes, then two-byte characters: the first line ends inside one.
    std::string data1 = std::string(19, 'a');
    for (int i = 0; i < 10; ++i)
        data1 += "\x82\xa0";
    ASSERT_EQ(ClipaSnip_SetField(fSnip, "1.0", 3, TOVA_CLIPA_FIELD_VERSION), 0);
    ASSERT_EQ(ClipaSnip_SetField(fSnip, data1.data(), int32_t(data1.size()), TOVA_CLIPA_FIELD_ALT_HEADER), 0);
    const char* header = nullptr;
    int32_t length = 0;
    ASSERT_EQ(ClipaSnip_ToHTML(fSnip, &header, &length, nullptr, nullptr), 0);
    const std::string page(header, size_t(length));
    const std::string kept = data1.substr(0, 39);  // byte 39 cut: the text ends at 39 bytes
    EXPECT_NE(page.find("<PRE>" + kept + "</PRE>"), std::string::npos);
}

TEST_F(ClipaSnipTest, TheBodyPageLinksAFullWidthPhoneNumberWithASCIIInItsTarget)
{
    // "Call " then full-width 03-1234-5678.
    const std::string wide = "\x82\x4f\x82\x52\x81\x7c\x82\x50\x82\x51\x82\x52\x82\x53\x81\x7c\x82\x54\x82\x55\x82\x56\x82\x57";
    ASSERT_EQ(ClipaSnip_SetField(fSnip, "1.0", 3, TOVA_CLIPA_FIELD_VERSION), 0);
    const std::string data2 = "Call " + wide + "\r\nor a@b.example";
    char encoded[128] = {};
    ASSERT_GT(tova_format_base64(encoded, data2.data(), int32_t(data2.size()), nullptr, 0, nullptr), 0);
    ASSERT_EQ(ClipaSnip_SetField(fSnip, encoded, int32_t(std::strlen(encoded)), TOVA_CLIPA_FIELD_DATA2), 0);
    gIcon = "i";  // with a body colour
    const char *header = nullptr, *body = nullptr;
    int32_t headerLength = 0, bodyLength = 0;
    ASSERT_EQ(ClipaSnip_ToHTML(fSnip, &header, &headerLength, &body, &bodyLength), 0);
    EXPECT_EQ(std::string(body, size_t(bodyLength)),
              "<html>\r\n<head></head>\r\n<body bgcolor=\"#FFFFFF\"><div><table border=\"0\" width=\"240\"><tr>"
              "<td width=\"16\"></td><td width=\"214\"><PRE>Call <A HREF=\"tel:03-1234-5678\">" +
                  wide + "</A><BR>or <A HREF=\"mailto:a@b.example\">a@b.example</A></PRE></td><td width=\"10\"></td>"
                         "</tr></table></div></body>\r\n</html>\r\n");
}

TEST_F(ClipaSnipTest, NormalizingKeepsPrintableBytesWholeCharactersAndLineBreaksByMode)
{
    const struct {
        const char* fText;
        int32_t fLimit;
        int32_t fMode;
        const char* fResult;
    } cases[] = {
        {"a\tb\x7f\x80" "c", 10, 0, "a b  c"},
        {"\xa1\xdf~!", 10, 0, "\xa1\xdf~!"},
        {"a\r\nb", 10, 0, "a b"},
        {"a\r\nb", 4, 1, "a<BR>b"},
        {"a\r\nb", 3, 1, "a<BR>"},
        {"a\r\nb", 10, 2, "a\r\nb"},
        {"a\x82\xa0", 2, 0, "a "},  // a two-byte character with one byte of room
        {"a\x82\xa0", 3, 0, "a\x82\xa0"},
        {"abcdef", 4, 0, "abcd"},
    };
    for (const auto& c : cases) {
        char* out = ClipaSnip_NormalizeText(&fOps, c.fText, c.fLimit, c.fMode);
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out, c.fResult) << c.fText << " " << c.fLimit << " " << c.fMode;
        fOps.fFree(out);
    }
}

TEST_F(ClipaSnipTest, RunningOutOfHostMemoryAnswersMinusSixAndKeepsNothing)
{
    const char *text = nullptr, *header = nullptr, *body = nullptr;
    int32_t headerLength = 0, bodyLength = 0;
    gIcon = "i";
    const struct {
        const char* fName;
        bool fParseFirst;
        std::function<int32_t()> fOp;
    } ops[] = {
        {"reading", false, [&] { return Parse(kCard); }},
        {"writing back", true, [&] { return std::min(ClipaSnip_ToText(fSnip, &text), 0); }},
        {"the pages", true,
         [&] { return ClipaSnip_ToHTML(fSnip, &header, &headerLength, &body, &bodyLength); }},
    };
    for (const auto& op : ops) {
        for (int n = 1;; ++n) {
            ASSERT_LT(n, 500) << op.fName << " never succeeded";
            ClipaSnip_Clear(fSnip);
            ASSERT_EQ(gHeld, 1);
            if (op.fParseFirst) {
                ASSERT_EQ(Parse(kCard), 0);
            }
            gFailAt = gCount + n;
            const int32_t r = op.fOp();
            const bool failed = gCount >= gFailAt;
            gFailAt = 0;
            if (!failed) {
                EXPECT_EQ(r, 0) << op.fName;
                break;
            }
            // The pages' first two allocations are the category procedure's own: it fails.
            EXPECT_EQ(r, op.fParseFirst && op.fName[4] == 'p' && n <= 2 ? -1 : -6) << op.fName << ", allocation " << n;
        }
    }
}

}  // namespace

#include "package/brek2/package/tova_brek2_content.h"
#include "tova/libwww/browser/tova_browser_app.h"

namespace {

class ClipaSnipShowTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
    }
    void TearDown() override
    {
        TBrowser_StandardFinalize(&fBrowser);
        Tova2MemoryTest::TearDown();
    }
    TBrowser fBrowser{};
};

TEST_F(ClipaSnipShowTest, NothingIsShownWhileTheSnippetCardTypeHasNoName)
{
    EXPECT_FALSE(ClipaSnip_Show(&fBrowser, nullptr, "http://h/card", 13));
    ASSERT_GE(MIMEInfo_RegisterWithFlag(&fBrowser.fMIMEInfo, "application/x-clipa", "", TOVA_BREK2_MIME_CLIPA, 0), 0);
    ASSERT_NE(MIMEInfo_FindRegistered(&fBrowser.fMIMEInfo, TOVA_BREK2_MIME_CLIPA), tova_pix_nil);
    // Until the deferred loads are built the request is dropped with what it holds.
    EXPECT_FALSE(ClipaSnip_Show(&fBrowser, nullptr, "http://h/card", 13));
    EXPECT_FALSE(ClipaSnip_Show(nullptr, nullptr, "http://h/card", 13));
}

}  // namespace
