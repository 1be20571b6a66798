// The binary XML reader over a small vocabulary's resolver: the events and
// messages of short documents fed in every split.
#include "tova/libxml/wbxml/tova_wbxmlreader.h"

#include <string>
#include <vector>

#include "../../../libtova/reader/tests/reader_split_support.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"

using namespace tova2;

namespace {

// Takes ints because braces around char would reject constants such as 0xC6 where char is signed.
// Appending byte by byte keeps embedded zeros, which a construction from a C string would cut off.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string out;
    for (int b : bytes)
        out += char(b);
    return out;
}

// The text is copied by length while the handle is locked, so the result stays valid after the
// unlock. A nil handle gives "<nil>", which lets Begin refuse a document without a public
// identifier by plain comparison.
std::string FixedText(TFixedString fixed)
{
    if (fixed == tova_handle_nil)
        return "<nil>";
    const auto* block = static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(fixed));
    std::string out(block->fText, size_t(block->fLength));
    tova2::tova_std_handle_unlock(fixed);
    return out;
}

// Tags 5 "si", 6 "indication", 7 "info"; attributes 5 "href" with the value
// prefix "http://", 6 "id"; the value 0x85 ".com/"; content extensions as "{n:data}".
tova_bool Begin(TWBXMLTokenResolver*, TFixedString public_id)
{
    return FixedText(public_id) == "-//WAPFORUM//DTD SI 1.0//EN" ? tova_true : tova_false;
}
tova_bool TagName(TWBXMLTokenResolver*, TWBXMLTokenResolverArg* arg)
{
    // Codes start at 5, hence the subtraction: code 6 picks kTags[1], "indication". Only page 0 is
    // known, and the range test must come before the array is indexed. The names are static, so no
    // ownership is passed on.
    static const char* const kTags[] = {"si", "indication", "info"};
    if (arg->fPage != 0 || arg->fCode < 5 || arg->fCode > 7)
        return tova_false;
    arg->fResult = kTags[arg->fCode - 5];
    arg->fResultLength = int32_t(std::char_traits<char>::length(arg->fResult));
    return tova_true;
}
tova_bool AttrStart(TWBXMLTokenResolver*, TWBXMLTokenResolverArg* arg)
{
    if (arg->fCode == 5) {
        arg->fResult = "href";
        arg->fResultLength = 4;
        arg->fResult2 = "http://";
        arg->fResult2Length = 7;
        return tova_true;
    }
    if (arg->fCode == 6) {
        arg->fResult = "id";
        arg->fResultLength = 2;
        return tova_true;
    }
    return tova_false;
}
// This value is put in allocated memory on purpose: it is passed on with fOwnsResult set, and
// nothing here frees it. The five bytes carry no terminator, so fResultLength is what bounds them.
// A failed allocation gives the same answer as an unknown code.
tova_bool AttrValue(TWBXMLTokenResolver*, TWBXMLTokenResolverArg* arg)
{
    if (arg->fCode != 0x85)
        return tova_false;
    char* owned = static_cast<char*>(tova2::tova_std_memory_alloc(5));
    if (!owned)
        return tova_false;
    tova_mem_copy(owned, ".com/", 5);
    arg->fResult = owned;
    arg->fResultLength = 5;
    arg->fOwnsResult = 1;
    return tova_true;
}
// Whatever the extension's number or data, the value becomes "$", which shows in the expected text
// that the resolver was asked.
int32_t AttrExtension(TWBXMLTokenResolver*, TWBXMLTokenResolverArg* arg)
{
    arg->fResult = "$";
    arg->fResultLength = 1;
    return 0;
}

// One recorder is the user data of the content handler, the error handler and the resolver, so
// events, messages and extensions land in a single string in the order they happen.
struct Recorder {
    std::string fEvents;
};

// Writes straight to the recorder and answers TOVA_SINK_TAKEN, unlike AttrExtension, which hands
// back text. The data may be null, so an empty string stands in for it before the length is
// applied.
int32_t ContentExtension(TWBXMLTokenResolver* resolver, TBinaryXMLReader*, TWBXMLTokenResolverArg* arg)
{
    auto* recorder = static_cast<Recorder*>(resolver->fUserData);
    recorder->fEvents += "{" + std::to_string(arg->fExtNumber) + ":" +
                         std::string(arg->fExtData ? arg->fExtData : "", size_t(arg->fExtDataLength)) + "}";
    return TOVA_SINK_TAKEN;
}

