// The card's two pages and the links marked in its text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "clipa_test_support.h"
#include "tova/libinet/util/tova_inet_util.h"

namespace {

// The renderer takes these texts over and frees them, so they must come from the host's allocator
// and cannot be literals. The extra byte holds the NUL that strcpy writes.
char* Copy(const char* text)
{
    char* copy = static_cast<char*>(ClipaHost_Procs()->fAllocate(int32_t(std::strlen(text)) + 1));
    std::strcpy(copy, text);
    return copy;
}

// Leaves the first page's colour and image nil, so the card face gets a bare body tag while the
// second page gets both attributes.
int32_t Pictures(const TClipaRecord*, TClipaImageResult* result)
{
    *result = TClipaImageResult{};
    result->fIconSource = Copy("clipa-image:0001.gif");
    result->fSecondColour = Copy("#FFFFFF");
    result->fSecondImage = Copy("clipa-image:snip_body.bmp");
    return 0;
}

// Success without a single text: the page is still made, with an empty image source.
int32_t NoPictures(const TClipaRecord*, TClipaImageResult* result)
{
    *result = TClipaImageResult{};
    return 0;
}

// The reverse of Pictures: colour and image go to the first page, and the icon stays nil.
int32_t FacePictures(const TClipaRecord*, TClipaImageResult* result)
{
    *result = TClipaImageResult{};
    result->fFirstColour = Copy("#000080");
    result->fFirstImage = Copy("clipa-image:card_body.bmp");
    return 0;
}

// Looks at the first opening mark only. Without a closing mark the count given to substr is larger
// than what is left, so the result runs to the end of the page.
std::string Between(const std::string& page, const std::string& open, const std::string& close)
{
    const size_t from = page.find(open);
    if (from == std::string::npos)
        return "(none)";
    const size_t to = page.find(close, from + open.size());
    return page.substr(from + open.size(), to - from - open.size());
}

class ClipaHTMLTest : public ClipaRecordTest {
protected:
    ClipaHTMLTest() : ClipaRecordTest(Pictures) {}
    // A snip with the fields given as plain bytes (nil: absent).
    void Snip(const char* data1, const char* data2, const char* data3)
    {
        // Parsing replaces the whole record, so a field from an earlier Snip cannot show up in the
        // next one.
        ASSERT_EQ(ClipaRecord_Parse(fRecord, "Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\n", 34), 0);
        const char* values[] = {data1, data2, data3};
        for (int32_t i = 0; i < 3; ++i) {
            if (!values[i])
                continue;
            // Base64 makes 4 characters of 3 bytes: the longest value used here, 150 bytes, takes
            // 200.
            char coded[400];
            const int32_t n = tova_format_base64(coded, values[i], int32_t(std::strlen(values[i])), nullptr, 0, nullptr);
            // The record decodes Data values when they are set, hence the coding above. The index
            // sum needs Data1 to Data3 to be consecutive.
            ASSERT_EQ(ClipaRecord_SetField(fRecord, coded, n, kClipaField_Data1 + i), 0);
        }
    }
    // The page texts stay in the record's cache, so they are copied out before a later change can
    // drop them. A failed ASSERT leaves this helper but not the calling test.
    void Pages(std::string* first, std::string* second)
    {
        const char* a = nullptr;
        const char* b = nullptr;
        int32_t an = 0, bn = 0;
        ASSERT_EQ(ClipaRecord_MakeHTML(fRecord, &a, &an, &b, &bn), 0);
        *first = std::string(a, size_t(an));
        *second = std::string(b, size_t(bn));
    }
};

TEST_F(ClipaHTMLTest, TheFirstPageIsTheCardFace)
{
    std::string first, second;
    Snip("abcdefghijklmnopqrstuvwxy", nullptr, nullptr);
    Pages(&first, &second);
    EXPECT_EQ(Between(first, "<div id=\"clipa_data3\"><pre>", "</pre></div>"), "<PRE> </PRE>");
    // The face shows Data1 as two lines of 20 bytes: 25 letters and 15 spaces make the 40.
    EXPECT_EQ(Between(first, "<div id=\"clipa_data1\"><pre>", "</pre></div>"),
              "abcdefghijklmnopqrstuvwxy" + std::string(15, ' '));
    EXPECT_EQ(Between(first, "<img src=\"", "\">"), "clipa-image:0001.gif");
    EXPECT_NE(first.find("</head><body><div id=\"clipa_header\">"), std::string::npos) << "no colour, no picture";
    EXPECT_EQ(Between(first, "<div id=\"clipa_date\">", "</div>"), kClipa_NoDate);
    EXPECT_EQ(Between(second, "<pre>", "</pre>"), "<BR><BR><BR><BR>") << "no Data2";
    EXPECT_NE(second.find("<body bgcolor=\"#FFFFFF\" background=\"clipa-image:snip_body.bmp\">"), std::string::npos);

    // A double-byte character the first line would split starts the second.
    struct Row {
        std::string data1;
        // Bytes shown over both lines. Row one: byte 20 would be a lead byte, so line one ends at
        // 19, and line two is padded to 20, giving 39. Row two loses a byte on each line: 19 + 19
        // = 38. In row four the character ends exactly at byte 20, so nothing is lost.
        size_t shown;
    } rows[] = {{std::string(19, 'a') + std::string(10, '\x82'), 39},
                {std::string(19, 'a') + "\x82\xa0\x82\xa0" + std::string(15, 'b') + "\x82\xa0", 38},
                {std::string(19, 'a') + "\x82\xa0" + std::string(16, 'b') + "\x82\xa0", 39},
                {std::string(18, 'a') + "\x82\xa0" + std::string(20, 'b'), 40},
                {"a\r\nb<=c", 0}};
    for (const Row& row : rows) {
        Snip(row.data1.c_str(), nullptr, "T<i>=\"x\"");
        Pages(&first, &second);
        const std::string shown = Between(first, "<div id=\"clipa_data1\"><pre>", "</pre></div>");
        // Picks out the last row, the one with a carriage return as its second byte; its count of
        // 0 is not used.
        if (row.data1[1] == '\r') {
            // Padding is counted before escaping: six characters and 34 spaces make 40, although
            // the escaped text is longer.
            EXPECT_EQ(shown, "a b&lt;&#61;c" + std::string(34, ' ')) << "a CR LF is one space";
        } else {
            EXPECT_EQ(shown.size(), row.shown) << row.data1;
        }
        EXPECT_EQ(Between(first, "<div id=\"clipa_data3\"><pre>", "</pre></div>"), "T&lt;i&gt;&#61;&quot;x&quot;");
    }
}

TEST_F(ClipaHTMLTest, PagesAreCachedUntilAFieldChanges)
{
    std::string first, second;
    // The temporary string lives until the end of this statement, which is long enough because
    // Snip codes the value before it returns.
    Snip("one", std::string(150, 'x').c_str(), "head");
    Pages(&first, &second);
    EXPECT_EQ(Between(second, "<pre>", "</pre>"), std::string(100, 'x')) << "cut to 100 bytes";
    const char* again = nullptr;
    int32_t n = 0;
    ASSERT_EQ(ClipaRecord_MakeHTML(fRecord, &again, &n, nullptr, nullptr), 0);
    // The same pointer, not just equal text, shows that the page was not made again.
    EXPECT_EQ(again, fRecord->fFirstPage.fText);
    const char* kept = fRecord->fSecondPage.fText;
    ASSERT_EQ(ClipaRecord_SetDateText(fRecord, "27/01/02 03:04", 14), 0);
    EXPECT_EQ(fRecord->fFirstPage.fText, nullptr) << "the date drops the first page";
    EXPECT_EQ(fRecord->fSecondPage.fText, kept) << "and only that one";
    Pages(&first, &second);
    EXPECT_EQ(Between(first, "<div id=\"clipa_date\">", "</div>"), "27/01/02 03:04");
    // A raw Data1 shows empty, even with an alternative text.
    ASSERT_EQ(ClipaRecord_SetField(fRecord, "alt", 3, kClipaField_Data1Alt), 0);
    // Bit 0 stands for Data1. Writing the mark directly drops no cache; the field set just before
    // is what makes Pages render again.
    fRecord->fRawMarks |= 1u;
    Pages(&first, &second);
    EXPECT_EQ(Between(first, "<div id=\"clipa_data1\"><pre>", "</pre></div>"), std::string(40, ' '));
    // The record reaches its procedures through a pointer, so a change to fProcs counts at once.
    // The URL must still be set, or the cached page would be returned without asking for pictures.
    fProcs.fImageProc = nullptr;
    ASSERT_EQ(ClipaRecord_SetField(fRecord, "x", 1, kClipaField_URL), 0);
    EXPECT_EQ(ClipaRecord_MakeHTML(fRecord, &again, &n, nullptr, nullptr), kClipa_Generic) << "no image procedure";
    fProcs.fImageProc = NoPictures;
    // The failed call left no page behind, so this one renders without another field change.
    ASSERT_EQ(ClipaRecord_MakeHTML(fRecord, &again, &n, nullptr, nullptr), 0);
    EXPECT_EQ(Between(std::string(again, size_t(n)), "<img src=\"", "\">"), "");
    fProcs.fImageProc = FacePictures;
    // The page made with NoPictures is now cached, so a field has to change before FacePictures is
    // asked.
    ASSERT_EQ(ClipaRecord_SetField(fRecord, "y", 1, kClipaField_URL), 0);
    ASSERT_EQ(ClipaRecord_MakeHTML(fRecord, &again, &n, nullptr, nullptr), 0);
    EXPECT_NE(std::string(again, size_t(n)).find("<body bgcolor=\"#000080\" background=\"clipa-image:card_body.bmp\">"),
              std::string::npos);
}

// The pictures' texts belong to the renderer once the procedure has
// answered, whatever it answered.
TEST(ClipaHTMLImages, WhatAFailingImageProcedureGaveIsFreed)
{
    // Static, because the lambdas below must convert to plain function pointers and so cannot
    // capture anything.
    static int32_t live = 0;
    TClipaProcs procs{};
    ASSERT_EQ(ClipaProcs_Set(
                  &procs, [](int32_t n) -> void* { return ++live, std::malloc(size_t(n)); },
                  [](void* p) { --live, std::free(p); }),
              1);
    procs.fImageProc = [](const TClipaRecord* record, TClipaImageResult* result) -> int32_t {
        *result = TClipaImageResult{};
        // The three texts belong to different pages, although the call below asks for the first
        // page only; the second page's image must be freed too.
        for (char** word : {&result->fIconSource, &result->fFirstColour, &result->fSecondImage}) {
            *word = static_cast<char*>(record->fProcs->fAllocate(2));
            std::strcpy(*word, "x");
        }
        return -1;
    };
    TClipaRecord* record = ClipaRecord_New(&procs);
    ASSERT_EQ(ClipaRecord_Parse(record, "Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\n", 34), 0);
    // What the record and its parsed fields hold before rendering. A failed rendering has to come
    // back to exactly this count.
    const int32_t held = live;
    const char* first = nullptr;
    int32_t length = 0;
    EXPECT_EQ(ClipaRecord_MakeHTML(record, &first, &length, nullptr, nullptr), kClipa_Generic);
    EXPECT_EQ(live, held);
    ClipaRecord_Delete(record);
    EXPECT_EQ(live, 0);
}

TEST_F(ClipaHTMLTest, LinksInTheTextAreMarked)
{
    struct Row {
        const char* name;
        std::string text;
        // Nil goes with kClipa_Unchanged, where there is no text to free. The row with two spaces
        // differs: it returns 0 and a new text equal to its input. In the full-width row the link
        // gets ASCII digits (82 4F becomes 0, 82 58 becomes 9) while the visible text keeps its
        // bytes.
        const char* marked;  // nil: unchanged
    } rows[] = {
        {"plain words", "no links here", nullptr},
        {"full-width digits", "call \x82\x4f\x82\x53\x82\x50\x82\x52\x82\x54\x82\x56\x82\x57\x82\x58\x82\x55\x82\x50 now",
         "call <A HREF=\"tel:0413578961\">\x82\x4f\x82\x53\x82\x50\x82\x52\x82\x54\x82\x56\x82\x57\x82\x58\x82\x55\x82\x50</A> now"},
        {"ascii number", "0312345678", "<A HREF=\"tel:0312345678\">0312345678</A>"},
        {"tel-av", "tel-av:0312345678", "<A HREF=\"tel-av:0312345678\">tel-av:0312345678</A>"},
        {"capital Tel", "Tel:0312345678", "<A HREF=\"Tel:0312345678\">Tel:0312345678</A>"},
        {"mail address", "to a@b.example", "to <A HREF=\"mailto:a@b.example\">a@b.example</A>"},
        {"mailto link", "mailto:a@b.example", "<A HREF=\"mailto:a@b.example\">mailto:a@b.example</A>"},
        {"URL with a query", "http://x.test/?a=1&b",
         "<A HREF=\"http://x.test/?a&#61;1&amp;b\">http://x.test/?a&#61;1&amp;b</A>"},
        {"media and pos stay text", "media:abc pos:1", nullptr},
        {"two spaces count", "a  b", "a  b"},
    };
    for (const Row& row : rows) {
        char* marked = nullptr;
        const int32_t result = ClipaText_MarkLinks(fProcs.fAllocate, row.text.data(), int32_t(row.text.size()), &marked);
        if (!row.marked) {
            EXPECT_EQ(result, kClipa_Unchanged) << row.name;
            continue;
        }
        ASSERT_EQ(result, 0) << row.name;
        EXPECT_STREQ(marked, row.marked) << row.name;
        fProcs.fFree(marked);
    }
    char* none = nullptr;
    // One byte more than the 106 that ClipaText_Escape accepts in the next test.
    EXPECT_EQ(ClipaText_MarkLinks(fProcs.fAllocate, std::string(107, 'a').data(), 107, &none), kClipa_BadArgument);
}

TEST_F(ClipaHTMLTest, CleaningAndEscapingKeepToTheirLimits)
{
    TClipaAllocateProc allocate = fProcs.fAllocate;
    struct Row {
        std::string in;
        // The limit counts input bytes. With limit 4, "abc" and a double-byte character would be
        // cut after the lead byte, so that byte becomes a space. The mode decides what a line end
        // becomes: 0 a space, 1 a BR tag, 2 itself.
        int32_t limit, mode;
        const char* out;
    } rows[] = {{"a\r\nb", 10, 0, "a b"},      {"a\r\nb", 10, 1, "a<BR>b"},   {"a\r\nb", 10, 2, "a\r\nb"},
                {"a\tb\x7f", 10, 0, "a b "},    {"abc\x82\xa0", 4, 0, "abc "}, {"\x82\xa0z", 10, 0, "\x82\xa0z"},
                {"\x82", 10, 0, " "},           {"abcdef", 3, 0, "abc"}};
    for (const Row& row : rows) {
        char* out = ClipaText_Clean(allocate, row.in.data(), int32_t(row.in.size()), row.limit, row.mode);
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out, row.out) << row.in;
        fProcs.fFree(out);
    }
    char* escaped = nullptr;
    EXPECT_EQ(ClipaText_Escape(allocate, "plain", 5, &escaped, true, false), kClipa_Unchanged);
    // Two spaces in a row are enough to count as a change; the last flag then wraps the text in
    // PRE.
    ASSERT_EQ(ClipaText_Escape(allocate, "a  b", 4, &escaped, true, true), 0);
    EXPECT_STREQ(escaped, "<PRE>a  b</PRE>");
    fProcs.fFree(escaped);
    // Without the allocate flag the caller's buffer takes the text; none is a bad argument.
    char buffer[32] = {};
    // The function takes the address of a pointer, so the array needs a pointer variable of its
    // own. The escaped text takes 9 bytes and a NUL.
    char* into = buffer;
    ASSERT_EQ(ClipaText_Escape(allocate, "<a>", 3, &into, false, false), 0);
    EXPECT_STREQ(buffer, "&lt;a&gt;");
    into = nullptr;
    EXPECT_EQ(ClipaText_Escape(allocate, "<a>", 3, &into, false, false), kClipa_BadArgument);
    // The working area holds 106 bytes escaped; an empty text changes nothing.
    const std::string quotes(107, '"');
    ASSERT_EQ(ClipaText_Escape(allocate, quotes.data(), 106, &escaped, true, false), 0);
    // Each quote becomes the six bytes of its entity, 636 in all, so the limit is on the input and
    // not on the result.
    EXPECT_EQ(std::strlen(escaped), 106u * 6);
    fProcs.fFree(escaped);
    EXPECT_EQ(ClipaText_Escape(allocate, quotes.data(), 107, &escaped, true, false), kClipa_BadArgument);
    EXPECT_EQ(ClipaText_Escape(allocate, "", 0, &escaped, true, false), kClipa_Unchanged);
    char* tag = nullptr;
    // With neither colour nor image there is no tag to write, and so nothing to free; one of the
    // two is enough to get one.
    EXPECT_EQ(ClipaHTML_BodyTag(allocate, nullptr, nullptr, &tag), kClipa_Unchanged);
    ASSERT_EQ(ClipaHTML_BodyTag(allocate, "red", nullptr, &tag), 0);
    EXPECT_STREQ(tag, "<body bgcolor=\"red\">");
    fProcs.fFree(tag);
}

}  // namespace
