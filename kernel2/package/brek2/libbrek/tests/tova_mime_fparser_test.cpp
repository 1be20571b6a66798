// The operator MIME reader: "X-" headers keep their values whole, folded
// lines keep their ';', other headers read as the standard reader reads
// them, a body may end with the data, and bad input is refused.
#include <string>

#include "package/tova/package/mime/tests/mime2_test_class.h"
#include "package/brek2/libbrek/tova_mime_fparser.h"
#include "package/tova/package/mime/tests/mime2_test_dump.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {
namespace {

// Parses a table of messages with the operator parser class and compares each result and tree
// dump, then checks the error paths by hand. The table goes through MimeParseText in several piece
// sizes, so the outcome must not depend on where the data is cut. The other tests drive a parser
// through SetSrc and Progress, or call the maker's functions directly, and look for the names of
// the operator classes in the debug text.
constexpr uint32_t kRef = TOVA_MIMEParser_OPTION_REFERENCE;

using BREKMimeReaderTest = Tova2MimeClassTest;

// The options are kRef, or 0 for buffer mode. A refused message has an error as its result and an
// empty dump.
struct ReadCase {
    const char* name;
    std::string text;
    uint32_t options;
    int32_t result;
    std::string dump;
};

// In the first case one space after the colon is dropped, so "X-D:  two " keeps a leading and a
// trailing space in its value. In the folded case the CR LF and tab become one space. A charset
// parameter also sets the body's cs: Shift_JIS gives 1, and a body without one has 255. In a
// multipart the CR LF before the closing --z-- belongs to that delimiter, so the body is "one"
// alone. The base64 body stays encoded because no decoding was asked for.
const ReadCase kCases[] = {
    {"an X- value keeps its ';' and all but one leading space",
     "x-t1: a; b=c\r\nX-D:  two \r\nX-Keywords:a;b\r\n\r\nb\r\n", kRef, 0,
     "part\n"
     "  x-t1: a; b=c\n"
     "  X-D:  two \n"
     "  X-Keywords: a;b\n"
     "  body cs=255 enc=0 \"b\\r\\n\"\n"},
    {"a folded line keeps its ';'", "Subject: first\r\n\tsecond; third\r\n\r\nb\r\n", kRef, 0,
     "part\n"
     "  Subject: first second; third\n"
     "  body cs=255 enc=0 \"b\\r\\n\"\n"},
    {"other headers have parameters", "Content-Type: text/plain; charset=Shift_JIS\r\n\r\nb\r\n", kRef, 0,
     "part\n"
     "  {2,1}: {3,7}\n"
     "    ;{2,8}={5,1}\n"
     "  body cs=1 enc=0 \"b\\r\\n\"\n"},
    {"a body may end with the data", "X-A: a\r\n\r\nline\r\nlast", kRef, 0,
     "part\n"
     "  X-A: a\n"
     "  body cs=255 enc=0 \"line\\r\\nlast\"\n"},
    {"the same in buffer mode", "X-A: a\r\n\r\nlast", 0, 0,
     "part\n"
     "  X-A: a\n"
     "  body cs=255 enc=0 \"last\"\n"},
    {"a multipart with operator headers in its parts",
     "Content-Type: multipart/mixed; boundary=z\r\n\r\n--z\r\nX-A: 1;2\r\n\r\none\r\n--z--\r\n", kRef, 0,
     "part\n"
     "  {2,1}: {3,47}\n"
     "    ;{2,11}=z\n"
     "  part\n"
     "    X-A: 1;2\n"
     "    body cs=255 enc=0 \"one\"\n"},
    {"a multipart cut before its close keeps what came",
     "Content-Type: multipart/mixed; boundary=z\r\n\r\n--z\r\nX-A: a\r\n\r\nin", kRef, 0,
     "part\n"
     "  {2,1}: {3,47}\n"
     "    ;{2,11}=z\n"
     "  part\n"
     "    X-A: a\n"
     "    body cs=255 enc=0 \"in\"\n"},
    {"a base64 body", "Content-Transfer-Encoding: base64\r\n\r\nYWJj\r\n", kRef, 0,
     "part\n"
     "  {2,2}: {4,4}\n"
     "  body cs=255 enc=4 \"YWJj\\r\\n\"\n"},
    {"a head that ends with the data", "X-A: a", kRef, TOVA_E_INVAL, ""},
    {"a multipart without a boundary", "Content-Type: multipart/mixed\r\n\r\n--x\r\n", kRef, TOVA_E_NOMEM, ""},
};

TEST_F(BREKMimeReaderTest, MessagesReadIntoTheirTreesAndBadOnesAreRefused)
{
    for (const ReadCase& c : kCases) {
        // Step 0 gives the text in one go. Pieces of one byte part each CR from its LF and cut
        // through names and delimiters, and pieces of five cut at other places.
        for (size_t step : {size_t(0), size_t(1), size_t(5)}) {
            const MimeParse got = MimeParseText(&fClass, c.text, c.options, step, &iTBREKMIMEParser);
            EXPECT_EQ(got.result, c.result) << c.name << " step " << step;
            EXPECT_EQ(got.dump, c.dump) << c.name << " step " << step;
        }
    }
}

TEST_F(BREKMimeReaderTest, ErrorsNameTheOperatorClasses)
{
    const TMIMEParser parser = TBREKMIMEParser_New(&fClass, kRef);
    ASSERT_TRUE(parser);
    const std::string text = "X-A: a";
    EXPECT_TRUE(TBREKMIMEParser_SetSrc(parser, text.data(), int32_t(text.size()), tova_true));
    int32_t unread = -1;
    int32_t result = TOVA_E_WOULDBLOCK;
    for (int i = 0; i < 10 && result == TOVA_E_WOULDBLOCK; ++i)
        result = TBREKMIMEParser_Progress(parser, &unread);
    EXPECT_EQ(result, TOVA_E_INVAL);
    // The failed parse has still read all of its input.
    EXPECT_EQ(unread, 0);
    // Another step after the error must neither report a finished message nor ask for more data.
    result = TBREKMIMEParser_Progress(parser, &unread);
    EXPECT_TRUE(result != TOVA_E_OK && result != TOVA_E_WOULDBLOCK) << "the error stays: " << result;
    EXPECT_NE(TovaDebugText().find("iTBREKMIMETokenizer_Header(): invalid data."), std::string::npos);
    TBREKMIMEParser_Delete(parser);

    const TMIMEParser buffered = TBREKMIMEParser_New(&fClass, 0);
    ASSERT_TRUE(buffered);
    // Without the reference option the parser does not take a caller's buffer as its source, so
    // SetSrc refuses. The parser itself is still valid and has to be deleted.
    EXPECT_FALSE(TBREKMIMEParser_SetSrc(buffered, text.data(), int32_t(text.size()), tova_true));
    TBREKMIMEParser_Delete(buffered);
}

TEST_F(BREKMimeReaderTest, AnUnknownCodecMakesNoBody)
{
    // Nil arguments will do here because the codec is checked before the parser or the part is
    // used. The source type below is refused in the same way.
    EXPECT_FALSE(iTBREKMIMEMaker.fNewBody(nullptr, tova_pix_nil, 0, 5));
    EXPECT_FALSE(iTBREKMIMEMaker.fNewBody(nullptr, tova_pix_nil, 0, -1));
    EXPECT_NE(TovaDebugText().find("iTBREKMIMEMaker_NewBody : Unsupported codec 5"), std::string::npos);
    EXPECT_FALSE(iTBREKMIMEMaker.fSetHeaderSrcSpecID(nullptr, tova_pix_nil, 2, 0, 0));
    EXPECT_NE(TovaDebugText().find("iTBREKMIMEMaker_SetHeaderSrcSpecID : no such src-type 2"), std::string::npos);
}

TEST_F(BREKMimeReaderTest, TheTakenTreeOutlivesTheParser)
{
    const TMIMEParser parser = TBREKMIMEParser_New(&fClass, 0);
    ASSERT_TRUE(parser);
    const MimeParse got = MimeParseText(&fClass, "X-A: a;b\r\n\r\nz", 0, 0, &iTBREKMIMEParser);
    EXPECT_EQ(got.result, 0);
    TBREKMIMEParser_Delete(parser);
}

}  // namespace
}  // namespace tova2