int32_t StartDocument(void* user)
{
    static_cast<Recorder*>(user)->fEvents += "[";
    return 0;
}
int32_t EndDocument(void* user)
{
    static_cast<Recorder*>(user)->fEvents += "]";
    return 0;
}
// Builds "<name a=b c=d>" from the local name and the qualified names of the attributes. The parts
// are copied into the string between StartRead and EndRead, so nothing keeps a pointer to them
// afterwards.
int32_t StartElement(void* user, TFixedString, const char* local, int32_t local_length, const char*, int32_t,
                     TXMLAttributes* attributes)
{
    std::string& e = static_cast<Recorder*>(user)->fEvents;
    e += "<" + std::string(local, size_t(local_length));
    TXMLAttributes_StartRead(attributes);
    for (int32_t i = 0; i < TXMLAttributes_GetLength(attributes); ++i) {
        const char* name = nullptr;
        const char* value = nullptr;
        int32_t name_length = 0;
        int32_t value_length = 0;
        TXMLAttributes_GetPart(attributes, i, &name, &name_length, TOVA_XMLATTR_QNAME);
        TXMLAttributes_GetPart(attributes, i, &value, &value_length, TOVA_XMLATTR_VALUE);
        e += " " + std::string(name, size_t(name_length)) + "=" + std::string(value, size_t(value_length));
    }
    TXMLAttributes_EndRead(attributes);
    e += ">";
    return 0;
}
int32_t EndElement(void* user, TFixedString, const char* local, int32_t local_length, const char*, int32_t)
{
    static_cast<Recorder*>(user)->fEvents += "</" + std::string(local, size_t(local_length)) + ">";
    return 0;
}
// The run begins at text + start, not at text. The quotes make the borders between calls visible:
// two runs give 'a''b', not 'ab'.
int32_t Characters(void* user, const char* text, int32_t start, int32_t length)
{
    static_cast<Recorder*>(user)->fEvents += "'" + std::string(text + start, size_t(length)) + "'";
    return 0;
}
int32_t PI(void* user, const char* target, int32_t target_length, const char* data, int32_t data_length)
{
    static_cast<Recorder*>(user)->fEvents +=
        "?" + std::string(target, size_t(target_length)) + " " + std::string(data, size_t(data_length)) + "?";
    return 0;
}
int32_t Message(void* user, const TSAXParseException* exception, const char* level)
{
    std::string message = "<none>";
    if (exception && exception->fMessage) {
        const char* text = static_cast<const char*>(tova2::tova_std_vhandle_lock(exception->fMessage));
        message = text;
        tova2::tova_std_vhandle_unlock(exception->fMessage);
        const size_t cut = message.find("xml/");
        if (cut != std::string::npos)
            message = message.substr(cut + 4);
    }
    static_cast<Recorder*>(user)->fEvents += std::string("!") + level + ":" + message;
    return 0;
}

