// Reader framework: the reader loop's results, inputs, tokenizer objects and quoted values.
#include <gtest/gtest.h>

#include <string>

#include "reader_test_support.h"
#include "tova/libtova/reader/tova_reader.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// A scripted tokenizer: the first unread byte says what the next-token call does.
// Lower-case letters are one-byte tokens; T a one-byte token too; S too short;
// I a skipped byte; Z a skip of nothing; W a token past the data; M no memory; G error; Y yield; 7 an unknown result; N no
// current token.
struct ScriptTokenizer {
    // First member: the procedures below get a TTokenizer* and cast it to this struct.
    TTokenizer fBase;
    TReaderToken fToken;
    bool fNoToken;
};

// A null answer stands for a tokenizer that reports success but has no token to show; the reader
// must turn it into an error.
TReaderToken* ScriptCurrent(TTokenizer* t)
{
    auto* self = reinterpret_cast<ScriptTokenizer*>(t);
    return self->fNoToken ? nullptr : &self->fToken;
}

// fNoToken is not touched here, as ScriptNext sets it anew on each call.
void ScriptReset(TTokenizer* t, int32_t charset)
{
    auto* self = reinterpret_cast<ScriptTokenizer*>(t);
    TReaderToken_Initialize(&self->fToken);
    self->fToken.fCharSet = charset;
}

// Reads the first unread byte without a check of the length, so it needs at least one. The token
// starts out as that one byte, and the cases change only what differs.
int32_t ScriptNext(TTokenizer* t, TReaderInput* input)
{
    auto* self = reinterpret_cast<ScriptTokenizer*>(t);
    const char* s = TReaderInput_Unread(input);
    self->fToken.fType = 1;
    self->fToken.fWhole = TTextSlice{s, 1};
    self->fNoToken = *s == 'N';
    switch (*s) {
    case 'S': self->fToken.fWhole.len = 0; return TOVA_TKNZ_E_TOOSHORT;
    case 'I': return TOVA_TKNZ_E_INVAL;
    case 'Z': self->fToken.fWhole.len = 0; return TOVA_TKNZ_E_INVAL;
    // Longer than any text used here, so the token reaches past the end of the data.
    case 'W': self->fToken.fWhole.len = 1000; return TOVA_TKNZ_E_OK;
    case 'M': return TOVA_TKNZ_E_NOMEM;
    case 'G': return TOVA_TKNZ_E_GENERIC;
    case 'Y': self->fToken.fWhole.len = 0; return TOVA_TKNZ_E_YIELD;
    case '7': return 7;
    default: return TOVA_TKNZ_E_OK;
    }
}

// The handler answers by the token's byte: s stops once (then takes it), m no
// memory, x an unknown result, c 1, anything else 0. It logs what it was given.
struct ScriptHandler {
    TReaderHandler fBase;
    std::string fSeen;
    // Counts the "s" tokens seen so far; only the first is answered with a stop.
    int32_t fStops = 0;
};

int32_t ScriptHandle(TReaderHandler* h, TReaderToken* token, void* user_data)
{
    auto* self = reinterpret_cast<ScriptHandler*>(h);
    // The user data given to TReader_Init in SetUp must arrive here unchanged.
    EXPECT_EQ(user_data, &self->fSeen);
    const char c = token->fWhole.s[0];
    // Logged before the answer is chosen, so a token that is stopped or refused appears in fSeen
    // although it is not consumed.
    self->fSeen += c;
    switch (c) {
    case 's': return self->fStops++ == 0 ? TOVA_HANDLER_STOP : TOVA_HANDLER_OK;
    case 'm': return TOVA_HANDLER_NOMEM;
    case 'x': return 9;
    case 'c': return TOVA_HANDLER_CONTINUE;
    default: return TOVA_HANDLER_OK;
    }
}

