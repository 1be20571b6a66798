// The standard MIME generator: trees built by program are written as the
// bytes expected, step by step into a stream that is drained between steps.
#include <functional>
#include <string>

#include "mime2_test_dump.h"
#include "package/tova/package/mime/tova_mime_asm.h"
#include "package/tova/package/mime/tova_mime_gen.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/token/tova_random.h"

namespace tova2 {
namespace {

// Checks that a message tree comes out of the generator as exact bytes, whatever the size of the
// stream it is written to. Most tests build a tree through the parts and headers views, then let
// Generate step the generator and empty the stream after each step until the answer is no longer
// -2. Other tests call the scriptor functions directly to check their room accounting, or drive
// the generator by hand to see it wait or fail. Trees are made from fClass, so a test deletes its
// tree before TearDown finalizes the class.
class Tova2MimeGenTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the class is initialized and
        // finalized within its span.
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(MIMEData_Initialize(&fClass));
        THMemStream_InitOps(&fOps);
    }
    void TearDown() override
    {
        MIMEData_Finalize(&fClass);
        Tova2MemoryTest::TearDown();
    }

    // A new message with a top part; its parts view.
    TMIMEParts NewMessage(TMIMEData* out_data)
    {
        *out_data = MIMEData_New(&fClass);
        // A new tree has no part at all; the root must be added before the view is taken, and then
        // sits at index 0 of that view. The caller owns the tree and ends it with
        // TMIMEData_Delete.
        EXPECT_TRUE(TMIMEData_AddRoot(*out_data));
        TMIMEParts top{};
        TMIMEData_GetMIMEParts(*out_data, &top);
        return top;
    }
    static TMIMEHeaders Headers(const TMIMEParts& parts, int32_t index)
    {
        // The view starts zeroed and the call's answer is ignored, so a wrong index shows up later
        // as wrong bytes, not here.
        TMIMEHeaders h{};
        TMIMEParts_GetMIMEHeaders(&parts, index, &h);
        return h;
    }
    // Parameters hang below one header, so that header must have been added before its index is
    // used here. In the cases below the content type goes in first and is therefore header 0.
    static TMIMEHeaders Params(const TMIMEHeaders& headers, int32_t index)
    {
        TMIMEHeaders p{};
        TMIMEHeaders_GetMIMEParams(&headers, index, &p);
        return p;
    }
    // The view can be taken while the part still has no subparts; TMIMEParts_AddPart through it
    // then creates them, and only after that do their indexes work in Headers and TextPart.
    static TMIMEParts Sub(const TMIMEParts& parts, int32_t index)
    {
        TMIMEParts s{};
        TMIMEParts_GetMIMEParts(&parts, index, &s);
        return s;
    }
    // A text part with its type and body under `parts`.
    static void TextPart(const TMIMEParts& parts, int32_t index, const char* type, const char* body)
    {
        const TMIMEHeaders h = Headers(parts, index);
        // The name is given as text, not as a registry pair. The generator still accepts it as the
        // part's content type, which the nested case relies on throughout.
        TMIMEHeaders_AddHeaderSS(&h, "Content-Type", 12, type, tova_strlen(type), 0);
        // Stored coding 0 and no transfer encoding header: the body is written unchanged. The last
        // argument asks for a copy, so the caller's bytes need not outlive the call.
        TMIMEParts_NewBodySS(&parts, index, body, tova_strlen(body), 0, tova_true);
    }

