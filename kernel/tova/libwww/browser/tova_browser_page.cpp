// Browser pane: the page machinery of a pane and the classes its browser shares.
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/netdoc/tova_tinyhtml_parser.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/browser/tova_browser_mimebuiltin.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/depot/tova_page_depot_framepane.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/browser/tova_browser_visit.h"
#include "tova/libinet/tova_urlops.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <cstring>

#include "tova/libcodec/tova_decoder_bmp.h"
#include "tova/libcodec/tova_decoder_libpng.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_fonts.h"
#include "tova/libwww/browser/tova_browser_inclusion.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_css_lookup.h"
#include "tova/libwww/depot/tova_depot_pagestyle.h"
#include "tova/libwww/depot/tova_page_depot_font.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

namespace {

constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;

// The document kind of an XML document of no known language.
constexpr int32_t kDetachedDocumentKind = 20;

// The markup types the HTML parser takes: text/html, application/xhtml+xml
// and application/vnd.wap.xhtml+xml.
bool IsMarkup(int32_t type) { return type == 10 || type == 11 || type == 39; }

TBrowserPageParts* Parts(void* user) { return static_cast<TBrowserPageParts*>(user); }

// ---- Plain texts --------------------------------------------------------------------------------

// The plain-text parser with its web-address, telephone and mail recognisers,
// made into pages by the HTML page maker. The recognisers start unregistered:
// the operator package gives them their ids and priority.
bool StartPlainText(TBrowserPageClasses* classes, TBrowser* browser)
{
    TPlainTextParserClass* plain = &classes->fPlainTextParser;
    if (!TPlainTextParserClass_Initialize(plain, nullptr, &classes->fFormatter, &classes->fSniffer, &classes->fSchema,
                                          &classes->fTimeSlice))
        return false;
    plain->fBase.fLangSetPref = &browser->fLanguageSet;
    plain->fBase.fMIMEInfo = &browser->fMIMEInfo;
    URLRecognizerClass_Initialize(&classes->fURLRecognizer);
    PhoneRecognizerClass_Initialize(&classes->fPhoneRecognizer);
    MailRecognizerClass_Initialize(&classes->fMailRecognizer);
    classes->fPlainTextHandler = {&plain->fBase, &classes->fKind};
    return true;
}

// ---- Viewer contents ----------------------------------------------------------------------------

bool StartViewerContents(TBrowserPageClasses* classes, TBrowser* browser)
{
    TViewerContentParserClass* viewer = &classes->fViewerParser;
    TViewerContentParserClass_Initialize(viewer, nullptr, &classes->fFormatter, &classes->fSniffer, &classes->fSchema,
                                         &classes->fTimeSlice);
    viewer->fBase.fLangSetPref = &browser->fLanguageSet;
    viewer->fBase.fMIMEInfo = &browser->fMIMEInfo;
    ViewerContentPageMaker_Initialize(&classes->fViewerPageMaker);
    HTMLPageMakerKind_Init(&classes->fViewerKind, &classes->fViewerPageMaker.fBase);
    classes->fViewerHandler = {&viewer->fBase, &classes->fViewerKind};
    return TViewerContentParser_AddSubParser(viewer, TOVA_MIMEID_TEXT_HTML, &classes->fHTMLParser.fBase,
                                             int32_t(sizeof(TTextHTMLParser)), nullptr) &&
           TViewerContentParser_AddSubParser(viewer, TOVA_MIMEID_TEXT_PLAIN, &classes->fPlainTextParser.fBase,
                                             int32_t(sizeof(TPlainTextParser)), nullptr);
}

// ---- Feeds ------------------------------------------------------------------------------------

// A feed document starts the document that transforms it, once: a restart of
// the feed finds it chained already.
tova_bool StartFeedTransformer(const TPageMakerKind* kind, void* netdoc, TPageMaker*, void*)
{
    auto* doc = static_cast<TNetDoc*>(netdoc);
    if (doc->fNext)
        return tova_true;
    if (!doc->fHolder)
        return tova_false;
    return TNetDocChain_Start(doc->fHolder, doc->fContent, reinterpret_cast<const TFeedBinding*>(kind)->fTransformer);
}

tova_bool StartDetachedDocument(TContentParser* self, const TContentParserClass* cls, TContent* content, void*,
                                TPageOutline*, tova_bool)
{
    TXMLContentParser* parser = TXMLContentParser_From(self);
    if (!TXMLContentParser_Start(parser, reinterpret_cast<const TXMLContentParserClass*>(cls), content, -1))
        return tova_false;
    return TXMLContentParser_BeginDocument(parser, kDetachedDocumentKind);
}

void StartDetachedDocuments(TBrowserPageClasses* classes, TBrowser* browser)
{
    TXMLContentParserClass* parser = &classes->fDetachedParser;
    XMLContentParserClass_Initialize(parser, nullptr, &classes->fFormatter, &classes->fSchema, &classes->fTimeSlice);
    parser->fBase.fStart = StartDetachedDocument;
    parser->fBase.fLangSetPref = &browser->fLanguageSet;
    parser->fBase.fMIMEInfo = &browser->fMIMEInfo;
    parser->fBase.fSnifferConfig = &classes->fSniffer;
    classes->fDetachedHandler = {&parser->fBase, nullptr};
}

void StartFeeds(TBrowserPageClasses* classes, TBrowser* browser)
{
    for (int32_t feed = TOVA_FEED_RDF; feed <= TOVA_FEED_ATOM; ++feed) {
        TFeedParserClass* parser = &classes->fFeedParsers[feed];
        FeedParserClass_Initialize(parser, feed, nullptr, &classes->fFormatter, &classes->fSchema, &classes->fTimeSlice);
        parser->fBase.fBase.fLangSetPref = &browser->fLanguageSet;
        parser->fBase.fBase.fMIMEInfo = &browser->fMIMEInfo;
        parser->fBase.fBase.fSnifferConfig = &classes->fSniffer;
    }
    RSSTransformer_Initialize(&classes->fRSSTransformer, nullptr, &classes->fSchema, &classes->fTimeSlice);
    AtomTransformer_Initialize(&classes->fAtomTransformer, nullptr, &classes->fSchema, &classes->fTimeSlice);
    // The meta texts are in the archetype set of the browser's language set, as the page shows them.
    TFeedTransformerClass* const transformers[] = {&classes->fRSSTransformer, &classes->fAtomTransformer};
    for (TFeedTransformerClass* transformer : transformers) {
        transformer->fBase.fMIMEInfo = &browser->fMIMEInfo;
        transformer->fBase.fLangSetPref = &browser->fLanguageSet;
    }
    MetaPageMaker_Initialize(&classes->fMetaPageMaker);
    MetaPageMakerKind_Init(&classes->fMetaKind, &classes->fMetaPageMaker);
    classes->fRSSTransformHandler = {&classes->fRSSTransformer.fBase, &classes->fMetaKind};
    classes->fAtomTransformHandler = {&classes->fAtomTransformer.fBase, &classes->fMetaKind};
    classes->fRSSBinding = {{StartFeedTransformer, nullptr, nullptr}, &classes->fRSSTransformHandler};
    classes->fAtomBinding = {{StartFeedTransformer, nullptr, nullptr}, &classes->fAtomTransformHandler};
    for (int32_t feed = TOVA_FEED_RDF; feed <= TOVA_FEED_ATOM; ++feed)
        classes->fFeedHandlers[feed] = {&classes->fFeedParsers[feed].fBase.fBase,
                                        feed == TOVA_FEED_ATOM ? &classes->fAtomBinding.fKind
                                                               : &classes->fRSSBinding.fKind};
}

// The feed handler of a content the pane builds, nil for no feed.
const TContentHandler* FeedHandler(TBrowserPageClasses* classes, uintptr_t document, bool by_type, int32_t type)
{
    int32_t feed = -1;
    if (document == TOVA_MIMEDOC_RDF || document == TOVA_MIMEDOC_RSS || document == TOVA_MIMEDOC_ATOM)
        feed = int32_t(document - TOVA_MIMEDOC_RDF);
    else if (by_type && type >= TOVA_MIMEID_RDF && type <= TOVA_MIMEID_RDF + 2)
        feed = type - TOVA_MIMEID_RDF;
    return feed >= 0 ? &classes->fFeedHandlers[feed] : nullptr;
}

// ---- Media documents ------------------------------------------------------------------------

// A content that is one image the page decodes, or one a plug-in class
// shows, is shown as a document of its own.
bool IsPicture(const TBrowserPageClasses* classes, int32_t type)
{
    const TPageDepotDecoderEntry* decoder = ImageDecoderTable_Find(&classes->fDepotClass, type);
    return decoder && decoder->fDecoderClass;
}

bool IsMediaDocument(const TBrowserPageClasses* classes, TBrowser* browser, int32_t type)
{
    return IsPicture(classes, type) || TNSPlugin_ShowsDocuments(browser, type);
}

bool WriteEscaped(TContent* page, const char* text, int32_t length)
{
    bool written = true;
    for (int32_t i = 0; written && i < length; ++i) {
        const char c = text[i];
        const char* entity = c == '&' ? "&amp;" : c == '"' ? "&quot;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : nullptr;
        written = entity ? TContent_WriteData(page, entity, int32_t(strlen(entity))) : TContent_WriteData(page, &c, 1);
    }
    return written;
}

bool WriteText(TContent* page, const char* text) { return TContent_WriteData(page, text, int32_t(strlen(text))); }

// A media document is read as the markup parsers would have it: the HTML
// parser reads a page made for the content, whose one element shows the content by its URL: an img for a
// picture, an object of the content's type filling the view for a plug-in.
// The texts are escaped so that each stays its attribute's value whatever it
// holds. Nil without memory.
TContent* MediaDocumentPage(TContent* content, const char* plugin_type)
{
    const TURLString url = TContent_URL(content);
    TURLStringText text(url);
    TContent* page = nullptr;
    if (Content_NewForWriting(nullptr, url, 10, TOVA_CHARSET_UTF_8, 0, &page) != TOVA_E_OK || !page)
        return nullptr;
    bool written = WriteText(page, plugin_type ? "<html><body><object data=\"" : "<html><body><img src=\"") &&
                   WriteEscaped(page, text.Text(), text.Length());
    if (plugin_type)
        written = written && WriteText(page, "\" type=\"") &&
                  WriteEscaped(page, plugin_type, int32_t(strlen(plugin_type))) &&
                  WriteText(page, "\" width=\"100%\" height=\"100%\"></object></body></html>");
    else
        written = written && WriteText(page, "\"></body></html>");
    if (!written) {
        TContent_Delete(page);
        return nullptr;
    }
    TContent_EndWrite(page);
    return page;
}
// ---- The text the layout wraps --------------------------------------------------------------

TPageOutline* OutlineOf(TBrowserPageParts* parts)
{
    TNetDoc* doc = parts->fNetDocs.fCurrent;
    return doc ? &doc->fOutline : nullptr;
}

const char* LockText(void* user)
{
    TPageOutline* outline = OutlineOf(Parts(user));
    return outline ? TPageOutline_LockContent(outline) : nullptr;
}

void UnlockText(void* user)
{
    if (TPageOutline* outline = OutlineOf(Parts(user)))
        TPageOutline_UnlockContent(outline);
}

// ---- The page's sheets ----------------------------------------------------------------------

// The media the handset shows pages in, by media token: handheld and screen.
constexpr uint32_t kPageMedia = (1u << 4) | (1u << 7);

TBrowserPageParts* PartsOf(TPageDepot* depot) { return TBrowserPane_PageParts(depot->fPane); }

// The URL the page's relative URLs resolve against: its base, else its own.
TURLString DocumentBase(TBrowserPageParts* parts)
{
    const TNetDoc* doc = THTMLPageMaker_NetDoc(&parts->fPageMaker);
    if (doc == nullptr)
        return TURLString{TBrowserPane_DocURL(parts->fDepot.fPane)};
    return doc->fBaseURL ? doc->fBaseURL : (doc->fContent ? TContent_URL(doc->fContent) : tova_handle_nil);
}

tova_bool MatchRules(void* depot, tova_pix element, uint32_t* out_match)
{
    *out_match = 0;
    TBrowserPageParts* parts = PartsOf(static_cast<TPageDepot*>(depot));
    TPageOutline* outline = parts ? OutlineOf(parts) : nullptr;
    if (!outline || !(parts->fState & kBrowserPage_CSSUp))
        return tova_true;
    // A style attribute's URLs are relative to the document's base.
    tova_pix result = tova_pix_nil;
    if (!TPageDepot_QueryStyles(&parts->fDepot, outline, DocumentBase(parts), element, &result))
        return tova_false;
    *out_match = uint32_t(result);
    return tova_true;
}

// The body waits for the sheets before it, so that its first layout already has them.
int32_t SheetsReady(void* depot)
{
    return TPageDepot_AllStylesReady(static_cast<TPageDepot*>(depot), tova_true) == 0 ? 0 : TOVA_E_WOULDBLOCK;
}

int32_t SubresourcesReady(void* depot, tova_bool skip_deferred)
{
    return TPageDepot_AllInclusionsReady(static_cast<TPageDepot*>(depot), skip_deferred);
}

// The sheet of a link or style element: the page style the parser registered for it.
int32_t ElementSheetReady(void* depot, tova_pix element)
{
    auto* d = static_cast<TPageDepot*>(depot);
    TTree* tree = &d->fTree;
    for (tova_pix at = d->fPageStyleRoot ? TTree_FirstChild(tree, d->fPageStyleRoot) : tova_pix_nil; at;
         at = TTree_Next(tree, at))
        if (TTree_ReadItem<TPageStyle>(tree, at).fElement == element)
            return TPageDepot_StyleReady(d, at) == 0 ? 0 : TOVA_E_WOULDBLOCK;
    return 0;
}

// A style element's text (a fixed block: it stays put while the depot
// copies it). A script may have changed the element's text since the parser
// recorded it at the element's end: the sheet is what the element holds now.
tova_bool StyleText(void*, TPageDepot* depot, tova_pix element, const char** out_text, int32_t* out_length)
{
    TBrowserPageParts* parts = PartsOf(depot);
    TPageOutline* outline = depot->fPane ? TBrowserPane_Outline(depot->fPane) : nullptr;
    for (TPageStyleInclusion* at = parts ? parts->fSheets.fFirst : nullptr; at; at = at->fNext) {
        if (at->fOwner == element && at->fText) {
            TString now = tova_vhandle_nil;
            // An element without a text holds an empty sheet.
            const int32_t got = outline ? TPageOutline_GetText(outline, element, &now, 0) : TOVA_E_GENERIC;
            if (got == TOVA_E_OK || got == TOVA_E_NOTFOUND) {
                TStringText text(now);
                const bool changed = int32_t(strlen(at->fText)) != text.Length() ||
                                     memcmp(at->fText, text.Text(), size_t(text.Length())) != 0;
                // Out of memory the sheet stays as it was read last.
                if (changed)
                    (void)TPageDepot_ChangeStyleText(at, text.Text(), text.Length());
            }
            if (now)
                tova_std_vhandle_free(now);
            *out_text = at->fText;
            *out_length = int32_t(strlen(at->fText));
            return tova_true;
        }
    }
    return tova_false;
}

// One of a sheet's two parser calls: the first reads its imports only, the
// second its rules, into the depot's dictionary as the page's author rules. A
// style element whose text is complete gets no second call: its first reads all.
int32_t ParseSheet(void*, TPageDepot* depot, tova_pix style, const char* text, int32_t length, int32_t charset,
                   tova_bool first_part, uint32_t* out_rule_media)
{
    TBrowserPageParts* parts = PartsOf(depot);
    if (!parts || !(parts->fState & kBrowserPage_CSSUp))
        return 0;
    const TPageStyle record = TPageDepot_ReadPageStyle(depot, style);
    TCSSSheetSource sheet{};
    sheet.fInclusion = reinterpret_cast<void*>(uintptr_t(style));
    // A style element's URLs are relative to the document's base, a sheet's to its own.
    sheet.fBaseURL = record.fURL ? record.fURL : DocumentBase(parts);
    sheet.fText = text;
    sheet.fLength = length;
    sheet.fCharset = charset;
    const bool embedded = (record.fPageStyleFlag & TOVA_PAGESTYLE_SRC_MASK) == TOVA_PAGESTYLE_SRC_EMBEDDED;
    if (embedded)
        sheet.fURLCharset = TPageDepot_DocumentCharset(depot, 0);
    const bool whole = embedded && (record.fPageStyleFlag & TOVA_PAGESTYLE_COMPLETE);
    sheet.fImportPass = first_part ? tova_true : tova_false;
    // The tree has its mode by now: a DOCTYPE is read before any sheet.
    TCSSLookup_FollowDocumentMode(&parts->fCSS, OutlineOf(parts));
    parts->fCSS.fOrigin = 2;
    TCSSParser_ParseDocumentSheet(&parts->fCSS, &sheet);
    // A whole style element that imports nothing is read at once; one that
    // imports waits for its second call, after what it imports.
    if (whole && first_part && !TTree_FirstChild(&depot->fTree, style)) {
        sheet.fImportPass = tova_false;
        TCSSParser_ParseDocumentSheet(&parts->fCSS, &sheet);
    }
    *out_rule_media = sheet.fMediaSeen;
    return 0;
}

// An @import of a sheet: a page style below the importing one, loaded and
// parsed before the rest of its importer.
int32_t RequestImport(TCSSParserOwner* owner, int32_t position, void* inclusion, TURLString url, uint32_t media,
                      uint32_t flags)
{
    TBrowserPageParts* parts = reinterpret_cast<TBrowserPageParts*>(reinterpret_cast<char*>(owner) -
                                                                    offsetof(TBrowserPageParts, fCSSOwner));
    tova_pix made = tova_pix_nil;
    return TPageDepot_AddImportedStyle(&parts->fDepot, tova_pix(reinterpret_cast<uintptr_t>(inclusion)),
                                       tova_pix(position), url, media, flags | TOVA_PAGESTYLE_APPLIES, &made);
}

// Rules that name an ancestor's hover, active or focus ask the ancestor.
uint32_t ElementState(const TCSSParserOwner* owner, TPageOutline* tree, tova_pix element)
{
    auto* parts = reinterpret_cast<TBrowserPageParts*>(reinterpret_cast<char*>(const_cast<TCSSParserOwner*>(owner)) -
                                                       offsetof(TBrowserPageParts, fCSSOwner));
    return THTMLPageMaker_ElementDynamicState(&parts->fPageMaker, tree, element);
}

// A link's :link or :visited, as its own style reads its rules.
uint32_t LinkState(const TCSSParserOwner* owner, TPageOutline* tree, tova_pix element)
{
    auto* parts = reinterpret_cast<TBrowserPageParts*>(reinterpret_cast<char*>(const_cast<TCSSParserOwner*>(owner)) -
                                                       offsetof(TBrowserPageParts, fCSSOwner));
    return THTMLPageMaker_ElementLinkState(&parts->fPageMaker, tree, element);
}

// The depot's page styles: what applies and how sheets are read.
tova_bool StartSheets(TBrowserPageParts* parts, TBrowserPageClasses* classes)
{
    TCSSParserOwner* owner = &parts->fCSSOwner;
    TBrowserPane* pane = parts->fDepot.fPane;
    const uint32_t media = pane && pane->fStyleMedia ? pane->fStyleMedia : kPageMedia;
    owner->fMediaTypes = media;
    owner->fMediaGroups = CSSMedia_GroupsOfTypes(owner->fMediaTypes);
    owner->fDocumentCharset = TPageDepot_DocumentCharset(&parts->fDepot, 1);
    // The sheets' system colours are the ones the page's own elements take.
    owner->fSystemColors = parts->fDepot.fSystemColors;
    if (const TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr) {
        owner->fMarqueeSpeedFast = browser->fMarqueeSpeedFast;
        owner->fMarqueeSpeedNormal = browser->fMarqueeSpeedNormal;
        owner->fMarqueeSpeedSlow = browser->fMarqueeSpeedSlow;
    }
    owner->fRequestImport = RequestImport;
    owner->fElementState = ElementState;
    owner->fLinkState = LinkState;
    if (!TCSSParser_Initialize(&parts->fCSS, &classes->fCSSClass, owner)) {
        TCSSParser_Finalize(&parts->fCSS);
        return tova_false;
    }
    TCSSParser_BindDictionary(&parts->fCSS, &parts->fDepot.fStyleDict);
    // The page's rules are looked up in the page's dictionary: the class's
    // rule filter (a package's subset) decides there which of them apply.
    parts->fDepot.fStyleDict.fDeclFilter = classes->fCSSClass.RuleFilter;
    // The page's styles read the medium border width, the system colours and
    // the marquee speeds through the parser that made them.
    parts->fDepot.fElementStyle.fStyleOwner = &parts->fCSS;
    parts->fState |= kBrowserPage_CSSUp;
    // The built-in link colours and the class's default and user sheets belong in the
    // page's dictionary, which the parser's own was left for: without them a link
    // looks like its text.
    if (!TCSSParser_LoadDefaultSheets(&parts->fCSS))
        return tova_false;
    TPageStyleSelection* selection = &parts->fDepot.fStyleSelection;
    // The window's style-sheet switches, as the pane copied them, say which
    // sources of sheets are left out.
    if (pane)
        selection->fOptions = pane->fSettings.fStyleFlags &
                              (TOVA_PAGESTYLE_OPT_LINKED_OFF | TOVA_PAGESTYLE_OPT_IMPORTED_OFF | TOVA_PAGESTYLE_OPT_EMBEDDED_OFF);
    // Untitled and selected sheets apply, an alternate one only once it is selected.
    selection->fTitleBits = 0x1 | 0x2 | 0x10 | 0x40 | 0x80;
    selection->fMedia = media;
    selection->fEvaluatedMedia = media;
    if (pane && pane->fStyleTitle) {
        TFixedString_AddRefCount(pane->fStyleTitle, 1);
        selection->fSelected = pane->fStyleTitle;
    }
    selection->fBudget = classes->fTimeSlice;
    selection->fParse = ParseSheet;
    selection->fText = StyleText;
    selection->fUser = parts;
    selection->fSniffer = &classes->fSniffer;
    selection->fParser = &parts->fCSS;
    TPageStyleSheets_BindDepot(&parts->fSheets, &parts->fDepot);
    return tova_true;
}

// The page font of an inline: its own, else the page's default font.
tova_pix FontOf(TBrowserPageParts* parts, tova_pix inline_item)
{
    const tova_pix own = inline_item ? TPageEditor_InlinePageFont(&parts->fLayout.fEditor, inline_item) : tova_pix_nil;
    return own ? own : parts->fDepot.fDefaultFontPix;
}

int32_t TextWidth(void* user, tova_pix inline_item, const char* text, int32_t length)
{
    TPageDepot* depot = &Parts(user)->fDepot;
    const tova_pix pix = FontOf(Parts(user), inline_item);
    if (!pix || length <= 0)
        return 0;
    const int32_t charset = Parts(user)->fTextSource.fCharset;
    TPageCharScanner scanner;
    TPageCharScanner_Init(&scanner, CharSetInfo_IDToInfo(charset));
    const auto* font = static_cast<const TPageFont*>(TTree_LockItem(&depot->fTree, pix));
    const int32_t width = TPageDepot_TextWidth(depot, font, text, length, charset, &scanner);
    TTree_UnlockItem(&depot->fTree, pix);
    return width;
}

int32_t TextHeight(void* user, tova_pix inline_item)
{
    TPageDepot* depot = &Parts(user)->fDepot;
    const tova_pix pix = FontOf(Parts(user), inline_item);
    if (!pix)
        return 0;
    const auto* font = static_cast<const TPageFont*>(TTree_LockItem(&depot->fTree, pix));
    const int32_t height = font->fMetrics[0] + font->fMetrics[1];
    TTree_UnlockItem(&depot->fTree, pix);
    return height;
}

void* Font(void* user, tova_pix inline_item)
{
    TPageDepot* depot = &Parts(user)->fDepot;
    const tova_pix pix = FontOf(Parts(user), inline_item);
    if (!pix)
        return nullptr;
    const auto* font = static_cast<const TPageFont*>(TTree_LockItem(&depot->fTree, pix));
    void* handle = reinterpret_cast<void*>(font->fFontHandle);
    TTree_UnlockItem(&depot->fTree, pix);
    return handle;
}

TBrowserPageClasses* ClassesOf(const TBrowserPane* pane)
{
    const TBrowser* browser = TBrowserPane_Browser(pane);
    return browser ? browser->fPageClasses : nullptr;
}

// The view the page is laid out in: the host pane's size.
// The display shows the bars of the pane's page through its words 30 and 31;
// it draws no bar and gives them no room (the host sets the bars' widths
// to 0), so the page keeps its whole view while the handset's scroll marks
// follow them.
void ShowBars(void* user, uint32_t bars, tova_bool show)
{
    TBrowserPane_SetScrollBarMode(static_cast<TBrowserPane*>(user), int32_t(bars), show);
}

void SetBar(void* user, uint32_t bar, int32_t position, int32_t page, int32_t total)
{
    TBrowserPane_SetScrollBar(static_cast<TBrowserPane*>(user), int32_t(bar), position, page, total);
}

void SetHostSize(TBrowserPane* pane, TPageLayout* layout)
{
    TRect view;
    TBrowserPane_PageView(pane, &view);
    TPageLayout_SetHostSize(layout, view.fWidth, view.fHeight);
    layout->fNoHorizontalScroll = (pane->fSettings.fDisplayFlags & kWindowDisplay_WordWrapOff) ? tova_true : tova_false;
    const TRect shown{0, 0, view.fWidth, view.fHeight};
    TBrowserPane_SetViewRect(pane, &shown);
}

// A link shows as visited when its pane's window class holds a visit of its
// URL without fragment; without memory for that URL it shows as unvisited.
tova_bool LinkVisited(THTMLPageMaker* self, TFixedString url)
{
    const auto* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
    TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    TBrowserWindowClass* klass = pane && pane->fWindow ? pane->fWindow->fClass : nullptr;
    if (!browser || !klass || !url)
        return tova_false;
    TURLString stripped = tova_handle_nil;
    if (TURLString_StripFragment(url, &browser->fURLSchemeInfo, &stripped) != TOVA_E_OK || !stripped)
        return tova_false;
    const bool seen = TBrowserVisit_Find(&klass->fVisits, stripped) != nullptr;
    TFixedString_AddRefCount(stripped, -1);
    return seen ? tova_true : tova_false;
}

// A link's focus, hover or active state restyles it once its page is made; a
// page still being made styles its elements with the states they have then.
tova_bool RestyleForState(void* user, tova_pix element, uint32_t pseudo)
{
    auto* pane = static_cast<TBrowserPane*>(user);
    TBrowserPageParts* parts = pane->fParts;
    if (!parts || !(pane->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE))
        return tova_true;
    // A page made by another page maker (a feed's) has elements of its own
    // language, styled without the page's rules of states.
    if (parts->fPageMaker.fBase.fClass != TBrowser_DefaultPageMakerClass(TBrowserPane_Browser(pane)))
        return tova_true;
    return THTMLPageMaker_RestyleForState(&parts->fPageMaker, element, pseudo);
}

void UnbindPane(TBrowserPane* pane)
{
    TPageDepot_DropFocusTargets(pane);
    pane->fPage.fPageDepot = nullptr;
    pane->fPage.fPageLayout = nullptr;
    pane->fPageMaker = nullptr;
    pane->fScriptContext = nullptr;
    pane->fStyleSheets = nullptr;
}

// The handler of an HTML page. The mode-selecting class is taken anew from
// the HTML parser's each time: the operator's package extends that class
// after the classes are made, and a full-mode page must parse as it would
// without modes.
const TContentHandler* HTMLHandler(TBrowserPageClasses* classes)
{
    if (!classes->fBrowsingModes)
        return &classes->fHTMLHandler;
    BrowsingModeParser_Initialize(&classes->fModeParser, &classes->fHTMLParser, &classes->fCompactParser);
    return &classes->fModeHandler;
}

// Run once over a content whose type is not known: a decided type is
// stored through the content; undecided, the next data tries again.
void SniffUnnamedType(TContentSnifferHook* hook, TContent* content)
{
    const auto* self = reinterpret_cast<const TBrowserTypeSniffer*>(hook);
    TContentSniffer sniffer;
    TContentSniffer_Start(&sniffer, self->fConfig, content, nullptr);
    TContentSniffer_SetTypeUnknown(&sniffer);
    (void)TContentSniffer_Progress(&sniffer);
    TContentSniffer_Reset(&sniffer);
}

}  // namespace

