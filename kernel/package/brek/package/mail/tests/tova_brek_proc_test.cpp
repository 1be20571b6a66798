// The gateway's request texts, the form serializer and the answer
// deserializer, over pipes of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generation.h"
#include "package/brek/package/mail/tests/mail_test_util.h"
#include "package/brek/package/mail/tova_brek_proc.h"
#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

std::string Taken(TString text)
{
    if (!text) return "<none>";
    std::string s;
    {
        // The inner block ends the lock before the handle is freed below, and the bytes already
        // sit in the std::string by then. The length comes from TString_Length, so the copy does
        // not depend on a terminating null.
        TovaLocked<const char, tova_vhandle> locked(text);
        s.assign(locked.get(), size_t(TString_Length(text)));
    }
    tova_std_vhandle_free(text);
    return s;
}

// The same contract as Taken for a fixed string: the reference passed in is deleted here. Pass a
// string made for the call, such as the result of BREKMailUtil_CreateURL, and never fHost or
// fVersion, which TearDown deletes itself.
std::string FixedText(TFixedString fixed)
{
    if (!fixed) return "<none>";
    std::string s;
    {
        HTTPFixedText text(fixed);
        s.assign(text.text(), size_t(text.length()));
    }
    TFixedString_Delete(fixed);
    return s;
}

class BrekProcTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        PipeStreamClass_Initialize(&fPipeClass);
        ASSERT_TRUE(TBREKMailClass_Initialize(&fClass));
        fMail = TMail_New(&fClass);
        fHost = FixedString_NewCS("gw.example.jp");
        fVersion = FixedString_NewCS("3.0");
    }
    // The mail goes before the class it was made from, and the base's TearDown runs last, after
    // everything the fixture holds has been released. An object freed after that call would still
    // count as left over in the tank.
    void TearDown() override
    {
        TFixedString_Delete(fHost);
        TFixedString_Delete(fVersion);
        TBREKMail_Delete(fMail);
        TBREKMailClass_Finalize(&fClass);
        TovaTankTest::TearDown();
    }
    // The value goes in with its explicit size, so line ends and other control bytes reach the
    // mail unchanged. A failed ASSERT here leaves only this helper; the test that called it goes
    // on.
    void Set(int32_t id, const std::string& value)
    {
        ASSERT_TRUE(TBREKMail_SetHeader(fMail, id, value.data(), int32_t(value.size()), tova_true));
    }
    void Body(const std::string& body)
    {
        tova_vhandle data = tova_std_vhandle_alloc(int32_t(body.size()));
        // The comma operators keep lock, copy and unlock together under the one `if`. With a
        // semicolon in their place an empty body would be unlocked without ever having been
        // locked.
        if (!body.empty()) std::memcpy(tova_std_vhandle_lock(data), body.data(), body.size()), tova_std_vhandle_unlock(data);
        // The handle is given to the mail and not freed here. A test may call Body again to
        // replace the text, as SerializerWritesLengthHeadAndBody does.
        ASSERT_TRUE(TBREKMail_SetBody(fMail, data, int32_t(body.size())));
    }
    std::string URL(int32_t type, int32_t kind, int32_t req, int32_t flags)
    {
        return FixedText(BREKMailUtil_CreateURL(fHost, type, kind, req, flags, 0, nullptr));
    }
    std::string Trailer(int32_t kind, int32_t position, int32_t count, const char* location, const char* id)
    {
        TString l = location ? String_NewCS(location) : tova_vhandle_nil;
        TString t = id ? String_NewCS(id) : tova_vhandle_nil;
        TString out = tova_vhandle_nil;
        EXPECT_EQ(BREKMailUtil_MakeRangeTrailer(kind, position, count, l, t, &out), 0);
        if (l) tova_std_vhandle_free(l);
        if (t) tova_std_vhandle_free(t);
        return Taken(out);
    }
    // The serializer's whole output through a pipe of `room` usable bytes.
    std::string Serialized(int32_t room, int32_t* out_steps = nullptr)
    {
        // `room` counts the bytes the pipe can really hold, and the pipe is created one larger
        // than that: Serialized(10) makes a pipe of 11.
        THStream pipe = THStream_NewPipe(&fPipeClass, room + 1);
        TMailSerialize s = TBREKMailSerialize_New();
        TMailSerialize_SetMail(s, fMail);
        TMailSerialize_SetStream(s, pipe);
        std::string out;
        int32_t r = TOVA_E_WOULDBLOCK, steps = 0;
        // Each turn lets the serializer take one step and then empties the pipe, also after the
        // final step, so the last bytes are not lost. Only the two "try again" results keep the
        // loop going, and the limit of 10000 turns a serializer that never ends into a failed
        // expectation instead of a hang.
        for (; steps < 10000 && r != TOVA_E_OK && (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP); ++steps) {
            r = TMailSerialize_Progress(s);
            char buffer[64];
            int32_t n = 0;
            do {
                // The byte count decides when the pipe is empty, not the result of the read. A
                // read that yields nothing sets or leaves `n` at 0 and ends the inner loop.
                THStream_Read(pipe, buffer, int32_t(sizeof buffer), &n);
                out.append(buffer, size_t(n));
            } while (n > 0);
        }
        EXPECT_EQ(r, TOVA_E_OK);
        EXPECT_TRUE(THStream_IsComplete(pipe));
        // Set while it runs or after: refused.
        EXPECT_EQ(TMailSerialize_SetMail(s, tova_handle_nil), -1);
        // The serializer still refers to the pipe, so it is deleted first.
        TMailSerialize_Delete(s);
        THStream_Delete(pipe);
        if (out_steps) *out_steps = steps;
        return out;
    }

    TStreamClass fPipeClass{};
    TMailClass fClass{};
    TMail fMail{};
    TFixedString fHost{};
    TFixedString fVersion{};
};

