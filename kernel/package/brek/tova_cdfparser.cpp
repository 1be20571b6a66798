// The parser of certificate-authority pages: the x-tvxca hooks over an HTML parser.
#include "package/brek/tova_cdfparser.h"

#include "package/brek/tova_browser_brek.h"
#include "tova/libtova/reader/tova_xxmltokenizer.h"

namespace {

const TCDFParserClass* ClassOf(const TTextHTMLParser* parser)
{
    return reinterpret_cast<const TCDFParserClass*>(TextHTMLParser_Class(parser));
}

struct TPassOn {
    THTMLTokenProc fProc;
    TTextHTMLParser* fParser;
    TXXMLToken* fToken;
};

int32_t PassOn(void* user)
{
    const auto* p = static_cast<TPassOn*>(user);
    return p->fProc(p->fParser, p->fToken) ? kCDFParse_Continue : kCDFParse_NoMemory;
}

// The page's content, when the parse is one of the viewer's and has not
// been stopped. A stopped page reads no further: what follows the breach
// makes nothing.
TCDFViewerContent* PageOf(TTextHTMLParser* parser, bool* out_stopped)
{
    const TCDFParserClass* cls = ClassOf(parser);
    TCDFViewerContent* content = cls->fContentOf ? cls->fContentOf(cls->fContentOfUser, parser->fBase.fContent) : nullptr;
    *out_stopped = content && content->fError != 0;
    return content;
}

// A hook's answer as the parser's: memory running out fails the step.
tova_bool Answer(int32_t result) { return result == kCDFParse_NoMemory ? tova_false : tova_true; }

// Each hook: a parse that is not the viewer's goes to the parser's own
// procedure, a stopped page takes nothing, and the page takes the rest with
// the parser's own procedure to pass the token on.
template <typename Take>
tova_bool Hook(TTextHTMLParser* parser, TXXMLToken* token, THTMLTokenProc TCDFParserClass::*kept, Take take)
{
    bool stopped = false;
    TCDFViewerContent* content = PageOf(parser, &stopped);
    const THTMLTokenProc keptProc = ClassOf(parser)->*kept;
    if (!content)
        return keptProc(parser, token);
    if (stopped)
        return tova_true;
    TPassOn passOn{keptProc, parser, token};
    return Answer(take(content, &passOn));
}

tova_bool StartTag(TTextHTMLParser* parser, TXXMLToken* token)
{
    return Hook(parser, token, &TCDFParserClass::fKeptStartTag, [token](TCDFViewerContent* content, TPassOn* passOn) {
        TCDFAttribute attributes[8];
        int32_t count = 0;
        TXXMLAttrScan scan;
        scan.fCursor = token->fData;
        while (scan.fCursor.len > 0) {
            const int32_t before = scan.fCursor.len;
            if (XXMLTokenizer_ScanAttribute(&scan, tova_true, TOVA_XXML_F_HTML, nullptr, nullptr) !=
                    TOVA_XXML_ATTR_OK ||
                scan.fCursor.len >= before)
                break;
            if (scan.fName.len <= 0)
                continue;
            // More attributes than the element may have are a breach however many.
            if (count == int32_t(sizeof(attributes) / sizeof(attributes[0])))
                break;
            attributes[count++] = {scan.fName.s, scan.fName.len, scan.fValue.s, scan.fValue.len};
        }
        return TCDFParser_ElementStart(content, token->fName.s, token->fName.len, attributes, count, PassOn, passOn);
    });
}

tova_bool Text(TTextHTMLParser* parser, TXXMLToken* token)
{
    return Hook(parser, token, &TCDFParserClass::fKeptText, [token](TCDFViewerContent* content, TPassOn* passOn) {
        return TCDFParser_Text(content, token->fName.s, token->fName.len, PassOn, passOn);
    });
}

tova_bool EndTag(TTextHTMLParser* parser, TXXMLToken* token)
{
    return Hook(parser, token, &TCDFParserClass::fKeptEndTag, [token](TCDFViewerContent* content, TPassOn* passOn) {
        return TCDFParser_ElementEnd(content, token->fName.s, token->fName.len, PassOn, passOn);
    });
}

}  // namespace

void TCDFParser_InstallHooks(TCDFParserClass* cls, TCDFContentOfProc contentOf, void* user)
{
    THTMLParserClass* html = &cls->fBase;
    cls->fKeptStartTag = html->fStartTag ? html->fStartTag : TextHTMLParser_DefaultStartTag;
    cls->fKeptText = html->fText ? html->fText : TextHTMLParser_DefaultText;
    cls->fKeptEndTag = html->fEndTag ? html->fEndTag : TextHTMLParser_DefaultEndTag;
    cls->fContentOf = contentOf;
    cls->fContentOfUser = user;
    html->fStartTag = StartTag;
    html->fText = Text;
    html->fEndTag = EndTag;
}

void TCDFParser_Initialize(TCDFParserClass* cls, const TXXMLTokenizerClass* tokenizer_class, void* url_module,
                           const TCDataFormatterClass* formatter_class, const TContentSnifferConfig* sniffer_config,
                           const TxxMLSchema* schema, int32_t* time_slice_pref, TCDFContentOfProc contentOf,
                           void* user)
{
    TextHTMLParser_Initialize(&cls->fBase, tokenizer_class, url_module, formatter_class, sniffer_config, schema,
                              time_slice_pref);
    TBrowser_BREK_SetUpParser(&cls->fBase);
    TCDFParser_InstallHooks(cls, contentOf, user);
}

void TCDFParser_Finalize(TCDFParserClass* cls) { TextHTMLParser_Finalize(&cls->fBase); }
