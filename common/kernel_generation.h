// Kernel generation: which handset generation one kernel build serves.
//
// One record for both code lines: a program or test that links modules of
// both (or a host that describes either line's build) then sees one type,
// not two of one name.
#pragma once

#include <cstdint>

namespace tova2 {
struct TKernelMemoryManager;
}

// A field left 0 (or false) gives the newest build's behaviour; each older
// build's generation.cpp sets the fields of its own differences, and of the
// variants it takes from another build.
struct TKernelGeneration {
    int32_t fVersionId;      // the id GetActiveXVersion returns (161 to 172)
    const char* fName;       // the generation's name, for messages
    const char* fFileTitle;  // the library's file title, as a skin names it
    int32_t fLineBreakTable; // the Shift_JIS line-breaking table of its handsets (0: the standard one)
    uint32_t fScriptFlags;   // flags of the pages' script binding its handsets add (0: none)

    // Page depot image placeholders: how an image not yet decoded is sized
    // and drawn (KERNEL_PLACEHOLDER_*; 0 the master's).
    int32_t fImagePlaceholder;

    // Vector-animation host services of the BREK07-2nd handsets; each flag
    // off keeps the master's way.
    bool fFlashNoticeAtOnce;  // a player's notice reaches the host at once: no queue, no fatal mark
    bool fFlashSaveData;      // SaveData in the build's own growable store, quota message text 144
    bool fFlashPlayerList;    // events 17 and 24 keep the player list; the shared-object export
                              // clears the SaveData of its loaded players

    // BREK07-2nd host controls, operator client and package, mail viewer and
    // location requests; each flag off keeps the master's way.
    bool fFileControlSelectButton;  // file control n + 12 half-characters wide, its button captioned "select"
    bool fPostDataJoinRendered;     // two URL-encoded bodies of any type are joined
    bool fParamBlocksUnpadded;      // stored byte blocks unpadded, a body read back as plain text
    bool fMailPartsAsData;          // every mail part goes to the viewer as data, animations too
    bool fPosRequestOlder;          // older position checks, decoded values and location URL

    // Vector-animation glue of the operator package.
    // 1: the player's URL streams pass the one-stream-per-user-event gate
    // with its cross-domain policy request, and an animation's data whose
    // version byte lies outside 1 to 8 is refused (0: the master's hooks).
    int32_t fFlashStreamGate;
    // Bits (1 << play state) of the states in which a movie scrolled out of
    // view is paused at its timer step (0: the master's, playing only).
    uint32_t fFlashHiddenPauseStates;

    // Host layer and operator package (0 everywhere: the newest handsets' way).
    int32_t fContentCompleteRule;  // kContentComplete_*: which types operator content is complete by structure
    int32_t fDownloadNotices;      // kDownloadNotices_*: the helper-application download notices it knows
    int32_t fPaneArrivalRule;      // kPaneArrival_*: the package's rules for a content arriving in a pane
    bool fFlashTextClipped;        // the player's text service draws per character into the frame, clipped

    // Panes, scrolling and PDF extension files of the older handsets.
    int32_t fPaneSteps;           // TOVA_PANE_STEPS_* of a pane within its document (0: the newest)
    uint32_t fExtensionFileRules; // TOVA_DDEXT_RULE_* of reading a PDF extension file (0: the newest)

    // BREK06-2nd style objects, location, script strings and event targets;
    // each flag off keeps the master's way. The DOM, the script engine and
    // the depot link no generation record: the browser set-up copies these
    // into their classes.
    bool fStyleReadByTable;     // style properties read from the layout, eleven shorthands composed
    bool fReloadAsNewRequest;   // location.reload requests the page anew, false with flags 768
    bool fScriptTextEndsAtNul;  // a script string ends at its first NUL byte (the engine's class flag)
    bool fTargetDropKeepsOrders;  // an event target that goes leaves the focus orders unmade

