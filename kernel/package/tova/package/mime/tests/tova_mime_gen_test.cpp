// MIME generator: the bytes written for built messages, the room-limited
// stream that must be drained, body encodings, and write-parse-write.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

#include "mime_test_util.h"
#include "package/tova/package/mime/tova_mime_asm.h"
#include "package/tova/package/mime/tova_mime_gen.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

class MimeGenTest : public mimetest::MimeMessageTest {
protected:
    void SetUp() override
    {
        mimetest::MimeMessageTest::SetUp();
        PipeStreamClass_Initialize(&pipeClass);
    }
    // Runs the generator into a pipe of `room` usable bytes, draining it after
    // every run; "error N" when a run fails. Counts the runs that wrote nothing.
    std::string Write(TMIMEData message, int32_t room = 65535, int32_t* out_stalls = nullptr)
    {
        TMIMEGenerator g = TNmlGenerator_New();
        EXPECT_TRUE(g);
        EXPECT_TRUE(TNmlGenerator_SetData(g, message));
        THStream pipe = THStream_NewPipe(&pipeClass, room + 1);
        EXPECT_TRUE(pipe);
        TNmlGenerator_SetStream(g, pipe);
        std::string out;
        int32_t r = TOVA_E_WOULDBLOCK, stalls = 0;
        for (int i = 0; i < 100000 && r == TOVA_E_WOULDBLOCK; ++i) {
            r = TNmlGenerator_Run(g);
            const int32_t n = THStream_Available(pipe);
            if (n == 0) ++stalls;
            std::string chunk(size_t(n), '\0');
            int32_t read = 0;
            THStream_Read(pipe, chunk.data(), n, &read);
            out += chunk;
        }
        THStream_PipeRelease(pipe);
        THStream_Delete(pipe);
        TNmlGenerator_Delete(g);
        if (out_stalls) *out_stalls = stalls;
        return r == 0 ? out : "error " + std::to_string(r);
    }
    TMIMEHeaders HeadersOf(const TMIMEParts& parts, int32_t i)
    {
        TMIMEHeaders h{};
        TMIMEParts_GetMIMEHeaders(&parts, i, &h);
        return h;
    }
    // The top part a multipart/mixed with the boundary; its parts, none yet.
    void MakeTopMultipart(const char* boundary, TMIMEParts* out_children)
    {
        TMIMEHeaders h = HeadersOf(top, 0);
        ASSERT_EQ(TMIMEHeaders_AddHeaderII(&h, 2, 1, 3, 25), 0);
        TMIMEHeaders params{};
        TMIMEHeaders_GetMIMEParams(&h, 0, &params);
        ASSERT_EQ(TMIMEHeaders_AddHeaderIS(&params, 2, 11, boundary, int32_t(std::strlen(boundary)), -1), 0);
        TMIMEParts_GetMIMEParts(&top, 0, out_children);
    }
    // The top part's 100 bytes of binary data, sent base64; its headers.
    void MakeBinaryBody(TMIMEHeaders* out_headers)
    {
        *out_headers = HeadersOf(top, 0);
        ASSERT_EQ(TMIMEHeaders_AddHeaderII(out_headers, 2, 1, 3, 62), 0);
        ASSERT_EQ(TMIMEHeaders_AddHeaderII(out_headers, 2, 2, 4, 4), 1);
        std::string raw(100, '\0');
        for (size_t i = 0; i < raw.size(); ++i) raw[i] = char(i * 7);
        ASSERT_TRUE(TMIMEParts_NewBodySS(&top, 0, raw.data(), 100, TOVA_MIMECODEC_BINARY, tova_true));
    }
    TStreamClass pipeClass{};
};

