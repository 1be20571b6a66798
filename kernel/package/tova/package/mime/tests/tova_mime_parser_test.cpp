// Stream parser: the corpus read whole and in chunks, its agreement with
// another reader, and the line, header, parameter and boundary rules.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "mime_test_util.h"
#include "package/tova/package/mime/tova_mime_nparser.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

using mimetest::Feed;

// The messages in this list are also compared with the other reader, while the ill-formed ones
// below are checked only against themselves. A file added here must be one on which both readers
// agree.
const std::vector<std::string> kWellFormed = {"simple.eml",    "nested.eml",          "encodings.eml",
                                              "encwords.eml",  "lf_only.eml",         "missing_headers.eml",
                                              "folded_params.eml", "preamble_epilogue.eml"};
const std::vector<std::string> kIllFormed = {"bad_no_close.eml", "bad_spaces_close.eml", "bad_no_final_eol.eml",
                                             "bad_empty_first_part.eml", "bad_header_only.eml"};

std::string Corpus(const std::string& name) { return mimetest::ReadFile(std::string(MIME_CORPUS_DIR) + "/" + name); }

// The parses of a test share the fixture's tree. DumpOf deletes the message it made before
// returning, so many dumps can be taken in a row without their nodes piling up there.
class MimeParserTest : public mimetest::MimeTreeTest {
protected:
    // The dump of a parse, "error N" when it failed.
    std::string DumpOf(const std::string& bytes, Feed feed, int32_t chunk, uint32_t seed = 1)
    {
        mimetest::ParseResult r = mimetest::Parse(&tree, bytes, feed, chunk, seed);
        // Two parses that fail alike give equal strings, so the tests also check that a dump
        // starts with "part".
        if (r.fResult != 0 || !r.fMessage) return "error " + std::to_string(r.fResult);
        std::string dump = mimetest::Dump(r.fMessage);
        TMIMEData_Delete(r.fMessage);
        return dump;
    }
};

// The whole-message push is the reference. The same bytes fed one at a time, through the other
// feed or in seeded pieces have to give the same dump; a difference means that parser state was
// lost where two pieces meet.
TEST_F(MimeParserTest, CorpusGivesOneTreeHoweverTheBytesArrive)
{
    std::vector<std::string> all = kWellFormed;
    all.insert(all.end(), kIllFormed.begin(), kIllFormed.end());
    for (const std::string& name : all) {
        SCOPED_TRACE(name);
        const std::string bytes = Corpus(name);
        ASSERT_FALSE(bytes.empty());
        const std::string whole = DumpOf(bytes, Feed::kPush, 0);
        // rfind with position 0 matches only at the start, so this is a prefix test. It applies to
        // the ill-formed files too: they have to yield a tree, not an error.
        EXPECT_EQ(whole.rfind("part", 0), 0u) << whole;
        EXPECT_EQ(DumpOf(bytes, Feed::kPush, 1), whole);
        EXPECT_EQ(DumpOf(bytes, Feed::kProgressData, 1), whole);
        for (uint32_t seed = 1; seed <= 4; ++seed) EXPECT_EQ(DumpOf(bytes, Feed::kPush, -1, seed), whole);
        // In source mode bodies stay encoded and refer into the source.
        const std::string source = DumpOf(bytes, Feed::kSource, 0);
        EXPECT_EQ(source.rfind("part", 0), 0u) << source;
        EXPECT_EQ(DumpOf(bytes, Feed::kSource, 1), source);
        EXPECT_EQ(DumpOf(bytes, Feed::kSource, -1, 7), source);
    }
}

