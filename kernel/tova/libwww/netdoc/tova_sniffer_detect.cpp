// Content sniffer: the browser's text type detector and declaration finder,
// which read the sniffer's data window with the XML tokenizer.
#include <cstring>

#include "tova/libtova/reader/tova_xxmltokenizer.h"
#include "tova/libwww/netdoc/tova_sniffer.h"
#include "tova/libwww/netdoc/tova_xxml.h"

namespace {

// The length goes with the pointer because a slice is a piece of the text being read, not a
// terminated string of its own. Spelling must match exactly here; places that accept any letter
// case call tova_ss_istreq_cs instead.
bool NameIs(const TTextSlice& name, const char* text) { return tova_ss_streq_cs(name.s, name.len, text) != 0; }

// Calls `visit(name, value)` for each attribute of a tag's attribute text until it answers true.
// `flags` are the tokenizer's mode bits the tag was cut in.
template <typename Visit> bool ForEachAttribute(const TTextSlice& attributes, uint32_t flags, Visit visit)
{
    // The scan works on its own copy of the slice, so the token's attribute text stays whole and
    // can be walked again.
    TXXMLAttrScan scan{};
    scan.fCursor = attributes;
    while (scan.fCursor.len > 0) {
        const char* before = scan.fCursor.s;
        XXMLTokenizer_ScanAttribute(&scan, tova_true, flags, nullptr, nullptr);
        // A step that yields no name is passed over without a visit. A true answer from `visit`
        // ends the walk at once, which is how a caller takes the first match among duplicates.
        if (scan.fName.len > 0 && visit(scan.fName, scan.fValue))
            return true;
        // A scan step that leaves the cursor where it was would repeat forever on the same text,
        // so lack of progress ends the walk even though characters remain.
        if (scan.fCursor.s <= before)
            break;
    }
    return false;
}

// Both a missing name and one the character set table lacks give -1, so callers need a single
// test, `>= 0`, to accept a declaration.
int32_t KnownEncoding(const TTextSlice& encoding)
{
    if (encoding.s == nullptr || encoding.len <= 0)
        return -1;
    const TCharSetInfo* info = CharSetInfo_FindByName(encoding.s, encoding.len);
    return info ? TCharSetInfo_ID(info) : -1;
}

bool IsXMLDeclaration(const TXXMLToken* token) { return NameIs(token->fName, "xml"); }

// Runs the XML tokenizer over the text, in HTML mode when `html`; the handler
// stops it by answering 2.
int32_t ReadWith(TReaderHandler* handler, const char* text, int32_t length, bool html = false)
{
    // The tokenizer is initialized from this class, so the class is declared first and finalized
    // last, after the tokenizer is tidied. The same `html` flag has to pick both the initializer
    // and the finalizer.
    TXXMLTokenizerClass cls;
    if (html)
        HTMLTokenizer_Initialize(&cls);
    else
        XMLTokenizer_Initialize(&cls);
    TXXMLTokenizer tokenizer{};
    // This is the answer when the tokenizer cannot be initialized. The handler then never runs,
    // and the caller's watch keeps its starting values.
    int32_t result = TOVA_READER_ERROR;
    if (TTokenizer_Init(&tokenizer.fBase, &cls.fBase)) {
        TReaderInput input;
        TReaderInput_Initialize(&input, text, length, -1, tova_true);
        TReader reader;
        TReader_Init(&reader, &tokenizer.fBase, handler, nullptr);
        result = TReader_Parse(&reader, &input, -1);
        TReader_Tidy(&reader);
        TReaderInput_Finalize(&input);
        TTokenizer_Tidy(&tokenizer.fBase);
    }
    if (html)
        HTMLTokenizer_Finalize(&cls);
    else
        XMLTokenizer_Finalize(&cls);
    return result;
}

// ---- Text type detection --------------------------------------------------------------
struct TypeWatch {
    // Must stay the first member: WatchType gets a pointer to this base and casts it back to the
    // whole TypeWatch.
    TReaderHandler fBase;
    TContentSniffer* fSniffer;
    bool fSawToken;
    bool fSawDoctype;
    bool fSawRoot;
    bool fRootHasNamespace;
    int32_t fNamespaceType;  // the MIME type of the root's namespace, -1 another known one
    int32_t fDoctypeType;
    int32_t fNameType;  // from the root's name or an html, head or body tag
};

// A namespace outside this list gives -1, and TextTypeDetector returns that as its final answer
// without going on to the doctype or the root's name.
int32_t MIMETypeOfNamespace(int32_t ns_type)
{
    switch (ns_type) {
    case 1: return TOVA_MIMEID_XHTML;
    case 6: return TOVA_MIMEID_RDF;
    case 8: return TOVA_MIMEID_RSS;
    case 12: return TOVA_MIMEID_ATOM;
    case 15: return TOVA_MIMEID_SMIL;
    case 16: return TOVA_MIMEID_SVG;
    default: return -1;
    }
}

int32_t DoctypeType(const TXXMLToken* token)
{
    const TTextSlice& name = token->fName;
    if (NameIs(name, "html")) {
        const TTextSlice& pub = token->fData;
        // The public identifier is searched as counted bytes, since it is a slice. For example,
        // "-//W3C//DTD XHTML 1.0 Strict//EN" contains the first pattern and gives XHTML, while
        // "-//W3C//DTD HTML 4.01//EN" contains neither and gives HTML.
        const bool xhtml = pub.s && pub.len > 0 &&
                           (memmem(pub.s, size_t(pub.len), "//DTD XHTML ", 12) != nullptr ||
                            memmem(pub.s, size_t(pub.len), "//DTD WML 2.0", 13) != nullptr);
        return xhtml ? TOVA_MIMEID_XHTML : TOVA_MIMEID_TEXT_HTML;
    }
    // Reached for other spellings such as "HTML". These are plain HTML whatever the public
    // identifier says, because XML names are case-sensitive and XHTML's root is lower case.
    if (tova_ss_istreq_cs(name.s, name.len, "html"))
        return TOVA_MIMEID_TEXT_HTML;
    if (NameIs(name, "rdf:RDF"))
        return TOVA_MIMEID_RDF;
    if (NameIs(name, "rss"))
        return TOVA_MIMEID_RSS;
    if (NameIs(name, "wml"))
        return TOVA_MIMEID_WML;
    if (NameIs(name, "smil"))
        return TOVA_MIMEID_SMIL;
    if (NameIs(name, "svg"))
        return 43;
    return -1;
}

int32_t RootNameType(const TTextSlice& name)
{
    if (NameIs(name, "rdf:RDF") || NameIs(name, "RDF"))
        return TOVA_MIMEID_RDF;
    if (NameIs(name, "rss"))
        return TOVA_MIMEID_RSS;
    if (NameIs(name, "feed"))
        return TOVA_MIMEID_ATOM;
    if (NameIs(name, "wml"))
        return TOVA_MIMEID_WML;
    if (NameIs(name, "smil"))
        return TOVA_MIMEID_SMIL;
    if (NameIs(name, "svg"))
        return TOVA_MIMEID_SVG;
    return -1;
}

// The namespace type of the root: from xmlns, or from xmlns:prefix for a prefixed name; 0 none.
int32_t RootNamespaceType(const TXXMLToken* token)
{
    const TTextSlice& name = token->fName;
    const char* colon = name.len > 0 ? static_cast<const char*>(memchr(name.s, ':', size_t(name.len))) : nullptr;
    // For "rdf:RDF" the colon is at offset 3, so the prefix is "rdf" and the attribute sought is
    // the 9 characters "xmlns:rdf". Without a colon the prefix is empty and plain "xmlns" is
    // sought.
    const TTextSlice prefix{name.s, colon ? int32_t(colon - name.s) : 0};
    int32_t type = 0;
    ForEachAttribute(token->fData, 0, [&](const TTextSlice& attr, const TTextSlice& value) {
        bool match;
        if (colon)
            match = attr.len == 6 + prefix.len && memcmp(attr.s, "xmlns:", 6) == 0 &&
                    memcmp(attr.s + 6, prefix.s, size_t(prefix.len)) == 0;
        else
            match = NameIs(attr, "xmlns");
        if (!match)
            return false;
        type = value.s ? xxMLNamespace_Type(value.s, value.len) : 0;
        return true;
    });
    return type;
}

// Gathers evidence token by token and stops the reader once the root's namespace, the root's name
// or an HTML tag settles the matter. A doctype alone does not stop it, because a namespace on the
// root that follows takes precedence.
int32_t WatchType(TReaderHandler* handler, TReaderToken* base, void*)
{
    auto* w = reinterpret_cast<TypeWatch*>(handler);
    const auto* token = reinterpret_cast<const TXXMLToken*>(base);
    const bool first = !w->fSawToken;
    w->fSawToken = true;
    switch (base->fType) {
    case TOVA_XXML_TOKEN_PI:
        // An XML declaration counts only as the very first token. Its character set is stored in
        // the sniffer itself, so it outlives this watch, and a value already there is kept.
        if (first && IsXMLDeclaration(token) && w->fSniffer->fDeclaredCharSet < 0) {
            TTextSlice encoding{nullptr, 0};
            if (XXMLTokenizer_ScanXMLDecl(token->fData.s, token->fData.len, tova_false, nullptr, &encoding, nullptr)) {
                const int32_t charset = KnownEncoding(encoding);
                if (charset >= 0)
                    w->fSniffer->fDeclaredCharSet = charset;
            }
        }
        return TOVA_HANDLER_OK;
    case TOVA_XXML_TOKEN_DOCTYPE:
        if (!w->fSawDoctype) {
            w->fSawDoctype = true;
            w->fDoctypeType = DoctypeType(token);
        }
        return TOVA_HANDLER_OK;
    case TOVA_XXML_TOKEN_START_TAG:
    case TOVA_XXML_TOKEN_EMPTY_TAG: {
        if (!w->fSawRoot) {
            w->fSawRoot = true;
            const int32_t ns_type = RootNamespaceType(token);
            // A known namespace ends the search even when it maps to no MIME type. Zero falls
            // through to the root's name.
            if (ns_type > 0) {
                w->fRootHasNamespace = true;
                w->fNamespaceType = MIMETypeOfNamespace(ns_type);
                return TOVA_HANDLER_STOP;
            }
            w->fNameType = RootNameType(token->fName);
            if (w->fNameType >= 0)
                return TOVA_HANDLER_STOP;
        }
        // Checked for the root and for later tags too, so a fragment whose root is "table" is
        // still recognized as HTML if a "body" tag follows within the text.
        const TTextSlice& name = token->fName;
        if (tova_ss_istreq_cs(name.s, name.len, "html") || tova_ss_istreq_cs(name.s, name.len, "head") ||
            tova_ss_istreq_cs(name.s, name.len, "body")) {
            w->fNameType = TOVA_MIMEID_TEXT_HTML;
            return TOVA_HANDLER_STOP;
        }
        return TOVA_HANDLER_OK;
    }
    default:
        return TOVA_HANDLER_OK;
    }
}

// ---- Declaration scan -----------------------------------------------------------------
struct DeclWatch {
    // First member for the same reason as in TypeWatch: WatchDeclaration casts the handler pointer
    // back.
    TReaderHandler fBase;
    int32_t fCharSet;
    uint32_t fFlags;  // the tokenizer's mode bits
};

int32_t WatchDeclaration(TReaderHandler* handler, TReaderToken* base, void*)
{
    auto* w = reinterpret_cast<DeclWatch*>(handler);
    const auto* token = reinterpret_cast<const TXXMLToken*>(base);
    if (base->fType == TOVA_XXML_TOKEN_PI && IsXMLDeclaration(token)) {
        TTextSlice encoding{nullptr, 0};
        // An encoding name that is not known leaves fCharSet at -1, so reading goes on and a later
        // meta tag can still supply the character set.
        if (XXMLTokenizer_ScanXMLDecl(token->fData.s, token->fData.len, tova_false, nullptr, &encoding, nullptr))
            w->fCharSet = KnownEncoding(encoding);
    } else if ((base->fType == TOVA_XXML_TOKEN_START_TAG || base->fType == TOVA_XXML_TOKEN_EMPTY_TAG) &&
               tova_ss_istreq_cs(token->fName.s, token->fName.len, "meta")) {
        // The two attributes may come in either order, so both are collected over the whole tag
        // and judged together afterwards. That is why the visitor always answers false.
        bool http_equiv = false;
        int32_t charset = -1;
        ForEachAttribute(token->fData, w->fFlags, [&](const TTextSlice& attr, const TTextSlice& value) {
            if (tova_ss_istreq_cs(attr.s, attr.len, "http-equiv")) {
                http_equiv = true;
            } else if (tova_ss_istreq_cs(attr.s, attr.len, "content") && value.s && value.len > 0) {
                int32_t found = -1;
                if (MIMEInfo_ParseContentType(nullptr, value.s, value.len, nullptr, &found))
                    charset = found;
            }
            return false;
        });
        if (http_equiv && charset >= 0)
            w->fCharSet = charset;
    }
    return w->fCharSet >= 0 ? TOVA_HANDLER_STOP : TOVA_HANDLER_OK;
}

}  // namespace

