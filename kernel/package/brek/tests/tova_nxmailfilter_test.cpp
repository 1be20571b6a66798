// The HTML-mail filter: the text, title, background and part references of a mail body.
#include <gtest/gtest.h>

#include <string>

#include "package/brek/tova_nxmailfilter.h"
#include "sk3atx_host_test.h"

namespace {

struct Filtered {
    int32_t run = 0;
    std::string text = "(nil)", title = "(none)", background = "(none)";
    std::vector<std::string> cids;
};

Filtered Filter(const std::string& body, bool labels = false)
{
    TNxMailFilter filter;
    Filtered out;
    if (TNxMailFilter_Initialize(&filter) != 1)
        return out;
    if (labels)
        TNxMailFilter_SetLabelImages(&filter);
    EXPECT_EQ(TNxMailFilter_Run(&filter), -2) << "nothing given yet";
    EXPECT_EQ(TNxMailFilter_CIDCount(&filter), -1);
    const char* early = nullptr;
    EXPECT_EQ(TNxMailFilter_GetBackground(&filter, &early), -2);
    EXPECT_EQ(TNxMailFilter_GetTitle(&filter, &early), -1);
    EXPECT_EQ(TNxMailFilter_GetText(&filter), nullptr);
    (void)TNxMailFilter_Put(&filter, body.data(), int32_t(body.size()));
    do
        out.run = TNxMailFilter_Run(&filter);
    while (out.run == -2);
    if (const char* text = TNxMailFilter_GetText(&filter))
        out.text = text;
    const char* text = nullptr;
    if (TNxMailFilter_GetTitle(&filter, &text) == 0)
        out.title = text;
    if (TNxMailFilter_GetBackground(&filter, &text) == 0)
        out.background = text;
    for (int32_t i = 0; i < TNxMailFilter_CIDCount(&filter); ++i)
        out.cids.push_back(TNxMailFilter_NthCID(&filter, i));
    EXPECT_EQ(TNxMailFilter_NthCID(&filter, TNxMailFilter_CIDCount(&filter)), nullptr);
    TNxMailFilter_Finalize(&filter);
    return out;
}

class MailFilterTest : public BrowserTest {};

TEST_F(MailFilterTest, TheBodyGivesItsTextTitleBackgroundAndParts)
{
    const Filtered a = Filter("<html><head><title>First &amp; one</title><title>second</title></head>"
                              "<body background=\"cid:bg\" bgcolor=red><body background=\"other\">"
                              "word   \r\n\t  other<br>line<div>in</div>"
                              "<img src=\"CID:a\"><img src=\"CID:a\"><img src=\"http://x/\"><object data=\"cid:o\">"
                              "<script>hidden()</script>end</body></html>");
    EXPECT_EQ(a.run, 0);
    EXPECT_EQ(a.title, "First & one") << "the second title is dropped";
    EXPECT_EQ(a.text.find("second"), std::string::npos);
    EXPECT_EQ(a.background, "cid:bg") << "the first body's";
    EXPECT_EQ(a.text, "word other\r\nline" "in\r\n" "\r\n\r\n\r\n\r\nend");
    EXPECT_EQ(a.cids, (std::vector<std::string>{"CID:a", "cid:o"})) << "listed once, any case";

    const char nul[] = "<img src=\"cid:a\0x\"><img src=\"cid:a\0y\"><img src=cid:a>";
    const Filtered cut = Filter(std::string(nul, sizeof nul - 1));
    EXPECT_EQ(cut.cids, (std::vector<std::string>{"cid:a"})) << "a reference with a NUL byte is none";

    // An element that keeps its white space keeps its line breaks but the last.
    const struct {
        const char* name;
        const char* body;
        const char* text;
    } spaces[] = {
        {"pre", "a  b<pre>x  y\r\n z<br>\r\n</pre>c<br>d", "a b" "x  y\r\n z" "c\r\nd"},
        {"single break", "<PRE>x\n</PRE><listing>y\r</listing>", "xy"},
        {"inside an element in pre", "<pre><b>x  y</b>\n<br></pre>", "x y"},
        {"unclosed inside pre", "<pre><p>x<br></pre>y  z", "x\r\ny z"},
        {"long names closed", "<pre><abcdefghijk></ABCDEFGHIJK><abcdefghijkl></abcdefghijkl>a  b</pre>", "a  b"},
        {"long names kept apart", "<pre><abcdefghijkl></abcdefghijk>a  b</pre>", "a b"},
    };
    for (const auto& row : spaces)
        EXPECT_EQ(Filter(row.body).text, row.text) << row.name;

    const Filtered labelled = Filter("a<img src=x>b<object>c", true);
    EXPECT_EQ(labelled.text, "a\x89\xe6\x91\x9c" "b\x89\xe6\x91\x9c" "c");
    const Filtered none = Filter("");
    EXPECT_EQ(none.run, 0);
    EXPECT_EQ(none.text, "(nil)");
    EXPECT_EQ(none.title, "(none)");
    EXPECT_EQ(none.background, "(none)");
}

}  // namespace
