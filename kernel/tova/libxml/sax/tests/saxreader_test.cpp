// The SAX XML reader: event traces of well-formed documents, the fatal error
// and position of each context problem, and the same events however the
// input is cut.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "sax_trace.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Runs literal documents through the reader and compares what it reports with expected event
// lines, rule names and positions. Most tests go through SaxParse, which returns a trace of the
// whole parse; the one on features and properties drives a reader itself, because it has to
// question the reader before and after parsing. The tables hold the plain cases, and the later
// tests cover options, callbacks, namespace scopes, deep nesting and failing allocations. Many
// cases are repeated with the input cut into pieces, and the outcome must not change.
class SaxReaderTest : public TovaTankTest {};

struct EventsCase {
    const char* fName;
    const char* fText;
    const char* fEvents;
};

// Events between "doc" and "/doc".
const EventsCase kEvents[] = {
    {"white space after a start tag and before an end tag is ignorable", "<a>\n  x y \n</a>",
     "<a {}a\nws[\n  ]\nt[x y]\nws[ \n]\n</a {}\n"},
    {"a delete byte is white space as the tree counts it", "<a>x\x7f</a>", "<a {}a\nt[x]\nws[\x7f]\n</a {}\n"},
    {"text between elements keeps its white space", "<a><b/> x <b/></a>",
     "<a {}a\n<b {}b\n</b {}\nt[ x ]\n<b {}b\n</b {}\n</a {}\n"},
    {"prolog and epilog white space is ignorable", "<?xml version=\"1.0\"?>\n<a/>\n",
     "ws[\n]\n<a {}a\n</a {}\nws[\n]\n"},
    {"default namespace on elements, never on attributes", "<a xmlns=\"urn:d\" k=\"v\"/>",
     "ns =urn:d\n<a {urn:d}a k{}k=v\n</a {urn:d}\n/ns \n"},
    {"an undeclared prefix gives no namespace", "<p:a/>", "<p:a {(nil)}a\n</p:a {(nil)}\n"},
    {"attributes of undeclared prefixes are named by their qualified names", "<a p:k='1' q:k='2' :k='3' k='4'/>",
     "<a {}a p:k{(nil)}p:k=1 q:k{(nil)}q:k=2 :k{(nil)}:k=3 k{}k=4\n</a {}\n"},
    {"a declaration hides an outer one until its element ends",
     "<p:a xmlns:p=\"urn:1\"><p:b xmlns:p=\"urn:2\"/><p:c/></p:a>",
     "ns p=urn:1\n<p:a {urn:1}a\nns p=urn:2\n<p:b {urn:2}b\n</p:b {urn:2}\n/ns p\n<p:c {urn:1}c\n</p:c {urn:1}\n</p:a "
     "{urn:1}\n/ns p\n"},
    {"prefixed attributes take their namespace", "<a xmlns:x=\"urn:x\" x:k=\"1\" xml:lang=\"ja\"/>",
     "ns x=urn:x\n<a {}a x:k{urn:x}k=1 xml:lang{http://www.w3.org/XML/1998/namespace}lang=ja\n</a {}\n/ns x\n"},
    {"predefined entities and character references", "<a>&lt;&#65;&#x42;&amp;&apos;&quot;&gt;</a>",
     "<a {}a\n&lt\nt[<]\nt[A]\nt[B]\n&amp\nt[&]\n&apos\nt[']\n&quot\nt[\"]\n&gt\nt[>]\n</a {}\n"},
    {"references in attribute values, white space normalised", "<a k=\"x&amp;y&#60;\tz\n\"/>",
     "<a {}a k{}k=x&y< z \n</a {}\n"},
    {"CDATA sections", "<a><![CDATA[<b>&amp;]]></a>", "<a {}a\ncdata\nt[<b>&amp;]\n/cdata\n</a {}\n"},
    {"comments and processing instructions", "<!--c--><?pi data?><a><!-- d --></a>",
     "!c\n?pi data\n<a {}a\n! d \n</a {}\n"},
    {"document type", "<!DOCTYPE a PUBLIC \"-//X//Y\" \"a.dtd\"><a/>", "dtd a -//X//Y a.dtd\n<a {}a\n</a {}\n"},
    {"a namespace name's references are resolved", "<p:a xmlns:p='urn:a&amp;b'/>",
     "ns p=urn:a&b\n<p:a {urn:a&b}a\n</p:a {urn:a&b}\n/ns p\n"},
    {"Shift_JIS bytes pass as they are", "<a>\x82\xa0</a>", "<a {}a\nt[\x82\xa0]\n</a {}\n"},
};