TEST_F(BrekProcTest, RequestURLs)
{
    // Type 1 is the send address, type 2 the receive addresses, with `kind` choosing the page;
    // type 3 has none. The flag bits add up: 0x100 gives GIF to PNG and 0x200 gives MIDI and AMR,
    // so 0x300 joins both with an ampersand, while 0x7F00 becomes ATT=ALL and 0 becomes ATT=NO.
    // Which `req` values exist depends on the kind: 2 is refused for kind 0 but gives REQ=RELD for
    // kind 4.
    const struct {
        int32_t type, kind, req, flags;
        const char* url;
    } cases[] = {
        {1, 0, 0, 0x7F00, "http://gw.example.jp/send.cgi"},
        {2, 0, 0, 0x7F00, "http://gw.example.jp/e_mes.cgi?REQ=AUTO&ATT=ALL"},
        {2, 0, 1, 0, "http://gw.example.jp/e_mes.cgi?REQ=WEB&ATT=NO"},
        {2, 1, 0, 0x300, "http://gw.example.jp/a_mes.cgi?ATT=GIF&ATT=JPEG&ATT=WBMP&ATT=PNG&ATT=MIDI&ATT=AMR"},
        // Bit 0x1000 selects a string the built-in six lack: its ampersand stays.
        {2, 2, 0, 0x1100, "http://gw.example.jp/b_mes.cgi?ATT=GIF&ATT=JPEG&ATT=WBMP&ATT=PNG&"},
        {2, 3, 0, 0x7F00, "http://gw.example.jp/c_mes.cgi?msn=NULLPELLAGW&REQ=AUTO&ATT=ALL"},
        {2, 4, 2, 0x400, "http://gw.example.jp/d_mes.cgi?msn=NULLPELLAGW&REQ=RELD&ATT=MP4"},
        {2, 5, 0, 0x7F00, "http://gw.example.jp/f_mes.cgi"},
        {2, 0, 2, 0x7F00, "<none>"},
        {2, 3, 1, 0x7F00, "<none>"},
        {2, 6, 0, 0x7F00, "<none>"},
        {3, 0, 0, 0x7F00, "<none>"},
    };
    for (const auto& c : cases) EXPECT_EQ(URL(c.type, c.kind, c.req, c.flags), c.url) << c.type << "/" << c.kind;
}

TEST_F(BrekProcTest, RequestHeads)
{
    TString head = tova_vhandle_nil;
    {
        // The object covers just this block, so a report is expected from this one call only.
        TovaExpectAsserts asserts;  // a send without a charset is reported
        ASSERT_EQ(BREKMailUtil_MakeSendHead(fHost, fVersion, tova_vhandle_nil, tova_vhandle_nil, &head), 0);
        EXPECT_TRUE(asserts.Saw("charset"));
    }
    // A missing charset falls back to utf-8, and a missing agent leaves its line in place with an
    // empty value. The head stops right after "Content-Length: " because the number is only known
    // to the form serializer, whose output starts with it.
    EXPECT_EQ(Taken(head), "POST http://gw.example.jp/send.cgi HTTP/1.1\r\nX-UE-AppType: mail\r\nX-UE-Version: 3.0\r\n"
                           "Host: gw.example.jp\r\nUser-Agent: \r\n"
                           "Content-Type: application/x-www-form-urlencoded;charset=utf-8\r\nContent-Length: ");
    TString agent = String_NewCS("UA");
    // A receive head also ends in the middle of a line, after "X-CID: " or "X-AID: ", and the
    // range trailer completes it. Kind 3 carries no X-UE lines while kind 1 below does.
    ASSERT_EQ(BREKMailUtil_MakeReceiveHead(fHost, 3, 0x7F00, 0, agent, fVersion, 0, nullptr, &head), 0);
    EXPECT_EQ(Taken(head), "GET http://gw.example.jp/c_mes.cgi?msn=NULLPELLAGW&REQ=AUTO&ATT=ALL HTTP/1.1\r\n"
                           "Host: gw.example.jp\r\nUser-Agent: UA\r\nX-CID: ");
    ASSERT_EQ(BREKMailUtil_MakeReceiveHead(fHost, 1, 0x7F00, 0, agent, fVersion, 0, nullptr, &head), 0);
    EXPECT_EQ(Taken(head), "GET http://gw.example.jp/a_mes.cgi?ATT=ALL HTTP/1.1\r\nX-UE-AppType: mail\r\n"
                           "X-UE-Version: 3.0\r\nHost: gw.example.jp\r\nUser-Agent: UA\r\nX-AID: ");
    // Clearing the debug text first makes sure that the message found below was written by this
    // call. Kind 0 has no address for req 2, and the head builder passes that on as TOVA_E_NOMEM.
    TovaClearDebugText();
    EXPECT_EQ(BREKMailUtil_MakeReceiveHead(fHost, 0, 0x7F00, 2, agent, fVersion, 0, nullptr, &head), TOVA_E_NOMEM);
    EXPECT_NE(TovaDebugText().find("BREKMailUtil_CreateURL : unknown req 2"), std::string::npos);
    tova_std_vhandle_free(agent);
}

