// Steps back and forward to pages that came by a redirection, as the answer
// to a form sent by POST, or at a fragment of a page: each comes back as it
// was reached.
#include <string>
#include <vector>

#include "history/history_store_support.h"

namespace {

// Adds a second page server, fSite, beside the inherited one. The inherited Open and Visited build
// their URLs from fServer, so these tests load through OpenAt; Steps and ShownPath ask the browser
// and drop the host, so they serve pages of either server.
class HistoryAnswersTest : public HistoryStoreTest {
protected:
    // A refused jump returns false at once, without waiting for the browser to settle.
    bool Jump(int32_t offset) { return JumpHistory(offset) == 0 && Settle(); }
    // The requests the site read since the last look, as "METHOD path body".
    std::vector<std::string> NewRequests()
    {
        const std::vector<std::string> requests = fSite.Requests();
        std::vector<std::string> lines;
        for (size_t i = fSeen; i < requests.size(); ++i) {
            const std::string& r = requests[i];
            const size_t space = r.find(' ');
            // The blank line ends the headers. A request without a body stops right there, so
            // nothing is appended; a form's gives "POST /sent q=v+w".
            const size_t end = r.find("\r\n\r\n");
            // Cutting at the second space drops the protocol version.
            std::string line = r.substr(0, r.find(' ', space + 1));
            if (end != std::string::npos && end + 4 < r.size())
                line += " " + r.substr(end + 4);
            lines.push_back(line);
        }
        // Moves on even when the caller discards the result, which is how a test skips the
        // requests of its setup.
        fSeen = requests.size();
        return lines;
    }
    bool OpenAt(const std::string& path)
    {
        SetLocation(fSite.URL(path).c_str());
        return Settle();
    }

    // `head` follows the protocol version directly, so it starts with the status and may carry
    // more header lines, as "/moved" does with its Location.
    static std::string Answer(const std::string& head, const std::string& body)
    {
        return "HTTP/1.0 " + head + "\r\nContent-Type: text/html\r\nCache-Control: no-store\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    TovaTestPageServer fSite{{
        {"/a", TallPage("a", 5)},
        {"/b", TallPage("b", 5)},
        {"/moved", Answer("302 Found\r\nLocation: /b", "")},
        {"/form", "<html><body onload=\"document.forms[0].submit()\"><form method=\"post\" action=\"/sent\">"
                  "<input name=\"q\" value=\"v w\"></form></body></html>"},
        {"/sent", TallPage("sent", 5)},
    }};
    size_t fSeen = 0;
};

TEST_F(HistoryAnswersTest, ARedirectedPageIsAStepUnderTheAddressItEndedAt)
{
    ASSERT_TRUE(OpenAt("/a"));
    ASSERT_TRUE(OpenAt("/moved"));
    ASSERT_TRUE(OpenAt("/a"));
    // Three opens make three steps: "/moved" leaves none of its own.
    EXPECT_EQ(Steps(), "2/0: /a /b [/a]");
    (void)NewRequests();
    ASSERT_TRUE(Jump(-1));
    EXPECT_EQ(Steps(), "1/1: /a [/b] /a");
    EXPECT_EQ(ShownPath(), "/b");
    // The step back asks for "/b" directly, without passing through "/moved" again.
    EXPECT_EQ(NewRequests(), (std::vector<std::string>{"GET /b"}));
    ASSERT_TRUE(Jump(1));
    EXPECT_EQ(ShownPath(), "/a");
}

TEST_F(HistoryAnswersTest, TheAnswerToAFormIsAskedAgainWithItsData)
{
    ASSERT_TRUE(OpenAt("/form"));
    // The form submits itself on load, so one open settles on the answer.
    ASSERT_EQ(ShownPath(), "/sent");
    EXPECT_EQ(NewRequests(), (std::vector<std::string>{"GET /form", "POST /sent q=v+w"}));
    ASSERT_TRUE(OpenAt("/a"));
    (void)NewRequests();
    ASSERT_TRUE(Jump(-1));
    EXPECT_EQ(ShownPath(), "/sent");
    EXPECT_EQ(NewRequests(), (std::vector<std::string>{"POST /sent q=v+w"}));
    EXPECT_EQ(Steps(), "1/1: /form [/sent] /a");
}

TEST_F(HistoryAnswersTest, StepsBetweenFragmentsOfAPage)
{
    ASSERT_TRUE(OpenAt("/a"));
    ASSERT_TRUE(OpenAt("/a#line"));
    ASSERT_TRUE(OpenAt("/b"));
    EXPECT_EQ(Steps(), "2/0: /a /a#line [/b]");
    ASSERT_TRUE(Jump(-1));
    EXPECT_EQ(Steps(), "1/1: /a [/a#line] /b");
    ASSERT_TRUE(Jump(-1));
    EXPECT_EQ(Steps(), "0/2: [/a] /a#line /b");
    // From 0/2, one jump of two passes over the fragment's step and ends at 2/0.
    ASSERT_TRUE(Jump(2));
    EXPECT_EQ(Steps(), "2/0: /a /a#line [/b]");
    EXPECT_EQ(ShownPath(), "/b");
}

}  // namespace