// Long lines of each kind the parser reads (a header, a header's parameters,
// a folded header's continuation, a body line), arriving whole, a byte at a
// time and in pieces. Each piece used to rescan the line from its start: at
// this length a byte at a time would not end in any reasonable time.
TEST_F(MimeParserTest, LongLinesGiveOneTreeHoweverTheyArrive)
{
    // Q is a base64 letter and 262144 is a multiple of 4, so the same word is a valid encoded word
    // in the first row and plain text in the others.
    const std::string word(256 * 1024, 'Q');
    const struct {
        const char* name;
        std::string bytes;
    } kLong[] = {
        {"encoded-word subject", "Subject: =?UTF-8?B?" + word + "?=\r\nContent-Type: text/plain\r\n\r\nbody\r\n"},
        {"parameters", "Content-Type: text/plain; name=\"" + word + "\"; charset=utf-8\r\n\r\nbody\r\n"},
        {"continuation", "Subject: start\r\n " + word + "\r\n\r\nbody\r\n"},
        {"body line", "Content-Type: text/plain\r\n\r\n" + word + "\r\nend\r\n"},
    };
    for (const auto& c : kLong) {
        SCOPED_TRACE(c.name);
        const std::string whole = DumpOf(c.bytes, Feed::kPush, 0);
        ASSERT_EQ(whole.rfind("part", 0), 0u) << whole.substr(0, 200);
        // Shows that the long text really reached the tree. Half the length is the bound because
        // base64 shrinks the subject to three quarters: 262144 letters decode to 196608 bytes,
        // still above 131072.
        EXPECT_GT(whole.size(), word.size() / 2) << whole.substr(0, 200);
        for (const Feed feed : {Feed::kPush, Feed::kProgressData})
            for (const int32_t piece : {1, 32, -1}) EXPECT_EQ(DumpOf(c.bytes, feed, piece), whole);
        const std::string source = DumpOf(c.bytes, Feed::kSource, 0);
        EXPECT_EQ(DumpOf(c.bytes, Feed::kSource, 1), source);
    }
}

// The tree is written out as JSON and a Python script reads it along with the original message.
// Its exit status is the verdict, so the script has to exit with 0 when the two agree.
TEST_F(MimeParserTest, AnotherReaderAgreesOnStructureAndBodies)
{
    const std::string dir = testing::TempDir();
    for (const std::string& name : kWellFormed) {
        SCOPED_TRACE(name);
        mimetest::ParseResult r = mimetest::Parse(&tree, Corpus(name), Feed::kPush, 0);
        ASSERT_EQ(r.fResult, 0);
        // Named after the process: the same test may run at once from another build.
        const std::string json_path = dir + "/" + std::to_string(::getpid()) + "-" + name + ".json";
        // The stream is a temporary, destroyed at the end of this statement, which flushes and
        // closes the file before the script opens it. A named stream would need an explicit close
        // here.
        std::ofstream(json_path) << mimetest::Json(r.fMessage);
        TMIMEData_Delete(r.fMessage);
        const std::string command = std::string("/usr/bin/python3 ") + MIME_TESTS_DIR + "/mime_agree.py " +
                                    MIME_CORPUS_DIR + "/" + name + " " + json_path;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::remove(json_path.c_str());
    }
}

