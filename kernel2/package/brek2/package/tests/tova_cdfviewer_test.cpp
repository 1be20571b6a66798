// The card-page viewer's x-tvxca rules: pages given as tag sequences to the
// parser's handlers, with the standard handlers recorded in place of the
// document's tree.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "package/brek2/package/tova_cdfviewer.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

std::string Text(TString string)
{
    if (!string)
        return "(none)";
    std::string s(static_cast<const char*>(tova2::tova_std_vhandle_lock(string)), size_t(TString_Length(string)));
    tova2::tova_std_vhandle_unlock(string);
    return s;
}

struct Passed {
    std::vector<std::string> fTokens;
    int32_t fAnswer = 0;
};
Passed* gPassed = nullptr;

int32_t RecordBase(TTextHTMLParser*, const TXXMLToken* token)
{
    const char* kinds[] = {"start ", "end ", "", "text "};
    gPassed->fTokens.push_back(kinds[token->fKind] + std::string(token->fName.s, size_t(token->fName.len)));
    return gPassed->fAnswer;
}

// The page's content stands for a card-page viewer content by the address
// its state is registered under.
class CDFViewerTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gPassed = &fPassed;
        TCDFViewerState_Register(&fState, &fOwner);
        TCDFViewer_InitParserClass(&fParserClass);
        fParserClass.fBaseText = fParserClass.fBaseStart = fParserClass.fBaseEnd = RecordBase;
        fContent.fMultiContent = reinterpret_cast<TMultiContent*>(&fOwner);
        fParser.fClass = &fParserClass.fBase;
        fParser.fContent = &fContent;
    }
    void TearDown() override
    {
        TCDFViewerContent_ClearXtvxca(&fState.fXtvxcaInfo, tova_false);
        TCDFViewerState_Unregister(&fState);
        gPassed = nullptr;
        Tova2MemoryTest::TearDown();
    }
    // One token to the class's handler of its kind; its answer.
    int32_t Feed(int32_t kind, const std::string& name, const std::string& data = "")
    {
        TXXMLToken token{};
        token.fKind = kind;
        token.fName = {name.data(), int32_t(name.size())};
        token.fData = {data.data(), int32_t(data.size())};
        return fParserClass.fBase.fHandlers[kind + 1](&fParser, &token);
    }
    // A page as "<tag attributes>", "</tag>" and text; the answers joined.
    std::string Run(const std::string& page)
    {
        std::string answers;
        for (size_t at = 0; at < page.size();) {
            int32_t answer;
            if (page[at] == '<') {
                const size_t close = page.find('>', at);
                std::string tag = page.substr(at + 1, close - at - 1);
                const bool end = tag[0] == '/';
                if (end)
                    tag.erase(0, 1);
                const size_t blank = tag.find(' ');
                const std::string name = tag.substr(0, blank);
                const std::string data = blank == std::string::npos ? "" : tag.substr(blank);
                answer = Feed(end ? TOVA_XXML_TOKEN_END_TAG : TOVA_XXML_TOKEN_START_TAG, name, data);
                at = close + 1;
            } else {
                const size_t next = page.find('<', at);
                answer = Feed(TOVA_XXML_TOKEN_TEXT, page.substr(at, next - at));
                at = next == std::string::npos ? page.size() : next;
            }
            answers += std::to_string(answer);
        }
        return answers;
    }
    std::string Passed() const
    {
        std::string all;
        for (const std::string& t : fPassed.fTokens)
            all += (all.empty() ? "" : "|") + t;
        return all;
    }

    struct Passed fPassed;
    int32_t fOwner = 0;
    TCDFViewerState fState{};
    TCDFViewerState* fViewer = &fState;
    TCDFParserClass fParserClass;
    TContent fContent{};
    TTextHTMLParser fParser{};
};

struct Placement {
    const char* fName;
    bool fAllowed;
    std::string fPage;
    int32_t fResult;
    std::string fAnswers;  // one digit per token
};

TEST_F(CDFViewerTest, ThePlacementOfTheElementGivesItsResultCode)
{
    const std::string s71(71, 'a'), s72(72, 'a');
    const Placement cases[] = {
        {"a well-placed element", true, "<p><x-tvxca action=https://ca/post>sign</x-tvxca></p>", 0, "00000"},
        {"content not allowing it", false, "<x-tvxca action=a>sign", -1, "40"},
        {"its end after a refused start", false, "<x-tvxca action=a></x-tvxca>", 6, "44"},
        {"a second element", true, "<x-tvxca action=a></x-tvxca><x-tvxca action=b>", 1, "004"},
        {"another attribute", true, "<x-tvxca action=a id=b>", 6, "4"},
        {"a second action", true, "<x-tvxca action=a action=b>", 6, "4"},
        {"a session id of 71 bytes", true, "<x-tvxca action='u;jsessionid=" + s71 + "'></x-tvxca>", 0, "00"},
        {"a session id of 72 bytes", true, "<x-tvxca action='u;jsessionid=" + s72 + "'>", -1, "4"},
        {"a parameter other than the session id", true, "<x-tvxca action='u;sid=1'>", -1, "4"},
        {"a form after it", true, "<x-tvxca action=a></x-tvxca><form>", 2, "004"},
        {"a form before it", true, "<form></form><x-tvxca action=a>", 2, "004"},
        {"an element inside it", true, "<x-tvxca action=a><b>", 6, "04"},
        {"an element end inside it", true, "<x-tvxca action=a></b>", 6, "04"},
        {"an element end inside it without an action", true, "<x-tvxca></b>", -1, "04"},
        {"an end without its start", true, "</x-tvxca>", 6, "4"},
        {"an element without an action", true, "<x-tvxca></x-tvxca>", -1, "04"},
        {"the name in capitals", true, "<X-TVXCA ACTION=a></X-Tvxca><FORM>", 2, "004"},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(c.fName);
        fViewer->fFlags = c.fAllowed ? uint32_t(TOVA_CDF_FLAG_XTVXCA_ALLOWED) : 0u;
        fViewer->fResult = 0;
        TCDFViewerContent_ClearXtvxca(&fViewer->fXtvxcaInfo, tova_false);
        EXPECT_EQ(Run(c.fPage), c.fAnswers);
        EXPECT_EQ(fViewer->fResult, c.fResult);
    }
}