TEST_F(MimeGenTest, OnePartMessage)
{
    TMIMEHeaders h = HeadersOf(top, 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&h, "Subject", 7, "hi", 2, -1), 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderII(&h, 2, 1, 3, 12), 1);
    TMIMEHeaders params{};
    TMIMEHeaders_GetMIMEParams(&h, 1, &params);
    ASSERT_EQ(TMIMEHeaders_AddHeaderII(&params, 2, 8, 5, 0), 0);
    ASSERT_TRUE(TMIMEParts_NewBodySS(&top, 0, "body\r\n", 6, TOVA_MIMECODEC_7BIT, tova_true));
    EXPECT_EQ(Write(data),
              "MIME-Version: 1.0\r\nSubject: hi\r\nContent-Type: text/plain;\r\n\tcharset=\"US-ASCII\"\r\n\r\nbody\r\n");
}

TEST_F(MimeGenTest, TwoPartMessageHasOneDelimiterPerPart)
{
    TMIMEParts children{};
    ASSERT_NO_FATAL_FAILURE(MakeTopMultipart("b1", &children));
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(TMIMEParts_AddPart(&children), i);
        TMIMEHeaders ch = HeadersOf(children, i);
        ASSERT_EQ(TMIMEHeaders_AddHeaderII(&ch, 2, 1, 3, 12), 0);
    }
    ASSERT_TRUE(TMIMEParts_NewBodySS(&children, 0, "A", 1, 0, tova_true));
    ASSERT_TRUE(TMIMEParts_NewBodySS(&children, 1, "", 0, 0, tova_true));
    EXPECT_EQ(Write(data), "MIME-Version: 1.0\r\nContent-Type: multipart/mixed;\r\n\tboundary=\"b1\"\r\n\r\n--b1"
                           "\r\nContent-Type: text/plain\r\n\r\nA\r\n--b1"
                           "\r\nContent-Type: text/plain\r\n\r\n--b1--\r\n");
}

TEST_F(MimeGenTest, EmptyMultipartAndMissingContentType)
{
    TMIMEHeaders h = HeadersOf(top, 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&h, "Content-Type", 12, "multipart/mixed", 15, -1), 0);
    TMIMEHeaders params{};
    TMIMEHeaders_GetMIMEParams(&h, 0, &params);
    ASSERT_EQ(TMIMEHeaders_AddHeaderIS(&params, 2, 11, "e", 1, -1), 0);
    EXPECT_EQ(Write(data), "MIME-Version: 1.0\r\nContent-Type: multipart/mixed;\r\n\tboundary=\"e\"\r\n\r\n--e\r\n--e--\r\n");

    TMIMEHeaders_RemoveHeader(&h, 0);
    EXPECT_EQ(Write(data), "error -1");  // no headers at all
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&h, "Subject", 7, "x", 1, -1), 0);
    EXPECT_EQ(Write(data), "error -1");
    TMIMEGenerator g = TNmlGenerator_New();
    EXPECT_TRUE(TNmlGenerator_SetData(g, data));
    EXPECT_FALSE(TNmlGenerator_SetData(g, tova_handle_nil));
    TNmlGenerator_Delete(g);
}

TEST_F(MimeGenTest, SecondTopPartAfterAMultipartHasNoBoundaryToClose)
{
    TMIMEParts children{};
    ASSERT_NO_FATAL_FAILURE(MakeTopMultipart("b", &children));
    ASSERT_EQ(TMIMEParts_AddPart(&children), 0);
    TMIMEHeaders ch = HeadersOf(children, 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderII(&ch, 2, 1, 3, 12), 0);
    ASSERT_EQ(TMIMEParts_AddPart(&top), 1);
    EXPECT_EQ(Write(data), "error -8");
}