// ---- Classes ----------------------------------------------------------------------------------

tova_bool TBrowser_InitPageClasses(TBrowser* browser)
{
    TBrowserPageClasses* classes = nullptr;
    {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        classes = static_cast<TBrowserPageClasses*>(tova_std_memory_zeroalloc(int32_t(sizeof(TBrowserPageClasses))));
    }
    if (!classes)
        return tova_false;
    browser->fPageClasses = classes;
    TContentSnifferConfig_Init(&classes->fSniffer, &browser->fLanguageSet, &browser->fMIMEInfo);
    TContentSnifferConfig_InstallBrowserProcs(&classes->fSniffer);
    classes->fTypeSniffer = TBrowserTypeSniffer{{SniffUnnamedType}, &classes->fSniffer};
    browser->fContentClass.fSniffer = &classes->fTypeSniffer.fHook;
    TxxMLSchema_Initialize(&classes->fSchema);
    // HTML, the xml names, the meta document and the feed languages.
    if (!TxxMLSchema_RegisterBuiltins(&classes->fSchema))
        return tova_false;
    TOutlineEnv_Init(&classes->fOutlineEnv, &classes->fSchema);
    CDataFormatterClass_Initialize(&classes->fFormatter, nullptr);
    HTMLTokenizer_Initialize(&classes->fTokenizer);
    classes->fTimeSlice = -1;
    TextHTMLParser_Initialize(&classes->fHTMLParser, &classes->fTokenizer, nullptr, &classes->fFormatter,
                              &classes->fSniffer, &classes->fSchema, &classes->fTimeSlice);
    classes->fHTMLParser.fBase.fLangSetPref = &browser->fLanguageSet;
    classes->fHTMLParser.fBase.fMIMEInfo = &browser->fMIMEInfo;
    classes->fHTMLParser.fFlags |= TOVA_HTML_CLASS_XHTML | TOVA_HTML_CLASS_NAMESPACES;
    classes->fHTMLParser.fFrameOptions = &classes->fFrameOptions;
    HTMLPageMaker_Initialize(&classes->fPageMaker, nullptr);
    classes->fPageMaker.fLinkVisited = LinkVisited;
    HTMLPageMakerKind_Init(&classes->fKind, &classes->fPageMaker.fBase);
    classes->fHTMLHandler = {&classes->fHTMLParser.fBase, &classes->fKind};
    // The compact parser knows none of the operator's markup: it is made from
    // the HTML parser before the operator's package extends that.
    TinyHTMLParser_Initialize(&classes->fCompactParser, &classes->fHTMLParser);
    classes->fModeHandler = {&classes->fModeParser.fBase.fBase, &classes->fKind};
    if (!StartPlainText(classes, browser))
        return tova_false;
    StartFeeds(classes, browser);
    StartDetachedDocuments(classes, browser);
    if (!StartViewerContents(classes, browser))
        return tova_false;
    classes->fMetaPageMaker.fLinkVisited = LinkVisited;
    classes->fViewerPageMaker.fLinkVisited = LinkVisited;
    XMLTokenizer_Initialize(&classes->fXMLTokenizer);
    TextXMLReader_Initialize(&classes->fTextXMLReader, &classes->fXMLTokenizer.fBase);
    WBXMLTokenizer_Initialize(&classes->fWBXMLTokenizer);
    BinaryXMLReader_Initialize(&classes->fBinaryXMLReader, &classes->fWBXMLTokenizer);
    TNetDocClass_Initialize(&classes->fNetDocClass, browser, nullptr, 0, &classes->fOutlineEnv);
    // Every page's inclusions are opened by the browser, which asks the host first where the window wants it.
    classes->fDepotClass.fContentRequestProc = TBrowser_InclusionRequestProc;
    TPageDepotClass_Initialize(&classes->fDepotClass, browser, nullptr);
    // The toolkit's skins are pixel maps of the decoded images' module:
    // without it the built-in style cannot be read and no control has its skin.
    browser->fPixelMapModule = &classes->fDepotClass.fPixelMapModule;
    for (int32_t kind = 1; kind < 3; ++kind)
        if (browser->fPixelMapTypes[kind] > 0)
            WWWImage_SetNativePixelMapType(&classes->fDepotClass.fImageModule, kind, browser->fPixelMapTypes[kind]);
    TPageEditor_InitClass(&classes->fEditorClass);
    TCSSParserClass_InitializeForDepot(&classes->fCSSClass, nullptr);
    GIFDecoder_Initialize(&classes->fGIF);
    IJGJPEGDecoder_Initialize(&classes->fJPEG);
    LIBPNGDecoder_Initialize(&classes->fPNG);
    BMPDecoder_Initialize(&classes->fBMP);
    TPageDepotClass* depots = &classes->fDepotClass;
    return TPageDepotClass_RegisterDecoder(depots, TOVA_MIMEID_GIF, &classes->fGIF.fBase) &&
                   TPageDepotClass_RegisterDecoder(depots, TOVA_MIMEID_JPEG, &classes->fJPEG.fBase) &&
                   TPageDepotClass_RegisterDecoder(depots, TOVA_MIMEID_PNG, &classes->fPNG) &&
                   TPageDepotClass_RegisterDecoder(depots, TOVA_MIMEID_BMP, &classes->fBMP)
               ? tova_true
               : tova_false;
}

