// The card-page viewer: the x-tvxca element's rules, checked as the page is
// parsed. A rule broken is recorded and the offending element skipped; the
// parse itself goes on.
#include "package/brek2/package/tova_cdfviewer.h"

#include "package/brek/xtvxca/brek_xtvxca_action.h"
#include "package/brek2/package/tova_brek2_dialect.h"
#include "tova/libtova/util/tova_www_util.h"

namespace tova2 {

namespace {

constexpr int32_t kGoOn = 0;
constexpr int32_t kYield = 2;
constexpr int32_t kNoMemory = 3;

TCDFViewerState* StateOf(const TTextHTMLParser* parser)
{
    return parser->fContent ? TCDFViewerContent_StateOf(parser->fContent->fMultiContent) : nullptr;
}

const TCDFParserClass* ClassOf(const TTextHTMLParser* parser)
{
    return reinterpret_cast<const TCDFParserClass*>(parser->fClass);
}

bool IsName(tova_slice name, const char* word)
{
    return tova_ss_iequal_ss(name.s, name.len, word, int32_t(tova_strlen(word))) != 0;
}

// The parser's own handling of the token: the class as it was before, for this token.
int32_t PlainAnswer(TTextHTMLParser* parser, const TXXMLToken* token)
{
    const TTextHTMLParserClass* cls = parser->fClass;
    parser->fClass = &ClassOf(parser)->fPlain;
    const int32_t answer = TTextHTMLParser_OnToken(parser, token);
    parser->fClass = cls;
    return answer;
}

// The base procedure's answer, with what it says of the page recorded.
int32_t PassOn(TCDFViewerState* content, TTextHTMLParser* parser, TTextHTMLParserTokenProc base,
               const TXXMLToken* token)
{
    const int32_t answer = base ? base(parser, token) : PlainAnswer(parser, token);
    if (content && answer == kNoMemory)
        content->fResult = TOVA_CDF_RESULT_NOMEM;
    else if (content && answer != kGoOn && answer != kYield)
        content->fResult = TOVA_CDF_RESULT_GENERIC;
    return answer;
}

int32_t Refuse(TCDFViewerState* content, int32_t result)
{
    content->fResult = result;
    return TOVA_CDF_ANSWER_SKIP;
}

int32_t OutOfMemory(TCDFViewerState* content)
{
    content->fResult = TOVA_CDF_RESULT_NOMEM;
    return kNoMemory;
}

// The string replaced by a copy of the text; false without memory (the old one kept).
bool Keep(TString* slot, const char* text, int32_t length)
{
    const TString copy = String_NewSS(text, length);
    if (!copy)
        return false;
    if (*slot)
        tova_std_vhandle_free(*slot);
    *slot = copy;
    return true;
}

int32_t StartXtvxca(TCDFViewerState* content, const TXXMLToken* element)
{
    if (!(content->fFlags & TOVA_CDF_FLAG_XTVXCA_ALLOWED))
        return Refuse(content, TOVA_CDF_RESULT_GENERIC);
    if (content->fFlags & TOVA_CDF_FLAG_XTVXCA_SEEN)
        return Refuse(content, TOVA_CDF_RESULT_REPEATED);
    TWWWAttrScan scan;
    WWWUtil_AttrScanBegin(element->fData.s, element->fData.len, &scan);
    bool sawAction = false;
    while (WWWUtil_AttrScanNext(&scan)) {
        if (sawAction || !tova_ss_iequal_ss(scan.fName, scan.fNameLength, "action", 6))
            return Refuse(content, TOVA_CDF_RESULT_BAD_CONTENT);
        sawAction = true;
        const char* value = scan.fValue ? scan.fValue : "";
        const int32_t length = scan.fValue ? scan.fValueLength : 0;
        if (!BREKUtil_IsAcceptedXtvxcaAction(value, length))
            return Refuse(content, TOVA_CDF_RESULT_GENERIC);
        if (!Keep(&content->fXtvxcaInfo.fAction, value, length))
            return OutOfMemory(content);
    }
    if (content->fFlags & TOVA_CDF_FLAG_FORM_SEEN)
        return Refuse(content, TOVA_CDF_RESULT_WITH_FORM);
    content->fFlags |= TOVA_CDF_FLAG_IN_XTVXCA | TOVA_CDF_FLAG_XTVXCA_SEEN;
    return kGoOn;
}

void InstallHandler(TCDFParserClass* cls, int32_t kind, TTextHTMLParserTokenProc proc,
                    TTextHTMLParserTokenProc TCDFParserClass::*kept)
{
    cls->*kept = cls->fBase.fHandlers[kind + 1];
    cls->fBase.fHandlers[kind + 1] = proc;
}

}  // namespace

void TCDFViewer_InitParserClass(TCDFParserClass* cls)
{
    *cls = TCDFParserClass{};
    TextHTMLParser_SetupClass(&cls->fBase);
    cls->fBase.fAttrHook = TBrowser_BREK2_AttributeFilter;
    cls->fBase.fFinish = TBrowser_BREK2_ParserFinish;
    cls->fPlain = cls->fBase;
    InstallHandler(cls, TOVA_XXML_TOKEN_TEXT, TCDFViewer_Text, &TCDFParserClass::fBaseText);
    InstallHandler(cls, TOVA_XXML_TOKEN_START_TAG, TCDFViewer_ElementStart, &TCDFParserClass::fBaseStart);
    InstallHandler(cls, TOVA_XXML_TOKEN_END_TAG, TCDFViewer_ElementEnd, &TCDFParserClass::fBaseEnd);
}

int32_t TCDFViewer_ElementStart(TTextHTMLParser* parser, const TXXMLToken* element)
{
    TCDFViewerState* content = StateOf(parser);
    const TTextHTMLParserTokenProc base = ClassOf(parser)->fBaseStart;
    const bool isXtvxca = IsName(element->fName, "x-tvxca");
    if (!content)
        return isXtvxca ? TOVA_CDF_ANSWER_SKIP : PassOn(nullptr, parser, base, element);
    if (isXtvxca)
        return StartXtvxca(content, element);
    if (content->fFlags & TOVA_CDF_FLAG_IN_XTVXCA)
        return Refuse(content, TOVA_CDF_RESULT_BAD_CONTENT);
    if (IsName(element->fName, "form")) {
        if (content->fFlags & TOVA_CDF_FLAG_XTVXCA_SEEN)
            return Refuse(content, TOVA_CDF_RESULT_WITH_FORM);
        content->fFlags |= TOVA_CDF_FLAG_FORM_SEEN;
    }
    return PassOn(content, parser, base, element);
}

int32_t TCDFViewer_ElementEnd(TTextHTMLParser* parser, const TXXMLToken* element)
{
    TCDFViewerState* content = StateOf(parser);
    const TTextHTMLParserTokenProc base = ClassOf(parser)->fBaseEnd;
    const bool isXtvxca = IsName(element->fName, "x-tvxca");
    if (!content)
        return isXtvxca ? TOVA_CDF_ANSWER_SKIP : PassOn(nullptr, parser, base, element);
    const bool inside = content->fFlags & TOVA_CDF_FLAG_IN_XTVXCA;
    const bool hasAction = content->fXtvxcaInfo.fAction != tova_vhandle_nil;
    if (isXtvxca) {
        if (!inside)
            return Refuse(content, TOVA_CDF_RESULT_BAD_CONTENT);
        content->fFlags &= ~TOVA_CDF_FLAG_IN_XTVXCA;
        return hasAction ? kGoOn : Refuse(content, TOVA_CDF_RESULT_GENERIC);
    }
    if (inside)
        return Refuse(content, hasAction ? TOVA_CDF_RESULT_BAD_CONTENT : TOVA_CDF_RESULT_GENERIC);
    return PassOn(content, parser, base, element);
}

int32_t TCDFViewer_Text(TTextHTMLParser* parser, const TXXMLToken* text)
{
    TCDFViewerState* content = StateOf(parser);
    if (!content || !(content->fFlags & TOVA_CDF_FLAG_IN_XTVXCA))
        return PassOn(content, parser, ClassOf(parser)->fBaseText, text);
    const char* bytes = text->fName.s;
    int32_t length = text->fName.len;
    tova_ss_strip(&bytes, &length);
    if (length <= 0)
        return kGoOn;
    return Keep(&content->fXtvxcaInfo.fPKIMethods, bytes, length) ? kGoOn : OutOfMemory(content);
}

}  // namespace tova2
