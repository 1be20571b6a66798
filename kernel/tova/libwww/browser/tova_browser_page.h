// Browser pane: the page machinery of a pane and the classes the panes of one
// browser share.
//
// A started pane parses its content through a network document (HTML parser
// into the document tree), makes the page from the tree with the HTML page
// maker, keeps the page's run-time records in its page depot and lays the
// page out in its page layout. The records live in one block of the tank per
// pane, made when the pane starts and given back when its page goes; the
// classes live in one block of the browser, made at creation.
#pragma once

#include "tova/libtova/reader/tova_wbxmltokenizer.h"
#include "tova/libtova/reader/tova_xxmltokenizer.h"
#include "tova/libwww/depot/tova_depot_netdoc.h"
#include "tova/libxml/sax/tova_sax.h"
#include "tova/libxml/sax/tova_wbxml.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_depot_style.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libcodec/tova_decoder_gif.h"
#include "tova/libcodec/tova_decoder_ijgjpeg.h"
#include "tova/libwww/netdoc/tova_html_parser.h"
#include "tova/libwww/layout/tova_metapmaker.h"
#include "tova/libwww/layout/tova_viewerpmaker.h"
#include "tova/libwww/netdoc/tova_feed_parser.h"
#include "tova/libwww/browser/tova_browser_modes.h"
#include "tova/libwww/netdoc/tova_feed_transformer.h"
#include "tova/libwww/netdoc/tova_plaintext.h"
#include "tova/libwww/netdoc/tova_sniffer.h"
#include "tova/libwww/netdoc/tova_viewerparser.h"

// A feed document's binding: it starts the document that transforms the feed.
struct TFeedBinding {
    TPageMakerKind fKind;
    const TContentHandler* fTransformer;
};
static_assert(offsetof(TFeedBinding, fKind) == 0);

// The content module's sniffer: what names no type of its own is settled
// by the same rules (and the operator's procedures) as the pages' contents.
struct TBrowserTypeSniffer {
    TContentSnifferHook fHook;  // first: the content module hands this back
    const TContentSnifferConfig* fConfig;
};

struct TBrowserPageClasses {
    TxxMLSchema fSchema;
    TOutlineEnv fOutlineEnv;
    TContentSnifferConfig fSniffer;
    TBrowserTypeSniffer fTypeSniffer;
    TCDataFormatterClass fFormatter;
    TXXMLTokenizerClass fTokenizer;
    THTMLParserClass fHTMLParser;
    int32_t fTimeSlice;      // ms of parsing per slice, negative: no limit
    uint32_t fFrameOptions;  // how frameset documents are shown
    THTMLPageMakerClass fPageMaker;
    TPageMakerKind fKind;
    TContentHandler fHTMLHandler;
    // Builds with browsing modes parse HTML pages through the mode-selecting
    // class, which starts the HTML parser or the compact one in its place.
    tova_bool fBrowsingModes;
    THTMLParserClass fCompactParser;
    TBrowsingModeParserClass fModeParser;
    TContentHandler fModeHandler;
    // Plain texts: a preformatted page whose addresses and numbers are links.
    TPlainTextParserClass fPlainTextParser;
    TURLRecognizerClass fURLRecognizer;
    TPhoneRecognizerClass fPhoneRecognizer;
    TMailRecognizerClass fMailRecognizer;
    TContentHandler fPlainTextHandler;
    // Feeds: parsed by a feed parser into a first document, whose binding
    // starts a second one that a transformer makes a meta document of, laid
    // out by the meta page maker.
    TFeedParserClass fFeedParsers[3];  // RDF, RSS, Atom
    TFeedTransformerClass fRSSTransformer;
    TFeedTransformerClass fAtomTransformer;
    TMetaPageMakerClass fMetaPageMaker;
    TPageMakerKind fMetaKind;
    TContentHandler fRSSTransformHandler;
    TContentHandler fAtomTransformHandler;
    TFeedBinding fRSSBinding;  // RDF and RSS
    TFeedBinding fAtomBinding;
    TContentHandler fFeedHandlers[3];
    // Viewer contents: each text item parsed by the parser of its type into
    // one page, a container per item.
    TViewerContentParserClass fViewerParser;
    THTMLPageMakerClass fViewerPageMaker;
    TPageMakerKind fViewerKind;
    TContentHandler fViewerHandler;
    // The SAX readers clients of the browser parse XML with: the text reader,
    // and the WAP Binary XML reader over its tokenizer, whose resolver the
    // client brings (no document of the engine's own uses either).
    TXXMLTokenizerClass fXMLTokenizer;
    TXMLReaderClass fTextXMLReader;
    TTokenizerClass fWBXMLTokenizer;
    TXMLReaderClass fBinaryXMLReader;
    // The documents scripts read that belong to no pane (a request's
    // response, a parsed text): XML of no language, made into no page.
    TXMLContentParserClass fDetachedParser;
    TContentHandler fDetachedHandler;
    TNetDocClass fNetDocClass;
    TPageDepotClass fDepotClass;
    TPageEditorClass fEditorClass;
    TPageLayoutClass fLayoutClass;
    TCSSParserClass fCSSClass;  // the class of the parser of each page's sheets
    // Image decoders, registered in the depot class under their MIME ids.
    TGIFDecoderClass fGIF;
    TIJGJPEGDecoderClass fJPEG;
    TImageDecoderClass fPNG;
    TImageDecoderClass fBMP;
};

