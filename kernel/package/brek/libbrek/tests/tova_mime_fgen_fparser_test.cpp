// Operator MIME parser and generator, and the descriptor element names.
#include <string>

#include "../../../tova/package/mime/tests/mime_test_util.h"
#include "package/brek/libbrek/tova_mime_fgen.h"
#include "package/brek/libbrek/tova_mime_fparser.h"
#include "package/tova/package/mime/tova_mime_asm.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Tests of the operator parser, the generator, the parameter quoting rule and the element name
// lookup, mostly by comparing text dumps. Read parses a text whole, dumps it, then parses it again
// in small pieces and expects the same dump. MakeText runs a new generator over a message and
// returns the written text. Both helpers turn a failure into an "error" string with its code, so
// one comparison covers either outcome. A message given to MakeText still belongs to the test,
// which may use it again and must delete it.
class BREKMimeTest : public mimetest::MimeTreeTest {
protected:
    // The operator parser's dump of a text given whole, then checked byte by byte.
    std::string Read(const std::string& text)
    {
        mimetest::ParseResult r = mimetest::Parse(&tree, text, mimetest::Feed::kPush, 0, 1, TBREKMIMEParser_New,
                                                  TBREKMIMEParser_ProgressData);
        if (r.fResult != 0) return "error " + std::to_string(r.fResult);
        const std::string dump = mimetest::Dump(r.fMessage);
        TMIMEData_Delete(r.fMessage);
        // The second pass splits names, line ends and base64 groups between calls, so parser state
        // lost from one call to the next shows up as a different dump.
        mimetest::ParseResult b = mimetest::Parse(&tree, text, mimetest::Feed::kProgressData, 1, 1,
                                                  TBREKMIMEParser_New, TBREKMIMEParser_ProgressData);
        EXPECT_EQ(b.fResult, 0);
        // EXPECT_EQ does not end the test, so a failed second parse still gets here and may bring
        // no message.
        if (b.fMessage) {
            EXPECT_EQ(mimetest::Dump(b.fMessage), dump);
            TMIMEData_Delete(b.fMessage);
        }
        return dump;
    }
    std::string MakeText(TMIMEData message, int32_t* out_result = nullptr)
    {
        TMIMEGenerator g = TBREKGenerator_New();
        EXPECT_TRUE(g);
        EXPECT_TRUE(TBREKGenerator_SetData(g, message));
        tova_vhandle block = tova_vhandle_nil;
        // No successful call can give a negative length, so the checks after a failure notice any
        // write to the outputs.
        int32_t length = -7;
        const int32_t r = TBREKGenerator_MakeText(g, &block, &length);
        TBREKGenerator_Delete(g);
        if (out_result) *out_result = r;
        if (r != 0) {
            EXPECT_FALSE(block);
            EXPECT_EQ(length, -7);
            return "error " + std::to_string(r);
        }
        // The length is passed along because the text is not taken to end in a NUL. The copy must
        // be complete before the block is unlocked and freed.
        std::string text(static_cast<const char*>(tova_std_vhandle_lock(block)), size_t(length));
        tova_std_vhandle_unlock(block);
        tova_std_vhandle_free(block);
        return text;
    }
};

