// The WBXML tokenizer over short documents fed in every split: header,
// string table, tags with attributes, strings, entities, extensions.
#include "tova/libxml/wbxml/tova_tokenizer_wbxml.h"

#include <string>
#include <vector>

#include "../../../libtova/reader/tests/reader_split_support.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"

using namespace tova2;

namespace {

// Builds a document byte by byte, because the documents hold NUL bytes that would end an ordinary
// C string. Values are given as int and narrowed, so 0x80 to 0xFF can be written without casts.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string out;
    for (int b : bytes)
        out += char(b);
    return out;
}

// Takes the length explicitly since token data may contain NULs, and turns a null pointer into an
// empty string.
std::string Str(const char* s, int32_t n) { return s ? std::string(s, size_t(n)) : std::string(); }

// Fixture that sets up one tokenizer class for each test. Every tokenizer is initialised with a
// pointer to fClass, so none may outlive the fixture.
class WBXMLTokenizerTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        WBXMLTokenizer_Initialize(&fClass);
    }

    // Each token as "kind:v1,v2[,data]" (tags with "+" when they have content).
    std::vector<std::string> Tokens(const std::string& doc, const std::vector<size_t>& prefixes,
                                    int32_t preset_charset = TOVA_WBXML_CHARSET_UNSET, std::string* out_public = nullptr,
                                    int32_t* out_charset = nullptr)
    {
        // A fresh tokenizer for each call, so that no string table, public identifier or charset
        // carries over from the previous feeding.
        TWBXMLTokenizer tokenizer{};
        EXPECT_TRUE(TTokenizer_Initialize(&tokenizer.fBase, &fClass));
        // Set before the first byte is read, because a preset charset takes precedence over the
        // number in the document's header.
        tokenizer.fCharSet = preset_charset;
        std::vector<std::string> out;
        const int32_t r = ReadGrowing(&tokenizer.fBase, doc, prefixes, 0, [&](TReaderToken* t) {
            // The sink receives the base part of the token; the cast gets back to the WBXML token
            // around it.
            auto* token = reinterpret_cast<TWBXMLToken*>(t);
            std::string shown = std::to_string(t->fID) + ":" + std::to_string(token->fValue1) + "," +
                                std::to_string(token->fValue2);
            // Null data adds nothing while empty data still adds a comma, so the two look
            // different in the expected strings.
            if (token->fData)
                shown += "," + Str(token->fData, token->fDataLength);
            if (token->fHasContent)
                shown += "+";
            // Only table extensions show fIndex: 0x80 0x04 becomes "8:0,0#4", extension 0 with
            // string table offset 4.
            if (t->fID == TOVA_WBXML_TOKEN_EXT_T)
                shown += "#" + std::to_string(token->fIndex);
            out.push_back(shown);
            return TOVA_SINK_TAKEN;
        });
        EXPECT_EQ(r, TOVA_READER_END);
        // The marker keeps an identifier that was never set apart from one that is set but empty.
        // Identifier and charset are both copied out before the tidy call below.
        if (out_public) {
            *out_public = "<nil>";
            if (tokenizer.fPublicID != tova_handle_nil) {
                // The text may be used only between lock and unlock, hence the copy into a
                // std::string.
                auto* block = static_cast<TFixedStringBlock*>(tova2::tova_std_handle_lock(tokenizer.fPublicID));
                *out_public = std::string(block->fText, size_t(block->fLength));
                tova2::tova_std_handle_unlock(tokenizer.fPublicID);
            }
        }
        if (out_charset)
            *out_charset = tokenizer.fCharSet;
        TTokenizer_CallTidy(&tokenizer.fBase);
        return out;
    }

    TTokenizerClass fClass{};
};

