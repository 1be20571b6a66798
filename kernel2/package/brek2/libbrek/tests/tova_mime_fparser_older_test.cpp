// The operator MIME reader of the first BREK05 handsets: header values cut
// at their first ';', quoted parameter values that go on over a line break,
// lines ended by CR LF read as they come, and a finished reader refusing
// another step, all without debug output.
#include <string>

#include "package/brek2/libbrek/tova_mime_fparser.h"
#include "package/tova/package/mime/tests/mime2_test_class.h"
#include "package/tova/package/mime/tests/mime2_test_dump.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {
namespace {

// Runs message texts through the operator parser class with TOVA_MIMECLASS_OLDER_READER set or
// cleared in the fixture's fClass.fFlags, and compares the resulting trees, read positions,
// answers and debug text. Whole messages go through MimeParseText, which gives a result, a state
// and a dump of the tree. The step tests make a parser themselves, give it a source and call
// Progress while it answers TOVA_E_WOULDBLOCK. The flags are shared by the parsers of one test, so
// they are set before each parser is made.
constexpr uint32_t kRef = TOVA_MIMEParser_OPTION_REFERENCE;

class BREKMimeOlderReaderTest : public Tova2MimeClassTest {
protected:
    MimeParse Parse(const std::string& text, bool older, uint32_t options = kRef)
    {
        // The flags are written on each call, so a parse with the older rules does not carry over
        // into the next one with the newer rules.
        fClass.fFlags = older ? TOVA_MIMECLASS_OLDER_READER : 0u;
        return MimeParseText(&fClass, text, options, 0, &iTBREKMIMEParser);
    }
};

// In the dumps, known names and values appear as number pairs and others as text: Content-Type
// shows as {2,1} and text/html as {3,0}. A line that starts with ';' is a parameter of the header
// above it, and deeper indentation is a nested part.
struct OlderCase {
    const char* name;
    std::string text;
    std::string older;   // the first BREK05 handsets' tree
    std::string master;  // the newest handsets' tree of the same text
};

// In the first case the older rules cut boundary="a;b" to a, so the line --a opens a part and
// --a-- closes it, leaving the body x. The newer rules keep a;b, no line matches it, and all the
// rest becomes one body. In the second case the older reader joins abc and def with one space,
// while the newer one ends the value at the line break and reads the next line as a parameter of
// its own.
const OlderCase kOlderCases[] = {
    {"a quoted boundary is cut at its ';', the rest skipped",
     "Content-Type: multipart/related; boundary=\"a;b\"\r\n\r\n--a\r\nContent-Type: text/html\r\n\r\nx\r\n--a--\r\n",
     "part\n"
     "  {2,1}: {3,48}\n"
     "    ;{2,11}=a\n"
     "  part\n"
     "    {2,1}: {3,0}\n"
     "    body cs=255 enc=0 \"x\"\n",
     "part\n"
     "  {2,1}: {3,48}\n"
     "    ;{2,11}=a;b\n"
     "  body cs=255 enc=0 \"--a\\r\\nContent-Type: text/html\\r\\n\\r\\nx\\r\\n--a--\\r\\n\"\n"},
    {"a boundary opened on one line and closed on the next is joined by one space",
     "Content-Type: multipart/related; boundary=\"abc\r\n def\"; type=text/html\r\n\r\n--abc def\r\n"
     "Content-Type: image/gif\r\n\r\nG\r\n--abc def--\r\n",
     "part\n"
     "  {2,1}: {3,48}\n"
     "    ;{2,11}=abc def\n"
     "    ;{2,9}={3,0}\n"
     "  part\n"
     "    {2,1}: {3,1}\n"
     "    body cs=255 enc=0 \"G\"\n",
     "part\n"
     "  {2,1}: {3,48}\n"
     "    ;{2,11}=abc\n"
     "    ;def\"; type=text/html\n"
     "  part\n"
     "    {2,1}: {3,1}\n"
     "    body cs=255 enc=0 \"G\"\n"},
    {"a closing quote ends the continued value: the next line has parameters",
     "Content-Type: multipart/related; boundary=\"abc\r\n def\"\r\n type=text/html\r\n\r\n--abc def--\r\n",
     "part\n"
     "  {2,1}: {3,48}\n"
     "    ;{2,11}=abc def\n"
     "    ;{2,9}={3,0}\n",
     "part\n"
     "  {2,1}: {3,48}\n"
     "    ;{2,11}=abc\n"
     "    ;{2,9}={3,0}\n"},
    {"an X- header is cut like the others",
     "X-Mailer: a; v=1\r\nx-t1: q\r\n\r\nb\r\n",
     "part\n"
     "  X-Mailer: a\n"
     "    ;v=1\n"
     "  x-t1: q\n"
     "  body cs=255 enc=0 \"b\\r\\n\"\n",
     "part\n"
     "  X-Mailer: a; v=1\n"
     "  x-t1: q\n"
     "  body cs=255 enc=0 \"b\\r\\n\"\n"},
    {"a plain second line joins with one space, an encoded word without one",
     "Subject: first\r\n second\r\nComments: =?US-ASCII?B?YWI=?=\r\n =?US-ASCII?B?Y2Q=?=\r\n\r\nb\r\n",
     "part\n"
     "  Subject: first second\n"
     "  Comments: abcd\n"
     "  body cs=255 enc=0 \"b\\r\\n\"\n",
     "part\n"
     "  Subject: first second\n"
     "  Comments: abcd\n"
     "  body cs=255 enc=0 \"b\\r\\n\"\n"},
    {"a parameter with a header's name is coded as one",
     "Content-Type: text/plain; content-type=x; mime-version=1\r\n\r\nb",
     "part\n"
     "  {2,1}: {3,7}\n"
     "    ;{2,1}=x\n"
     "    ;mime-version=1\n"
     "  body cs=255 enc=0 \"b\"\n",
     "part\n"
     "  {2,1}: {3,7}\n"
     "    ;{2,1}=x\n"
     "    ;mime-version=1\n"
     "  body cs=255 enc=0 \"b\"\n"},
    {"an open quote before the next header ends there",
     "Content-Type: image/gif; name=\"b;c.gif\"\r\nContent-ID: <b>\r\n\r\nG",
     "part\n"
     "  {2,1}: {3,1}\n"
     "    ;{2,19}=b\n"
     "  {2,5}: <b>\n"
     "  body cs=255 enc=0 \"G\"\n",
     "part\n"
     "  {2,1}: {3,1}\n"
     "    ;{2,19}=b;c.gif\n"
     "  {2,5}: <b>\n"
     "  body cs=255 enc=0 \"G\"\n"},
    {"an open quote before the empty line ends with the header block",
     "Content-Type: text/plain; name=\"a.txt\r\n\r\nbody\r\n",
     "part\n"
     "  {2,1}: {3,7}\n"
     "    ;{2,19}=a.txt\n"
     "  body cs=255 enc=0 \"body\\r\\n\"\n",
     "part\n"
     "  {2,1}: {3,7}\n"
     "    ;{2,19}=a.txt\n"
     "  body cs=255 enc=0 \"body\\r\\n\"\n"},
};

TEST_F(BREKMimeOlderReaderTest, HeaderValuesAndParametersAreCutByTheOlderRules)
{
    for (const OlderCase& c : kOlderCases) {
        // Debug text is cleared per case and checked before the second parse, so only what the
        // older reader wrote counts.
        TovaClearDebugText();
        const MimeParse older = Parse(c.text, true);
        EXPECT_EQ(older.result, 0) << c.name;
        EXPECT_EQ(older.dump, c.older) << c.name;
        EXPECT_EQ(TovaDebugTextButCompaction(), "") << c.name;
        const MimeParse master = Parse(c.text, false);
        EXPECT_EQ(master.dump, c.master) << c.name;
    }
}

TEST_F(BREKMimeOlderReaderTest, AQuotedPrintableBodyLosesItsSoftBreaks)
{
    // The "=" at the line's end and its CR LF vanish, and =41 becomes the byte 0x41, "A", so the
    // two lines come out as "one lineA". The body's enc stays 1 although its bytes are already
    // decoded.
    const MimeParse got = Parse("Content-Transfer-Encoding: quoted-printable\r\n\r\none =\r\nline=41\r\n", true,
                                kRef | TOVA_MIMEParser_OPTION_DECODE);
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.dump,
              "part\n"
              "  {2,2}: {4,3}\n"
              "  body cs=255 enc=1 \"one lineA\\r\\n\"\n");
}