// In a multipart text the line end before a boundary belongs to the boundary: "t\r\n--b--" gives
// the body "t", while a single part keeps its closing "\r\n". The base64 part "QUI=" is dumped
// decoded, as "AB", with the same codec=1 as the parts that were never encoded. A part that names
// no charset shows cs=255.
TEST_F(BREKMimeTest, OperatorHeaderLines)
{
    const struct {
        const char* name;
        const char* text;
        const char* dump;
    } rows[] = {
        {"an X- value is raw", "X-Att-Type: image/gif; name=a.gif\r\n\r\n",
         "part\n h X-Att-Type: image/gif; name=a.gif [-1]\n"},
        {"one space goes after the colon", "x-foo:  v\r\n\r\n", "part\n h x-foo:  v [-1]\n"},
        {"a continuation is appended raw", "Subject: s\r\n\ta;b\r\n\r\n", "part\n h Subject: s a;b [-1]\n"},
        {"standard headers keep their parameters", "Content-Type: text/plain; charset=Shift_JIS\r\n\r\nx\r\n",
         "part\n h Content-Type: text/plain [-1]\n  p charset=Shift_JIS [-1]\n body codec=1 cs=1 x\\x0d\\x0a\n"},
        {"empty lines before the first header", "\r\n\r\nSubject: s\r\n\r\n", "part\n h Subject: s [-1]\n"},
        {"a continuation at the head of a block is dropped",
         "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n abc\r\nContent-Type: text/plain\r\n\r\nt\r\n--b--\r\n",
         "part\n h Content-Type: multipart/mixed [-1]\n  p boundary=b [-1]\n  part\n   h Content-Type: text/plain [-1]\n"
         "   body codec=1 cs=255 t\n"},
        {"no known encoding is 8bit, part by part",
         "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Transfer-Encoding: x-token\r\n\r\nq\r\n"
         "--b\r\nContent-Transfer-Encoding: base64\r\n\r\nQUI=\r\n--b\r\n\r\nr\r\n--b--\r\n",
         "part\n h Content-Type: multipart/mixed [-1]\n  p boundary=b [-1]\n  part\n   h Content-Transfer-Encoding: "
         "x-token [-1]\n   body codec=1 cs=255 q\n  part\n   h Content-Transfer-Encoding: base64 [-1]\n"
         "   body codec=1 cs=255 AB\n  part\n   body codec=1 cs=255 r\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Read(r.text), r.dump);
    }
}

// With the REFSRC flag the body is not decoded: the dump keeps "QUJD" and its line end under
// codec=4, where the buffered parse in Read gives decoded bytes and codec=1. The message points
// into the source text, so that text must outlive it.
TEST_F(BREKMimeTest, SourceModeReadsTheMailBodyInPlace)
{
    const std::string text = "Content-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\nQUJD\r\n";
    TMIMEParser p = TBREKMIMEParser_New(&tree, TOVA_MIMEParser_FLAG_REFSRC);
    ASSERT_TRUE(p);
    ASSERT_TRUE(TBREKMIMEParser_SetSource(p, text.data(), int32_t(text.size()), tova_true));
    int32_t r = TOVA_E_WOULDBLOCK;
    // The limit of 100 steps makes a parser that never finishes fail the test instead of hanging
    // it.
    for (int i = 0; i < 100 && r == TOVA_E_WOULDBLOCK; ++i) r = TBREKMIMEParser_Step(p, nullptr);
    ASSERT_EQ(r, 0);
    // The message is detached first because it is still read after the parser is deleted.
    TMIMEData m = TBREKMIMEParser_DetachMIMEData(p);
    TBREKMIMEParser_Delete(p);
    ASSERT_TRUE(m);
    EXPECT_EQ(mimetest::Dump(m),
              "part\n h Content-Type: text/plain [-1]\n h Content-Transfer-Encoding: base64 [-1]\n"
              " body codec=4 cs=255 QUJD\\x0d\\x0a\n");
    TMIMEParts parts{};
    TMIMEData_GetMIMEParts(m, &parts);
    int32_t len = 0;
    // Comparing addresses, not contents, is what proves that the body was not copied.
    EXPECT_EQ(TMIMEParts_RefBody(&parts, 0, 0, &len, nullptr, nullptr), text.data() + text.find("QUJD"));
    TMIMEParts_UnrefBody(&parts, 0, 0);
    TMIMEData_Delete(m);
    TMIMEParser buffered = TBREKMIMEParser_New(&tree, TOVA_MIMEParser_FLAG_COPY);
    // A source is only for a parser made to refer to it; one made with the COPY flag must refuse.
    EXPECT_FALSE(TBREKMIMEParser_SetSource(buffered, text.data(), 4, tova_true));
    TBREKMIMEParser_Delete(buffered);
}

// Builds a multipart message by hand, writes it, parses the result and writes it again. The Add
// calls return the index of the new entry, so the expected 0, 1 and 2 also check the order in
// which headers and parameters are kept.
TEST_F(BREKMimeTest, GeneratorWritesParametersOnTheHeaderLine)
{
    TMIMEData m = MIMEData_New(&tree);
    ASSERT_TRUE(TMIMEData_AddRoot(m));
    TMIMEParts top{};
    TMIMEData_GetMIMEParts(m, &top);
    TMIMEHeaders h{};
    TMIMEParts_GetMIMEHeaders(&top, 0, &h);
    ASSERT_EQ(TMIMEHeaders_AddHeaderII(&h, 2, 1, 3, 25), 0);
    TMIMEHeaders params{};
    TMIMEHeaders_GetMIMEParams(&h, 0, &params);
    ASSERT_EQ(TMIMEHeaders_AddHeaderII(&params, 2, 8, 5, 1), 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderIS(&params, 2, 11, "b1", 2, -1), 1);
    // Added by text with a capital C, this name differs from the known "charset" parameter above,
    // so the writer has to quote its value.
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&params, "Charset", 7, "x", 1, -1), 2);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&h, "X-T1", 4, "TO,FR0/CC", 9, -1), 1);
    TMIMEParts children{};
    TMIMEParts_GetMIMEParts(&top, 0, &children);
    ASSERT_EQ(TMIMEParts_AddPart(&children), 0);
    TMIMEHeaders ch{};
    TMIMEParts_GetMIMEHeaders(&children, 0, &ch);
    ASSERT_EQ(TMIMEHeaders_AddHeaderII(&ch, 2, 1, 3, 12), 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderII(&ch, 2, 2, 4, 1), 1);
    // At 70000 bytes the body is larger than the 65536 byte pipe in TBREKGenerator_MakeText, so
    // the text cannot be written without emptying the pipe on the way.
    std::string big(70000, 'z');
    for (size_t i = 100; i < big.size(); i += 100) big[i] = '\n';
    ASSERT_TRUE(TMIMEParts_NewBodySS(&children, 0, big.data(), int32_t(big.size()), TOVA_MIMECODEC_8BIT, tova_false));
    const std::string text = MakeText(m);
    const std::string head = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; charset=Shift_JIS; boundary=\"b1\"; "
                             "Charset=\"x\"\r\nX-T1: TO,FR0/CC\r\n\r\n--b1\r\nContent-Type: text/plain\r\n"
                             "Content-Transfer-Encoding: 8bit\r\n\r\nzzz";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // The head already holds three bytes of the body, hence the 3 taken off, and the closing
    // "\r\n--b1--\r\n" adds 2 + 6 + 2 = 10. The sum holds only if the lone line feeds in the body
    // are not widened to "\r\n".
    EXPECT_EQ(text.size(), head.size() - 3 + big.size() + 10);
    EXPECT_EQ(text.substr(text.size() - 10), "\r\n--b1--\r\n");

    // Read back by the operator parser: the same headers, the X- value whole.
    mimetest::ParseResult r = mimetest::Parse(&tree, text, mimetest::Feed::kPush, 0, 1, TBREKMIMEParser_New,
                                              TBREKMIMEParser_ProgressData);
    ASSERT_EQ(r.fResult, 0);
    const std::string dump = mimetest::Dump(r.fMessage);
    EXPECT_NE(dump.find(" h X-T1: TO,FR0/CC [-1]\n"), std::string::npos);
    EXPECT_NE(dump.find("  p boundary=b1 [-1]\n  p charset=x [-1]\n"), std::string::npos);
    const std::string again = MakeText(r.fMessage);
    EXPECT_EQ(again.size(), text.size() - 2);  // "Charset" is read as the known name, written unquoted
    TMIMEData_Delete(r.fMessage);

    TMIMEGenerator g = TBREKGenerator_New();
    EXPECT_TRUE(TBREKGenerator_SetData(g, m));
    // A generator takes one message; a second SetData is refused, even with the same one.
    EXPECT_FALSE(TBREKGenerator_SetData(g, m));
    TBREKGenerator_Delete(g);
    // The higher index goes first, so that 0 still names the remaining header in the next call.
    TMIMEHeaders_RemoveHeader(&ch, 1);
    TMIMEHeaders_RemoveHeader(&ch, 0);
    int32_t result = 0;
    // The child part now has a body but no header, and the generator must fail on it. MakeText
    // also checks that both outputs stayed untouched.
    EXPECT_EQ(MakeText(m, &result), "error -1");
    TMIMEData_Delete(m);
}

