// WBXML: the tokenizer's tokens, documents encoded from XML read back to the
// same tree however the bytes arrive, and broken documents refused with the
// rule or constraint they break.
#include <gtest/gtest.h>

#include <cstring>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/tova_charset_ids.h"
#include "wbxml_support.h"

namespace {

// Tests WBXML reading on two levels. The tokenizer fixture hands raw bytes to one tokenizer, a
// token per call, and looks at the fields it fills; the tokenizer remembers the header and the
// pages between calls, so a header goes in before content bytes. The reader tests use the test
// kit: XML is parsed to a tree, encoded and read back, or hand-made bytes are read, and result,
// error and dumped tree are compared.
class WBXMLTokenizerTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        WBXMLTokenizer_Initialize(&fClass);
        std::memset(&fTokenizer, 0, sizeof(fTokenizer));
        ASSERT_TRUE(TTokenizer_Init(&fTokenizer.fBase, &fClass));
    }
    void TearDown() override
    {
        // The tokenizer was initialised with fClass, so it is tidied while the class still stands.
        TTokenizer_Tidy(&fTokenizer.fBase);
        WBXMLTokenizer_Finalize(&fClass);
        TovaTankTest::TearDown();
    }
    // The next token of the bytes from `at` on.
    int32_t Next(const std::string& bytes, size_t at, bool eof)
    {
        TReaderInput input;
        TReaderInput_Initialize(&input, bytes.data() + at, int32_t(bytes.size() - at), -1, eof ? tova_true : tova_false);
        // Reset readies the tokenizer for another token but keeps the header and pages: after a
        // whole header the next bytes count as content, and a page switch holds in later calls.
        TTokenizer_Reset(&fTokenizer.fBase, -1);
        const int32_t r = TTokenizer_NextToken(&fTokenizer.fBase, &input);
        TReaderInput_Finalize(&input);
        return r;
    }
    std::string PublicID()
    {
        TFixedStringNilText text(fTokenizer.fPublicID);
        return text.Text() ? std::string(text.Text(), size_t(text.Length())) : "(none)";
    }
    TTokenizerClass fClass;
    TWBXMLTokenizer fTokenizer;
};

TEST_F(WBXMLTokenizerTest, TheHeaderGivesVersionPublicIdentifierAndCharSet)
{
    // The length is given because a plain literal would end at its first zero byte.
    const std::string bytes("\x03\x01\x6A\x00", 4);
    EXPECT_EQ(Next(bytes, 0, false), TOVA_TKNZ_E_OK);
    EXPECT_EQ(fTokenizer.fToken.fBase.fType, WBXML_TOKEN_HEADER);
    EXPECT_EQ(fTokenizer.fToken.fBase.fWhole.len, 4);
    EXPECT_EQ(fTokenizer.fVersionMajor, 1);
    EXPECT_EQ(fTokenizer.fVersionMinor, 3);
    EXPECT_EQ(fTokenizer.fCharSet, TOVA_CHARSET_UTF_8);
    EXPECT_EQ(PublicID(), "") << "an unknown number gives an empty identifier";
}

TEST_F(WBXMLTokenizerTest, TheVersionIsTheByteNibbles)
{
    // The major version is the high nibble plus one, the minor the low nibble: 12 is 2.2, and 03
    // is 1.3.
    ASSERT_EQ(Next(std::string("\x12\x01\x6A\x00", 4), 0, true), TOVA_TKNZ_E_OK);
    EXPECT_EQ(fTokenizer.fVersionMajor, 2);
    EXPECT_EQ(fTokenizer.fVersionMinor, 2);
}

TEST_F(WBXMLTokenizerTest, AHeaderCutInTwoWaitsAndMakesItsIdentifierOnce)
{
    // The literal is split because a and b are hex digits and would join the 03 escape. The table
    // has 3 bytes: a, b and a zero.
    const std::string bytes("\x02\x04\x6A\x03" "ab\0", 7);
    EXPECT_EQ(Next(bytes.substr(0, 5), 0, false), TOVA_TKNZ_E_TOOSHORT);
    const TFixedString first = fTokenizer.fPublicID;
    EXPECT_EQ(PublicID(), "-//WAPFORUM//DTD WML 1.1//EN");
    EXPECT_EQ(Next(bytes, 0, false), TOVA_TKNZ_E_OK);
    EXPECT_EQ(fTokenizer.fPublicID, first);
    EXPECT_EQ(fTokenizer.fStringTable.fLength, 3);
}

