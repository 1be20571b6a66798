/*
 * Feeds XML text to the SAX reader and checks the calls it makes, its result codes, its error
 * positions and its behaviour when memory runs out. Handler classes made of plain function slots
 * write each call as one line into a Log, which they reach through the user pointer. The fixture
 * builds these classes before each test, and its Parse binds them to a fresh reader and feeds the
 * text whole or in growing slices. A test that changes a slot must do so before parsing, and tests
 * that need the reader itself set one up by hand and tidy it.
 */
#include "tova/libxml/sax/tova_xmlreader.h"

#include <string>

#include <gtest/gtest.h>

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {
namespace {

// Handler text comes as pointer and length, so nothing here relies on a terminator.
std::string S(const char* s, int32_t n) { return std::string(s, size_t(n)); }
// A nil URI is written as a dash, which keeps "no namespace" apart from an empty string in the
// expected text. The block is locked only while its text is copied.
std::string U(TFixedString uri)
{
    if (!uri)
        return "-";
    const auto* block = static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(uri));
    std::string s(block->fText, size_t(block->fLength));
    tova2::tova_std_handle_unlock(uri);
    return s;
}

// Every call as a line; characters and ignorable white space that follow
// one another are joined, as the cut of the input may split them.
struct Log {
    std::string fText;
    // The kind of the latest call, so that Add can tell whether new text continues the line before
    // it.
    std::string fLastKind;
    std::string fFatal;
    int32_t fLine = 0;
    int32_t fColumn = 0;

    void Add(const std::string& kind, const std::string& rest)
    {
        if ((kind == "chars" || kind == "ignorable") && kind == fLastKind) {
            // Inserts ahead of the closing bracket and line break, which are the last two
            // characters. After "chars(ab)\n", a further "cd" goes in at index 8 of 10 and gives
            // "chars(abcd)\n".
            fText.insert(fText.size() - 2, rest);
            return;
        }
        fText += kind + "(" + rest + ")\n";
        fLastKind = kind;
    }
};
Log* L(void* user) { return static_cast<Log*>(user); }

// The recording slots are assigned after XMLContentHandler_Initialize. Each returns 0 through the
// comma expression, the answer that lets the parse go on.
TXMLContentHandlerClass ContentClass()
{
    TXMLContentHandlerClass c;
    XMLContentHandler_Initialize(&c);
    c.fStartDocument = [](void* u) { return L(u)->Add("startDocument", ""), 0; };
    c.fEndDocument = [](void* u) { return L(u)->Add("endDocument", ""), 0; };
    c.fStartElement = [](void* u, TFixedString uri, const char* l, int32_t ll, const char* q, int32_t ql,
                         TXMLAttributes* a) {
        std::string s = U(uri) + " " + S(l, ll) + " " + S(q, ql);
        // The parts can be fetched only between StartRead and EndRead; outside them
        // TXMLAttributes_GetPart fails.
        TXMLAttributes_StartRead(a);
        for (int32_t i = 0; i < TXMLAttributes_GetLength(a); ++i) {
            const char* t[3];
            int32_t n[3];
            for (int32_t part = 0; part < 3; ++part)
                EXPECT_TRUE(TXMLAttributes_GetPart(a, i, &t[part], &n[part], part));
            // Part 0 is the qualified name, 1 the local name and 2 the value, so p:b="2" in urn:p
            // is logged as [urn:p b p:b=2].
            s += " [" + U(TXMLAttributes_GetURI(a, i)) + " " + S(t[1], n[1]) + " " + S(t[0], n[0]) + "=" +
                 S(t[2], n[2]) + "]";
        }
        TXMLAttributes_EndRead(a);
        return L(u)->Add("start", s), 0;
    };
    c.fEndElement = [](void* u, TFixedString uri, const char* l, int32_t ll, const char* q, int32_t ql) {
        return L(u)->Add("end", U(uri) + " " + S(l, ll) + " " + S(q, ql)), 0;
    };
    // The text starts at offset s within t, so the offset has to be added before the copy.
    c.fCharacters = [](void* u, const char* t, int32_t s, int32_t n) { return L(u)->Add("chars", S(t + s, n)), 0; };
    c.fIgnorableWhitespace = [](void* u, const char* t, int32_t s, int32_t n) {
        return L(u)->Add("ignorable", S(t + s, n)), 0;
    };
    c.fProcessingInstruction = [](void* u, const char* t, int32_t tn, const char* d, int32_t dn) {
        return L(u)->Add("pi", S(t, tn) + " " + S(d, dn)), 0;
    };
    c.fStartPrefixMapping = [](void* u, const char* p, int32_t pn, const char* uri, int32_t un) {
        return L(u)->Add("startPrefix", S(p, pn) + "=" + S(uri, un)), 0;
    };
    c.fEndPrefixMapping = [](void* u, const char* p, int32_t pn) { return L(u)->Add("endPrefix", S(p, pn)), 0; };
    return c;
}

// Unlike the content handler, which is set directly in the reader, the handler of this class is
// attached through a property, as Parse shows.
TXMLLexicalHandlerClass LexicalClass()
{
    TXMLLexicalHandlerClass c;
    XMLLexicalHandler_Initialize(&c);
    c.fComment = [](void* u, const char* t, int32_t s, int32_t n) { return L(u)->Add("comment", S(t + s, n)), 0; };
    c.fStartCDATA = [](void* u) { return L(u)->Add("startCDATA", ""), 0; };
    c.fEndCDATA = [](void* u) { return L(u)->Add("endCDATA", ""), 0; };
    c.fStartDTD = [](void* u, const char* n, int32_t nn, const char* p, int32_t pn, const char* s, int32_t sn) {
        return L(u)->Add("startDTD", S(n, nn) + " " + S(p, pn) + " " + S(s, sn)), 0;
    };
    c.fEndDTD = [](void* u) { return L(u)->Add("endDTD", ""), 0; };
    c.fStartEntity = [](void* u, const char* n, int32_t nn) { return L(u)->Add("startEntity", S(n, nn)), 0; };
    c.fEndEntity = [](void* u, const char* n, int32_t nn) { return L(u)->Add("endEntity", S(n, nn)), 0; };
    return c;
}

// Copies the message while its handle is locked, and the position beside it. Returning 0 does not
// rescue the parse: it still ends as malformed.
TXMLErrorHandlerClass ErrorClass()
{
    TXMLErrorHandlerClass c;
    XMLErrorHandler_Initialize(&c);
    c.fFatalError = [](void* u, const TSAXParseException* e) {
        L(u)->fFatal = static_cast<const char*>(tova2::tova_std_vhandle_lock(e->fMessage));
        tova2::tova_std_vhandle_unlock(e->fMessage);
        L(u)->fLine = e->fLocator.fLine;
        L(u)->fColumn = e->fLocator.fColumn;
        return 0;
    };
    return c;
}

class XMLReaderTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // The recogniser comes first because the reader class is built on it. Both are members of
        // the fixture, so they outlive the readers made in a test.
        XXMLRecogniser_InitXML(&fRecogniser);
        TextXMLReader_Initialize(&fClass, &fRecogniser);
        fContentClass = ContentClass();
        fLexicalClass = LexicalClass();
        fErrorClass = ErrorClass();
    }

    // Parses `text` fed in slices of `slice` bytes (0: whole); the last result.
    int32_t Parse(const std::string& text, size_t slice, Log* log, int32_t* out_more = nullptr)
    {
        TXMLReader reader;
        // Nothing has been fed yet when this fails, so fPosition is still 0 for the next call.
        if (!TTextXMLReader_Init(&reader, &fClass, nullptr))
            return TOVA_XMLREADER_NOMEM;
        TXMLContentHandler content;
        TXMLLexicalHandler lexical;
        TXMLErrorHandler errors;
        TXMLContentHandler_Init(&content, &fContentClass, log);
        TXMLLexicalHandler_Init(&lexical, &fLexicalClass, log);
        TXMLErrorHandler_Init(&errors, &fErrorClass, log);
        reader.fContent = &content;
        reader.fErrorHandler = &errors;
        const std::string lexical_uri = std::string(cTova_SAXProperties) + "lexical-handler";
        // The handler is passed by address and must stay alive until the reader is tidied at the
        // end of this function.
        EXPECT_EQ(TXMLReader_SetProperty(&reader, lexical_uri.data(), int32_t(lexical_uri.size()), &lexical), 0);
        TXMLReaderInput input;
        // With a slice of 0 the whole text is there in the first round and the loop runs once.
        // Otherwise the amount grows: 10 bytes in slices of 4 are offered as 4, 8 and 10.
        size_t available = slice ? 0 : text.size();
        int32_t result = 0;
        int32_t more = 0;
        for (;;) {
            available = std::min(text.size(), available + (slice ? slice : 0));
            // Each round describes the text from its beginning, only longer, and marks the input
            // as final once all of it is included. The position is then put back, so the reader
            // goes on where it stopped and does not read the start again.
            TXMLReaderInput_Initialize(&input, text.data(), int32_t(available), 0, available == text.size());
            input.fPosition = fPosition;
            result = TXMLReader_Parse(&reader, &input, -1);
            fPosition = input.fPosition;
            // Any result other than "more" is final, so a fatal error in an early slice ends the
            // loop before the rest is offered.
            if (result != TOVA_XMLREADER_MORE || available == text.size())
                break;
            ++more;
        }
        // Reset for the next Parse of the same test; a position left over would make it start in
        // the middle of its text.
        fPosition = 0;
        if (out_more)
            *out_more = more;
        TXMLReader_Tidy(&reader);
        return result;
    }

    TXXMLRecogniserClass fRecogniser;
    TXMLReaderClass fClass;
    TXMLContentHandlerClass fContentClass;
    TXMLLexicalHandlerClass fLexicalClass;
    TXMLErrorHandlerClass fErrorClass;
    // How far the reader has come, carried from one slice to the next.
    int32_t fPosition = 0;
};

