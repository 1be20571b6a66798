// Internet-message formatter: tokens written as message text through the
// writer, read back by the tokenizer, refused when they would not read back,
// and written in pieces of the buffer's threshold.
#include <string>
#include <vector>

#include "tova/libtova/reader/tests/writer_test_support.h"
#include "tova/libtova/reader/tova_inetmsg.h"
#include "tova/libtova/reader/tova_inetmsg_format.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Turns lists of plain tokens into formatter items, runs them through a TWriter into a string and
// compares it with the exact text expected. That text then goes through a TReader whose handler
// collects tokens again, and Parts reduces both lists to lines that can be compared. Types 0 and 1
// are header fields, 2, 4 and 6 texts, 3 a boundary line and 5 a closing one. Other tests call the
// formatter directly on a buffer, to see the result and the bytes of a single call.
struct Tok {
    int32_t type;
    std::string name;
    std::string value;
};

// Borrows the bytes without copying them, so the string must stay alive and unchanged while the
// slice is in use.
TTextSlice Slice(const std::string& s) { return TTextSlice{s.data(), int32_t(s.size())}; }
std::string S(TTextSlice s) { return s.s ? std::string(s.s, size_t(s.len)) : std::string(); }

// The tokens as the formatter's items; their ranges point into `toks`, which
// must outlive them.
std::vector<TInetMsgToken> Tokens(const std::vector<Tok>& toks)
{
    std::vector<TInetMsgToken> out;
    for (const Tok& t : toks) {
        TInetMsgToken token{};
        TReaderToken_Initialize(&token.fBase);
        token.fBase.fType = t.type;
        token.fName = Slice(t.name);
        token.fValue = Slice(t.value);
        out.push_back(token);
    }
    return out;
}

// In the Multipart row, 2 is the text before the first boundary, 4 the body of a part and 6 the
// text after the closing boundary.
bool IsText(int32_t type) { return type == 2 || type == 4 || type == 6; }

// What must survive writing and reading back, one "type|name|value" line a
// part: field values without the white space after the colon, texts joined
// across pieces and without the line break that separates them from what
// precedes (the writer adds it, the reader may keep it).
std::vector<std::string> Parts(const std::vector<Tok>& toks)
{
    std::vector<std::string> lines;
    // Type of the text being gathered, or -1 when there is none. The pieces "one " and "two" of
    // type 4 end up as the single line "4||one two".
    int32_t last = -1;
    std::string text;
    auto flush = [&] {
        if (last < 0) return;
        // Removes one leading break at most, so "\r\nepi" and "epi" compare equal while a second
        // break still counts as content.
        if (text.rfind("\r\n", 0) == 0) text.erase(0, 2);
        lines.push_back(std::to_string(last) + "||" + text);
        last = -1;
        text.clear();
    };
    for (const Tok& t : toks) {
        if (IsText(t.type) && t.type == last) {
            text += t.value;
            continue;
        }
        // A field, a boundary or a text of another type ends the gathered text, which must be
        // stored first to keep the lines in order.
        flush();
        if (IsText(t.type)) {
            last = t.type;
            text = t.value;
            continue;
        }
        std::string value = t.value;
        // A value of nothing but blanks has no first other character, and is erased whole. Only
        // the front is trimmed: " hi\r\n there" keeps its folded second line.
        value.erase(0, value.find_first_not_of(" \t") == std::string::npos ? value.size()
                                                                             : value.find_first_not_of(" \t"));
        lines.push_back(std::to_string(t.type) + "|" + t.name + "|" + value);
    }
    // A text at the very end, such as the "epi\r\n" of Multipart, has no later token to push it
    // out.
    flush();
    return lines;
}

struct ReadBack {
    TReaderHandler fBase;
    std::vector<Tok> fToks;
};

