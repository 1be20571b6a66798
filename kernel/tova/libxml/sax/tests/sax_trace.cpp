// The SAX event recorder of the reader tests.
#include "sax_trace.h"

#include <cstring>
#include <memory>

namespace {

// Turns a parse into text that tests can compare: each handler procedure appends its event to the
// SaxTrace that its handler carries as user data. SaxParse connects the content, lexical and error
// handlers to a new reader, feeds it the text whole or in growing pieces until it stops asking for
// more, and returns the trace. The procedure tables are built once and shared by all parses, while
// the reader, its classes and the trace belong to one call. The tests compare these lines
// literally, so a change of format here must be matched in their expectations.
SaxTrace& Of(void* user) { return *static_cast<SaxTrace*>(user); }
// A null text shows as "(nil)" and an empty one as nothing, which separates an undeclared prefix,
// "{(nil)}", from a name without a namespace, "{}".
std::string S(const char* text, int32_t length) { return text ? std::string(text, size_t(length)) : std::string("(nil)"); }

// The table is initialised before the procedures are set, so the ones not set here keep their
// defaults. The lambdas capture nothing, as they must to become plain function pointers, and reach
// the trace through the handler.
TXMLContentHandlerProcs ContentProcs()
{
    TXMLContentHandlerProcs p;
    XMLContentHandler_Initialize(&p);
    p.fStartDocument = [](TXMLContentHandler* h) { Of(h->fUserData).fEvents += "doc\n"; return 0; };
    p.fEndDocument = [](TXMLContentHandler* h) { Of(h->fUserData).fEvents += "/doc\n"; return 0; };
    p.fStartElement = [](TXMLContentHandler* h, const char* uri, int32_t ul, const char* local, int32_t ll,
                         const char* q, int32_t ql, TXMLAttributes* attrs) {
        std::string line = "<" + S(q, ql) + " {" + S(uri, ul) + "}" + S(local, ll);
        // The attribute texts may be read only inside this span. If it cannot be opened, the line
        // is recorded without attributes.
        if (TXMLAttributes_StartRead(attrs)) {
            for (int32_t i = 0; i < TXMLAttributes_GetLength(attrs); ++i) {
                const char *qn = nullptr, *ln = nullptr, *v = nullptr;
                int32_t qnl = 0, lnl = 0, vl = 0;
                TXMLAttributes_GetX(attrs, i, &qn, &qnl, TOVA_XMLATTRS_QNAME);
                TXMLAttributes_GetX(attrs, i, &ln, &lnl, TOVA_XMLATTRS_LOCAL);
                TXMLAttributes_GetX(attrs, i, &v, &vl, TOVA_XMLATTRS_VALUE);
                std::string uri_text = "(nil)";
                // The namespace comes as a handle, not as a text. Its characters start at
                // TOVA_FIXEDSTRING_TEXT in the locked block and their count is in the header, so
                // they are copied out before the unlock.
                if (TFixedString u = TXMLAttributes_GetURI(attrs, i)) {
                    const auto* block = static_cast<const char*>(tova_std_handle_lock(u));
                    uri_text = std::string(block + TOVA_FIXEDSTRING_TEXT,
                                           size_t(reinterpret_cast<const TFixedStringHeader*>(block)->fLength));
                    tova_std_handle_unlock(u);
                }
                // One attribute reads, for example, " x:k{urn:x}k=1": qualified name, namespace,
                // local name, value.
                line += " " + S(qn, qnl) + "{" + uri_text + "}" + S(ln, lnl) + "=" + S(v, vl);
            }
            TXMLAttributes_EndRead(attrs);
        }
        Of(h->fUserData).fEvents += line + "\n";
        return 0;
    };
    p.fEndElement = [](TXMLContentHandler* h, const char* uri, int32_t ul, const char*, int32_t, const char* q,
                       int32_t ql) {
        Of(h->fUserData).fEvents += "</" + S(q, ql) + " {" + S(uri, ul) + "}\n";
        return 0;
    };
    // The brackets make white space at the edges visible, as in "t[ x ]".
    p.fCharacters = [](TXMLContentHandler* h, const char* t, int32_t, int32_t l) {
        Of(h->fUserData).fEvents += "t[" + S(t, l) + "]\n";
        return 0;
    };
    p.fIgnorableWhitespace = [](TXMLContentHandler* h, const char* t, int32_t, int32_t l) {
        Of(h->fUserData).fEvents += "ws[" + S(t, l) + "]\n";
        return 0;
    };
    p.fProcessingInstruction = [](TXMLContentHandler* h, const char* t, int32_t tl, const char* d, int32_t dl) {
        Of(h->fUserData).fEvents += "?" + S(t, tl) + " " + S(d, dl) + "\n";
        return 0;
    };
    // The default namespace has an empty prefix and so reads "ns =urn:d".
    p.fStartPrefixMapping = [](TXMLContentHandler* h, const char* pre, int32_t pl, const char* u, int32_t ul,
                               tova_bool) {
        Of(h->fUserData).fEvents += "ns " + S(pre, pl) + "=" + S(u, ul) + "\n";
        return 0;
    };
    p.fEndPrefixMapping = [](TXMLContentHandler* h, const char* pre, int32_t pl) {
        Of(h->fUserData).fEvents += "/ns " + S(pre, pl) + "\n";
        return 0;
    };
    return p;
}

// Entities and document types leave a line at their start only: a resolved "&amp;" shows as "&amp"
// followed by the text event "t[&]".
TXMLLexicalHandlerProcs LexicalProcs()
{
    TXMLLexicalHandlerProcs p;
    XMLLexicalHandler_Initialize(&p);
    p.fComment = [](TXMLLexicalHandler* h, const char* t, int32_t, int32_t l) {
        Of(h->fUserData).fEvents += "!" + S(t, l) + "\n";
        return 0;
    };
    p.fStartCDATA = [](TXMLLexicalHandler* h) { Of(h->fUserData).fEvents += "cdata\n"; return 0; };
    p.fEndCDATA = [](TXMLLexicalHandler* h) { Of(h->fUserData).fEvents += "/cdata\n"; return 0; };
    p.fStartDTD = [](TXMLLexicalHandler* h, const char* n, int32_t nl, const char* pu, int32_t pl, const char* sy,
                     int32_t sl) {
        Of(h->fUserData).fEvents += "dtd " + S(n, nl) + " " + S(pu, pl) + " " + S(sy, sl) + "\n";
        return 0;
    };
    p.fStartEntity = [](TXMLLexicalHandler* h, const char* n, int32_t nl) {
        Of(h->fUserData).fEvents += "&" + S(n, nl) + "\n";
        return 0;
    };
    return p;
}

// Only fatal errors are recorded; a warning or a plain error leaves nothing in the trace.
TXMLErrorHandlerProcs ErrorProcs()
{
    TXMLErrorHandlerProcs p;
    XMLErrorHandler_Initialize(&p);
    p.fFatalError = [](TXMLErrorHandler* h, const TSAXParseException* e) {
        SaxTrace& trace = Of(h->fUserData);
        trace.fError = SaxErrorId(e);
        // Without an exception the position is 0, 0, which differs from any real one, as those
        // count from 1.
        trace.fLine = e ? e->fLocator.fLine : 0;
        trace.fColumn = e ? e->fLocator.fColumn : 0;
        trace.fEvents += "fatal " + trace.fError + "\n";
        // The answer is set by the test, so that it can see how the reader reacts to it.
        return trace.fFatalAnswer;
    };
    return p;
}

}  // namespace