TEST_F(MimeParserTest, NestedCorpusMessageHasItsParts)
{
    mimetest::ParseResult r = mimetest::Parse(&tree, Corpus("nested.eml"), Feed::kPush, 3);
    ASSERT_EQ(r.fResult, 0);
    TMIMEParts top{};
    ASSERT_EQ(TMIMEData_GetMIMEParts(r.fMessage, &top), 1);
    TMIMEParts children{};
    ASSERT_EQ(TMIMEParts_GetMIMEParts(&top, 0, &children), 3);
    TMIMEParts inner{};
    ASSERT_EQ(TMIMEParts_GetMIMEParts(&children, 1, &inner), 2);
    // The quoted-printable alternative, decoded, soft break joined.
    int32_t len = 0, cs = 0, codec = -1;
    const char* b = TMIMEParts_RefBody(&inner, 0, 0, &len, &cs, &codec);
    ASSERT_NE(b, nullptr);
    // The bytes are copied out while the reference is held, so the checks after the unref don't
    // touch memory that may be gone.
    const std::string body(b, size_t(len));
    TMIMEParts_UnrefBody(&inner, 0, 0);
    EXPECT_EQ(codec, TOVA_MIMECODEC_8BIT);
    EXPECT_EQ(cs, 4);  // ISO-8859-1
    // 0xE9 is the ISO-8859-1 byte for e with an acute accent: decoding undoes the transfer
    // encoding only and doesn't convert the charset to UTF-8.
    EXPECT_EQ(body.substr(0, 4), "Caf\xe9");
    EXPECT_NE(body.find("soft break in"), std::string::npos);
    EXPECT_EQ(body.back(), ' ');  // the encoded trailing space stays, the break before the boundary goes
    // The attachment: 512 raw bytes.
    b = TMIMEParts_RefBody(&children, 2, 0, &len, nullptr, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(len, 512);
    // char may be signed, in which case 0xFF would read as -1 and not equal 255.
    EXPECT_EQ(static_cast<unsigned char>(b[255]), 255);
    TMIMEParts_UnrefBody(&children, 2, 0);
    TMIMEData_Delete(r.fMessage);
}

// The expected text is the exact dump. An h line is a header, a p line a parameter of the header
// above it, and nested parts are indented further. The number in brackets is -1 in these rows
// except where encoded words were decoded, as in "ab [32]".
struct Case {
    const char* name;
    const char* input;
    const char* dump;  // nullptr: the parse fails with `result`
    int32_t result;
};

// Each row is one message given whole.
const Case kCases[] = {
    {"header without colon creates nothing", "A: 1\r\nnot a header\r\nB: 2\r\n\r\nx\r\n",
     "part\n h A: 1 [-1]\n h B: 2 [-1]\n body codec=0 cs=255 x\\x0d\\x0a\n", 0},
    {"text after a semicolon without equals is dropped", "Subject: a;b\r\n\r\n",
     "part\n h Subject: a [-1]\n", 0},
    {"a trailing space keeps a media type as text", "Content-Type: text/plain \r\n\r\nx\r\n",
     "part\n h Content-Type: text/plain  [-1]\n body codec=0 cs=255 x\\x0d\\x0a\n", 0},
    {"parameters folded onto a line of their own",
     "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\tcharset=x\r\n\r\n--b1\r\n\r\nin\r\n--b1--\r\n",
     "part\n h Content-Type: multipart/mixed [-1]\n  p boundary=b1 [-1]\n  p charset=x [-1]\n"
     "  part\n   body codec=0 cs=255 in\n",
     0},
    {"an empty value is still a value", "X:\r\n\r\n", "part\n h X:  [-1]\n", 0},
    {"a line of spaces in a header block adds nothing", "Subject: s\r\n   \r\n\r\n", "part\n h Subject: s [-1]\n",
     0},
    {"a continuation joins with one space", "Subject: a\r\n b\r\n\r\n", "part\n h Subject: a b [-1]\n", 0},
    {"a continuation at the head of a block is dropped",
     "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n abc\r\nContent-Type: text/plain\r\n\r\nt\r\n--b--\r\n",
     "part\n h Content-Type: multipart/mixed [-1]\n  p boundary=b [-1]\n  part\n   h Content-Type: text/plain [-1]\n"
     "   body codec=0 cs=255 t\n",
     0},
    {"a part whose header block meets the delimiter has no body",
     "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nX: 1\r\n\r\n--b\r\nX: 2\r\n\r\n\r\n--b--\r\n",
     "part\n h Content-Type: multipart/mixed [-1]\n  p boundary=b [-1]\n  part\n   h X: 1 [-1]\n"
     "  part\n   h X: 2 [-1]\n   body codec=0 cs=255 \n",
     0},
    {"an inner epilogue replaces the outer preamble",
     "Content-Type: multipart/mixed; boundary=o\r\n\r\npre\r\n--o\r\nContent-Type: multipart/mixed; boundary=i\r\n\r\n"
     "--i\r\n\r\na\r\n--i--\r\nepi\r\n--o--\r\n",
     "part\n h Content-Type: multipart/mixed [-1]\n  p boundary=o [-1]\n body codec=0 cs=255 epi\n"
     "  part\n   h Content-Type: multipart/mixed [-1]\n    p boundary=i [-1]\n    part\n     body codec=0 cs=255 a\n",
     0},
    {"a part without an encoding after a base64 sibling keeps its bytes",
     "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Transfer-Encoding: base64\r\n\r\nQUI=\r\n"
     "--b\r\n\r\n=41\r\n--b--\r\n",
     "part\n h Content-Type: multipart/mixed [-1]\n  p boundary=b [-1]\n  part\n   h Content-Transfer-Encoding: "
     "base64 [-1]\n   body codec=1 cs=255 AB\n  part\n   body codec=0 cs=255 =41\n",
     0},
    {"a last body line without a line end is kept", "X: 1\r\n\r\nend", "part\n h X: 1 [-1]\n body codec=0 cs=255 end\n",
     0},
    {"an encoded word with a lower-case b stays text", "Subject: =?ISO-2022-JP?b?GyRCJEYbKEI=?=\r\n\r\n",
     "part\n h Subject: =?ISO-2022-JP?b?GyRCJEYbKEI=?= [-1]\n", 0},
    {"an encoded word with bytes outside base64 stays text",
     "Subject: =?UTF-8?B?Y*Q==?=\r\nX: =?UTF-8?B?YQ\x80=?=\r\n\r\n",
     "part\n h Subject: =?UTF-8?B?Y*Q==?= [-1]\n h X: =?UTF-8?B?YQ\\x80=?= [-1]\n", 0},
    {"two encoded words stay text", "Subject: =?UTF-8?B?YQ==?= =?UTF-8?B?Yg==?=\r\n\r\n",
     "part\n h Subject: =?UTF-8?B?YQ==?= =?UTF-8?B?Yg==?= [-1]\n", 0},
    {"a continuation that is an encoded word adds its bytes without a space",
     "Subject: =?UTF-8?B?YQ==?=\r\n =?UTF-8?B?Yg==?=\r\n\r\n", "part\n h Subject: ab [32]\n", 0},
    {"a multipart without a boundary fails", "Content-Type: multipart/mixed\r\n\r\nx\r\n", nullptr, TOVA_E_NOMEM},
    {"input ending inside a header line keeps that line", "A: 1\r\nSubject: cut", "part\n h A: 1 [-1]\n h Subject: cut [-1]\n",
     0},
    {"input ending in the parameters keeps them", "Content-Type: text/plain; charset=utf-8",
     "part\n h Content-Type: text/plain [-1]\n  p charset=UTF-8 [-1]\n", 0},
};

// Successful rows are parsed twice, whole and then one byte at a time, against the same literal.
// The line end of a last body line is kept at top level, as in x\x0d\x0a, while the break before a
// boundary line is dropped, as in the body "in".
TEST_F(MimeParserTest, LineHeaderAndBoundaryRules)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (!c.dump) {
            TovaExpectAsserts asserts;
            mimetest::ParseResult r = mimetest::Parse(&tree, c.input, Feed::kPush, 0);
            EXPECT_EQ(r.fResult, c.result);
            EXPECT_EQ(r.fState, TOVA_MIMEParser_STATE_ERROR);
            continue;
        }
        mimetest::ParseResult r = mimetest::Parse(&tree, c.input, Feed::kPush, 0);
        ASSERT_EQ(r.fResult, 0);
        EXPECT_EQ(mimetest::Dump(r.fMessage), c.dump);
        TMIMEData_Delete(r.fMessage);
        EXPECT_EQ(DumpOf(c.input, Feed::kPush, 1), c.dump);
    }
}

