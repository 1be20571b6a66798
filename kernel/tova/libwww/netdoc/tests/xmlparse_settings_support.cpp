// The parser-settings fixture's steps: test-only, apart from the XML
// parse helpers the fuzz target links.
#include <gtest/gtest.h>

#include "tova/libwww/netdoc/tova_feed_parser.h"
#include "xmlparse_support.h"

// Prepares what a content parser class reads and runs a feed through the parser of its kind.
// ReadFeed writes the whole text into a content first, then binds a parser to it and steps it
// until it is done.
void ParserSettingsTest::SetUp()
{
    TovaTankTest::SetUp();
    MIMEInfo_Initialize(&fMIME);
    TxxMLSchema_Initialize(&fSchema);
    ASSERT_TRUE(TxxMLSchema_RegisterBuiltins(&fSchema));
    TOutlineEnv_Init(&fEnv, &fSchema);
    CDataFormatterClass_Initialize(&fFormatterClass, nullptr);
}

void ParserSettingsTest::TearDown()
{
    TOutlineEnv_Finalize(&fEnv);
    MIMEInfo_Finalize(&fMIME);
    TovaTankTest::TearDown();
}

void ParserSettingsTest::ReadFeed(int32_t feed, const char* url, const std::string& text, TPageOutline* outline)
{
    TFeedParserClass cls;
    FeedParserClass_Initialize(&cls, feed, nullptr, &fFormatterClass, &fSchema, nullptr);
    UseSettings(&cls.fBase.fBase);
    TContent* content = nullptr;
    ASSERT_EQ(NewContentForWriting(url, 29 + feed, "Content-Type: text/xml; charset=UTF-8\r\n\r\n", &content), TOVA_E_OK);
    TContent_WriteData(content, text.data(), int32_t(text.size()));
    // Writing ends before the parser is bound, so the steps below never wait for more bytes.
    TContent_EndWrite(content);
    TXMLContentParser parser{};
    ASSERT_TRUE(TContentParser_Bind(&parser.fBase, &cls.fBase.fBase, content, nullptr, outline));
    int32_t state = 0;
    // State 0 means still at work. The bound turns a parser that never ends into a failed
    // expectation instead of a hanging test.
    for (int32_t i = 0; i < 100000 && state == 0; ++i)
        state = TContentParser_Progress(&parser.fBase);
    EXPECT_EQ(state, 1);
    // The parser is unbound while the content and class it was bound to still exist.
    TContentParser_Unbind(&parser.fBase);
    TContent_Delete(content);
    FeedParserClass_Finalize(&cls);
}
