// The XML content parser fed from memory, and a dump of its tree.
#include "xmlparse_support.h"

#include <cstring>

namespace {

// Feeds bytes to the XML content parser and prints the tree it builds as text, one item a line.
// The XMLParse constructor sets up schema, classes, outline and parser in the order they depend on
// each other, and its flags tell the destructor what there is to undo. Parse pushes the bytes in,
// and DumpItem walks the finished tree, with small helpers that copy text out of locked storage.
// NewContentForWriting stands apart and serves tests that read through a content instead.
std::string Fixed(TFixedString fs)
{
    if (!fs)
        return "";
    const auto* block = static_cast<const char*>(tova_std_handle_lock(fs));
    std::string text(block + TOVA_FIXEDSTRING_TEXT, size_t(reinterpret_cast<const TFixedStringHeader*>(block)->fLength));
    tova_std_handle_unlock(fs);
    return text;
}

std::string Namespace(TPageOutline* o, tova_pix ns)
{
    if (!ns)
        return "";
    // The record is copied out of the bag, so no pointer into the tree is held while Fixed locks
    // the string. A namespace without a URI prints nothing.
    TOutlineNamespace copy{};
    TVarBag_CopyOut(&o->fTree.fBag, ns, 0, sizeof(copy), &copy);
    return copy.fURI ? "{" + Fixed(copy.fURI) + "}" : "";
}

std::string Prefix(TPageOutline* o, tova_pix ns)
{
    const TFixedString prefix = ns ? TPageOutline_NamespacePrefix(o, ns) : tova_handle_nil;
    return prefix ? Fixed(prefix) + ":" : "";
}

std::string NameText(const TMarkupName& name, int32_t which)
{
    const char* text = nullptr;
    int32_t length = 0;
    // A question mark stands for a name whose text could not be locked, so the dump goes on and
    // the odd name shows in a comparison.
    if (!TMarkupName_LockString(&name, which, &text, &length))
        return "?";
    std::string out(text, size_t(length));
    TMarkupName_UnlockString(&name, which);
    // Names held as tokens are marked: a token of a language, not a string.
    return TMarkupName_IsString(&name) ? out : "#" + out;
}

std::string Range(TPageOutline* o, int32_t offset, int32_t length)
{
    // An empty range returns before the content is locked; offsets otherwise count from the start
    // of the outline's content.
    if (length <= 0)
        return "";
    const char* base = TPageOutline_LockContent(o);
    std::string out(base + offset, size_t(length));
    TPageOutline_UnlockContent(o);
    return out;
}

void DumpItem(TPageOutline* o, tova_pix item, int32_t depth, std::string* out)
{
    std::string line(size_t(depth) * 2, ' ');
    TOutlineItem copy{};
    const int32_t type = TPageOutline_ItemTypeID(o, item);
    int32_t offset = 0, length = 0;
    switch (type) {
    case TOVA_OUTLINE_TYPEID_ELEMENT: {
        // Only the element's part of the item is copied; the rest of copy keeps its zeros.
        TVarBag_CopyOut(&o->fTree.fBag, item, 0, sizeof(TOutlineElement), &copy);
        // The blank after the name is written even when no namespace follows, so expected texts
        // need it before the closing bracket.
        line += "<" + Prefix(o, copy.uElement.fNamespace) + NameText(copy.uElement.fName, TOVA_MARKUPNAME_ELEMENT) +
                " " + Namespace(o, copy.uElement.fNamespace);
        TOutlineAttrIter iter;
        if (TOutlineAttrIter_Begin(&iter, o, copy.uElement.fAttrPix)) {
            TOutlineAttr* entry = nullptr;
            const char* value = nullptr;
            int32_t value_length = 0;
            while (TOutlineAttrIter_Next(&iter, &entry, &value, &value_length)) {
                const TMarkupName name = entry->fName;
                const tova_pix ns = entry->fNamespace;
                // An attribute without a value prints like one with an empty value.
                const std::string v = value ? std::string(value, size_t(value_length)) : "";
                line += " " + Prefix(o, ns) + NameText(name, TOVA_MARKUPNAME_ATTR) + Namespace(o, ns) + "=" + v;
            }
            TOutlineAttrIter_End(&iter);
        }
        line += ">";
        break;
    }
    case TOVA_OUTLINE_TYPEID_TEXT:
        TPageOutline_TextRange(o, item, &offset, &length);
        line += "\"" + Range(o, offset, length) + "\"";
        if (TPageOutline_ItemVariant(o, item) & TOVA_OUTLINE_VARIANT_NBSP)
            line += " nbsp";
        break;
    case TOVA_OUTLINE_TYPEID_CDATASECTION:
        TPageOutline_TextRange(o, item, &offset, &length);
        line += "[" + Range(o, offset, length) + "]";
        break;
    case TOVA_OUTLINE_TYPEID_COMMENT:
        TPageOutline_TextRange(o, item, &offset, &length);
        line += "<!--" + Range(o, offset, length) + "-->";
        break;
    default: line += "item " + std::to_string(type); break;
    }
    *out += line + "\n";
    // Children follow their parent with two more blanks of indent. The walk recurses once per
    // level, so the depth of the tree is limited by the stack.
    for (tova_pix c = TTree_FirstChild(&o->fTree, item); c; c = TTree_Next(&o->fTree, c))
        DumpItem(o, c, depth + 1, out);
}

}  // namespace