    // The generated text; *out_result the last progress answer. `room` is
    // the stream's size (it holds room - 1 bytes); calls counts the progress calls.
    std::string Generate(TMIMEData data, int32_t room, int32_t* out_result, int32_t* out_calls = nullptr)
    {
        std::string text;
        const TMIMEGenerator gen = TMIMEGenerator_New(&iTmlGenerator);
        EXPECT_TRUE(gen);
        const THStream out = THStream_NewMemory(&fOps, room);
        EXPECT_TRUE(out);
        EXPECT_TRUE(TMIMEGenerator_SetMIMEData(gen, data));
        // A generator takes its data once; a second call must be refused even with the same tree.
        EXPECT_FALSE(TMIMEGenerator_SetMIMEData(gen, data));
        TMIMEGenerator_SetStream(gen, out);
        // -2 means that there is more to write, 0 that the message is complete, and -1 that it
        // failed. Starting at -2 lets the loop make its first call.
        int32_t result = -2;
        int32_t calls = 0;
        // The cap keeps a generator that makes no headway from hanging the test. The result then
        // stays -2, which no caller accepts.
        for (; calls < 100000 && result == -2; ++calls) {
            result = TMIMEGenerator_Progress(gen);
            char buffer[512];
            int32_t n = 0;
            do {
                n = 0;
                // Reading until nothing comes back empties the stream even when it holds more than
                // the 512 bytes of the buffer, as it can with a room of 4096. The next step then
                // starts with the full room again.
                THStream_Read(out, buffer, int32_t(sizeof(buffer)), &n);
                text.append(buffer, size_t(n));
            } while (n > 0);
        }
        if (out_result) *out_result = result;
        if (out_calls) *out_calls = calls;
        // The stream was only lent to the generator, so the test deletes it itself, once no
        // further progress call will be made.
        THStream_Delete(out);
        TMIMEGenerator_Delete(gen);
        return text;
    }

    MIMEData fClass{};
    THStreamOps fOps{};
};