    // Plug-in host of the BREK08-2nd handsets: the TOVA_NSPLUGIN_HOST_* bits
    // the browser's plug-in registry takes at set-up (0: the master's way).
    uint32_t fPluginHostFlags;

    // Browsing modes of the BREK06-2nd handsets: pages are parsed by their
    // pane's mode, the compact modes through the compact HTML parser; off
    // keeps the master's one way of showing pages.
    bool fBrowsingModes;

    // BREK08-2nd HTML-mail filter and MIME generator; each off keeps the
    // master's way.
    bool fMailFilterShiftJISRefs;  // HTML mail: decimal references above 255 as Shift_JIS codes,
                                   // URLs compared cut to 260 with mask 63, no unescaped retry
    bool fMimeInstanceNoLineLength;  // a MIME generator instance sets no line length

    // BREK08-2nd URL strings, network, core library and certificates; each
    // flag off keeps the master's way.
    bool fURLStringsOlder;  // a query goes on every URL but an exact "javascript:" one
    bool fNetworkOlder;     // cookies for every scheme, any readable Expires date, label-counted domains
    bool fInputFormatBytes; // input format masks go over the entered bytes
    bool fCertNamesOlder;   // server certificates checked by their common names, no wildcards

    // BREK08-2nd XML documents and window reload; false keeps the master's way.
    bool fXMLRulesOlder;       // XML and feeds: unknown names go, references 160 and 173 items, texts apart
    bool fWindowReloadByFlag;  // a window reloads by a flag (set 512, clear 768), not by the mode 0 to 2

    // BREK08-2nd block, table and marquee boxes, appends and drawing: the
    // layout class's TOVA_EDITORCLASS_BOXES_* bits (0: the master's way).
    uint32_t fLayoutOlderBoxes;

    // BREK08-2nd operator package brek2: the smaller dialect (no "nxb"),
    // numeric references above 255 as Shift_JIS codes or U+3000, the style
    // subset, the smaller content limits, animations limited per page and
    // their height held to 300%, and its animation and PDF hooks; false
    // keeps the master's package.
    bool fOperatorPackageBrek2;

    // BREK08-2nd style values, element styles and pane layout; each off keeps
    // the master's way. The style-sheet, page-maker and layout modules link no
    // generation record: the browser set-up copies these into their classes.
    bool fStyleValuesOlder;    // numbers in 1/256 steps, older keywords, no content/cursor/outline values
    bool fElementStylesPixels; // default element styles in the page maker's pixels
    bool fPaneLayoutPageArea;  // the visible area with a margin is the whole page

    // BREK08-2nd lines, list markers, content and table widths and replaced
    // sizes: the TOVA_EDITOR_OLDER_* bits the layout class takes at set-up
    // (0: the master's way).
    uint32_t fLayoutLineRules;

    // BREK08-2nd script engine: the kTJSClass_* bits (OlderTexts,
    // OlderBuiltins) the browser set-up adds to the engine's class, which
    // links no generation record (0: the master's texts and built-ins).
    uint32_t fScriptEngineFlags;

    // BREK06-2nd virus check: the checker factory its switch registers
    // with the browser (none: the master's way, no factory at all).
    const struct TKernelVirusCheck* fVirusCheck;

    // BREK08-2nd frames, inline frames and table cells; each off keeps the
    // master's way. The page depot and the layout link no generation record:
    // the browser set-up copies these into the depot's class.
    bool fFramesOlder;     // a frame may repeat an enclosing page (to a bounded depth), no display
                           // flags from the settings, inline frames sized in percent of the view
    bool fCellImagesOlder; // a cell's image is large from 10 pixels a side, images are not counted

    // BREK08-2nd HTML parser and network document; each off keeps the
    // master's way. Neither links a generation record: the browser set-up
    // copies these into their classes.
    bool fHTMLTreeOlder;          // html and head made when a parse begins, no
                                  // double-click, context-menu or wheel handlers,
                                  // no xml data islands, no meta content-language
    bool fWriteDelayFromFirst;    // text written after loading replaces the page
                                  // a second after the first write

