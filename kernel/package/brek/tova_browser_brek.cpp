// Operator browser package: its set-up on a browser, its browser modes, its
// content types with their sniffing and its parser procedures.
#include "package/brek/tova_browser_brek.h"

#include <array>
#include <cstring>

#include "generation.h"
#include "package/brek/brek_depot_setup.h"
#include "package/brek/tova_browser_brek2.h"
#include "package/brek/brek_domain_names.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/netdoc/tova_viewerparser.h"

namespace {

// ---- Content types ---------------------------------------------------------------------------

struct TBrekType {
    int32_t fId;
    const char* fName;        // none: the type is never matched by name
    const char* fExtensions;  // none
    uint32_t fFlags;          // the registry's: 9 HTML-like, 1 text, 2 image, 0 other
};

constexpr TBrekType kTypes[] = {
    {kBrekMIME_CertAuthorityPage, nullptr, nullptr, 0x09},
    {kBrekMIME_Infrared, "application/x-ir", nullptr, 0},
    {kBrekMIME_AppDescriptor, "application/x-jam", nullptr, 0},
    {kBrekMIME_AppData, "application/x-sdf", nullptr, 0},
    {kBrekMIME_MailHTMLPart, nullptr, nullptr, 0x09},
    {kBrekMIME_MailTextPart, nullptr, nullptr, 0x01},
    {kBrekMIME_Avatar, "application/x-avatar", nullptr, 0},
    {kBrekMIME_HTMLMail, "application/x-gildnote-template", nullptr, 0},
    {kBrekMIME_Image, nullptr, "ifm", 0x02},
    {kBrekMIME_PDFViewer1, nullptr, nullptr, 0},
    {kBrekMIME_PDFViewer2, nullptr, nullptr, 0},
    {kBrekMIME_SnippetCard, "application/x-clipa", nullptr, 0},
    {kBrekMIME_FullMusic, "application/x-tvx-fullmusic", nullptr, 0},
    {kBrekMIME_UCFPackage, "application/x-ucf-package", nullptr, 0},
    {kBrekMIME_CharacterOverlay, "application/x-character-overlay", nullptr, 0},
    {kBrekMIME_Melody, nullptr, nullptr, 0},
};

// Built-in ids the magic bytes may give.
// Built-in type ids the core's table has but does not name.
constexpr int32_t kMIME_MIDI = 50;
constexpr int32_t kMIME_3GPP = 68;

struct TBrekMagic {
    const char* fBytes;
    int32_t fLength;
    int32_t fType;
};

// Signatures at the start of the data, in the order they are tried.
constexpr TBrekMagic kMagic[] = {
    {"FWS", 3, TOVA_MIMEID_FLASH},
    {"CWS", 3, TOVA_MIMEID_FLASH},
    {"MThd", 4, kMIME_MIDI},
    {"melo", 4, kBrekMIME_Melody},
    {"AFD\0", 4, kBrekMIME_Avatar},
    {"Clipa", 5, kBrekMIME_SnippetCard},
    {"\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16, TOVA_MIMEID_ASF},
    {"Gildnote-Template\r\n", 19, kBrekMIME_HTMLMail},
};

// Where `what` first occurs within the first `within` + its length bytes, -1 none.
int32_t FindWithin(const char* data, int32_t length, const char* what, int32_t whatLength, int32_t within)
{
    for (int32_t at = 0; at <= within && at + whatLength <= length; ++at)
        if (std::memcmp(data + at, what, size_t(whatLength)) == 0)
            return at;
    return -1;
}

bool HasExtension(const char* s, int32_t length, const char* extension)
{
    if (!s)
        return false;
    int32_t end = length;
    for (int32_t i = 0; i < end; ++i)
        if (s[i] == '?' || s[i] == '#') {
            end = i;
            break;
        }
    const int32_t n = int32_t(std::strlen(extension));
    if (end <= n || s[end - n - 1] != '.')
        return false;
    for (int32_t i = 0; i < n; ++i)
        if ((s[end - n + i] | 0x20) != extension[i])
            return false;
    return true;
}

// ---- Parser procedures ----------------------------------------------------------------------

// Mail parts are written by handsets that know no CDATA sections: their text stays out.
tova_bool SkipMailCDATA(TTextHTMLParser* parser, TXXMLToken* token)
{
    if (parser->fBase.fContentMIMEType == kBrekMIME_MailHTMLPart)
        return tova_true;
    return TextHTMLParser_DefaultCDATA(parser, token);
}

bool IsMailType(int32_t type) { return type == kBrekMIME_MailHTMLPart || type == kBrekMIME_HTMLMail; }

// A mail is read, not run: nothing in it may start code, a plug-in or
// another document.
bool MailRefusesElement(int32_t token)
{
    switch (token) {
    case TOVA_HTML_TAG_SCRIPT:
    case TOVA_HTML_TAG_APPLET:
    case TOVA_HTML_TAG_OBJECT:
    case TOVA_HTML_TAG_EMBED:
    case TOVA_HTML_TAG_IFRAME:
    case TOVA_HTML_TAG_FRAME:
    case TOVA_HTML_TAG_FRAMESET:
        return true;
    default:
        return false;
    }
}

bool IsEventHandlerName(const char* name, int32_t length)
{
    return name && length > 2 && (name[0] | 0x20) == 'o' && (name[1] | 0x20) == 'n';
}

const void* MailElementLookup(const char* name, int32_t length)
{
    const auto* element = static_cast<const THTMLElementInfo*>(
        name ? HTMLElementInfo_GetAny(name, length) : HTMLSchema_ElementLookup(nullptr, length));
    return element && MailRefusesElement(element->fToken.fID) ? nullptr : element;
}

bool IsMailParser(const TTextHTMLParser* parser) { return IsMailType(parser->fBase.fContentMIMEType); }

// A mail's script is refused, but its text is still the script's: the
// tokenizer reads it as raw text, and it goes nowhere until its end tag.
bool InRefusedScript(const TTextHTMLParser* parser)
{
    return IsMailParser(parser) && TextHTMLParser_RawKind(parser) == TOVA_HTML_RAW_SCRIPT &&
           parser->fRawTextToken == TOVA_HTML_TAG_SCRIPT;
}

bool IsScriptName(const TTextSlice& name)
{
    const THTMLElementInfo* element = name.s ? HTMLElementInfo_GetAny(name.s, name.len) : nullptr;
    return element && element->fToken.fID == TOVA_HTML_TAG_SCRIPT;
}

// The dialect's start tag: a tag it refuses or does not know goes to the
// log, then the core handles it (and ignores a refused one).
tova_bool DialectStartTag(TTextHTMLParser* parser, TXXMLToken* token)
{
    const TxxMLInfo* info = parser->fCurrentMLInfo;
    if (info && (info->fFlag & TOVA_xxMLINFO_FLAG_TOKENS) && token->fName.s) {
        const THTMLElementInfo* element = HTMLElementInfo_GetAny(token->fName.s, token->fName.len);
        if (IsMailParser(parser) && element && MailRefusesElement(element->fToken.fID)) {
            tovaDebugPrintfPeer("operator mail: the %.*s element is not shown\n", int(token->fName.len),
                                token->fName.s);
            if (element->fToken.fID == TOVA_HTML_TAG_SCRIPT)
                TextHTMLParser_SetRawKind(parser, TOVA_HTML_RAW_SCRIPT, TOVA_HTML_TAG_SCRIPT);
        } else if (!element || element->fToken.fID < 0) {
            tovaDebugPrintfPeer("operator page: element %.*s is not supported\n", int(token->fName.len),
                                token->fName.s);
        }
    }
    return TextHTMLParser_DefaultStartTag(parser, token);
}

tova_bool DialectText(TTextHTMLParser* parser, TXXMLToken* token)
{
    return InRefusedScript(parser) ? tova_true : TextHTMLParser_DefaultText(parser, token);
}

// The handsets' pages hide a script's text in a comment: inside a refused
// script the comment is the script's text too.
tova_bool DialectComment(TTextHTMLParser* parser, TXXMLToken* token)
{
    return InRefusedScript(parser) ? tova_true : TextHTMLParser_DefaultComment(parser, token);
}

// Only a refused script's own end tag ends it; any other end tag inside it
// is part of the script.
tova_bool DialectEndTag(TTextHTMLParser* parser, TXXMLToken* token)
{
    if (!InRefusedScript(parser))
        return TextHTMLParser_DefaultEndTag(parser, token);
    if (IsScriptName(token->fName))
        TextHTMLParser_SetRawKind(parser, TOVA_HTML_RAW_NONE, -1);
    return tova_true;
}

const void* MailAttrLookup(void* context, int32_t element, const char* name, int32_t length)
{
    if (!name)
        return HTMLSchema_AttrLookup(context, element, nullptr, length);
    // Every "on" attribute of the table is an event handler's.
    const THTMLAttrInfo* attr = HTMLAttrInfo_GetAny(name, length);
    return attr && attr->fToken.fID >= 0 && IsEventHandlerName(name, length) ? nullptr : attr;
}

// The core's own markup-info procedure, which answers for every other content.
using TMLInfoProc = const TxxMLSchemaEntry* (*)(TContentParser* self, int32_t ml, const TxxMLSchemaEntry* entry);
TMLInfoProc gCoreMLInfo = nullptr;

// The attribute filter: an attribute neither the tables nor the dialect
// know goes to the log, and stays as text on its element.
tova_bool ReportUnknownAttributes(TTextHTMLParser* parser, const THTMLElementInfo* element, TMarkupTag* tag)
{
    for (int32_t i = 0; i < tag->fCount; ++i) {
        const TMarkupTagEntry& entry = tag->fEntries[i];
        if (entry.fAttr && entry.fAttr->fToken.fID < 0 && entry.fName &&
            TBrekAttr_Token(entry.fName, entry.fNameLength) < 0)
            tovaDebugPrintfPeer("operator page: attribute %.*s of element %d is not supported\n",
                                int(entry.fNameLength), entry.fName, int(element ? element->fToken.fID : -1));
    }
    return Kernel_Generation().fOperatorPackageBrek2 ? TBrowser_BREK2_HoldObjectHeight(parser, element, tag)
                                                    : tova_true;
}

// ---- Request headers -----------------------------------------------------------------------

constexpr char kUserAgentName[] = "User-Agent";

}  // namespace

// ---- Dialect attributes ---------------------------------------------------------------------

namespace {
constexpr const char* kDialectAttributes[kBrekAttr_Count] = {
    "nxstyle", "cti",  "telbook", "kana",   "email", "ruv",  "nxjam", "nxsta", "nxlet",
    "nxswf",   "nxrst", "nxchrg", "lcs",    "nxprof", "nxfb", "mch",   "nxmph", "nxb",
};
}  // namespace

namespace {
// The brek2 handsets' dialect ends before the last attribute, "nxb".
int32_t DialectAttributeCount() { return Kernel_Generation().fOperatorPackageBrek2 ? kBrek2Attr_Count : kBrekAttr_Count; }
}  // namespace

int32_t TBrekAttr_Token(const char* name, int32_t length)
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < DialectAttributeCount(); ++i) {
        const char* entry = kDialectAttributes[i];
        if (int32_t(std::strlen(entry)) != length)
            continue;
        int32_t k = 0;
        while (k < length && (name[k] | 0x20) == entry[k])
            ++k;
        if (k == length)
            return kBrekAttr_First + i;
    }
    return -1;
}