// Each tree is generated three times with different rooms and must give the same text each time.
// This shows both that the splitting into steps leaves no trace in the output and that generating
// does not use up the tree.
TEST_F(Tova2MimeGenTest, TreesAreWrittenAsTheirBytes)
{
    // The boundary is drawn from the kernel's random numbers as the mail
    // package draws it: 16 letters and digits after seeding with 1.
    tova_random_seed(1);
    std::string boundary;
    static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // There are 62 characters in the table, so the bound must be 62: the draw picks an index from
    // 0 to 61. The fixed seed makes the boundary the same in each run.
    for (int i = 0; i < 16; ++i) boundary += kChars[tova_random_under(62)];
    const std::string b = boundary;

    struct Case {
        const char* name;
        std::function<void(const TMIMEParts&)> build;
        std::string bytes;
    } cases[] = {
        {"text part",
         [](const TMIMEParts& top) {
             const TMIMEHeaders h = Headers(top, 0);
             // The pair {2,1} names Content-Type and {3,7} is text/plain. The version line
             // expected first is not added here, because the generator writes it by itself.
             TMIMEHeaders_AddHeaderII(&h, 2, 1, 3, 7);
             TMIMEHeaders p = Params(h, 0);
             TMIMEHeaders_AddHeaderSS(&p, "charset", 7, "Shift_JIS", 9, 0);
             TMIMEHeaders_AddHeaderSS(&h, "Subject", 7, "hello", 5, 0);
             TMIMEParts_NewBodySS(&top, 0, "body\r\n", 6, 0, tova_true);
         },
         "MIME-Version: 1.0\r\nContent-Type: text/plain;\r\n\tcharset=\"Shift_JIS\"\r\nSubject: hello\r\n\r\nbody\r\n"},
        {"mixed",
         [&](const TMIMEParts& top) {
             const TMIMEHeaders h = Headers(top, 0);
             TMIMEHeaders_AddHeaderII(&h, 2, 1, 3, 47);
             TMIMEHeaders p = Params(h, 0);
             // The name comes from the registry, {2,11} being boundary, while the value is free
             // text. The generator puts the value in quotes and uses the same value for the
             // delimiter lines between the parts.
             TMIMEHeaders_AddHeaderIS(&p, 2, 11, b.data(), int32_t(b.size()), 0);
             const TMIMEParts sub = Sub(top, 0);
             TMIMEParts_AddPart(&sub);
             TMIMEParts_AddPart(&sub);
             TextPart(sub, 0, "text/plain", "one");
             TextPart(sub, 1, "text/html", "<b>two</b>");
         },
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed;\r\n\tboundary=\"" + b + "\"\r\n\r\n--" + b +
             "\r\nContent-Type: text/plain\r\n\r\none\r\n--" + b +
             "\r\nContent-Type: text/html\r\n\r\n<b>two</b>\r\n--" + b + "--\r\n"},
        {"nested alternative",
         [](const TMIMEParts& top) {
             const TMIMEHeaders h = Headers(top, 0);
             TMIMEHeaders_AddHeaderSS(&h, "Content-Type", 12, "multipart/mixed", 15, 0);
             TMIMEHeaders p = Params(h, 0);
             TMIMEHeaders_AddHeaderSS(&p, "boundary", 8, "A", 1, 0);
             const TMIMEParts sub = Sub(top, 0);
             TMIMEParts_AddPart(&sub);
             TMIMEParts_AddPart(&sub);
             const TMIMEHeaders h0 = Headers(sub, 0);
             TMIMEHeaders_AddHeaderSS(&h0, "Content-Type", 12, "multipart/alternative", 21, 0);
             TMIMEHeaders p0 = Params(h0, 0);
             TMIMEHeaders_AddHeaderSS(&p0, "boundary", 8, "B", 1, 0);
             // The inner multipart has its own boundary B. Its closing line ends in a line break,
             // and the next A line brings a line break of its own, hence the empty line between
             // them in the expected text.
             const TMIMEParts alt = Sub(sub, 0);
             TMIMEParts_AddPart(&alt);
             TMIMEParts_AddPart(&alt);
             TextPart(alt, 0, "text/plain", "p");
             TextPart(alt, 1, "text/html", "h");
             TextPart(sub, 1, "text/plain", "last");
         },
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed;\r\n\tboundary=\"A\"\r\n\r\n--A"
         "\r\nContent-Type: multipart/alternative;\r\n\tboundary=\"B\"\r\n\r\n--B"
         "\r\nContent-Type: text/plain\r\n\r\np\r\n--B\r\nContent-Type: text/html\r\n\r\nh\r\n--B--\r\n\r\n--A"
         "\r\nContent-Type: text/plain\r\n\r\nlast\r\n--A--\r\n"},
        {"empty multipart",
         [](const TMIMEParts& top) {
             const TMIMEHeaders h = Headers(top, 0);
             // A multipart without subparts still gets an opening and a closing boundary line,
             // with nothing between them.
             TMIMEHeaders_AddHeaderII(&h, 2, 1, 3, 47);
             TMIMEHeaders p = Params(h, 0);
             TMIMEHeaders_AddHeaderSS(&p, "boundary", 8, "E", 1, 0);
         },
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed;\r\n\tboundary=\"E\"\r\n\r\n--E\r\n--E--\r\n"},
        // Its two boundary lines come in one step: the second must see the
        // room the first left (80 bytes hold the first, not both).
        {"empty multipart, long boundary",
         [](const TMIMEParts& top) {
             const TMIMEHeaders h = Headers(top, 0);
             TMIMEHeaders_AddHeaderII(&h, 2, 1, 3, 47);
             TMIMEHeaders p = Params(h, 0);
             // The opening line takes 42 bytes and the closing one, with its line breaks, 48:
             // together 90, more than the 79 that a room of 80 can hold. The string ends with the
             // lambda, before Generate runs, so the case also depends on the tree holding its own
             // copy of the value.
             const std::string b40(40, 'L');
             TMIMEHeaders_AddHeaderSS(&p, "boundary", 8, b40.data(), 40, 0);
         },
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed;\r\n\tboundary=\"" + std::string(40, 'L') +
             "\"\r\n\r\n--" + std::string(40, 'L') + "\r\n--" + std::string(40, 'L') + "--\r\n"},
        {"base64 and quoted-printable",
         [](const TMIMEParts& top) {
             const TMIMEHeaders h = Headers(top, 0);
             TMIMEHeaders_AddHeaderII(&h, 2, 1, 3, 47);
             TMIMEHeaders p = Params(h, 0);
             TMIMEHeaders_AddHeaderSS(&p, "boundary", 8, "C", 1, 0);
             const TMIMEParts sub = Sub(top, 0);
             TMIMEParts_AddPart(&sub);
             TMIMEParts_AddPart(&sub);
             const TMIMEHeaders h0 = Headers(sub, 0);
             TMIMEHeaders_AddHeaderII(&h0, 2, 1, 3, 10);
             // {4,4} asks for base64 while the body is stored with coding 0, so the generator has
             // to encode it while writing.
             TMIMEHeaders_AddHeaderII(&h0, 2, 2, 4, 4);
             // 58 bytes are one more than a full base64 line takes: 57 bytes give 76 characters,
             // and the last "a" becomes "YQ==" on a second line.
             const std::string bytes(58, 'a');
             TMIMEParts_NewBodySS(&sub, 0, bytes.data(), 58, 0, tova_true);
             const TMIMEHeaders h1 = Headers(sub, 1);
             TMIMEHeaders_AddHeaderII(&h1, 2, 1, 3, 7);
             TMIMEHeaders_AddHeaderSS(&h1, "Content-Transfer-Encoding", 25, "quoted-printable", 16, 0);
             // The stored coding 1 is 8bit. In quoted-printable the byte 0xE9 and the equals sign
             // must be escaped, as =E9 and =3D, while the line break stays a real one.
             TMIMEParts_NewBodySS(&sub, 1, "caf\xE9 = ok\r\nnext", 15, 1, tova_true);
         },
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed;\r\n\tboundary=\"C\"\r\n\r\n--C"
         "\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
             std::string("YWFh") + std::string(72, 'x') + "\r\nYQ==\r\n\r\n--C" +
             "\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
             "caf=E9 =3D ok\r\nnext\r\n--C--\r\n"},
        {"encoded words",
         [](const TMIMEParts& top) {
             const TMIMEHeaders h = Headers(top, 0);
             TMIMEHeaders_AddHeaderII(&h, 2, 1, 3, 7);
             // The last argument is the charset tag: 1 gives Shift_JIS and 3 ISO-2022-JP, where 0
             // leaves the text bare. These four bytes take 8 characters in B and 12 in Q, so B is
             // written.
             TMIMEHeaders_AddHeaderSS(&h, "Subject", 7, "\x82\xA0\x82\xA2", 4, 1);
             TMIMEHeaders_AddHeaderSS(&h, "X-Jis", 5, "\x1b$B$3\x1b(B", 8, 3);
             // Plain letters are still wrapped because the tag is not 0. Q needs 3 characters here
             // and B would need 4.
             TMIMEHeaders_AddHeaderSS(&h, "X-Q", 3, "abc", 3, 1);
         },
         "MIME-Version: 1.0\r\nContent-Type: text/plain\r\nSubject: =?Shift_JIS?B?gqCCog==?="
         // The X-Jis value takes as many characters in Q as in B: Q is written.
         "\r\nX-Jis: =?ISO-2022-JP?Q?=1B$B$3=1B(B?=\r\nX-Q: =?Shift_JIS?Q?abc?=\r\n\r\n"},
    };
    // The base64 line: 57 bytes of "a" are "YWFh" 19 times.
    std::string line;
    for (int i = 0; i < 19; ++i) line += "YWFh";
    // Case 5 is the base64 one and holds "YWFh" plus 72 filler letters, 76 in all, which give way
    // to the real line. A case added before it shifts this index.
    cases[5].bytes.replace(cases[5].bytes.find("YWFh"), 76, line);

    for (const Case& c : cases) {
        TMIMEData data = tova_handle_nil;
        const TMIMEParts top = NewMessage(&data);
        c.build(top);
        for (int32_t room : {4096, 100, 80}) {
            // 1 is not an answer the test expects, so the check for 0 proves that Generate has set
            // it.
            int32_t result = 1;
            EXPECT_EQ(Generate(data, room, &result), c.bytes) << c.name << " room " << room;
            EXPECT_EQ(result, 0) << c.name;
        }
        TMIMEData_Delete(data);
    }
    EXPECT_EQ(b.size(), 16u);
}