// The older handsets' gateway takes no operator application headers and no
// mail-mode line, and knows no sixth receive path; the master keeps all three.
TEST_F(BrekProcTest, OlderHandsetsSendNoOperatorApplicationHeaders)
{
    TKernelGeneration master{};
    master.fVersionId = 172;
    // The older record starts as a copy of the master, so the two differ in the version and in
    // fMailOlderSession only, and a difference in the texts can come from nothing else.
    TKernelGeneration older = master;
    older.fVersionId = 164;
    older.fMailOlderSession = true;
    Set(BREK_MAIL_X_KEYWORDS, "T1/TO");
    // Id 27 is the header which the master's form writes as X-Mail-Mode and the older one leaves
    // out, although the mail carries it in both cases.
    Set(27, "M1");
    TString agent = String_NewCS("UA");
    const struct {
        const TKernelGeneration* record;
        const char* send;
        const char* receive;
        const char* last_path;
        const char* form;
    } cases[] = {
        {&master,
         "POST http://gw.example.jp/send.cgi HTTP/1.1\r\nX-UE-AppType: mail\r\nX-UE-Version: 3.0\r\n"
         "Host: gw.example.jp\r\nUser-Agent: UA\r\n",
         "GET http://gw.example.jp/a_mes.cgi?ATT=ALL HTTP/1.1\r\nX-UE-AppType: mail\r\n"
         "X-UE-Version: 3.0\r\nHost: gw.example.jp\r\nUser-Agent: UA\r\nX-AID: ",
         "http://gw.example.jp/f_mes.cgi", "\r\nX-Keywords: T1/TO\r\nX-Mail-Mode: M1\r\n\r\nBODY="},
        {&older,
         "POST http://gw.example.jp/send.cgi HTTP/1.1\r\nHost: gw.example.jp\r\nUser-Agent: UA\r\n",
         "GET http://gw.example.jp/a_mes.cgi?ATT=ALL HTTP/1.1\r\nHost: gw.example.jp\r\nUser-Agent: UA\r\nX-AID: ",
         "<none>", "\r\nX-Keywords: T1/TO\r\n\r\nBODY="},
    };
    for (const auto& c : cases) {
        // The record is in force for as long as this object lives, which is one turn of the loop.
        // All calls whose text depends on the generation have to stay inside that scope.
        const TKernelGenerationStandIn standIn(*c.record);
        const std::string id = std::to_string(c.record->fVersionId);
        TString head = tova_vhandle_nil;
        TString charset = String_NewCS("utf-8");
        ASSERT_EQ(BREKMailUtil_MakeSendHead(fHost, fVersion, agent, charset, &head), 0);
        tova_std_vhandle_free(charset);
        EXPECT_EQ(Taken(head), std::string(c.send) + "Content-Type: application/x-www-form-urlencoded;charset=utf-8"
                                                      "\r\nContent-Length: ") << id;
        ASSERT_EQ(BREKMailUtil_MakeReceiveHead(fHost, 1, 0x7F00, 0, agent, fVersion, 0, nullptr, &head), 0);
        EXPECT_EQ(Taken(head), c.receive) << id;
        EXPECT_EQ(URL(2, 4, 0, 0x7F00), "http://gw.example.jp/d_mes.cgi?msn=NULLPELLAGW&REQ=AUTO&ATT=ALL") << id;
        EXPECT_EQ(URL(2, 5, 0, 0x7F00), c.last_path) << id;
        int32_t length = 0;
        // The form head starts with "\r\n" because it ends the Content-Length line, and it stops
        // at "BODY=", where the encoded body follows.
        ASSERT_EQ(BREKMailUtil_MakeFormHead(fMail, &head, &length), 0);
        EXPECT_EQ(Taken(head), c.form) << id;
    }
    tova_std_vhandle_free(agent);
}

// Position and count are written with at least five digits. A count of -1 leaves out the slash and
// everything after it; -3 and -2 become words that start with the kind's letter, so kind 1 gives
// AIEOF and kind 4 gives DIEND.
TEST_F(BrekProcTest, RangeTrailers)
{
    EXPECT_EQ(Trailer(1, 2, 10, nullptr, nullptr), "00002/00010\r\n\r\n");
    EXPECT_EQ(Trailer(1, 0, -1, nullptr, nullptr), "00000\r\n\r\n");
    EXPECT_EQ(Trailer(1, 7, -3, nullptr, nullptr), "00007/AIEOF\r\n\r\n");
    EXPECT_EQ(Trailer(4, 1, -2, nullptr, nullptr), "00001/DIEND\r\n\r\n");
    // Five digits are a minimum width, not a limit: 123456 is written in full and nothing is cut.
    EXPECT_EQ(Trailer(0, 123456, 5, nullptr, nullptr), "123456/00005\r\n\r\n");
    // With both strings given, the count decides which one is sent. The EOF word (-3) takes the
    // transaction id and leaves the location out; an ordinary count does the reverse.
    EXPECT_EQ(Trailer(0, 7, -3, "loc", "tid"), "00007/EIEOF\r\nX-Transaction-ID: tid\r\n\r\n");
    EXPECT_EQ(Trailer(0, 7, 3, "loc", "tid"), "00007/00003\r\nX-Content-Location: loc\r\n\r\n");
}