// The value "a b" holds a space and still goes unquoted, since the value plays no part. Case and
// full length both count: "Charset" and "charsetx" are quoted.
TEST_F(BREKMimeTest, QuoteParamLooksAtTheNameOnly)
{
    EXPECT_FALSE(TBREKScriptor_QuoteParam("charset", 7, "a b", 3, 0));
    EXPECT_TRUE(TBREKScriptor_QuoteParam("Charset", 7, "x", 1, 0));
    EXPECT_TRUE(TBREKScriptor_QuoteParam("charsetx", 7 + 1, "x", 1, 0));
    EXPECT_TRUE(TBREKScriptor_QuoteParam("name", 4, "x", 1, 0));
}

// The ids are positions in the name table. Pairs such as "marks" and "mark", or "lastpage" and
// "page", check that a name is matched whole and not by its beginning or end. The empty name finds
// nothing.
TEST(PDEElemTest, ElementNamesAreCaseSensitive)
{
    const struct {
        const char* name;
        int32_t id;
    } rows[] = {{"media", 0}, {"Name", 5}, {"name", -1}, {"marks", 25}, {"mark", 26}, {"lastpage", 13},
                {"page", 19}, {"if_unmodified_since", 44}, {"x", 20}, {"", -1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const TToken* t = PDEElem_FindToken(r.name, int32_t(strlen(r.name)));
        EXPECT_EQ(t ? t->fID : -1, r.id);
    }
}

}  // namespace