void TBrowser_FinalizePageClasses(TBrowser* browser)
{
    TBrowserPageClasses* classes = browser->fPageClasses;
    if (!classes)
        return;
    GIFDecoder_Finalize(&classes->fGIF);
    IJGJPEGDecoder_Finalize(&classes->fJPEG);
    LIBPNGDecoder_Finalize(&classes->fPNG);
    BMPDecoder_Finalize(&classes->fBMP);
    TPageDepotClass_Finalize(&classes->fDepotClass);
    browser->fPixelMapModule = nullptr;
    TCSSParserClass_FreeSheets(&classes->fCSSClass);
    HTMLPageMaker_Finalize(&classes->fPageMaker);
    ViewerContentPageMaker_Finalize(&classes->fViewerPageMaker);
    TextHTMLParser_Finalize(&classes->fHTMLParser);
    TPlainTextParserClass_Finalize(&classes->fPlainTextParser);
    for (TFeedParserClass& parser : classes->fFeedParsers)
        FeedParserClass_Finalize(&parser);
    XMLContentParserClass_Finalize(&classes->fDetachedParser);
    BinaryXMLReader_Finalize(&classes->fBinaryXMLReader);
    WBXMLTokenizer_Finalize(&classes->fWBXMLTokenizer);
    TextXMLReader_Finalize(&classes->fTextXMLReader);
    XMLTokenizer_Finalize(&classes->fXMLTokenizer);
    HTMLTokenizer_Finalize(&classes->fTokenizer);
    CDataFormatterClass_Finalize(&classes->fFormatter);
    TOutlineEnv_Finalize(&classes->fOutlineEnv);
    // The content module outlives the classes: it sniffs with nothing then.
    browser->fContentClass.fSniffer = nullptr;
    TContentSnifferConfig_Tidy(&classes->fSniffer);
    tova_std_memory_free(classes);
    browser->fPageClasses = nullptr;
}

