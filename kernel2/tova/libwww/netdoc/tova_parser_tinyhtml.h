// The compact-mode HTML parser and the browsing modes.
//
// In the compact browsing modes (1 to 3) a page is read by the HTML parser
// with a smaller vocabulary: tags outside it are left out (their content
// stays), table rows become blocks and cells spans, and in modes 1 and 2
// images become short texts and image buttons submit buttons. In mode 2 a
// second tokenizer reads the same content ahead of the parser and starts
// loading the page's images, style sheets and scripts early; when they all
// turn out unavailable the window asks the host whether to show its panes in
// another mode. The mode-selecting class picks the full or the compact class
// by the pane's mode.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libwww/netdoc/tova_parser_html.h"

namespace tova2 {

struct TBrowser;
struct TBrowserPane;
struct TBrowserWindow;
struct TPageDepot;

// ---- The "TinyHTML" dictionary ---------------------------------------------------------
extern const TXXMLLanguage cTova_LangTinyHTML;  // "TinyHTML"
const TToken* TinyHTMLDictionary_ElementLookup(const char* text, int32_t length);
const TToken* TinyHTMLDictionary_AttrLookup(void* user, int32_t element, const char* text, int32_t length);
void TinyHTMLDictionary_Initialize(TXXMLSchemaEntry* dictionary);

// ---- Sub-resource scanner --------------------------------------------------------------
enum : int32_t {
    TOVA_SUBRES_KIND_BASE = 0x01,
    TOVA_SUBRES_KIND_IMG = 0x02,
    TOVA_SUBRES_KIND_INPUT = 0x04,
    TOVA_SUBRES_KIND_LINK = 0x08,
    TOVA_SUBRES_KIND_OBJECT = 0x10,
    TOVA_SUBRES_KIND_SCRIPT = 0x20,
    TOVA_SUBRES_KIND_ALL = 0x3F,
};
// What the scanner found, as its procedure is told.
enum : int32_t {
    TOVA_SUBRES_IMAGE = 0,
    TOVA_SUBRES_STYLESHEET = 1,
    TOVA_SUBRES_SCRIPT = 2,
};
enum : int32_t {
    TOVA_SUBRES_DONE_FINISHED = 0x1,
    TOVA_SUBRES_DONE_FAILED = 0x2,
};

struct TSubResourceScanner;
// 0, 3 out of memory (stops the scan), 4 another failure (stops it too).
using TSubResourceTokenProc = int32_t (*)(TSubResourceScanner* scanner, const TXXMLToken* token);
// TOVA_E_OK, TOVA_E_NOMEM or another failure.
using TSubResourceProc = int32_t (*)(TSubResourceScanner* scanner, TFixedString url, const TElementInfo* element,
                                     int32_t attribute, int32_t kind);

struct TSubResourceScanClass {
    int32_t fKinds;
    const TXXMLRecogniserClass* fTokenizerClass;  // the HTML parser class's
    TSubResourceTokenProc fTokenProc;
    TSubResourceTokenProc fElementHook;  // replaces the per-element dispatch when set
};

struct TSubResourceScanner {
    int32_t fDone;
    const TSubResourceScanClass* fScanClass;
    int32_t fKinds;      // still wanted
    int32_t fTimeSlice;  // ms one step may read, 0 or less no limit
    TBrowserPane* fPane;
    int32_t fCharSet;
    int32_t fReadOffset;  // bytes of the document's content read
    TXXMLTokenizer fTokenizer;
    tova_bool fBound;
    TFixedString fBaseURL;  // at first the content's URL
    TContent* fContent;
    TSubResourceProc fProc;
    void* fUserData;
};

tova_bool TSubResourceScanner_Setup(TSubResourceScanner* self, const TSubResourceScanClass* scan_class,
                                    TTextHTMLParser* parser, TBrowserPane* pane, TSubResourceProc proc,
                                    void* user_data);
// Reads what arrived of the content: 0 more to come, 1 finished, 3 failed.
int32_t TSubResourceScanner_Step(TSubResourceScanner* self);
void TSubResourceScanner_Tidy(TSubResourceScanner* self);
// The scan settings' token procedure: start tags of the wanted kinds.
int32_t TSubResourceScanner_Token(TSubResourceScanner* self, const TXXMLToken* token);

// ---- Compact parser --------------------------------------------------------------------
struct TTinyHTMLParserClass {
    TTextHTMLParserClass fBase;
    int32_t fAltMax;       // bytes of an image's alt text kept
    int32_t fFileNameMax;  // bytes of an image's file name kept
    TSubResourceScanClass fScanClass;
};

struct TTinyHTMLParser {
    TTextHTMLParser fBase;
    TBrowserPane* fPane;
    TSubResourceScanner fScanner;
    tova_bool fParsed;  // the HTML parser has finished; the scanner may not have
};

void TinyHTMLParser_Initialize(TTinyHTMLParserClass* cls);
void TinyHTMLParser_Finalize(TTinyHTMLParserClass* cls);

// The dictionary procedure: the registry's "TinyHTML" entry.
const TXXMLSchemaEntry* TTinyHTMLParser_Dictionary(TXXMLSchema* registry);
// The pane is the page depot's of the document.
tova_bool TTinyHTMLParser_Begin(TTextHTMLParser* parser, const TTextHTMLParserClass* cls, TNetworkDocument* doc,
                                TContent* content, tova_bool restart);
// As TTextHTMLParser_Continue; a finished parse stays "more" while the scanner works.
int32_t TTinyHTMLParser_Continue(TTinyHTMLParser* self, const char* data, int32_t* io_length, tova_bool end);
int32_t TTinyHTMLParser_Resume(TTextHTMLParser* parser);
void TTinyHTMLParser_Finish(TTextHTMLParser* parser);
void TTinyHTMLParser_Reset(TTextHTMLParser* parser);
// The element-start hook: 0 done or ignored, 3 out of memory, 4 no compact mode.
int32_t TTinyHTMLParser_ElementStart(TTinyHTMLParser* self, const TXXMLToken* in_token);
int32_t TTinyHTMLParser_ElementEnd(TTinyHTMLParser* self, const TXXMLToken* in_token);
void TTinyHTMLParser_StartTagAttributes(TTextHTMLParser* parser, const TElementInfo* info, TAttrCollector* attrs);
tova_pix TTinyHTMLParser_WriterPix(const TTinyHTMLParser* self);
// The text an image stands as in modes 1 and 2 (at most 2 * limit + 8 bytes
// in `out`): its length.
int32_t TTinyHTMLParser_ImageText(const char* alt, int32_t alt_length, const char* src, int32_t src_length,
                                  tova_bool in_link, int32_t limit, int32_t charset, char* out);

// ---- Browsing modes --------------------------------------------------------------------
struct TBrowsingModeParserClass;
using TSelectBrowsingModeProc = int32_t (*)(TBrowserPane* pane);
using TCheckChangeBrowsingModeProc = tova_bool (*)(TPageDepot* depot);

struct TBrowsingModeParserClass {
    TTextHTMLParserClass fBase;  // only its initialise procedure is its own
    const TTextHTMLParserClass* fFullParserClass;
    const TTextHTMLParserClass* fCompactParserClass;
    TSelectBrowsingModeProc fSelectBrowsingModeProc;
    TCheckChangeBrowsingModeProc fCheckChangeBrowsingModeProc;
};

void BrowsingModeParser_Initialize(TBrowsingModeParserClass* cls, const TTextHTMLParserClass* full_class,
                                   const TTextHTMLParserClass* compact_class);
// The initialise procedure: the full or the compact class by the pane's mode.
tova_bool TBrowsingModeParser_Begin(TTextHTMLParser* parser, const TTextHTMLParserClass* cls,
                                    TNetworkDocument* doc, TContent* content, tova_bool restart);

void TBrowser_SetBrowsingMode(TBrowser* self, int32_t mode);
void TBrowser_WindowSetBrowsingMode(TBrowser* self, TBrowserWindow* in_window, int32_t mode);
void TBrowser_WindowChangeBrowsingMode(TBrowser* self, TBrowserWindow* in_window, int32_t mode);
void TBrowserPane_SelectBrowsingMode(TBrowserPane* pane);
void TBrowserPane_CheckChangeBrowsingMode(TPageDepot* depot);
void TBrowserWindow_QueryBrowsingMode(TBrowserWindow* self);
void TBrowserWindow_ApplyBrowsingMode(TBrowserWindow* self);
// The two procedures the browser sets its class up with.
int32_t TBrowserPane_BrowsingModeFor(TBrowserPane* pane);
tova_bool TPageDepot_BrowsingModeUnavailable(TPageDepot* depot);

}  // namespace tova2