// The whole text is checked against the table first, and the cut versions are then checked against
// the whole, so a failure tells whether the events themselves or the cutting is at fault.
TEST_F(SaxReaderTest, DeliversTheEventsOfWellFormedDocuments)
{
    for (const EventsCase& c : kEvents) {
        SCOPED_TRACE(c.fName);
        const SaxTrace whole = SaxParse(c.fText);
        EXPECT_EQ(whole.fResult, TOVA_XMLREADER_DONE) << whole.fEvents;
        EXPECT_EQ(whole.fEvents, std::string("doc\n") + c.fEvents + "/doc\n");
        // Byte by byte and in pieces of three: the same events.
        EXPECT_EQ(SaxParse(c.fText, 1).fEvents, whole.fEvents);
        // With one byte at a time every possible cut occurs, also inside a tag, a reference or a
        // two-byte character. Pieces of three mix cut and uncut tokens.
        EXPECT_EQ(SaxParse(c.fText, 3).fEvents, whole.fEvents);
    }
}

// The position is where the reader stands once it has read the offending token, not where that
// token begins: "<a/><b/>" has 8 characters, and its second root element is reported at column 9.
struct ErrorCase {
    const char* fName;
    const char* fText;
    const char* fError;
    int32_t fLine;
    int32_t fColumn;
};

const ErrorCase kErrors[] = {
    {"an element left open at the end", "<a>\n<b></b>", "rule-39", 2, 8},
    {"an end tag of another element", "<a>\n  </b>", "wfc-ElementTypeMatch", 2, 7},
    {"the same attribute twice", "<a k='1' k='2'/>", "wfc-UniqueAttSpec", 1, 17},
    {"the same attribute through two prefixes", "<a xmlns:p='u' xmlns:q='u' p:k='1' q:k='2'/>",
     "wfc-UniqueAttSpec", 1, 45},
    {"an unknown entity", "<a>&nbsp;</a>", "rule-67", 1, 10},
    {"an unknown entity in a value", "<a k='&foo;'/>", "rule-67", 1, 15},
    {"a reference to no character", "<a>&#0;</a>", "rule-67", 1, 8},
    {"a surrogate reference", "<a>&#xD800;</a>", "rule-67", 1, 12},
    {"text before the root element", "x<a/>", "rule-1", 1, 2},
    {"text after the root element", "<a/>\nx", "rule-1", 2, 2},
    {"a second root element", "<a/><b/>", "rule-1", 1, 9},
    {"no root element", "<!-- c -->", "rule-1", 1, 11},
    {"a malformed XML declaration", "<?xml version='1.0' encoding=''?><a/>", "rule-23", 1, 34},
    {"an XML declaration not at the start", "<a/><?xml version='1.0'?>", "rule-23", 1, 26},
    {"a document type after the root", "<a/><!DOCTYPE a>", "rule-22", 1, 17},
    {"a less-than sign in a namespace name", "<a xmlns='<'/>", "wfc-NoLtInAttrValue", 1, 15},
    {"a control character in text", "<a>\x01</a>", "rule-2", 1, 5},
};

TEST_F(SaxReaderTest, RefusesContextProblemsWithTheirRuleAndPosition)
{
    for (const ErrorCase& c : kErrors) {
        SCOPED_TRACE(c.fName);
        // Whole and byte by byte: the rule and the position must not depend on the cutting.
        for (int32_t piece : {0, 1}) {
            const SaxTrace trace = SaxParse(c.fText, piece);
            EXPECT_EQ(trace.fResult, TOVA_XMLREADER_FATAL) << trace.fEvents;
            EXPECT_EQ(trace.fError, c.fError);
            EXPECT_EQ(trace.fLine, c.fLine);
            EXPECT_EQ(trace.fColumn, c.fColumn);
            // After a fatal error the end of the document is not reported.
            EXPECT_EQ(trace.fEvents.find("/doc"), std::string::npos);
        }
    }
}