int32_t TextTypeDetector(TContentSniffer* sniffer, const char* text, int32_t length, tova_bool complete)
{
    TReaderHandlerClass cls;
    TReaderHandlerClass_Init(&cls, WatchType);
    TypeWatch watch{};
    TReaderHandler_Init(&watch.fBase, &cls);
    watch.fSniffer = sniffer;
    // Zeroed fields are not enough here: the tests below take any value from 0 up as a found type,
    // so "nothing" has to be -1.
    watch.fNamespaceType = -1;
    watch.fDoctypeType = -1;
    watch.fNameType = -1;
    const int32_t result = ReadWith(&watch.fBase, text, length);
    TReaderHandler_Tidy(&watch.fBase);
    TReaderHandlerClass_Finalize(&cls);
    // A reader failure finds nothing; what the handler saw before it still counts.
    (void)result;
    // The order is the precedence: namespace, then doctype, then names. An XHTML doctype followed
    // by an "html" tag without xmlns gives XHTML, although the tag itself recorded HTML in
    // fNameType.
    if (watch.fRootHasNamespace)
        return watch.fNamespaceType;
    // Until a root has been seen, more data could still bring a namespace that overrules the
    // doctype, so a partial text with only a doctype waits. A complete text is answered with
    // whatever was found.
    if (!complete && !watch.fSawRoot)
        return -2;
    if (watch.fDoctypeType >= 0)
        return watch.fDoctypeType;
    return watch.fNameType;
}