// Copies name and value into strings of its own, so the collected list does not depend on the
// token's slices after the call. The list is reached through `user`, which must be the ReadBack
// itself.
int32_t Keep(TReaderHandler*, TReaderToken* token, void* user)
{
    // Valid because Read pairs this handler with the message tokenizer only, whose tokens are
    // TInetMsgToken records with the base at their start.
    const auto* t = reinterpret_cast<const TInetMsgToken*>(token);
    static_cast<ReadBack*>(user)->fToks.push_back(Tok{t->fBase.fType, S(t->fName), S(t->fValue)});
    return 0;
}

class InetMsgFormatTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        InetMsgFormatterClass_Initialize(&fClass);
    }

    // Writes the tokens through a writer; `threshold` 0 keeps the writer's own.
    int32_t Write(const std::vector<Tok>& toks, std::string* out, int32_t threshold = 0, int32_t accept = 0)
    {
        // The items hold slices into the caller's `toks`, which stays alive for the whole run.
        TestGenerator<TInetMsgToken> generator(Tokens(toks));
        TInetMsgFormatter formatter;
        EXPECT_TRUE(InetMsgFormatter_Init(&formatter, &fClass));
        TestOutput output;
        output.fAccept = accept;
        TWriter writer;
        if (!TWriter_Init(&writer, &generator.fBase, &formatter.fBase)) return TOVA_E_NOMEM;
        // Has to follow TWriter_Init, which gives the buffer the writer's own threshold.
        if (threshold > 0) writer.fBuffer.fThreshold = threshold;
        // Only the last result matters here: the tests take TOVA_E_EOF as the sign that all tokens
        // were written.
        const int32_t result = RunToEnd(&writer, &output.fBase, -1).back();
        // The writer was given a pointer to the formatter, so it is tidied first.
        TWriter_Tidy(&writer);
        TWriterFormatter_Tidy(&formatter.fBase);
        *out = output.fText;
        return result;
    }

    std::vector<Tok> Read(const std::string& text)
    {
        TInetMsgTokenizerClass cls;
        InetMsgTokenizer_Initialize(&cls);
        TInetMsgTokenizer tokenizer{};
        EXPECT_TRUE(TTokenizer_Init(&tokenizer.fBase, &cls.fBase));
        TReaderHandlerClass handler_class;
        TReaderHandlerClass_Init(&handler_class, Keep);
        ReadBack back;
        TReaderHandler_Init(&back.fBase, &handler_class);
        TReader reader;
        TReader_Init(&reader, &tokenizer.fBase, &back.fBase, &back);
        TReaderInput input;
        TReaderInput_Initialize(&input, text.data(), int32_t(text.size()), -1, tova_true);
        // The text is handed over as one input, so a single parse has to reach the end.
        EXPECT_EQ(TReader_Parse(&reader, &input, -1), TOVA_READER_DONE);
        TTokenizer_Tidy(&tokenizer.fBase);
        return back.fToks;
    }

    TInetMsgFormatterClass fClass;
};

struct MessageCase {
    const char* name;
    std::vector<Tok> tokens;
    std::string text;
};

// googletest finds this overload and prints the row's name in a failure instead of the raw bytes
// of the struct.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