// Joins the scripted tokenizer and handler through a reader. The clock stands still unless a test
// sets a step, so a time slice does not run out by itself.
class ReaderLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReaderTestClock::Set(0);
        TokenizerClass_Initialize(&fClass, int32_t(sizeof(ScriptTokenizer)), ScriptCurrent, ScriptNext, ScriptReset,
                                  nullptr, nullptr);
        ASSERT_TRUE(TTokenizer_Init(&fTokenizer.fBase, &fClass));
        TReaderHandlerClass_Init(&fHandlerClass, ScriptHandle);
        TReaderHandler_Init(&fHandler.fBase, &fHandlerClass);
        // The address of fSeen is the user data that ScriptHandle expects.
        TReader_Init(&fReader, &fTokenizer.fBase, &fHandler.fBase, &fHandler.fSeen);
    }
    void TearDown() override
    {
        // Taken down from the outside in: the reader points to the handler and the tokenizer, and
        // those two point to their classes. The clock goes back to 0 so that no step carries over
        // to a later test.
        TReader_Tidy(&fReader);
        TReaderHandler_Tidy(&fHandler.fBase);
        TTokenizer_Tidy(&fTokenizer.fBase);
        TReaderHandlerClass_Finalize(&fHandlerClass);
        TokenizerClass_Finalize(&fClass);
        ReaderTestClock::Set(0);
    }

    TTokenizerClass fClass;
    // Value-initialised, so fNoToken is false before the first call.
    ScriptTokenizer fTokenizer{};
    TReaderHandlerClass fHandlerClass;
    ScriptHandler fHandler;
    TReader fReader;
};

struct ParseRow {
    const char* fName;
    const char* fInput;
    bool fEOF;
    int32_t fResult;
    int32_t fReadOffset;
    const char* fSeen;
};

// Found by GoogleTest through overload lookup; a failing row is then shown by its name and not as
// raw bytes.
void PrintTo(const ParseRow& row, std::ostream* os) { *os << row.fName; }

// The offset tells what was consumed. In "axb" the handler has seen "x", but the offset stays 1
// because the token was refused. In "acb" the handler's "continue" does not end the call, and all
// 3 bytes are read.
const ParseRow kParseRows[] = {
    {"EmptyWithEnd", "", true, TOVA_READER_DONE, 0, ""},
    {"EmptyWithoutEnd", "", false, TOVA_READER_NEEDMORE, 0, ""},
    {"AllReadWithEnd", "acb", true, TOVA_READER_DONE, 3, "acb"},
    {"AllReadWithoutEnd", "ab", false, TOVA_READER_NEEDMORE, 2, "ab"},
    {"TooShortConsumesNothing", "aSb", false, TOVA_READER_NEEDMORE, 1, "a"},
    {"SkipIsNotDelivered", "aIb", true, TOVA_READER_DONE, 3, "ab"},
    {"TokenizerNoMemory", "aMb", true, TOVA_READER_NOMEM, 1, "a"},
    {"TokenizerError", "aGb", true, TOVA_READER_ERROR, 1, "a"},
    {"UnknownTokenizerResult", "a7b", true, TOVA_READER_ERROR, 1, "a"},
    {"NoCurrentToken", "aNb", true, TOVA_READER_ERROR, 1, "a"},
    {"TokenizerYields", "aYb", true, TOVA_READER_CONTINUE, 1, "a"},
    {"HandlerStops", "asb", true, TOVA_READER_CONTINUE, 1, "as"},
    {"HandlerNoMemory", "amb", true, TOVA_READER_NOMEM, 1, "am"},
    {"UnknownHandlerResult", "axb", true, TOVA_READER_ERROR, 1, "ax"},
};

class ReaderParseTable : public ReaderLoop, public ::testing::WithParamInterface<ParseRow> {};