TEST_F(MimeGenTest, BodyEncodings)
{
    TMIMEHeaders h{};
    ASSERT_NO_FATAL_FAILURE(MakeBinaryBody(&h));
    std::string text = Write(data);
    const size_t at = text.find("\r\n\r\n") + 4;
    const std::string body = text.substr(at);
    ASSERT_EQ(body.size(), 76u + 2u + 60u) << body;
    EXPECT_EQ(body.find("\r\n"), 76u);

    // Quoted-printable keeps CR LF breaks, escapes a space before one.
    TMIMEHeaders_SetValueII(&h, 1, 4, 3);
    ASSERT_TRUE(TMIMEParts_NewBodySS(&top, 0, "a \r\nb=c", 7, TOVA_MIMECODEC_8BIT, tova_true));
    text = Write(data);
    EXPECT_EQ(text.substr(text.find("\r\n\r\n") + 4), "a=20\r\nb=3Dc");

    // A body held encoded is copied in that encoding, and cannot be written decoded.
    ASSERT_TRUE(TMIMEParts_NewBodySS(&top, 0, "YWJj", 4, TOVA_MIMECODEC_BASE64, tova_true));
    TMIMEHeaders_SetValueII(&h, 1, 4, 4);
    text = Write(data);
    EXPECT_EQ(text.substr(text.find("\r\n\r\n") + 4), "YWJj");
    TMIMEHeaders_SetValueII(&h, 1, 4, 1);
    TovaClearDebugText();
    EXPECT_EQ(Write(data), "error -1");
    EXPECT_NE(TovaDebugText().find("body_decode_Base64("), std::string::npos);
}

TEST_F(MimeGenTest, AnInstanceWithoutLineLengthFoldsAtTheDefault)
{
    TMIMEScriptorRecord record{};
    EXPECT_EQ(TMIMENGen_InitInstance(&record), tova_true);
    EXPECT_EQ(record.fLineLength, 0) << "the instance sets no length";

    TMIMEHeaders h{};
    ASSERT_NO_FATAL_FAILURE(MakeBinaryBody(&h));
    const std::string base64 = Write(data);
    TMIMEHeaders_SetValueII(&h, 1, 4, 3);
    const std::string quoted = Write(data);

    TMIMEScriptorRecord scriptor{};
    EXPECT_EQ(iTNmlScriptor_Initialize(&scriptor), tova_true);
    EXPECT_EQ(scriptor.fLineLength, 76);

    TNmlScriptor_SetInstanceSetsLineLength(tova_false);
    scriptor = TMIMEScriptorRecord{};
    EXPECT_EQ(iTNmlScriptor_Initialize(&scriptor), tova_true);
    EXPECT_EQ(scriptor.fLineLength, 0) << "that build's scriptors leave it unset";
    EXPECT_EQ(Write(data), quoted);
    TMIMEHeaders_SetValueII(&h, 1, 4, 4);
    EXPECT_EQ(Write(data), base64);
    TNmlScriptor_SetInstanceSetsLineLength(tova_true);
}

TEST_F(MimeGenTest, HeaderValuesInACharsetAreEncodedWords)
{
    TMIMEHeaders h = HeadersOf(top, 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&h, "Subject", 7, "hello", 5, 1), 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderII(&h, 2, 1, 3, 12), 1);
    const std::string text = Write(data);
    EXPECT_NE(text.find("\r\nSubject: =?Shift_JIS?Q?hello?=\r\n"), std::string::npos) << text;
}

// A value may hold a line break (a decoded word of US-ASCII, or a caller's
// text): written raw it would end the header and start another.
TEST_F(MimeGenTest, LineBreaksInAValueNeverStartANewHeader)
{
    TMIMEHeaders h = HeadersOf(top, 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&h, "X-Note", 6, "a\r\nCc: y", 8, -1), 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderII(&h, 2, 1, 3, 12), 1);
    ASSERT_EQ(TMIMEHeaders_AddHeaderIS(&h, 2, 6, "", 0, 1), 2);  // an empty value makes no word
    ASSERT_TRUE(TMIMEParts_NewBodySS(&top, 0, "b\r\n", 3, TOVA_MIMECODEC_7BIT, tova_true));
    EXPECT_EQ(Write(data), "MIME-Version: 1.0\r\nX-Note: =?US-ASCII?B?YQ0KQ2M6IHk=?=\r\n"
                           "Content-Type: text/plain\r\nContent-Description: \r\n\r\nb\r\n");

    mimetest::ParseResult r = mimetest::Parse(
        &tree, "Subject: =?US-ASCII?Q?a=0D=0ABcc:=20x?=\r\nContent-Type: text/plain\r\n\r\nb\r\n",
        mimetest::Feed::kPush, 0);
    ASSERT_EQ(r.fResult, 0);
    const std::string text = Write(r.fMessage);
    EXPECT_EQ(text.find("\r\nBcc"), std::string::npos) << text;
    mimetest::ParseResult again = mimetest::Parse(&tree, text, mimetest::Feed::kPush, 0);
    ASSERT_EQ(again.fResult, 0);
    const std::string dump = mimetest::Dump(again.fMessage);
    EXPECT_NE(dump.find("\n h Subject: a\\x0d\\x0aBcc: x [0]\n"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("Bcc: x [-1]"), std::string::npos) << dump;
    TMIMEData_Delete(again.fMessage);
    TMIMEData_Delete(r.fMessage);
}