// Compares the tokens with one fixed list for each feeding, so a token cut at a slice border must
// come out once, whole and with the same values as when the document is fed at once.
TEST_F(WBXMLTokenizerTest, TokensInEverySplit)
{
    // Version 1.3, SI 1.0, UTF-8, a string table of "abc\0x\0".
    const std::string header = Bytes({0x03, 0x05, 0x6A, 0x06, 'a', 'b', 'c', 0, 'x', 0});
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> tokens;
    };
    // For tags the first value is the code or table offset and the second the page. 0x45 is code 5
    // plus the content bit 0x40, shown as "0:5,0+"; 0xC6 also has the attribute bit 0x80. A page
    // switch gives no token of its own: 0x00 0x02 only makes the literal tag after it read
    // "1:0,2+". In the attribute case the 0x01 after 0x00 is a page number, so the list ends at
    // the next 0x01, which is left out of the data. The entity 0x81 0x20 is 1 * 128 + 32 = 160.
    const Case cases[] = {
        {"element with content and an empty one",
         Bytes({0x45, 0x05, 0x01}),
         {"13:0,0", "0:5,0+", "0:5,0", "14:0,0"}},
        {"inline and table strings, entity",
         Bytes({0x03, 'h', 'i', 0, 0x83, 0x04, 0x02, 0x81, 0x20}),
         {"13:0,0", "5:0,2,hi", "6:4,0", "10:160,0"}},
        {"attributes with a page switch",
         Bytes({0xC6, 0x05, 0x03, 'v', 0, 0x85, 0x00, 0x01, 0x07, 0x01, 0x01}),
         {"13:0,0", "0:6,0," + Bytes({0x05, 0x03, 'v', 0, 0x85, 0x00, 0x01, 0x07}) + "+", "14:0,0"}},
        {"literal tag and tag page switch",
         Bytes({0x00, 0x02, 0x44, 0x00, 0x01}),
         {"13:0,0", "1:0,2+", "14:0,0"}},
        {"extensions and opaque data",
         Bytes({0xC0, 0x41, 'e', 0, 0x80, 0x04, 0xC3, 0x02, 'o', 'p'}),
         {"13:0,0", "9:0,0,\xC0", "7:0,1,e", "8:0,0#4", "12:0,0,op"}},
        {"processing instruction",
         Bytes({0x43, 0x05, 0x03, 'd', 0, 0x01}),
         {"13:0,0", "11:0,0," + Bytes({0x05, 0x03, 'd', 0})}},
    };
    for (const Case& c : cases) {
        const std::string doc = header + c.body;
        for (const std::vector<size_t>& feeding : FeedingsOf(doc)) {
            // An empty feeding means the whole document at once, so feeding[0] may be read only
            // after the empty check.
            SCOPED_TRACE(std::string(c.name) + " fed at " + (feeding.empty() ? "once" : std::to_string(feeding[0])) +
                         " in " + std::to_string(feeding.size()));
            std::string public_id;
            EXPECT_EQ(Tokens(doc, feeding, TOVA_WBXML_CHARSET_UNSET, &public_id), c.tokens);
            EXPECT_EQ(public_id, "-//WAPFORUM//DTD SI 1.0//EN");
        }
    }
}

