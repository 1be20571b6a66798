// Operator package brek2: the older handsets' form of the operator package,
// set up over the package's own and differing from it in its dialect, its
// style subset, its page limits and a few hooks.
//
// The set-up is the package's set-up and then these differences; a browser
// of the newest handsets never sees them.
#pragma once

#include <cstdint>

#include "package/brek/charref/tova_brek2_charref.h"
#include "package/brek/tova_browser_brek.h"
#include "tova/libwww/css/tova_style.h"

struct TCDataFormatter;
struct TCSSDict;
struct TPageOutline;

// The package's set-up with the brek2 differences: the parser's numeric
// references, the style subset on the page depot's style sheets and the
// content size limits. 1, or 0 as the package's own set-up answers.
int32_t TBrowser_BREK2_Initialize(TBrowser* browser);

// ---- Dialect ------------------------------------------------------------------------------------

// The brek2 dialect has every attribute of the package's but the last, "nxb".
inline constexpr int32_t kBrek2Attr_Count = kBrekAttr_Count - 1;

// ---- Numeric character references ----------------------------------------------------------------

// The parser's reference procedure: a decimal reference above 255 in a
// Shift_JIS document is that Shift_JIS code, high byte first; in any other
// set it is U+3000 in that set. Every other reference is written as the
// formatter writes it. Bytes written (counted with a nil output), -1 when the
// reference is unknown.
int32_t TBrowser_BREK2_NumericCharRef(TCDataFormatter* formatter, char* out, const char* name, int32_t length,
                                      tova_bool terminated, int32_t charset, uint32_t flags);

// ---- Animation objects --------------------------------------------------------------------------

// Whether an animation object's "height" value must become "300%" on a
// display `displayHeight` pixels high: a value that begins with a digit is
// taken as pixels, or as a percentage of the display with "%", and more than
// three display heights is too high.
inline constexpr char kBrek2_HeightLimitValue[] = "300%";
tova_bool TBrowser_BREK2_ObjectHeightTooLarge(const char* value, int32_t length, int32_t displayHeight);
// The parser's attribute step for an animation object (an "object" of the
// animation type): a "height" too large for the display of its pane's window
// becomes "300%". False only to refuse the tag, which it never does.
tova_bool TBrowser_BREK2_HoldObjectHeight(TTextHTMLParser* parser, const THTMLElementInfo* element, TMarkupTag* tag);
// The display height of the pane's window: the root pane's view, 0 none.
int32_t TBrowser_BREK2_DisplayHeight(const TBrowserPane* pane);
// The page-start procedure of the page maker's operator mode: the page's
// animation count starts again at 0. 1, or 0 without memory for the record.
int32_t TBrowser_BREK2_ResetObjectCount(TBrowser* browser, TBrowserPane* pane);

// The animation content check before a content reaches the player: 1 when
// it may go on; 0 when its request ended with -593 (two bytes or fewer, or
// no "FWS"/"CWS" start) or -594 (a fourth byte outside 1 to 8).
inline constexpr int32_t kBrek2_E_AnimationData = -593;
int32_t TBrowser_BREK2_CheckAnimationContent(TContent* content);

// The content size check as a content arrives: a PDF whose announced size
// is over 2,097,152 bytes, a movie longer than the package's limit for
// movies or an operator content of type 10012 longer than 102,400 bytes is
// aborted, its request ending with -600. 1 when it may go on, 0 when aborted.
inline constexpr int32_t kBrek2_E_ContentTooLarge = -600;
int32_t TBrowser_BREK2_CheckContentSize(TContent* content);

// ---- Style subset -------------------------------------------------------------------------------

// Whether a declaration for an element of that name remains under the
// subset: the element must have an entry, the property must be in it and the
// value must be one the entry allows (`fromAttribute`: a presentational
// attribute's declaration, whose value is not checked).
tova_bool TBrowser_BREK2_AcceptDeclaration(const char* element, int32_t length, int32_t property,
                                           const TStyleTuple* value, tova_bool fromAttribute);
// The depot's rule filter with the subset over it: author and style-attribute
// declarations pass only as TBrowser_BREK2_AcceptDeclaration says.
tova_bool TBrowser_BREK2_FilterDeclaration(TCSSDict* dict, tova_pix decl, uint32_t state_mask, TPageOutline* tree,
                                           tova_pix item);

// Whether a colour attribute's value is a colour: after trimming, a known
// colour name or "#" and exactly six hexadecimal digits.
tova_bool TBrowser_BREK2_IsColorValue(const char* value, int32_t length);

// ---- Content size limits ------------------------------------------------------------------------

// The limit in bytes the package sets for a content type, -1 for a type it
// sets none for.
int32_t TBrowser_BREK2_ContentSizeLimit(int32_t mime);
// Sets every limit of the package's list on the browser; false when one
// could not be kept.
tova_bool TBrowser_BREK2_SetContentSizeLimits(TBrowser* browser);

// ---- Image data ---------------------------------------------------------------------------------

// Whether an operator content counts as done: a GIF, JPEG or operator
// picture (types 14, 15, 10010) once its announced length has come or its
// bytes are a GIF or JPEG whose own structure is whole; a movie (45) once
// done and not empty; another picture type when the picture test alone holds.
tova_bool TBrowser_BREK2_ImageDataDone(TContent* content);

// ---- PDF viewer ---------------------------------------------------------------------------------

// The plug-in status code of a PDF viewer event: class 1 codes 17, 18, 19
// and others give 32 to 35; class 0 codes 1 to 13 give 36 to 48, 14 to 16
// give 49, others 50; -1 for another class (ignored).
int32_t TPDFViewer_BREK2_EventStatus(int32_t eventClass, int32_t code);
// The viewer's event handed to its status report as that status code;
// events of another class are ignored.
struct TPDFUtil;
void TPDFViewer_BREK2_Event(TPDFUtil* viewer, int32_t eventClass, int32_t code);
// The page that embeds a PDF document in a window: one object filling it.
inline constexpr char kBrek2_PDFPage[] = "<body scroll=no marginwidth=0 marginheight=0>"
                                         "<object width=100% height=100% type='application/pdf'></object>";
inline constexpr int32_t kBrek2_PDFPageType = TOVA_MIMEID_TEXT_HTML;
inline constexpr uint32_t kBrek2_PDFPageFlags = 8192;

// ---- Multi-content ------------------------------------------------------------------------------

// Whether the brek2 multi-content takes a content of that kind and sub-kind:
// kind 2, and kind 3 with sub-kind 1; 0 when it does, -8 otherwise.
int32_t TMultiContentBREK2_Accept(int32_t kind, int32_t subKind);