// A parameter in a charset is a word inside double quotes: a quote or a
// backslash left raw in the word would end the quoted value early or escape
// the byte after it.
TEST_F(MimeGenTest, AParameterWordReadsBackWithItsQuotesAndBackslashes)
{
    TMIMEParts children{};
    MakeTopMultipart("b1", &children);
    TMIMEHeaders h = HeadersOf(top, 0);
    TMIMEHeaders params{};
    TMIMEHeaders_GetMIMEParams(&h, 0, &params);
    const struct {
        const char* value;
        int32_t charset;
    } rows[] = {{"5\"", 32}, {"a\\\"b", 32}, {"x\"\r\nand more", -1}};
    for (const auto& row : rows)
        ASSERT_GE(TMIMEHeaders_AddHeaderSS(&params, "title", 5, row.value, int32_t(std::strlen(row.value)), row.charset),
                  0);
    ASSERT_EQ(TMIMEParts_AddPart(&children), 0);
    TMIMEHeaders child = HeadersOf(children, 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderII(&child, 2, 1, 3, 12), 0);
    const std::string text = Write(data);
    // A pipe that holds the longest item (its ";", line break and line) and
    // the two bytes the writer keeps in hand is enough: a word takes the room
    // it writes, with no escapes for the quotes of its value.
    size_t longest = 0;
    for (size_t at = 0, end = 0; (end = text.find("\r\n", at)) <= text.find("\r\n\r\n"); at = end + 2)
        longest = std::max(longest, end - at - (text[end - 1] == ';' ? 1 : 0));
    EXPECT_EQ(Write(data, int32_t(longest) + 5), text);
    mimetest::ParseResult r = mimetest::Parse(&tree, text, mimetest::Feed::kPush, 0);
    ASSERT_EQ(r.fResult, 0) << text;
    const std::string dump = mimetest::Dump(r.fMessage);
    TMIMEData_Delete(r.fMessage);
    EXPECT_NE(dump.find("  p title=5\" [32]\n  p title=a\\x5c\"b [32]\n  p title=x\"\\x0d\\x0aand more [0]\n"),
              std::string::npos)
        << text << dump;
}

