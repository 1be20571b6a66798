// The reader's well-formedness of each case, whole and byte by byte.
#include <gtest/gtest.h>

#include "sax_trace.h"
#include "tova/libtova/testing/tova_testing.h"
#include "wellformed_cases.h"

namespace {

// Parses each case twice, whole and one byte at a time: the result must agree with the case's
// flag, and both traces must give the same events, line and column.
class SaxWellFormedTest : public TovaTankTest {};

TEST_F(SaxWellFormedTest, TellsWellFormedDocumentsFromTheOthers)
{
    for (const WellFormedCase& c : kWellFormedCases) {
        SCOPED_TRACE(c.fName);
        const SaxTrace whole = SaxParse(c.fText);
        EXPECT_EQ(whole.fResult == TOVA_XMLREADER_DONE, c.fWellFormed) << whole.fEvents;
        // Not being done is too little here: a refused document has to end in the fatal result.
        if (!c.fWellFormed) {
            EXPECT_EQ(whole.fResult, TOVA_XMLREADER_FATAL);
        }
        const SaxTrace bytes = SaxParse(c.fText, 1);
        EXPECT_EQ(bytes.fEvents, whole.fEvents);
        EXPECT_EQ(bytes.fLine, whole.fLine);
        EXPECT_EQ(bytes.fColumn, whole.fColumn);
    }
}

}  // namespace