// How far a reader without the end of the data gets.
int32_t ReadWithoutEnd(MIMEData* tree, const std::string& text, int32_t* out_result)
{
    const TMIMEParser parser = TBREKMIMEParser_New(tree, kRef);
    // -100 cannot be mistaken for a read position or for the starting -1. The result is left as
    // the caller set it.
    if (!parser) return -100;
    // The last argument says that more data may follow, so the parser has to wait at the end of
    // the text instead of finishing.
    TBREKMIMEParser_SetSrc(parser, text.data(), int32_t(text.size()), tova_false);
    int32_t result = TOVA_E_WOULDBLOCK;
    int32_t read = -1;
    // The step count is bounded because a parser waiting for more data goes on answering
    // TOVA_E_WOULDBLOCK.
    for (int i = 0; i < 20 && result == TOVA_E_WOULDBLOCK; ++i) {
        result = TBREKMIMEParser_Progress(parser, nullptr);
        // The position is read from the parser's record under a lock, which is released before the
        // next step.
        auto* r = static_cast<TMIMEParserRecord*>(tova2::tova_std_handle_lock(parser));
        read = r->fReadPosition;
        tova2::tova_std_handle_unlock(parser);
    }
    *out_result = result;
    TBREKMIMEParser_Delete(parser);
    return read;
}