void TBrowser_UseBrowsingModes(TBrowser* browser)
{
    if (browser && browser->fPageClasses)
        browser->fPageClasses->fBrowsingModes = tova_true;
}

void TBrowser_UseOlderXMLRules(TBrowser* browser)
{
    if (!browser || !browser->fPageClasses)
        return;
    TBrowserPageClasses* classes = browser->fPageClasses;
    classes->fFormatter.fNamesAnyCase = true;
    for (TXMLContentParserClass* cls : {&classes->fDetachedParser, &classes->fFeedParsers[0].fBase,
                                        &classes->fFeedParsers[1].fBase, &classes->fFeedParsers[2].fBase}) {
        cls->fUnknownNamesDropped = true;
        cls->fTextItemsApart = true;
    }
}

void TBrowser_SetFrameOptions(TBrowser* browser, uint32_t options)
{
    if (browser && browser->fPageClasses) browser->fPageClasses->fFrameOptions = options;
}

uint32_t TBrowser_FrameOptions(const TBrowser* browser)
{
    return browser && browser->fPageClasses ? browser->fPageClasses->fFrameOptions : 0;
}

TPageDepotClass* TBrowser_PageDepotClass(TBrowser* browser)
{
    return browser && browser->fPageClasses ? &browser->fPageClasses->fDepotClass : nullptr;
}

