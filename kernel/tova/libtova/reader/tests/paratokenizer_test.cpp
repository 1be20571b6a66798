// The parallel tokenizer merging its recognisers' finds, and the web-address
// and telephone-number recognisers, whole and with the text in pieces.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tova/libtova/reader/tova_paratokenizer.h"
#include "tova/libtova/reader/tova_recognizers.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/tova_charset_ids.h"

namespace {

// A parallel tokenizer with a token record of its own, as derived classes make.
struct TestTokenizer {
    // Must stay the first member: TestToken gets a TTokenizer* and casts it straight back to this
    // struct.
    TParallelTokenizer fPara;
    // The merged token is read from here: Run asks the tokenizer for its current token, and the
    // class answers through TestToken.
    TReaderToken fToken;
};

TReaderToken* TestToken(TTokenizer* t) { return &reinterpret_cast<TestTokenizer*>(t)->fToken; }
void TestReset(TTokenizer* t, int32_t charset)
{
    TReaderToken_Initialize(TestToken(t));
    TestToken(t)->fCharSet = charset;
}

// A recogniser of one fixed word.
struct WordClass {
    // First member again, so that WordNext can turn the class pointer of a running tokenizer back
    // into a WordClass and reach fWord.
    TTokenizerClass fBase;
    // Borrowed, not copied: the characters have to outlive the class.
    const char* fWord;
};

// Returns 0 with fWhole on the word found, 2 with fWhole on a stretch that holds no word, or 1
// when more text is needed. A find may start beyond the first unread byte; the bytes before it
// become text in the merged result.
int32_t WordNext(TTokenizer* t, TReaderInput* input)
{
    const char* word = reinterpret_cast<const WordClass*>(t->fClass)->fWord;
    const int32_t n = int32_t(std::strlen(word));
    // The unread bytes carry no terminator, so they are copied with their length before the
    // search.
    const std::string text(TReaderInput_Unread(input), size_t(TReaderInput_UnreadLength(input)));
    const size_t at = text.find(word);
    TReaderToken* token = &reinterpret_cast<TRecognizerTokenizer*>(t)->fToken;
    if (at == std::string::npos) {
        // A word cut by the end of the text may still come.
        const int32_t keep = TReaderInput_HasEOF(input) ? 0 : n - 1;
        // With "abcd" and the unread bytes "x abc" before the end of the text, keep is 3 and skip
        // is 2: "x " is given up, and "abc" waits for a possible "d". At the end keep is 0 and all
        // five bytes are given up.
        const int32_t skip = int32_t(text.size()) - keep;
        // With three unread bytes and a word of four there is nothing that can be ruled out yet,
        // so the call asks for more instead of reporting a skip of nothing.
        if (skip <= 0)
            return 1;
        token->fWhole = {TReaderInput_Unread(input), skip};
        return 2;
    }
    token->fWhole = {TReaderInput_Unread(input) + at, n};
    return 0;
}

void WordReset(TTokenizer* t, int32_t) { TReaderToken_Initialize(&reinterpret_cast<TRecognizerTokenizer*>(t)->fToken); }
TReaderToken* WordToken(TTokenizer* t) { return &reinterpret_cast<TRecognizerTokenizer*>(t)->fToken; }

// The class is returned by value, so its address is only settled in the caller's variable. Tests
// register the address of that variable and must keep it alive until Run is over.
WordClass Word(const char* word)
{
    WordClass cls{};
    // The object size has to be that of TRecognizerTokenizer, because the three procedures given
    // here cast the tokenizer to it.
    TokenizerClass_Initialize(&cls.fBase, int32_t(sizeof(TRecognizerTokenizer)), WordToken, WordNext, WordReset,
                              nullptr, nullptr);
    cls.fWord = word;
    return cls;
}

// Each test fills fRecognizers and calls Run, which builds a tokenizer from fClass. GoogleTest
// makes a new fixture object for every test, so limits and options changed on fURL, fPhone or
// fMail do not reach the next one.
class ParallelTokenizerTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        ParallelTokenizerClass_Initialize(&fClass, 0);
        // The overrides come after the initialiser, which fills the class in. Without the larger
        // size TestToken would point past the end of the object. The next-token procedure is left
        // alone, since the merging it does is what is tested.
        fClass.fBase.fObjectSize = int32_t(sizeof(TestTokenizer));
        fClass.fBase.fCurrentToken = TestToken;
        fClass.fBase.fReset = TestReset;
        URLRecognizerClass_Initialize(&fURL);
        PhoneRecognizerClass_Initialize(&fPhone);
        MailRecognizerClass_Initialize(&fMail);
    }
    // Tokens as "id[text]" in order, the text given in pieces (0: whole).
    std::string Run(const std::string& text, int32_t piece = 0, int32_t charset = TOVA_CHARSET_UTF_8)
    {
        // A new tokenizer for each run, so no find of an earlier text or piece size can linger.
        TestTokenizer* t = reinterpret_cast<TestTokenizer*>(TTokenizer_New(&fClass.fBase));
        // Failures come back as text, because a GoogleTest ASSERT cannot be used in a function
        // that returns a value; the comparison in the test then shows the reason.
        if (!t)
            return "no tokenizer";
        // Registration follows the order of the list, which decides between finds of the same
        // start and priority.
        for (const auto& [id, cls, priority] : fRecognizers)
            if (!TParallelTokenizer_AddRecognizer(&t->fPara, id, cls, priority))
                return "no recogniser";
        std::string out;
        const int32_t total = int32_t(text.size());
        // A piece of 0, or one as long as the text, gives everything at once. For 18 bytes and a
        // piece of 5 the ends are 5, 10, 15 and 18.
        int32_t given = piece > 0 && piece < total ? piece : total;
        TReaderInput input;
        TReaderInput_Initialize(&input, text.data(), given, charset, given == total);
        // The bound stops a tokenizer that never gets on. MailAddresses needs all of it: 50000
        // links and 50000 separators are 100000 tokens, one pass each, so a lower bound would cut
        // its result short.
        for (int32_t guard = 0; guard < 100000; ++guard) {
            // Nothing unread is the end only once all pieces were given; before that, the
            // tokenizer must be the one to ask for more.
            if (TReaderInput_UnreadLength(&input) <= 0 && given == total)
                break;
            TTokenizer_Reset(&t->fPara.fBase, charset);
            const int32_t r = TTokenizer_NextToken(&t->fPara.fBase, &input);
            if (r == TOVA_TKNZ_E_OK) {
                const TReaderToken* token = TTokenizer_CurrentToken(&t->fPara.fBase);
                out += std::to_string(token->fType) + "[" + std::string(token->fWhole.s, size_t(token->fWhole.len)) + "]";
                // Measured from the first unread byte to the token's end, and before the read
                // position moves, as the unread pointer moves with it. The caller does the
                // advancing here.
                const int32_t consumed = int32_t(token->fWhole.s + token->fWhole.len - TReaderInput_Unread(&input));
                TRingBuffer_AdvanceRead(TReaderInput_Ring(&input), consumed, TOVA_SEEK_CUR);
            } else if (r == TOVA_TKNZ_E_TOOSHORT && given < total) {
                // Reached only in a run with pieces, so piece is above 0 and the text grows on
                // each pass. The end flag goes up together with the last piece.
                given = given + piece < total ? given + piece : total;
                TReaderInput_Update(&input, text.data(), given, given == total);
            } else {
                // An unexpected result is written as its number in brackets, so it shows up in the
                // comparison instead of passing as a shorter list.
                out += "(" + std::to_string(r) + ")";
                break;
            }
        }
        TReaderInput_Finalize(&input);
        TTokenizer_Delete(&t->fPara.fBase);
        return out;
    }
    // The fields stand in the order TParallelTokenizer_AddRecognizer takes them. The id comes back
    // as the token's type; plain text has type 0, so the tests number their recognisers from 1.
    struct Registration {
        int32_t fID;
        const TTokenizerClass* fClass;
        int32_t fPriority;
    };
    std::vector<Registration> fRecognizers;
    TParallelTokenizerClass fClass;
    TURLRecognizerClass fURL;
    TPhoneRecognizerClass fPhone;
    TMailRecognizerClass fMail;
};

