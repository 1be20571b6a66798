// The reader's well-formedness against an outside XML parser's, case by case,
// where the reader does not differ on purpose.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include "../tests/sax_trace.h"
#include "../tests/wellformed_cases.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

class SaxCrossCheckTest : public TovaTankTest {};

bool OutsideWellFormed(const char* text)
{
    const int length = int(std::strlen(text));
    if (length == 0)
        return false;  // no document at all
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(text, length);
    if (!ctxt)
        return false;
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlParseDocument(ctxt);
    const bool well_formed = ctxt->wellFormed != 0;
    if (ctxt->myDoc)
        xmlFreeDoc(ctxt->myDoc);
    xmlFreeParserCtxt(ctxt);
    return well_formed;
}

TEST_F(SaxCrossCheckTest, AgreesOnWellFormednessWhereItDoesNotDifferOnPurpose)
{
    int32_t compared = 0;
    for (const WellFormedCase& c : kWellFormedCases) {
        SCOPED_TRACE(c.fName);
        const bool outside = OutsideWellFormed(c.fText);
        const bool ours = SaxParse(c.fText).fResult == TOVA_XMLREADER_DONE;
        if (c.fDiffers) {
            // The difference is what the table says it is.
            EXPECT_NE(ours, outside) << c.fDiffers;
            continue;
        }
        EXPECT_EQ(outside, c.fWellFormed);
        EXPECT_EQ(ours, outside);
        ++compared;
    }
    EXPECT_GT(compared, 50);
}

}  // namespace