// Writing and parsing must be inverse: the dump has the registry pairs that were added, the
// subject with its charset tag, and the body decoded to its stored bytes.
TEST_F(Tova2MimeGenTest, GeneratedTextParsesBackIntoItsTree)
{
    TMIMEData data = tova_handle_nil;
    const TMIMEParts top = NewMessage(&data);
    const TMIMEHeaders h = Headers(top, 0);
    TMIMEHeaders_AddHeaderII(&h, 2, 1, 3, 47);
    TMIMEHeaders p = Params(h, 0);
    TMIMEHeaders_AddHeaderIS(&p, 2, 11, "zz", 2, 0);
    const TMIMEParts sub = Sub(top, 0);
    TMIMEParts_AddPart(&sub);
    const TMIMEHeaders h0 = Headers(sub, 0);
    TMIMEHeaders_AddHeaderII(&h0, 2, 1, 3, 7);
    TMIMEHeaders_AddHeaderII(&h0, 2, 2, 4, 3);
    TMIMEHeaders_AddHeaderSS(&h0, "Subject", 7, "\x82\xA0 x", 4, 1);
    // 200 letters in a row are longer than a quoted-printable line may be, so the writer has to
    // put in soft breaks and the parser has to take them out again. The 0xE9 bytes need escaping
    // on the way.
    const std::string body = std::string(200, 'q') + "\r\n\xE9t\xE9\r\n";
    TMIMEParts_NewBodySS(&sub, 0, body.data(), int32_t(body.size()), 1, tova_true);
    int32_t result = 1;
    const std::string text = Generate(data, 4096, &result);
    ASSERT_EQ(result, 0);
    // The source tree is gone before parsing starts, so the dump rests on the generated text
    // alone.
    TMIMEData_Delete(data);
    const MimeParse back = MimeParseText(&fClass, text, TOVA_MIMEParser_OPTION_REFERENCE | TOVA_MIMEParser_OPTION_DECODE, 0);
    EXPECT_EQ(back.result, 0);
    EXPECT_EQ(back.dump,
              "part\n"
              "  {2,0}: 1.0\n"
              "  {2,1}: {3,47}\n"
              "    ;{2,11}=zz\n"
              "  part\n"
              "    {2,1}: {3,7}\n"
              "    {2,2}: {4,3}\n"
              "    Subject: \\x82\\xA0 x [1]\n"
              "    body cs=255 enc=1 \"" +
                  std::string(200, 'q') + "\\r\\n\\xE9t\\xE9\\r\\n\"\n");
}