TEST_F(WBXMLTokenizerTest, APublicIdentifierFromTheTableOrNone)
{
    // 00 in place of a number puts the identifier in the string table, here at offset 2 of "abcd".
    EXPECT_EQ(Next(std::string("\x03\x00\x02\x6A\x05" "abcd\0", 10), 0, true), TOVA_TKNZ_E_OK);
    EXPECT_EQ(PublicID(), "cd");
    // A tokenizer past its header expects content, so the second header needs a fresh one; the
    // Reset in Next is not enough.
    TTokenizer_Tidy(&fTokenizer.fBase);
    ASSERT_TRUE(TTokenizer_Init(&fTokenizer.fBase, &fClass));
    // Offset 7 lies past the 5-byte table. The tokenizer passes the header without an identifier;
    // the reader refuses such a document with rule-75.
    EXPECT_EQ(Next(std::string("\x03\x00\x07\x6A\x05" "abcd\0", 10), 0, true), TOVA_TKNZ_E_OK);
    EXPECT_EQ(PublicID(), "(none)");
}

TEST_F(WBXMLTokenizerTest, ContentTokens)
{
    const std::string header("\x03\x01\x6A\x00", 4);
    ASSERT_EQ(Next(header, 0, false), TOVA_TKNZ_E_OK);
    // Some entries have bytes around the token to pin down what the length counts. EXT_0 stops at
    // 1 although 01 follows; 00 02 40 x 00 is one token of 5, page switch included; C4 00 05 01
    // ends with the attribute list, before any content.
    const struct {
        const char* fName;
        std::string fBytes;
        int32_t fType;
        int32_t fLength;  // the bytes the token covers
    } cases[] = {
        {"END", std::string("\x01", 1), WBXML_TOKEN_END, 1},
        {"EXT_0 is one byte", std::string("\xC0\x01", 2), WBXML_TOKEN_EXT, 1},
        {"EXT_2 too", std::string("\xC2\x01", 2), WBXML_TOKEN_EXT, 1},
        {"EXT_I_2 and its string", std::string("\x42x\0", 3), WBXML_TOKEN_EXT_I, 3},
        {"EXT_T_1 and its integer", std::string("\x81\x81\x01", 3), WBXML_TOKEN_EXT_T, 3},
        {"a switch with an extension", std::string("\x00\x02\x40x\0", 5), WBXML_TOKEN_EXT_I, 5},
        {"ENTITY", std::string("\x02\x81\x20", 3), WBXML_TOKEN_ENTITY, 3},
        {"OPAQUE", std::string("\xC3\x02xy", 4), WBXML_TOKEN_OPAQUE, 4},
        {"LITERAL_A: attributes, no content", std::string("\x84\x00\x05\x01", 4), WBXML_TOKEN_LITERAL_TAG, 4},
        {"LITERAL_AC", std::string("\xC4\x00\x05\x01", 4), WBXML_TOKEN_LITERAL_TAG, 4},
        {"a tag with one attribute start", std::string("\x85\x06\x01", 3), WBXML_TOKEN_TAG, 3},
        {"PI", std::string("\x43\x05\x03x\0\x01", 6), WBXML_TOKEN_PI, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        EXPECT_EQ(Next(c.fBytes, 0, false), TOVA_TKNZ_E_OK);
        EXPECT_EQ(fTokenizer.fToken.fBase.fType, c.fType);
        EXPECT_EQ(fTokenizer.fToken.fBase.fWhole.len, c.fLength);
    }
    EXPECT_EQ(Next(std::string("\xC0\x01", 2), 0, false), TOVA_TKNZ_E_OK);
    EXPECT_EQ(fTokenizer.fToken.fCode, 0xC0);
    EXPECT_EQ(Next(std::string("\xC4\x00\x05\x01", 4), 0, false), TOVA_TKNZ_E_OK);
    EXPECT_EQ(fTokenizer.fToken.fHasContent, 1);
    EXPECT_EQ(Next(std::string("\x85\x06\x01", 3), 0, false), TOVA_TKNZ_E_OK);
    EXPECT_EQ(fTokenizer.fToken.fLength, 1) << "the list is its one start, END left out";
    EXPECT_EQ(fTokenizer.fToken.fHasContent, 0);
}

TEST_F(WBXMLTokenizerTest, PagesSwitchForTheTagAndStayForLaterOnes)
{
    ASSERT_EQ(Next(std::string("\x03\x01\x6A\x00", 4), 0, false), TOVA_TKNZ_E_OK);
    // A tag on page 2 whose attributes switch to attribute page 3.
    ASSERT_EQ(Next(std::string("\x00\x02\x85\x00\x03\x06\x01", 7), 0, false), TOVA_TKNZ_E_OK);
    // 00 02 before the tag sets the tag page, 00 03 inside its list the attribute page. They are
    // kept apart: the list itself began on attribute page 0.
    EXPECT_EQ(fTokenizer.fToken.fPage, 2);
    EXPECT_EQ(fTokenizer.fToken.fAttrPage, 0) << "the page at the start of the list";
    ASSERT_EQ(Next(std::string("\x86\x06\x01", 3), 0, false), TOVA_TKNZ_E_OK);
    EXPECT_EQ(fTokenizer.fToken.fPage, 2);
    EXPECT_EQ(fTokenizer.fToken.fAttrPage, 3);
    // A tag cut inside its list switches nothing until it is whole.
    ASSERT_EQ(Next(std::string("\x00\x04\x85\x00\x05\x06", 6), 0, false), TOVA_TKNZ_E_TOOSHORT);
    // With more bytes the token is read again from its start, switches included, so the stored
    // pages have to be those from before it.
    EXPECT_EQ(fTokenizer.fTagPage, 2);
    EXPECT_EQ(fTokenizer.fAttrPage, 3);
}

TEST_F(WBXMLTokenizerTest, IncompleteTokensWaitAndAreSkippedAtTheEnd)
{
    ASSERT_EQ(Next(std::string("\x03\x01\x6A\x00", 4), 0, false), TOVA_TKNZ_E_OK);
    // Among these are an OPAQUE that promises 5 bytes and holds 2, a string without its zero, and
    // an integer ending in a continuation byte. 00 02 alone is incomplete too, as a switch belongs
    // to the token after it.
    for (const std::string& cut : {std::string("\xC3\x05xy", 4), std::string("\x03xy", 3),
                                   std::string("\x85\x06", 2), std::string("\x85\x86\x01", 3),
                                   std::string("\x02\x81", 2), std::string("\x00\x02", 2)}) {
        SCOPED_TRACE(testing::PrintToString(cut));
        EXPECT_EQ(Next(cut, 0, false), TOVA_TKNZ_E_TOOSHORT);
        // At the end of input nothing can complete the token: waiting turns into invalid, and the
        // token covers the whole rest.
        EXPECT_EQ(Next(cut, 0, true), TOVA_TKNZ_E_INVAL);
        EXPECT_EQ(fTokenizer.fToken.fBase.fWhole.len, int32_t(cut.size()));
    }
}

TEST_F(WBXMLTokenizerTest, IntegersAndTerminators)
{
    // Six continuation bytes and a final one: the low 32 bits stay.
    const uint8_t bytes[] = {0x8F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    const uint8_t* at = bytes;
    int32_t length = 7;
    uint32_t value = 0;
    ASSERT_TRUE(tova_mbuint32_decode(&at, &length, &value));
    // Seven bytes carry 49 bits. The first byte's seven lie above bit 31; the other 42 are ones,
    // so the low 32 are all set.
    EXPECT_EQ(value, 0xFFFFFFFFu);
    EXPECT_EQ(length, 0);
    at = bytes;
    length = 6;
    // The sixth byte still has the continuation bit, so there is no number yet, and the pointer
    // stays put for a retry.
    EXPECT_FALSE(tova_mbuint32_decode(&at, &length, &value));
    EXPECT_EQ(at, bytes);
    // A UTF-16 string ends at two zero bytes on a character boundary.
    const char utf16[] = {'a', 0, 0, 'b', 0, 0};
    // As pairs the bytes are (a 0), (0 b), (0 0). The zeros at 1 and 2 belong to different
    // characters, so the end is at 4; in one-byte units it is at 1.
    EXPECT_EQ(TWBXMLTerminator_Find(WBXMLTerminator_ForCharSet(TOVA_CHARSET_UTF_16LE), utf16, 6, 0), 4);
    EXPECT_EQ(TWBXMLTerminator_Find(WBXMLTerminator_ForCharSet(TOVA_CHARSET_UTF_8), utf16, 6, 0), 1);
}

class WBXMLReaderTest : public TovaTankTest {};

// Together these need page switches, prefixed attribute starts, value codes and names without
// codes. Other tests take [2] and [3] by index, so the order matters.
const char* const kDocuments[] = {
    "<doc/>",
    "<doc><p>Hello</p><br/><p>a &amp; b</p></doc>",
    "<doc id='x1'><a href='http://www.nexa.com/top'>top</a><a href='mailto:x@y.org/'>mail</a></doc>",
    "<doc><note class='bigger'><b class='small'>bold</b></note><p>back</p><note/></doc>",
    "<doc><custom kind='literal' href=''>unknown names</custom></doc>",
    "<doc><?style sheet.css?><p>after</p></doc>",
    "<doc><a href='http://index.org/index'>x</a><p id='a' class='b'>y<br/>z</p></doc>",
};

TEST_F(WBXMLReaderTest, EncodedDocumentsReadBackToTheSameTree)
{
    const WBXMLCodes& codes = WBXMLTestCodes();
    WBXMLEncodeOptions table;
    // This variant uses the string table for text and identifier; the next sends & and o as
    // ENTITY, so "Hello" becomes "Hell" and 111.
    table.fTableStrings = true;
    table.fPublicID = 0;
    WBXMLEncodeOptions entities;
    entities.fEntityChars = "&o";
    for (const char* xml : kDocuments) {
        XNode tree;
        ASSERT_TRUE(XParseXML(xml, &tree)) << xml;
        const std::string expected = XDump(tree);
        for (const WBXMLEncodeOptions& options : {WBXMLEncodeOptions{}, table, entities}) {
            const std::string bytes = WBXMLEncode(tree, codes, options);
            for (int32_t piece : {0, 1, 3}) {
                SCOPED_TRACE(std::string(xml) + " in pieces of " + std::to_string(piece));
                WBXMLReadOptions read;
                read.fPiece = piece;
                const WBXMLRead got = WBXMLReadBytes(bytes, codes, read);
                EXPECT_EQ(got.fResult, TOVA_XMLREADER_DONE) << got.fError;
                EXPECT_EQ(got.fTree, expected);
            }
        }
    }
}

TEST_F(WBXMLReaderTest, ADocumentCutShortIsRefused)
{
    XNode tree;
    ASSERT_TRUE(XParseXML(kDocuments[2], &tree));
    const std::string bytes = WBXMLEncode(tree, WBXMLTestCodes());
    for (size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        const WBXMLRead got = WBXMLReadBytes(bytes.substr(0, length), WBXMLTestCodes());
        EXPECT_EQ(got.fResult, TOVA_XMLREADER_FATAL);
        // Inside a token, between tokens with elements open, or before any element.
        EXPECT_TRUE(got.fError == "rule-43" || got.fError == "rule-39" || got.fError == "rule-1") << got.fError;
    }
}

std::string Doc(const std::string& body, const std::string& table = "")
{
    // Version 1.3, unknown identifier, UTF-8, then table size, table and body. The table brings
    // its own zero bytes. A body of 05 gives 03 01 6A 00 05, an empty doc.
    return std::string("\x03\x01\x6A", 3) + WBXMLInt(uint32_t(table.size())) + table + body;
}

TEST_F(WBXMLReaderTest, BrokenDocumentsAreRefusedWithWhatTheyBreak)
{
    // The bytes use the codes of WBXMLTestCodes: 05 is doc, 85 doc with attributes, 08 in a list
    // starts id, and 3F has no entry. The tables are empty, so offsets into them fall outside. In
    // the last case C4 80 00 is 68 * 16384 = 0x110000, one past the highest Unicode code point.
    const struct {
        const char* fName;
        std::string fBytes;
        const char* fError;
        const char* fRecovered;  // the debug line under recovery, nil when recovery ends the parse too
    } cases[] = {
        {"a tag code without a name", Doc("\x45\x3F\x01\x01"), "vc-ElementValid", nullptr},
        {"END with no element open", Doc(std::string("\x05\x01", 2)), "rule-42", "mismatch close element"},
        {"an attribute code without a name", Doc(std::string("\x85\x3F\x01", 3)), "vc-AttrValType", nullptr},
        {"an attribute given twice", Doc(std::string("\x85\x08\x03x\0\x08\x01", 7)), "wfc-UniqueAttSpec",
         "attribute collision"},
        {"a string outside the table", Doc(std::string("\x45\x83\x05\x01", 4)), "rule-43", "invalid table ref"},
        {"a literal tag outside the table", Doc(std::string("\x04\x07", 2)), "rule-39", "invalid element tag"},
        {"a literal attribute outside the table", Doc(std::string("\x85\x04\x09\x01", 4)), "rule-41",
         "invalid startAttr tag"},
        {"a value string outside the table", Doc(std::string("\x85\x08\x83\x09\x01", 5)), "rule-41",
         "invalid table ref"},
        {"an open element at the end", Doc(std::string("\x45", 1)), "rule-39", "unexpected EOF"},
        {"a document type of no identifier", std::string("\x03\x00\x09\x6A\x00\x05", 6), "rule-75",
         "invalid ExtID"},
        {"a cut attribute list", Doc(std::string("\x85\x08\x03x", 4)), "rule-43", nullptr},
        {"an extension string outside the table", Doc(std::string("\x45\x80\x05\x01", 4)), "rule-43",
         "unknown extention element tag"},
        {"a character that is none", Doc(std::string("\x45\x02\xC4\x80\x00\x01", 6)), "rule-67",
         "invalid reference in content"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        const WBXMLRead refused = WBXMLReadBytes(c.fBytes, WBXMLTestCodes());
        EXPECT_EQ(refused.fResult, TOVA_XMLREADER_FATAL);
        EXPECT_EQ(refused.fError, c.fError);
        if (!c.fRecovered)
            continue;
        // Emptied so that a line found below comes from this parse, not an earlier case.
        TovaClearDebugText();
        WBXMLReadOptions recover;
        recover.fRecover = true;
        const WBXMLRead recovered = WBXMLReadBytes(c.fBytes, WBXMLTestCodes(), recover);
        EXPECT_EQ(recovered.fResult, TOVA_XMLREADER_DONE) << recovered.fError;
        EXPECT_NE(TovaDebugText().find(std::string("** avoid ") + c.fRecovered + " error **"), std::string::npos)
            << TovaDebugText();
    }
}

TEST_F(WBXMLReaderTest, WhatTheResolverAndTheBytesGive)
{
    // A resolver that takes no document type refuses every document.
    WBXMLReadOptions closed;
    closed.fStartDocument = false;
    // 05 alone is a whole doc element, so the refusal comes from the resolver.
    EXPECT_EQ(WBXMLReadBytes(Doc(std::string("\x05", 1)), WBXMLTestCodes(), closed).fError, "vc-RootElementType");
    // A prefix, a string and a value code make one value; OPAQUE in content
    // and in a value without AttrOpaque add nothing; an entity is text.
    const WBXMLRead read = WBXMLReadBytes(
        Doc(std::string("\xC5\x06\x03x\0\x85\xC3\x01z\x01\xC3\x02no\x02\x41\x03!\0\x01", 20)), WBXMLTestCodes());
    EXPECT_EQ(read.fResult, TOVA_XMLREADER_DONE) << read.fError;
    EXPECT_EQ(read.fTree, "<doc href=http://x.com/>\n  \"A!\"\n");
    // Extensions go to the resolver with what they carry.
    const WBXMLRead extended = WBXMLReadBytes(
        Doc(std::string("\xC5\x08\x03v\0\x40i\0\x81\x00\xC2\x01\x42x\0\x01", 16), std::string("tab\0", 4)),
        WBXMLTestCodes());
    // 40 carries the string i, 81 the table string at offset 0. C2 carries no text, so its own
    // code, 194, shows where the others have -1.
    EXPECT_EQ(extended.fResult, TOVA_XMLREADER_DONE) << extended.fError;
    EXPECT_EQ(extended.fTree, "<doc id=v[0:i:-1][1:tab:-1][2::194]>\n  \"{2:x}\"\n");
    // Recovery drops an attribute whose start cannot be read and those after it.
    WBXMLReadOptions recover;
    recover.fRecover = true;
    const WBXMLRead dropped =
        WBXMLReadBytes(Doc(std::string("\x85\x08\x03" "1\0\x05\x3F\x01", 8)), WBXMLTestCodes(), recover);
    // After id come 05, a start of href, and 3F, which has no name: even with recovery on, the
    // fatal error reaches the handler.
    EXPECT_EQ(dropped.fError, "vc-AttrValType") << "an unknown code is no unreadable start";
    const WBXMLRead kept = WBXMLReadBytes(Doc(std::string("\x85\x08\x03" "1\0\x01", 6)), WBXMLTestCodes(), recover);
    EXPECT_EQ(kept.fTree, "<doc id=1>\n");
}

}  // namespace

namespace {

TEST_F(WBXMLReaderTest, OutOfMemoryAtEveryAllocationLeavesNothingBehind)
{
    XNode tree;
    ASSERT_TRUE(XParseXML(kDocuments[3], &tree));
    WBXMLEncodeOptions options;
    options.fPublicID = 0;
    options.fTableStrings = true;
    // Encoded once, outside the lambda, so the runs read the same bytes; each run sets up its own
    // classes, resolver and reader.
    const std::string bytes = WBXMLEncode(tree, WBXMLTestCodes(), options);
    const int failures = TovaFailEachAllocation(
        [&] { return WBXMLReadBytes(bytes, WBXMLTestCodes()).fResult == TOVA_XMLREADER_DONE; }, [] {});
    // A floor on the count, so that the test can't pass with hardly an allocation made to fail.
    EXPECT_GT(failures, 5);
}

}  // namespace