// Page machinery state bits (TBrowserPageParts::fState).
enum : uint32_t {
    kBrowserPage_DepotUp = 0x1,
    kBrowserPage_EditorUp = 0x2,
    kBrowserPage_NetDocStarted = 0x4,
    kBrowserPage_LayoutDone = 0x8,
    kBrowserPage_CSSUp = 0x10,
    // A restyle in place waits for a chosen sheet still to arrive: the page
    // step finishes it once the page's sheets are read.
    kBrowserPage_RestyleWaits = 0x20,
    // The page was made only in part (its parse or its making ran out of
    // memory): what was laid out is closed and the host has heard so.
    kBrowserPage_Cut = 0x40,
};

struct TBrowserPageParts {
    TNetDocChain fNetDocs;
    THTMLPageMaker fPageMaker;
    TPageDepot fDepot;
    TPageLayout fLayout;
    // The layout's scroll bars as the pane's display hears of them.
    TPageLayoutDisplay fLayoutDisplay;
    TPageScriptContext fScripts;
    TPageStyleSheets fSheets;
    THTMLStyleOps fStyleOps;
    TPageEditorTextSource fTextSource;
    // The parser of the page's sheets: it reads them into the depot's style
    // dictionary and matches the page's elements against it.
    TCSSParserOwner fCSSOwner;
    TCSSParser fCSS;
    // The page made for a content that is one image (a media document), owned; nil otherwise.
    TContent* fMediaPage;
    uint32_t fState;
};

// Builds the shared classes at browser creation; false without memory.
tova_bool TBrowser_InitPageClasses(TBrowser* browser);
void TBrowser_FinalizePageClasses(TBrowser* browser);
// The depot class every page of the browser is made with (none before creation).
TPageDepotClass* TBrowser_PageDepotClass(TBrowser* browser);
TPageEditorClass* TBrowser_PageEditorClass(TBrowser* browser);
// How frameset documents are shown (TOVA_BROWSER_FRAMES_*): the parser
// flattens by them, and with frames as inline frames every pane lays its
// framesets out as tables of inline frames (its frames-inline mode), from
// the pane's next page on. 0 before the page classes are made.
void TBrowser_SetFrameOptions(TBrowser* browser, uint32_t options);
// HTML pages are parsed by the browsing mode of their pane from now on.
void TBrowser_UseBrowsingModes(TBrowser* browser);
// XML documents and feeds are read by the BREK08-2nd handsets' rules from
// now on: names their languages do not know go, texts stay apart, the
// predefined references are read in any case.
void TBrowser_UseOlderXMLRules(TBrowser* browser);
uint32_t TBrowser_FrameOptions(const TBrowser* browser);
// Decodes a whole picture with the decoder registered under the id into the
// depot's built-in image slot 0, 1 or 2 (the previous image goes); 1, or 0
// when the slot, decoder or picture fails (the slot keeps its image).
int32_t TBrowser_SetImage(TBrowser* browser, int32_t slot, int32_t decoderId, const void* data, int32_t length);
// A whole picture decoded by the decoder of that id and optimised: the image
// is the caller's; nil when it does not decode.
TWWWImage TBrowser_DecodeImage(TBrowser* browser, int32_t decoderId, const void* data, int32_t length);
// The same, its pixel maps left as the decoder made them, for a caller
// that optimises them to a type of its own.
TWWWImage TBrowser_DecodeWholeImage(TBrowser* browser, int32_t decoderId, const void* data, int32_t length);
// The native types of 32-bit pictures with and without transparency; a
// 16-bit type (RGB16 or ARGB16) for the first also stands for itself and
// becomes the JPEG decoder's output type.
void TBrowser_SetNativePixelMapTypes(TBrowser* browser, int32_t rgb32Native, int32_t argb32Native);

// The texts below an element of the pane's page (kind 1), or below the
// element of one of its focus targets (kind 0), in a new string: 1, or 0
// for no such element, no out or no memory.
int32_t TBrowser_PaneElementContentToStringX(TBrowser* browser, TBrowserPane* pane, uintptr_t elementOrTarget,
                                             TString* out, int32_t kind);