SaxTrace SaxParse(const std::string& text, int32_t piece, const SaxOptions& options)
{
    // Built on the first call and kept, since the handlers are given the tables' addresses.
    static const TXMLContentHandlerProcs content_procs = ContentProcs();
    static const TXMLLexicalHandlerProcs lexical_procs = LexicalProcs();
    static const TXMLErrorHandlerProcs error_procs = ErrorProcs();
    SaxTrace trace;
    // The error procedure sees only the trace, so the answer travels in it.
    trace.fFatalAnswer = options.fFatalAnswer;
    TXXMLTokenizerClass tokenizer_class;
    XMLTokenizer_Initialize(&tokenizer_class);
    TXMLReaderClass cls;
    TextXMLReader_Initialize(&cls, &tokenizer_class.fBase);
    TTextXMLReader reader;
    if (!TTextXMLReader_Init(&reader, &cls, nullptr)) {
        trace.fResult = -1;
        return trace;
    }
    TXMLContentHandler content;
    TXMLLexicalHandler lexical;
    TXMLErrorHandler error;
    TXMLContentHandler_Init(&content, &content_procs, &trace);
    TXMLLexicalHandler_Init(&lexical, &lexical_procs, &trace);
    TXMLErrorHandler_Init(&error, &error_procs, &trace);
    reader.fReader.fContentHandler = &content;
    reader.fReader.fErrorHandler = &error;
    TXMLReader_SetProperty(&reader.fReader, TOVA_SAX_PROPERTIES "lexical-handler",
                           int32_t(std::strlen(TOVA_SAX_PROPERTIES "lexical-handler")), &lexical);
    if (options.fIgnoreGrammerError)
        TXMLReader_SetFeature(&reader.fReader, TOVA_SAX_ENGINE_FEATURES "ignore-grammer-error",
                              int32_t(std::strlen(TOVA_SAX_ENGINE_FEATURES "ignore-grammer-error")), 1);
    if (options.fPermitInvalidReference)
        TXMLReader_SetFeature(&reader.fReader, TOVA_SAX_ENGINE_FEATURES "permit-invalid-reference",
                              int32_t(std::strlen(TOVA_SAX_ENGINE_FEATURES "permit-invalid-reference")), 1);
    if (options.fCallbacks)
        TXMLReader_SetProperty(&reader.fReader, TOVA_SAX_ENGINE_PROPERTIES "callbacks",
                               int32_t(std::strlen(TOVA_SAX_ENGINE_PROPERTIES "callbacks")), options.fCallbacks);
    const int32_t total = int32_t(text.size());
    // A piece of 0, or one longer than the text, gives everything at once.
    int32_t given = piece > 0 ? (piece < total ? piece : total) : total;
    std::unique_ptr<char[]> fresh;
    const auto bytes = [&]() -> const char* {
        if (!options.fFreshBuffers)
            return text.data();
        // The new block is allocated before the old one is freed, so the text moves to another
        // address at each step and a pointer kept by the reader would be stale. An empty text
        // still gets a block of one byte.
        fresh.reset(new char[size_t(given > 0 ? given : 1)]);
        std::memcpy(fresh.get(), text.data(), size_t(given));
        return fresh.get();
    };
    TXMLReaderInput input;
    TXMLReaderInput_Initialize(&input, bytes(), given, options.fCharSet, given == total);
    for (;;) {
        trace.fResult = TXMLReader_Parse(&reader.fReader, &input, -1);
        if (trace.fResult != TOVA_XMLREADER_MORE || given == total)
            break;
        // The input is a growing prefix of the text, not just the new piece: 10 bytes in pieces of
        // 3 are given as 3, 6, 9 and 10. With piece 0 the loop has already ended above.
        given = given + piece < total ? given + piece : total;
        TXMLReaderInput_Update(&input, bytes(), given, given == total);
    }
    // Closed in reverse order of set-up: the reader was made from its class, and that class from
    // the tokenizer's.
    TXMLReaderInput_Finalize(&input);
    TXMLReader_Tidy(&reader.fReader);
    TextXMLReader_Finalize(&cls);
    XMLTokenizer_Finalize(&tokenizer_class);
    return trace;
}
