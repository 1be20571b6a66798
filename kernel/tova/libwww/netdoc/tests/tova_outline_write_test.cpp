// The outline's HTML writer: tags and texts between two items, as each writer flag asks.
#include <cstring>

#include "tova/libwww/netdoc/tests/tova_outline_fixture.h"
#include "tova/libwww/netdoc/tova_outline_write.h"

namespace {

class OutlineWriteTest : public OutlineFixture {
protected:
    std::string Write(tova_pix first, tova_pix last, uint32_t flags)
    {
        TString out = tova_vhandle_nil;
        EXPECT_EQ(TPageOutline_WriteHTML(&outline, first, last, flags, &out), TOVA_E_OK);
        if (!out)
            return "(none)";
        const std::string text = StringOf(out);
        tova_std_vhandle_free(out);
        return text;
    }
};

TEST_F(OutlineWriteTest, EachFlagShapesWhatIsWrittenBetweenTheItems)
{
    // <div><p>a&lt;b<!--c--><![CDATA[d<e]]></p><br><p>z</p></div>
    const tova_pix div = Element(root, "div");
    const tova_pix p = Element(div, "p");
    const tova_pix text = TPageOutline_AddText(&outline, p, "a<b", 3, 1, 0);
    TPageOutline_AddComment(&outline, p, "c", 1, 0);
    TPageOutline_AddCDATA(&outline, p, "d<e", 3, 0, 0);
    Element(div, "br");
    const tova_pix last = TPageOutline_AddText(&outline, Element(div, "p"), "z", 1, 1, 0);
    struct Row {
        const char* fName;
        tova_pix fFirst;
        tova_pix fLast;
        uint32_t fFlags;
        const char* fWritten;
    };
    const Row rows[] = {
        {"one element, outer", p, tova_pix_nil, TOVA_OUTLINEWRITE_OUTER, "<p>a&lt;b<!--c--><![CDATA[d<e]]></p>"},
        {"its content only", p, tova_pix_nil, 0, "a&lt;b<!--c--><![CDATA[d<e]]>"},
        {"text only", div, tova_pix_nil, TOVA_OUTLINEWRITE_TEXTONLY, "a&lt;b<![CDATA[d<e]]>z"},
        {"raw text, bare CDATA", p, tova_pix_nil, TOVA_OUTLINEWRITE_RAWTEXT | TOVA_OUTLINEWRITE_BARECDATA,
         "a<b<!--c-->d<e"},
        {"across elements", text, last, TOVA_OUTLINEWRITE_OUTER, "a&lt;b<!--c--><![CDATA[d<e]]></p><br><p>z"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(Write(row.fFirst, row.fLast, row.fFlags), row.fWritten);
    }
    TovaFailEachAllocation(
        [&] {
            TString out = tova_vhandle_nil;
            const int32_t result = TPageOutline_WriteHTML(&outline, div, tova_pix_nil, TOVA_OUTLINEWRITE_OUTER, &out);
            if (out)
                tova_std_vhandle_free(out);
            EXPECT_TRUE(result == TOVA_E_OK || (result == TOVA_E_NOMEM && !out));
            return result == TOVA_E_OK;
        },
        [] {});
}

// A value is written so that a reader ends it where it ends: its own quote
// marks never close it early.
TEST_F(OutlineWriteTest, AttributeValuesKeepTheirQuoteMarksInside)
{
    struct Row {
        const char* fValue;
        const char* fWritten;
    };
    const Row rows[] = {
        {"", "<p a=\"\">"},
        {"plain <&>", "<p a=\"plain <&>\">"},
        {"say \"hi\"", "<p a='say \"hi\"'>"},
        {"it's", "<p a=\"it's\">"},
        {"x\" b' onload='y", "<p a=\"x&quot; b' onload='y\">"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fValue);
        const tova_pix p = Element(root, "p");
        ASSERT_TRUE(TPageOutline_AddAttribute(&outline, p, TPageOutline_AttrListPix(&outline, p), nullptr, 0, nullptr,
                                              0, &Name("a"), row.fValue, int32_t(std::strlen(row.fValue)), 0));
        EXPECT_EQ(Write(p, tova_pix_nil, TOVA_OUTLINEWRITE_OUTER), std::string(row.fWritten) + "</p>");
    }
}

}  // namespace