TEST_F(BrekProcTest, FormEncoding)
{
    // Six bytes go in and twelve come out: "a+b" is 3, the CR LF pair counts as one line end and
    // takes 6, and the byte E9 takes 3.
    const std::string in = "a b\r\n\xE9";
    char out[32];
    int32_t consumed = 0;
    const int32_t n = MailUtil_FormEncode(out, int32_t(sizeof out), in.data(), int32_t(in.size()), 0, tova_true, &consumed);
    EXPECT_EQ(std::string(out, size_t(n)), "a+b%0D%0A%E9");
    EXPECT_EQ(consumed, 6);
    // A null buffer only counts. LF followed by CR is two line ends, not one pair, so the sum is 1
    // + 6 + 6 + 1 = 14.
    EXPECT_EQ(MailUtil_FormEncode(nullptr, 100, "x\n\ry", 4, 0, tova_true, nullptr), 14);
    // Without the plus rule the space needs a three-byte escape: 1 + 3 + 1 = 5.
    EXPECT_EQ(MailUtil_FormEncode(nullptr, 100, "a b", 3, 0, tova_false, nullptr), 5);
    // A unit that does not fit is not begun.
    EXPECT_EQ(MailUtil_FormEncode(out, 4, "ab\r", 3, 0, tova_true, &consumed), 2);
    // After "ab" two of the four bytes are left, but the line end needs six. Both counts therefore
    // stop at 2, and a caller can go on with the input from `consumed` once it has room again.
    EXPECT_EQ(consumed, 2);
}

TEST_F(BrekProcTest, SerializerWritesLengthHeadAndBody)
{
    Set(BREK_MAIL_X_KEYWORDS, "T1/TO");
    Body("x y");
    // The leading number completes the request head's Content-Length line. It counts the form
    // alone, "BODY=" with 5 bytes and "x+y" with 3, and not the X-Keywords line or the blank line
    // in between.
    EXPECT_EQ(Serialized(4096), "8\r\nX-Keywords: T1/TO\r\n\r\nBODY=x+y");

    Set(BREK_MAIL_X_S, std::string("A\nB"));
    Set(BREK_MAIL_X_T1 + 1, "second@x");  // X-T2 without X-T1: no X-T field at all
    Body("l1\nl2\r\nl3");
    const std::string form = "X-S=A%0D%0AB&BODY=l1%0D%0Al2%0D%0Al3";
    // A bare LF and a CR LF both come out as one %0D%0A, so the length has to be taken from the
    // encoded form. The X-Keywords value set before the first run is still in the mail, while the
    // body was replaced.
    EXPECT_EQ(Serialized(4096), std::to_string(form.size()) + "\r\nX-Keywords: T1/TO\r\n\r\n" + form);
}

TEST_F(BrekProcTest, SerializerKeepsLongValuesWhole)
{
    // Line ends grow sixfold: a subject or recipient of many is not cut.
    const std::string subject(40, '\n');
    const std::string recipient(60, '@');
    Set(BREK_MAIL_X_KEYWORDS, "T1/TO");
    Set(BREK_MAIL_X_S, subject);
    Set(BREK_MAIL_X_T1, recipient);
    // Each '~' takes three bytes, which makes the body 9000 bytes long. With the subject's 240,
    // the recipient's 180 and the field names the form has 4 + 240 + 6 + 180 + 6 + 9000 = 9436
    // bytes.
    Body(std::string(3000, '~'));
    std::string expected = "X-S=";
    for (int i = 0; i < 40; ++i) expected += "%0D%0A";
    expected += "&X-T1=";
    for (int i = 0; i < 60; ++i) expected += "%40";
    expected += "&BODY=";
    for (int i = 0; i < 3000; ++i) expected += "%7E";
    int32_t steps = 0;
    // A small pipe makes the serializer stop and go on where it stopped.
    EXPECT_EQ(Serialized(10, &steps), std::to_string(expected.size()) + "\r\nX-Keywords: T1/TO\r\n\r\n" + expected);
    // No step can write more than the ten bytes the pipe holds before it is emptied, so over 9400
    // bytes need more than 900 steps. The bound of 100 is loose on purpose; it only proves that
    // the serializer really was interrupted many times.
    EXPECT_GT(steps, 100);
}

TEST_F(BrekProcTest, SerializerWithoutKeywordsFails)
{
    Body("x");
    THStream pipe = THStream_NewPipe(&fPipeClass, 64);
    TMailSerialize s = TBREKMailSerialize_New();
    EXPECT_EQ(TMailSerialize_Progress(s), TOVA_E_WOULDBLOCK);  // no mail or stream yet
    TMailSerialize_SetMail(s, fMail);
    TMailSerialize_SetStream(s, pipe);
    // Without an X-Keywords header the mail cannot be sent, and no later step changes that: the
    // second call must report the same error and not start to write.
    EXPECT_EQ(TMailSerialize_Progress(s), TOVA_E_GENERIC);
    EXPECT_EQ(TMailSerialize_Progress(s), TOVA_E_GENERIC);
    TMailSerialize_Delete(s);
    THStream_Delete(pipe);
}

TEST_F(BrekProcTest, BlankLines)
{
    // `before` is what remains of the span after the call. On success the span is cut to the text
    // in front of the blank line, and the first blank line counts even when a later one uses other
    // line ends. Without one the span keeps its length: "a\r\nb\r\n" stays at 6.
    const struct {
        const char* text;
        int32_t found, before;
    } cases[] = {{"ab\r\n\r\ncd", 1, 2}, {"ab\n\ncd\r\n\r\n", 1, 2}, {"a\r\rb", 1, 1}, {"a\r\nb\r\n", 0, 6}, {"", 0, 0}};
    for (const auto& c : cases) {
        TBREKMailSpan span{c.text, int32_t(std::strlen(c.text))};
        TBREKMailSpan rest{};
        EXPECT_EQ(BREKMailUtil_FindBlankLine(&span, &rest), c.found) << c.text;
        EXPECT_EQ(span.fLength, c.before) << c.text;
    }
}