// The value of the named attribute of such an element, character references
// decoded, in the charset asked for (-1: the document's own), in a new string
// the caller frees: 1 (an attribute without a value gives no string), or 0
// for no such element or attribute, a name without length, no out or no
// memory.
int32_t TBrowser_PaneElementAttrValToStringX(TBrowser* browser, TBrowserPane* pane, uintptr_t elementOrTarget,
                                             const char* name, int32_t length, int32_t charset, TString* out,
                                             int32_t kind);
// The page's element of an id (with its markup name when asked) and every
// element of a markup name (a list the caller deletes); none without a text.
tova_pix TBrowser_PaneGetElementByID(TBrowser* browser, TBrowserPane* pane, const char* text, int32_t length,
                                     TString* outName);
struct TOutlineNodeList;
TOutlineNodeList* TBrowser_PaneGetElementsByTagName(TBrowser* browser, TBrowserPane* pane, const char* text,
                                                    int32_t length);
// The style-sheet texts every page reads before its own sheets: 1 the default
// sheet, 2 the user sheet. Pages set up afterwards read the new text; false
// (the old text kept) without memory or classes, or for another number.
tova_bool TBrowser_SetStyleSheetText(TBrowser* browser, int32_t which, const char* text, int32_t length);
// The class of the browser's default page maker, which vets the loads of
// panes without a maker of their own (none before creation).
TPageMakerClass* TBrowser_DefaultPageMakerClass(TBrowser* browser);
// What a document of no pane is made with: its class and its XML handler.
TNetDocClass* TBrowser_NetDocClass(TBrowser* browser);
const TContentHandler* TBrowser_DetachedDocumentHandler(TBrowser* browser);
// Background sound (bgsound elements are requested) and access keys from the
// wap-accesskey style, for every page made from then on; they answer the browser.
// The BREK08-2nd handsets' style values, default element styles and visible
// area (TOVA_CSS_CLASS_OLDER_VALUES, TOVA_HTMLPMAKER_PIXEL_DEFAULTS,
// TOVA_LAYOUTCLASS_PAGE_AREA) for the pages made from now on; false leaves one as it is.
void TBrowser_UseOlderStyles(TBrowser* browser, tova_bool values, tova_bool pixel_defaults, tova_bool page_area);
TBrowser* TBrowser_HTMLEnableBGSound(TBrowser* browser);
TBrowser* TBrowser_HTMLDisableBGSound(TBrowser* browser);
TBrowser* TBrowser_HTMLEnableWapAccesskey(TBrowser* browser);
TBrowser* TBrowser_HTMLDisableWapAccesskey(TBrowser* browser);
// What a bgsound element of the pane's page plays: its inclusion's content;
// nil without a pane, for another element or without an inclusion.
TContent* TBrowser_PaneGetBGSoundContent(TBrowser* browser, TBrowserPane* pane, tova_pix element);

// Starts the page machinery on the pane's current content: depot, layout, and
// the network document whose parser starts the page maker; a content that is
// one image the page decodes is shown in a page made for it. 1 started, 0 the
// content is not one the pages are made of (nothing made), -1 a part could not
// be made (nothing is left made then).
int32_t TBrowserPane_StartPage(TBrowserPane* pane);
// Whether the pane's page machinery makes a page of a content of this type
// handed over as this document kind (TOVA_MIMEDOC_*): false where the start
// would make nothing, such as the browser's own kind for a type that is no
// page and no picture or plug-in document.
tova_bool TBrowserPane_BuildsPageOf(TBrowserPane* pane, uintptr_t document, int32_t type);
// One step of the page machinery. `outWait` takes the smallest wait; the
// result has bit 0x1 when the network documents are through, 0x2 when the
// page maker is, 0x4 when the layout is idle.
uint32_t TBrowserPane_StepPage(TBrowserPane* pane, int32_t* outWait);
// Gives back the page machinery of the pane (stopped first).
void TBrowserPane_EndPage(TBrowserPane* pane);
// Stops and resets the page machinery, keeping its record in place for the
// page the pane is next started on (a pane left waiting to be taken up again).
void TBrowserPane_ResetPage(TBrowserPane* pane);
TBrowserPageParts* TBrowserPane_PageParts(const TBrowserPane* pane);
// The user's choice among the page's titled sheets (nil or empty: the page's
// preferred ones) and the media its styles are for (0: the handset's own).
// A change restyles a shown page in place (a sheet still to fetch is waited
// for with the page as it stands), or re-makes it from its complete content
// when a box changes its display: 1 changed, 0 the same choice, -1 out of
// memory. The choice stays with the pane.
int32_t TBrowserPane_SelectStyleTitle(TBrowserPane* pane, const char* title, int32_t length);
int32_t TBrowserPane_SetStyleMedia(TBrowserPane* pane, uint32_t media);