TPageEditorClass* TBrowser_PageEditorClass(TBrowser* browser)
{
    return browser && browser->fPageClasses ? &browser->fPageClasses->fEditorClass : nullptr;
}

tova_bool TBrowser_SetStyleSheetText(TBrowser* browser, int32_t which, const char* text, int32_t length)
{
    TBrowserPageClasses* classes = browser ? browser->fPageClasses : nullptr;
    if (!classes || !text)
        return tova_false;
    if (which == 1)
        return TCSSParserClass_SetDefaultSheet(&classes->fCSSClass, text, length);
    if (which == 2)
        return TCSSParserClass_SetUserSheet(&classes->fCSSClass, text, length);
    return tova_false;
}

TPageMakerClass* TBrowser_DefaultPageMakerClass(TBrowser* browser)
{
    return browser && browser->fPageClasses ? &browser->fPageClasses->fPageMaker.fBase : nullptr;
}

TNetDocClass* TBrowser_NetDocClass(TBrowser* browser)
{
    return browser && browser->fPageClasses ? &browser->fPageClasses->fNetDocClass : nullptr;
}

const TContentHandler* TBrowser_DetachedDocumentHandler(TBrowser* browser)
{
    return browser && browser->fPageClasses ? &browser->fPageClasses->fDetachedHandler : nullptr;
}

// ---- A pane's page ----------------------------------------------------------------------------

namespace {

// What a pane builds of a content: the MIME handler table named the document;
// a pane switched without it, or handed the browser's own kind, builds by the
// type, and a type that is no page and no media document builds nothing.
struct PageKind {
    bool fPlain;
    const TContentHandler* fFeed;
    const TContentHandler* fViewer;
    bool fMedia;
    bool fNone;
};

PageKind KindOfPage(TBrowserPageClasses* classes, TBrowser* browser, uintptr_t document, int32_t type)
{
    PageKind kind{};
    const bool byType = document == 0 || document == TOVA_MIMEDOC_OWN;
    kind.fPlain = document == TOVA_MIMEDOC_TEXT || (byType && type == TOVA_MIMEID_TEXT_PLAIN);
    kind.fFeed = FeedHandler(classes, document, byType, type);
    // A viewer content's root document gathers the content's text items.
    const bool viewer_root = document == TOVA_MIMEDOC_VIEWERROOT || (byType && type == TOVA_VIEWERCONTENT_ROOT_TYPE);
    kind.fViewer = viewer_root ? &classes->fViewerHandler : nullptr;
    kind.fMedia = !kind.fPlain && !kind.fFeed && !kind.fViewer &&
                  (byType ? !IsMarkup(type) : document != TOVA_MIMEDOC_MARKUP);
    kind.fNone = kind.fMedia && !IsMediaDocument(classes, browser, type);
    return kind;
}

}  // namespace

TBrowserPageParts* TBrowserPane_PageParts(const TBrowserPane* pane) { return pane ? pane->fParts : nullptr; }

tova_bool TBrowserPane_BuildsPageOf(TBrowserPane* pane, uintptr_t document, int32_t type)
{
    TBrowserPageClasses* classes = ClassesOf(pane);
    return classes && !KindOfPage(classes, TBrowserPane_Browser(pane), document, type).fNone ? tova_true : tova_false;
}

int32_t TBrowserPane_StartPage(TBrowserPane* pane)
{
    TBrowserPageClasses* classes = ClassesOf(pane);
    TContent* content = pane->fPageContent;
    // Without the host's fonts nothing can be measured: such a browser shows
    // its contents without pages.
    TBrowser_RefreshDisplayFontSizes(TBrowserPane_Browser(pane));
    if (!classes || !content || pane->fParts || !TBrowserPane_FontDatabase(pane))
        return 0;
    TBrowser* browser = TBrowserPane_Browser(pane);
    const int32_t type = TContent_ContentType(content);
    const PageKind kind = KindOfPage(classes, browser, pane->fDocument, type);
    if (kind.fNone)
        return 0;
    const bool plain = kind.fPlain;
    const TContentHandler* feed = kind.fFeed;
    const TContentHandler* viewer = kind.fViewer;
    const bool media = kind.fMedia;
    TBrowserPageParts* parts = pane->fSpareParts;
    pane->fSpareParts = nullptr;
    if (parts) {
        std::memset(static_cast<void*>(parts), 0, sizeof(*parts));
    } else {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        parts = static_cast<TBrowserPageParts*>(tova_std_memory_zeroalloc(int32_t(sizeof(TBrowserPageParts))));
    }
    if (!parts)
        return -1;
    pane->fParts = parts;
    pane->fPage.fPageDepot = &parts->fDepot;
    pane->fPage.fPageLayout = &parts->fLayout;
    pane->fPageMaker = &parts->fPageMaker.fBase;
    pane->fScriptContext = &parts->fScripts;
    pane->fStyleSheets = &parts->fSheets;
    pane->fMediaSet = 1;
    TPageScriptContext_Initialize(&parts->fScripts);
    // A page made while the browser runs no page scripts stays without them
    // (its noscript content shown) until it is made again.
    parts->fScripts.fScriptsOff =
        pane->fScriptsOff || (browser && !TBrowser_PrefInteger(browser, kBrowserPref_PageScripts)) ? tova_true
                                                                                                   : tova_false;
    parts->fScripts.fPane = pane;
    // The browser's script time slice (preference 149) bounds each step of a page thread.
    if (browser && browser->fScriptEngineClass.fTimeSlice > 0)
        parts->fScripts.fSliceMs = browser->fScriptEngineClass.fTimeSlice;
    TPageStyleSheets_Initialize(&parts->fSheets, 1);

    TPageDepot_BindClass(&parts->fDepot, &classes->fDepotClass, pane);
    if (!TPageDepot_Initialize(&parts->fDepot, 0)) {
        TBrowserPane_EndPage(pane);
        return -1;
    }
    parts->fState |= kBrowserPage_DepotUp;
    parts->fDepot.fFlag |= classes->fDepotClass.fOperatorDepotFlags;
    // The window's image-load margin: with one, the page's pictures wait
    // until the view comes near them.
    if (const TBrowserWindow* window = TBrowserPane_Window(pane))
        parts->fDepot.fImageSettings.fRequestMargin = window->fSettings.fImageLoadMargin < 0 ? -1 : window->fSettings.fImageLoadMargin;
    // A page made again for its sheets waits for them: laid out without them
    // again, it would need the same new make once they are in.
    if (pane->fPage.fFlags2 & TOVA_PANE_FLAGS2_REMADE_FOR_SHEETS) {
        pane->fPage.fFlags2 &= ~TOVA_PANE_FLAGS2_REMADE_FOR_SHEETS;
        parts->fDepot.fStyleFlag &= ~uint32_t(TOVA_DEPOT_STYLES_PENDING);
    }

    TPageEditor_Construct(&parts->fLayout.fEditor, &classes->fEditorClass, pane);
    if (!TPageEditor_Initialize(&parts->fLayout.fEditor)) {
        TPageEditor_Destruct(&parts->fLayout.fEditor);
        TBrowserPane_EndPage(pane);
        return -1;
    }
    parts->fState |= kBrowserPage_EditorUp;
    if (!TPageEditor_BindEventTree(&parts->fLayout.fEditor, &parts->fDepot)) {
        TBrowserPane_EndPage(pane);
        return -1;
    }
    parts->fLayout.fCanvasColor = 0xFF000000u;
    parts->fLayout.fBodyMarginWidth = parts->fLayout.fBodyMarginHeight = -1;
    TPageLayout_ClearPendingScroll(&parts->fLayout);
    // A page made again after a renovating reset goes where the old one was going.
    for (int32_t which = 0; which < 2; ++which)
        if (pane->fKeptPositionSet & (1u << which))
            TPageLayout_SetPendingScroll(&parts->fLayout, which, pane->fKeptPositions[which][0],
                                         pane->fKeptPositions[which][1], pane->fKeptPositions[which][2]);
    parts->fLayout.fFlags |= pane->fKeptLayoutFlags;
    pane->fKeptPositionSet = 0;
    pane->fKeptLayoutFlags = 0;
    parts->fLayout.fEditor.fPageLayout = &parts->fLayout;
    parts->fLayout.fClass = &classes->fLayoutClass;
    parts->fLayoutDisplay = TPageLayoutDisplay{ShowBars, SetBar, nullptr, nullptr, nullptr, pane, 0, 0};
    parts->fLayout.fDisplay = &parts->fLayoutDisplay;
    parts->fLayout.fFlags |= TOVA_LAYOUT_STARTED;
    if (TContent_IsMultiContentType(content, TOVA_MULTICONTENT_VIEWER)) parts->fLayout.fFlags |= TOVA_LAYOUT_PART_PENDING;
    // A frame's margins and scrolling hold for every page shown in its pane.
    TBrowserPane_ApplyFrameSpacing(pane);
    SetHostSize(pane, &parts->fLayout);
    parts->fTextSource = {LockText, UnlockText, TextWidth, TextHeight, parts,
                          TPageDepot_DocumentCharset(&parts->fDepot, 1), Font};
    TPageEditor_SetTextSource(&parts->fLayout.fEditor, &parts->fTextSource);

    if (!StartSheets(parts, classes)) {
        TBrowserPane_EndPage(pane);
        return -1;
    }
    // The page maker appends into the pane's layout editor itself, and applies
    // the element defaults and presentational attributes of its own.
    parts->fStyleOps = {&parts->fDepot, nullptr, nullptr, HTMLPageMaker_DepotApplyByLevel, MatchRules, SheetsReady,
                        tova_false, HTMLPageMaker_DepotUsesState, ElementSheetReady, SubresourcesReady};
    parts->fPageMaker.fLayout = nullptr;
    parts->fPageMaker.fEditor = &parts->fLayout.fEditor;
    parts->fPageMaker.fStyles = &parts->fStyleOps;
    parts->fPageMaker.fStore = &parts->fDepot.fElementStyle;
    parts->fPageMaker.fTimeSlice = &classes->fTimeSlice;
    parts->fDepot.fStateRestyle = RestyleForState;
    parts->fDepot.fStateRestyleUser = pane;
    parts->fPageMaker.fDocumentContent = media ? content : nullptr;

    const char* plugin_type = media && !IsPicture(classes, type) ? MIMEInfo_IDToCS(&browser->fMIMEInfo, type) : nullptr;
    if (plugin_type) {
        // The plug-in shows the content over the whole view, from its corner.
        parts->fDepot.fFlag |= TOVA_DEPOT_FULLPAGE_PLUGIN;
        parts->fLayout.fBodyMarginWidth = parts->fLayout.fBodyMarginHeight = 0;
    }
    if (media && (parts->fMediaPage = MediaDocumentPage(content, plugin_type)) == nullptr) {
        TBrowserPane_EndPage(pane);
        return -1;
    }
    // A page made around a picture or an object is shown as in the full browser.
    const TContentHandler* handler = plain    ? &classes->fPlainTextHandler
                                     : feed   ? feed
                                     : viewer ? viewer
                                     : media  ? &classes->fHTMLHandler
                                              : HTMLHandler(classes);
    // Only an HTML page's parser chooses its mode; every other page is in mode 0.
    if (classes->fBrowsingModes && handler != &classes->fModeHandler)
        (void)BrowsingModes_StartPage(&classes->fModeParser, pane, content);
    TNetDocChain_Initialize(&parts->fNetDocs, &classes->fNetDocClass, pane);
    if (!TNetDocChain_Start(&parts->fNetDocs, media ? parts->fMediaPage : content, handler)) {
        TBrowserPane_EndPage(pane);
        return -1;
    }
    parts->fState |= kBrowserPage_NetDocStarted;
    parts->fLayout.fEditor.fNetDoc = parts->fNetDocs.fCurrent;
    parts->fScripts.fUserScriptsProc = classes->fDepotClass.fUserScriptsProc;
    TPageDepot_StartUserScripts(&parts->fScripts);
    return 1;
}

