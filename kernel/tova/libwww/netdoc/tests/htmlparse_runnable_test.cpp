// Whether a script element holds a script the engine runs: its type, else its language.
#include "htmlparse_support.h"
#include "tova/libwww/netdoc/tova_xml_names.h"

namespace {

// Parses a page with one empty script element for each row of attributes, takes that element as
// the body's first child and compares what TPageOutline_IsRunnableScript answers with the row. An
// empty type falls through to the language, while a type that is filled in outweighs it.
class RunnableScriptTest : public HTMLParseTest {};

TEST_F(RunnableScriptTest, TheTypeThenTheLanguageDecide)
{
    const struct {
        const char* fAttributes;
        bool fRunnable;
    } cases[] = {
        {"", true},
        {" type='text/javascript'", true},
        {" type='application/x-javascript'", true},
        {" type='text/vbscript'", false},
        {" type='' language='vbscript'", false},
        {" type='' language='JavaScript1.2'", true},
        {" language='basic'", false},
        {" type='text/javascript' language='basic'", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fAttributes);
        Parse(std::string("<body><script") + c.fAttributes + "></script></body>");
        TPageOutline* outline = &fPage.Doc()->fOutline;
        const tova_pix body = TPageOutline_BodyElement(outline);
        ASSERT_NE(body, tova_pix_nil);
        const tova_pix script = TTree_FirstChild(&outline->fTree, body);
        ASSERT_EQ(TPageOutline_HTMLToken(outline, script), TOVA_HTML_TAG_SCRIPT);
        // The answer is compared with zero first, so any nonzero value counts as runnable.
        EXPECT_EQ(TPageOutline_IsRunnableScript(outline, script) != 0, c.fRunnable);
    }
}

}  // namespace
