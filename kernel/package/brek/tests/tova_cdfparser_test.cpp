// The parser of certificate-authority pages: tokens reach the x-tvxca hooks
// of the viewer's pages and the parser's own procedures for every other.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "package/brek/tova_cdfparser.h"
#include "tova/libtova/reader/tova_xxmltokenizer.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Feeds hand-made tokens to the three token procedures of a parser class and checks who takes
// them. SetUp puts the recording procedures in the class first and then installs the x-tvxca hooks
// over them, so an entry in gKept means a token was passed on and a missing one means the hooks
// consumed it. What the hooks collect or reject is read from fContent.
std::vector<std::string> gKept;

tova_bool KeptStart(TTextHTMLParser*, TXXMLToken* token)
{
    // The prefix tells the kinds apart in one list: a start tag p gives "<p", its end tag "/p",
    // and text has no prefix.
    gKept.push_back("<" + std::string(token->fName.s, size_t(token->fName.len)));
    return tova_true;
}
tova_bool KeptText(TTextHTMLParser*, TXXMLToken* token)
{
    gKept.push_back(std::string(token->fName.s, size_t(token->fName.len)));
    return tova_true;
}
tova_bool KeptEnd(TTextHTMLParser*, TXXMLToken* token)
{
    gKept.push_back("/" + std::string(token->fName.s, size_t(token->fName.len)));
    return tova_true;
}

class CDFParserTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        gKept.clear();
        fClass.fBase.fStartTag = KeptStart;
        fClass.fBase.fText = KeptText;
        fClass.fBase.fEndTag = KeptEnd;
        // Must follow the three assignments above, as the hooks pass tokens on to the procedures
        // the class already holds.
        TCDFParser_InstallHooks(&fClass, ContentOf, this);
        // The parser is zeroed bytes, not a constructed object; Parser() points into them, so they
        // must be sized before its first use.
        fParserBytes.assign(sizeof(TTextHTMLParser), 0);
        Parser()->fBase.fClass = &fClass.fBase.fBase;
        Parser()->fBase.fContent = ViewerPage();
        fContent.fFlag = kCDFContent_Secure;
    }
    void TearDown() override
    {
        TCDFViewerContent_ClearXtvxca(&fContent);
        TovaTankTest::TearDown();
    }
    static TCDFViewerContent* ContentOf(void* user, TContent* content)
    {
        auto* self = static_cast<CDFParserTest*>(user);
        // The null answer makes the hooks leave a page's tokens to the parser's own procedures.
        return content == self->ViewerPage() ? &self->fContent : nullptr;
    }
    // Only compared, never read.
    TContent* ViewerPage() { return reinterpret_cast<TContent*>(fViewerPage); }
    TTextHTMLParser* Parser() { return reinterpret_cast<TTextHTMLParser*>(fParserBytes.data()); }
    bool Token(int32_t kind, const char* name, const char* data = "")
    {
        TXXMLToken token{};
        token.fBase.fType = kind;
        token.fName = {name, int32_t(std::strlen(name))};
        token.fData = {data, int32_t(std::strlen(data))};
        const THTMLParserClass* cls = &fClass.fBase;
        switch (kind) {
        case TOVA_XXML_TOKEN_START_TAG:
            return cls->fStartTag(Parser(), &token);
        case TOVA_XXML_TOKEN_END_TAG:
            return cls->fEndTag(Parser(), &token);
        default:
            return cls->fText(Parser(), &token);
        }
    }

    TCDFParserClass fClass{};
    TCDFViewerContent fContent{};
    uint8_t fViewerPage[16] = {};  // stands for the content the viewer opened
    std::vector<uint8_t> fParserBytes;
};

TEST_F(CDFParserTest, AViewerPageKeepsItsElementAndPassesTheRestOn)
{
    EXPECT_TRUE(Token(TOVA_XXML_TOKEN_START_TAG, "p"));
    // Upper case, blanks around the equals sign and quotes are accepted; the action comes out
    // without the quotes and the outer blanks.
    EXPECT_TRUE(Token(TOVA_XXML_TOKEN_START_TAG, "X-TVXCA", " action = \"https://ca.example/post;jsessionid=AB\" "));
    // The leading line break and blanks are dropped from the methods, but the trailing line break
    // stays.
    EXPECT_TRUE(Token(TOVA_XXML_TOKEN_TEXT, "\n  Certcacherfrsh(c);\n"));
    EXPECT_TRUE(Token(TOVA_XXML_TOKEN_END_TAG, "x-tvxca"));
    EXPECT_TRUE(Token(TOVA_XXML_TOKEN_TEXT, "after"));
    EXPECT_EQ(gKept, (std::vector<std::string>{"<p", "after"}));
    EXPECT_EQ(fContent.fError, 0);
    TovaLocked<const char, TString> action(TCDFViewerContent_XtvxcaAction(&fContent));
    EXPECT_STREQ(action.get(), "https://ca.example/post;jsessionid=AB");
    TovaLocked<const char, TString> methods(TCDFViewerContent_XtvxcaPKIMethods(&fContent));
    EXPECT_STREQ(methods.get(), "Certcacherfrsh(c);\n");
}

TEST_F(CDFParserTest, ABreachStopsThePage)
{
    // The procedure still returns true on a breach, so the failure has to be read from fError.
    EXPECT_TRUE(Token(TOVA_XXML_TOKEN_START_TAG, "x-tvxca", "action=a method=post"));
    EXPECT_EQ(fContent.fError, TOVA_XTVXCA_E_ILLEGAL_FORMAT);
    EXPECT_TRUE(Token(TOVA_XXML_TOKEN_START_TAG, "form"));
    EXPECT_TRUE(Token(TOVA_XXML_TOKEN_TEXT, "more"));
    EXPECT_TRUE(gKept.empty()) << "nothing after the breach is read";
    EXPECT_EQ(fContent.fError, TOVA_XTVXCA_E_ILLEGAL_FORMAT) << "the first breach's code stays";
}

TEST_F(CDFParserTest, OtherPagesAreTheParsersOwn)
{
    // ViewerPage() is never null, so ContentOf finds no viewer content and even x-tvxca tags go to
    // the recorders.
    Parser()->fBase.fContent = nullptr;
    EXPECT_TRUE(Token(TOVA_XXML_TOKEN_START_TAG, "x-tvxca", "action=a"));
    EXPECT_TRUE(Token(TOVA_XXML_TOKEN_END_TAG, "x-tvxca"));
    EXPECT_EQ(gKept, (std::vector<std::string>{"<x-tvxca", "/x-tvxca"}));
    EXPECT_EQ(fContent.fFlag, kCDFContent_Secure);
}

}  // namespace