std::string XMLDumpTree(TPageOutline* outline, tova_pix root)
{
    std::string out;
    // The root itself gets no line: its children start at depth 0.
    for (tova_pix c = TTree_FirstChild(&outline->fTree, root); c; c = TTree_Next(&outline->fTree, c))
        DumpItem(outline, c, 0, &out);
    return out;
}

XMLParse::XMLParse(int32_t charset, int32_t key, uint32_t entity_mode)
{
    std::memset(&fParser, 0, sizeof(fParser));
    TxxMLSchema_Initialize(&fSchema);
    CDataFormatterClass_Initialize(&fFormatterClass, nullptr);
    XMLContentParserClass_Initialize(&fClass, nullptr, &fFormatterClass, &fSchema, nullptr);
    TOutlineEnv_Init(&fEnv, &fSchema);
    TPageOutline_SetEnv(&fOutline, &fEnv);
    fOutlineMade = TPageOutline_Initialize(&fOutline, nullptr) != 0;
    // Leaving here keeps fParserMade false, so the destructor leaves the parser alone, and Started
    // tells the test that nothing can be fed.
    if (!fOutlineMade || !TxxMLSchema_RegisterBuiltins(&fSchema))
        return;
    fParser.fBase.fClass = &fClass.fBase;
    fParser.fBase.fOutline = &fOutline;
    TCharSetState_Initialize(nullptr, &fParser.fBase.fCharSetState);
    if (charset >= 0)
        TCharSetState_SetCharSet(&fParser.fBase.fCharSetState, charset);
    TCDataFormatter_Init(&fParser.fBase.fFormatter, &fFormatterClass, &fParser);
    fClass.fBase.fPreStart(&fParser.fBase);
    // Set before the start is tried, so that a parser that fails to start is still unbound and
    // tidied by the destructor.
    fParserMade = true;
    if (!TXMLContentParser_Start(&fParser, &fClass, nullptr, key))
        return;
    fParser.fEntityMode = entity_mode;
    if (charset >= 0) {
        fOutline.fCharSet = charset;
        fOutline.fArchCharSet = TCharSetState_ArchCharSet(&fParser.fBase.fCharSetState);
    }
    fStarted = TXMLContentParser_BeginDocument(&fParser, 20) != 0;
}

XMLParse::~XMLParse()
{
    // The parser's parts go while its class still exists, and the outline goes before its
    // environment.
    if (fParserMade) {
        fClass.fBase.fUnbind(&fParser.fBase);
        TCDataFormatter_Tidy(&fParser.fBase.fFormatter);
        TCharSetState_Finalize(&fParser.fBase.fCharSetState);
    }
    XMLContentParserClass_Finalize(&fClass);
    if (fOutlineMade)
        TPageOutline_Tidy(&fOutline);
    TOutlineEnv_Finalize(&fEnv);
}

int32_t XMLParse::Parse(const std::string& bytes, int32_t piece)
{
    const int32_t total = int32_t(bytes.size());
    // Ten bytes in pieces of 4 are fed as 4, 4 and 2, the last marked as final. Empty input gets a
    // step of 1, which makes one feed of no bytes that is already final.
    const int32_t step = piece > 0 ? piece : (total > 0 ? total : 1);
    int32_t result = TOVA_E_WOULDBLOCK;
    int32_t at = 0;
    do {
        const int32_t n = at + step < total ? step : total - at;
        result = TXMLContentParser_Feed(&fParser, bytes.data() + at, n, at + n >= total);
        at += n;
        // A slice may end before the bytes are read: the next feed goes on.
        while (result == TOVA_E_WOULDBLOCK && at >= total)
            result = TXMLContentParser_Feed(&fParser, nullptr, 0, tova_true);
    } while (at < total && result == TOVA_E_WOULDBLOCK);
    // An error in an early piece ends the loop with the rest unfed, and that error is the answer.
    return result;
}

std::string XMLParse::Dump() { return XMLDumpTree(&fOutline, TPageOutline_Root(&fOutline)); }

int32_t NewContentForWriting(const char* url, int32_t mime, const std::string& header, TContent** out_content)
{
    const TURLString name = FixedString_NewCS(url);
    if (!name)
        return TOVA_E_NOMEM;
    const int32_t made = Content_NewForWriting(nullptr, name, mime, -2, 0, out_content);
    // The local name is released whether or not the content was made; the header is set only when
    // there is a content to carry it.
    TFixedString_Delete(name);
    if (made == TOVA_E_OK)
        TContentCoreSpec_SetHeader((*out_content)->fContentSpec->fCoreSpec,
                                   String_NewSS(header.data(), int32_t(header.size())));
    return made;
}