TEST_F(BREKMimeOlderReaderTest, ALineEndedByCRLFIsReadBeforeTheDataEnds)
{
    // "Subject: a" with its CR LF is 12 bytes and "X-B: b" with its own is 8. The older reader
    // takes both lines and stands at 20, while the newer one holds the last line back at 12. A
    // lone LF or CR at the end of the data makes both wait at 12. In the last case the head ends
    // at 14; the older reader goes on over the four bytes of "body" to 18 but leaves the CR LF
    // after it unread.
    struct Case {
        std::string text;
        int32_t olderRead;
        int32_t masterRead;
    } cases[] = {
        {"Subject: a\r\nX-B: b\r\n", 20, 12},
        {"Subject: a\r\nX-B: b\n", 12, 12},
        {"Subject: a\r\nX-B: b\r", 12, 12},
        {"Subject: a\r\n\r\nbody\r\n", 18, 14},
    };
    for (const Case& c : cases) {
        int32_t result = 0;
        fClass.fFlags = TOVA_MIMECLASS_OLDER_READER;
        EXPECT_EQ(ReadWithoutEnd(&fClass, c.text, &result), c.olderRead) << c.text;
        EXPECT_EQ(result, TOVA_E_WOULDBLOCK);
        fClass.fFlags = 0;
        EXPECT_EQ(ReadWithoutEnd(&fClass, c.text, &result), c.masterRead) << c.text;
    }
}

TEST_F(BREKMimeOlderReaderTest, ParametersCutAtTheDataEndStillEndAtTheNextHeader)
{
    // The parameter line ends with the data given so far, so its header's
    // end is only known when the next line comes.
    fClass.fFlags = TOVA_MIMECLASS_OLDER_READER;
    const std::string text = "Content-Type: text/plain;\r\n charset=US-ASCII\r\nContent-ID: <c>\r\n\r\nb\r\n";
    // The first piece of 46 bytes is the 27 bytes of the Content-Type line and the 19 of the
    // charset line, CR LF included, so it stops just before Content-ID. Content-ID must still come
    // out as a header of its own, not as part of the parameters.
    const MimeParse got = MimeParseText(&fClass, text, 0, 46, &iTBREKMIMEParser);
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.dump,
              "part\n"
              "  {2,1}: {3,7}\n"
              "    ;{2,8}={5,0}\n"
              "  {2,5}: <c>\n"
              "  body cs=0 enc=0 \"b\\r\\n\"\n");
}