// Read leaves the deserializer in fDeserializer so that a test can still ask it for the range. A
// test that reads more than once has to delete it in between, because the next Read overwrites the
// handle.
class DeserializeTest : public BrekProcTest {
protected:
    // The mail read from `data` given in pieces of `piece` bytes; the last
    // result in `out_result`.
    TMail Read(const std::string& data, int32_t* out_result, size_t piece = 7)
    {
        // The size of 4096 matters: the tests with longer lines rely on such a line not fitting
        // into this stream.
        THStream pipe = THStream_NewPipe(&fPipeClass, 4096);
        fDeserializer = TBREKMailDeserialize_New();
        TMailDeserialize_SetMailClass(fDeserializer, &fClass);
        TMailDeserialize_SetStream(fDeserializer, pipe);
        size_t given = 0;
        int32_t r = TOVA_E_WOULDBLOCK;
        for (int i = 0; i < 10000 && (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP); ++i) {
            // The second half of the condition serves the empty answer. There is nothing to write
            // then, but one write of zero bytes has to happen to mark the stream's end.
            if (given < data.size() || !THStream_IsComplete(pipe)) {
                const size_t n = std::min(piece, data.size() - given);
                int32_t taken = 0;
                // The end flag goes along with the piece that reaches the end of the data. A full
                // pipe may take less than offered, so `given` advances by what was taken and the
                // remainder, with its flag, is offered again in the next turn.
                THStream_Write(pipe, data.data() + given, int32_t(n), given + n == data.size(), &taken);
                given += size_t(taken);
            }
            r = TMailDeserialize_Progress(fDeserializer);
        }
        *out_result = r;
        THStream_Delete(pipe);
        TMail mail = tova_handle_nil;
        // A mail that was taken belongs to the test, and fTaken makes TearDown delete it. After a
        // refused answer there is none, `mail` stays nil, and callers can test the result with
        // EXPECT_FALSE.
        if (TMailDeserialize_TakeMail(fDeserializer, &mail) == 0) fTaken = mail;
        return mail;
    }
    void TearDown() override
    {
        // Both objects have to go before the base's TearDown, which finalizes the mail class they
        // were made with.
        if (fTaken) TMail_Delete(fTaken);
        if (fDeserializer) TMailDeserialize_Delete(fDeserializer);
        BrekProcTest::TearDown();
    }
    TMailDeserialize fDeserializer{};
    TMail fTaken{};
};

TEST_F(DeserializeTest, AnswerBecomesAMail)
{
    int32_t r = 0;
    TMail mail = Read("HTTP/1.1 200 OK\r\nX-Keywords: FR0/UN\r\nX-S: first\r\nX-S: second\r\nX-Odd: skipped\r\n"
                      "X-AID: 3/10\r\nContent-Type: text/plain;\r\n charset=us-ascii\r\n\r\nbody line\r\n",
                      &r);
    ASSERT_EQ(r, TOVA_E_OK);
    ASSERT_TRUE(mail);
    EXPECT_EQ(mailtest::Value(mail, BREK_MAIL_X_KEYWORDS), "FR0/UN");
    EXPECT_EQ(mailtest::Value(mail, BREK_MAIL_X_S), "first");
    EXPECT_EQ(mailtest::Value(mail, BREK_MAIL_X_AID), "3/10");
    // The mail's text starts with the first MIME header and keeps those lines with the
    // continuation and line ends as they came. The status line, the operator headers and the
    // unknown X-Odd are not part of it.
    EXPECT_EQ(mailtest::Body(mail), "Content-Type: text/plain;\r\n charset=us-ascii\r\n\r\nbody line\r\n");
    int32_t position = 0, count = 0;
    EXPECT_EQ(TBREKMailDeserialize_GetRange(fDeserializer, &position, &count), 0);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(count, 10);
}

TEST_F(DeserializeTest, RangeWords)
{
    // The EOF word reads back as -3, the same count from which the trailer is made. The END word
    // reads as 0, although it is written for -2, so the two directions do not mirror each other.
    // Blanks and a plus sign before a number are accepted.
    const struct {
        const char* value;
        int32_t position, count;
    } cases[] = {{"00002/AIEOF", 2, -3}, {"00002/AIEND", 2, 0}, {" +5/ 7", 5, 7}};
    for (const auto& c : cases) {
        int32_t r = 0;
        Read(std::string("X-AID: ") + c.value + "\r\n\r\n", &r);
        EXPECT_EQ(r, TOVA_E_OK) << c.value;
        // Starting at -9 shows a value the call failed to set, since no row expects it.
        int32_t position = -9, count = -9;
        TBREKMailDeserialize_GetRange(fDeserializer, &position, &count);
        EXPECT_EQ(position, c.position) << c.value;
        EXPECT_EQ(count, c.count) << c.value;
        TMailDeserialize_Delete(fDeserializer);
        TMail_Delete(fTaken);
        // Clearing both handles keeps TearDown from deleting them a second time after the last
        // row.
        fDeserializer = tova_handle_nil;
        fTaken = tova_handle_nil;
    }
}

TEST_F(DeserializeTest, BadAnswersAreRefused)
{
    int32_t r = 0;
    EXPECT_FALSE(Read("no colon here\r\n\r\n", &r));
    EXPECT_EQ(r, TOVA_E_GENERIC);
    // Only the deserializer needs deleting between these reads, as a refused answer leaves no
    // mail. The one from the last read is left to TearDown.
    TMailDeserialize_Delete(fDeserializer);
    EXPECT_FALSE(Read("X-AID: 12\r\n\r\n", &r));  // a range without its slash
    EXPECT_EQ(r, TOVA_E_GENERIC);
    TMailDeserialize_Delete(fDeserializer);
    // An answer that ends inside its header lines is incomplete, not awaited forever.
    EXPECT_FALSE(Read("X-Keywords: FR0/UN\r\nX-S: cut", &r));
    EXPECT_EQ(r, TOVA_E_GENERIC);
    TMailDeserialize_Delete(fDeserializer);
    // A header line longer than the stream can hold never ends there: refused,
    // not awaited forever.
    EXPECT_FALSE(Read("X-S: " + std::string(5000, 's') + "\r\n\r\nbody", &r, 512));
    // X-S is a header whose value the mail keeps, so its line must be in the stream as a whole
    // before it can be read; 5005 bytes never fit into 4096.
    EXPECT_EQ(r, TOVA_E_GENERIC);
}