int32_t DeclaredCharSetFinder(TContentSniffer* sniffer, const char* data, int32_t length)
{
    const uint32_t markup = TOVA_MIMEFLAG_HTML | TOVA_MIMEFLAG_XML;
    const TMIMEInfo* info = sniffer->fConfig ? sniffer->fConfig->fMIMEInfo : nullptr;
    // Types that are neither HTML nor XML are not scanned, so text that merely looks like a meta
    // tag in them declares nothing. This reads fType, so the type must be decided before the call.
    if (MIMEInfo_IDTestFlags(info, sniffer->fType, markup) == 0)
        return -1;
    // An HTML page's meta is HTML: read strictly, one with a bare attribute
    // value was an error token and its charset was never seen.
    const bool html = MIMEInfo_IDTestFlags(info, sniffer->fType, TOVA_MIMEFLAG_XML) == 0;
    TReaderHandlerClass cls;
    TReaderHandlerClass_Init(&cls, WatchDeclaration);
    DeclWatch watch{};
    TReaderHandler_Init(&watch.fBase, &cls);
    // With 0 here WatchDeclaration would take the character set as found and stop at the first
    // token.
    watch.fCharSet = -1;
    // Attributes must be scanned in the mode their tag was cut in, so this follows the same `html`
    // value that chooses the tokenizer in ReadWith.
    watch.fFlags = html ? uint32_t(TOVA_XXML_F_HTML) : 0;
    ReadWith(&watch.fBase, data, length, html);
    TReaderHandler_Tidy(&watch.fBase);
    TReaderHandlerClass_Finalize(&cls);
    return watch.fCharSet;
}

// Sets these two procedures and leaves the configuration's other procedure fields as they were.
void TContentSnifferConfig_InstallBrowserProcs(TContentSnifferConfig* config)
{
    config->fDetectType = TextTypeDetector;
    config->fFindDeclaration = DeclaredCharSetFinder;
}
