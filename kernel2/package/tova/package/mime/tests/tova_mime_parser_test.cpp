// The standard MIME parser: messages parse into the trees expected, whether
// the text comes whole or a few bytes at a time, referenced or buffered.
#include <string>

#include "package/tova/package/mime/tests/mime2_test_class.h"
#include "mime2_test_dump.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {
namespace {

// With this option the parser reads text handed over through TMIMEParser_SetSrc. Without it,
// SetSrc returns false and the text has to come through the parser's own buffer.
constexpr uint32_t kRef = TOVA_MIMEParser_OPTION_REFERENCE;
// Decoding changes what the dump shows for an encoded body: the same base64 part reads enc=4
// "YWJj\r\nZGVm" without this option and enc=1 "abcdef" with it.
constexpr uint32_t kDecode = TOVA_MIMEParser_OPTION_DECODE;

using Tova2MimeParserTest = Tova2MimeClassTest;

// One message and what must come of it. A failing case carries an empty dump, because no tree may
// be left over from a parse that ended in an error.
struct ParseCase {
    const char* name;
    std::string text;
    uint32_t options;
    int32_t result;
    std::string dump;
};

// The preamble becomes the body of the outer part, while the epilogue after the closing boundary
// appears in no dump. The line break before a boundary belongs to the boundary, so the first
// part's body is "one" without CR LF.
const std::string kMixed =
    "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"XX\"\r\n\r\npreamble\r\n"
    "--XX\r\nContent-Type: text/plain\r\n\r\none\r\n"
    "--XX\r\nContent-Transfer-Encoding: base64\r\n\r\nYWJj\r\nZGVm\r\n--XX--\r\nepilogue\r\n";

// The inner boundary stands on a continued line and in quotes, the outer one is bare. The HTML
// body holds an escape and a soft line break, so "=41=\r\nB" decodes to "AB". Neither multipart
// has a preamble, and their dumps show no body line.
const std::string kNested =
    "Content-Type: multipart/mixed; boundary=A\r\n\r\n"
    "--A\r\nContent-Type: multipart/alternative;\r\n\tboundary=\"B\"\r\n\r\n"
    "--B\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n\r\nplain\r\n"
    "--B\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n<p>=41=\r\nB</p>\r\n"
    "--B--\r\n\r\n--A\r\nContent-Type: text/plain\r\n\r\nlast\r\n--A--\r\n";

// In a dump, braces hold the registry and index of a recognised name or value; others, such as
// multipart/alternative, stay as text. A body without a charset parameter shows cs=255. Encoded
// words are decoded when they make up the whole value: X-Mixed has a tail and stays as written,
// while the two adjoining words of X-Cont join into one value. An incomplete escape is kept, so
// "a=4\r\n" comes out unchanged, and "d==\r\n" gives "d=" because the last mark is a soft break.
const ParseCase kCases[] = {
    {"single part", "Content-Type: text/plain; charset=Shift_JIS\r\nSubject: hi\r\n\r\nbody line\r\n", kRef, 0,
     "part\n"
     "  {2,1}: {3,7}\n"
     "    ;{2,8}={5,1}\n"
     "  Subject: hi\n"
     "  body cs=1 enc=0 \"body line\\r\\n\"\n"},
    {"mixed", kMixed, kRef, 0,
     "part\n"
     "  {2,0}: 1.0\n"
     "  {2,1}: {3,47}\n"
     "    ;{2,11}=XX\n"
     "  body cs=255 enc=0 \"preamble\"\n"
     "  part\n"
     "    {2,1}: {3,7}\n"
     "    body cs=255 enc=0 \"one\"\n"
     "  part\n"
     "    {2,2}: {4,4}\n"
     "    body cs=255 enc=4 \"YWJj\\r\\nZGVm\"\n"},
    {"mixed decoded", kMixed, kRef | kDecode, 0,
     "part\n"
     "  {2,0}: 1.0\n"
     "  {2,1}: {3,47}\n"
     "    ;{2,11}=XX\n"
     "  body cs=255 enc=0 \"preamble\"\n"
     "  part\n"
     "    {2,1}: {3,7}\n"
     "    body cs=255 enc=0 \"one\"\n"
     "  part\n"
     "    {2,2}: {4,4}\n"
     "    body cs=255 enc=1 \"abcdef\"\n"},
    {"mixed buffered", kMixed, kDecode, 0,
     "part\n"
     "  {2,0}: 1.0\n"
     "  {2,1}: {3,47}\n"
     "    ;{2,11}=XX\n"
     "  body cs=255 enc=0 \"preamble\"\n"
     "  part\n"
     "    {2,1}: {3,7}\n"
     "    body cs=255 enc=0 \"one\"\n"
     "  part\n"
     "    {2,2}: {4,4}\n"
     "    body cs=255 enc=1 \"abcdef\"\n"},
    {"nested", kNested, kRef | kDecode, 0,
     "part\n"
     "  {2,1}: {3,47}\n"
     "    ;{2,11}=A\n"
     "  part\n"
     "    {2,1}: multipart/alternative\n"
     "      ;{2,11}=B\n"
     "    part\n"
     "      {2,1}: {3,7}\n"
     "        ;{2,8}={5,3}\n"
     "      body cs=3 enc=0 \"plain\"\n"
     "    part\n"
     "      {2,1}: {3,0}\n"
     "      {2,2}: {4,3}\n"
     "      body cs=255 enc=1 \"<p>AB</p>\"\n"
     "  part\n"
     "    {2,1}: {3,7}\n"
     "    body cs=255 enc=0 \"last\"\n"},
    {"encoded words",
     "Subject: =?ISO-2022-JP?B?GyRCJDMbKEI=?=\r\nX-Sjis: =?Shift_JIS?Q?=82=A0?=\r\n"
     "X-Mixed: =?ISO-2022-JP?B?GyRCJDMbKEI=?= tail\r\nX-Cont: =?Shift_JIS?B?gqA=?=\r\n =?Shift_JIS?B?gqI=?=\r\n"
     "Content-Type: text/plain\r\n\r\nx\r\n",
     kRef, 0,
     "part\n"
     "  Subject: \\x1B$B$3\\x1B(B [3]\n"
     "  X-Sjis: \\x82\\xA0 [1]\n"
     "  X-Mixed: =?ISO-2022-JP?B?GyRCJDMbKEI=?= tail\n"
     "  X-Cont: \\x82\\xA0\\x82\\xA2 [1]\n"
     "  {2,1}: {3,7}\n"
     "  body cs=255 enc=0 \"x\\r\\n\"\n"},
    {"continued and cut headers",
     "\r\n\r\nSubject: first\r\n\tsecond\r\nContent-Type: text/plain;\r\nX-Next: n\r\n"
     "Content-Disposition: attachment; filename=\"a;b.txt\"\r\n\r\nb\r\n",
     kRef, 0,
     "part\n"
     "  Subject: first second\n"
     "  {2,1}: {3,7}\n"
     "  X-Next: n\n"
     "  {2,7}: attachment\n"
     "    ;{2,20}=a;b.txt\n"
     "  body cs=255 enc=0 \"b\\r\\n\"\n"},
    {"a name beginning with a mark",
     "Subject: a\r\n!x: y\r\n\r\nb\r\n", kRef, 0,
     "part\n"
     "  Subject: a\n"
     "  !x: y\n"
     "  body cs=255 enc=0 \"b\\r\\n\"\n"},
    {"lines ending in LF", "Content-Type: multipart/mixed;\n boundary=z\n\n--z\nX-A: a\n\nin\n--z--\n", kDecode, 0,
     "part\n"
     "  {2,1}: {3,47}\n"
     "    ;{2,11}=z\n"
     "  part\n"
     "    X-A: a\n"
     "    body cs=255 enc=0 \"in\"\n"},
    {"quoted-printable decoded across calls",
     "Content-Transfer-Encoding: quoted-printable\r\n\r\na=4\r\nb=\r\nc=41\r\nd==\r\n=\r\n", kRef | kDecode, 0,
     "part\n"
     "  {2,2}: {4,3}\n"
     "  body cs=255 enc=1 \"a=4\\r\\nbcA\\r\\nd=\"\n"},
    {"no line break at the end", "Subject: s\r\n\r\nbody", kRef, TOVA_E_INVAL, ""},
    {"multipart without boundary", "Content-Type: multipart/mixed\r\n\r\n--x\r\n", kRef, TOVA_E_NOMEM, ""},
};

// The expected tree does not depend on the step, so a parser that misjudges a cut in the text
// fails here. One byte at a time puts a cut between CR and LF, inside each boundary and inside
// each escape.
TEST_F(Tova2MimeParserTest, MessagesParseIntoTheirTrees)
{
    for (const ParseCase& c : kCases) {
        for (size_t step : {size_t(0), size_t(1), size_t(7)}) {
            const MimeParse got = MimeParseText(&fClass, c.text, c.options, step);
            EXPECT_EQ(got.result, c.result) << c.name << " step " << step;
            EXPECT_EQ(got.dump, c.dump) << c.name << " step " << step;
            // The final state has to agree with the result, so a parse may not stop in a state in
            // between, even when its code is right.
            EXPECT_EQ(got.state, c.result == 0 ? TOVA_MIMEParser_STATE_FINISHED : TOVA_MIMEParser_STATE_ERROR)
                << c.name << " step " << step;
        }
    }
}

// A multipart without a boundary brings the error about. The code that names it is returned once;
// later calls give -1, and neither Result nor TakeMIMEData hands out the partly built tree.
TEST_F(Tova2MimeParserTest, AnErrorStaysWithTheParser)
{
    const TMIMEParser parser = TMIMEParser_New(&iTNmlMIMEParser, &fClass, kRef);
    ASSERT_TRUE(parser);
    const std::string text = "Content-Type: multipart/mixed\r\n\r\n--x\r\n";
    EXPECT_TRUE(TMIMEParser_SetSrc(parser, text.data(), int32_t(text.size()), tova_true));
    // -2 means the parser has not ended yet, so it starts the loop and keeps it going until a
    // final code comes.
    int32_t result = -2;
    while (result == -2) result = TMIMEParser_Progress(parser);
    EXPECT_EQ(result, TOVA_E_NOMEM);
    EXPECT_EQ(TMIMEParser_Progress(parser), -1);
    EXPECT_NE(TovaDebugText().find("has encounted an error -6"), std::string::npos);
    EXPECT_FALSE(TMIMEParser_Result(parser));
    EXPECT_FALSE(TMIMEParser_TakeMIMEData(parser));
    TMIMEParser_Delete(parser);
}

// Taking the tree passes its ownership to the caller: Result is empty afterwards, deleting the
// parser leaves the tree usable, and the caller deletes it.
TEST_F(Tova2MimeParserTest, TheTakenTreeOutlivesTheParser)
{
    const TMIMEParser parser = TMIMEParser_New(&iTNmlMIMEParser, &fClass, kDecode);
    ASSERT_TRUE(parser);
    EXPECT_FALSE(TMIMEParser_SetSrc(parser, "x", 1, tova_true));  // buffer mode has no source
    EXPECT_EQ(TMIMEParser_State(parser), TOVA_MIMEParser_STATE_READY);
    // The end flag is set directly in the record, since this mode refused SetSrc above. The lock
    // is given back before Progress runs.
    auto* r = static_cast<TMIMEParserRecord*>(tova2::tova_std_handle_lock(parser));
    r->fBuffer.fEndOfData = tova_true;
    tova2::tova_std_handle_unlock(parser);
    EXPECT_EQ(TMIMEParser_Progress(parser), 0);  // an empty text at its end
    const TMIMEData data = TMIMEParser_TakeMIMEData(parser);
    ASSERT_TRUE(data);
    EXPECT_FALSE(TMIMEParser_Result(parser));
    TMIMEParser_Delete(parser);
    // An empty text still yields a valid tree handle, but one without any part to print.
    EXPECT_EQ(MimeDump(data), "");
    TMIMEData_Delete(data);
}

// A header line may go on in the next one, and just the first byte of that next line tells.
// "Subject: a\r\n" is 12 bytes long, so byte 13, the tab, is the first that lets the parser take
// the line and know that the header is still open.
TEST_F(Tova2MimeParserTest, ALineIsReadOnlyWhenTheByteAfterItIsThere)
{
    const TMIMEParser parser = TMIMEParser_New(&iTNmlMIMEParser, &fClass, kRef);
    ASSERT_TRUE(parser);
    const std::string text = "Subject: a\r\n\tb\r\n\r\n";
    struct Step {
        size_t given;
        int32_t state;
    } steps[] = {
        {12, TOVA_MIMEParser_STATE_FINDHEADER},  // the break is the last byte: the line waits
        {13, TOVA_MIMEParser_STATE_HEADER},
        {text.size(), TOVA_MIMEParser_STATE_FINISHED},
    };
    // Each step passes the text from its start with a greater length, not just the new bytes. The
    // end flag is set for the full length alone.
    for (const Step& s : steps) {
        TMIMEParser_SetSrc(parser, text.data(), int32_t(s.given), s.given == text.size());
        // Progress may go on returning -2 while it lacks text, so the count ends the loop.
        for (int i = 0; i < 10 && TMIMEParser_Progress(parser) == -2; ++i) {}
        EXPECT_EQ(TMIMEParser_State(parser), s.state) << s.given;
    }
    auto* r = static_cast<TMIMEParserRecord*>(tova2::tova_std_handle_lock(parser));
    // The read position counts from the start of the text over all three calls, ending at 18.
    EXPECT_EQ(r->fReadPosition, int32_t(text.size()));
    tova2::tova_std_handle_unlock(parser);
    EXPECT_EQ(MimeDump(TMIMEParser_Result(parser)), "part\n  Subject: a b\n");
    TMIMEParser_Delete(parser);
}

// Each good case is parsed again under failing allocations, cut into pieces of five bytes so that
// headers and bodies are also resumed midway.
TEST_F(Tova2MimeParserTest, FailedAllocationsEndInAnErrorWithoutLeaks)
{
    for (const ParseCase& c : kCases) {
        if (c.result != 0) continue;  // a failed allocation also ends those in an error
        Tova2FailEachAllocation(
            [&] {
                const MimeParse got = MimeParseText(&fClass, c.text, c.options, 5);
                // A parse that reports success must have the whole tree; losing a header or body
                // to a failed allocation and still returning 0 would be caught here.
                if (got.result == 0) {
                    EXPECT_EQ(got.dump, c.dump) << c.name;
                }
                return got.result == 0;
            },
            [] {});
    }
}

// A separator within quotes does not cut, and a backslash keeps the quote after it from closing
// the string. Without a separator the result is false, the token is the whole text and the rest is
// empty.
TEST(Tova2MimeTokenizerTest, CutsOutsideQuotes)
{
    struct Case {
        const char* text;
        tova_bool found;
        const char* token;
        const char* rest;
    } cases[] = {
        {"a;b", tova_true, "a", "b"},
        {"\"a;b\";c", tova_true, "\"a;b\"", "c"},
        {"\"a\\\";b\";c", tova_true, "\"a\\\";b\"", "c"},
        {"abc", tova_false, "abc", ""},
        {"", tova_false, "", ""},
    };
    for (const Case& c : cases) {
        // The first element carries the input, and the call overwrites the array with token and
        // rest.
        tova_slice cut[2] = {{c.text, int32_t(std::string(c.text).size())}, {}};
        EXPECT_EQ(TMIMEToken_CutUnquoted(cut, ';'), c.found) << c.text;
        EXPECT_EQ(std::string(cut[TOVA_CUT_TOKEN].s, size_t(cut[TOVA_CUT_TOKEN].len)), c.token) << c.text;
        EXPECT_EQ(std::string(cut[TOVA_CUT_REST].s, size_t(cut[TOVA_CUT_REST].len)), c.rest) << c.text;
    }
}

// The standard parser never looks for the version line itself; a class that
// starts there hands the lines before it to the not-MIME procedure.
TEST_F(Tova2MimeParserTest, LinesBeforeTheVersionGoToTheNotMIMEProcedure)
{
    // The rows show what counts as a version line: case does not matter, a leading space spoils
    // it, "1" passes and "2.0" does not. A refusal by the procedure, or a text ending before the
    // version, gives TOVA_E_INVAL.
    struct Case {
        std::string text;
        bool accept;
        int32_t result;
        std::string seen;
    } cases[] = {
        {"From x\r\n MIME-Version: 1.0\r\nmime-version: 1.0\r\nSubject: s\r\n\r\nb\r\n", true, 0,
         "[From x][ MIME-Version: 1.0]"},
        {"MIME-Version: 2.0\r\nMIME-Version: 1\r\nSubject: s\r\n\r\nb\r\n", true, 0, "[MIME-Version: 2.0]"},
        {"From x\r\nMIME-Version: 1.0\r\n\r\n", false, TOVA_E_INVAL, "[From x]"},
        {"From x\r\n", true, TOVA_E_INVAL, "[From x]"},
    };
    for (const Case& c : cases) {
        // The procedure is a plain function pointer and can capture nothing, so its log and its
        // answer travel through the user pointer. This object must live until the parser is done.
        struct Seen {
            std::string lines;
            bool accept;
        } seen{"", c.accept};
        const TMIMEParser parser = TMIMEParser_New(&iTNmlMIMEParser, &fClass, kRef);
        ASSERT_TRUE(parser);
        iTNmlMIMEParser_SetNotMIME(
            parser,
            [](void* user, const char* line, int32_t length) -> int32_t {
                auto* s = static_cast<Seen*>(user);
                // The line comes with a length and without its line break, so the string is built
                // from both arguments.
                s->lines += "[" + std::string(line, size_t(length)) + "]";
                return s->accept ? 1 : 0;
            },
            &seen);
        auto* r = static_cast<TMIMEParserRecord*>(tova2::tova_std_handle_lock(parser));
        // The starting state is put in by hand before the source is set, and parsing then begins
        // from it.
        r->fState = TOVA_MIMEParser_STATE_FINDVERSION;
        tova2::tova_std_handle_unlock(parser);
        TMIMEParser_SetSrc(parser, c.text.data(), int32_t(c.text.size()), tova_true);
        int32_t result = -2;
        // The bound turns a parser that never ends into a failed comparison with -2 instead of a
        // hang.
        for (int i = 0; i < 50 && result == -2; ++i) result = TMIMEParser_Progress(parser);
        EXPECT_EQ(result, c.result) << c.text;
        EXPECT_EQ(seen.lines, c.seen) << c.text;
        TMIMEParser_Delete(parser);
    }
}

// The tokenizer is built on the stack with nil handles, which suffices because these states read
// no text. Each must return 0 consumed bytes, although three are offered, and log the state it was
// given.
TEST(Tova2MimeTokenizerReadTest, StatesWithoutAHandlerConsumeNothing)
{
    TMIMETokenizerRecord tokenizer{&iTNmlMIMETokenizer, tova_handle_nil, nullptr, tova_vhandle_nil};
    struct Case {
        int32_t state;
        const char* message;
    } cases[] = {
        {TOVA_MIMEParser_STATE_UNREADY, "current state was 0(TOVA_MIMEParser_STATE_UNREADY)"},
        {TOVA_MIMEParser_STATE_READY, "current state was 1(TOVA_MIMEParser_STATE_READY)"},
        {TOVA_MIMEParser_STATE_FINISHED, "current state was 7(TOVA_MIMEParser_STATE_FINISHED)"},
        {TOVA_MIMEParser_STATE_ERROR, "current state was 8(TOVA_MIMEParser_STATE_ERROR)"},
        {12, "unsupported state... 12"},
    };
    for (const Case& c : cases) {
        // Clearing the log for each case keeps an earlier message from satisfying the search.
        TovaClearDebugText();
        EXPECT_EQ(TMIMETokenizer_Read(&tokenizer, c.state, "a\r\n", 3, tova_true), 0);
        EXPECT_NE(TovaDebugText().find(c.message), std::string::npos) << c.state;
    }
}

}  // namespace
}  // namespace tova2