TEST_F(Tova2MimeGenTest, APieceWaitsForRoom)
{
    TMIMEData data = tova_handle_nil;
    const TMIMEParts top = NewMessage(&data);
    TextPart(top, 0, "text/plain", "x");
    // "MIME-Version: 1.0" and the header line fit; the stream's last 3 bytes
    // cannot take the blank line, which comes on a later call.
    const std::string expected = "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nx";
    int32_t result = 1;
    // A room of 32 holds 31 bytes and the message has 48, so it cannot come out in one step; at
    // least one draining lies in between, and the joined text must show no gap or repeat.
    EXPECT_EQ(Generate(data, 32, &result), expected);
    EXPECT_EQ(result, 0);
    TMIMEData_Delete(data);
}

// Trees the generator must give up on with -1. Where a message is listed, the debug text is
// searched as well, so that the failure is known to come from the body step and not from the
// headers.
TEST_F(Tova2MimeGenTest, WhatCannotBeWrittenEndsTheGeneration)
{
    struct Case {
        const char* name;
        std::function<void(const TMIMEParts&)> build;
        int32_t result;
        const char* message;
    } cases[] = {
        {"no headers", [](const TMIMEParts&) {}, -1, nullptr},
        {"no content type",
         [](const TMIMEParts& top) {
             const TMIMEHeaders h = Headers(top, 0);
             TMIMEHeaders_AddHeaderSS(&h, "Subject", 7, "s", 1, 0);
         },
         -1, nullptr},
        {"empty value",
         [](const TMIMEParts& top) {
             const TMIMEHeaders h = Headers(top, 0);
             // A header whose value is null is added, but it has no text to write, so the content
             // type does not count as given.
             TMIMEHeaders_AddHeaderSS(&h, "Content-Type", 12, nullptr, 0, 0);
         },
         -1, nullptr},
        {"stored base64 written as 8bit",
         [](const TMIMEParts& top) {
             const TMIMEHeaders h = Headers(top, 0);
             TMIMEHeaders_AddHeaderII(&h, 2, 1, 3, 7);
             // The body is stored as base64, coding 4, and {4,1} asks for 8bit, so it would have
             // to be decoded while writing; the generator refuses.
             TMIMEHeaders_AddHeaderII(&h, 2, 2, 4, 1);
             TMIMEParts_NewBodySS(&top, 0, "YQ==", 4, 4, tova_true);
         },
         -1, "body_decode_Base64"},
        {"binary written as 7bit",
         [](const TMIMEParts& top) {
             const TMIMEHeaders h = Headers(top, 0);
             TMIMEHeaders_AddHeaderII(&h, 2, 1, 3, 7);
             // There is no transfer encoding header here, so the target is 0, 7bit. The refusal
             // follows from the stored coding 2, binary, since the single byte itself is plain
             // ASCII.
             TMIMEParts_NewBodySS(&top, 0, "a", 1, 2, tova_true);
         },
         -1, "iTNmlScriptor_Body : illegal TransferEncoding 0"},
    };
    for (const Case& c : cases) {
        // The debug text adds up over calls; without clearing it, a message from an earlier case
        // could satisfy this one.
        TovaClearDebugText();
        TMIMEData data = tova_handle_nil;
        const TMIMEParts top = NewMessage(&data);
        c.build(top);
        int32_t result = 0;
        // The text is not compared, because part of the message may already be out when the
        // failure comes.
        Generate(data, 4096, &result);
        EXPECT_EQ(result, c.result) << c.name;
        if (c.message) {
            EXPECT_NE(TovaDebugText().find(c.message), std::string::npos) << c.name;
        }
        TMIMEData_Delete(data);
    }
    const TMIMEGenerator gen = TMIMEGenerator_New(&iTmlGenerator);
    EXPECT_EQ(TMIMEGenerator_Progress(gen), -1);  // no data
    TMIMEGenerator_Delete(gen);
}