namespace {
bool RestyleInPlace(TBrowserPane* pane, TBrowserPageParts* parts);


// The pane keeps the longest time one step spent in each stage of its page,
// for the diagnostics: a stage's time runs until the next stage starts.
enum : int32_t { kStage_Depot = 0, kStage_NetDocs = 1, kStage_PageMaker = 2, kStage_Layout = 3 };

class StageClock {
public:
    StageClock(TBrowserPane* pane, int32_t stage) : fPane(pane), fStage(stage), fStarted(tovaGetTickCountPeer()) {}
    StageClock(const StageClock&) = delete;
    StageClock& operator=(const StageClock&) = delete;
    ~StageClock() { Next(-1); }
    void Next(int32_t stage)
    {
        const uint32_t now = tovaGetTickCountPeer();
        if (fStage >= 0) {
            fTook[fStage] += int32_t(now - fStarted);
            if (stage < 0)
                Record();
        }
        fStage = stage;
        fStarted = now;
    }

private:
    void Record()
    {
        for (int32_t i = 0; i < 4; ++i)
            if (fTook[i] > fPane->fStepDurations[i])
                fPane->fStepDurations[i] = fTook[i];
    }
    TBrowserPane* fPane;
    int32_t fStage;
    uint32_t fStarted;
    int32_t fTook[4] = {};
};
bool FinishWaitingRestyle(TBrowserPane* pane, TBrowserPageParts* parts, int32_t step);
bool RemadeForSheets(TBrowserPane* pane, TPageDepot* depot);

// A page that could not be made or laid out whole (its parse, its making or
// its formatting ran out of memory) shows what was laid out, and its load
// ends with an error instead of as a success; the host hears it once.
void CutForMemory(TBrowserPane* pane, TBrowserPageParts* parts)
{
    if (parts->fState & kBrowserPage_Cut)
        return;
    parts->fState |= kBrowserPage_Cut;
    TPageEditor_CutPage(&parts->fLayout.fEditor);
    if (TContent* content = pane->fPageContent)
        (void)TBrowser_PostLoadError(TBrowserPane_Browser(pane), pane, TOVA_E_NOMEM, TContent_StatusCode(content),
                                     TContent_URL(content), TContent_By(content) & 0xFFF000u, 0, tova_false);
}
}  // namespace

uint32_t TBrowserPane_StepPage(TBrowserPane* pane, int32_t* outWait)
{
    TBrowserPageParts* parts = pane->fParts;
    if (!parts)
        return 0x7;
    uint32_t done = 0;
    int32_t wait = INT_MAX;
    StageClock clock(pane, kStage_NetDocs);
    const uint32_t state = TNetDocChain_Step(&parts->fNetDocs, &wait);
    clock.Next(kStage_Depot);
    // A page made while its response arrives waits for the data as the
    // stages catch up with it: the network's step brings the next.
    const bool awaiting = state == TOVA_NETDOC_STATE_WAITING;
    if (state & TOVA_NETDOC_STATE_DONE)
        done |= 0x1;
    else if (!awaiting)
        wait = 0;
    TBrowser* browser = TBrowserPane_Browser(pane);
    // The sheets the documents registered are loaded and read before the page maker matches against them.
    (void)TPageDepot_Progress(&parts->fDepot, 1);
    // Sheets still on their way are waited for as the network's wait says.
    const int32_t styled = TPageDepot_StyleStep(&parts->fDepot);
    const bool sheets_read = styled != 0 && styled != TOVA_DEPOT_STYLE_STEP_WAITING;
    if (styled == 0)
        wait = 0;
    if ((parts->fState & kBrowserPage_RestyleWaits) && sheets_read && !FinishWaitingRestyle(pane, parts, styled)) {
        *outWait = 0;
        return 0;
    }
    // A sheet joined or left the document of the made page: the page is
    // restyled with the sheets now in it (a page still being made, once it is).
    TPageDepot* depot = &parts->fDepot;
    if ((depot->fStyleFlag & TOVA_DEPOT_STYLE_SHEETS_CHANGED) && (pane->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE) &&
        (parts->fState & kBrowserPage_CSSUp) && (parts->fState & kBrowserPage_EditorUp) &&
        !(parts->fState & kBrowserPage_RestyleWaits)) {
        depot->fStyleFlag &= ~TOVA_DEPOT_STYLE_SHEETS_CHANGED;
        if (RestyleInPlace(pane, parts)) {
            wait = 0;
        } else if (RemadeForSheets(pane, depot)) {
            *outWait = 0;
            return 0;
        }
    }
    // The document's text is in its internal character set, which its
    // parser fixes only once it has read the start (a meta element may name
    // it): from then on the text is read, measured and drawn in that set.
    parts->fTextSource.fCharset = TPageDepot_DocumentCharset(depot, 1);
    clock.Next(kStage_PageMaker);
    const int32_t made = TPageMaker_Progress(&parts->fPageMaker.fBase);
    // A restyle that changes a box's display needs a new make, which ends
    // these parts: nothing of them is touched after it. A content still
    // arriving cannot be made again yet: the wish stays for a later step.
    if (parts->fPageMaker.fRemakeWanted) {
        pane->fPage.fFlags2 |= TOVA_PANE_FLAGS2_REMADE_FOR_SHEETS;
        if (TBrowserPane_RemakePage(pane) != 0) {
            *outWait = 0;
            return 0;
        }
        pane->fPage.fFlags2 &= ~TOVA_PANE_FLAGS2_REMADE_FOR_SHEETS;
    }
    if (made == 3)
        CutForMemory(pane, parts);
    // The page maker reports 1 done, 3 done after a failed parse; it is
    // through only once the documents are. One waiting for a picture or a
    // sheet is stepped again when the network or the depot's wait says.
    if ((made & 1) && (done & 0x1))
        done |= 0x2;
    else if (made != TOVA_PAGEMAKER_WAITING && (!awaiting || made != TOVA_PAGEMAKER_CAUGHT_UP))
        wait = 0;
    // The page's images load and decode while the page is made.
    clock.Next(kStage_Depot);
    const int32_t depot_wait = TPageDepot_Progress(&parts->fDepot, 0);
    if (depot_wait < wait)
        wait = depot_wait;
    // What the page's URL check held back is named to the user, one notice at
    // a time; once every notice is through the page's check ends with its log.
    (void)TPageDepot_PostVirusNotices(&parts->fDepot);
    (void)TPageDepot_FinishPageVirusCheck(&parts->fDepot);
    clock.Next(kStage_Layout);
    SetHostSize(pane, &parts->fLayout);
    // While the page maker waits for a load, or has made all the data that
    // came, nothing new is appended: a layout has formatting left only where
    // its slice ran out of time. A paragraph the data stopped in keeps its
    // last line open for what comes next, which no step meanwhile formats.
    if (TPageLayout_Step(&parts->fLayout))
        done |= 0x4;
    else if (made == TOVA_PAGEMAKER_WAITING || awaiting ? parts->fLayout.fEditor.fSliceOutOfTime : tova_true)
        wait = 0;
    if (parts->fLayout.fEditor.fEditorFlag & TOVA_EDITOR_FORMAT_FAILED)
        CutForMemory(pane, parts);
    clock.Next(-1);
    // The layout's style steps request background images, whose contents
    // the content module steps only in a round after this one.
    if (parts->fDepot.fNewRequests > 0) {
        parts->fDepot.fNewRequests = 0;
        wait = 0;
    }
    // Before the page is done its first full drawing shows the images.
    if (parts->fDepot.fRedrawWanted && (pane->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE)) {
        parts->fDepot.fRedrawWanted = 0;
        TBrowserPane_RedrawAll(browser, pane);
    }
    // The places of images that changed in this step are drawn now.
    TBrowserPane_UpdateDisplay(pane);
    *outWait = wait < *outWait ? wait : *outWait;
    return done;
}