// A Content-Type of many parameters, its boundary last: every parameter is
// written once and in order, also when the stream has room for one at a
// time, and the boundary found after them all divides the parts.
TEST_F(MimeGenTest, ALongParameterListIsWrittenWholeInOrderWithItsBoundary)
{
    std::string params, dumped;
    for (int i = 0; i < 300; ++i) {
        params += "; p" + std::to_string(i) + "=v" + std::to_string(i % 7);
        dumped += "  p p" + std::to_string(i) + "=v" + std::to_string(i % 7) + " [-1]\n";
    }
    const std::string message = "Content-Type: multipart/mixed" + params +
                                "; boundary=bb\r\n\r\n--bb\r\nContent-Type: text/plain\r\n\r\nx\r\n--bb--\r\n";
    mimetest::ParseResult r = mimetest::Parse(&tree, message, mimetest::Feed::kPush, 0);
    ASSERT_EQ(r.fResult, 0);
    const std::string text = Write(r.fMessage);
    EXPECT_EQ(Write(r.fMessage, 40), text);
    EXPECT_NE(text.find("\r\n--bb\r\nContent-Type: text/plain\r\n\r\nx\r\n--bb--"), std::string::npos) << text;
    mimetest::ParseResult again = mimetest::Parse(&tree, text, mimetest::Feed::kPush, 0);
    ASSERT_EQ(again.fResult, 0) << text;
    const std::string dump = mimetest::Dump(again.fMessage);
    EXPECT_NE(dump.find(dumped + "  p boundary=bb [-1]\n"), std::string::npos) << dump;
    // The nth of a name the list repeats, and a name it lacks.
    TMIMEParts parts{};
    TMIMEData_GetMIMEParts(again.fMessage, &parts);
    TMIMEHeaders headers = HeadersOf(parts, 0);
    const int32_t type = TMIMEHeaders_FindHeaderIdxWithCaseNth(&headers, 0, "content-type", 12, tova_false, 0);
    TMIMEHeaders list{};
    ASSERT_EQ(TMIMEHeaders_GetMIMEParams(&headers, type, &list), 301);
    const struct {
        int32_t which;
        const char* text;
        int32_t nth;
        int32_t found;
    } rows[] = {{0, "P299", 0, 299}, {0, "boundary", 0, 300}, {1, "v0", 0, 0},   {1, "v3", 0, 3},
                {1, "v3", 2, 17},       {1, "v3", 42, 297},       {1, "v3", 43, -1}, {0, "p300", 0, -1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " " + std::to_string(row.nth));
        EXPECT_EQ(TMIMEHeaders_FindHeaderIdxWithCaseNth(&list, row.which, row.text, int32_t(std::strlen(row.text)),
                                                        tova_false, row.nth),
                  row.found);
    }
    TMIMEData_Delete(again.fMessage);
    TMIMEData_Delete(r.fMessage);
}

// A message of many headers, a MIME-Version among them and some with
// parameters: every header goes out once and in order, the message's own
// version header only as the version line, also with room for one line at a
// time; the next part's headers start again from its first.
TEST_F(MimeGenTest, ALongHeaderBlockIsWrittenWholeAndInOrder)
{
    std::string headers, expected;
    for (int i = 0; i < 300; ++i) {
        if (i == 150)
            headers += "MIME-Version: 1.0\r\n";
        const std::string name = "X-H" + std::to_string(i) + ": v" + std::to_string(i);
        const std::string q = std::to_string(i);
        headers += name + (i % 50 == 0 ? "; q=" + q : "") + "\r\n";
        expected += name + (i % 50 == 0 ? ";\r\n\tq=\"" + q + "\"" : "") + "\r\n";
    }
    const std::string message = headers + "Content-Type: multipart/mixed; boundary=bb\r\n\r\n--bb\r\n"
                                          "X-First: 1\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\n"
                                          "x\r\n--bb--\r\n";
    mimetest::ParseResult r = mimetest::Parse(&tree, message, mimetest::Feed::kPush, 0);
    ASSERT_EQ(r.fResult, 0);
    const std::string text = Write(r.fMessage);
    EXPECT_EQ(Write(r.fMessage, 40), text);
    EXPECT_NE(text.find("\r\n" + expected + "Content-Type: multipart/mixed;"), std::string::npos) << text;
    EXPECT_EQ(text.find("MIME-Version"), text.rfind("MIME-Version", text.find("\r\n--bb") - 1)) << text;
    EXPECT_NE(text.find("--bb\r\nX-First: 1\r\nMIME-Version: 1.0\r\nContent-Type: text/plain"), std::string::npos)
        << text;
    TMIMEData_Delete(r.fMessage);
}

TEST_F(MimeGenTest, SmallRoomWaitsUntilDrainedAndGivesTheSameText)
{
    TMIMEHeaders h = HeadersOf(top, 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&h, "Subject", 7, "a longer subject line", 21, -1), 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderII(&h, 2, 1, 3, 12), 1);
    ASSERT_EQ(TMIMEHeaders_AddHeaderII(&h, 2, 2, 4, 3), 2);
    const std::string long_body(300, 'x');
    ASSERT_TRUE(TMIMEParts_NewBodySS(&top, 0, long_body.data(), 300, TOVA_MIMECODEC_8BIT, tova_true));
    const std::string whole = Write(data);
    // Lines longer than the room can never be written: the run keeps asking.
    int32_t stalls = 0;
    EXPECT_EQ(Write(data, 10, &stalls), "error -2");
    EXPECT_GT(stalls, 1000);
    // With room for the longest line every run writes what fits.
    EXPECT_EQ(Write(data, 80), whole);
}