// Known names and values are matched without regard to case and come back in one fixed spelling,
// so Text/Plain dumps as text/plain and shift_jis as Shift_JIS.
TEST_F(MimeParserTest, SpecIdsOfKnownNamesAndValues)
{
    mimetest::ParseResult r = mimetest::Parse(
        &tree, "content-type: Text/Plain; CharSet=shift_jis\r\nContent-Transfer-Encoding: BASE64\r\n\r\nQUJD\r\n",
        Feed::kPush, 0);
    ASSERT_EQ(r.fResult, 0);
    MIMEData* t = TMIMEData_MIMETree(r.fMessage);
    const tova_pix part = TTree_FirstChild(&t->fTree, TMIMEData_Root(r.fMessage));
    EXPECT_EQ(TMIMETree_GetContentTypeID(t, part), 12);
    EXPECT_EQ(TMIMETree_GetCharsetID(t, part), 1);
    EXPECT_EQ(TMIMETree_GetTransferEncodingID(t, part), TOVA_MIMECODEC_BASE64);
    // QUJD decodes to ABC. The codec still prints as 1, the declared base64, although the text is
    // already decoded, and cs repeats the charset id checked above.
    EXPECT_EQ(mimetest::Dump(r.fMessage),
              "part\n h Content-Type: text/plain [-1]\n  p charset=Shift_JIS [-1]\n"
              " h Content-Transfer-Encoding: base64 [-1]\n body codec=1 cs=1 ABC\n");
    TMIMEData_Delete(r.fMessage);
}