// Holds the class tables that the readers, handlers and resolvers made in Read point to, so the
// tables outlive them within a test.
class BinaryXMLReaderTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // The tokenizer class is set up first because the reader class is given its address.
        WBXMLTokenizer_Initialize(&fTokenizerClass);
        BinaryXMLReader_Initialize(&fClass, &fTokenizerClass);
        XMLContentHandler_Initialize(&fContentClass);
        fContentClass.fStartDocument = StartDocument;
        fContentClass.fEndDocument = EndDocument;
        fContentClass.fStartElement = StartElement;
        fContentClass.fEndElement = EndElement;
        fContentClass.fCharacters = Characters;
        fContentClass.fProcessingInstruction = PI;
        XMLErrorHandler_Initialize(&fErrorClass);
        fErrorClass.fWarning = [](void* u, const TSAXParseException* e) { return Message(u, e, "w"); };
        fErrorClass.fError = [](void* u, const TSAXParseException* e) { return Message(u, e, "e"); };
        fErrorClass.fFatalError = [](void* u, const TSAXParseException* e) { return Message(u, e, "f"); };
        WBXMLTokenResolver_Initialize(&fResolverClass);
        fResolverClass.fBeginDocument = Begin;
        fResolverClass.fTagName = TagName;
        fResolverClass.fAttrStart = AttrStart;
        fResolverClass.fAttrValue = AttrValue;
        fResolverClass.fAttrExtension = AttrExtension;
        fResolverClass.fContentExtension = ContentExtension;
    }
    void TearDown() override
    {
        BinaryXMLReader_Finalize(&fClass);
        Tova2MemoryTest::TearDown();
    }

    // The events of a document grown to each prefix in turn; the last parse result.
    std::string Read(const std::string& doc, const std::vector<size_t>& prefixes, int32_t* out_result = nullptr,
                     int32_t out_charset = -1)
    {
        // The handlers, the resolver and the input are locals that the reader only has pointers
        // to, so they must stay in place until TXMLReader_Tidy has run.
        Recorder recorder;
        TBinaryXMLReader reader;
        // Returning here leaves *out_result untouched, so a caller sees the value it set
        // beforehand.
        if (!TBinaryXMLReader_Init(&reader, &fClass, nullptr))
            return "<no reader>";
        reader.fOutCharSet = out_charset;
        TXMLContentHandler content;
        TXMLContentHandler_Init(&content, &fContentClass, &recorder);
        TXMLErrorHandler errors;
        TXMLErrorHandler_Init(&errors, &fErrorClass, &recorder);
        reader.fBase.fContent = &content;
        reader.fBase.fErrorHandler = &errors;
        TWBXMLTokenResolver resolver;
        TWBXMLTokenResolver_Init(&resolver, &fResolverClass, &recorder);
        const std::string property = std::string(cTova_EngineProperties) + "wbxml-resolver";
        EXPECT_EQ(TXMLReader_SetProperty(&reader.fBase, property.data(), int32_t(property.size()), &resolver),
                  TOVA_XMLFEATURE_OK);
        TXMLReaderInput input;
        // The input spans the document's own bytes with a length of 0. Feeding more means raising
        // fLength, while the data pointer stays the same.
        TXMLReaderInput_Initialize(&input, doc.data(), 0, 0, tova_false);
        int32_t r = TOVA_XMLREADER_MORE;
        // The prefixes are total lengths, not piece sizes: {2, 5} shows the first two bytes and
        // then the first five. A result other than MORE ends the feeding, since the reader has
        // finished or failed.
        for (size_t n : prefixes) {
            input.fLength = int32_t(n);
            r = TXMLReader_Parse(&reader.fBase, &input, -1);
            if (r != TOVA_XMLREADER_MORE)
                break;
        }
        // Still wanting more, the reader gets the whole document with the end marked. As r starts
        // as MORE, an empty list of prefixes comes straight here and the document is read in one
        // call. Only this call sets fEnd, so truncation shows up here.
        if (r == TOVA_XMLREADER_MORE) {
            input.fLength = int32_t(doc.size());
            input.fEnd = tova_true;
            r = TXMLReader_Parse(&reader.fBase, &input, -1);
        }
        if (out_result)
            *out_result = r;
        TXMLReader_Tidy(&reader.fBase);
        TXMLReaderInput_Finalize(&input);
        return recorder.fEvents;
    }

    TTokenizerClass fTokenizerClass{};
    TBinaryXMLReaderClass fClass{};
    TXMLContentHandlerClass fContentClass{};
    TXMLErrorHandlerClass fErrorClass{};
    TWBXMLTokenResolverClass fResolverClass{};
};

