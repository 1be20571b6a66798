// The SAX exchange records: the attribute list, the locator and the handlers' fallbacks.
#include <gtest/gtest.h>

#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libxml/sax/tova_sax.h"

namespace {

// Tests the attribute list, the locator, the error handler and the reader input on their own,
// without running a parse. Each record lives on the stack and passes through its set-up call, the
// calls under test and its closing call. The attribute list works in two phases: entries are added
// first, and their texts can be fetched only between StartRead and EndRead. Fixed strings made by
// a test are deleted by that test, after the list that was given them is tidied.
class SaxHandlersTest : public TovaTankTest {};

// A refused read becomes "(none)", so the tests can tell it from a text that is present but empty.
// The result is a copy taken by length, so it keeps zero bytes and does not depend on the read
// span staying open.
std::string Get(TXMLAttributes* list, int32_t index, int32_t which)
{
    const char* text = nullptr;
    int32_t length = 0;
    if (!TXMLAttributes_GetX(list, index, &text, &length, which))
        return "(none)";
    return std::string(text, size_t(length));
}

TEST_F(SaxHandlersTest, TheAttributeListKeepsOneEntryPerNamespaceAndLocalName)
{
    const TFixedString uri = FixedString_NewCS("urn:u");
    const TFixedString other = FixedString_NewCS("urn:o");
    ASSERT_TRUE(uri && other);
    TXMLAttributes list;
    ASSERT_TRUE(TXMLAttributes_Init(&list));
    // An accepted entry answers its index. A refused one takes no index: after the duplicate the
    // next entry gets 1, not 2.
    EXPECT_EQ(TXMLAttributes_Add(&list, uri, "k", 1, "p:k", 3, "1", 1), 0);
    // Another prefix of the same namespace is the same attribute.
    EXPECT_EQ(TXMLAttributes_Add(&list, uri, "k", 1, "q:k", 3, "2", 1), TOVA_XMLATTRS_DUPLICATE);
    EXPECT_EQ(TXMLAttributes_Add(&list, other, "k", 1, "r:k", 3, "3", 1), 1);
    // The same local name without a namespace is a third attribute beside the two above. It has no
    // qualified name, which the reads below rely on.
    EXPECT_EQ(TXMLAttributes_Add(&list, tova_handle_nil, "k", 1, nullptr, 0, "", 0), 2);
    // The length -1 stands for no value, although a text pointer is passed: entry 3 reads back as
    // an empty value below.
    EXPECT_EQ(TXMLAttributes_Add(&list, tova_handle_nil, "j", 1, "j", 1, "v", -1), 3);
    // Refused although entry 2 was added without a qualified name: the qualified name plays no
    // part in the comparison.
    EXPECT_EQ(TXMLAttributes_Add(&list, tova_handle_nil, "k", 1, "k", 1, "x", 1), TOVA_XMLATTRS_DUPLICATE);
    // A null local name is refused, while the empty but non-null one in the next call is accepted.
    EXPECT_EQ(TXMLAttributes_Add(&list, tova_handle_nil, nullptr, 0, nullptr, 0, "x", 1), TOVA_XMLATTRS_NONAME);
    // A qualified name that ends in its colon has an empty local name.
    EXPECT_EQ(TXMLAttributes_Add(&list, tova_handle_nil, "", 0, "p:", 2, "e", 1), 4);
    EXPECT_EQ(TXMLAttributes_Add(&list, tova_handle_nil, "", 0, "q:", 2, "f", 1), TOVA_XMLATTRS_DUPLICATE);
    // Nine additions were tried and four refused, which leaves the indexes 0 to 4.
    EXPECT_EQ(TXMLAttributes_GetLength(&list), 5);
    // Texts only between StartRead and EndRead.
    EXPECT_EQ(Get(&list, 0, TOVA_XMLATTRS_QNAME), "(none)");
    ASSERT_TRUE(TXMLAttributes_StartRead(&list));
    EXPECT_EQ(Get(&list, 0, TOVA_XMLATTRS_QNAME), "p:k");
    EXPECT_EQ(Get(&list, 0, TOVA_XMLATTRS_LOCAL), "k");
    EXPECT_EQ(Get(&list, 0, TOVA_XMLATTRS_VALUE), "1");
    EXPECT_EQ(Get(&list, 1, TOVA_XMLATTRS_VALUE), "3");
    // Without a qualified name the local name serves; without a value, an empty one.
    EXPECT_EQ(Get(&list, 2, TOVA_XMLATTRS_QNAME), "k");
    EXPECT_EQ(Get(&list, 3, TOVA_XMLATTRS_VALUE), "");
    EXPECT_EQ(Get(&list, 4, TOVA_XMLATTRS_QNAME), "p:");
    EXPECT_EQ(Get(&list, 4, TOVA_XMLATTRS_LOCAL), "");
    EXPECT_EQ(Get(&list, 4, TOVA_XMLATTRS_VALUE), "e");
    // Neither a selector other than the three names nor index 5, one past the last entry, yields a
    // text.
    EXPECT_EQ(Get(&list, 0, 3), "(none)");
    EXPECT_EQ(Get(&list, 5, TOVA_XMLATTRS_QNAME), "(none)");
    TXMLAttributes_EndRead(&list);
    // Namespace handles can be fetched outside the read span. Nil is the answer both for an entry
    // without a namespace (2) and for an index out of range (5 and -1), so it does not tell the
    // two apart.
    EXPECT_EQ(TXMLAttributes_GetURI(&list, 0), uri);
    EXPECT_EQ(TXMLAttributes_GetURI(&list, 2), tova_handle_nil);
    EXPECT_EQ(TXMLAttributes_GetURI(&list, 5), tova_handle_nil);
    EXPECT_EQ(TXMLAttributes_GetURI(&list, -1), tova_handle_nil);
    // With the last argument true the search goes by qualified name and the URI is disregarded:
    // entry 1 is found although it has a namespace and nil is passed. With false, URI and local
    // name must both match.
    EXPECT_EQ(TXMLAttributes_GetIndexByX(&list, tova_handle_nil, "r:k", 3, tova_true), 1);
    EXPECT_EQ(TXMLAttributes_GetIndexByX(&list, other, "k", 1, tova_false), 1);
    // Two nil URIs are the same namespace.
    EXPECT_EQ(TXMLAttributes_GetIndexByX(&list, tova_handle_nil, "k", 1, tova_false), 2);
    EXPECT_EQ(TXMLAttributes_GetIndexByX(&list, tova_handle_nil, "z", 1, tova_false), -1);
    EXPECT_EQ(TXMLAttributes_GetIndexByX(&list, tova_handle_nil, "z", 1, tova_true), -1);
    TXMLAttributes_Tidy(&list);
    TFixedString_Delete(uri);
    TFixedString_Delete(other);
}

// A tag of thousands of attributes is checked for duplicates as a short one
// is; a value holding a zero byte (WBXML's opaque data) keeps the places of
// the entries after it.
TEST_F(SaxHandlersTest, LongListsAndZeroBytesKeepEveryEntryInItsPlace)
{
    const TFixedString uri = FixedString_NewCS("urn:u");
    const TFixedString other = FixedString_NewCS("urn:o");
    ASSERT_TRUE(uri && other);
    // The length is given because a string built from the literal alone would end at the zero byte
    // and hold just "a".
    const std::string zero("a\0b", 3);
    // The three sizes give the same checks an empty list, a short one and a long one to start
    // from.
    for (const int32_t before : {0, 40, 5000}) {
        SCOPED_TRACE(before);
        TXMLAttributes list;
        ASSERT_TRUE(TXMLAttributes_Init(&list));
        auto name = [](int32_t i) { return "n" + std::to_string(i); };
        for (int32_t i = 0; i < before; ++i) {
            const std::string n = name(i), v = "v" + std::to_string(i);
            ASSERT_EQ(TXMLAttributes_Add(&list, tova_handle_nil, n.data(), int32_t(n.size()), nullptr, 0, v.data(),
                                         int32_t(v.size())),
                      i);
        }
        EXPECT_EQ(TXMLAttributes_Add(&list, uri, "k", 1, "p:k", 3, zero.data(), 3), before);
        EXPECT_EQ(TXMLAttributes_Add(&list, uri, "k", 1, "q:k", 3, "2", 1), TOVA_XMLATTRS_DUPLICATE);
        EXPECT_EQ(TXMLAttributes_Add(&list, other, "k", 1, "r:k", 3, "3", 1), before + 1);
        EXPECT_EQ(TXMLAttributes_Add(&list, tova_handle_nil, "k", 1, "k", 1, "x", 1), before + 2);
        EXPECT_EQ(TXMLAttributes_Add(&list, tova_handle_nil, "k", 1, "k", 1, "y", 1), TOVA_XMLATTRS_DUPLICATE);
        // First, middle and last of the numbered entries: 0, 20 and 39 for 40. With none before,
        // the values are 0, 0 and -1, and the guard skips them all.
        for (const int32_t i : {0, before / 2, before - 1}) {
            if (i < 0 || i >= before)
                continue;
            const std::string n = name(i);
            EXPECT_EQ(TXMLAttributes_Add(&list, tova_handle_nil, n.data(), int32_t(n.size()), nullptr, 0, "z", 1),
                      TOVA_XMLATTRS_DUPLICATE)
                << n;
            EXPECT_EQ(TXMLAttributes_GetIndexByX(&list, tova_handle_nil, n.data(), int32_t(n.size()), tova_false), i);
            // The same local name under a namespace is another attribute, so it is not found.
            EXPECT_EQ(TXMLAttributes_GetIndexByX(&list, uri, n.data(), int32_t(n.size()), tova_false), -1);
        }
        // The refused duplicates leave no trace in the count: 40 entries before give 43.
        EXPECT_EQ(TXMLAttributes_GetLength(&list), before + 3);
        ASSERT_TRUE(TXMLAttributes_StartRead(&list));
        EXPECT_EQ(Get(&list, before, TOVA_XMLATTRS_VALUE), zero);
        EXPECT_EQ(Get(&list, before + 1, TOVA_XMLATTRS_QNAME), "r:k");
        EXPECT_EQ(Get(&list, before + 1, TOVA_XMLATTRS_VALUE), "3");
        EXPECT_EQ(Get(&list, before + 2, TOVA_XMLATTRS_VALUE), "x");
        if (before > 0) {
            EXPECT_EQ(Get(&list, before - 1, TOVA_XMLATTRS_LOCAL), name(before - 1));
            EXPECT_EQ(Get(&list, before - 1, TOVA_XMLATTRS_VALUE), "v" + std::to_string(before - 1));
        }
        TXMLAttributes_EndRead(&list);
        TXMLAttributes_Tidy(&list);
    }
    TFixedString_Delete(uri);
    TFixedString_Delete(other);
}

TEST_F(SaxHandlersTest, TheLocatorCountsLinesAndCharacters)
{
    TXMLLocator locator;
    TXMLLocator_Init(&locator, 1, 1, tova_handle_nil, tova_handle_nil);
    // Two characters, a CR LF pair and one more: a line further down, column 2.
    TXMLLocator_Advance(&locator, "ab\r\nc", 5, TOVA_CHARSET_UTF_8);
    // The column is that of the next character, counted from 1: after the break, "c" moves it from
    // 1 to 2.
    EXPECT_EQ(locator.fLine, 2);
    EXPECT_EQ(locator.fColumn, 2);
    // A pair split between two advances is one break; a CR alone and a LF alone each one.
    TXMLLocator_Advance(&locator, "x\r", 2, TOVA_CHARSET_UTF_8);
    TXMLLocator_Advance(&locator, "\ny", 2, TOVA_CHARSET_UTF_8);
    EXPECT_EQ(locator.fLine, 3);
    EXPECT_EQ(locator.fColumn, 2);
    TXMLLocator_Advance(&locator, "\r\r\n\n", 4, TOVA_CHARSET_UTF_8);
    EXPECT_EQ(locator.fLine, 6);
    EXPECT_EQ(locator.fColumn, 1);
    // Columns count characters: two of two bytes each.
    TXMLLocator_Advance(&locator, "\x82\xa0\x82\xa2", 4, TOVA_CHARSET_SHIFT_JIS);
    EXPECT_EQ(locator.fColumn, 3);
    TXMLLocator_Tidy(&locator);
    // Negative start positions are raised to 0.
    TXMLLocator_Init(&locator, -4, -1, tova_handle_nil, tova_handle_nil);
    EXPECT_EQ(locator.fLine, 0);
    EXPECT_EQ(locator.fColumn, 0);
    TXMLLocator_Tidy(&locator);
}

TEST_F(SaxHandlersTest, MissingHandlersAndProceduresAnswerZero)
{
    TXMLErrorHandlerProcs procs;
    XMLErrorHandler_Initialize(&procs);
    TXMLErrorHandler handler;
    TXMLErrorHandler_Init(&handler, &procs, nullptr);
    EXPECT_EQ(TXMLErrorHandler_FatalError(&handler, nullptr), 0);
    EXPECT_EQ(TXMLErrorHandler_Warning(nullptr, nullptr), 0);
    // The procedure is set after the handler was initialised and still gets called: the handler
    // refers to the table, so the table must live as long as it does.
    procs.fError = [](TXMLErrorHandler*, const TSAXParseException*) { return 5; };
    EXPECT_EQ(TXMLErrorHandler_Error(&handler, nullptr), 5);
    TXMLErrorHandler_Tidy(&handler);
    TXMLErrorHandler_Tidy(nullptr);
}

TEST_F(SaxHandlersTest, TheReaderInputKeepsItsIdentifiers)
{
    TXMLReaderInput input;
    TXMLReaderInput_Initialize(&input, "<a/>", 4, TOVA_CHARSET_UTF_8, tova_true);
    EXPECT_EQ(TXMLReaderInput_GetEncoding(&input), TOVA_CHARSET_UTF_8);
    TXMLReaderInput_SetEncoding(&input, TOVA_CHARSET_SHIFT_JIS);
    EXPECT_EQ(TXMLReaderInput_GetEncoding(&input), TOVA_CHARSET_SHIFT_JIS);
    ASSERT_TRUE(TXMLReaderInput_SetSystemID(&input, "http://h/a.xml", 14));
    // The second identifier replaces the first, as the check below shows.
    ASSERT_TRUE(TXMLReaderInput_SetSystemID(&input, "http://h/b.xml", 14));
    ASSERT_TRUE(TXMLReaderInput_SetPublicID(&input, "-//A//B", 7));
    EXPECT_TRUE(TFixedString_IsEqualSS(input.fSystemID, "http://h/b.xml", 14));
    TXMLLocator locator;
    TXMLLocator_Init(&locator, 0, 0, tova_handle_nil, tova_handle_nil);
    // Besides taking over the system identifier's handle, this moves the position from 0, 0 to 1,
    // 1, the start of the document.
    TXMLLocator_SetFromInput(&locator, &input);
    EXPECT_EQ(locator.fSystemID, input.fSystemID);
    EXPECT_EQ(locator.fLine, 1);
    EXPECT_EQ(locator.fColumn, 1);
    TXMLLocator_Tidy(&locator);
    TXMLReaderInput_Finalize(&input);
}

}  // namespace