namespace {

void EndParts(TBrowserPane* pane, bool keep);

}  // namespace

void TBrowserPane_EndPage(TBrowserPane* pane)
{
    EndParts(pane, false);
    if (pane->fSpareParts) {
        tova_std_memory_free(pane->fSpareParts);
        pane->fSpareParts = nullptr;
    }
}

void TBrowserPane_ResetPage(TBrowserPane* pane) { EndParts(pane, true); }

namespace {

void EndParts(TBrowserPane* pane, bool keep)
{
    TBrowserPane_ReleasePageStrings(pane);
    TBrowserPageParts* parts = pane->fParts;
    if (!parts)
        return;
    if (parts->fState & kBrowserPage_NetDocStarted) {
        TPageMaker_Stop(&parts->fPageMaker.fBase);
        TPageMaker_Tidy(&parts->fPageMaker.fBase);
        TNetDocChain_Stop(&parts->fNetDocs);
    }
    if (parts->fState & kBrowserPage_EditorUp) {
        TPageLayout_HideScrollBars(&parts->fLayout);
        TPageEditor_UnbindEventTree(&parts->fLayout.fEditor, &parts->fDepot);
        TPageEditor_Finalize(&parts->fLayout.fEditor);
        TPageEditor_Destruct(&parts->fLayout.fEditor);
    }
    if (parts->fState & kBrowserPage_NetDocStarted) {
        TNetDocChain_End(&parts->fNetDocs);
        TNetDocChain_Finalize(&parts->fNetDocs);
    }
    THTMLPageMaker_ReleaseStrings(&parts->fPageMaker);
    TPageStyleSheets_BindDepot(&parts->fSheets, nullptr);
    if (parts->fState & kBrowserPage_CSSUp) {
        parts->fDepot.fElementStyle.fStyleOwner = nullptr;
        TCSSParser_BindDictionary(&parts->fCSS, nullptr);
        TCSSParser_Finalize(&parts->fCSS);
    }
    if (parts->fState & kBrowserPage_DepotUp)
        TPageDepot_Tidy(&parts->fDepot, 0);
    // The depot leaves the user's choice to the pane, which keeps its own.
    if (TFixedString& selected = parts->fDepot.fStyleSelection.fSelected) {
        TFixedString_AddRefCount(selected, -1);
        selected = tova_handle_nil;
    }
    TPageStyleSheets_Finalize(&parts->fSheets);
    TPageScriptContext_Finalize(&parts->fScripts);
    if (parts->fMediaPage)
        TContent_Delete(parts->fMediaPage);
    UnbindPane(pane);
    pane->fParts = nullptr;
    if (keep && !pane->fSpareParts)
        pane->fSpareParts = parts;
    else
        tova_std_memory_free(parts);
}

}  // namespace

namespace {

// The sheets of a made page read again into a reset dictionary, then the
// page restyled where it stands (its scripts do not run again). False when
// the page must be made again instead: a sheet still has to load, a box
// changes its display, or memory ran out. The elements' old matches point
// into the reset dictionary: only the restyle's first pass or a re-make may
// follow the reset.
bool RestyleInPlace(TBrowserPane* pane, TBrowserPageParts* parts)
{
    TPageDepot* depot = &parts->fDepot;
    TPageStyleSelection* selection = &depot->fStyleSelection;
    if (TFixedString& selected = selection->fSelected) {
        TFixedString_AddRefCount(selected, -1);
        selected = tova_handle_nil;
    }
    if (pane->fStyleTitle) {
        TFixedString_AddRefCount(pane->fStyleTitle, 1);
        selection->fSelected = pane->fStyleTitle;
    }
    const uint32_t media = pane->fStyleMedia ? pane->fStyleMedia : kPageMedia;
    parts->fCSSOwner.fMediaTypes = media;
    parts->fCSSOwner.fMediaGroups = CSSMedia_GroupsOfTypes(media);
    selection->fMedia = selection->fEvaluatedMedia = media;
    // Embedded and already fetched sheets are read within a few steps; one that
    // must come from the network is waited for by the page step.
    int32_t step = TPageDepot_ReevaluatePageStyles(depot);
    for (int32_t round = 0; step == 0 && round < 64; ++round)
        step = TPageDepot_StyleStep(depot);
    parts->fState &= ~kBrowserPage_RestyleWaits;
    if (step == 0 || step == TOVA_DEPOT_STYLE_STEP_WAITING) {
        // Meanwhile the page shows its old boxes, matched against what is read so far.
        if (!THTMLPageMaker_MatchAgain(&parts->fPageMaker))
            return false;
        parts->fState |= kBrowserPage_RestyleWaits;
        return true;
    }
    // The sheets read again are all in the restyle: none is left for the page maker to restyle with.
    if (step == 1 && THTMLPageMaker_RestyleInPlace(&parts->fPageMaker) == 0) {
        depot->fStyleFlag &= ~uint32_t(TOVA_DEPOT_STYLE_RESTYLE);
        return true;
    }
    // The re-make may not happen (its content can be gone): no element keeps a
    // handle into the reset dictionary meanwhile.
    (void)THTMLPageMaker_MatchAgain(&parts->fPageMaker);
    return false;
}

// The waiting restyle once the sheets are read (or memory ran out): false when
// the page was made again instead, which gives back `parts`.
bool FinishWaitingRestyle(TBrowserPane* pane, TBrowserPageParts* parts, int32_t step)
{
    parts->fState &= ~kBrowserPage_RestyleWaits;
    if (step == 1 && THTMLPageMaker_RestyleInPlace(&parts->fPageMaker) == 0)
        return true;
    (void)THTMLPageMaker_MatchAgain(&parts->fPageMaker);
    return !RemadeForSheets(pane, &parts->fDepot);
}

// A page the sheets cannot restyle in place is made again; true when that
// ended its parts. A content still arriving cannot be made again yet: its
// sheets stay changed, so a later step (the content's arrival wakes the
// browser) tries again rather than leaving the old boxes for good.
bool RemadeForSheets(TBrowserPane* pane, TPageDepot* depot)
{
    if (TBrowserPane_RemakePage(pane) != 0)
        return true;
    depot->fStyleFlag |= TOVA_DEPOT_STYLE_SHEETS_CHANGED;
    return false;
}

// A new choice restyles the made page in place where it can, else makes it again.
int32_t Restyle(TBrowserPane* pane)
{
    TBrowserPageParts* parts = pane->fParts;
    if (parts && (pane->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE) && (parts->fState & kBrowserPage_CSSUp) &&
        (parts->fState & kBrowserPage_EditorUp) && RestyleInPlace(pane, parts))
        return 1;
    const int32_t remade = TBrowserPane_RemakePage(pane);
    return remade < 0 ? -1 : 1;
}

}  // namespace

int32_t TBrowserPane_SelectStyleTitle(TBrowserPane* pane, const char* title, int32_t length)
{
    const TFixedString chosen = title && length > 0 ? FixedString_NewSS(title, length) : TFixedString{};
    if (title && length > 0 && !chosen)
        return -1;
    // Fixed strings are shared: one text, one handle.
    const bool same = chosen.fId == pane->fStyleTitle.fId;
    if (same) {
        if (chosen)
            TFixedString_AddRefCount(chosen, -1);
        return 0;
    }
    if (pane->fStyleTitle)
        TFixedString_AddRefCount(pane->fStyleTitle, -1);
    pane->fStyleTitle = chosen;
    return Restyle(pane);
}

int32_t TBrowserPane_SetStyleMedia(TBrowserPane* pane, uint32_t media)
{
    if (media == pane->fStyleMedia)
        return 0;
    pane->fStyleMedia = media;
    return Restyle(pane);
}