TEST_F(MimeParserTest, MakerRefusesAnUnknownCodec)
{
    TMIMEData m = MIMEData_New(&tree);
    const tova_pix part = TMIMETree_NewPart(&tree);
    TTree_ChainChildBefore(&tree.fTree, TMIMEData_Root(m), tova_pix_nil, part);
    TMIMEMakerRecord maker{&cTova_NmlMIMEMakerClass, &tree, {}, nullptr};
    // Emptied first so that the search below can only find text from this call.
    TovaClearDebugText();
    EXPECT_EQ(TMIMEMaker_NewBody(&maker, part, 1, 5), tova_pix_nil);
    EXPECT_NE(TovaDebugText().find("iTNmlMIMEMaker_NewBody : Unsupported codec 5"), std::string::npos);
    EXPECT_EQ(TMIMETree_Body(&tree, part), tova_pix_nil);
    EXPECT_EQ(TMIMEMaker_NewBody(&maker, part, 1, -1), tova_pix_nil);
    TMIMEData_Delete(m);
}

TEST_F(MimeParserTest, BoundaryLineKinds)
{
    const struct {
        const char* line;
        // 0 is an ordinary line, 1 a delimiter and 2 a closing line. Blanks may trail either kind,
        // but --b1x and --b1- are ordinary: matching the boundary as a prefix is not enough, and a
        // close needs both hyphens.
        int32_t kind;
    } rows[] = {{"--b1", 1}, {"--b1--", 2}, {"--b1--   ", 2}, {"--b1 \t", 1}, {"--b1x", 0}, {"--b", 0},
                {"-b1", 0},  {"--b1-", 0},  {"", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(MIME_BoundaryLineKind(row.line, int32_t(strlen(row.line)), "b1", 2), row.kind);
    }
    EXPECT_EQ(MIME_BoundaryLineKind("--b1", 4, nullptr, 0), 0);
}

TEST_F(MimeParserTest, ErrorStateAndEndOfDataAreSticky)
{
    TMIMEParser p = TNmlMIMEParser_New(&tree, TOVA_MIMEParser_FLAG_COPY);
    ASSERT_TRUE(p);
    const char bad[] = "Content-Type: multipart/mixed\r\n\r\n";
    ASSERT_TRUE(TNmlMIMEParser_PushData(p, bad, int32_t(sizeof bad - 1), tova_true));
    {
        TovaExpectAsserts asserts;
        int32_t r = TOVA_E_WOULDBLOCK;
        // A step may answer WOULDBLOCK several times before it settles. The limit of 10 turns a
        // parser that never settles into a failure instead of a hang.
        for (int i = 0; i < 10 && r == TOVA_E_WOULDBLOCK; ++i) r = TNmlMIMEParser_Step(p, nullptr);
        EXPECT_EQ(r, TOVA_E_NOMEM);
        // The first failure reports its cause, here a multipart without a boundary; a step after
        // it only answers -1, and no message can be detached.
        EXPECT_EQ(TNmlMIMEParser_Step(p, nullptr), -1);
        EXPECT_FALSE(TMIMEParser_DetachMIMEData(p));
        EXPECT_TRUE(asserts.Saw("tova_false"));
    }
    TovaClearDebugText();
    // The push is refused although its own flag is false, because the end was already announced
    // with the first push.
    EXPECT_FALSE(TNmlMIMEParser_PushData(p, "x", 1, tova_false));
    EXPECT_NE(TovaDebugText().find("i was already notified EOD"), std::string::npos);
    TMIMEParser_Delete(p);
}

// The data goes on after the closing line. The parse finishes at that line, and another step
// answers 0 again instead of failing or reading on.
TEST_F(MimeParserTest, EpilogueStaysUnreadAndFurtherStepsAnswerDone)
{
    TMIMEParser p = TNmlMIMEParser_New(&tree, TOVA_MIMEParser_FLAG_COPY);
    const char text[] = "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\nx\r\n--b--\r\nepilogue\r\n";
    ASSERT_TRUE(TNmlMIMEParser_PushData(p, text, int32_t(sizeof text - 1), tova_true));
    int32_t r = TOVA_E_WOULDBLOCK;
    for (int i = 0; i < 50 && r == TOVA_E_WOULDBLOCK; ++i) r = TNmlMIMEParser_Step(p, nullptr);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(TMIMEParser_State(p), TOVA_MIMEParser_STATE_FINISHED);
    EXPECT_EQ(TNmlMIMEParser_Step(p, nullptr), 0);
    // Detaching comes before the parser is deleted: the message is then the caller's to delete,
    // and it is still used after the parser has gone.
    TMIMEData m = TMIMEParser_DetachMIMEData(p);
    TMIMEParser_Delete(p);
    ASSERT_TRUE(m);
    TMIMEIterator it{};
    ASSERT_TRUE(TMIMEIterator_Initialize(&it, m));
    EXPECT_TRUE(TMIMEIterator_Visit(&it, TOVA_MIMEITER_FIRST_CHILD));
    TMIMEData_Delete(m);
}

TEST_F(MimeParserTest, OutOfMemoryFailsCleanly)
{
    const std::string bytes = Corpus("nested.eml");
    TovaFailEachAllocation(
        [&] {
            TovaExpectAsserts asserts;  // a failed step reports itself
            // A tree of its own keeps what a failed run did away from the fixture's tree. Setting
            // it up can fail too, which counts as an unsuccessful run.
            MIMEData own{};
            if (!MIMEData_Initialize(&own)) return false;
            mimetest::ParseResult r = mimetest::Parse(&own, bytes, Feed::kPush, 64);
            const bool ok = r.fResult == 0 && r.fMessage;
            if (r.fMessage) TMIMEData_Delete(r.fMessage);
            MIMEData_Finalize(&own);
            return ok;
        },
        [&] {});
}

}  // namespace