// A field ends with its own line break, while a boundary or the first piece of a text begins with
// one; together they make the blank line after a header. In BodyInPieces that is "X: \r\n", then
// "\r\none ", then "two", the second piece adding no break. Two boundaries in a row give an empty
// part, "--b\r\n" and "\r\n--b\r\n". A closing boundary adds no break after itself, so
// NestedMultipart ends right at "--outer--".
const MessageCase kMessages[] = {
    {"SinglePart",
     {{0, "From", "a@b"}, {1, "Subject", "hi\r\n there"}, {4, "", "body\r\n"}},
     "From: a@b\r\nSubject: hi\r\n there\r\n\r\nbody\r\n"},
    {"BodyInPieces",
     {{1, "X", ""}, {4, "", "one "}, {4, "", "two"}},
     "X: \r\n\r\none two"},
    {"Multipart",
     {{1, "Content-Type", "multipart/mixed; boundary=b"},
      {2, "", "pre"},
      {3, "b", ""},
      {1, "Content-Type", "text/plain"},
      {4, "", "hello"},
      {3, "b", ""},
      {3, "b", ""},
      {1, "X", "1"},
      {4, "", "x"},
      {5, "b", ""},
      {6, "", "epi\r\n"}},
     "Content-Type: multipart/mixed; boundary=b\r\n\r\npre\r\n--b\r\nContent-Type: text/plain\r\n\r\nhello"
     "\r\n--b\r\n\r\n--b\r\nX: 1\r\n\r\nx\r\n--b--\r\nepi\r\n"},
    {"NestedMultipart",
     {{0, "From", "a@b"},
      {1, "Content-Type", "multipart/mixed; boundary=\"outer\""},
      {3, "outer", ""},
      {1, "Content-Type", "multipart/alternative; boundary=inner"},
      {3, "inner", ""},
      {1, "Content-Type", "text/plain"},
      {4, "", "inner one"},
      {5, "inner", ""},
      {6, "", "between"},
      {3, "outer", ""},
      {1, "Content-Type", "text/html"},
      {4, "", "<p>last</p>"},
      {5, "outer", ""}},
     "From: a@b\r\nContent-Type: multipart/mixed; boundary=\"outer\"\r\n"
     "\r\n--outer\r\nContent-Type: multipart/alternative; boundary=inner\r\n"
     "\r\n--inner\r\nContent-Type: text/plain\r\n\r\ninner one"
     "\r\n--inner--\r\nbetween"
     "\r\n--outer\r\nContent-Type: text/html\r\n\r\n<p>last</p>"
     "\r\n--outer--"},
};

class InetMsgFormatMessageTest : public InetMsgFormatTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(InetMsgFormatMessageTest, WritesTheMessageAndReadsBackTheSameParts)
{
    const MessageCase& c = GetParam();
    std::string text;
    ASSERT_EQ(Write(c.tokens, &text), TOVA_E_EOF);
    EXPECT_EQ(text, c.text);
    // The token lists are not compared directly, since the reader may split texts differently and
    // keep the blank after a colon.
    EXPECT_EQ(Parts(Read(text)), Parts(c.tokens));
    // A tiny threshold and an output that takes a little at a time change
    // the pieces, not the text.
    std::string pieces;
    // Threshold 3 and 2 bytes accepted at a time, so that even short names and boundaries are cut
    // across flushes.
    ASSERT_EQ(Write(c.tokens, &pieces, 3, 2), TOVA_E_EOF);
    EXPECT_EQ(pieces, c.text);
}

// googletest builds the test names from these, so row names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, InetMsgFormatMessageTest, ::testing::ValuesIn(kMessages),
                         [](const auto& row) { return std::string(row.param.name); });

