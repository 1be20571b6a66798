// A refused XML document of a browser's page is told to the host through a
// browser command; a parser that cannot tell it gives up as out of memory.
// A reset parser reads the content again in the set its bytes began in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "xmlparse_support.h"

namespace {

// The parser's document belongs to a browser whose command queue is ready or not.
class XMLParseErrorTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        std::memset(static_cast<void*>(&fBrowser), 0, sizeof(fBrowser));
        std::memset(static_cast<void*>(&fDocClass), 0, sizeof(fDocClass));
        fDocClass.fBrowser = &fBrowser;
        fDoc = static_cast<TNetDoc*>(::operator new(sizeof(TNetDoc)));
        std::memset(static_cast<void*>(fDoc), 0, sizeof(TNetDoc));
        fDoc->fClass = &fDocClass;
    }
    void TearDown() override
    {
        if (fBrowser.fCommandQueue.fReady)
            TBrowserCommandQueue_Finalize(&fBrowser.fCommandQueue);
        ::operator delete(fDoc);
        TovaTankTest::TearDown();
    }
    TBrowser fBrowser;
    TNetDocClass fDocClass;
    TNetDoc* fDoc = nullptr;
};

TEST_F(XMLParseErrorTest, TheHostIsToldTheErrorAndWhereItIs)
{
    ASSERT_TRUE(TBrowserCommandQueue_Initialize(&fBrowser.fCommandQueue, &fBrowser));
    XMLParse parse;
    ASSERT_TRUE(parse.Started());
    parse.fParser.fBase.fNetDoc = fDoc;
    EXPECT_EQ(parse.Parse("<a>\n <b></a>"), TOVA_E_GENERIC);
    EXPECT_TRUE(parse.fParser.fParserFlag & TOVA_XMLCP_FATAL);
    EXPECT_TRUE(parse.fParser.fParserFlag & TOVA_XMLCP_DONE) << "the parser stops";
    ASSERT_EQ(TBrowser_CommandNum(&fBrowser), 1);
    ASSERT_NO_FATAL_FAILURE(ExpectXMLErrorCommand(&fBrowser, 10, 2, 9, TOVA_SAX_EXCEPTION "xml/wfc-ElementTypeMatch"));
    // A well-formed document tells the host nothing.
    XMLParse good;
    ASSERT_TRUE(good.Started());
    good.fParser.fBase.fNetDoc = fDoc;
    EXPECT_EQ(good.Parse("<a/>"), TOVA_E_EOF);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
}

TEST_F(XMLParseErrorTest, AnErrorThatCannotBeToldEndsTheParseAsOutOfMemory)
{
    // The queue takes no command.
    for (const char* text : {"<a><b></a>", "<a k=v/>", "<a>&nbsp;</a>"}) {
        SCOPED_TRACE(text);
        XMLParse parse;
        ASSERT_TRUE(parse.Started());
        parse.fParser.fBase.fNetDoc = fDoc;
        EXPECT_EQ(parse.Parse(text), TOVA_E_NOMEM);
        EXPECT_TRUE(parse.fParser.fParserFlag & TOVA_XMLCP_FATAL);
        EXPECT_TRUE(parse.fParser.fParserFlag & TOVA_XMLCP_NOMEM);
        EXPECT_EQ(TXMLContentParser_Feed(&parse.fParser, "<b/>", 4, tova_true), TOVA_E_GENERIC);
    }
}

class XMLCutForMemoryTest : public TovaTankTest {};

// Whichever allocation fails, whole or in pieces, the tree made so far is
// readable to its end (a feed page waits for nothing more) and the parser's
// copy of the source is given back, for what reads the tree next.
TEST_F(XMLCutForMemoryTest, ATreeCutForMemoryIsReadableAsFarAsItCame)
{
    const std::string text =
        "<?xml version='1.0'?><rss><channel><title>Feed</title><item><title>One</title></item>"
        "<item><title>Two</title><description><a><a><a>";
    for (const int32_t piece : {0, 7}) {
        bool cut = false;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << "piece " << piece << ", allocation " << n);
            XMLParse parse;
            ASSERT_TRUE(parse.Started());
            TovaFailAllocationAt(n);
            const int32_t result = parse.Parse(text, piece);
            const bool delivered = TovaAllocationFailureDelivered();
            TovaFailAllocationAt(0);
            if (!delivered)
                break;
            if (result != TOVA_E_NOMEM)
                continue;
            cut = true;
            tova_pix limit = tova_pix_nil;
            int32_t direction = TOVA_DOWN;
            TPageOutline_LastReadable(&parse.fOutline, &limit, &direction);
            EXPECT_EQ(limit, TPageOutline_Root(&parse.fOutline));
            EXPECT_EQ(direction, TOVA_UP);
            EXPECT_FALSE(parse.fParser.fSource) << "the source copy is given back";
            EXPECT_EQ(parse.fParser.fSourceLength, 0);
            EXPECT_EQ(TXMLContentParser_Feed(&parse.fParser, "<b/>", 4, tova_true), TOVA_E_GENERIC);
        }
        EXPECT_TRUE(cut) << "some allocation cuts the parse";
    }
}

class XMLResetTest : public TovaTankTest {};

TEST_F(XMLResetTest, AResetParserReadsAgainInTheSetTheBytesBeganIn)
{
    const std::string head = "<?xml version='1.0' encoding='EUC-JP'?><a>";
    const std::string whole = head + "\xa4\xa2</a>";
    const struct {
        const char* fName;
        int32_t fCharSet;  // of the content, -1 for none
        int32_t fBegan;    // what the reader reads in before the declaration
        int32_t fDeclared;
    } cases[] = {
        {"no set named: the declaration's counts", -1, TOVA_CHARSET_UTF_8, TOVA_CHARSET_EUC_JP},
        {"the content's own set stands", TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_SHIFT_JIS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        XMLParse fresh(c.fCharSet);
        ASSERT_TRUE(fresh.Started());
        EXPECT_EQ(fresh.Parse(whole), TOVA_E_EOF);
        XMLParse p(c.fCharSet);
        ASSERT_TRUE(p.Started());
        EXPECT_EQ(TXMLContentParser_Feed(&p.fParser, head.data(), int32_t(head.size()), tova_false),
                  TOVA_E_WOULDBLOCK);
        EXPECT_EQ(TXMLReaderInput_GetEncoding(&p.fParser.fReaderInput), c.fDeclared);
        ASSERT_TRUE(TXMLContentParser_Reset(&p.fParser));
        EXPECT_EQ(TXMLReaderInput_GetEncoding(&p.fParser.fReaderInput), c.fBegan);
        ASSERT_TRUE(TXMLContentParser_BeginDocument(&p.fParser, 20));
        EXPECT_EQ(p.Parse("\xa4\xa2</a>"), TOVA_E_EOF);
        // The tree is its owner's to empty: the first reading's element stays before.
        EXPECT_EQ(p.Dump(), "<a >\n" + fresh.Dump());
        EXPECT_EQ(TXMLReaderInput_GetEncoding(&p.fParser.fReaderInput), c.fDeclared);
    }
}

}  // namespace