namespace {

// A message nesting `depth` multiparts, each inside the one before, with one
// text part at the bottom.
std::string NestedMultiparts(int depth)
{
    // Openings are appended and closings prepended, so the innermost closes first: depth 2 ends in
    // --b1-- and then --b0--.
    std::string head, tail;
    for (int i = 0; i < depth; ++i) {
        // b1 is a prefix of b10, which works because a boundary line must match in full, as the
        // --b1x row of BoundaryLineKinds shows.
        const std::string b = "b" + std::to_string(i);
        head += "Content-Type: multipart/mixed; boundary=" + b + "\r\n\r\n--" + b + "\r\n";
        tail = "--" + b + "--\r\n" + tail;
    }
    return head + "\r\nleaf\r\n" + tail;
}

TEST_F(MimeParserTest, DeeplyNestedMultipartsParseAndGoOnASmallStack)
{
    const std::string bytes = NestedMultiparts(20000);
    // Parsing, counting and deleting all run on the small stack, so code that recursed once per
    // level would need 20000 frames there. An ASSERT in here leaves only the lambda, not the test.
    RunOnSmallStack([&] {
        mimetest::ParseResult r = mimetest::Parse(&tree, bytes, Feed::kPush, 0);
        ASSERT_EQ(r.fResult, 0);
        ASSERT_TRUE(r.fMessage);
        MIMEData* t = TMIMEData_MIMETree(r.fMessage);
        // The count includes descendants: 20000 multiparts and the one leaf make 20001.
        EXPECT_EQ(TMIMETree_CountChildren(t, TMIMEData_Root(r.fMessage), tova_true), 20001);
        TMIMEData_Delete(r.fMessage);
    });
}

}  // namespace