// Checks what the header leaves in the tokenizer, not the tokens. A public identifier of 0 is
// followed by a string table offset, which comes before the table itself and so can be resolved
// only once the table has arrived.
TEST_F(WBXMLTokenizerTest, HeaderVariants)
{
    struct Case {
        const char* name;
        std::string doc;
        int32_t preset;
        const char* public_id;
        int32_t charset;
    };
    // In the first case offset 2 skips 'x' and its NUL and finds "PID"; in the second, offset 0
    // must count as a valid offset. The two-byte number 0x81 0x00 is 128. A charset number with no
    // mapping gives -1 and the header's other fields are still read.
    const Case cases[] = {
        {"public identifier from the string table",
         Bytes({0x02, 0x00, 0x02, 0x03, 0x06, 'x', 0, 'P', 'I', 'D', 0, 0x01}), TOVA_WBXML_CHARSET_UNSET, "PID",
         TOVA_CHARSET_US_ASCII},
        {"public identifier at the table's start",
         Bytes({0x02, 0x00, 0x00, 0x03, 0x04, 'P', 'I', 'D', 0, 0x01}), TOVA_WBXML_CHARSET_UNSET, "PID",
         TOVA_CHARSET_US_ASCII},
        {"unknown number", Bytes({0x02, 0x01, 0x6A, 0x00, 0x01}), TOVA_WBXML_CHARSET_UNSET, "", TOVA_CHARSET_UTF_8},
        {"two-byte number", Bytes({0x02, 0x81, 0x00, 0x6A, 0x00, 0x01}), TOVA_WBXML_CHARSET_UNSET, "",
         TOVA_CHARSET_UTF_8},
        {"preset charset wins", Bytes({0x02, 0x04, 0x6A, 0x00, 0x01}), TOVA_CHARSET_SHIFT_JIS,
         "-//WAPFORUM//DTD WML 1.1//EN", TOVA_CHARSET_SHIFT_JIS},
        {"charset number nobody knows", Bytes({0x02, 0x04, 0x07, 0x00, 0x01}), TOVA_WBXML_CHARSET_UNSET,
         "-//WAPFORUM//DTD WML 1.1//EN", -1},
        {"Shift_JIS by number", Bytes({0x02, 0x04, 0x11, 0x00, 0x01}), TOVA_WBXML_CHARSET_UNSET,
         "-//WAPFORUM//DTD WML 1.1//EN", TOVA_CHARSET_SHIFT_JIS},
    };
    for (const Case& c : cases) {
        for (const std::vector<size_t>& feeding : FeedingsOf(c.doc)) {
            SCOPED_TRACE(c.name);
            std::string public_id;
            int32_t charset = 0;
            Tokens(c.doc, feeding, c.preset, &public_id, &charset);
            EXPECT_EQ(public_id, c.public_id);
            EXPECT_EQ(charset, c.charset);
        }
    }
}