TEST_F(SaxReaderTest, EscapeBytesShiftTheSetOnlyInISO2022Documents)
{
    // "<a t='HIRAGANA A'><!--HIRAGANA A-->HIRAGANA A</a>" with the kana written as ISO-2022-JP shifts.
    const std::string kana = "\x1b$B$\"\x1b(B";
    const std::string text = "<a t='" + kana + "'><!--" + kana + "-->" + kana + "</a>";
    // The same bytes are read under each set. Only the ISO-2022 one accepts the escape byte, which
    // is otherwise a control character that XML does not allow.
    const struct {
        const char* fName;
        int32_t fCharSet;
        bool fRead;
    } cases[] = {
        {"ISO-2022-JP", TOVA_CHARSET_ISO_2022_JP, true},
        {"Shift_JIS", TOVA_CHARSET_SHIFT_JIS, false},
        {"UTF-8", TOVA_CHARSET_UTF_8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        SaxOptions options;
        options.fCharSet = c.fCharSet;
        const SaxTrace trace = SaxParse(text, 0, options);
        EXPECT_EQ(trace.fResult, c.fRead ? TOVA_XMLREADER_DONE : TOVA_XMLREADER_FATAL) << trace.fError;
        // The refused sets have no complete trace to compare.
        if (!c.fRead)
            continue;
        // The escape sequences reach the handlers unchanged, in the attribute value, the comment
        // and the text alike.
        EXPECT_EQ(trace.fEvents, "doc\n<a {}a t{}t=" + kana + "\n!" + kana + "\nt[" + kana + "]\n</a {}\n/doc\n");
    }
}

TEST_F(SaxReaderTest, IgnoreGrammerErrorGoesOn)
{
    SaxOptions ignore;
    ignore.fIgnoreGrammerError = true;
    // The end tag is still told, and the element stays open until the end.
    SaxTrace trace = SaxParse("<a></b>", 0, ignore);
    // A mismatched end tag alone would be fatal under wfc-ElementTypeMatch. With the option the
    // parse ends normally, though no end event for "a" is ever delivered.
    EXPECT_EQ(trace.fResult, TOVA_XMLREADER_DONE);
    EXPECT_EQ(trace.fEvents, "doc\n<a {}a\n</b {}\n/doc\n");
    EXPECT_NE(TovaDebugText().find("** avoid mismatch close element error **"), std::string::npos);
    trace = SaxParse("<a k='1' k='2'>&foo;</a>", 0, ignore);
    // Of two equal attributes the first is kept. The unknown entity is announced but yields no
    // text.
    EXPECT_EQ(trace.fEvents, "doc\n<a {}a k{}k=1\n&foo\n</a {}\n/doc\n");
    EXPECT_NE(TovaDebugText().find("** avoid  attribute collision error **"), std::string::npos);
}

TEST_F(SaxReaderTest, PermitInvalidReferenceDeliversTheReferenceText)
{
    SaxOptions permit;
    permit.fPermitInvalidReference = true;
    // Without the option this text stops at rule-67. With it the reference is announced and then
    // delivered as written, whereas ignoring grammar errors drops its text.
    EXPECT_EQ(SaxParse("<a>&nbsp;</a>", 0, permit).fEvents, "doc\n<a {}a\n&nbsp\nt[&nbsp;]\n</a {}\n/doc\n");
}

TEST_F(SaxReaderTest, TokenizerErrorsAreFatalWithTheirRule)
{
    const struct {
        const char* fText;
        const char* fError;
    } cases[] = {
        {"<a><!-- x -- y --></a>", "rule-15"},
        {"<a k=v/>", "rule-41"},
        {"<a>&amp</a>", "rule-68"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fText);
        SaxOptions ignore;
        ignore.fIgnoreGrammerError = true;
        EXPECT_EQ(SaxParse(c.fText).fError, c.fError);
        // The option excuses problems of context, such as a wrong end tag, but not these, where
        // the markup itself cannot be read.
        EXPECT_EQ(SaxParse(c.fText, 0, ignore).fResult, TOVA_XMLREADER_FATAL);
    }
}

// The parse is over after a fatal error whatever the handler answers, but a
// handler out of memory makes the step say so.
TEST_F(SaxReaderTest, TheErrorHandlersAnswerToAFatalErrorCounts)
{
    // Answer 3 is the one that changes the result; the others, 0 included, all end as an ordinary
    // fatal error.
    const struct {
        int32_t fAnswer;
        int32_t fResult;
    } answers[] = {{0, TOVA_XMLREADER_FATAL}, {1, TOVA_XMLREADER_FATAL}, {2, TOVA_XMLREADER_FATAL},
                   {3, TOVA_XMLREADER_NOMEM}, {4, TOVA_XMLREADER_FATAL}, {6, TOVA_XMLREADER_FATAL}};
    // A tokenizer's error token, a context error, an unresolvable reference, the end inside an element.
    for (const char* text : {"<a k=v/>", "<a></b>", "<a>&foo;</a>", "<a>"}) {
        for (const auto& a : answers) {
            SCOPED_TRACE(std::string(text) + " answered " + std::to_string(a.fAnswer));
            SaxOptions options;
            options.fFatalAnswer = a.fAnswer;
            const SaxTrace trace = SaxParse(text, 0, options);
            EXPECT_EQ(trace.fResult, a.fResult);
            // The first check shows that the handler was really asked, the second that no answer
            // made the parse go on.
            EXPECT_NE(trace.fEvents.find("fatal "), std::string::npos);
            EXPECT_EQ(trace.fEvents.find("/doc"), std::string::npos);
        }
    }
}

TEST_F(SaxReaderTest, TrailingWhiteSpaceWaitsForTheEndTag)
{
    // The text is held until what follows it is known, so the pieces give
    // the same events as the whole: white space before the end tag is ignorable.
    const SaxTrace trace = SaxParse("<a>x  </a>", 5);
    EXPECT_EQ(trace.fEvents, "doc\n<a {}a\nt[x]\nws[  ]\n</a {}\n/doc\n");
}

// A reference procedure that keeps the names it is given and delivers nothing.
struct KeptReferences {
    // Must stay the first member: KeepReference is handed a pointer to it and casts that pointer
    // back to the whole structure.
    TXMLReaderCallbacks fCallbacks{};
    std::string fNames;
};

// The name comes without "&" and ";" and is taken by its length. The answer 0 lets the parse go
// on.
int32_t KeepReference(TXMLReaderCallbacks* self, char*, const char* name, int32_t length, int32_t, int32_t)
{
    reinterpret_cast<KeptReferences*>(self)->fNames.append(name, size_t(length)).append(" ");
    return 0;
}

TEST_F(SaxReaderTest, TheReferenceProcedureTakesEveryReference)
{
    // It replaces the reader's own handling: the references the formatter
    // cannot resolve are the ones it is there for.
    KeptReferences kept;
    kept.fCallbacks.fReference = KeepReference;
    SaxOptions options;
    options.fCallbacks = &kept.fCallbacks;
    const SaxTrace trace = SaxParse("<a>&amp;&nbsp;&#65;</a>", 0, options);
    // The unknown "nbsp" would be fatal by default; here the procedure has dealt with it, so the
    // parse completes.
    EXPECT_EQ(trace.fResult, TOVA_XMLREADER_DONE) << trace.fEvents;
    // No text appears, since the procedure delivers none. The two entities are still announced,
    // but the character reference leaves no line and is seen only in the collected names.
    EXPECT_EQ(trace.fEvents, "doc\n<a {}a\n&amp\n&nbsp\n</a {}\n/doc\n");
    EXPECT_EQ(kept.fNames, "amp nbsp #65 ");
}

TEST_F(SaxReaderTest, OnlyWhiteSpaceReferencesAreIgnorable)
{
    // A Japanese set writes a space for the no-break space: it is still no white space.
    SaxOptions japanese;
    japanese.fCharSet = TOVA_CHARSET_SHIFT_JIS;
    // The result looks like a space but comes as text, "t[ ]": what counts is the character
    // referred to, not the byte it is written as.
    EXPECT_EQ(SaxParse("<a>&#160;</a>", 0, japanese).fEvents, "doc\n<a {}a\nt[ ]\n</a {}\n/doc\n");
    EXPECT_EQ(SaxParse("<a>x&#32;</a>").fEvents, "doc\n<a {}a\nt[x]\nws[ ]\n</a {}\n/doc\n");
    // What follows a reference or a CDATA section decides: the pieces wait for it.
    EXPECT_EQ(SaxParse("<a>x&#32;</a>", 1).fEvents, "doc\n<a {}a\nt[x]\nws[ ]\n</a {}\n/doc\n");
    // The space before the end of the section must be classed the same way when the closing marks
    // arrive byte by byte.
    EXPECT_EQ(SaxParse("<a><![CDATA[x ]]></a>", 1).fEvents, SaxParse("<a><![CDATA[x ]]></a>").fEvents);
}

TEST_F(SaxReaderTest, FeaturesAndProperties)
{
    // Set up in order of dependence: the reader class is given the tokenizer class, and the reader
    // is given the reader class.
    TXXMLTokenizerClass tokenizer_class;
    XMLTokenizer_Initialize(&tokenizer_class);
    TXMLReaderClass cls;
    TextXMLReader_Initialize(&cls, &tokenizer_class.fBase);
    TTextXMLReader reader;
    ASSERT_TRUE(TTextXMLReader_Init(&reader, &cls, nullptr));
    const auto len = [](const char* s) { return int32_t(std::strlen(s)); };
    // Starts at a value that is not expected, so the check for 1 proves that the call wrote it.
    int32_t value = -1;
    const char* prefixes = TOVA_SAX_FEATURES "namespace-prefixes";
    EXPECT_EQ(TXMLReader_GetFeature(&reader.fReader, prefixes, len(prefixes), &value), 0);
    EXPECT_EQ(value, 1);
    const char* unknown = TOVA_SAX_FEATURES "no-such-feature";
    EXPECT_EQ(TXMLReader_GetFeature(&reader.fReader, unknown, len(unknown), &value), TOVA_XMLREADER_NOT_RECOGNIZED);
    // An unknown name is answered differently by its prefix: not recognized under the general
    // feature prefix, not supported under the engine's.
    const char* engine_unknown = TOVA_SAX_ENGINE_FEATURES "no-such-feature";
    EXPECT_EQ(TXMLReader_SetFeature(&reader.fReader, engine_unknown, len(engine_unknown), 1),
              TOVA_XMLREADER_NOT_SUPPORTED);
    // This property can be read but not set: the attempt is refused here, and after the parse the
    // same name yields the declared version.
    const char* version = TOVA_SAX_PROPERTIES "document-xml-version";
    EXPECT_EQ(TXMLReader_SetProperty(&reader.fReader, version, len(version), nullptr), TOVA_XMLREADER_NOT_SUPPORTED);
    const char* ignore = TOVA_SAX_ENGINE_FEATURES "ignore-grammer-error";
    // The value is stored as given and not reduced to 0 or 1.
    EXPECT_EQ(TXMLReader_SetFeature(&reader.fReader, ignore, len(ignore), 5), 0);
    EXPECT_EQ(reader.fReader.fIgnoreGrammerError, 5);
    // The declaration's version and standalone are kept.
    TXMLReaderInput input;
    const char text[] = "<?xml version=\"1.1\" encoding=\"Shift_JIS\" standalone=\"yes\"?><a/>";
    // The size leaves out the literal's closing zero. The set passed is UTF-8 while the
    // declaration names Shift_JIS; the parse still completes, and the declared name is kept for
    // the property below.
    TXMLReaderInput_Initialize(&input, text, int32_t(sizeof(text) - 1), 32, tova_true);
    EXPECT_EQ(TXMLReader_Parse(&reader.fReader, &input, -1), TOVA_XMLREADER_DONE);
    void* got = nullptr;
    ASSERT_EQ(TXMLReader_GetProperty(&reader.fReader, version, len(version), &got), 0);
    // The property answers with a pointer to a TString, which is read here while the reader still
    // exists.
    EXPECT_TRUE(TString_IsEqualCS(*static_cast<TString*>(got), "1.1"));
    const char* encoding = TOVA_SAX_ENGINE_PROPERTIES "document-xml-encoding";
    ASSERT_EQ(TXMLReader_GetProperty(&reader.fReader, encoding, len(encoding), &got), 0);
    EXPECT_TRUE(TString_IsEqualCS(*static_cast<TString*>(got), "Shift_JIS"));
    EXPECT_EQ(TXMLReader_SetProperty(&reader.fReader, encoding, len(encoding), nullptr), TOVA_XMLREADER_NOT_SUPPORTED);
    const char* standalone = TOVA_SAX_FEATURES "is-standalone";
    EXPECT_EQ(TXMLReader_GetFeature(&reader.fReader, standalone, len(standalone), &value), 0);
    // The declaration's "yes" is reported as 1.
    EXPECT_EQ(value, 1);
    TXMLReaderInput_Finalize(&input);
    TXMLReader_Tidy(&reader.fReader);
}

// Names take the namespace of the latest declaration of their prefix in
// force, whatever the number of open elements and of prefixes declared.
TEST_F(SaxReaderTest, NamesTakeTheLatestDeclarationInForceAtAnyDepth)
{
    // Level i declares p(i % 50) as urn:i and holds a p(7i % 50):y before the next
    // level; after each level ends, a p(3i % 50):z of its parent follows.
    constexpr int kLevels = 300;
    std::string text = "<r>";
    // A model of the scopes to compare the reader with: one map per open element, from prefix
    // number to the level that declared it last. The first, empty map belongs to the root.
    std::vector<std::map<int, int>> scopes(1);
    std::string expected;
    // Looks only at the innermost map, which is enough because each map starts as a copy of its
    // parent's. A prefix that is not in it has no namespace.
    auto uri = [&](int prefix) {
        const auto found = scopes.back().find(prefix);
        return found == scopes.back().end() ? std::string("(nil)") : "urn:" + std::to_string(found->second);
    };
    for (int i = 0; i < kLevels; ++i) {
        const std::string p = "p" + std::to_string(i % 50);
        text += "<" + p + ":e xmlns:" + p + "='urn:" + std::to_string(i) + "'>";
        // The scope is opened before the element's own name is looked up, because a declaration
        // already applies to the element that carries it.
        scopes.push_back(scopes.back());
        scopes.back()[i % 50] = i;
        expected += p + ":e " + uri(i % 50) + "\n";
        // Reaches back to other levels: level 8 asks for p6 and gets urn:6, while level 10 asks
        // for p20, which nobody has declared yet, and gets "(nil)".
        const int y = 7 * i % 50;
        text += "<p" + std::to_string(y) + ":y/>";
        expected += "p" + std::to_string(y) + ":y " + uri(y) + "\n";
    }
    for (int i = kLevels - 1; i >= 0; --i) {
        text += "</p" + std::to_string(i % 50) + ":e>";
        // The scope is closed before the sibling is looked up, since that element stands after the
        // end tag. Level 250 hides p0 with urn:250; after it ends, p0:z follows and must have
        // urn:200 again.
        scopes.pop_back();
        const int z = 3 * i % 50;
        text += "<p" + std::to_string(z) + ":z/>";
        expected += "p" + std::to_string(z) + ":z " + uri(z) + "\n";
    }
    text += "</r>";

    const SaxTrace trace = SaxParse(text);
    ASSERT_EQ(trace.fResult, TOVA_XMLREADER_DONE) << trace.fError;
    std::string got;
    std::istringstream lines(trace.fEvents);
    for (std::string line; std::getline(lines, line);) {
        // "<qname {uri}local ..." of each start tag but the root's.
        if (line.rfind("<p", 0) != 0)
            continue;
        // Cuts "<p8:y {urn:6}y" into "p8:y" and "urn:6", the form in which the expected lines were
        // built.
        const size_t open = line.find(" {"), close = line.find('}');
        got += line.substr(1, open - 1) + " " + line.substr(open + 2, close - open - 2) + "\n";
    }
    EXPECT_EQ(got, expected);
}

// A document nested 100,000 deep, each element declaring the same prefix,
// is read to its end (each name used to be looked up over every binding).
TEST_F(SaxReaderTest, DeepNestingWithADeclarationAtEachLevelIsReadToTheEnd)
{
    constexpr int kDepth = 100000;
    std::string text;
    for (int i = 0; i < kDepth; ++i)
        text += "<a xmlns:p='urn:p'>";
    // The innermost element holds a name that uses the prefix and one that does not, so both kinds
    // of lookup happen at full depth.
    text += "<p:b/><c/>";
    for (int i = 0; i < kDepth; ++i)
        text += "</a>";
    const SaxTrace trace = SaxParse(text);
    ASSERT_EQ(trace.fResult, TOVA_XMLREADER_DONE) << trace.fError;
    // Only the innermost level and the end of the trace are compared. At each end the element must
    // close before its declaration does.
    const std::string inner = "<p:b {urn:p}b\n</p:b {urn:p}\n<c {}c\n</c {}\n</a {}\n/ns p\n";
    EXPECT_NE(trace.fEvents.find("ns p=urn:p\n<a {}a\n" + inner), std::string::npos);
    EXPECT_TRUE(trace.fEvents.ends_with("</a {}\n/ns p\n/doc\n"));
}

TEST_F(SaxReaderTest, OutOfMemoryAtEveryAllocationLeavesNothingBehind)
{
    // A short text that still needs a namespace, an attribute with a reference in its value, text,
    // an entity and a comment, so that failures can strike in many different steps.
    const std::string text = "<a xmlns:p='urn:p' p:k='&amp;1'><p:b>t&lt;</p:b><!--c--></a>";
    const int failures = TovaFailEachAllocation(
        [&] {
            const SaxTrace trace = SaxParse(text);
            // A parse counts as successful only if it reached the end of the document; a step cut
            // short by a failed allocation gives another result.
            return trace.fResult == TOVA_XMLREADER_DONE;
        },
        [] {});
    // Guards against a run in which hardly any allocation was made to fail and the test would
    // prove little.
    EXPECT_GT(failures, 10);
}

}  // namespace