TEST_F(Tova2MimeGenTest, BoundaryLinesNeedTheirRoom)
{
    struct Case {
        int32_t kind;
        tova_bool after_body;
        const char* bytes;  // "" for a kind that writes nothing
    } cases[] = {
        {4, tova_false, "--ab"},         {4, tova_true, "\r\n--ab"},          {5, tova_false, "--ab"},
        {6, tova_false, "--ab--\r\n"}, {6, tova_true, "\r\n--ab--\r\n"}, {7, tova_false, "--ab--\r\n\r\n"},
        {8, tova_false, "\r\n--ab--\r\n"}, {3, tova_false, ""}, {9, tova_true, ""},
    };
    for (const Case& c : cases) {
        const int32_t need = tova_strlen(c.bytes);
        // One pass has exactly the room needed and one has a byte less. "--ab" needs 4, so room 4
        // writes it and room 3 answers -2. Kinds that write nothing succeed even with room 0 or
        // -1.
        for (int32_t room : {need, need - 1}) {
            const THStream out = THStream_NewMemory(&fOps, 64);
            TString b = String_NewCS("ab");
            // The stream has 64 bytes and could take any of these lines, so it is the record's own
            // room count that decides.
            TMIMEScriptorRecord scriptor{&iTNmlScriptor, out, room, tova_vhandle_nil, 0, 0, 76};
            TMIMEBoundaryInfo info{c.kind, c.after_body, &b};
            const int32_t expected = need == 0 || room == need ? 0 : -2;
            EXPECT_EQ(iTNmlScriptor_Boundary(&scriptor, &info), expected) << c.kind << " room " << room;
            char buffer[64] = {};
            int32_t n = 0;
            THStream_Read(out, buffer, 64, &n);
            EXPECT_EQ(std::string(buffer, size_t(n)), expected == 0 ? c.bytes : "") << c.kind;
            // The room shrinks by just the bytes written, and a refused line leaves it unchanged,
            // so the caller can try again after draining.
            EXPECT_EQ(scriptor.fRoom, room - n);
            tova2::tova_std_vhandle_free(b);
            THStream_Delete(out);
        }
    }
    {
        // Nine 0xFF bytes: Q fills the room with four of them, B takes all
        // nine in as many characters. Only a whole value is written.
        const THStream out = THStream_NewMemory(&fOps, 64);
        // The line break, name, charset marks and closing take 21 of the 35 bytes, leaving 14.
        // Four bytes in Q use 12 of them, while all nine in Q would need 27; B takes the nine in
        // 12, so the line comes to 33.
        TMIMEScriptorRecord s{&iTNmlScriptor, out, 35, tova_vhandle_nil, 0, 0, 76};
        const std::string value(9, '\xFF');
        EXPECT_EQ(iTNmlScriptor_ReciteHeaderSS(&s, 1, "X", 1, value.data(), 9, 1), 0);
        char buffer[64] = {};
        int32_t n = 0;
        THStream_Read(out, buffer, 64, &n);
        EXPECT_EQ(std::string(buffer, size_t(n)), "\r\nX: =?Shift_JIS?B?////////////?=");
        THStream_Delete(out);
    }
    // With a nil stream nothing is written, but the room is still counted down.
    TMIMEScriptorRecord scriptor{&iTNmlScriptor, tova_handle_nil, 1000, tova_vhandle_nil, 0, 0, 76};
    EXPECT_EQ(iTNmlScriptor_ReciteHeaderII(&scriptor, 1, 1, 3, 7, 0), 0);  // measured only
    // The three calls that follow are refused for a type index outside its registry, a name index
    // outside its registry, and a first argument of 4. None of them may cost room, which the sum
    // below confirms.
    EXPECT_EQ(iTNmlScriptor_ReciteHeaderII(&scriptor, 1, 1, 3, 99, 0), -1);
    EXPECT_EQ(iTNmlScriptor_ReciteHeaderIS(&scriptor, 1, 40, "v", 1, 0), -1);
    EXPECT_EQ(iTNmlScriptor_ReciteHeaderSS(&scriptor, 4, "a", 1, "v", 1, 0), -1);
    EXPECT_EQ(scriptor.fRoom, 1000 - 26);  // "\r\nContent-Type: text/plain"
    struct Way {
        int32_t stored, target;
        const char* message;
    } ways[] = {
        {0, 5, "unknown TransferEncoding 5"}, {1, 7, "illegal TransferEncoding 7"}, {3, 0, "illegal TransferEncoding 0"},
        {5, 0, "unknown Entity Coding 5"},    {3, 1, "body_decode_QP"},
    };
    for (const Way& w : ways) {
        TovaClearDebugText();
        // The body call gets a nil data pointer and length 0, so only the pair of stored and
        // target codings can decide the answer. The record is reused, since each way sets both
        // codings.
        scriptor.fStoredEncoding = w.stored;
        scriptor.fTargetEncoding = w.target;
        // Starting at -1 shows that the call sets the count to 0 itself, even when it fails.
        int32_t consumed = -1;
        EXPECT_EQ(iTNmlScriptor_Body(&scriptor, tova_handle_nil, 0, &consumed), -1) << w.stored << "," << w.target;
        EXPECT_EQ(consumed, 0);
        EXPECT_NE(TovaDebugText().find(w.message), std::string::npos) << w.message;
    }
}

