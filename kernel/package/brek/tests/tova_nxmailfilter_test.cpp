// The HTML-mail filter: the text, title, background and part references of a mail body.
#include <gtest/gtest.h>

#include <string>

#include "generation.h"
#include "package/brek/tova_nxmailfilter.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "sk3atx_host_test.h"

namespace {

// What one run of the filter gave. The starting texts stand for results the filter did not
// deliver, so a missing title can be told from an empty one.
struct Filtered {
    int32_t run = 0;
    std::string text = "(nil)", title = "(none)", background = "(none)";
    std::vector<std::string> cids;
};

// Takes a body through the filter's whole life: set-up, options, data, runs until it is done,
// results, release. The results are copied into strings because the filter is finalized before
// they are returned.
Filtered Filter(const std::string& body, bool labels = false, bool pageDialect = false)
{
    TNxMailFilter filter;
    Filtered out;
    // Set-up answers 1 on success, unlike the calls below that answer 0.
    if ((pageDialect ? TNxMailFilter_InitializeEx(&filter) : TNxMailFilter_Initialize(&filter)) != 1) {
        ADD_FAILURE() << "the filter was not set up";
        return out;
    }
    // The option is set before the first data, so it holds for the whole body.
    if (labels)
        TNxMailFilter_SetLabelImages(&filter);
    // Before any data, a run and the background answer -2, while the title and the part count
    // answer -1 and the text is null.
    EXPECT_EQ(TNxMailFilter_Run(&filter), -2) << "nothing given yet";
    EXPECT_EQ(TNxMailFilter_CIDCount(&filter), -1);
    const char* early = nullptr;
    EXPECT_EQ(TNxMailFilter_GetBackground(&filter, &early), -2);
    EXPECT_EQ(TNxMailFilter_GetTitle(&filter, &early), -1);
    EXPECT_EQ(TNxMailFilter_GetText(&filter), nullptr);
    (void)TNxMailFilter_Put(&filter, body.data(), int32_t(body.size()));
    // -2 asks for another run, so the loop goes on until a different result comes. The body is
    // given only once, above.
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
    // The index equal to the count is one past the last reference and must give null.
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
    // A run of white space becomes one blank. The br gives one line break, the div gives one at
    // its end and none at its start. The four breaks before end come from the three images and the
    // object; the script adds nothing.
    EXPECT_EQ(a.text, "word other\r\nline" "in\r\n" "\r\n\r\n\r\n\r\nend");
    // The http image is not listed because only references with the cid scheme count as parts.
    EXPECT_EQ(a.cids, (std::vector<std::string>{"CID:a", "cid:o"})) << "listed once, any case";

    const char nul[] = "<img src=\"cid:a\0x\"><img src=\"cid:a\0y\"><img src=cid:a>";
    // The length is given explicitly because the text holds NUL bytes that would otherwise end it;
    // the 1 taken off is the closing NUL of the literal.
    const Filtered cut = Filter(std::string(nul, sizeof nul - 1));
    EXPECT_EQ(cut.cids, (std::vector<std::string>{"cid:a"})) << "a reference with a NUL byte is none";

    // An element that keeps its white space keeps its line breaks but one
    // right before an end tag.
    const struct {
        const char* name;
        const char* body;
        const char* text;
    } spaces[] = {
        {"pre", "a  b<pre>x  y\r\n z<br>\r\n</pre>c<br>d", "a b" "x  y\r\n z" "c\r\nd"},
        {"single break", "<PRE>x\n</PRE><listing>y\r</listing>", "xy"},
        {"text after the last one closed", "<pre>x</pre>a  b", "xa b"},
        {"inside an element in pre", "<pre><b>x  y</b>\n<br></pre>", "x y\n"},
        {"a break before a start tag", "<pre>a\r\n<b>b</b></pre>", "a\r\nb"},
        {"a break before a reference", "<pre>a\n&amp;\n</pre>", "a\n&"},
        {"a break at the end of the data", "<pre>a\r\n", "a\r\n"},
        {"a break before an end tag cut short", "<xmp>a\n</xm", "a\n</xm"},
        {"a break before a raw element's end", "<xmp>a<b>\n</xmp>", "a<b>"},
        {"unclosed inside pre", "<pre><p>x<br></pre>y  z", "x\r\ny z"},
        {"long names closed", "<pre><abcdefghijk></ABCDEFGHIJK><abcdefghijkl></abcdefghijkl>a  b</pre>", "a  b"},
        {"long names kept apart", "<pre><abcdefghijkl></abcdefghijk>a  b</pre>", "a b"},
    };
    // The innermost open element decides. Directly inside pre, blanks are kept and a br writes
    // nothing; inside a child such as b or p, blanks collapse and a br gives its break again.
    // Closing the child returns to the rules of pre, and closing pre closes a p left open in it.
    // An end tag whose name differs from the open one by a single letter, even the twelfth, does
    // not close it.
    for (const auto& row : spaces)
        EXPECT_EQ(Filter(row.body).text, row.text) << row.name;

    const Filtered labelled = Filter("a<img src=x>b<object>c", true);
    // The label bytes stand where an image or an object otherwise gives a line break.
    EXPECT_EQ(labelled.text, "a\x89\xe6\x91\x9c" "b\x89\xe6\x91\x9c" "c");
    const Filtered none = Filter("");
    EXPECT_EQ(none.run, 0);
    EXPECT_EQ(none.text, "(nil)");
    EXPECT_EQ(none.title, "(none)");
    EXPECT_EQ(none.background, "(none)");
}

TEST_F(MailFilterTest, BothDialectsFilterAlike)
{
    const std::string body = "<title>T</title><body background=b><p>x<img src=cid:1><object data=cid:2></p><div>y</div>";
    const Filtered mail = Filter(body), page = Filter(body, false, true);
    // The image, the object and the end of the div give one break each; the paragraph gives none.
    EXPECT_EQ(mail.text, "x\r\n\r\ny\r\n");
    EXPECT_EQ(page.text, mail.text);
    EXPECT_EQ(page.title, "T");
    EXPECT_EQ(page.background, "b");
    EXPECT_EQ(page.cids, (std::vector<std::string>{"cid:1", "cid:2"}));

    // Each variant names elements through its own entry of the registry.
    TNxMailFilter filter;
    ASSERT_EQ(TNxMailFilter_InitializeEx(&filter), 1);
    ASSERT_NE(filter.fEntry, nullptr);
    EXPECT_EQ(filter.fEntry->fKey, kNxMailFilter_PageDialect);
    // The same record is set up again for the other dialect, so it has to be finalized in between.
    TNxMailFilter_Finalize(&filter);
    ASSERT_EQ(TNxMailFilter_Initialize(&filter), 1);
    EXPECT_EQ(filter.fEntry->fKey, kNxMailFilter_MailDialect);

    // The record of the last start tag: its token first, its attributes marked consumed.
    const std::string tags = "<p class=a><IMG src=x>";
    (void)TNxMailFilter_Put(&filter, tags.data(), int32_t(tags.size()));
    // Runs to the end of the data, so that the record read below is that of the last start tag,
    // the image, and no longer that of the paragraph.
    while (TNxMailFilter_Run(&filter) == -2) {
    }
    EXPECT_EQ(filter.fCurrent.fToken, TOVA_HTML_TAG_IMG);
    // The name is kept in lower case although the tag was written in capitals.
    EXPECT_EQ(std::string(filter.fCurrent.fName), "img");
    for (int32_t i = 0; i < kNxMailFilter_AttrFlagWords; ++i)
        EXPECT_EQ(filter.fCurrent.fAttrFlags[i], i < 3 ? 0x12u : i == 5 ? 0x1Au : 0u) << "word " << i;
    TNxMailFilter_Finalize(&filter);
}

TEST_F(MailFilterTest, HostileMarkupLeavesNothingOfItsOwn)
{
    const std::string longName(400, 'q');
    // Every div's end gives its line break, past the depth the filter follows too.
    std::string nested, nestedText = "x";
    for (int i = 0; i < 40; ++i) {
        nested = "<div>" + nested + "</div>";
        nestedText += "\r\n";
    }
    // An opening div tag is five characters long, so position 200 lies right behind the fortieth
    // one and before the first end tag.
    nested.insert(40 * 5, "x");
    // Long enough to show that a reference is not shortened: all 5004 characters of it are
    // expected in the list.
    const std::string hugeValue(5000, 'v');
    const struct {
        const char* name;
        std::string body;
        std::string text, title;
        std::vector<std::string> cids;
    } rows[] = {
        {"a comment hides its tags", "<!-- <img src=\"cid:c\"><title>t</title> -->a", "a", "(none)", {}},
        {"a script's markup is no markup", "<script>w('<img src=\"cid:s\"><title>t</title>')</script>a", "a", "(none)", {}},
        {"a style's markup is no markup", "<style><title>t</title>p{}</style>a", "a", "(none)", {}},
        {"an end tag never opened", "</title></pre></div>a", "\r\na", "(none)", {}},
        // A title's content is text to its end tag, tags included.
        {"a title inside a title", "<title>a<title>b</title>c</title>d", "cd", "a<title>b", {}},
        {"a title left open", "<title>a<img src=cid:t>", "(nil)", "a<img src=cid:t>", {}},
        {"a tag cut at the end", "a<img src=\"cid:u", "a<img src=\"cid:u", "(none)", {}},
        {"nesting deeper than followed", nested, nestedText, "(none)", {}},
        {"a name longer than the record", "<pre><" + longName + "></" + longName + ">a  b</pre>", "a  b", "(none)", {}},
        {"a huge reference", "<img src=\"cid:" + hugeValue + "\">", "\r\n", "(none)", {"cid:" + hugeValue}},
    };
    // A title ends at the first end tag of its kind, so the inner title tag is part of its text
    // and cd is left for the body. A title never closed takes the rest of the data and leaves no
    // text. A tag cut off by the end of the data is written out as text. The end of a div gives
    // its line break even when no div was open. None of this makes the run fail.
    for (const auto& row : rows) {
        const Filtered out = Filter(row.body);
        EXPECT_EQ(out.run, 0) << row.name;
        EXPECT_EQ(out.text, row.text) << row.name;
        EXPECT_EQ(out.title, row.title) << row.name;
        EXPECT_EQ(out.cids, row.cids) << row.name;
    }
}

// The mail handsets of the BREK08-2nd build: Shift_JIS references and the
// shorter link comparison; the master keeps its own.
const TKernelGeneration kShiftJISMail = {.fVersionId = 171, .fMailFilterShiftJISRefs = true};

TEST_F(MailFilterTest, DecimalReferencesAboveOneByteAreShiftJISCodesInThatBuild)
{
    const struct {
        const char* body;
        std::string master, shiftJIS;
    } rows[] = {
        {"a&#33440;b", "a&#33440;b", "a\x82\xA0" "b"},
        {"&#63921;&#63996;&#63871;", "&#63921;&#63996;&#63871;", "\x81\x40\x81\x40\x81\x40"},
        {"&#63920;&#63997;", "&#63920;&#63997;", "\xF9\xB0\xF9\xFD"},
        // 256 is the code 01 00, control bytes the text keeps as one blank.
        {"a&#256;b", "a&#256;b", "a b"},
        {"&#x82A0;", "&#x82A0;", "&#x82A0;"},
        {"&#255;&#65;", "&#255;A", "&#255;A"},
        {"&#65535;", "&#65535;", "\xFF\xFF"},
        {"&#65536;&#99999999999;", "&#65536;&#99999999999;", "&#65536;&#99999999999;"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Filter(row.body).text, row.master) << row.body;
        // From here to the end of the block the other build is in force, so the master's result
        // has to be taken before it. 33440 is 0x82A0 and is written as the bytes 82 A0. 63871,
        // 63921 and 63996 (F97F, F9B1, F9FC) become the wide blank 81 40, while the neighbours
        // F9B0 and F9FD are written as they are. The conversion covers 256 to 65535 in decimal;
        // hexadecimal references and larger numbers stay text.
        TKernelGenerationStandIn standIn(kShiftJISMail);
        EXPECT_EQ(Filter(row.body).text, row.shiftJIS) << row.body;
    }
}

TEST_F(MailFilterTest, MailLinksCompareCutAndWithoutTheirFragmentInThatBuild)
{
    // 9 characters and 251 more make 260, the length at which that build cuts both links before
    // comparing. The two characters added behind it therefore make no difference there, while 259
    // against 260 characters still differ.
    const std::string link260 = "http://a/" + std::string(251, 'x');
    const struct {
        std::string stored, text;
        int32_t master, shiftJIS;
    } rows[] = {
        {"http://a/p", "HTTP://A:80/p", 1, 1},
        {"http://a/p#x", "http://a/p#y", 0, 1},
        {"http://a/p?q", "http://a/p?r", 0, 0},
        {"http://a/~u", "http://a/%7Eu", 1, 0},
        {link260, link260 + "yz", 0, 1},
        {link260.substr(0, 259), link260, 0, 0},
        {"http://a/", "", 0, 0},
        {"", "", 1, 1},
    };
    // The master tells fragments apart and takes %7E for a tilde; the other build does the reverse
    // on both counts. Both ignore the case of scheme and host and the default port, and both
    // compare the query. An empty link equals only another empty one in these rows.
    for (const auto& row : rows) {
        TURLString stored = FixedString_NewSS(row.stored.data(), int32_t(row.stored.size()));
        // An empty link must give a real string as well, since the last row compares empty with
        // empty.
        ASSERT_TRUE(stored);
        const int32_t length = int32_t(row.text.size());
        EXPECT_EQ(TNxMailFilter_IsSameURL(stored, row.text.data(), length), row.master) << row.text;
        {
            TKernelGenerationStandIn standIn(kShiftJISMail);
            EXPECT_EQ(TNxMailFilter_IsSameURL(stored, row.text.data(), length), row.shiftJIS) << row.text;
        }
        // Gives up the one reference taken when the string was made.
        TFixedString_AddRefCount(stored, -1);
    }
}

}  // namespace