    // BREK06-2nd operator mail: request texts without the operator
    // application headers or the mail-mode line, five receive paths, the
    // inline-image, URL and follow-up fetches of the receive session and its
    // status codes (false: the master's mail library).
    bool fMailOlderSession;

    // BREK08-2nd layout input and page making on document changes; false
    // keeps the master's way. The layout and page-maker modules link no
    // generation record: the browser set-up copies these into their classes.
    bool fLayoutInputOlder;    // the layout clicks on a release without a drag; arrow or hand pointer only
    bool fPageMutationOlder;   // fresh nodes appended to the page's frame while it is made; fewer attributes

    // Oldest build: pane local parameters, contents, panes, frame sets, the
    // page depot and the operator package; each off keeps the master's way.
    bool fPaneParamLists;     // a pane keeps its local parameters in its own loading and current lists
    bool fContentsOldest;     // receive buffer at most 204,800, request contents without option flags,
                              // the channel asked about the network only for a cache mode, every
                              // load stepped in one pass, a content reference keeps the load alone
    bool fPaneLimitOnly32;    // a window may add panes up to 32, whatever their depth
    bool fFrameSetOneSize;    // frame sets sized in the view alone, with no larger virtual size
    bool fPageSizeOldest;     // a window's page-size check: a limit above 0, load error 3, and a
                              // progress notice whenever the two counted sizes change
    bool fParserKeepsContent; // the HTML parser's start never aborts the content it shows
    bool fPackageOldest;      // the package's older hooks: an animation inclusion ready by its
                              // length alone, its own table of content types and no size check
    bool fDepotOldest;        // radio, check-box and marquee clicks stop the event, a form reset
                              // visits a list's own children only, no focus by a pending position
    bool fAddressListOldest;  // a mailbox list leaves its reader where the last item's scan stopped
    bool fTargetsStayInWindow; // a link or form whose target names no pane is dropped: no request
                               // to open a window goes to the host

    // Oldest second-line handsets: host layer, cookie domains, mail links and
    // the certificate-action viewer; each off keeps the master's way.
    bool fHostLayerOldest;      // callback slots 0 to 28 and 44 only, the older view window and
                                // location rules, a response log without an HTML page's body
    bool fCookieDomainsOldest;  // a cookie's domain judged by its dots and 14 generic names
    bool fMailLinksOldest;      // "mailto:" links read field by field and composed by the host
    bool fCertActionViewer;     // pages with an x-tvxca element run the certificate-action viewer

    // BREK05-1st MIME reader and host glue; each off keeps the master's way.
    bool fMimeReaderOlder;  // local HTML mails read by the older MIME reader (TOVA_MIMECLASS_OLDER_READER)
    bool fHostGlueOlder;    // fixed TCP sockets, every current URL reported, no snippet-card viewer,
                            // GetMemorySize answers "not available", the open-URL command closes the mail view

    // BREK05-1st page model, browser core and layout: the handsets without a
    // script engine, DOM or browsing modes. Each 0 keeps the master's way; the
    // modules link no generation record: the browser set-up copies these
    // into their classes.
    uint32_t fBrowserCoreRules;  // TOVA_BROWSER_RULE_* of the browser, its panes, depot and plug-in host
    uint32_t fHTMLParserFlags;   // TOVA_HTML_CLASS_* the HTML parser's class adds
    uint32_t fPageMakerFlags;    // TOVA_PAGEMAKER_CLASS_* the HTML page maker's class adds
    uint32_t fStyleSheetFlags;   // TOVA_CSS_SETTINGS_* the style sheets' settings add
    uint32_t fEditorRules;       // TOVA_EDITOR_RULE_* of the layout trees' formatting and pointer