// Packs many cases into one document: a prolog with a document type, a default and a prefixed
// namespace, a prefix beginning with xml, an entity and a line break inside an attribute value, an
// entity and a character reference in text, a CDATA section, and a prefix declared again on an
// inner element.
const char kDocument[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<!DOCTYPE r PUBLIC \"-//x\" \"r.dtd\">\n"
    "<!-- before -->\n"
    "<r xmlns=\"urn:d\" xmlns:p=\"urn:p\" xmlns:xmlfoo=\"urn:hidden\" a=\"1\" p:b='x&lt;\r\ny'>\n"
    "  <p:e/>\n"
    "  text &amp; more&#x41;<![CDATA[<raw>]]>\n"
    "  <?pi data?>\n"
    "  <s xmlns:p=\"urn:q\"><p:t p:c=\"2\"/></s>\n"
    "</r>\n";

TEST_F(XMLReaderTest, ReportsADocumentInOrder)
{
    Log log;
    EXPECT_EQ(Parse(kDocument, 0, &log), TOVA_XMLREADER_ENDED);
    // Some lines are easy to misread. Namespace declarations show up as prefix calls around the
    // element, not as attributes, and xmlfoo is not reported at all. The unprefixed attribute a
    // carries the default namespace urn:d. The \r\n in the value of p:b becomes one space. &amp;
    // is framed by entity calls, while &#x41; simply joins the text as "A". White space is
    // ignorable before the first child but counts as characters after the CDATA section and after
    // the processing instruction.
    EXPECT_EQ(log.fText,
              "startDocument()\n"
              "ignorable(\n)\n"
              "startDTD(r -//x r.dtd)\n"
              "endDTD()\n"
              "ignorable(\n)\n"
              "comment( before )\n"
              "ignorable(\n)\n"
              "startPrefix(=urn:d)\n"
              "startPrefix(p=urn:p)\n"
              "start(urn:d r r [urn:d a a=1] [urn:p b p:b=x< y])\n"
              "ignorable(\n  )\n"
              "start(urn:p e p:e)\n"
              "end(urn:p e p:e)\n"
              "chars(\n  text )\n"
              "startEntity(amp)\n"
              "chars(&)\n"
              "endEntity(amp)\n"
              "chars( moreA)\n"
              "startCDATA()\n"
              "chars(<raw>)\n"
              "endCDATA()\n"
              "chars(\n  )\n"
              "pi(pi data)\n"
              "chars(\n  )\n"
              "startPrefix(p=urn:q)\n"
              "start(urn:d s s)\n"
              "start(urn:q t p:t [urn:q c p:c=2])\n"
              "end(urn:q t p:t)\n"
              "end(urn:d s s)\n"
              "endPrefix(p)\n"
              "ignorable(\n)\n"
              "end(urn:d r r)\n"
              "endPrefix()\n"
              "endPrefix(p)\n"
              "ignorable(\n)\n"
              "endDocument()\n");
    EXPECT_TRUE(log.fFatal.empty());
}

// One-byte slices cut through every token longer than a byte, and 64 still leaves several tokens
// in a slice. The texts can be compared directly because Log joins character runs that the cuts
// split.
TEST_F(XMLReaderTest, SlicesOfAnySizeGiveTheSameEvents)
{
    Log whole;
    // An assertion that stops the test, as the sliced runs have nothing to be compared with if the
    // whole parse fails.
    ASSERT_EQ(Parse(kDocument, 0, &whole), TOVA_XMLREADER_ENDED);
    for (size_t slice : {1, 2, 7, 64}) {
        Log sliced;
        int32_t more = 0;
        EXPECT_EQ(Parse(kDocument, slice, &sliced, &more), TOVA_XMLREADER_ENDED) << slice;
        EXPECT_EQ(sliced.fText, whole.fText) << slice;
        // Proves that the reader really was interrupted and did not get the document in one piece.
        EXPECT_GT(more, 0);
    }
}

TEST_F(XMLReaderTest, FatalErrorsNameTheRule)
{
    const std::string prefix = std::string(cTova_SAXExceptions) + "xml/";
    struct Case {
        const char* text;
        const char* id;
        // Two of the repeats are not visible in the spelling: p:x and q:x clash because both
        // prefixes mean u, and x clashes with p:x because the default namespace is u as well. The
        // second case also declares p after using it, so names can be compared only when the whole
        // tag has been read.
        int32_t line, column;
    } const cases[] = {
        {"<a><b></a>", "wfc-ElementTypeMatch", 1, 11},
        {"<a x='1' x='2'/>", "wfc-UniqueAttSpec", 1, 17},
        {"<a xmlns:p='u' xmlns:q='u' p:x='1' q:x='2'/>", "wfc-UniqueAttSpec", 1, 45},
        {"<a xmlns='u' x='1' p:x='2' xmlns:p='u'/>", "wfc-UniqueAttSpec", 1, 41},
        {"\n  text<a/>", "rule-1", 2, 7},
        {"<a/>tail", "rule-1", 1, 9},
        {"<a/><b/>", "rule-1", 1, 9},
        {"<a>", "rule-1", 1, 4},
        {"", "rule-1", 1, 1},
        {"<a>&bogus;</a>", "rule-67", 1, 11},
        {"<a x='&bogus;'/>", "rule-67", 1, 17},
        {"<a xmlns:p='u&x'/>", "rule-67", 1, 19},
        {"<?xml version='1.0' junk?><a/>", "rule-23", 1, 27},
        {"<a b=c/>", "rule-41", 1, 6},
        {"<a>&amp</a>", "rule-68", 1, 8},
        {"</a>", "wfc-ElementTypeMatch", 1, 5},
        {"<![CDATA[x]]><a/>", "rule-1", 1, 14},
    };
    for (const Case& c : cases) {
        Log log;
        EXPECT_EQ(Parse(c.text, 0, &log), TOVA_XMLREADER_MALFORMED) << c.text;
        EXPECT_EQ(log.fFatal, prefix + c.id) << c.text;
        EXPECT_EQ(log.fLine, c.line) << c.text;
        EXPECT_EQ(log.fColumn, c.column) << c.text;
    }
    // White space outside the root is ignorable, not an error; distinct names are no repeat.
    Log log;
    // Here z and p:z may stand together: without a default namespace z has no URI, while p:z is in
    // u.
    EXPECT_EQ(Parse("<a x='1' y='2' xmlns:p='u' p:z='3' z='4'/>", 0, &log), TOVA_XMLREADER_ENDED);
    EXPECT_TRUE(log.fFatal.empty()) << log.fFatal;
    // Log only appends, so the lines of the parse before have to go before the exact comparison.
    log = Log{};
    EXPECT_EQ(Parse(" \r\n<a/>\t", 0, &log), TOVA_XMLREADER_ENDED);
    EXPECT_EQ(log.fText, "startDocument()\nignorable( \r\n)\nstart(- a a)\nend(- a a)\nignorable(\t)\nendDocument()\n");
}

// The last argument of TXMLAttributes_IndexOf picks the key: true looks for the qualified name,
// false for URI and local name together. With a at index 0 and p:b at index 1 the five look-ups
// give 1, 1, 0, -1 and -1, where "b" without a URI is not found because b belongs to urn:p.
TEST_F(XMLReaderTest, AttributesAreFoundByEitherName)
{
    // Replaces the recording slot that SetUp installed; the other slots go on writing to the same
    // Log.
    fContentClass.fStartElement = [](void* u, TFixedString, const char*, int32_t, const char*, int32_t,
                                     TXMLAttributes* a) {
        // A look-up outside a read leaves the attributes unlocked.
        const char* unread = nullptr;
        int32_t unread_length = 0;
        EXPECT_EQ(TXMLAttributes_IndexOf(a, TFixedString{0}, "a", 1, tova_true), 0);
        EXPECT_FALSE(TXMLAttributes_GetPart(a, 0, &unread, &unread_length, TOVA_XMLATTR_VALUE));
        TXMLAttributes_StartRead(a);
        TXMLAttributes_StartRead(a);  // reading twice needs one end
        const TFixedString p = TXMLAttributes_GetURI(a, 1);
        std::string& out = L(u)->fText;
        out += std::to_string(TXMLAttributes_IndexOf(a, TFixedString{0}, "p:b", 3, tova_true)) + " ";
        out += std::to_string(TXMLAttributes_IndexOf(a, p, "b", 1, tova_false)) + " ";
        out += std::to_string(TXMLAttributes_IndexOf(a, TFixedString{0}, "a", 1, tova_false)) + " ";
        out += std::to_string(TXMLAttributes_IndexOf(a, TFixedString{0}, "b", 1, tova_false)) + " ";
        out += std::to_string(TXMLAttributes_IndexOf(a, p, "zz", 2, tova_true)) + " " + U(p);
        const char* text = nullptr;
        int32_t length = 0;
        // Only two attributes exist, as xmlns:p is not counted among them, so index 2 is out of
        // range. In the next check the index is valid, but 3 is past the last part.
        EXPECT_FALSE(TXMLAttributes_GetPart(a, 2, &text, &length, TOVA_XMLATTR_VALUE));
        EXPECT_FALSE(TXMLAttributes_GetPart(a, 0, &text, &length, 3));
        TXMLAttributes_EndRead(a);
        // One EndRead has closed the read in spite of the two starts, so starts are not counted.
        EXPECT_FALSE(TXMLAttributes_GetPart(a, 0, &text, &length, TOVA_XMLATTR_VALUE));
        return 0;
    };
    Log log;
    EXPECT_EQ(Parse("<r xmlns:p='urn:p' a='1' p:b='2'/>", 0, &log), TOVA_XMLREADER_ENDED);
    // Searched for and not compared as a whole, because the callback writes straight into fText
    // among the lines of the other calls.
    EXPECT_NE(log.fText.find("1 1 0 -1 -1 urn:p"), std::string::npos) << log.fText;
}

// Maps the answer of a characters handler to the result of the parse: 0 and 1 let it finish, 2
// pauses it with "more", 3 means out of memory, 6 malformed and 5 failed.
TEST_F(XMLReaderTest, HandlerAnswersStopOrPauseTheParse)
{
    struct Case {
        int32_t answer;
        int32_t result;
    } const cases[] = {{0, TOVA_XMLREADER_ENDED}, {1, TOVA_XMLREADER_ENDED}, {2, TOVA_XMLREADER_MORE},
                       {3, TOVA_XMLREADER_NOMEM}, {6, TOVA_XMLREADER_MALFORMED}, {5, TOVA_XMLREADER_FAILED}};
    // Static because the handler slot is a plain function pointer, and a lambda that captures a
    // local variable cannot be turned into one.
    static int32_t answer = 0;
    fContentClass.fCharacters = [](void*, const char*, int32_t, int32_t) { return answer; };
    for (const Case& c : cases) {
        answer = c.answer;
        TXMLReader reader;
        ASSERT_TRUE(TTextXMLReader_Init(&reader, &fClass, nullptr));
        // Still needed although characters are no longer recorded: the other slots of the class
        // write through the user pointer.
        Log log;
        TXMLContentHandler content;
        TXMLContentHandler_Init(&content, &fContentClass, &log);
        reader.fContent = &content;
        const std::string text = "<a>x</a>";
        TXMLReaderInput input;
        TXMLReaderInput_Initialize(&input, text.data(), int32_t(text.size()), 0, tova_true);
        EXPECT_EQ(TXMLReader_Parse(&reader, &input, -1), c.result) << c.answer;
        if (c.answer == 2) {
            // A pause resumes after the text it reported.
            answer = 0;
            // The same input object is passed again, since it holds the position at which the
            // reader paused.
            EXPECT_EQ(TXMLReader_Parse(&reader, &input, -1), TOVA_XMLREADER_ENDED);
        }
        TXMLReader_Tidy(&reader);
    }
    // Tidy reaches each handler's own tidy slot.
    int32_t tidied = 0;
    // Counts through the user pointer. The counts 1, 2 and 3 below show that each tidy calls its
    // slot once and with the pointer given at Init.
    const auto tidy = [](void* u) { ++*static_cast<int32_t*>(u); };
    fContentClass.fTidy = tidy;
    fLexicalClass.fTidy = tidy;
    fErrorClass.fTidy = tidy;
    TXMLContentHandler content;
    TXMLLexicalHandler lexical;
    TXMLErrorHandler errors;
    TXMLContentHandler_Init(&content, &fContentClass, &tidied);
    TXMLLexicalHandler_Init(&lexical, &fLexicalClass, &tidied);
    TXMLErrorHandler_Init(&errors, &fErrorClass, &tidied);
    TXMLContentHandler_Tidy(&content);
    EXPECT_EQ(tidied, 1);
    TXMLLexicalHandler_Tidy(&lexical);
    EXPECT_EQ(tidied, 2);
    TXMLErrorHandler_Tidy(&errors);
    EXPECT_EQ(tidied, 3);
    // A null handler is accepted and does nothing.
    TXMLLexicalHandler_Tidy(nullptr);
}

TEST_F(XMLReaderTest, FeaturesAndProperties)
{
    TXMLReader reader;
    ASSERT_TRUE(TTextXMLReader_Init(&reader, &fClass, nullptr));
    const std::string prefixes = std::string(cTova_SAXFeatures) + "namespace-prefixes";
    const std::string wbxml = std::string(cTova_EngineFeatures) + "wbxml";
    const std::string unknown = std::string(cTova_EngineFeatures) + "nosuch";
    const std::string elsewhere = "http://example.org/features/x";
    // Starts at a value that is neither 0 nor 1, so a look-up that failed to write it would be
    // noticed.
    int32_t value = -1;
    EXPECT_EQ(TXMLReader_GetFeature(&reader, prefixes.data(), int32_t(prefixes.size()), &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(TXMLReader_SetFeature(&reader, prefixes.data(), int32_t(prefixes.size()), 0), 0);
    EXPECT_EQ(TXMLReader_GetFeature(&reader, prefixes.data(), int32_t(prefixes.size()), &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(TXMLReader_SetFeature(&reader, wbxml.data(), int32_t(wbxml.size()), 1), 0);
    EXPECT_EQ(reader.fWBXML, 1);
    // Two kinds of failure are told apart: a known base with an unknown last part is an unknown
    // name, while a URI under none of the known bases is an unknown namespace.
    EXPECT_EQ(TXMLReader_SetFeature(&reader, unknown.data(), int32_t(unknown.size()), 1),
              TOVA_XMLFEATURE_UNKNOWN_NAME);
    EXPECT_EQ(TXMLReader_GetFeature(&reader, elsewhere.data(), int32_t(elsewhere.size()), &value),
              TOVA_XMLFEATURE_UNKNOWN_NAMESPACE);
    const std::string formatter = std::string(cTova_EngineProperties) + "cdata-formatter";
    TRefExpander expander;
    TRefExpander_Init(&expander, nullptr, nullptr);
    void* got = nullptr;
    EXPECT_EQ(TXMLReader_SetProperty(&reader, formatter.data(), int32_t(formatter.size()), &expander), 0);
    EXPECT_EQ(TXMLReader_GetProperty(&reader, formatter.data(), int32_t(formatter.size()), &got), 0);
    EXPECT_EQ(got, &expander);
    // A feature URI is no property URI, so asking for it as a property fails on the namespace,
    // even though the name was accepted as a feature above.
    EXPECT_EQ(TXMLReader_GetProperty(&reader, wbxml.data(), int32_t(wbxml.size()), &got),
              TOVA_XMLFEATURE_UNKNOWN_NAMESPACE);

    // standalone="yes" sets its feature; a declared set other than the input's is told.
    struct Told {
        static void CharSet(TXMLReader* r, int32_t charset) { *static_cast<int32_t*>(r->fUser) = charset; }
    };
    // Stays at -1 unless the callback runs; the callback finds it through the reader's fUser,
    // which has to be set before the parse.
    int32_t told = -1;
    reader.fUser = &told;
    TXMLReaderCallbacks callbacks{nullptr, Told::CharSet};
    const std::string callbacks_uri = std::string(cTova_EngineProperties) + "callbacks";
    EXPECT_EQ(TXMLReader_SetProperty(&reader, callbacks_uri.data(), int32_t(callbacks_uri.size()), &callbacks), 0);
    const std::string text = "<?xml version='1.0' encoding='Shift_JIS' standalone='yes'?><a/>";
    TXMLReaderInput input;
    TXMLReaderInput_Initialize(&input, text.data(), int32_t(text.size()), 0, tova_true);
    // No content or error handler is attached to this reader, and the parse still runs to its end.
    EXPECT_EQ(TXMLReader_Parse(&reader, &input, -1), TOVA_XMLREADER_ENDED);
    EXPECT_EQ(told, TOVA_CHARSET_SHIFT_JIS);
    const std::string standalone = std::string(cTova_SAXFeatures) + "is-standalone";
    EXPECT_EQ(TXMLReader_GetFeature(&reader, standalone.data(), int32_t(standalone.size()), &value), 0);
    EXPECT_EQ(value, 1);
    TXMLReader_Tidy(&reader);
}

TEST_F(XMLReaderTest, OutOfMemoryStopsWithNothingHeld)
{
    // Every allocation of a parse failing in turn: result 3, or the whole
    // document; the manager checks that each failed run gives all back.
    // A string giving back its slack may fail unseen: the parse is then whole.
    Log whole;
    ASSERT_EQ(Parse(kDocument, 0, &whole), TOVA_XMLREADER_ENDED);
    Log log;
    // The first function runs one parse and tells whether it came through whole, and the last one
    // compares the text of such a run with the undisturbed parse.
    Tova2FailEachAllocation(
        [&] {
            // A run that failed may have logged part of the document, which would otherwise stand
            // in front of the next run's lines.
            log = Log{};
            const int32_t result = Parse(kDocument, 0, &log);
            EXPECT_TRUE(result == TOVA_XMLREADER_ENDED || result == TOVA_XMLREADER_NOMEM) << result;
            return result == TOVA_XMLREADER_ENDED;
        },
        [] {}, [&] { EXPECT_EQ(log.fText, whole.fText); });
}

TEST_F(XMLReaderTest, MalformedInputStopsTheReader)
{
    // After the fatal error nothing more is read, and the open elements are released at tidy.
    TXMLReader reader;
    ASSERT_TRUE(TTextXMLReader_Init(&reader, &fClass, nullptr));
    const std::string text = "<a><b><c></b>";
    TXMLReaderInput input;
    // The input is marked as not final, so the error must come from </b> meeting the open c and
    // not from the text running out.
    TXMLReaderInput_Initialize(&input, text.data(), int32_t(text.size()), 0, tova_false);
    EXPECT_EQ(TXMLReader_Parse(&reader, &input, -1), TOVA_XMLREADER_MALFORMED);
    // The second call with the same input gives the same result: a reader that has failed stays
    // failed.
    EXPECT_EQ(TXMLReader_Parse(&reader, &input, -1), TOVA_XMLREADER_MALFORMED);
    ASSERT_TRUE(reader.fHasException);
    // The elements a, b and c were open when the parse stopped, so this tidy has real work to do.
    TXMLReader_Tidy(&reader);
}

}  // namespace
}  // namespace tova2
