// The operator package's content types: its type ids and their registration,
// the sniffers and decisions the browser's content guess calls, and the
// size limits that cut oversized operator content.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libinet/content/tova_content_guess.h"
#include "tova/libinet/content/tova_mime.h"

namespace tova2 {

struct TBrowser;
struct TBrowserPane;
struct THTMLPageMaker;
struct TBrowserWindow;
struct TContentHandlerTable;

enum : int32_t {
    TOVA_BREK2_MIME_CARD_PAGE = 10001,
    TOVA_BREK2_MIME_IR = 10002,
    TOVA_BREK2_MIME_JAM = 10003,
    TOVA_BREK2_MIME_SDF = 10004,
    TOVA_BREK2_MIME_MAIL_HTML = 10005,
    TOVA_BREK2_MIME_MAIL_TEXT = 10006,
    TOVA_BREK2_MIME_AVATAR = 10007,
    TOVA_BREK2_MIME_GILDNOTE = 10008,
    TOVA_BREK2_MIME_AUDIO_3GPP = 10009,
    TOVA_BREK2_MIME_MELODY = 10010,
    TOVA_BREK2_MIME_VIDEO_3GPP = 10011,
    TOVA_BREK2_MIME_ASF = 10012,
    TOVA_BREK2_MIME_IMAGE = 10013,
    TOVA_BREK2_MIME_ANIM_PARAMS = 10014,
    TOVA_BREK2_MIME_DDEXT = 10015,
    TOVA_BREK2_MIME_PDF_PAGE = 10016,
    TOVA_BREK2_MIME_BYTERANGES = 10017,
    TOVA_BREK2_MIME_POC = 10018,
    TOVA_BREK2_MIME_CLIPA = 10019,
};

// Built-in ids the package names beyond the core's.
enum : int32_t {
    TOVA_BREK2_MIME_MIDI = 16,
    TOVA_BREK2_MIME_FLASH = 33,
};

inline constexpr int32_t TOVA_BREK2_PDF_LIMIT = 2097152;
inline constexpr int32_t TOVA_BREK2_DDEXT_LIMIT = 102400;

// The types handed to the host as helper-application commands, in the
// order the set-up registers them.
inline constexpr int32_t kBrek2HelperTypes[] = {16, 10010, 10011, 10009, 10007, 10008, 10003, 10004, 10018, 10019};

// Registers the operator's types into the registry and shows the PDF
// embedding page like HTML and the operator image like GIF in the handler
// table (none: the types alone); 0 when any registration or association fails.
tova_bool TBrowser_BREK2_RegisterContentTypes(MIMEInfo* registry, TContentHandlerTable* handlers);

// Type ids, -1 unknown, -2 undecided (call again with more data).
int32_t TBrowser_BREK2_SniffMarkup(const char* data, int32_t length, tova_bool final);
int32_t TBrowser_BREK2_SniffBinary(const char* data, int32_t length, tova_bool final);
// The final type from the declared, named and sniffed types, with the size
// checks applied to the guess's content.
int32_t TBrowser_BREK2_DecideType(TContentGuess* guess, tova_bool final);
// The older handsets' decision: the same type, with their size check.
int32_t TBrowser_BREK2_DecideTypeOlder(TContentGuess* guess, tova_bool final);
// The older handsets' size check once a content's length is known: only an
// animation has a limit (the hub's entry for its type, none without one); a
// larger one is aborted with TOVA_CONTENT_E_TOO_LARGE. PDF documents and
// extension files have none.
void TBrowser_BREK2_CheckContentSize(TContent* content, int32_t type);
// Shift_JIS, EUC-JP, ISO-2022-JP or UTF-8, else the language's default; -2
// while more data may decide.
int32_t TBrowser_BREK2_DecideCharSet(TContentGuess* guess, tova_bool final);
// Whether the pane takes its newly arrived content: -1 keeps the current
// one (and drops the new), else the core's own decision.
int32_t TBrowser_BREK2_PaneContentArrived(TBrowser* browser, TBrowserPane* pane);
// The window progress with the page-size limit: contents past the limit
// are cut, and the window is told once (load error 4). 0 when posting fails.
tova_bool TBrowser_BREK2_WindowProgress(TBrowserWindow* window);
// 1 when the content's name ends in "." and the extension (ASCII case ignored).
tova_bool TBrowser_BREK2_NameHasExtension(TContent* content, const char* extension, int32_t length);

// 1 when the root content of the page maker's window (or of its pane, in
// no window) is the PDF embedding page (type 10016).
tova_bool TBrowser_BREK2_RootIsPDFPage(const THTMLPageMaker* maker);

}  // namespace tova2
