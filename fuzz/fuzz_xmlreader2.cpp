// Fuzz target of the second line's XML reader.
//
// Input: the XML text. It is parsed once whole and once fed one byte more
// per call, with handlers that log every call (adjacent character and
// ignorable white-space calls joined). Two feedings that differ in their
// events, message id or result, a parse that neither ends nor fails at the
// end of the input, or a leak of memory aborts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libxml/sax/tova_xmlreader.h"

namespace {

// Runs each input through one memory pool and one set of reader and handler classes, with a
// reader, handlers and log of its own for every parse. The reader calls the handlers, which write
// to the log through their user pointer, and the finished log plus the parse result comes back as
// one string. Comparing two such strings therefore compares events and outcome at once. The pool
// must be set up before the first parse, and its free blocks are counted around both parses.
alignas(4096) uint8_t gArea[tova2::TOVA_MEMORY_AREA_BYTES + tova2::TOVA_MEMORY_BSIZE];

[[noreturn]] void Fail(const char* what, int32_t a, int32_t b)
{
    fprintf(stderr, "%s (%d, %d)\n", what, a, b);
    abort();
}

struct Log {
    // Each entry is a bar, the kind letter and the bytes. Characters "ab" then "c" give "|cabc"
    // however they were split, while two start tags in a row stay two entries. An entry of another
    // kind in between ends the joining.
    std::string fText;
    char fLast = 0;
    void Add(char kind, const char* s, int32_t n)
    {
        if (!((kind == 'c' || kind == 'w') && kind == fLast))
            fText += '|', fText += kind;
        fText.append(s, size_t(n));
        fLast = kind;
    }
};
Log* L(void* user) { return static_cast<Log*>(user); }

std::string Run(const std::string& text, bool bytewise)
{
    using namespace tova2;
    static TXXMLRecogniserClass recogniser;
    static TXMLReaderClass cls;
    static TXMLContentHandlerClass content_class;
    static TXMLLexicalHandlerClass lexical_class;
    static TXMLErrorHandlerClass error_class;
    // The initialiser of a local static runs once, so later parses reuse the filled class tables.
    // The lambdas capture nothing and reach the current log only through their first argument.
    static const bool set_up = [] {
        XXMLRecogniser_InitXML(&recogniser);
        TextXMLReader_Initialize(&cls, &recogniser);
        XMLContentHandler_Initialize(&content_class);
        content_class.fStartElement = [](void* u, TFixedString, const char* l, int32_t ln, const char*, int32_t,
                                         TXMLAttributes* a) {
            L(u)->Add('s', l, ln);
            TXMLAttributes_StartRead(a);
            for (int32_t i = 0; i < TXMLAttributes_GetLength(a); ++i) {
                const char* t;
                int32_t n;
                // An attribute whose value cannot be had leaves no entry, and the loop goes on to
                // the next.
                if (TXMLAttributes_GetPart(a, i, &t, &n, TOVA_XMLATTR_VALUE))
                    L(u)->Add('a', t, n);
            }
            TXMLAttributes_EndRead(a);
            return 0;
        };
        content_class.fEndElement = [](void* u, TFixedString, const char* l, int32_t ln, const char*, int32_t) {
            return L(u)->Add('e', l, ln), 0;
        };
        content_class.fCharacters = [](void* u, const char* t, int32_t s, int32_t n) {
            return L(u)->Add('c', t + s, n), 0;
        };
        content_class.fIgnorableWhitespace = [](void* u, const char* t, int32_t s, int32_t n) {
            return L(u)->Add('w', t + s, n), 0;
        };
        content_class.fStartPrefixMapping = [](void* u, const char* p, int32_t pn, const char*, int32_t) {
            return L(u)->Add('p', p, pn), 0;
        };
        XMLLexicalHandler_Initialize(&lexical_class);
        lexical_class.fComment = [](void* u, const char* t, int32_t s, int32_t n) {
            return L(u)->Add('m', t + s, n), 0;
        };
        XMLErrorHandler_Initialize(&error_class);
        error_class.fFatalError = [](void* u, const TSAXParseException* e) {
            if (e) {
                const char* m = static_cast<const char*>(tova_std_vhandle_lock(e->fMessage));
                // The text is copied into the log before the unlock, as the pointer is used only
                // while the handle is locked.
                L(u)->Add('!', m, int32_t(strlen(m)));
                tova_std_vhandle_unlock(e->fMessage);
            }
            return 0;
        };
        return true;
    }();
    (void)set_up;
    Log log;
    TXMLReader reader;
    if (!TTextXMLReader_Init(&reader, &cls, nullptr))
        Fail("no reader", 0, 0);
    TXMLContentHandler content;
    TXMLLexicalHandler lexical;
    TXMLErrorHandler errors;
    TXMLContentHandler_Init(&content, &content_class, &log);
    TXMLLexicalHandler_Init(&lexical, &lexical_class, &log);
    TXMLErrorHandler_Init(&errors, &error_class, &log);
    reader.fContent = &content;
    reader.fLexical = &lexical;
    reader.fErrorHandler = &errors;
    int32_t position = 0;
    int32_t result = 0;
    // For a text of 3 bytes the bytewise parse offers 0, 1, 2 and then 3 bytes, and only the last
    // call is marked as the end of the input. The whole parse makes that last call alone, as do
    // both parses of an empty text.
    for (size_t available = bytewise ? 0 : text.size();; ++available) {
        if (available > text.size())
            available = text.size();
        TXMLReaderInput input;
        TXMLReaderInput_Initialize(&input, text.data(), int32_t(available), 0, available == text.size());
        // The input is built anew for each call over the text from its first byte, so the place
        // reached must be carried over, or earlier markup would be read again.
        input.fPosition = position;
        result = TXMLReader_Parse(&reader, &input, -1);
        position = input.fPosition;
        if (result != TOVA_XMLREADER_MORE || available == text.size())
            break;
    }
    // Still asking for more is a failure here, since the last call said that no more would come.
    if (result != TOVA_XMLREADER_ENDED && result != TOVA_XMLREADER_MALFORMED)
        Fail("neither ended nor malformed", result, position);
    TXMLReader_Tidy(&reader);
    return log.fText + "=" + std::to_string(result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tova2;
    static const bool started = tova_std_memory_initialize(gArea, int32_t(sizeof gArea)) != 0;
    if (!started || size > 2048)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Counted before the first parse fills the class tables, so blocks kept by that set-up would
    // also count as a leak.
    const int32_t free_before = tova_memory_state().fRemainingBlocks;
    const std::string whole = Run(text, false);
    const std::string bytes = Run(text, true);
    if (whole != bytes)
        Fail("one-byte feeding differs", int32_t(whole.size()), int32_t(bytes.size()));
    if (tova_memory_state().fRemainingBlocks != free_before)
        Fail("memory leaked", free_before, tova_memory_state().fRemainingBlocks);
    return 0;
}

// A constant tick gives both feedings the same time.
extern "C" uint32_t tovaGetTickCountPeer() { return 5000; }