TEST_P(ReaderParseTable, Results)
{
    const ParseRow& row = GetParam();
    const std::string text = row.fInput;
    TReaderInput input;
    // An empty row passes a null pointer, so the reader has to manage without a buffer. The
    // character set 5 is looked for again in the token below.
    TReaderInput_Initialize(&input, text.empty() ? nullptr : text.data(), int32_t(text.size()), 5, row.fEOF);
    EXPECT_EQ(TReader_Parse(&fReader, &input, -1), row.fResult);
    EXPECT_EQ(input.fRing.fReadOff, row.fReadOffset);
    EXPECT_EQ(fHandler.fSeen, row.fSeen);
    // With no bytes there is no token to reset, so the character set is checked only for rows with
    // text.
    if (!text.empty()) {
        EXPECT_EQ(fTokenizer.fToken.fCharSet, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(Reader, ReaderParseTable, ::testing::ValuesIn(kParseRows),
                         [](const auto& row_info) { return std::string(row_info.param.fName); });

// The first call takes "a" and stops at "s" without consuming it. The second starts at "s" again,
// which is now accepted, and goes on to "b", so the log shows "s" twice.
TEST_F(ReaderLoop, StoppedTokenIsDeliveredAgain)
{
    const std::string text = "asb";
    TReaderInput input;
    TReaderInput_Initialize(&input, text.data(), int32_t(text.size()), -1, tova_true);
    EXPECT_EQ(TReader_Parse(&fReader, &input, -1), TOVA_READER_CONTINUE);
    EXPECT_EQ(TReader_Parse(&fReader, &input, -1), TOVA_READER_DONE);
    EXPECT_EQ(fHandler.fSeen, "assb");
}

TEST_F(ReaderLoop, SliceEndsTheCall)
{
    ReaderTestClock::Set(1);  // every tick read advances one millisecond
    const std::string text = "abcdefgh";
    TReaderInput input;
    TReaderInput_Initialize(&input, text.data(), int32_t(text.size()), -1, tova_false);
    // One tick passes for each token, so a slice of 3 ends after "abc". A slice of 0 still
    // delivers one token, and -1 sets no limit.
    EXPECT_EQ(TReader_Parse(&fReader, &input, 3), TOVA_READER_CONTINUE);
    EXPECT_EQ(fHandler.fSeen, "abc");
    EXPECT_EQ(TReader_Parse(&fReader, &input, 0), TOVA_READER_CONTINUE);
    EXPECT_EQ(fHandler.fSeen, "abcd");
    EXPECT_EQ(TReader_Parse(&fReader, &input, -1), TOVA_READER_NEEDMORE);
    EXPECT_EQ(fHandler.fSeen, "abcdefgh");
}

// A tokenizer that breaks its contract is reported; the reader neither spins
// on a skip of nothing nor reads on past the data.
TEST_F(ReaderLoop, BrokenTokenizerContracts)
{
    // The skip of nothing at "Z" is reported and stepped over, so "b" still arrives. "W" reaches
    // the handler, but its 1000 bytes exceed the 2 that are left: the call ends in an error with
    // the offset at 3, before "W". That makes the two asserts counted below.
    const std::string text = "aZbWc";
    TReaderInput input;
    TReaderInput_Initialize(&input, text.data(), int32_t(text.size()), -1, tova_true);
    // Must be alive during the parse, as it counts the asserts raised there.
    TovaExpectAsserts asserts;
    EXPECT_EQ(TReader_Parse(&fReader, &input, -1), TOVA_READER_ERROR);
    EXPECT_EQ(input.fRing.fReadOff, 3);
    EXPECT_EQ(fHandler.fSeen, "abW");
    EXPECT_EQ(asserts.Count(), 2u);
}

TEST_F(ReaderLoop, MissingProceduresAreErrors)
{
    const std::string text = "ab";
    TReaderInput input;
    TReaderInput_Initialize(&input, text.data(), int32_t(text.size()), -1, tova_true);
    TReaderHandlerClass silent;
    TReaderHandlerClass_Init(&silent, nullptr);
    // The handler now has a class without a procedure. The call fails at the first token, and
    // nothing is consumed.
    fHandler.fBase.fClass = &silent;
    EXPECT_EQ(TReader_Parse(&fReader, &input, -1), TOVA_READER_ERROR);
    EXPECT_EQ(input.fRing.fReadOff, 0);

    TTokenizerClass empty;
    TokenizerClass_Initialize(&empty, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    // A requested object size of 0 is raised to 4.
    EXPECT_EQ(empty.fObjectSize, 4);
    TTokenizer bare;
    ASSERT_TRUE(TTokenizer_Init(&bare, &empty));
    EXPECT_EQ(TTokenizer_NextToken(&bare, &input), TOVA_TKNZ_E_GENERIC);
    EXPECT_EQ(TTokenizer_CurrentToken(&bare), nullptr);
    // The same reader is set up again with the bare tokenizer, so the missing next-token procedure
    // has to surface through TReader_Parse as well.
    TReader_Init(&fReader, &bare, &fHandler.fBase, nullptr);
    EXPECT_EQ(TReader_Parse(&fReader, &input, -1), TOVA_READER_ERROR);
}

// ---- Inputs ----------------------------------------------------------------------------------
TEST(ReaderInput, UpdateKeepsTheReadOffset)
{
    TReaderInput input;
    TReaderInput_Initialize(&input, nullptr, 0, 3, tova_false);
    EXPECT_EQ(input.fBuffer, nullptr);
    EXPECT_EQ(input.fBaseOffset, 0);
    EXPECT_EQ(input.fCharSet, 3);
    EXPECT_EQ(TReaderInput_UnreadLength(&input), 0);

    const std::string grown = "abcdef";
    // Four bytes are given and three read. After the update to six bytes at another address the
    // unread part is "def": the position is kept as an offset, not as a pointer.
    TReaderInput_Update(&input, grown.data(), 4, tova_false);
    TRingBuffer_AdvanceRead(&input.fRing, 3, TOVA_SEEK_CUR);
    const std::string copy = grown;  // the same bytes elsewhere
    TReaderInput_Update(&input, copy.data(), 6, tova_true);
    EXPECT_EQ(TReaderInput_Length(&input), 6);
    EXPECT_EQ(std::string(TReaderInput_Unread(&input), size_t(TReaderInput_UnreadLength(&input))), "def");
    EXPECT_TRUE(TReaderInput_HasEOF(&input));

    // Shrinking would leave the read offset beyond the bytes: refused.
    {
        TovaExpectAsserts asserts;
        TReaderInput_Update(&input, copy.data(), 2, tova_false);
        EXPECT_EQ(asserts.Count(), 1u);
        EXPECT_TRUE(asserts.Saw("tova_reader("));
    }
    // A refused update changes nothing: the length stays 6, and the end flag stays set although
    // the call passed false.
    EXPECT_EQ(TReaderInput_Length(&input), 6);
    EXPECT_TRUE(TReaderInput_HasEOF(&input));
    TReaderInput_Finalize(&input);
}

TEST(ReaderInput, ExternalBufferIsNotUpdated)
{
    std::string bytes = "xyz";
    TRingBuffer ring;
    TRingBuffer_Initialize(&ring);
    TRingBuffer_SetBuffer(&ring, bytes.data(), 3, tova_true);
    // The buffer has room for 3 bytes but only 2 count as written, so the unread length below is
    // 2.
    TRingBuffer_AdvanceWrite(&ring, 2, TOVA_SEEK_SET);
    TReaderInput input;
    TReaderInput_InitWithBuffer(&input, &ring, -1, tova_false);
    EXPECT_EQ(TReaderInput_Ring(&input), &ring);
    EXPECT_EQ(TReaderInput_UnreadLength(&input), 2);
    const std::string other = "abcdef";
    // An input over a ring of the caller's does not take the new bytes, nor the end flag that
    // comes with them.
    TReaderInput_Update(&input, other.data(), 6, tova_true);
    EXPECT_EQ(ring.fBuffer, reinterpret_cast<uint8_t*>(bytes.data()));
    EXPECT_FALSE(TReaderInput_HasEOF(&input));
}

// ---- Tokenizer objects -------------------------------------------------------------------------
class TokenizerObjects : public TovaTankTest {};

// Global because the tidy procedure gets only the tokenizer and has no place for a counter of the
// test's own.
int gTidies = 0;
tova_bool FailingInit(TTokenizer*, const TTokenizerClass*) { return tova_false; }
void CountTidy(TTokenizer*) { ++gTidies; }

TEST_F(TokenizerObjects, NewAndDeleteUnderFailingAllocations)
{
    TTokenizerClass cls;
    // The 200 bytes asked for must be enough for a ScriptTokenizer, since the reset and
    // current-token procedures cast to it.
    TokenizerClass_Initialize(&cls, 200, ScriptCurrent, ScriptNext, ScriptReset, nullptr, CountTidy);
    TTokenizer* made = nullptr;
    // The first function tells whether a tokenizer was made; the second checks that a failed
    // attempt gave back null and not a half-made object.
    TovaFailEachAllocation([&] { return (made = TTokenizer_New(&cls)) != nullptr; },
                           [&] { EXPECT_EQ(made, nullptr); });
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->fClass, &cls);
    EXPECT_EQ(reinterpret_cast<ScriptTokenizer*>(made)->fToken.fType, -1);  // reset once made
    // Cleared here so that only the tidy call made by TTokenizer_Delete is counted.
    gTidies = 0;
    TTokenizer_Delete(made);
    EXPECT_EQ(gTidies, 1);

    // A class whose initialiser refuses leaves nothing behind.
    TTokenizerClass refusing;
    TokenizerClass_Initialize(&refusing, 64, nullptr, nullptr, nullptr, FailingInit, nullptr);
    EXPECT_EQ(TTokenizer_New(&refusing), nullptr);
}

// ---- Quoted values ---------------------------------------------------------------------------
struct QuotedRow {
    const char* fName;
    const char* fText;
    bool fResult;
    const char* fValue;  // nullptr: untouched
    const char* fWhole;
    const char* fRest;
};

void PrintTo(const QuotedRow& row, std::ostream* os) { *os << row.fName; }

// A double quote inside single quotes belongs to the value. An unterminated value returns false,
// yet value and whole are filled with what was there and the cursor stands at the end. Text that
// does not begin with a quote leaves everything as it was.
const QuotedRow kQuotedRows[] = {
    {"Closed", "\"ab\"cd", true, "ab", "\"ab\"", "cd"},
    {"SingleQuotes", "'a\"b' x", true, "a\"b", "'a\"b'", " x"},
    {"Empty", "''", true, "", "''", ""},
    {"Unterminated", "'abc", false, "abc", "'abc", ""},
    {"NotQuoted", "abc", false, nullptr, nullptr, "abc"},
};

class QuotedTable : public ::testing::TestWithParam<QuotedRow> {};

TEST_P(QuotedTable, ScanQuoted)
{
    const QuotedRow& row = GetParam();
    const std::string text = row.fText;
    // The lengths of -1 cannot come from a scan, so they show below whether the fields were
    // written.
    TScanQuoted scan{{text.data(), int32_t(text.size())}, {nullptr, -1}, {nullptr, -1}};
    EXPECT_EQ(tova_scan_quoted(&scan) != 0, row.fResult);
    // An expected empty value is "" and not null, so the row "Empty" is compared here too. A row
    // with a value must also name its whole.
    if (row.fValue) {
        EXPECT_EQ(std::string(scan.fValue.s, size_t(scan.fValue.len)), row.fValue);
        EXPECT_EQ(std::string(scan.fWhole.s, size_t(scan.fWhole.len)), row.fWhole);
    } else {
        EXPECT_EQ(scan.fValue.len, -1);
        EXPECT_EQ(scan.fWhole.len, -1);
    }
    // Checked for every row, including the failing ones: "abc" without quotes must leave the
    // cursor at its first byte.
    EXPECT_EQ(std::string(scan.fCursor.s, size_t(scan.fCursor.len)), row.fRest);
}

// The row names become parts of test names, so they have to be unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Reader, QuotedTable, ::testing::ValuesIn(kQuotedRows),
                         [](const auto& row_info) { return std::string(row_info.param.fName); });

}  // namespace