// Nobody reads from the stream here, unlike in Generate. A full stream must answer -2 rather than
// an error, and the repeated call must leave the 17 bytes as they are.
TEST_F(Tova2MimeGenTest, AFullStreamWaits)
{
    TMIMEData data = tova_handle_nil;
    const TMIMEParts top = NewMessage(&data);
    TextPart(top, 0, "text/plain", "x");
    const TMIMEGenerator gen = TMIMEGenerator_New(&iTmlGenerator);
    const THStream out = THStream_NewMemory(&fOps, 18);  // holds the 17 bytes of the version line
    TMIMEGenerator_SetMIMEData(gen, data);
    TMIMEGenerator_SetStream(gen, out);
    EXPECT_EQ(TMIMEGenerator_Progress(gen), -2);
    EXPECT_EQ(THStream_Length(out), 17);
    EXPECT_EQ(TMIMEGenerator_Progress(gen), -2);  // no room at all: nothing written
    EXPECT_EQ(THStream_Length(out), 17);
    THStream_Delete(out);
    // The generator is deleted in the middle of its message, before its tree.
    TMIMEGenerator_Delete(gen);
    TMIMEData_Delete(data);
}

TEST_F(Tova2MimeGenTest, AParsedMessageIsWrittenBackAsItCame)
{
    // Parsed values carry the tag -1: written as they are. The version line
    // is the generator's own.
    const std::string text =
        "Content-Type: multipart/mixed;\r\n\tboundary=\"q1\"\r\nSubject: hi there\r\n\r\n"
        "--q1\r\nContent-Type: text/plain;\r\n\tcharset=\"Shift_JIS\"\r\n\r\nbody\r\n--q1--\r\n";
    const TMIMEParser parser = TMIMEParser_New(&iTNmlMIMEParser, &fClass, TOVA_MIMEParser_OPTION_REFERENCE);
    TMIMEParser_SetSrc(parser, text.data(), int32_t(text.size()), tova_true);
    int32_t r = -2;
    while (r == -2) r = TMIMEParser_Progress(parser);
    ASSERT_EQ(r, 0);
    int32_t result = 1;
    // The tree belongs to the parser, so the parser is deleted only after generating, and the test
    // deletes no tree of its own. The parsed text has no version line, so the added one does not
    // double it.
    EXPECT_EQ(Generate(TMIMEParser_Result(parser), 90, &result), "MIME-Version: 1.0\r\n" + text);
    EXPECT_EQ(result, 0);
    TMIMEParser_Delete(parser);
}