TEST_F(BREKMimeOlderReaderTest, AStepAfterTheEndIsRefusedQuietly)
{
    // Both readers finish the same message with TOVA_E_OK; they differ only in the extra step
    // afterwards.
    for (bool older : {true, false}) {
        fClass.fFlags = older ? TOVA_MIMECLASS_OLDER_READER : 0u;
        TovaClearDebugText();
        const TMIMEParser parser = TBREKMIMEParser_New(&fClass, kRef);
        ASSERT_TRUE(parser);
        const std::string text = "Subject: s\r\n\r\nb\r\n";
        TBREKMIMEParser_SetSrc(parser, text.data(), int32_t(text.size()), tova_true);
        int32_t result = TOVA_E_WOULDBLOCK;
        for (int i = 0; i < 10 && result == TOVA_E_WOULDBLOCK; ++i) result = TBREKMIMEParser_Progress(parser, nullptr);
        EXPECT_EQ(result, TOVA_E_OK);
        EXPECT_EQ(TMIMEParser_State(parser), TOVA_MIMEParser_STATE_FINISHED);
        // The older reader refuses the extra step with TOVA_E_GENERIC and writes nothing. The
        // newer one answers TOVA_E_OK again but leaves debug text, so the text is empty exactly
        // when older is true.
        EXPECT_EQ(TBREKMIMEParser_Progress(parser, nullptr), older ? TOVA_E_GENERIC : TOVA_E_OK) << older;
        EXPECT_EQ(TovaDebugTextButCompaction().empty(), older) << older;
        TBREKMIMEParser_Delete(parser);
    }
}

TEST_F(BREKMimeOlderReaderTest, AnErrorStaysAndIsNotWritten)
{
    fClass.fFlags = TOVA_MIMECLASS_OLDER_READER;
    TovaClearDebugText();
    // The header line has no line end before the data stops, so the head is incomplete and the
    // parse ends in the error state.
    const MimeParse got = MimeParseText(&fClass, "X-A: a", kRef, 0, &iTBREKMIMEParser);
    EXPECT_EQ(got.result, TOVA_E_INVAL);
    EXPECT_EQ(got.state, TOVA_MIMEParser_STATE_ERROR);
    // A multipart type without a boundary is refused with a different error, TOVA_E_NOMEM. The
    // debug check below covers both parses.
    EXPECT_EQ(MimeParseText(&fClass, "Content-Type: multipart/mixed\r\n\r\n--x\r\n", kRef, 0, &iTBREKMIMEParser).result,
              TOVA_E_NOMEM);
    EXPECT_EQ(TovaDebugTextButCompaction(), "");
}

TEST_F(BREKMimeOlderReaderTest, AStepAfterAnErrorIsNoEnd)
{
    fClass.fFlags = TOVA_MIMECLASS_OLDER_READER;
    TovaClearDebugText();
    const TMIMEParser parser = TBREKMIMEParser_New(&fClass, kRef);
    ASSERT_TRUE(parser);
    const std::string text = "X-A: a";
    TBREKMIMEParser_SetSrc(parser, text.data(), int32_t(text.size()), tova_true);
    int32_t result = TOVA_E_WOULDBLOCK;
    for (int i = 0; i < 10 && result == TOVA_E_WOULDBLOCK; ++i) result = TBREKMIMEParser_Progress(parser, nullptr);
    ASSERT_EQ(result, TOVA_E_INVAL);
    // The parser's step refuses at once (an answer of 0 would be an end); its
    // class's step answers the error it stored.
    EXPECT_EQ(TBREKMIMEParser_Progress(parser, nullptr), TOVA_E_GENERIC);
    // The record is locked so that the class's step can be called directly, past the refusal that
    // Progress makes first.
    auto* record = static_cast<TMIMEParserRecord*>(tova2::tova_std_handle_lock(parser));
    EXPECT_EQ(iTBREKMIMEParser.fRun(record), TOVA_E_INVAL);
    // With the stored error cleared the parser still counts as failed: the step has no error to
    // repeat and answers TOVA_E_GENERIC, not 0.
    record->fError = 0;
    EXPECT_EQ(iTBREKMIMEParser.fRun(record), TOVA_E_GENERIC);
    tova2::tova_std_handle_unlock(parser);
    EXPECT_EQ(TovaDebugTextButCompaction(), "");
    TBREKMIMEParser_Delete(parser);
}

}  // namespace
}  // namespace tova2