const char* TBrekAttr_Name(int32_t token)
{
    const int32_t i = token - kBrekAttr_First;
    return i >= 0 && i < DialectAttributeCount() ? kDialectAttributes[i] : nullptr;
}

const TBrekAttrEntry* TBrekAttr_Find(const char* name, int32_t length)
{
    static const auto kEntries = [] {
        std::array<TBrekAttrEntry, kBrekAttr_Count> entries{};
        for (int32_t i = 0; i < kBrekAttr_Count; ++i)
            entries[size_t(i)] = {kDialectAttributes[i], i};
        return entries;
    }();
    const int32_t token = TBrekAttr_Token(name, length);
    return token < 0 ? nullptr : &kEntries[size_t(token - kBrekAttr_First)];
}

// ---- Content types and sniffing ---------------------------------------------------------------

tova_bool TBrowser_BREK_RegisterContentTypes(TMIMEInfo* info)
{
    for (const TBrekType& type : kTypes)
        if (MIMEInfo_RegisterX(info, type.fName, type.fExtensions, type.fId, type.fFlags, tova_false) != type.fId)
            return tova_false;
    return tova_true;
}

int32_t TBrowser_BREK_SniffMagic(const char* data, int32_t length)
{
    if (!data)
        return -1;
    for (const TBrekMagic& magic : kMagic)
        if (length >= magic.fLength && std::memcmp(data, magic.fBytes, size_t(magic.fLength)) == 0)
            return magic.fType;
    // A 3GPP file's box comes after a header of its own; a PDF may follow
    // a mail-gateway's prologue. The earlier of the two decides.
    const int32_t ftyp = FindWithin(data, length, "ftyp", 4, 100);
    const int32_t pdf = FindWithin(data, length, "%PDF", 4, 1024);
    if (pdf >= 0 && (ftyp < 0 || pdf < ftyp))
        return TOVA_MIMEID_PDF;
    if (ftyp >= 0)
        return kMIME_3GPP;
    return -1;
}