TEST_F(CDFViewerTest, TheActionAndTheTrimmedMethodTextAreKeptWithThePage)
{
    fViewer->fFlags = TOVA_CDF_FLAG_XTVXCA_ALLOWED;
    EXPECT_EQ(Run("<x-tvxca action=\"https://ca/p;jsessionid=42\">  \r\n  </x-tvxca>"), "000");
    EXPECT_EQ(fViewer->fXtvxcaInfo.fPKIMethods, tova_vhandle_nil);  // a blank text is no method list
    fViewer->fFlags = TOVA_CDF_FLAG_XTVXCA_ALLOWED;
    EXPECT_EQ(Run("<x-tvxca action=b> first </x-tvxca>"), "000");
    EXPECT_EQ(Text(fViewer->fXtvxcaInfo.fAction), "b");
    EXPECT_EQ(Text(fViewer->fXtvxcaInfo.fPKIMethods), "first");
    fViewer->fFlags = TOVA_CDF_FLAG_XTVXCA_ALLOWED | TOVA_CDF_FLAG_IN_XTVXCA;
    EXPECT_EQ(Run(" second\t"), "0");
    EXPECT_EQ(Text(fViewer->fXtvxcaInfo.fPKIMethods), "second");
    // Nothing of the element reached the document.
    EXPECT_EQ(Passed(), "");
    EXPECT_EQ(fViewer->fResult, 0);
}

TEST_F(CDFViewerTest, EverythingElseGoesToTheStandardHandlersWithTheirAnswersRecorded)
{
    fViewer->fFlags = TOVA_CDF_FLAG_XTVXCA_ALLOWED;
    EXPECT_EQ(Run("<p>hi</p><form>"), "0000");
    EXPECT_EQ(Passed(), "start p|text hi|end p|start form");
    EXPECT_EQ(fViewer->fFlags & TOVA_CDF_FLAG_FORM_SEEN, TOVA_CDF_FLAG_FORM_SEEN);
    struct {
        int32_t fBaseAnswer;
        int32_t fResult;
    } const answers[] = {{0, 0}, {2, 0}, {3, -6}, {1, -1}};
    for (const auto& a : answers) {
        fViewer->fResult = 0;
        fPassed.fAnswer = a.fBaseAnswer;
        EXPECT_EQ(Run("<b>"), std::to_string(a.fBaseAnswer));
        EXPECT_EQ(fViewer->fResult, a.fResult);
    }
}

TEST_F(CDFViewerTest, APageOutsideACardPageContentIsOnlyKeptFromTheElement)
{
    fContent.fMultiContent = nullptr;
    EXPECT_EQ(Run("<x-tvxca action=a>m</x-tvxca><p>"), "4040");
    EXPECT_EQ(Passed(), "text m|start p");
    EXPECT_EQ(TCDFViewerContent_StateOf(fContent.fMultiContent), nullptr);
}

TEST_F(CDFViewerTest, RunningOutOfMemoryKeepingAValueAnswersThreeAndRecordsIt)
{
    const struct {
        const char* fPage;
        uint32_t fFlags;
    } cases[] = {{"<x-tvxca action=a>", TOVA_CDF_FLAG_XTVXCA_ALLOWED},
                 {"methods", TOVA_CDF_FLAG_XTVXCA_ALLOWED | TOVA_CDF_FLAG_IN_XTVXCA}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fPage);
        fViewer->fFlags = c.fFlags;
        fViewer->fResult = 0;
        TovaFailAllocationAt(1);
        EXPECT_EQ(Run(c.fPage), "3");
        EXPECT_TRUE(TovaAllocationFailureDelivered());
        TovaFailAllocationAt(0);
        EXPECT_EQ(fViewer->fResult, -6);
        EXPECT_EQ(fViewer->fXtvxcaInfo.fAction, tova_vhandle_nil);
        EXPECT_EQ(fViewer->fXtvxcaInfo.fPKIMethods, tova_vhandle_nil);
    }
}

}  // namespace