    // BREK05-1st page depot and operator package; each off keeps the
    // master's way. Neither links a generation record: the host's browser
    // set-up copies them into the depot class and the package's record.
    bool fPageDepotOlder;        // focus frames per control class, no script wake-up, late images
                                 // re-format their block, no held progress, 75-character boundaries
    bool fOperatorPackageOlder;  // older object, mail-image, size and authentication hooks,
                                 // dial-character count and mailto, HTTP class and proxy date

    // BREK05-1st SSL library and HTTP streams. Neither module links a
    // generation record: the host core hands the browser's SSL library to
    // fSSLBuild after the browser's set-up, and whoever sets up an HTTP
    // channel class gives it fHTTPStreamRules (THTTPChannelClass_SetRules).
    const struct TKernelSSLBuild* fSSLBuild;  // its session cache and time-outs (none: the master's)
    uint32_t fHTTPStreamRules;  // kHTTPRules_* bits (0: the master's streams)

    // BREK05-1st memory manager, character-set guess and JPEG glue.
    // The build's own memory manager, started in place of the master's
    // before anything allocates (none: the master's manager).
    const tova2::TKernelMemoryManager* fMemoryManager;
    bool fGuessCommaStop;     // the Japanese guess weighs the ideographic comma and full stop 3
    bool fJPEGHeaderProbe;    // a JPEG's size probe reads its header through the decoder
    bool fJPEGScaleRoundUp;   // the JPEG scale is the largest whose rounded-up size meets the request

    // Second-line PDF viewer and animation glue of the older handsets; each
    // off keeps the master's way.
    bool fPDFViewerOlder;   // destinations kept or centred by their given coordinates, aborted
                            // range requests passed over when a byte is looked up
    bool fFlashGlueOlder;   // player made before the instance data, one placeholder with a
                            // border, notices 17 to 26 only, no inclusion check at creation
    bool fFlashGlueOldest;  // data loads stopped at 102,401 announced bytes, statuses judged on
                            // data, control calls repeatable, statuses handed to the player

    // BREK08-2nd host window input and browser core; off keeps the master's way.
    bool fHostInputDirect;  // keys and the pointer go straight to the window's and panes' notifications:
                            // the arrows left and right move in the history, Enter is the key action,
                            // other keys go as 0x10000 + key; a release over a form control is the control's
    bool fVisitStoreOlder;  // the visit store vetoes nothing and a full one drops its oldest before adding
    bool fBrowserCoreOlder;  // the selected picture loads whatever target kind picked it
};

// A build's own SSL ways, set up over the browser's SSL library (a
// tova2::TSSLLibrary); false when they cannot be had.
struct TKernelSSLBuild {
    bool (*fSetUp)(void* ssl_library);
};

// A build's own virus-checker factory: made when the check is first
// switched on (none when it cannot be had), destroyed with the browser.
struct TKernelVirusCheck {
    const void* (*fCreate)();
    void (*fDestroy)(const void* factory);
};

enum : int32_t {
    KERNEL_PLACEHOLDER_MASTER = 0,  // icon margin, minimum size and the pane's options from the settings
    KERNEL_PLACEHOLDER_FIXED = 1,   // the BREK06-2nd build's: padding 5, frame 1, no settings
};

// Values of the host-layer and package fields; 0 is always the newest handsets' behaviour.
enum : int32_t {
    kContentComplete_Master = 0,
    kContentComplete_ImagesOnly = 1,  // only GIF and JPEG pictures are complete by their structure
    kDownloadNotices_Master = 0,
    kDownloadNotices_NoScheduleNoStreaming = 1,
    kDownloadNotices_NoStreaming = 2,
    kPaneArrival_Master = 0,
    kPaneArrival_Brek081 = 1,
    kPaneArrival_Oldest = 2,  // the second line's oldest handsets: an empty non-200 answer alone keeps the page
};

// Defined once per deliverable, in its generation folder.
extern const TKernelGeneration gKernel_Generation;