TEST_F(DeserializeTest, LinesLongerThanTheStreamThatAreNotKeptPassThrough)
{
    // The stream holds 4096 bytes; lines the mail keeps no value of (the
    // status line, a header of neither table) or copies into its body (a MIME
    // header line and its continuation) need not fit it whole.
    const std::string pad(6000, 'p');
    // `head` is the line under test and `body` what the mail must hold in the end. The first two
    // rows drop the long line; the last two copy it in front of the Content-Type line that
    // follows.
    const struct {
        std::string head, body;
    } cases[] = {
        {"HTTP/1.1 200 " + pad + "\r\n", "Content-Type: text/plain\r\n\r\nbody"},
        {"X-Pad: " + pad + "\r\n", "Content-Type: text/plain\r\n\r\nbody"},
        // A colon deep in the line belongs to it, whatever piece it comes in.
        {"Content-Disposition: attachment; filename=\"" + pad + ":x\"\r\n",
         "Content-Disposition: attachment; filename=\"" + pad + ":x\"\r\nContent-Type: text/plain\r\n\r\nbody"},
        {"Content-Disposition: attachment;\r\n filename=\"" + pad + "\"\r\n",
         "Content-Disposition: attachment;\r\n filename=\"" + pad + "\"\r\nContent-Type: text/plain\r\n\r\nbody"},
    };
    for (const auto& c : cases) {
        int32_t r = 0;
        TMail mail = Read("X-Keywords: FR0/UN\r\n" + c.head + "X-AID: 3/10\r\nContent-Type: text/plain\r\n\r\nbody", &r);
        ASSERT_EQ(r, TOVA_E_OK) << c.head.substr(0, 40);
        // The X-AID line comes right after the long one, so reading it correctly proves that the
        // long line was ended at its own line end, not somewhere inside.
        EXPECT_EQ(mailtest::Value(mail, BREK_MAIL_X_AID), "3/10") << c.head.substr(0, 40);
        EXPECT_EQ(mailtest::Body(mail), c.body) << c.head.substr(0, 40);
        TMailDeserialize_Delete(fDeserializer);
        TMail_Delete(fTaken);
        fDeserializer = tova_handle_nil;
        fTaken = tova_handle_nil;
    }
    // Such a line that the answer's end cuts is as incomplete as a short one.
    int32_t r = 0;
    EXPECT_FALSE(Read("X-Keywords: FR0/UN\r\nX-Pad: " + pad, &r));
    EXPECT_EQ(r, TOVA_E_GENERIC);
}

TEST_F(DeserializeTest, EmptyAnswerGivesAnEmptyMail)
{
    int32_t r = 0;
    TMail mail = Read("", &r);
    EXPECT_EQ(r, TOVA_E_OK);
    ASSERT_TRUE(mail);
    EXPECT_EQ(mailtest::Body(mail), "");
    // Reset for the next batch: a fresh mail from the same deserializer.
    EXPECT_EQ(TBREKMailDeserialize_Reset(fDeserializer), 1);
    EXPECT_EQ(TMailDeserialize_SetMailClass(fDeserializer, &fClass), 0);
}

TEST_F(DeserializeTest, BareLineFeedsKeepTheirOwnLineEnds)
{
    int32_t r = 0;
    // Pieces of a single byte split the input at every possible place, also between the two line
    // feeds that end the headers.
    TMail mail = Read("X-Keywords: FR0/UN\nContent-Type: text/plain\n\nhi\n", &r, 1);
    ASSERT_EQ(r, TOVA_E_OK);
    EXPECT_EQ(mailtest::Body(mail), "Content-Type: text/plain\n\nhi\n");
}