namespace {

TBrowser* SetMakerFlag(TBrowser* browser, uint32_t bit, bool on)
{
    if (browser && browser->fPageClasses) {
        uint32_t& flag = browser->fPageClasses->fPageMaker.fMakerFlag;
        flag = on ? (flag | bit) : (flag & ~bit);
    }
    return browser;
}

}  // namespace

void TBrowser_UseOlderStyles(TBrowser* browser, tova_bool values, tova_bool pixel_defaults, tova_bool page_area)
{
    TBrowserPageClasses* classes = browser->fPageClasses;
    if (!classes) return;
    if (values) classes->fCSSClass.fClassFlags |= TOVA_CSS_CLASS_OLDER_VALUES;
    if (pixel_defaults) classes->fPageMaker.fMakerFlag |= TOVA_HTMLPMAKER_PIXEL_DEFAULTS;
    if (page_area) classes->fLayoutClass.fFlags |= TOVA_LAYOUTCLASS_PAGE_AREA;
}

TBrowser* TBrowser_HTMLEnableBGSound(TBrowser* browser) { return SetMakerFlag(browser, TOVA_HTMLPMAKER_BGSOUND, true); }
TBrowser* TBrowser_HTMLDisableBGSound(TBrowser* browser) { return SetMakerFlag(browser, TOVA_HTMLPMAKER_BGSOUND, false); }

TBrowser* TBrowser_HTMLEnableWapAccesskey(TBrowser* browser)
{
    return SetMakerFlag(browser, TOVA_HTMLPMAKER_WAP_ACCESSKEY, true);
}

TBrowser* TBrowser_HTMLDisableWapAccesskey(TBrowser* browser)
{
    return SetMakerFlag(browser, TOVA_HTMLPMAKER_WAP_ACCESSKEY, false);
}

TContent* TBrowser_PaneGetBGSoundContent(TBrowser* browser, TBrowserPane* pane, tova_pix element)
{
    TBrowserPageParts* parts = browser && pane ? TBrowserPane_PageParts(pane) : nullptr;
    TNetDoc* doc = parts ? parts->fNetDocs.fCurrent : nullptr;
    if (doc == nullptr || element == tova_pix_nil ||
        TPageOutline_HTMLToken(&doc->fOutline, element) != TOVA_HTML_TAG_BGSOUND)
        return nullptr;
    const tova_pix inclusion =
        tova_pix(THTMLPageMaker_ElementWord(&parts->fPageMaker, element, TOVA_HTML_WORD(uSoundElement.fInclusion)));
    return inclusion ? TPageDepot_InclusionContent(&parts->fDepot, inclusion) : nullptr;
}

namespace {

// The network document the checked content is read by (the newest when the
// notice names no content). A content no document reads any more went with
// its page: its answer must not let another page show.
TNetDoc* CheckedNetDoc(TBrowserPageParts* parts, const TContent* content)
{
    if (!content)
        return parts->fNetDocs.fCurrent;
    for (TNetDoc* doc = &parts->fNetDocs.fFirst; doc; doc = doc->fNext) {
        if (doc->fContent == content)
            return doc;
    }
    return nullptr;
}

}  // namespace

void TBrowserPane_AnswerDocumentVirus(TBrowserPane* pane, const TContent* content, int32_t answer)
{
    TBrowserPageParts* parts = pane ? pane->fParts : nullptr;
    if (TNetDoc* doc = parts ? CheckedNetDoc(parts, content) : nullptr) {
        TNetDoc_NotifyVirusCheckResult(doc, answer);
        doc->fVirusCheckFlag &= ~uint32_t(TOVA_NETDOC_VIRUS_WAIT_ANSWER);
    }
}

// ---- Built-in images and native pixel types -------------------------------------------------

TWWWImage TBrowser_DecodeWholeImage(TBrowser* browser, int32_t decoderId, const void* data, int32_t length)
{
    if (!browser || !data || length <= 0)
        return tova_handle_nil;
    TPageDepotClass* depots = TBrowser_PageDepotClass(browser);
    const TPageDepotDecoderEntry* entry = depots ? ImageDecoderTable_Find(depots, decoderId) : nullptr;
    if (!entry || !entry->fDecoderClass)
        return tova_handle_nil;
    TImageDecoder decoder = ImageDecoder_New(entry->fDecoderClass);
    TWWWImage image = decoder ? WWWImage_New(&depots->fImageModule) : tova_handle_nil;
    if (image) {
        // A call takes at most one frame, or one window of the data, so a
        // picture of many needs as many calls. With the whole picture given, a
        // decoder that waits for more never ends, and one that goes on far past
        // a call per byte is stuck.
        const int64_t most_calls = 8 * int64_t{length} + 20000;
        int32_t answer = TOVA_POLL_CONTINUE;
        for (int64_t call = 0; call < most_calls && !(answer & (TOVA_POLL_DONE | TOVA_POLL_ERROR | TOVA_POLL_WAIT));
             ++call)
            answer = TImageDecoder_Progress(decoder, image, static_cast<const uint8_t*>(data), length, length, -1, -1);
        if (!(answer & TOVA_POLL_DONE) || (answer & TOVA_POLL_ERROR)) {
            TWWWImage_Delete(image);
            image = tova_handle_nil;
        }
    }
    TImageDecoder_Delete(decoder);
    return image;
}

TWWWImage TBrowser_DecodeImage(TBrowser* browser, int32_t decoderId, const void* data, int32_t length)
{
    TWWWImage image = TBrowser_DecodeWholeImage(browser, decoderId, data, length);
    if (image && !TWWWImage_Optimize(image)) {
        TWWWImage_Delete(image);
        image = tova_handle_nil;
    }
    return image;
}

int32_t TBrowser_SetImage(TBrowser* browser, int32_t slot, int32_t decoderId, const void* data, int32_t length)
{
    if (!browser || slot < 0 || slot > 2)
        return 0;
    // A picture that does not decode leaves the slot its image.
    const TWWWImage image = TBrowser_DecodeImage(browser, decoderId, data, length);
    if (!image)
        return 0;
    TPageDepotClass* depots = TBrowser_PageDepotClass(browser);
    if (depots->fSpecialImages[slot])
        TWWWImage_Delete(depots->fSpecialImages[slot]);
    depots->fSpecialImages[slot] = image;
    return 1;
}

void TBrowser_SetNativePixelMapTypes(TBrowser* browser, int32_t rgb32Native, int32_t argb32Native)
{
    if (!browser)
        return;
    TBrowser_SetNativePixelMapType(browser, TOVA_WWWPIXMAP_RGB32, rgb32Native);
    TBrowser_SetNativePixelMapType(browser, TOVA_WWWPIXMAP_ARGB32, argb32Native);
    // A 16-bit display takes JPEG pictures straight in its own type.
    if (rgb32Native != TOVA_WWWPIXMAP_RGB16 && rgb32Native != TOVA_WWWPIXMAP_ARGB16)
        return;
    if (TPageDepotClass* depots = TBrowser_PageDepotClass(browser))
        WWWImage_SetNativePixelMapType(&depots->fImageModule, rgb32Native, rgb32Native);
    if (TBrowserPageClasses* classes = browser->fPageClasses)
        classes->fJPEG.fPixelType = rgb32Native;
}

// ---- Elements of a pane's page ----------------------------------------------------------------

namespace {

// The document element a caller names: an element itself (kind 1), or a
// focus target of the pane's page (kind 0) mapped to its element.
tova_pix ElementOf(TBrowserPane* pane, uintptr_t elementOrTarget, int32_t kind)
{
    if (!pane || !elementOrTarget)
        return tova_pix_nil;
    if (kind == 1)
        return tova_pix(elementOrTarget);
    if (kind != 0)
        return tova_pix_nil;
    return TPageDepot_FocusTargetElement(pane, reinterpret_cast<const TPageFocusTarget*>(elementOrTarget));
}

}  // namespace

int32_t TBrowser_PaneElementContentToStringX(TBrowser* browser, TBrowserPane* pane, uintptr_t elementOrTarget,
                                             TString* out, int32_t kind)
{
    (void)browser;
    const tova_pix element = out ? ElementOf(pane, elementOrTarget, kind) : tova_pix_nil;
    return element ? TBrowserPane_ElementText(pane, element, out) : 0;
}

int32_t TBrowser_PaneElementAttrValToStringX(TBrowser* browser, TBrowserPane* pane, uintptr_t elementOrTarget,
                                             const char* name, int32_t length, int32_t charset, TString* out,
                                             int32_t kind)
{
    (void)browser;
    if (!out)
        return 0;
    *out = tova_vhandle_nil;
    const tova_pix element = name && length > 0 ? ElementOf(pane, elementOrTarget, kind) : tova_pix_nil;
    return element ? TBrowserPane_ElementAttrValue(pane, element, name, length, -1, charset, out) : 0;
}

tova_pix TBrowser_PaneGetElementByID(TBrowser* browser, TBrowserPane* pane, const char* text, int32_t length,
                                     TString* outName)
{
    (void)browser;
    return pane && text && length > 0 ? TBrowserPane_GetElementById(pane, text, length, outName) : tova_pix_nil;
}

TOutlineNodeList* TBrowser_PaneGetElementsByTagName(TBrowser* browser, TBrowserPane* pane, const char* text,
                                                    int32_t length)
{
    (void)browser;
    return pane && text && length > 0 ? TBrowserPane_GetElementsByTagName(pane, text, length) : nullptr;
}