// Limits of the integer and table formats. Tokens also expects TOVA_READER_END, so a rejected
// integer ends the reading without a token and without an error result.
TEST_F(WBXMLTokenizerTest, EdgesOfTheFormat)
{
    const std::string header = Bytes({0x03, 0x05, 0x6A, 0x00});
    struct Case {
        const char* name;
        std::string doc;
        std::vector<std::string> tokens;
    };
    // Each byte carries seven bits. 0x87 FF FF FF 7F is 7 * 2^28 + 2^28 - 1 = 2147483647, the
    // largest int32_t; a first byte of 0x8F would need 32 bits and is refused. The six-byte
    // integer is refused for its length, although its value is just 1. In the last case the table
    // ends with the document, and the header must come out without waiting for another byte.
    const Case cases[] = {
        {"largest index", header + Bytes({0x83, 0x87, 0xFF, 0xFF, 0xFF, 0x7F}), {"13:0,0", "6:2147483647,0"}},
        {"index beyond 31 bits", header + Bytes({0x83, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}), {"13:0,0"}},
        {"six-byte integer", header + Bytes({0x02, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}), {"13:0,0"}},
        {"first inline extension", header + Bytes({0x40, 'e', 0}), {"13:0,0", "7:0,0,e"}},
        {"table up to the last byte", Bytes({0x03, 0x05, 0x6A, 0x02, 'a', 0}), {"13:0,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tokens(c.doc, {}), c.tokens);
    }
}

// The terminator is sought in whole two-byte units, so the charset from the header decides where a
// string ends. The second value is the length in bytes: 2 for the one character "A".
TEST_F(WBXMLTokenizerTest, UTF16StringsEndAtAWholeNul)
{
    // UTF-16BE (1013 = 0x87 0x75): "A" then a NUL character; the 0x00 high byte of "A" ends nothing.
    const std::string doc = Bytes({0x03, 0x01, 0x87, 0x75, 0x00, 0x03, 0x00, 'A', 0x00, 0x00, 0x01});
    EXPECT_EQ(Tokens(doc, {}), (std::vector<std::string>{"13:0,0", "5:0,2," + Bytes({0x00, 'A'}), "14:0,0"}));
}

TEST_F(WBXMLTokenizerTest, BrokenTokensAtTheEndAreSkipped)
{
    const std::string header = Bytes({0x03, 0x05, 0x6A, 0x00});
    // A string without its terminator, a tag whose attributes never end, a switch with nothing after it.
    for (const std::string& body : {Bytes({0x03, 'a', 'b'}), Bytes({0x85, 0x05}), Bytes({0x00, 0x01})}) {
        TWBXMLTokenizer tokenizer{};
        ASSERT_TRUE(TTokenizer_Initialize(&tokenizer.fBase, &fClass));
        std::vector<int32_t> kinds;
        const std::string doc = header + body;
        // The first slice holds back the last byte, so the broken token is first seen as merely
        // incomplete and then again at the true end of input.
        EXPECT_EQ(ReadGrowing(&tokenizer.fBase, doc, {doc.size() - 1}, 0,
                              [&](TReaderToken* t) {
                                  kinds.push_back(t->fID);
                                  return TOVA_SINK_TAKEN;
                              }),
                  TOVA_READER_END);
        EXPECT_EQ(kinds, (std::vector<int32_t>{TOVA_WBXML_TOKEN_HEADER}));
        TTokenizer_CallTidy(&tokenizer.fBase);
    }
}

// Reads a tag's attribute bytes with the separate attribute reader, which moves the cursor on and
// keeps the current page in the caller's variable between calls.
TEST_F(WBXMLTokenizerTest, AttributeTokensOneByOne)
{
    const std::string doc = Bytes({0x03, 0x05, 0x6A, 0x02, 'n', 0, 0x85, 0x05, 0x03, 'v', 0, 0x86, 0x00, 0x01, 0x04,
                                   0x00, 0x02, 0x81, 0x20, 0xC3, 0x01, 'z', 0x01, 0x01});
    TWBXMLTokenizer tokenizer{};
    ASSERT_TRUE(TTokenizer_Initialize(&tokenizer.fBase, &fClass));
    TWBXMLToken tag{};
    EXPECT_EQ(ReadGrowing(&tokenizer.fBase, doc, {}, 0,
                          [&](TReaderToken* t) {
                              if (t->fID == TOVA_WBXML_TOKEN_TAG)
                                  tag = *reinterpret_cast<TWBXMLToken*>(t);
                              return TOVA_SINK_TAKEN;
                          }),
              TOVA_READER_END);
    tova_slice cursor = {tag.fData, tag.fDataLength};
    // Attributes start on page 0. The switch 0x00 0x01 inside the list sets this to 1 for the
    // tokens after it.
    int32_t page = 0;
    std::vector<std::string> seen;
    while (cursor.len > 0) {
        TWBXMLToken t{};
        ASSERT_EQ(TWBXMLTokenizer_ReadAttrToken(&tokenizer, &cursor, &page, &t), TOVA_TKNZ_OK);
        seen.push_back(std::to_string(t.fBase.fID) + ":" + std::to_string(t.fValue1) + "," +
                       std::to_string(t.fValue2));
    }
    // Attribute tokens give the page first and the code second, the reverse of tags: "2:0,5" is
    // page 0, code 5, and "4:0,134" is the value 0x86. After the switch the literal at offset 0
    // reads "3:1,0". The switch itself is not reported.
    EXPECT_EQ(seen, (std::vector<std::string>{"2:0,5", "5:0,1", "4:0,134", "3:1,0", "10:160,0", "12:0,0"}));
    const char* text = nullptr;
    int32_t length = 0;
    // A successful lookup leaves the table locked, so the text is compared before the unlock.
    // Offset 2 equals the table's length and is the first one out of range; that failed lookup
    // needs no unlock.
    ASSERT_TRUE(TWBXMLTokenizer_LookupString(&tokenizer, 0, &text, &length));
    EXPECT_EQ(Str(text, length), "n");
    TWBXMLTokenizer_UnlockString(&tokenizer);
    EXPECT_FALSE(TWBXMLTokenizer_LookupString(&tokenizer, 2, &text, &length));
    TTokenizer_CallTidy(&tokenizer.fBase);
}

// The public identifier lies in the string table, at offset 3, its last byte, so reading the
// header has to store both. The body answers false when a run does not reach the end, and once
// initialised the tokenizer is tidied whatever the result.
TEST_F(WBXMLTokenizerTest, StringTableWithoutMemory)
{
    const std::string doc = Bytes({0x03, 0x00, 0x03, 0x6A, 0x04, 'a', 'b', 0, 0, 0x01});
    Tova2FailEachAllocation(
        [&] {
            TWBXMLTokenizer tokenizer{};
            if (!TTokenizer_Initialize(&tokenizer.fBase, &fClass))
                return false;
            const int32_t r = ReadGrowing(&tokenizer.fBase, doc, {}, 0, [](TReaderToken*) { return TOVA_SINK_TAKEN; });
            TTokenizer_CallTidy(&tokenizer.fBase);
            return r == TOVA_READER_END;
        },
        [] {});
}

// A header scan that runs out of memory must be repeatable on the same tokenizer and input.
TEST_F(WBXMLTokenizerTest, HeaderReadAgainAfterAFailureKeepsOneTable)
{
    const std::string doc = Bytes({0x03, 0x00, 0x00, 0x6A, 0x04, 'P', 'I', 'D', 0, 0x01});
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        TWBXMLTokenizer tokenizer{};
        ASSERT_TRUE(TTokenizer_Initialize(&tokenizer.fBase, &fClass));
        TReaderInput input;
        TReaderInput_Setup(&input, doc.data(), int32_t(doc.size()), 0, tova_true);
        // Armed after initialisation, so that the count covers just the reset and the scan. If n
        // is beyond the allocations made there, the first scan succeeds and the retry is skipped.
        TovaFailAllocationAt(n);
        TTokenizer_Reset(&tokenizer.fBase, 0);
        const int32_t first = TTokenizer_Scan(&tokenizer.fBase, &input);
        TovaFailAllocationAt(0);
        if (first == TOVA_TKNZ_E_NOMEM) {
            // The input is not set up again: the second scan finds the header only if the failed
            // one left the read position at its start.
            TTokenizer_Reset(&tokenizer.fBase, 0);
            EXPECT_EQ(TTokenizer_Scan(&tokenizer.fBase, &input), TOVA_TKNZ_OK);
        }
        EXPECT_EQ(tokenizer.fToken.fBase.fID, TOVA_WBXML_TOKEN_HEADER);
        TTokenizer_CallTidy(&tokenizer.fBase);
    }
}

// Charset numbers map to the library's own constants and unknown ones to -1. For 2025 and 2026 the
// test asks only that they are known, not which constant they give.
TEST(WBXMLCodes, CharSetsByMIB)
{
    EXPECT_EQ(WBXML_CharSetOfMIB(106), TOVA_CHARSET_UTF_8);
    EXPECT_EQ(WBXML_CharSetOfMIB(2084), TOVA_CHARSET_KOI8_R);
    EXPECT_EQ(WBXML_CharSetOfMIB(39), TOVA_CHARSET_ISO_2022_JP);
    EXPECT_EQ(WBXML_CharSetOfMIB(1001), TOVA_CHARSET_UCS_4);
    EXPECT_EQ(WBXML_CharSetOfMIB(12345), -1);
    EXPECT_GE(WBXML_CharSetOfMIB(2025), 0);
    EXPECT_GE(WBXML_CharSetOfMIB(2026), 0);
}

}  // namespace