// The older handsets' reading: the callback is asked about the mail's text
// parts and image addresses before the answer is done.
class OlderDeserializeTest : public DeserializeTest {
protected:
    OlderDeserializeTest()
    {
        fOlder.fMailOlderSession = true;
        TBREKMailDeserialize_SetNotify(tova_handle_nil, nullptr, nullptr);
    }
    // Every call of the callback as "event:value", and answers in turn.
    static int32_t Record(TMailDeserialize des, void* user, int32_t event, const char* value, int32_t length)
    {
        // `user` is the fixture that ReadOlder registered. The value is copied with its length,
        // and events that come without one are recorded as "-".
        auto* self = static_cast<OlderDeserializeTest*>(user);
        EXPECT_EQ(des, self->fDeserializer);
        self->fCalls.push_back(std::to_string(event) + ":" + (value ? std::string(value, size_t(length)) : "-"));
        // Once the prepared answers are used up each further call gets 0, which lets the reading
        // go on. A test therefore only lists answers up to the last one that matters.
        if (self->fAnswers.empty()) return 0;
        const int32_t answer = self->fAnswers.front();
        self->fAnswers.erase(self->fAnswers.begin());
        return answer;
    }
    // As DeserializeTest::Read, with the callback set before the first step.
    TMail ReadOlder(const std::string& data, int32_t* out_result)
    {
        THStream pipe = THStream_NewPipe(&fPipeClass, 4096);
        fDeserializer = TBREKMailDeserialize_New();
        TMailDeserialize_SetMailClass(fDeserializer, &fClass);
        TMailDeserialize_SetStream(fDeserializer, pipe);
        // Callback and base address are set before the first step, because the very first event is
        // already part of the expected calls.
        TBREKMailDeserialize_SetNotify(fDeserializer, Record, this);
        TBREKMailDeserialize_SetBase(fDeserializer, fBase);
        int32_t taken = 0;
        // The whole answer is written in one go together with the end mark, so it has to fit into
        // the pipe; the check below catches test data that has grown too long.
        THStream_Write(pipe, data.data(), int32_t(data.size()), tova_true, &taken);
        EXPECT_EQ(size_t(taken), data.size());
        int32_t r = TOVA_E_WOULDBLOCK;
        for (int i = 0; i < 200 && (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP); ++i) {
            r = TMailDeserialize_Progress(fDeserializer);
            fCodes.push_back(TBREKMailDeserialize_LastCode(fDeserializer));
        }
        *out_result = r;
        THStream_Delete(pipe);
        TMail mail = tova_handle_nil;
        if (TMailDeserialize_TakeMail(fDeserializer, &mail) == 0) fTaken = mail;
        return mail;
    }
    // What one case of a table made goes before the next.
    void NextCase()
    {
        if (fTaken) TMail_Delete(fTaken);
        fTaken = tova_handle_nil;
        if (fDeserializer) TMailDeserialize_Delete(fDeserializer);
        fDeserializer = tova_handle_nil;
        if (fBase) TFixedString_Delete(fBase);
        fBase = tova_handle_nil;
        // fAnswers and fCodes are not cleared here. A table test has to assign the answers anew
        // for each row, and one that compares the codes should read a single answer only.
        fCalls.clear();
    }
    std::string Calls() const
    {
        std::string all;
        for (const auto& call : fCalls) all += (all.empty() ? "" : "|") + call;
        return all;
    }
    void TearDown() override
    {
        if (fBase) TFixedString_Delete(fBase);
        DeserializeTest::TearDown();
    }
    TKernelGeneration fOlder{};
    TFixedString fBase{};
    std::vector<std::string> fCalls;
    std::vector<int32_t> fAnswers;
    std::vector<int32_t> fCodes;
};

TEST_F(OlderDeserializeTest, CallbackHearsOfTheTextPartsAndImageAddresses)
{
    const TKernelGenerationStandIn standIn(fOlder);
    const std::string plain = "Content-Type: text/plain\r\n\r\nhello\r\n";
    // One address is quoted, one is not, one tag is in capitals, and a.gif comes twice. The
    // duplicate is reported once, so two images are counted and not three.
    const std::string html = "Content-Type: text/html\r\n\r\n<img src=\"a.gif\"><IMG SRC=b.gif><img src=a.gif>\r\n";
    // The HTML part comes first and the plain one second, so the plain part is chosen by its type
    // and not by its place.
    const std::string alternative =
        "Content-Type: multipart/alternative; boundary=\"zz\"\r\n\r\n--zz\r\nContent-Type: text/html\r\n\r\n"
        "<img src=x.gif>\r\n--zz\r\nContent-Type: text/plain\r\n\r\nplain one\r\n--zz--\r\n";
    const struct {
        const char* head;  // the answer's operator lines
        std::string mime;
        const char* calls;
        int32_t images;
    } cases[] = {
        // A plain part is asked about, never the HTML one beside it.
        {"X-AID: 1/3\r\n", alternative, "0:-|1:plain one|4:-", 0},
        {"X-AID: 1/3\r\n", plain, "0:-|1:hello\r\n|4:-", 0},
        // The first two lists' mails have their images collected.
        {"X-AID: 1/3\r\n", html, "0:-|2:<img src=\"a.gif\"><IMG SRC=b.gif><img src=a.gif>\r\n|"
                                 "3:http://gw.example.jp/box/a.gif|3:http://gw.example.jp/box/b.gif|4:-", 2},
        {"X-T1: 2/3\r\n", html, "0:-|2:<img src=\"a.gif\"><IMG SRC=b.gif><img src=a.gif>\r\n|4:-", 0},
        {"X-BID: 1/3\r\n", html, "0:-|2:<img src=\"a.gif\"><IMG SRC=b.gif><img src=a.gif>\r\n|"
                                 "3:http://gw.example.jp/box/a.gif|3:http://gw.example.jp/box/b.gif|4:-", 2},
        {"X-CID: 1/3\r\n", html, "0:-|2:<img src=\"a.gif\"><IMG SRC=b.gif><img src=a.gif>\r\n|4:-", 0},
        {"X-AID: 1/3\r\n", "Content-Type: image/gif\r\n\r\nGIF\r\n", "0:-|4:-", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mime);
        // Relative addresses replace the last part of the base: with ".../box/mail.cgi" the image
        // a.gif becomes ".../box/a.gif".
        fBase = FixedString_NewCS("http://gw.example.jp/box/mail.cgi");
        int32_t r = -99;
        TMail mail = ReadOlder(std::string("HTTP/1.1 200 OK\r\nX-Keywords: FR0/UN\r\n") + c.head + c.mime, &r);
        EXPECT_EQ(r, TOVA_E_OK);
        ASSERT_TRUE(mail);
        EXPECT_EQ(mailtest::Body(mail), c.mime);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(TBREKMailDeserialize_ImageCount(fDeserializer), c.images);
        NextCase();
    }
}

