// The HTML-mail filter: what of a mail's HTML reaches the plain text, which
// "cid:" references it collects, and that nothing is held when memory runs out.
#include "package/brek2/package/tova_nxmailfilter.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {
namespace {

// Runs the filter through its whole life: initialize, feed one body, step until the result is no
// longer TOVA_E_WOULDBLOCK, take the text, read the cid list, finalize. The static helper does
// this for most tests and turns a failure into the string "(failed)", so a case compares one
// value. The tests on feeding errors and on stepping call the filter directly, because they look
// at the results between those calls.
class NxMailFilterTest : public Tova2MemoryTest {
protected:
    // The text of a filtered body and its cid list; "(failed)" on failure.
    static std::string Filter(const std::string& html, uint32_t flags, std::vector<std::string>* out_cids = nullptr)
    {
        TNxMailFilter filter{};
        EXPECT_EQ(TNxMailFilter_Initialize(&filter), 1);
        filter.fFlags = flags;
        EXPECT_EQ(TNxMailFilter_Feed(&filter, html.data(), int32_t(html.size())), 1);
        int32_t result = TOVA_E_WOULDBLOCK;
        // The cap turns a filter that never finishes into a failed comparison instead of a hanging
        // test: the result is then still TOVA_E_WOULDBLOCK and the text stays "(failed)".
        for (int steps = 0; result == TOVA_E_WOULDBLOCK && steps < 10000; ++steps)
            result = TNxMailFilter_Step(&filter);
        std::string text = "(failed)";
        const TString copy = TNxMailFilter_Text(&filter);
        if (result == 0 && copy) {
            text.assign(static_cast<const char*>(tova2::tova_std_vhandle_lock(copy)),
                        size_t(TString_Length(copy)));
            tova2::tova_std_vhandle_unlock(copy);
        }
        // The caller owns the text it was given, so it is freed after a failed run too, when its
        // bytes were not read.
        if (copy)
            tova2::tova_std_vhandle_free(copy);
        if (out_cids) {
            out_cids->clear();
            // The list is reached through the filter, so its URLs are copied into strings before
            // the filter is finalized.
            for (const TNxMailCid* cid = filter.fCidList; cid; cid = cid->fNext) {
                out_cids->emplace_back(static_cast<const char*>(tova2::tova_std_vhandle_lock(cid->fURL)),
                                       size_t(cid->fLength));
                tova2::tova_std_vhandle_unlock(cid->fURL);
            }
        }
        TNxMailFilter_Finalize(&filter);
        return text;
    }
};

TEST_F(NxMailFilterTest, ElementsBreakLinesMarkImagesAndDropTitlesAndScripts)
{
    const std::string marker(kTova_NxMailImageMarker, 4);
    struct Case {
        const char* name;
        const char* html;
        uint32_t flags;
        std::string text;
    } cases[] = {
        {"two br at a line start add one break", "a<br><br>b", 0, "a\r\nb"},
        {"hr breaks, in capitals too", "a<HR>b<hr/>c", 0, "a\r\nb\r\nc"},
        {"a title is dropped", "<title>x</title>y", 0, "y"},
        {"nothing inside a title", "<title>x<br>z</title>y", 0, "y"},
        {"div and marquee end their line", "<div>a</div><marquee>b</marquee>c</div>", 0, "a\r\nb\r\nc\r\n"},
        {"an image breaks the line", "a<img src=x.gif>b", 0, "a\r\nb"},
        {"or is the marker", "a<img src=x.gif>b<img>", TOVA_NXMAILFILTER_IMAGE_MARKER, "a" + marker + "b" + marker},
        {"white space runs are one blank, none at a line start", "  a \r\n  b<br>  c", 0, "a b\r\nc"},
        {"other elements give nothing", "<p>a<b>b</b></p><table><tr><td>c</td></tr></table>", 0, "abc"},
        {"references are expanded", "a&amp;b&lt;c&#65;", 0, "a&b<cA"},
        {"script and style texts are dropped", "a<script>document.write('x<br>')</script>b<style>p{}</style>c", 0,
         "abc"},
        {"an empty body", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Filter(c.html, c.flags), c.text);
    }
}

TEST_F(NxMailFilterTest, CidSourcesOfImagesAreCollectedOnce)
{
    std::vector<std::string> cids;
    // Of these sources "cid:a@x" comes twice and is kept once, and CID:B is found unquoted and
    // keeps its capitals. The alt text, the http source, the link and the image inside the title
    // add nothing.
    Filter("<img src=\"cid:a@x\"><img src='cid:a@x'><IMG SRC=CID:B><img alt=cid:c src=http://host/i.gif>"
           "<a href=cid:d>d</a><title><img src=cid:t></title><img src=\"cid:e\" width=1>",
           0, &cids);
    EXPECT_EQ(cids, (std::vector<std::string>{"cid:a@x", "CID:B", "cid:e"}));
}

TEST_F(NxMailFilterTest, AFilterNotFedOrFedTwiceFails)
{
    TNxMailFilter filter{};
    ASSERT_EQ(TNxMailFilter_Initialize(&filter), 1);
    EXPECT_EQ(TNxMailFilter_Step(&filter), -1);
    EXPECT_FALSE(TNxMailFilter_Text(&filter));
    ASSERT_EQ(TNxMailFilter_Feed(&filter, "a", 1), 1);
    // The second feed still returns 1; the mistake only shows in the next step, which gives -1.
    EXPECT_EQ(TNxMailFilter_Feed(&filter, "b", 1), 1);
    EXPECT_EQ(TNxMailFilter_Step(&filter), -1);
    TNxMailFilter_Finalize(&filter);
}

TEST_F(NxMailFilterTest, ALongBodyTakesSeveralSteps)
{
    std::string html;
    for (int i = 0; i < 2000; ++i)
        html += "<div>line</div>";
    TNxMailFilter filter{};
    ASSERT_EQ(TNxMailFilter_Initialize(&filter), 1);
    TNxMailFilter_Feed(&filter, html.data(), int32_t(html.size()));
    // Counting starts at 1 for the final step, the one that ends the loop, so a count above 2
    // means at least two steps returned TOVA_E_WOULDBLOCK.
    int steps = 1;
    while (TNxMailFilter_Step(&filter) == TOVA_E_WOULDBLOCK)
        ++steps;
    EXPECT_GT(steps, 2);
    // Stepping a finished filter again is allowed and repeats the 0.
    EXPECT_EQ(TNxMailFilter_Step(&filter), 0);
    // Each div gives "line" and a line end, 4 + 2 = 6 bytes, so 2000 of them give 12000.
    EXPECT_EQ(filter.fTextLength, 2000 * 6);
    TNxMailFilter_Finalize(&filter);
}

TEST_F(NxMailFilterTest, FilteringWithoutMemoryLeavesNothingHeld)
{
    // Two different cids let an allocation fail while one is already in the list. Filter expects
    // Initialize and Feed to return 1 here as well, so lack of memory has to show in a step or in
    // a missing text.
    Tova2FailEachAllocation(
        [&] { return Filter("a<br>b<img src=cid:one><img src=cid:two>c", 0) != "(failed)"; }, [] {});
}

}  // namespace
}  // namespace tova2