TEST_F(MimeGenTest, CorpusWrittenParsedAndWrittenAgainIsTheSame)
{
    for (const char* name : {"simple.eml", "nested.eml", "encodings.eml", "encwords.eml", "lf_only.eml",
                             "missing_headers.eml", "folded_params.eml", "preamble_epilogue.eml"}) {
        SCOPED_TRACE(name);
        mimetest::ParseResult first =
            mimetest::Parse(&tree, mimetest::ReadFile(std::string(MIME_CORPUS_DIR) + "/" + name),
                            mimetest::Feed::kPush, 0);
        ASSERT_EQ(first.fResult, 0);
        // A part without a Content-Type cannot be written.
        const std::string text = Write(first.fMessage);
        TMIMEData_Delete(first.fMessage);
        if (text.rfind("error", 0) == 0) {
            EXPECT_STREQ(name, "missing_headers.eml") << text;
            continue;
        }
        mimetest::ParseResult second = mimetest::Parse(&tree, text, mimetest::Feed::kPush, 1);
        ASSERT_EQ(second.fResult, 0);
        EXPECT_EQ(Write(second.fMessage), text);
        // Another reader reads the written text as this library does.
        // Named after the process: the same test may run at once from another build.
        const std::string base = testing::TempDir() + "/written-" + std::to_string(::getpid()) + "-" + name;
        std::ofstream(base, std::ios::binary) << text;
        std::ofstream(base + ".json") << mimetest::Json(second.fMessage);
        TMIMEData_Delete(second.fMessage);
        const std::string command =
            std::string("/usr/bin/python3 ") + MIME_TESTS_DIR + "/mime_agree.py " + base + " " + base + ".json";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::remove(base.c_str());
        std::remove((base + ".json").c_str());
    }
}

// A recite operation on no record fails; on a class without that procedure
// it writes nothing and goes on; otherwise the class answers.
TEST(MimeGenDispatch, ReciteOperationsAnswerByTheirRecordAndClass)
{
    const TMIMEScriptorClass bareScriptor{};
    const TMIMEGeneratorClass bareGenerator{};
    TMIMEScriptorClass scriptorClass{};
    scriptorClass.fReciteVersion = [](TMIMEScriptorRecord*, int32_t reserved) { return reserved + 1; };
    TMIMEGeneratorClass generatorClass{};
    generatorClass.fReciteVersion = [](TMIMEGeneratorRecord*, int32_t reserved) { return reserved + 2; };
    TMIMEScriptorRecord bare{};
    bare.fClass = &bareScriptor;
    TMIMEScriptorRecord scriptor{};
    scriptor.fClass = &scriptorClass;
    TMIMEGeneratorRecord bareG{};
    bareG.fClass = &bareGenerator;
    TMIMEGeneratorRecord generator{};
    generator.fClass = &generatorClass;
    TMIMEScriptorRecord classless{};
    TMIMEGeneratorRecord classlessG{};
    const struct {
        const char* fName;
        int32_t fGot;
        int32_t fWant;
    } rows[] = {
        {"no scriptor", TMIMEScriptor_ReciteVersion(nullptr, 10), -1},
        {"a scriptor without a class", TMIMEScriptor_ReciteVersion(&classless, 10), -1},
        {"a scriptor class without the procedure", TMIMEScriptor_ReciteVersion(&bare, 10), 0},
        {"a scriptor class with it", TMIMEScriptor_ReciteVersion(&scriptor, 10), 11},
        {"no generator", TMIMEGenerator_ReciteVersion(nullptr, 10), -1},
        {"a generator without a class", TMIMEGenerator_ReciteVersion(&classlessG, 10), -1},
        {"a generator class without the procedure", TMIMEGenerator_ReciteVersion(&bareG, 10), 0},
        {"a generator class with it", TMIMEGenerator_ReciteVersion(&generator, 10), 12},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(row.fGot, row.fWant);
    }
}

}  // namespace