TEST_F(OlderDeserializeTest, AnswersOfTheCallbackSteerTheReading)
{
    const TKernelGenerationStandIn standIn(fOlder);
    const std::string html = "Content-Type: text/html\r\n\r\n<img src=a.gif><img src=b.gif><img src=c.gif>\r\n";
    const std::string answer = "HTTP/1.1 200 OK\r\nX-AID: 1/3\r\n" + html;
    const std::string body = "2:<img src=a.gif><img src=b.gif><img src=c.gif>\r\n";
    const std::string a = "3:http://h/a.gif", b = "3:http://h/b.gif", c = "3:http://h/c.gif";
    // In the third row the answers go to the HTML part (0), a (0), b (-3, -3, -1) and c (0). So b
    // is asked about three times and ends refused, and the flags are 1, 0, 1.
    const struct {
        std::vector<int32_t> answers;  // after the answer for event 0
        std::string calls;
        std::vector<int32_t> flags;
    } cases[] = {
        // -1 on the HTML part: no image is scanned.
        {{-1}, "0:-|" + body + "|4:-", {0, 0, 0}},
        // Any other answer is asked again.
        {{5, -3, 0}, "0:-|" + body + "|" + body + "|" + body + "|" + a + "|" + b + "|" + c + "|4:-", {1, 1, 1}},
        // -1 on an address clears its flag; -3 asks about the same one again.
        {{0, 0, -3, -3, -1, 0}, "0:-|" + body + "|" + a + "|" + b + "|" + b + "|" + b + "|" + c + "|4:-", {1, 0, 1}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.calls);
        fBase = FixedString_NewCS("http://h/");
        fAnswers = {0};
        fAnswers.insert(fAnswers.end(), k.answers.begin(), k.answers.end());
        int32_t r = -99;
        ASSERT_TRUE(ReadOlder(answer, &r));
        EXPECT_EQ(r, TOVA_E_OK);
        EXPECT_EQ(Calls(), k.calls);
        // In the first row no address was collected, and the flag of an index without an entry
        // reads as 0.
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(TBREKMailDeserialize_ImageFlag(fDeserializer, i), k.flags[size_t(i)]) << i;
        NextCase();
    }
}

TEST_F(OlderDeserializeTest, LastCodeIsTheHeaderReadersWhileTheMailIsRead)
{
    const TKernelGenerationStandIn standIn(fOlder);
    // A refused text part (-1) keeps nothing of the mail from being read.
    fAnswers = {0, -1};
    int32_t r = -99;
    TMail mail = ReadOlder("HTTP/1.1 200 OK\r\nX-AID: 1/3\r\nContent-Type: text/plain\r\n\r\nhi\r\n", &r);
    EXPECT_EQ(r, TOVA_E_OK);
    ASSERT_TRUE(mail);
    EXPECT_EQ(mailtest::Body(mail), "Content-Type: text/plain\r\n\r\nhi\r\n");
    // One line a step: the code shows once the body is being read (the
    // last line a MIME header), not while the parts are asked about.
    EXPECT_EQ(fCodes, (std::vector<int32_t>{0, 0, 0, -2, 0, 0}));
    // After the last step the code is 0 again, so the -2 seen on the way is not a result that
    // stays.
    EXPECT_EQ(TBREKMailDeserialize_LastCode(fDeserializer), 0);
}

TEST_F(OlderDeserializeTest, RangeOfTheFifthListIsReadAndNoSixth)
{
    // A position of 0 means that the line was not taken as a range. X-FID counts for the master
    // alone, which fits the sixth receive path that the older handsets lack.
    const struct {
        const char* line;
        bool older;
        int32_t position;
    } cases[] = {
        {"X-EID: 4/9\r\n", true, 4},
        {"X-FID: 4/9\r\n", true, 0},
        {"X-FID: 4/9\r\n", false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TKernelGeneration record{};
        record.fMailOlderSession = c.older;
        const TKernelGenerationStandIn standIn(record);
        int32_t r = -99;
        ASSERT_TRUE(ReadOlder(std::string("HTTP/1.1 200 OK\r\n") + c.line + "Content-Type: text/plain\r\n\r\nx\r\n", &r));
        EXPECT_EQ(r, TOVA_E_OK);
        int32_t position = 0, count = 0;
        TBREKMailDeserialize_GetRange(fDeserializer, &position, &count);
        EXPECT_EQ(position, c.position);
        NextCase();
    }
}

TEST_F(OlderDeserializeTest, DeserializerGoneBeforeTheEndLeavesNothingBehind)
{
    const TKernelGenerationStandIn standIn(fOlder);
    THStream pipe = THStream_NewPipe(&fPipeClass, 4096);
    fDeserializer = TBREKMailDeserialize_New();
    TMailDeserialize_SetMailClass(fDeserializer, &fClass);
    TMailDeserialize_SetStream(fDeserializer, pipe);
    // The answer stops after a MIME header, without the blank line and without the end mark, so
    // three steps leave the reading in the middle of the header lines.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
    int32_t taken = 0;
    THStream_Write(pipe, head.data(), int32_t(head.size()), tova_false, &taken);
    for (int i = 0; i < 3; ++i) TMailDeserialize_Progress(fDeserializer);
    // The reset has to drop the half-read mail itself, as nothing here takes it. The class is then
    // given anew before the next step.
    EXPECT_EQ(TBREKMailDeserialize_Reset(fDeserializer), 1);
    EXPECT_EQ(TMailDeserialize_SetMailClass(fDeserializer, &fClass), 0);
    TMailDeserialize_Progress(fDeserializer);
    TMailDeserialize_Delete(fDeserializer);
    fDeserializer = tova_handle_nil;
    THStream_Delete(pipe);
    // The fixture's tank finds whatever the parsers left.
}

}  // namespace