tova_bool TBrowser_BREK_CheckAnimationData(TContent* content)
{
    if (!content || TContent_ContentType(content) != TOVA_MIMEID_FLASH)
        return tova_true;
    const int32_t length = TContent_CurrentLength(content);
    const tova_vhandle body = TContent_Content(content);
    if (length < 3 || !body)
        return tova_true;
    const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(body));
    const bool animation = TBrowser_BREK_SniffMagic(bytes, length) == TOVA_MIMEID_FLASH;
    const uint8_t version = animation && length > 3 ? uint8_t(bytes[3]) : 0;
    tova_std_vhandle_unlock(body);
    if (animation && version >= 1 && version <= 8)
        return tova_true;
    // Three bytes of an animation that is still coming say nothing of its
    // version yet: refusing them would refuse a movie for how its bytes came.
    if (animation && length == 3 && !TContent_IsComplete(content))
        return tova_true;
    TContent_Abort(content);
    // Data that is no animation at all keeps its type and no code; a version
    // the player cannot show is told as such.
    if (animation)
        TContentSpec_SetErrorCode(TContent_Spec(content), kBrek_E_AnimationVersion);
    return tova_false;
}

int32_t TBrowser_BREK_DetectType(TContentSniffer* sniffer, const char* text, int32_t length, tova_bool complete)
{
    const int32_t found = TextTypeDetector(sniffer, text, length, complete);
    if (found != -1)
        return found;
    // Handset pages often begin with a bare tag and no declaration.
    int32_t at = 0;
    while (at < length && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
        ++at;
    if (length - at < 2 || text[at] != '<')
        return -1;
    const char second = text[at + 1];
    const bool markup = second == '!' || second == 'h' || second == 'H' || second == 'b' || second == 'B';
    return markup ? TOVA_MIMEID_TEXT_HTML : -1;
}

int32_t TBrowser_BREK_GuessType(TContentSniffer* sniffer, const char* data, int32_t length)
{
    const int32_t found = TBrowser_BREK_SniffMagic(data, length);
    if (found >= 0)
        return found;
    return MIMEInfo_GuessIDByData(sniffer && sniffer->fConfig ? sniffer->fConfig->fMIMEInfo : nullptr, data, length);
}

int32_t TBrowser_BREK_OperatorImageType(int32_t type, const char* url, int32_t length)
{
    // The operator's pictures are GIFs under an extension of their own.
    return type == TOVA_MIMEID_GIF && HasExtension(url, length, "ifm") ? kBrekMIME_Image : type;
}

int32_t TBrowser_BREK_DecideType(TContentSniffer* sniffer, tova_bool final_call)
{
    const int32_t type = TContentSniffer_DefaultDecideType(sniffer, final_call);
    const TURLString url = sniffer->fContent ? TContent_URL(sniffer->fContent) : TURLString{};
    if (type != TOVA_MIMEID_GIF || !url)
        return type;
    const TURLStringText text(url);
    return TBrowser_BREK_OperatorImageType(type, text.Text(), text.Length());
}

// ---- Terminal identification ----------------------------------------------------------------

tova_bool TBrowser_BREK_AddTerminalIdentity(TContentRequest* request, const char* fullUserAgent)
{
    if (!request || !fullUserAgent || !fullUserAgent[0])
        return tova_false;
    return TContentRequest_AddHTTPHeaderX(request, kUserAgentName, 0, int32_t(sizeof(kUserAgentName) - 1),
                                          fullUserAgent, int32_t(std::strlen(fullUserAgent)));
}

// ---- Set-up and modes --------------------------------------------------------------------------

const TxxMLSchemaEntry* TBrowser_BREK_MLInfo(TContentParser* self, int32_t ml, const TxxMLSchemaEntry* entry)
{
    const bool html = ml == TOVA_xxML_DEFAULT || ml == TOVA_xxML_HTML || ml == TOVA_xxML_XHTML;
    if (html && self && IsMailType(self->fContentMIMEType) && self->fClass && self->fClass->fSchema) {
        const TxxMLSchemaEntry* mail = TxxMLSchema_FindEntry(self->fClass->fSchema, nullptr,
                                                             kBrekSchemaKey_Mail, TOVA_xxMLSCHEMA_FIND_KEY);
        if (mail)
            return mail;
    }
    return gCoreMLInfo && gCoreMLInfo != TBrowser_BREK_MLInfo ? gCoreMLInfo(self, ml, entry) : entry;
}

tova_bool TBrowser_BREK_RegisterSchemaEntries(TxxMLSchema* schema)
{
    if (!schema)
        return tova_false;
    TxxMLSchemaEntry mail;
    TxxMLSchemaEntry_Init(&mail, kBrekSchemaKey_Mail, TOVA_xxML_HTML, MailElementLookup, MailAttrLookup, nullptr,
                          nullptr);
    return TxxMLSchema_RegisterEntry(schema, &mail) ? tova_true : tova_false;
}

void TBrowser_BREK_SetUpParser(THTMLParserClass* parser)
{
    if (!parser)
        return;
    parser->fText = DialectText;
    parser->fStartTag = DialectStartTag;
    parser->fEndTag = DialectEndTag;
    parser->fCDATA = SkipMailCDATA;
    parser->fComment = DialectComment;
    parser->fAttrFilter = ReportUnknownAttributes;
    if (parser->fBase.fMLInfo != TBrowser_BREK_MLInfo) {
        gCoreMLInfo = parser->fBase.fMLInfo;
        parser->fBase.fMLInfo = TBrowser_BREK_MLInfo;
    }
}

namespace {

// The layout class's operator procedure: the modes only install it, the
// page maker's operator hooks are not part of this package.
void LayoutOperatorProc() {}

bool SetUpRecognizers(TBrowserPageClasses* classes)
{
    constexpr int32_t kPriority = 50;
    TPlainTextTokenizerClass* tokens = &classes->fPlainTextParser.fTokenizerClass;
    // The operator's video-call numbers are written with a scheme of their own.
    return PhoneRecognizer_AddScheme(&classes->fPhoneRecognizer, "tel-av:") &&
           TPlainTextTokenizerClass_SetRecognizer(tokens, TOVA_PLAINTEXT_URL, &classes->fURLRecognizer.fBase,
                                                  kPriority) &&
           TPlainTextTokenizerClass_SetRecognizer(tokens, TOVA_PLAINTEXT_PHONE, &classes->fPhoneRecognizer.fBase,
                                                  kPriority) &&
           TPlainTextTokenizerClass_SetRecognizer(tokens, TOVA_PLAINTEXT_MAIL, &classes->fMailRecognizer.fBase,
                                                  kPriority);
}

}  // namespace

int32_t TBrowser_BREK_Initialize(TBrowser* browser)
{
    if (!browser)
        return 0;
    browser->fBrowserFlag |= TOVA_BROWSER_FLAG_NOTIFY_WINDOWPROGRESSINFO;
    int32_t ok = 1;
    if (BrekOperator_AddPublicDomainNames(browser) != 0) {
        tovaDebugPrintfPeer("operator set-up: the public domain names could not all be added\n");
        ok = 0;
    }
    if (!TBrowser_BREK_RegisterContentTypes(&browser->fMIMEInfo)) {
        tovaDebugPrintfPeer("operator set-up: the content types could not all be registered\n");
        ok = 0;
    }
    TBrowserPageClasses* classes = browser->fPageClasses;
    if (!classes)
        return 0;
    // Every page the browser makes starts with the operator's depot flags,
    // and the operator's extended image type decodes as GIF.
    if (!BrekOperator_SetUpDepotClass(TBrowser_PageDepotClass(browser))) {
        tovaDebugPrintfPeer("operator set-up: no GIF decoder to extend\n");
        ok = 0;
    }
    classes->fSniffer.fDetectType = TBrowser_BREK_DetectType;
    classes->fSniffer.fGuessType = TBrowser_BREK_GuessType;
    classes->fSniffer.fDecideType = TBrowser_BREK_DecideType;
    if (!SetUpRecognizers(classes)) {
        tovaDebugPrintfPeer("operator set-up: the plain-text link recognisers could not be registered\n");
        ok = 0;
    }
    if (!TBrowser_BREK_RegisterSchemaEntries(&classes->fSchema)) {
        tovaDebugPrintfPeer("operator set-up: no schema slot for the mail dialect\n");
        ok = 0;
    }
    TBrowser_BREK_SetUpParser(&classes->fHTMLParser);
    // The mail viewer shows a mail's HTML and text parts under the mail's own types.
    if (!TViewerContentParser_AddSubParser(&classes->fViewerParser, kBrekMIME_MailHTMLPart,
                                           &classes->fHTMLParser.fBase, int32_t(sizeof(TTextHTMLParser)), nullptr) ||
        !TViewerContentParser_AddSubParser(&classes->fViewerParser, kBrekMIME_MailTextPart,
                                           &classes->fPlainTextParser.fBase, int32_t(sizeof(TPlainTextParser)),
                                           nullptr)) {
        tovaDebugPrintfPeer("operator set-up: the viewer cannot read mail parts\n");
        ok = 0;
    }
    return ok;
}

void TBrowser_BREK_SetBrowserMode(TBrowser* browser)
{
    if (!browser)
        return;
    browser->fModeWord |= 1u;
    if (TBrowserPageClasses* classes = browser->fPageClasses) {
        TPageEditorClass* layout = &classes->fEditorClass;
        layout->fFlags |= TOVA_EDITORCLASS_FLAG_20 | TOVA_EDITORCLASS_FLAG_200;
        layout->fOperatorSizes[0] = 0;
        layout->fOperatorSizes[1] = 0;
        layout->fOperatorProc = LayoutOperatorProc;
    }
}

void TBrowser_BREK_SetSecondBrowserMode(TBrowser* browser)
{
    if (!browser)
        return;
    browser->fModeWord &= ~1u;
    if (TBrowserPageClasses* classes = browser->fPageClasses) {
        TPageEditorClass* layout = &classes->fEditorClass;
        layout->fFlags &= ~uint32_t(TOVA_EDITORCLASS_FLAG_20 | TOVA_EDITORCLASS_FLAG_200);
        layout->fOperatorSizes[0] = 192;
        layout->fOperatorSizes[1] = 192;
        layout->fOperatorProc = LayoutOperatorProc;
    }
}