TEST_F(ParallelTokenizerTest, WithoutRecognizersTheTextIsOneToken)
{
    EXPECT_EQ(Run("just text"), "0[just text]");
}

// In "x abcdef y" the words abcd (bytes 2 to 5) and cdef (4 to 7) share "cd". If cdef has the
// higher priority, abcd shrinks to "ab", a text token of its own that is not joined to "x ". If
// abcd has it, cdef is dropped and "ef" goes into the text that follows.
TEST_F(ParallelTokenizerTest, OverlapsGoToTheHigherPriority)
{
    // These must stay in scope for the whole loop, since the registrations hold pointers into
    // them.
    const WordClass abcd = Word("abcd"), cdef = Word("cdef"), abc = Word("abc"), ab = Word("ab");
    const struct {
        const char* fName;
        std::vector<Registration> fRecognizers;
        const char* fTokens;
    } cases[] = {
        {"the same start: the higher priority", {{1, &abc.fBase, 10}, {2, &abcd.fBase, 20}}, "0[x ]2[abcd]0[ef y]"},
        {"the same start and priority: the first registered", {{1, &abcd.fBase, 10}, {2, &abc.fBase, 10}},
         "0[x ]1[abcd]0[ef y]"},
        {"a lower one before a higher one is cut back to text", {{1, &abcd.fBase, 10}, {2, &cdef.fBase, 20}},
         "0[x ]0[ab]2[cdef]0[ y]"},
        {"a higher one first stays", {{1, &abcd.fBase, 20}, {2, &cdef.fBase, 10}}, "0[x ]1[abcd]0[ef y]"},
        {"finds of one pass fall into text order", {{1, &cdef.fBase, 10}, {2, &ab.fBase, 10}},
         "0[x ]2[ab]1[cdef]0[ y]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        fRecognizers = c.fRecognizers;
        for (int32_t piece : {0, 1, 2}) {
            // In pieces the shorter word arrives first, and of equal priorities the first determined stays.
            if (piece > 0 && c.fRecognizers[0].fPriority == c.fRecognizers[1].fPriority)
                continue;
            EXPECT_EQ(Run("x abcdef y", piece), c.fTokens) << piece;
        }
    }
}

// A recogniser that skips without saying how far: the parallel tokenizer steps one character.
int32_t NothingNext(TTokenizer* t, TReaderInput* input)
{
    // The length of 0 together with result 2 is the case under test: it names no bytes that could
    // be passed over.
    reinterpret_cast<TRecognizerTokenizer*>(t)->fToken.fWhole = {TReaderInput_Unread(input), 0};
    return 2;
}

TEST_F(ParallelTokenizerTest, ASkipOfNoBytesStepsOneCharacter)
{
    // The empty word only fills in the class. Its next-token procedure is replaced before use, so
    // WordNext never searches for a word of length 0.
    WordClass nothing = Word("");
    nothing.fBase.fNextToken = NothingNext;
    fRecognizers = {{1, &nothing.fBase, 10}};
    // In Shift JIS 0x82 0xA0 is one character, so the step there is two bytes. The literal is
    // split because "b" would otherwise be read as one more hex digit of the escape.
    EXPECT_EQ(Run("a\x82\xa0" "b", 0, TOVA_CHARSET_SHIFT_JIS), "0[a\x82\xa0" "b]");
    EXPECT_EQ(Run("abc", 1), "0[abc]");
}

TEST_F(ParallelTokenizerTest, TheLimitsOfNumbersAndAddresses)
{
    fRecognizers = {{1, &fURL.fBase, 50}, {2, &fPhone.fBase, 50}};
    // Twenty-six digits are the longest number taken. One more turns the whole run into text; it
    // is not cut down to the first 26.
    const std::string digits26 = "01234567890123456789012345";
    EXPECT_EQ(Run("+123456789 x"), "2[+123456789]0[ x]") << "the '+' and nine digits make ten";
    EXPECT_EQ(Run("+12345678 x"), "0[+12345678 x]");
    EXPECT_EQ(Run(digits26), "2[" + digits26 + "]");
    EXPECT_EQ(Run(digits26 + "6"), "0[" + digits26 + "6]");
    EXPECT_EQ(Run("x http://a"), "0[x ]1[http://a]") << "eight bytes are enough";
    fURL.fMaxLength = 12;
    EXPECT_EQ(Run("http://a.b/c http://a.b/cd"), "1[http://a.b/c]0[ http://a.b/cd]");
}

TEST_F(ParallelTokenizerTest, RecognizersFindAddressesAndNumbers)
{
    fRecognizers = {{1, &fURL.fBase, 50}, {2, &fPhone.fBase, 50}};
    const struct {
        const char* fText;
        const char* fTokens;
    } cases[] = {
        {"call 03-1234-5678.", "0[call ]2[03-1234-5678]0[.]"},
        {"1234567 and 0123456", "0[1234567 and 0123456]"},
        {"+12345678901 or *1234 or #12", "2[+12345678901]0[ or ]2[*1234]0[ or #12]"},
        {"TEL:123 tel:12", "2[TEL:123]0[ tel:12]"},
        {"see HTTP://a.b/c?d=1 now", "0[see ]1[HTTP://a.b/c?d=1]0[ now]"},
        {"ftp://a.b/c", "0[ftp://a.b/c]"},
        {"https://a.b/\xE3\x81\x82x", "1[https://a.b/]0[\xE3\x81\x82x]"},
        {"http://a.b/0312345678", "1[http://a.b/0312345678]"},
    };
    // The expected tokens are the same for all piece sizes, so a recogniser must not settle on a
    // number or address that the next byte could still lengthen.
    for (const auto& c : cases)
        for (int32_t piece : {0, 1, 5}) {
            SCOPED_TRACE(std::string(c.fText) + " in pieces of " + std::to_string(piece));
            EXPECT_EQ(Run(c.fText, piece), c.fTokens);
        }
}

TEST_F(ParallelTokenizerTest, MailAddresses)
{
    fRecognizers = {{1, &fURL.fBase, 50}, {2, &fPhone.fBase, 50}, {3, &fMail.fBase, 50}};
    const struct {
        const char* fText;
        const char* fTokens;
    } cases[] = {
        {"write to taro@example.jp today", "0[write to ]3[taro@example.jp]0[ today]"},
        {"(taro@example.jp)", "0[(]3[taro@example.jp]0[)]"},
        {"mailto:a@b.jp?subject=hi&body=x y", "3[mailto:a@b.jp?subject=hi&body=x]0[ y]"},
        {"MAILTO:a@b.jp?cc=c@d.jp&x-id=1", "3[MAILTO:a@b.jp?cc=c@d.jp]0[&x-id=1]"},
        {"no@ address, key:value", "0[no@ address, key:value]"},
        {"mail taro@example.jp.", "0[mail ]3[taro@example.jp]0[.]"},
        {"taro@example.jp, hanako@example.jp", "3[taro@example.jp]0[, ]3[hanako@example.jp]"},
        {"a@b.jp,c@d.jp, or", "3[a@b.jp,c@d.jp]0[, or]"},
        {"mailto:a@b.jp?cc=c@d.jp.", "3[mailto:a@b.jp?cc=c@d.jp]0[.]"},
        {"a@b.jp..", "3[a@b.jp]0[..]"},
        {"@., x", "0[@., x]"},
        {"a..b@c.jp", "0[a..]3[b@c.jp]"},
        {"a..bc@d.jp a.b.@c.jp", "0[a..]3[bc@d.jp]0[ a.b.@c.jp]"},
        {"@a@b.jp", "0[@]3[a@b.jp]"},
    };
    for (const auto& c : cases)
        for (int32_t piece : {0, 1, 4}) {
            SCOPED_TRACE(std::string(c.fText) + " in pieces of " + std::to_string(piece));
            EXPECT_EQ(Run(c.fText, piece), c.fTokens);
        }
    // A long run of marks after a long list is given back whole, not mark by
    // mark with the list read again for each.
    std::string list = "a@b.jp";
    for (int i = 0; i < 10000; ++i)
        list += ",a@b.jp";
    const std::string marks = "," + std::string(50000, '.');
    // The list holds 10001 addresses and comes out as one token; the 50001 marks after it come out
    // as one text token.
    EXPECT_EQ(Run(list + marks), "3[" + list + "]0[" + marks + "]");
    // A long word before a lone "@" holds no address, and is read once, not
    // once for each of its bytes.
    std::string dotted = "a";
    while (dotted.size() < 200000)
        dotted += ".a";
    // Four shapes of long word: unbroken, dotted throughout, ending in a dot, and with a double
    // dot near the end. A space follows the "@" in each, so the first address is the one after it.
    for (const std::string& word : {std::string(200000, 'a'), dotted, dotted + ".", dotted + "..a"})
        EXPECT_EQ(Run(word + "@ x@y.jp"), "0[" + word + "@ ]3[x@y.jp]");
    // Nor is a long word of marks before its address.
    std::string marks_before;
    for (int i = 0; i < 200000; ++i)
        marks_before += "a,";
    EXPECT_EQ(Run(marks_before + "b@x.jp y"), "0[" + marks_before + "]3[b@x.jp]0[ y]");
    // Addresses one after another in a long word are each a link, the word
    // read once rather than once for each of them.
    std::string word, links;
    for (int i = 0; i < 50000; ++i) {
        word += "a@b.jp;";
        links += "3[a@b.jp]0[;]";
    }
    // The last ";" is followed by " x", and both are one text token. So the closing bracket of the
    // last "0[;]" is cut off and " x]" put in its place.
    EXPECT_EQ(Run(word + " x"), links.substr(0, links.size() - 1) + " x]");
    EXPECT_EQ(Run(word), links);
    // Kept for last, as the option would hold for any later Run of this test. Without it an
    // unlisted field is left as text, like "&x-id=1" in the table.
    fMail.fOptions = TOVA_MAIL_ANY_FIELD;
    EXPECT_EQ(Run("mailto:a@b.jp?x-id=1"), "3[mailto:a@b.jp?x-id=1]");
}

// The next token of a mail recogniser over the text, read from `offset` on.
std::string MailToken(TTokenizer* mail, const std::string& text, int32_t offset)
{
    TReaderInput input;
    TReaderInput_Initialize(&input, text.data(), int32_t(text.size()), TOVA_CHARSET_UTF_8, tova_true);
    // Moves the read position without replacing the buffer, so the recogniser sees the offset as
    // it would in the middle of a stream.
    TRingBuffer_AdvanceRead(TReaderInput_Ring(&input), offset, TOVA_SEEK_CUR);
    TTokenizer_Reset(mail, TOVA_CHARSET_UTF_8);
    const int32_t r = TTokenizer_NextToken(mail, &input);
    // The slice points into the caller's text, so it can still be read after the input is
    // finalised.
    const TTextSlice whole = TTokenizer_CurrentToken(mail)->fWhole;
    TReaderInput_Finalize(&input);
    return std::to_string(r) + "[" + std::string(whole.s, size_t(whole.len)) + "]";
}

TEST_F(ParallelTokenizerTest, AMailWordIsReadAgainInATextThatMoved)
{
    TTokenizer* mail = TTokenizer_New(&fMail.fBase);
    ASSERT_TRUE(mail);
    const std::string first = "a@b.jp;c@d.jp x";
    EXPECT_EQ(MailToken(mail, first, 0), "0[a@b.jp]");
    // The same place in the stream, in other bytes elsewhere.
    const std::string moved = "a@b.jp;c@d.jpyz x";
    EXPECT_EQ(MailToken(mail, moved, 6), "0[c@d.jpyz]");
    TTokenizer_Delete(mail);
}

TEST_F(ParallelTokenizerTest, RecognizersTakeShiftJISCharactersWhole)
{
    fRecognizers = {{1, &fURL.fBase, 50}, {2, &fPhone.fBase, 50}};
    // The trail byte 0x68 is no 'h', 0x74 no 't' that would start "tel:".
    EXPECT_EQ(Run("\x83\x68http://a.b \x82\x74" "el:123 0312345678", 0, TOVA_CHARSET_SHIFT_JIS),
              "0[\x83\x68]1[http://a.b]0[ \x82\x74" "el:123 ]2[0312345678]");
}

// A full-width number of a Japanese or Unicode text is a number: each of
// its characters counts as the ASCII one it narrows to. An address takes
// ASCII only, and a full-width scheme name only with the option.
TEST_F(ParallelTokenizerTest, FullWidthCharactersCountAsTheirASCIIForms)
{
    fRecognizers = {{1, &fURL.fBase, 50}, {2, &fPhone.fBase, 50}};
    const std::string sjis_number = "\x82\x4F\x82\x52\x81\x7C\x82\x50\x82\x51\x82\x52\x82\x53\x81\x7C"
                                    "\x82\x54\x82\x55\x82\x56\x82\x57";  // 03-1234-5678
    const std::string utf8_number = "\xEF\xBC\x8B\xEF\xBC\x98\xEF\xBC\x91\xEF\xBC\x93\xEF\xBC\x91"
                                    "\xEF\xBC\x92\xEF\xBC\x93\xEF\xBC\x94\xEF\xBC\x95\xEF\xBC\x96"
                                    "\xEF\xBC\x97\xEF\xBC\x98";  // +81312345678
    const std::string sjis_scheme = "\x82\x94\x82\x85\x82\x8C\x81\x46";  // tel:
    const std::string utf8_scheme = "\xEF\xBC\xB4\xEF\xBC\xA5\xEF\xBC\xAC\xEF\xBC\x9A";  // TEL:
    const struct {
        std::string text;
        int32_t charset;
        uint32_t options;
        std::string tokens;
    } rows[] = {
        {"a " + sjis_number + ".", TOVA_CHARSET_SHIFT_JIS, 0, "0[a ]2[" + sjis_number + "]0[.]"},
        {utf8_number, TOVA_CHARSET_UTF_8, 0, "2[" + utf8_number + "]"},
        {sjis_number, TOVA_CHARSET_ISO_8859_1, 0, "0[" + sjis_number + "]"},
        {"http://a.b\x82\x60", TOVA_CHARSET_SHIFT_JIS, 0, "1[http://a.b]0[\x82\x60]"},
        {sjis_scheme + "123", TOVA_CHARSET_SHIFT_JIS, 0, "0[" + sjis_scheme + "123]"},
        {sjis_scheme + "123", TOVA_CHARSET_SHIFT_JIS, TOVA_PHONE_FULL_WIDTH_SCHEMES, "2[" + sjis_scheme + "123]"},
        {"tel\x81\x46" "123", TOVA_CHARSET_SHIFT_JIS, TOVA_PHONE_FULL_WIDTH_SCHEMES, "2[tel\x81\x46" "123]"},
        // The option is for Japanese sets: a full-width scheme of UTF-8 is no scheme.
        {utf8_scheme + "123", TOVA_CHARSET_UTF_8, TOVA_PHONE_FULL_WIDTH_SCHEMES, "0[" + utf8_scheme + "123]"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        // Set before Run, which makes its tokenizers from this class anew for each piece size.
        fPhone.fOptions = r.options;
        // Pieces of 1 cut every full-width character. Pieces of 3 cut the two-byte Shift JIS ones
        // but fall on the borders of the three-byte UTF-8 ones.
        for (int32_t piece : {0, 1, 3})
            EXPECT_EQ(Run(r.text, piece, r.charset), r.tokens) << piece;
    }
}

// Adding "TEL:" succeeds but leaves the count at 2, since "tel:" is there from the start and case
// does not matter. A bare colon and an overlong name are refused.
TEST_F(ParallelTokenizerTest, SchemesAndPriorities)
{
    EXPECT_TRUE(PhoneRecognizer_AddScheme(&fPhone, "tel-av:"));
    EXPECT_TRUE(PhoneRecognizer_AddScheme(&fPhone, "TEL:"));
    EXPECT_EQ(fPhone.fSchemeCount, 2);
    EXPECT_FALSE(PhoneRecognizer_AddScheme(&fPhone, ":"));
    EXPECT_FALSE(PhoneRecognizer_AddScheme(&fPhone, "a-scheme-too-long:"));
    fRecognizers = {{2, &fPhone.fBase, 50}};
    EXPECT_EQ(Run("tel-av:0312"), "2[tel-av:0312]");
    TestTokenizer* t = reinterpret_cast<TestTokenizer*>(TTokenizer_New(&fClass.fBase));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(TParallelTokenizer_AddRecognizer(&t->fPara, 2, &fPhone.fBase, 50));
    // The same id with another class and priority replaces the entry: the length stays 1 and the
    // priority falls from 50 to 30. After removal the id has priority 0.
    ASSERT_TRUE(TParallelTokenizer_AddRecognizer(&t->fPara, 2, &fURL.fBase, 30));
    EXPECT_EQ(TLinearArray_Length(&t->fPara.fRecognizers), 1) << "one recogniser an id";
    EXPECT_EQ(TParallelTokenizer_Priority(&t->fPara, 2), 30);
    TParallelTokenizer_SetPriority(&t->fPara, 2, 70);
    EXPECT_EQ(TParallelTokenizer_Priority(&t->fPara, 2), 70);
    TParallelTokenizer_RemoveRecognizer(&t->fPara, 2);
    EXPECT_EQ(TParallelTokenizer_Priority(&t->fPara, 2), 0);
    TTokenizer_Delete(&t->fPara.fBase);
}

TEST(ParallelTokenizerRanges, EveryRelation)
{
    // The relations are those of the first range to this one: 0 before it, 1 over its start, 2
    // covering it, 3 the same, 4 inside it, 5 over its end, 6 after it. For example 8+4 is 8 to 11
    // and gives 1, while 10+6 is 10 to 15 and gives 2. Ranges that only touch do not overlap: 15+2
    // gives 6.
    const TParaTokenEntry b = {0, 0, 10, 5};  // 10 to 14
    const struct {
        int32_t fOffset, fLength, fRelation;
    } cases[] = {{2, 3, 0}, {8, 4, 1}, {8, 7, 2}, {8, 9, 2}, {10, 5, 3}, {10, 3, 4},
                 {10, 6, 2}, {12, 5, 5}, {15, 2, 6}, {11, 2, 4}, {11, 4, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(TParallelTokenizer_RangeRelation({0, 0, c.fOffset, c.fLength}, b), c.fRelation)
            << c.fOffset << "+" << c.fLength;
}

}  // namespace
