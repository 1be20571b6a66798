// The operator package's set-up: it attaches the package to the browser
// core once, right after the browser object exists, and takes it off again
// before the browser is destroyed. Everything else the package does happens
// when the core calls a procedure the set-up attached.
#pragma once

#include "tova/libtova/tova_base.h"

#include "package/brek2/package/tova_brek2_network.h"
#include "tova/libtova/reader/tova_tokenizer_ptext.h"
#include "tova/libwww/layout/tova_pmaker_html.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace tova2 {

struct TBrowser;
struct TBrowserMain;
struct TBrowserPane;
struct TContent;

// The package's members of the browser object (its fBrek2).
struct TBrowserBrek2 {
    TBrek2ProxyDate fProxyDate;
    // The browser's schema registry with the operator's dialects; the core
    // keeps none of its own yet.
    TXXMLSchema fSchemaRegistry;
    TWebAddressRecogniser fWebRecogniser;
    TPhoneNumberRecogniser fPhoneRecogniser;
    TMailAddressRecogniser fMailRecogniser;
    int32_t fPageSaveWords[2];
    int32_t fTextLinkLimit;       // the plain-text parser class's link limit
    tova_bool fAllowVideoLinks;   // the link check takes "tel-av:" beside "tel:"
    // The BREK05-1st handsets' package: their object, mail-image, size and
    // authentication hooks, phone-number count and mailto decoding.
    tova_bool fOlderRules;
    // The page of the older handsets' last page-size notice: its pane and content.
    const TBrowserPane* fSizeWarnedPane;
    const TContent* fSizeWarnedContent;
};

// The block of page-maker options a caller may hand the set-up: the HTML
// page maker class's layout words.
struct TBrek2PageMakerOptions {
    int32_t fLayoutValues[TOVA_PAGEMAKER_LAYOUT_VALUES];
};

inline constexpr int32_t TOVA_BREK2_GIF_DEFAULT_DELAY = 500;
inline constexpr int32_t TOVA_BREK2_TEXT_LINK_LIMIT = 500;
inline constexpr int32_t TOVA_BREK2_TEXT_LINK_UNLIMITED = 0x7fffffff;
inline constexpr int32_t TOVA_BREK2_LIMIT_SMALL = 102400;
inline constexpr int32_t TOVA_BREK2_LIMIT_MOVIE = 512000;
inline constexpr int32_t TOVA_BREK2_LIMIT_SOUND = 20480;
// The built-in image the package gives the browser: a question mark.
inline constexpr int32_t TOVA_BREK2_QUESTION_IMAGE = 2;
extern const uint8_t kBrek2QuestionGIF[];
extern const int32_t kBrek2QuestionGIFLength;
// The operator's default style sheet, one rule a line.
extern const char kBrek2DefaultStyleSheet[];

// The host's one call after the browser is made: the attachments, then the
// secure-connection profile on the browser's SSL class with the proxy's date
// as its clock. 1, or 0 when a required step failed (the browser is then
// unusable; what was attached stays until TBrowser_BREK2_Finalize).
tova_bool TBrowser_BREK2_Setup(TBrowser* browser, const TBrek2PageMakerOptions* options);
// The attachment steps in their order; 1, or 0 at the first required step
// that fails.
tova_bool TBrowser_BREK2_Initialize(TBrowser* browser, const TBrek2PageMakerOptions* options);
// Takes off what the set-up made; the browser may then be destroyed.
void TBrowser_BREK2_Finalize(TBrowser* browser);
// Whether the link check takes "tel-av:" links beside "tel:" links.
void TBrowser_BREK2_SetLinkCheckMode(TBrowser* browser, tova_bool allow_video);
// The host's choice of the older handsets' package rules (off: the newest's),
// made before the set-up so that it attaches by them; 0 when the package's
// record could not be made.
tova_bool TBrowser_BREK2_SetOlderRules(TBrowser* browser, tova_bool older);
// The plain-text parser's link limit, when `limit` >= 0.
void TBrowser_BREK2_SetTextLinkLimit(TBrowser* browser, int32_t limit);
// The host's teardown of the main loop.
void TBrowser_BREK2_FinalizeMain(TBrowserMain* main);

}  // namespace tova2