TEST_F(BinaryXMLReaderTest, DocumentsInEverySplit)
{
    // Version 1.3, SI 1.0, UTF-8, the string table "lit\0x\0".
    const std::string header = Bytes({0x03, 0x05, 0x6A, 0x06, 'l', 'i', 't', 0, 'x', 0});
    // The body is a std::string because it contains zero bytes. The events can be a C string, as
    // the expected texts hold none.
    struct Case {
        const char* name;
        std::string body;
        const char* events;
        int32_t result;
    };
    const Case cases[] = {
        {"elements, attributes, text",
         Bytes({0x45, 0xC6, 0x05, 0x03, 'a', 0, 0x85, 0x06, 0x83, 0x04, 0x01, 0x03, 'h', 'i', 0, 0x01, 0x07, 0x01}),
         "[<si><indication href=http://a.com/ id=x>'hi'</indication><info></info></si>]", TOVA_XMLREADER_ENDED},
        {"literal tag, entity, table string, extension",
         Bytes({0x44, 0x00, 0x02, 0x81, 0x20, 0x83, 0x04, 0x41, 'e', 0, 0xC2, 0x80, 0x04, 0x01}),
         "[<lit>'\xC2\xA0''x'{1:e}{2:\xC2}{0:x}</lit>]", TOVA_XMLREADER_ENDED},
        {"processing instruction and opaque data",
         Bytes({0x45, 0x43, 0x05, 0x03, 'd', 0, 0x01, 0xC3, 0x01, 'z', 0x01}),
         "[<si>?href http://d?</si>]", TOVA_XMLREADER_ENDED},
        {"attribute extension and literal attribute",
         Bytes({0x87, 0x04, 0x00, 0x80, 0x00, 0x01}),
         "[<info lit=$></info>]", TOVA_XMLREADER_ENDED},
        {"two attributes of one name",
         Bytes({0x87, 0x06, 0x03, 'a', 0, 0x06, 0x03, 'b', 0, 0x01}),
         "[!e:wfc-UniqueAttSpec", TOVA_XMLREADER_MALFORMED},
        {"unknown tag", Bytes({0x09, 0x01}), "[!w:vc-ElementValid", TOVA_XMLREADER_MALFORMED},
        {"unknown attribute", Bytes({0x87, 0x09, 0x01}), "[!w:vc-AttrValType", TOVA_XMLREADER_MALFORMED},
        {"value before any attribute", Bytes({0x87, 0x85, 0x01}), "[!f:rule-41", TOVA_XMLREADER_MALFORMED},
        {"bad table index", Bytes({0x44, 0x20}), "[!f:rule-39", TOVA_XMLREADER_MALFORMED},
        {"end without element", Bytes({0x01}), "[!f:rule-42", TOVA_XMLREADER_MALFORMED},
        {"open element at the end", Bytes({0x45}), "[<si>!f:rule-1", TOVA_XMLREADER_MALFORMED},
    };
    // The same events are expected however the bytes arrive, so a token cut in two must neither be
    // reported twice nor split a text run.
    for (const Case& c : cases) {
        const std::string doc = header + c.body;
        for (const std::vector<size_t>& feeding : FeedingsOf(doc)) {
            // Names the case, the first prefix and the number of prefixes, enough to find the
            // failing split again.
            SCOPED_TRACE(std::string(c.name) + " fed at " + (feeding.empty() ? "once" : std::to_string(feeding[0])) +
                         " in " + std::to_string(feeding.size()));
            int32_t result = 0;
            EXPECT_EQ(Read(doc, feeding, &result), c.events);
            EXPECT_EQ(result, c.result);
        }
    }
}

// In both documents the bytes after the identifier are the charset 0x6A and a table length of 0.
// With an empty table, index 9 can find nothing, so the identifier stays nil. The resolver
// refusing an identifier is a warning, while having none is a fatal error, yet both end as
// malformed.
TEST_F(BinaryXMLReaderTest, HeaderMessages)
{
    int32_t result = 0;
    // Public identifier 1: empty, which the resolver does not take.
    EXPECT_EQ(Read(Bytes({0x03, 0x01, 0x6A, 0x00, 0x05, 0x01}), {}, &result), "[!w:vc-RootElementType");
    EXPECT_EQ(result, TOVA_XMLREADER_MALFORMED);
    // Identifier 0 with an index outside the table: no public identifier at all.
    EXPECT_EQ(Read(Bytes({0x03, 0x00, 0x09, 0x6A, 0x00, 0x05, 0x01}), {}, &result), "[!f:rule-75");
    EXPECT_EQ(result, TOVA_XMLREADER_MALFORMED);
}

// The charset byte 0x04 stands for ISO-8859-1, in which 0xE9 is U+00E9. In UTF-8 that is 0xC3
// 0xA9, so one input byte must come out as two.
TEST_F(BinaryXMLReaderTest, TextInTheOutputCharSet)
{
    // ISO-8859-1 text read out as UTF-8.
    int32_t result = 0;
    EXPECT_EQ(Read(Bytes({0x03, 0x05, 0x04, 0x00, 0x45, 0x03, 0xE9, 0x00, 0x01}), {}, &result, TOVA_CHARSET_UTF_8),
              "[<si>'\xC3\xA9'</si>]");
    EXPECT_EQ(result, TOVA_XMLREADER_ENDED);
}

// The document is chosen to reach many allocating paths: a string table, nested elements, an
// attribute joined from a prefix, inline text and the resolver's allocated value, and text from
// the table.
TEST_F(BinaryXMLReaderTest, WithoutMemoryNothingLeaks)
{
    const std::string doc = Bytes({0x03, 0x05, 0x6A, 0x04, 'l', 'i', 't', 0, 0x45, 0xC6, 0x05, 0x03, 'a', 0, 0x85,
                                   0x01, 0x83, 0x00, 0x01, 0x01});
    // The callback reports success only when the document was read to its end, so a reader that
    // could not be made counts as a failure through the initial result.
    EXPECT_GT(Tova2FailEachAllocation(
                  [&] {
                      int32_t result = 0;
                      Read(doc, {}, &result);
                      return result == TOVA_XMLREADER_ENDED;
                  },
                  [] {}),
              5);
}

}  // namespace