TEST_F(Tova2MimeGenTest, FailedAllocationsEndTheGenerationWithoutLeaks)
{
    TMIMEData data = tova_handle_nil;
    const TMIMEParts top = NewMessage(&data);
    const TMIMEHeaders h = Headers(top, 0);
    TMIMEHeaders_AddHeaderII(&h, 2, 1, 3, 47);
    TMIMEHeaders p = Params(h, 0);
    TMIMEHeaders_AddHeaderSS(&p, "boundary", 8, "F", 1, 0);
    const TMIMEParts sub = Sub(top, 0);
    TMIMEParts_AddPart(&sub);
    TextPart(sub, 0, "text/plain", "one");
    const std::string expected = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed;\r\n\tboundary=\"F\"\r\n\r\n--F"
                                 "\r\nContent-Type: text/plain\r\n\r\none\r\n--F--\r\n";
    // The stream is made outside the operation, so its own creation is not among the allocations
    // made to fail.
    const THStream out = THStream_NewMemory(&fOps, 4096);
    Tova2FailEachAllocation(
        [&] {
            // A failed run can leave part of the message behind; the buffer is reset so that each
            // attempt is compared from its first byte.
            THStream_ResetBuffer(out);
            const TMIMEGenerator gen = TMIMEGenerator_New(&iTmlGenerator);
            if (!gen) return false;
            TMIMEGenerator_SetMIMEData(gen, data);
            TMIMEGenerator_SetStream(gen, out);
            int32_t result = -2;
            while (result == -2) result = TMIMEGenerator_Progress(gen);
            // The generator is deleted before the result is looked at, so the failing paths
            // release it too.
            TMIMEGenerator_Delete(gen);
            if (result != 0) {
                EXPECT_TRUE(result == -1 || result == TOVA_E_NOMEM) << result;
                return false;
            }
            char buffer[256];
            int32_t n = 0;
            // The message has 113 bytes, so one read into the 256 byte buffer is enough.
            THStream_Read(out, buffer, int32_t(sizeof buffer), &n);
            EXPECT_EQ(std::string(buffer, size_t(n)), expected);
            return true;
        },
        [] {});
    THStream_Delete(out);
    TMIMEData_Delete(data);
}

}  // namespace
}  // namespace tova2
