// The card record's text and binary forms, its pages and the links in its
// text, the item lists and the pictographs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "clipa_test_support.h"
#include "package/brekutil/brekutil_pictograph.h"

namespace {

// Tells a nil text from an empty one, which compares as "". The length is used, so bytes after a
// NUL would count too.
std::string Text(const TClipaText& text) { return text.fText ? std::string(text.fText, size_t(text.fLength)) : "(nil)"; }

// Runs without an image procedure, as nothing here renders a page.
class ClipaTest : public ClipaRecordTest {
protected:
    ClipaTest() : ClipaRecordTest(nullptr) {}
    int32_t Parse(const std::string& text) { return ClipaRecord_Parse(fRecord, text.data(), int32_t(text.size())); }
    // Three answers stay apart: a missing field gives "(absent)", a field without text "(nil)",
    // and an empty value "".
    std::string Field(int32_t index)
    {
        TClipaText text;
        return ClipaRecord_GetField(fRecord, &text, index) == 0 ? Text(text) : "(absent)";
    }
    // The text lies in the record's cache, so it is copied. A negative result becomes text such as
    // "(-1)", which makes a failure visible in a comparison.
    std::string Written()
    {
        const char* text = nullptr;
        const int32_t n = ClipaRecord_WriteText(fRecord, &text);
        return n >= 0 ? std::string(text, size_t(n)) : "(" + std::to_string(n) + ")";
    }
};

// A version 2.1 card, because lower versions and snips leave out some of these fields. The second
// empty line ends the fields, and what follows is the body.
const std::string kFullCard =
    "Clipa\r\nVersion: 2.1\r\nType: CARD\r\n\r\n"
    "URL: http://cards.test/a?b=1\r\nData1: SGVsbG8=\r\nData2: V29ybGQ=\r\nData3: VGl0bGU=\r\nCat: 000A\r\n"
    "IP-ID: ip1\r\nSort-ID: \x82\xa0\r\nDist: 200\r\nColor-ID: 7\r\nExpires: 20270101\r\nLM: 1234\r\n\r\n"
    "MIME-Version: 1.0\r\n\r\nbody\r\n\r\n";

TEST_F(ClipaTest, TheTextFormRoundTrips)
{
    ASSERT_EQ(Parse(kFullCard), 0);
    EXPECT_EQ(ClipaRecord_GetType(fRecord), kClipaType_Card);
    EXPECT_EQ(Field(kClipaField_Version), "2.1");
    EXPECT_EQ(Field(kClipaField_Data1), "Hello");
    EXPECT_EQ(Field(kClipaField_Cat), "000A");
    EXPECT_EQ(Field(kClipaField_Expires), "20270101");
    EXPECT_EQ(Field(kClipaField_LM), "1234");
    EXPECT_EQ(Field(kClipaField_Body), "MIME-Version: 1.0\r\n\r\nbody\r\n\r\n") << "every byte after block 2";
    // The text form has no date line, so a record just read answers with the placeholder.
    EXPECT_EQ(Field(kClipaField_Date), kClipa_NoDate);
    const std::string written = Written();
    // The 4 keeps the line end of the last field and the empty line after it, up to where the body
    // would begin.
    EXPECT_EQ(written, kFullCard.substr(0, kFullCard.find("\r\n\r\nMIME") + 4)) << "the writer leaves the body out";
    const char* snip = nullptr;
    const int32_t n = ClipaRecord_WriteSnipText(fRecord, &snip);
    ASSERT_GT(n, 0);
    const std::string snipText(snip, size_t(n));
    EXPECT_NE(snipText.find("Type: SNIP"), std::string::npos);
    // A snip does not carry Expires, so changing the type also removes that line.
    EXPECT_EQ(snipText.find("Expires"), std::string::npos);
    // Reads from the copied string; the record's own text would be replaced during the parse.
    ASSERT_EQ(Parse(written), 0) << "read back";
    EXPECT_EQ(Written(), written);
    // Empty and not absent: the text ended right after block 2.
    EXPECT_EQ(Field(kClipaField_Body), "");

    // A record with nothing but version and type.
    ASSERT_EQ(Parse("Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n"), 0);
    // Cat is written even when the record has none, while the other missing fields get no line.
    EXPECT_EQ(Written(), "Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nCat: \r\n\r\n");
    EXPECT_EQ(Field(kClipaField_URL), "(absent)");
}

TEST_F(ClipaTest, ReadingRefusesBadHeadersAndLeavesTheRecordEmpty)
{
    // The empty line after Type is part of the head, so the rest is read as the second block.
    const auto card = [](const std::string& version, const std::string& rest = "") {
        return "Clipa\r\nVersion: " + version + "\r\nType: SNIP\r\n\r\n" + rest;
    };
    struct Row {
        const char* name;
        std::string text;
        // A bad version has several answers: "10" fails on its length, "1,0" on the separator,
        // "x.0" on the form and "3.0" on the major number. An IP-ID may have 30 characters, not
        // 31.
        int32_t result;
    } rows[] = {
        {"version 3.0", card("3.0"), kClipa_VersionMajor},
        {"a comma", card("1,0"), kClipa_VersionPoint},
        {"two characters", card("10"), kClipa_VersionLength},
        {"a letter", card("x.0"), kClipa_Format},
        {"magic in lower case", "clipa\r\nVersion: 1.0\r\nType: SNIP\r\n", kClipa_Format},
        {"no Version", "Clipa\r\nType: SNIP\r\n", kClipa_Format},
        {"no Type", "Clipa\r\nVersion: 1.0\r\n", kClipa_Format},
        {"a third type", "Clipa\r\nVersion: 1.0\r\nType: MEMO\r\n", kClipa_BadType},
        {"a short Cat", card("1.0", "URL: u\r\nCat: 0A\r\n"), kClipa_CatLength},
        {"a long IP-ID", card("1.1", "IP-ID: " + std::string(31, 'i') + "\r\n"), kClipa_IPIDLength},
        {"the longest IP-ID", card("1.1", "IP-ID: " + std::string(30, 'i') + "\r\n"), 0},
        {"magic with a value", "Clipa: anything\r\nVersion: 1.0\r\nType: SNIP\r\n", 0},
        {"a last line without its end", "Clipa\r\nVersion: 1.0\r\nType: SNIP", kClipa_Format},
    };
    for (const Row& row : rows) {
        // The rows share one record. The last row fails straight after one that succeeded, so it
        // also shows that a refused text clears what was there before.
        EXPECT_EQ(Parse(row.text), row.result) << row.name;
        if (row.result != 0) {
            EXPECT_EQ(ClipaRecord_GetType(fRecord), kClipaType_Unknown) << row.name;
        }
    }
}

TEST_F(ClipaTest, EachVersionCarriesItsOwnFields)
{
    // Every text has two URL lines, so each row also checks which one is kept.
    const auto text = [](const char* version, const char* type, const char* name) {
        return std::string("Clipa\r\nVersion: ") + version + "\r\nType: " + type + "\r\n\r\nURL: u\r\nURL: second\r\n" +
               name + ": v\r\n\r\n";
    };
    struct Row {
        const char* version;
        const char* type;
        const char* line;
        int32_t index;
        // Expires needs a card of 1.1 or later, IP-ID needs 1.1, and Dist needs 2.0. For a snip,
        // LM is dropped at 2.0 and kept at 2.3. A field left out is no error: the parse still
        // returns 0. Names and types are matched without regard to case.
        bool kept;
    } rows[] = {
        {"1.0", "CARD", "Expires", kClipaField_Expires, false}, {"1.1", "SNIP", "Expires", kClipaField_Expires, false},
        {"1.1", "card", "Expires", kClipaField_Expires, true},  {"1.1", "SNIP", "ip-id", kClipaField_IPID, false},
        {"1.1", "SNIP", "IP-ID", kClipaField_IPID, true},       {"1.0", "SNIP", "IP-ID", kClipaField_IPID, false},
        {"2.0", "SNIP", "dist", kClipaField_Dist, true},        {"1.9", "SNIP", "Dist", kClipaField_Dist, false},
        {"2.0", "SNIP", "LM", kClipaField_LM, false},           {"2.3", "SNIP", "LM", kClipaField_LM, true},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(Parse(text(row.version, row.type, row.line)), 0) << row.version << " " << row.line;
        EXPECT_EQ(Field(row.index), row.kept ? "v" : "(absent)") << row.version << " " << row.type << " " << row.line;
        EXPECT_EQ(Field(kClipaField_URL), "u") << "the first line of a field wins";
    }
    // A line without a value does not end the block; an empty value is a value.
    ASSERT_EQ(Parse("Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\njunk\r\nURL: \r\nCat: 000A\r\n\r\n"), 0);
    EXPECT_EQ(Field(kClipaField_Cat), "000A");
    EXPECT_EQ(Field(kClipaField_URL), "");
    // No empty line after Type: only Version and Type are read.
    ASSERT_EQ(Parse("Clipa\r\nVersion: 1.0\r\nType: SNIP\r\nURL: u\r\n"), 0);
    EXPECT_EQ(Field(kClipaField_URL), "(absent)");
}

TEST_F(ClipaTest, ARawDataValueIsKeptButShownEmpty)
{
    ASSERT_EQ(Parse("Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nData1: SGVs!G8=\r\nData2: V29y\r\n\r\n"), 0);
    // The exclamation mark is outside the base64 alphabet, which marks Data1 in bit 0. Data2 is
    // well formed and leaves bit 1 clear.
    EXPECT_EQ(fRecord->fRawMarks, 1u);
    EXPECT_EQ(Field(kClipaField_Data1).size(), 5u) << "still decoded";
    EXPECT_EQ(Field(kClipaField_ShownData1), "");
    EXPECT_EQ(Field(kClipaField_ShownData1 + 1), "Wor");
    // A field that was never there stays absent in its shown form; empty is the answer for a raw
    // value.
    EXPECT_EQ(Field(kClipaField_ShownData1 + 2), "(absent)");
    // Setting the value again clears its mark.
    ASSERT_EQ(ClipaRecord_SetField(fRecord, "SGk=", 4, kClipaField_Data1), 0);
    EXPECT_EQ(Field(kClipaField_ShownData1), "Hi");
}

TEST_F(ClipaTest, SettingFieldsChecksThemAndDropsTheCaches)
{
    ASSERT_EQ(Parse("Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nURL: u\r\n\r\n"), 0);
    // Writing also fills the cache whose pointer is kept on the next line.
    const std::string before = Written();
    const char* cached = fRecord->fCardText.fText;
    // The set returns 0 although nothing is stored, so a caller must read the field back to know.
    EXPECT_EQ(ClipaRecord_SetField(fRecord, "ip", 2, kClipaField_IPID), 0);
    EXPECT_EQ(Field(kClipaField_IPID), "(absent)") << "1.0 carries no IP-ID";
    EXPECT_EQ(fRecord->fCardText.fText, cached) << "nothing stored, nothing dropped";
    // The shown Data fields can be read but not set, and kClipaField_Count is the first index past
    // the fields. "no=t" has its padding in the middle.
    struct Row {
        const char* value;
        int32_t index;
        int32_t result;
    } rows[] = {{"3.0", kClipaField_Version, kClipa_VersionMajor}, {"abc", kClipaField_Cat, kClipa_CatLength},
                {"x", kClipaField_ShownData1, kClipa_BadArgument},   {"x", kClipaField_Count, kClipa_BadArgument},
                {"no=t", kClipaField_Data2, kClipa_Format}};
    for (const Row& row : rows)
        EXPECT_EQ(ClipaRecord_SetField(fRecord, row.value, int32_t(std::strlen(row.value)), row.index), row.result)
            << row.value;
    EXPECT_EQ(Written(), before) << "failed sets change nothing";
    // The version has to go up first: under 1.0 the IP-ID would be dropped again, as above.
    ASSERT_EQ(ClipaRecord_SetField(fRecord, "1.1", 3, kClipaField_Version), 0);
    ASSERT_EQ(ClipaRecord_SetField(fRecord, "ip", 2, kClipaField_IPID), 0);
    EXPECT_NE(Written().find("\r\nIP-ID: ip\r\n"), std::string::npos) << "the cached text was dropped";
    // An empty value through SetField clears the date, whereas ClipaRecord_SetDateText refuses an
    // empty text.
    ASSERT_EQ(ClipaRecord_SetField(fRecord, "", 0, kClipaField_Date), 0);
    EXPECT_EQ(Field(kClipaField_Date), kClipa_NoDate);
    // The type is not available as a field text; ClipaRecord_GetType gives it.
    EXPECT_EQ(Field(kClipaField_Type), "(absent)");
    EXPECT_EQ(Field(kClipaField_Data1Alt), "(absent)");
    TClipaText text;
    EXPECT_EQ(ClipaRecord_GetField(fRecord, &text, -1), kClipa_BadArgument);
    EXPECT_EQ(ClipaRecord_GetField(nullptr, &text, 2), kClipa_BadArgument);
    EXPECT_EQ(ClipaRecord_SetDateText(fRecord, "", 0), kClipa_BadArgument);
    int32_t header = 0;
    const std::string two = "a\r\n\r\nb\r\n\r\nc";
    ASSERT_EQ(ClipaText_HeaderLength(two.data(), int32_t(two.size()), &header), 0);
    // Both blocks with their empty lines count, 5 + 5 bytes; the "c" after them is the body.
    EXPECT_EQ(header, 10);
    // The Type line need not come first, and more than one space may stand before the value.
    EXPECT_EQ(ClipaText_SniffType("x\r\nType:   CARD", 15), kClipaType_Card);
    EXPECT_EQ(ClipaText_SniffType("Type: card", 10), 2);

    // Procedures without a free procedure can read but not change a record.
    TClipaProcs half{};
    // The result is 1 when both procedures are given and 0 when one is missing.
    EXPECT_EQ(ClipaProcs_Set(&half, fProcs.fAllocate, nullptr), 0);
    ASSERT_EQ(ClipaProcs_Set(&half, fProcs.fAllocate, fProcs.fFree), 1);
    ClipaProcs_Clear(&half);
    EXPECT_EQ(half.fAllocate, nullptr);
    // A record cannot be made from cleared procedures.
    EXPECT_EQ(ClipaRecord_New(&half), nullptr);
    TClipaProcs* own = fRecord->fProcs;
    TClipaProcs noFree{fProcs.fAllocate, nullptr, nullptr};
    // The record points at this local for the next calls, so its own procedures must be back
    // before the test ends; the record still has to be freed with them.
    fRecord->fProcs = &noFree;
    // Changing a field means releasing its old value, which cannot be done without a free
    // procedure.
    EXPECT_EQ(ClipaRecord_SetField(fRecord, "u", 1, kClipaField_URL), kClipa_BadArgument);
    const char* unused = nullptr;
    EXPECT_EQ(ClipaRecord_WriteSnipText(fRecord, &unused), kClipa_Generic);
    fRecord->fProcs = own;
}

TEST_F(ClipaTest, TheColourSetFollowsTheColorIDFromVersion11)
{
    EXPECT_EQ(ClipaViewer_Colour(fRecord), 1) << "no version";
    // The Color-ID counts when it is a single digit, 0 included, and the version is at least 1.1.
    // Two digits, a letter, an empty value or no line at all give set 1.
    struct Row {
        const char* version;
        const char* colour;  // nil: no Color-ID line
        int32_t set;
    } rows[] = {{"1.1", "7", 7}, {"2.0", "0", 0}, {"1.0", "7", 1}, {"1.1", "77", 1}, {"1.1", "", 1},
                {"1.1", "x", 1}, {"2.1", nullptr, 1}};
    for (const Row& row : rows) {
        ASSERT_EQ(Parse(std::string("Clipa\r\nVersion: ") + row.version + "\r\nType: CARD\r\n\r\nURL: u\r\n" +
                        (row.colour ? std::string("Color-ID: ") + row.colour + "\r\n" : "") + "\r\n"),
                  0);
        EXPECT_EQ(ClipaViewer_Colour(fRecord), row.set) << row.version << " " << (row.colour ? row.colour : "none");
    }
}

// ---- The binary form ------------------------------------------------------------------

std::vector<uint8_t> Item(uint8_t tag, const std::vector<uint8_t>& content)
{
    // The length is two bytes with the low one first: 300 would be 2C 01.
    std::vector<uint8_t> item{tag, uint8_t(content.size()), uint8_t(content.size() >> 8)};
    item.insert(item.end(), content.begin(), content.end());
    return item;
}

std::vector<uint8_t> Card(char major, char minor, const std::vector<uint8_t>& tail)
{
    // The format byte, the two version digits, the URL with its length, three empty Data fields of
    // two length bytes each, and the two bytes of Cat: 14 bytes. Fields of later versions follow
    // as the tail.
    std::vector<uint8_t> c{1, uint8_t(major), uint8_t(minor), 1, 0, 'u', 0, 0, 0, 0, 0, 0, 0x01, 0x02};
    c.insert(c.end(), tail.begin(), tail.end());
    return c;
}

std::vector<uint8_t> Form(std::initializer_list<std::vector<uint8_t>> items)
{
    // One byte with the number of items comes before the first item.
    std::vector<uint8_t> form{uint8_t(items.size())};
    for (const auto& item : items)
        form.insert(form.end(), item.begin(), item.end());
    return form;
}

// A failed conversion gives an empty string, so callers have to look at the result as well.
std::string ToText(const std::vector<uint8_t>& form, int32_t* result)
{
    char out[1024];
    int32_t length = -1;
    *result = ClipaBinary_ToText(form.data(), int32_t(form.size()), out, sizeof out, &length);
    return *result == 0 ? std::string(out, size_t(length)) : "";
}

TEST_F(ClipaTest, TheBinaryFormBecomesASnipText)
{
    const std::vector<uint8_t> first = Card('1', '0', {});
    // The tail holds the IP-ID with its length, two bytes of Sort-ID, two zero bytes, then Dist
    // 200 and Color-ID 7.
    const std::vector<uint8_t> second = Card('2', '1', {2, 0, 'i', 'p', 0x82, 0xA0, 0, 0, 200, 7});
    struct Row {
        const char* name;
        std::vector<uint8_t> form;
        // Other items may stand before the card item but not after it. A form without a card item,
        // or with one in another format, is kClipa_Unchanged and not an error in the form. In the
        // row with a field past the end, a URL of nine bytes uses up the whole item, leaving no
        // length for Data1.
        int32_t result;
        const char* tail;  // the text after the Data lines
    } rows[] = {
        {"1.0", Form({Item(0x20, first)}), 0, "\r\nCat: 0102\r\n\r\n"},
        {"a skipped item first", Form({Item(5, {9, 9}), Item(0x20, first)}), 0, "\r\nCat: 0102\r\n\r\n"},
        {"the card item first", Form({Item(0x20, first), Item(5, {9})}), kClipa_Format, nullptr},
        {"a refused tag", Form({Item(1, {}), Item(0x20, first)}), kClipa_BadTag, nullptr},
        {"no card item", Form({Item(5, {1, 2})}), kClipa_Unchanged, nullptr},
        {"2.1", Form({Item(0x20, second)}), 0,
         "\r\nCat: 0102\r\nIP-ID: ip\r\nSort-ID: \x82\xa0\r\nDist: 200\r\nColor-ID: 7\r\n\r\n"},
        {"2.1 too short", Form({Item(0x20, first)}), 0, nullptr},
        {"major 3", Form({Item(0x20, Card('3', '0', {}))}), kClipa_VersionMajor, nullptr},
        {"all empty", Form({Item(0x20, {1, '1', '0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})}), kClipa_Format, nullptr},
        {"a second format", Form({Item(0x20, {2, '1', '0', 1, 0, 'u', 0, 0, 0, 0, 0, 0, 0, 0})}), kClipa_Unchanged, nullptr},
        {"a field past the end", Form({Item(0x20, {1, '1', '0', 9, 0, 'u', 0, 0, 0, 0, 0, 0, 0, 0})}), kClipa_Format, nullptr},
        {"three bytes", {1, 0x20, 0}, kClipa_Format, nullptr},
        {"449 bytes", std::vector<uint8_t>(449, 1), kClipa_TooLarge, nullptr},
    };
    // Byte 5 is the major digit: the item count, the three bytes of item head and the format byte
    // come before it. A 2.0 card must have the tail that this one lacks.
    rows[6].form[5] = '2';  // version 2.0 in the 13 bytes of a 1.0 card
    rows[6].result = kClipa_Format;
    for (const Row& row : rows) {
        int32_t result = 0;
        const std::string text = ToText(row.form, &result);
        EXPECT_EQ(result, row.result) << row.name;
        if (!row.tail)
            continue;
        // The last byte tells the two cards apart: 7 is the Color-ID of the 2.1 card, while the
        // 1.0 card ends with the 02 of its Cat.
        const std::string head = std::string("Clipa\r\nVersion: ") + char(row.form.back() == 7 ? '2' : '1') + "." +
                                 (row.form.back() == 7 ? '1' : '0') +
                                 "\r\nType: SNIP\r\n\r\nURL: u\r\nData1: \r\nData2: \r\nData3: ";
        EXPECT_EQ(text, head + row.tail) << row.name;
        EXPECT_EQ(Parse(text), 0) << row.name << ": reads back";
    }
    // The largest form, with a URL longer than one length byte holds.
    std::vector<uint8_t> large = Card('1', '0', {});
    const std::string url(300, 'u');
    // 300 is 012C in hex, so the low byte is 2C and the high byte 01; a reader using just the low
    // byte would see 44.
    large[3] = uint8_t(url.size());
    large[4] = uint8_t(url.size() >> 8);
    large.erase(large.begin() + 5);
    large.insert(large.begin() + 5, url.begin(), url.end());
    // Taken from 448 are the count byte and the two item heads of three bytes. The card is 14 - 1
    // + 300 = 313 bytes, which leaves 128 for the padding item.
    std::vector<uint8_t> padded = Form({Item(5, std::vector<uint8_t>(448 - 1 - 3 - 3 - large.size(), 0)), Item(0x20, large)});
    ASSERT_EQ(padded.size(), 448u);
    int32_t result = 0;
    EXPECT_NE(ToText(padded, &result).find("\r\nURL: " + url + "\r\n"), std::string::npos);
    EXPECT_EQ(result, 0);
    // No room for the NUL: the length is given all the same.
    const std::vector<uint8_t> form = Form({Item(0x20, first)});
    int32_t length = 0;
    // No buffer and a size of 0 ask for the length alone, which does not include the NUL.
    ASSERT_EQ(ClipaBinary_ToText(form.data(), int32_t(form.size()), nullptr, 0, &length), 0);
    std::vector<char> out(size_t(length), 'x');
    int32_t again = 0;
    EXPECT_EQ(ClipaBinary_ToText(form.data(), int32_t(form.size()), out.data(), length, &again), kClipa_BadArgument);
    EXPECT_EQ(again, length);
    EXPECT_EQ(ClipaBinary_ToText(form.data(), int32_t(form.size()), out.data(), -1, &again), kClipa_BadArgument)
        << "a negative output size is refused, not zeroed";
}

TEST_F(ClipaTest, ACardItemWhoseLengthDisagreesWithItsFieldsIsRefused)
{
    std::vector<uint8_t> card = Card('1', '0', {});
    // The length and the inserted byte must change together: the URL now has two bytes and the
    // card 15.
    card[3] = 2;
    card.insert(card.begin() + 6, 'v');  // the URL "uv"
    for (int shorter : {0, 1}) {
        std::vector<uint8_t> form = Form({Item(0x20, card)});
        // Byte 2 of the form is the low byte of the item's length, after the item count and the
        // tag. One less, and the last byte of Cat lies outside the item.
        form[2] = uint8_t(form[2] - shorter);
        int32_t result = 0;
        ToText(form, &result);
        EXPECT_EQ(result, shorter ? kClipa_Format : 0) << "item length short by " << shorter;
    }
}

// Each text field of the binary form becomes one line of the text form: a
// field holding a line end would end its line there and add lines of its
// own, so that the text said what the card did not.
TEST_F(ClipaTest, AFieldThatWouldEndItsLineIsRefused)
{
    // Builds a 2.1 card. The lengths of the URL and Data1 go into one byte each, with a high byte
    // of 0, so both must stay below 256 bytes.
    const auto withURL = [](const std::string& url, const std::vector<uint8_t>& tail, const std::string& data1 = "") {
        std::vector<uint8_t> c{1, '2', '1', uint8_t(url.size()), 0};
        c.insert(c.end(), url.begin(), url.end());
        c.insert(c.end(), {uint8_t(data1.size()), 0});
        c.insert(c.end(), data1.begin(), data1.end());
        const std::vector<uint8_t> rest{0, 0, 0, 0, 0x01, 0x02};
        c.insert(c.end(), rest.begin(), rest.end());
        c.insert(c.end(), tail.begin(), tail.end());
        return Form({Item(0x20, c)});
    };
    // An ordinary 2.1 tail, with IP-ID "i" and Sort-ID "ka", so that a refusal comes from the URL
    // and from nothing else.
    const std::vector<uint8_t> plain{1, 0, 'i', 'k', 'a', 0, 0, 3, 4};
    struct Row {
        const char* name;
        std::vector<uint8_t> form;
        // Only the pair of carriage return and line feed ends a line, so either byte alone is
        // accepted. The pair must be looked for inside each field: across two fields it may appear
        // by chance, as in the last row.
        int32_t result;
        const char* url;  // as the text reads it back
    } rows[] = {
        {"a URL with a line end", withURL("u\r\nData1: QQ==", plain), kClipa_Format, nullptr},
        {"a URL ending the block", withURL("u\r\n\r\nx", plain), kClipa_Format, nullptr},
        {"an IP-ID with a line end", withURL("u", {4, 0, 'i', '\r', '\n', 'p', 'k', 'a', 0, 0, 3, 4}), kClipa_Format,
         nullptr},
        {"a Sort-ID of a line end", withURL("u", {1, 0, 'i', '\r', '\n', 0, 0, 3, 4}), kClipa_Format, nullptr},
        {"a lone carriage return", withURL("u\rv", plain), 0, "u\rv"},
        {"a lone line feed", withURL("u\nv", plain), 0, "u\nv"},
        {"a carriage return last", withURL("u\r", plain), 0, "u\r"},
        // The length of the ten bytes of Data1 after it is the byte of a line feed.
        {"a carriage return before the next field", withURL("u\r", plain, "0123456789"), 0, "u\r"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t result = 0;
        const std::string text = ToText(row.form, &result);
        EXPECT_EQ(result, row.result);
        if (!row.url)
            continue;
        ASSERT_EQ(Parse(text), 0);
        TClipaText url;
        ASSERT_EQ(ClipaRecord_GetField(fRecord, &url, kClipaField_URL), 0);
        // For "u\r" the text holds two carriage returns before the line feed; the reader has to
        // give the first one back as part of the value.
        EXPECT_EQ(std::string(url.fText, size_t(url.fLength)), row.url);
    }
}

TEST_F(ClipaTest, TheCardItemIsWrittenFromARecord)
{
    struct Row {
        const char* cat;
        // Cat is four hex digits and is stored high byte first, unlike the lengths. A single bad
        // digit makes both bytes 0, as an empty Cat does.
        uint8_t high, low;
    } rows[] = {{"001A", 0x00, 0x1A}, {"FFFF", 0xFF, 0xFF}, {"", 0, 0}, {"00G1", 0, 0}};
    for (const Row& row : rows) {
        ASSERT_EQ(Parse(std::string("Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nURL: u\r\nData1: SGk=\r\nCat: ") +
                        row.cat + "\r\n\r\n"),
                  0);
        uint8_t out[kClipaBinary_MaxCardLength];
        int32_t length = 0;
        ASSERT_EQ(ClipaRecord_ToBinary(fRecord, out, &length), 0) << row.cat;
        // Data1 goes out decoded, as the two bytes of "Hi" and not as its base64 text. The type
        // has no place in this form.
        const std::vector<uint8_t> want{1, '1', '0', 1, 0, 'u', 2, 0, 'H', 'i', 0, 0, 0, 0, row.high, row.low};
        EXPECT_EQ(std::vector<uint8_t>(out, out + length), want) << row.cat;
    }
    ASSERT_EQ(ClipaRecord_SetField(fRecord, "1A", 2, kClipaField_IconSource), 0);
    // Written straight into the field, because SetField would refuse two characters with
    // kClipa_CatLength.
    fRecord->fFields[kClipaField_Cat] = TClipaText{const_cast<char*>("1A"), 2};  // a Cat no reader would accept
    uint8_t out[kClipaBinary_MaxCardLength];
    int32_t length = 0;
    ASSERT_EQ(ClipaRecord_ToBinary(fRecord, out, &length), 0);
    // Fewer than four digits count from the right, so "1A" is 00 1A.
    EXPECT_EQ(out[length - 2], 0x00);
    EXPECT_EQ(out[length - 1], 0x1A);
    fRecord->fFields[kClipaField_Cat] = TClipaText{const_cast<char*>("0001A"), 5};
    ASSERT_EQ(ClipaRecord_ToBinary(fRecord, out, &length), 0);
    EXPECT_EQ(out[length - 1], 0x00) << "five characters are no Cat";
    // The literals put in above were not allocated, so the field is emptied before the record
    // could try to free one.
    fRecord->fFields[kClipaField_Cat] = TClipaText{};
    EXPECT_EQ(ClipaRecord_ToBinary(nullptr, out, &length), kClipa_BadArgument);
    ASSERT_EQ(ClipaRecord_SetField(fRecord, std::string(300, 'A').c_str(), 300, kClipaField_URL), 0);
    EXPECT_EQ(ClipaRecord_ToBinary(fRecord, out, &length), kClipa_TooLarge);
    EXPECT_GT(length, kClipaBinary_MaxCardLength) << "measured all the same, nothing written past the item";
}

// ---- Item lists -----------------------------------------------------------------------

TEST_F(ClipaTest, ItemListsWriteAndReadTheirForms)
{
    TClipaItemList* list = ClipaItemList_New(&fProcs);
    ASSERT_NE(list, nullptr);
    // Fills the list to its capacity of ten, so that the next item is the one refused.
    for (int32_t i = 0; i < kClipaItemList_Capacity; ++i)
        ASSERT_EQ(ClipaItemList_Add(list, "ab", 2, "second", 6), 0);
    EXPECT_EQ(ClipaItemList_Add(list, "ab", 2, nullptr, 0), kClipa_ListFull);
    // The list is full at this point, yet the empty text is what gets reported: arguments are
    // checked before the room.
    EXPECT_EQ(ClipaItemList_Add(list, "", 0, nullptr, 0), kClipa_BadArgument);
    ClipaItemList_SetKind(list, 1);
    int32_t length = 0;
    // Without an output buffer the call only measures, and the caller then allocates exactly that
    // much.
    ASSERT_EQ(ClipaItemList_WriteItems(list, nullptr, &length), 0);
    // Kind and count take two bytes. Each item has a length, the two letters and a zero length in
    // place of its second text: 2 + 60 = 62.
    EXPECT_EQ(length, 2 + 10 * (2 + 2 + 2)) << "kind 1 writes no second texts";
    std::vector<uint8_t> items(static_cast<size_t>(length));
    ASSERT_EQ(ClipaItemList_WriteItems(list, items.data(), &length), 0);
    EXPECT_EQ(std::vector<uint8_t>(items.begin() + 2, items.begin() + 8), (std::vector<uint8_t>{2, 0, 'a', 'b', 0, 0}));
    ASSERT_EQ(ClipaItemList_AppendValue(list, 3, "v1", 2), 0);
    ASSERT_EQ(ClipaItemList_AppendValue(list, 3, "v2", 2), 0);
    // Items are numbered from 0, so 10 is one past the last.
    EXPECT_EQ(ClipaItemList_AppendValue(list, 10, "v", 1), kClipa_BadArgument);
    ClipaItemList_SetListKind(list, 2);
    ASSERT_EQ(ClipaItemList_WriteValues(list, nullptr, &length), 0);
    // Each item has a length, its text and a two-byte number of values: 62 so far. The two values
    // add a length and two letters each, giving 70.
    EXPECT_EQ(length, 2 + 10 * (2 + 2 + 2) + 2 * (2 + 2)) << "ten items, two values on the fourth";
    EXPECT_EQ(ClipaItemList_GetListKind(nullptr), -1);
    std::vector<uint8_t> values(static_cast<size_t>(length));
    ASSERT_EQ(ClipaItemList_WriteValues(list, values.data(), &length), 0);
    ClipaItemList_Delete(list);

    list = ClipaItemList_New(&fProcs);
    ASSERT_EQ(ClipaItemList_ReadItems(list, items.data(), int32_t(items.size())), 0);
    EXPECT_EQ(ClipaItemList_Count(list), 10);
    TClipaText text;
    ASSERT_EQ(ClipaItemList_GetSecond(list, 9, &text), 0);
    // A second text of length 0 reads back as nil and not as an empty string.
    EXPECT_EQ(text.fText, nullptr);
    EXPECT_EQ(ClipaItemList_GetItem(list, 10, &text), kClipa_BadArgument);
    // Reading adds to the items already there instead of replacing them, so a full list refuses.
    EXPECT_EQ(ClipaItemList_ReadItems(list, items.data(), int32_t(items.size())), kClipa_ListFull) << "no eleventh";
    // The values are read beside the ten items and do not count against their capacity.
    ASSERT_EQ(ClipaItemList_ReadValues(list, values.data(), int32_t(values.size())), 0);
    EXPECT_EQ(ClipaItemList_ReadValueCount(list, 2), 0);
    ASSERT_EQ(ClipaItemList_ReadValueCount(list, 3), 2);
    const TClipaText* read = nullptr;
    ASSERT_EQ(ClipaItemList_ReadValueArray(list, 3, &read), 0);
    EXPECT_EQ(Text(read[1]), "v2");
    EXPECT_EQ(ClipaItemList_GetListKind(list), 2);
    ClipaItemList_Delete(list);

    list = ClipaItemList_New(&fProcs);
    // Kind 2 with one item whose first text has length 0, which is refused just as
    // ClipaItemList_Add refuses it.
    const uint8_t emptyItem[] = {2, 1, 0, 0, 0, 0};
    EXPECT_EQ(ClipaItemList_ReadItems(list, emptyItem, sizeof emptyItem), kClipa_Format);
    // The item claims five bytes and one is left.
    const uint8_t cut[] = {2, 1, 5, 0, 'a'};
    EXPECT_EQ(ClipaItemList_ReadItems(list, cut, sizeof cut), kClipa_Format);
    const uint8_t second[] = {2, 1, 1, 0, 'a', 2, 0, 'x', 'y'};
    ASSERT_EQ(ClipaItemList_ReadItems(list, second, sizeof second), 0);
    // The item is at index 0, so the two refused reads before it added nothing.
    ASSERT_EQ(ClipaItemList_GetSecond(list, 0, &text), 0);
    EXPECT_EQ(Text(text), "xy");
    // A kind of 0 may stand alone, without a count after it.
    const uint8_t kindZero[] = {0};
    EXPECT_EQ(ClipaItemList_ReadValues(list, kindZero, 1), 0);
    // The kind of the items and the kind of the value list are kept apart; the zero just read
    // leaves this one at 2.
    EXPECT_EQ(ClipaItemList_GetKind(list), 2);
    // The item announces two values, and the first one has a length of 1 but no byte after it.
    const uint8_t cutValues[] = {1, 1, 1, 0, 'a', 2, 0, 1, 0};
    EXPECT_EQ(ClipaItemList_ReadValues(list, cutValues, sizeof cutValues), kClipa_Format);
    ClipaItemList_Delete(list);
}

TEST(ClipaPictograph, ThreeRangesMapBothWays)
{
    // The rows are the two ends of each range and the codes just outside. Inside a range both
    // codes rise together: E63E to E69B and F89F to F8FC are each 5D apart. The other two ranges
    // are split around F97F, since 7F is not a valid second byte in Shift-JIS.
    struct Row {
        int32_t code;
        int32_t sjis;  // -1: none
    } rows[] = {{0xE63E, 0xF89F}, {0xE69B, 0xF8FC}, {0xE69C, 0xF940}, {0xE6DA, 0xF97E},
                {0xE6DB, 0xF980}, {0xE757, 0xF9FC}, {0xE758, -1},     {0xE63D, -1}};
    for (const Row& row : rows) {
        uint8_t out[2] = {0, 0};
        // The result is the number of bytes written, 2, or -1 for a code without a pictograph.
        EXPECT_EQ(BREKPictograph_FromUnicode(row.code, out, kPictographMode_ShiftJIS), row.sjis < 0 ? -1 : 2) << row.code;
        if (row.sjis < 0)
            continue;
        // The lead byte comes first, whatever the byte order of the machine.
        EXPECT_EQ((out[0] << 8) | out[1], row.sjis);
        EXPECT_EQ(BREKPictograph_ToUnicode(out, 2, kPictographMode_ShiftJIS), row.code);
        EXPECT_EQ(BREKPictograph_FromUnicode(row.code, out, 2), -1) << "another mode";
    }
    // The hole between E6DA, which is F97E, and E6DB, which is F980.
    const uint8_t gap[] = {0xF9, 0x7F};
    EXPECT_EQ(BREKPictograph_ToUnicode(gap, 2, kPictographMode_ShiftJIS), -1);
    EXPECT_EQ(BREKPictograph_ToUnicode(gap, 1, kPictographMode_ShiftJIS), -1) << "one byte left";
}

}  // namespace