// Tokens that would not read back as themselves.
struct RefusedCase {
    const char* name;
    Tok token;
    // Goes into fModeFlags. Some rows are refused only because of it: the value "caf\xE9" passes
    // in AcceptedEdgeValues, where no flag is set.
    uint32_t mode;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// Each row would change the structure when read back. A break in a value is allowed only before a
// space or tab, which marks a continuation; in "a\r\nb" the "b" would start a line of its own. The
// boundary "b\r\nX: y" would add a line that reads as a field.
const RefusedCase kRefused[] = {
    {"NameWithSpace", {0, "Sub ject", "x"}, 0},
    {"NameWithColon", {0, "a:b", "x"}, 0},
    {"NameWithControlByte", {0, "a\tb", "x"}, 0},
    {"EmptyName", {1, "", "x"}, 0},
    {"HighByteNameInHighMode", {0, "na\xE9me", "x"}, TOVA_INETMSG_F_HIGH_ENDS},
    {"ValueWithBareLineBreak", {0, "X", "a\r\nb"}, 0},
    {"ValueEndingInLineBreak", {0, "X", "a\r\n"}, 0},
    {"ValueWithLoneLFInStrictMode", {0, "X", "a\n b"}, TOVA_INETMSG_F_CRLF_ONLY},
    {"HighByteValueInHighMode", {0, "X", "caf\xE9"}, TOVA_INETMSG_F_HIGH_ENDS},
    {"BoundaryWithLineBreak", {3, "b\r\nX: y", ""}, 0},
    {"ClosingBoundaryWithLineBreak", {5, "b\n", ""}, 0},
    {"UnknownType", {7, "", "x"}, 0},
};

class InetMsgFormatRefusedTest : public InetMsgFormatTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(InetMsgFormatRefusedTest, RefusedWithNothingWrittenUnlessChecksAreOff)
{
    const RefusedCase& c = GetParam();
    const std::vector<Tok> toks{c.token};
    std::vector<TInetMsgToken> tokens = Tokens(toks);
    TWriterBuffer buffer;
    ASSERT_TRUE(TWriterBuffer_Init(&buffer, 256));
    // The first pass runs with the checks on and must refuse; the second turns them off and must
    // write the same token.
    for (uint32_t check : {0u, uint32_t(TOVA_INETMSGFMT_F_NO_CHECK)}) {
        fClass.fCheckFlags = check;
        fClass.fModeFlags = c.mode;
        TInetMsgFormatter formatter;
        ASSERT_TRUE(InetMsgFormatter_Init(&formatter, &fClass));
        // The comparison is with this count, not with zero, because both passes share one buffer.
        const int32_t before = TWriterBuffer_Buffered(&buffer);
        const int32_t r = InetMsgFormatter_Format(&formatter.fBase, &tokens[0], &buffer);
        // Type 7 is refused in both passes: turning the checks off does not give an unknown type a
        // written form.
        if (check == 0 || c.token.type == 7) {
            EXPECT_EQ(r, TOVA_E_INVAL) << check;
            EXPECT_EQ(TWriterBuffer_Buffered(&buffer), before);
        } else {
            EXPECT_EQ(r, TOVA_E_OK);
            EXPECT_GT(TWriterBuffer_Buffered(&buffer), before);
        }
    }
    TWriterBuffer_Tidy(&buffer);
}

INSTANTIATE_TEST_SUITE_P(Table, InetMsgFormatRefusedTest, ::testing::ValuesIn(kRefused),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(InetMsgFormatTest, AcceptedEdgeValues)
{
    // The accepted neighbours of the refused rows: a break followed by a tab, an empty value, and
    // a high byte without TOVA_INETMSG_F_HIGH_ENDS.
    const std::vector<Tok> toks{{0, "X", "a\r\n\tb"}, {0, "Y", ""}, {1, "Z", "caf\xE9"}};
    std::string text;
    ASSERT_EQ(Write(toks, &text), TOVA_E_EOF);
    // No blank line follows Z although its type is 1, because that break comes with the next token
    // and there is none.
    EXPECT_EQ(text, "X: a\r\n\tb\r\nY: \r\nZ: caf\xE9\r\n");
}

// A long value goes out in pieces of at most the threshold: the name and the
// colon before the first, the line break after the last, each call after a
// flush resuming where the last stopped.
TEST_F(InetMsgFormatTest, LongValueInPiecesOfTheThreshold)
{
    const std::vector<Tok> toks{{0, "X", "abcdefghijklmnopqrst"}, {4, "", "0123456789"}};
    std::vector<TInetMsgToken> tokens = Tokens(toks);
    TInetMsgFormatter formatter;
    ASSERT_TRUE(InetMsgFormatter_Init(&formatter, &fClass));
    TWriterBuffer buffer;
    ASSERT_TRUE(TWriterBuffer_Init(&buffer, 256));
    buffer.fThreshold = 8;
    TestOutput output;
    std::vector<std::string> flushed;
    std::vector<int32_t> results;
    for (TInetMsgToken& token : tokens) {
        for (;;) {
            // The same token is passed again after TOVA_E_WOULDBLOCK; the formatter itself
            // remembers how far it got.
            const int32_t r = InetMsgFormatter_Format(&formatter.fBase, &token, &buffer);
            results.push_back(r);
            const size_t before = output.fText.size();
            // Emptying the buffer after every call makes each entry of `flushed` exactly what one
            // call wrote.
            EXPECT_EQ(TWriterBuffer_Flush(&output.fBase, &buffer), TOVA_E_EOF);
            flushed.push_back(output.fText.substr(before));
            if (r != TOVA_E_WOULDBLOCK) break;
        }
    }
    // -2 is TOVA_E_WOULDBLOCK and 0 is TOVA_E_OK. The first piece is "X: " and 5 letters, 8 bytes,
    // the second 8 letters. The last 7 letters stay under the threshold, so the line break still
    // goes in and makes 9 bytes. The text's leading break counts too, leaving room for 6 digits.
    EXPECT_EQ(results, (std::vector<int32_t>{-2, -2, 0, -2, 0}));
    EXPECT_EQ(flushed, (std::vector<std::string>{"X: abcde", "fghijklm", "nopqrst\r\n", "\r\n012345", "6789"}));
    TWriterBuffer_Tidy(&buffer);
}

// Every allocation failing in turn while the writer is made and run: nothing
// leaks, and the run that gets through writes the whole message.
TEST_F(InetMsgFormatTest, UnderMemoryFailure)
{
    // NestedMultipart, picked by position: a row inserted before it would change what this test
    // covers.
    const MessageCase& c = kMessages[3];
    std::string text;
    // The first function tells the helper whether a run got through. Each completed run overwrites
    // `text`, so the check below sees the successful one.
    TovaFailEachAllocation([&] { return Write(c.tokens, &text) == TOVA_E_EOF; }, [&] {});
    EXPECT_EQ(text, c.text);
}

// A buffer that cannot grow answers -6 with nothing half written: the same
// token succeeds once memory is back.
class SmallTankFormatTest : public InetMsgFormatTest {
protected:
    int32_t TankBytes() const override { return 64 * 1024; }
};

TEST_F(SmallTankFormatTest, BufferThatCannotGrowIsResumable)
{
    // The name alone takes 204800 bytes and the tank has 65536, so the buffer can never grow
    // enough.
    const std::vector<Tok> huge{{3, std::string(200 * 1024, 'b'), ""}};
    std::vector<TInetMsgToken> tokens = Tokens(huge);
    TInetMsgFormatter formatter;
    ASSERT_TRUE(InetMsgFormatter_Init(&formatter, &fClass));
    TWriterBuffer buffer;
    ASSERT_TRUE(TWriterBuffer_Init(&buffer, 256));
    EXPECT_EQ(InetMsgFormatter_Format(&formatter.fBase, &tokens[0], &buffer), TOVA_E_NOMEM);
    EXPECT_EQ(TWriterBuffer_Buffered(&buffer), 0);
    const std::vector<Tok> one{{3, "b", ""}};
    // A different, short token on the same formatter and buffer: the failed call must leave no
    // position behind that would make this one start in the middle.
    std::vector<TInetMsgToken> small = Tokens(one);
    EXPECT_EQ(InetMsgFormatter_Format(&formatter.fBase, &small[0], &buffer), TOVA_E_OK);
    TestOutput output;
    EXPECT_EQ(TWriterBuffer_Flush(&output.fBase, &buffer), TOVA_E_EOF);
    EXPECT_EQ(output.fText, "\r\n--b\r\n");
    TWriterBuffer_Tidy(&buffer);
}

}  // namespace
