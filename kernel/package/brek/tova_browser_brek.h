// Operator browser package: what the browser core, its parsers and the host
// glue call of the operator extensions.
//
// The set-up hangs the package on a made browser: its content types and
// their sniffing, its link recognisers, its dialect's parser procedures and
// its request header hook. The rest are the package's tests and helpers that
// the viewers, the plug-in glue and the host layer read.
#pragma once

#include <cstdint>

#include "package/brek/brek_link_texts.h"
#include "package/brek/escape/brek_escape.h"
#include "tova/libinet/tova_inet_scheme.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/netdoc/tova_html_parser.h"
#include "tova/libwww/netdoc/tova_sniffer.h"

struct TPostData;

struct TContent;
struct TContentRequest;
struct TURLStringParts;

// ---- Dialect and content-type constants ------------------------------------------------------

// Element kinds of the viewers' items (the viewer-content parser makes them)
// and the viewer item attribute whose number the viewer looks for.
inline constexpr int32_t kBrekElement_ViewerSystem = 110;
inline constexpr int32_t kBrekElement_ViewerUser = 111;
inline constexpr int32_t kBrekAttr_ViewerContentIndex = 148;
// The dialect's own attributes take the tokens after the standard table, in
// this order.
inline constexpr int32_t kBrekAttr_First = 149;
inline constexpr int32_t kBrekAttr_Count = 18;
// The dialect attribute token of a name (letter case ignored), -1 for any other.
int32_t TBrekAttr_Token(const char* name, int32_t length);
const char* TBrekAttr_Name(int32_t token);
// The dialect attribute's entry: its name and its index in the dialect's
// order (token - kBrekAttr_First); nil for any other name.
struct TBrekAttrEntry {
    const char* fName;
    int32_t fIndex;
};
const TBrekAttrEntry* TBrekAttr_Find(const char* name, int32_t length);

// The operator's content types, under the ids the package reserves.
enum : int32_t {
    kBrekMIME_CertAuthorityPage = 10001,
    kBrekMIME_Infrared = 10002,
    kBrekMIME_AppDescriptor = 10003,
    kBrekMIME_AppData = 10004,
    kBrekMIME_MailHTMLPart = 10005,
    kBrekMIME_MailTextPart = 10006,
    kBrekMIME_Avatar = 10007,
    kBrekMIME_HTMLMail = TOVA_MIME_HTML_MAIL,
    kBrekMIME_Image = 10010,  // a GIF under the "ifm" extension
    kBrekMIME_PDFViewer1 = TOVA_MIME_PDF_VIEWER_1,
    kBrekMIME_PDFViewer2 = TOVA_MIME_PDF_VIEWER_2,
    kBrekMIME_AnimationParams = 10014,  // saved-page part, never registered
    kBrekMIME_SnippetCard = TOVA_MIME_SNIPPET_CARD,
    kBrekMIME_FullMusic = 10017,
    kBrekMIME_UCFPackage = 10018,
    kBrekMIME_CharacterOverlay = 10019,
    kBrekMIME_Melody = 10020,
    kBrekMIME_Last = 10028,
};

// ---- Set-up and modes -------------------------------------------------------------------------

// Hangs the package on the browser: browser flag 0x04, the public domain
// names, the depots' operator set-up, the content types, the sniffer's three
// type procedures, the plain-text link recognisers (1 web, 2 phone with
// "tel-av:", 3 mail at priority 50), the HTML parser's procedures and the
// request header hook. 1, or 0 when a part could not be made (the browser is
// usable without it).
int32_t TBrowser_BREK_Initialize(TBrowser* browser);
// The first browser mode: mode bit 0 on (text fields count their limits in
// Shift_JIS) and the layout class's operator flags with sizes 0 and 0; the
// second mode clears both and gives back the sizes 192 and 192.
void TBrowser_BREK_SetBrowserMode(TBrowser* browser);
void TBrowser_BREK_SetSecondBrowserMode(TBrowser* browser);
// The dialect's procedures on an HTML parser class: its CDATA procedure,
// its attribute filter (an attribute no table knows goes to the log) and its
// markup-info procedure.
void TBrowser_BREK_SetUpParser(THTMLParserClass* parser);
// The dialect's markup information: a mail's HTML (types 10005 and 10008)
// is read with the mail dialect, which refuses the elements that would run
// code, a plug-in or another document and every event-handler attribute;
// every other content gets what the core's procedure gives.
inline constexpr int32_t kBrekSchemaKey_Mail = 20;
const TxxMLSchemaEntry* TBrowser_BREK_MLInfo(TContentParser* self, int32_t ml, const TxxMLSchemaEntry* entry);
// Registers the mail dialect's entry; false when the schema has no slot.
tova_bool TBrowser_BREK_RegisterSchemaEntries(TxxMLSchema* schema);
// Registers the content types (ids of the enum above); false without memory.
tova_bool TBrowser_BREK_RegisterContentTypes(TMIMEInfo* info);

// The sniffer's type procedures (installed by the set-up).
int32_t TBrowser_BREK_DetectType(TContentSniffer* sniffer, const char* text, int32_t length, tova_bool complete);
int32_t TBrowser_BREK_GuessType(TContentSniffer* sniffer, const char* data, int32_t length);
int32_t TBrowser_BREK_DecideType(TContentSniffer* sniffer, tova_bool final_call);
// The type a decided type becomes for the URL: a GIF under "ifm" is the
// operator's picture type.
int32_t TBrowser_BREK_OperatorImageType(int32_t type, const char* url, int32_t length);
// The magic-byte table alone: a type id, -1 none.
int32_t TBrowser_BREK_SniffMagic(const char* data, int32_t length);

// ---- Terminal identification ------------------------------------------------------------------

// A request that carries the terminal identification: its User-Agent line is
// the full text (with the serial part) in place of the browser's. False
// without memory or without a text.
tova_bool TBrowser_BREK_AddTerminalIdentity(TContentRequest* request, const char* fullUserAgent);

// ---- Links and anchor texts -------------------------------------------------------------------

// The host's text of a "mailto:" reference: the recipients (at most five "to"
// addresses, cut to 50 bytes each, then cc and bcc), the subject (90 bytes)
// and the body (30000 bytes) under the labels of the language, in Shift_JIS;
// `charset` is the set of the page the reference comes from. The text's
// length (it is zero-ended within `capacity`), -1 when it does not fit.
int32_t TBrowser_BREK_ConvertMailto(const char* url, int32_t length, int32_t charset, int32_t language, char* out,
                                    int32_t capacity);
// The host's text of a phone link: the label and the number after the
// scheme, up to a '?' when `cutQuery`.
int32_t TBrowser_BREK_ConvertTel(const char* url, int32_t length, tova_bool cutQuery, int32_t language, char* out,
                                 int32_t capacity);

// ---- Escaping and the parameter record ---------------------------------------------------------

// Joins a second request body into the first when the package adds its own
// fields to a request that has a body: 1 when joined, 0 with both as they
// were. The master joins two on-demand bodies of one encoding, items after
// items.
int32_t BREKUtil_JoinPostData(TPostData* first, TPostData* second);
// BREK07-2nd: two URL-encoded bodies of any type; unless both are on
// demand the first becomes actual data: its rendered text, "&", the second's.
int32_t BREKUtil_JoinPostData_BREK07(TPostData* first, TPostData* second);

// The serialised parameter record of an animation: the magic, the parameter
// text, a zero byte and the offset and length of the background-colour, loop
// and quality values inside the text (offset -1 and length 0 when absent),
// little-endian.
inline constexpr char TOVA_BREKLCPRMHLD_SRLZ_MAGIC[] = "SK3PRMHLD100";
inline constexpr int32_t TOVA_BREKLCPRMHLD_SRLZ_MAGIC_LEN = 12;
inline constexpr int32_t kBrekParamRecord_Overhead = TOVA_BREKLCPRMHLD_SRLZ_MAGIC_LEN + 1 + 6 * 4;
struct TBrekParamValue {
    int32_t fOffset;  // -1 absent
    int32_t fLength;
};
struct TBrekParamRecord {
    const char* fText;  // the parameter text, not owned
    int32_t fTextLength;
    TBrekParamValue fBackground;
    TBrekParamValue fLoop;
    TBrekParamValue fQuality;
};
// Writes the record (nil output: only counts); its length, text length + 37.
int32_t BREKLcPrmHld_Serialize(const TBrekParamRecord* record, uint8_t* out, int32_t capacity);
// Reads a record; the text points into the data. False for a record that is
// short, has another magic or values outside its text.
tova_bool BREKLcPrmHld_Deserialize(const uint8_t* data, int32_t length, TBrekParamRecord* out);

// ---- Operator tests on panes, contents and URLs ---------------------------------------------

// Per-page records the package keeps as local parameters of a pane.
enum : uintptr_t {
    kBrekParam_AnimationCount = 40003,
    kBrekParam_LoadForbidden = 40004,
    kBrekParam_UserRequest = 40011,
};
// Sets an integer record of a pane (replacing one of the same id); false without memory.
tova_bool TBrowser_BREK_SetPaneParam(TBrowser* browser, TBrowserPane* pane, uintptr_t id, int32_t value);
// The record's value, `fallback` without one.
int32_t TBrowser_BREK_PaneParam(TBrowser* browser, TBrowserPane* pane, uintptr_t id, int32_t fallback);

void TBrowser_BREK_SetFlashNum(TBrowser* browser, int32_t count);  // negative: unchanged
int32_t TBrowser_BREK_FlashNum(TBrowser* browser);
// The operator's features switched off: the animation gates on a movie's
// place and a script's site let everything through. Off by default.
void TBrowser_BREK_SetFeaturesOff(TBrowser* browser, tova_bool off);
tova_bool TBrowser_BREK_FeaturesOff(TBrowser* browser);
// The pane's page was loaded from a local file.
tova_bool TBrowser_BREK_IsLocalPage(TBrowser* browser, TBrowserPane* pane);
// The animations counted on the browser's other pages (root panes of its
// windows other than `skip`).
int32_t TBrowser_BREK_CountPlaybacks(TBrowser* browser, TBrowserPane* skip);
// Whether a movie content may play: it is an animation and, with a class
// value of 1 or more, no more than the limit play already.
tova_bool TBrowser_BREK_HasFlashRule(const TContent* content, int32_t classValue);
tova_bool TBrowser_BREK_AcceptFlashContent(TBrowser* browser, const TContent* content, int32_t classValue);
// A loaded content the package takes: a movie only when complete and not empty.
tova_bool TBrowser_BREK_IsValueAccepted(const TContent* content);
// The animation data checks of the builds that refuse movies their player
// cannot show: a content of the animation type whose first bytes (3 or
// more) are no animation is aborted; one whose version byte (the fourth, 0
// while only 3 have come) lies outside 1 to 8 is aborted with the error code
// -594. 1 when it may go on (or too little has come to tell), 0 when aborted.
inline constexpr int32_t kBrek_E_AnimationVersion = -594;
tova_bool TBrowser_BREK_CheckAnimationData(TContent* content);
// Whether the bytes of a picture or movie of `type` hold it whole by their
// own structure (a GIF's trailer, a JPEG's end marker, a PNG's end chunk, the
// file size a BMP or an uncompressed SWF header gives); unknown types never do.
tova_bool TBrowser_BREK_IsImageStructureComplete(int32_t type, const char* bytes, int32_t length);
// Whether an operator content is all there: its announced length is reached,
// or its type is one whose structure tells (the generation's rule decides
// which types; the older handsets know only GIF and JPEG).
tova_bool TBrowser_BREK2_IsContentComplete(const TContent* content);
// The package's decision over a content arriving in a pane (the pane
// class's arrival procedure): the core's own on the newest handsets, the
// rules below on the BREK08-1st ones.
int32_t TBrowser_BREK_PaneArrival(TBrowserPane* pane, TContent* content, TBrowserPaneDispatchProc dispatch);
// The BREK08-1st handsets' rules: a byte-range answer is text; a finished
// error answer without data keeps the page unless it came back through the
// history (whose empty-answer error is then forgotten); answers 100, 301,
// 302 and 401 keep the page, and 205 also resets its forms; an application
// descriptor, its data, a dress-up package or the operator's
// type 10027 that came with an error status is sniffed again.
int32_t TBrowser_BREK_PaneArrival_Brek081(TBrowserPane* pane, TContent* content, TBrowserPaneDispatchProc dispatch);
tova_bool TBrowser_BREK_IsFocusBlocked(TBrowser* browser, TBrowserPane* page);
tova_bool TBrowser_BREK_IsUserRequest(TBrowser* browser, TBrowserPane* pane);
// Nonzero when the top page's record forbids loads of the kind (bit 1 or 2).
int32_t TBrowser_BREK_LoadCheck(TBrowser* browser, TBrowserPane* pane, int32_t kind);
// Nonzero when the second URL lies in the first one's directory.
int32_t TBrowser_BREK_SameDirectory(const char* base, int32_t baseLength, const char* url, int32_t urlLength);
// The announced length, else the counted length plus what arrived; -1.
int32_t TBrowser_BREK_ContentExpectedLength(const TContent* content);
tova_bool TBrowser_BREK_IsOperatorPane(const TContent* content, TBrowserPane* pane);
int32_t TBrowser_BREK_CacheHook(TBrowser* browser, int32_t on);
void TBrowser_BREK_SetPaneOption(TBrowser* browser, TBrowserPane* pane, tova_bool on);
int32_t TBrowser_BREK_ApplyObjectParams(TBrowser* browser, TBrowserPane* pane, const void* params);

// Shows the check log of a content a plug-in instance of the pane read: the
// host hears of it (code 37) as of an inclusion's log and owns the log from
// then on. 1 when posted; 0 leaves the log the caller's.
struct TVirusCheckLog;
int32_t TBrowser_BREK_ShowVirusLog(TBrowser* browser, TBrowserPane* pane, TContent* content, TVirusCheckLog* log,
                                   const void* instance);

// Splits Shift_JIS text at pictograms: the length of the run of ordinary
// characters from the text's start (0 when a pictogram starts it).
int32_t TBrowser_BREK_NextTextRun(const char* text, int32_t length);
// The pictogram at the text's start: its code (0xF89F and up) and its
// colour as 0x00RRGGBB; false when none starts the text.
tova_bool TBrowser_BREK_NextPictogram(const char* text, int32_t length, int32_t* out_code, uint32_t* out_colour);

// ---- Private-key signing ----------------------------------------------------------------------

inline constexpr int32_t kBrekSign_BlockLength = 127;
inline constexpr int32_t kBrekCommand_PrivateKeySign = 101;
using TBrekSignResultProc = void (*)(void* handler, const uint8_t* signature, int32_t length, int32_t code);
// The PKCS #1 type-1 block: 0x01, 0xFF bytes, 0x00 and the DigestInfo; false
// when the DigestInfo leaves no room for eight 0xFF bytes.
tova_bool TBrowser_BREK_MakeSignBlock(const uint8_t* digestInfo, int32_t length, uint8_t out[kBrekSign_BlockLength]);
// Posts command 101 with the block; the host's reply calls `result`. 1 when posted.
int32_t TBrowser_BREK_RequestPrivateKeySign(void* handler, TBrekSignResultProc result, const void* matcher,
                                            const uint8_t* dfIndicator, int32_t dfLength, const uint8_t* digestInfo,
                                            int32_t digestLength, TBrowser* browser);

// ---- Animation glue of the host layer ---------------------------------------------------------

// The per-instance host record.
struct BREK2GlueFlashRecord {
    int32_t fFont;  // the current device font
    int32_t fWord1;
    int32_t fWord2;
    int32_t fFatal;  // set by fatal player errors, cleared when a player is made
};
inline constexpr int32_t kBrek2Glue_SlotCount = 8;
inline constexpr int32_t kBrek2Glue_KeyCapacity = 64;
struct BREK2GlueAnimationSlot {
    const void* fInstance;  // none: the slot is free
    int32_t fFont;
    void* fPageWindow;
    char fKey[kBrek2Glue_KeyCapacity];  // the shared-object key text, empty none
    int32_t fFlag;
};
int32_t BREK2Glue_SlotCount();
// Takes a free slot for an instance; false when all are taken.
tova_bool BREK2Glue_StartSlot(const void* instance, void* pageWindow, int32_t font, const char* key);
void BREK2Glue_EndSlot(const void* instance);
// Every slot free again, whichever instance held it.
void BREK2Glue_ClearSlots();
void* BREK2Glue_PageWindow(const void* instance);
// 1 and the slot's key when it has one.
int32_t BREK2Glue_InstanceKey(const void* instance, const char** out_key);
// A block of `size` bytes behind a 4-byte size prefix, its size added to the
// total; 0, or -2 when memory is short.
int32_t BREK2Glue_AllocPlayerMemory(const void* instance, int32_t size, void** out_block);
void BREK2Glue_FreePlayerMemory(const void* instance, void* block);
int32_t BREK2Glue_PlayerMemoryTotal();
// A shared object a player stored; its texts and data are tank blocks the
// store owns once the record is appended.
struct TFlashLiteSharedObject {
    char* fKey;       // the movie key
    char* fFullName;  // the player's key text then the object's name, nil without a name
    uint8_t* fData;   // nil when empty
    uint32_t fSize;
    int64_t fLastAccess;  // kernel time, ms
    int32_t fKind;        // 1 to 4
};
inline constexpr int32_t kBrek2Glue_SharedObjectCapacity = 64;
struct BREK2GlueSharedObjectStore {
    int32_t fCount;
    TFlashLiteSharedObject fObjects[kBrek2Glue_SharedObjectCapacity];
};
BREK2GlueSharedObjectStore* BREK2Glue_SharedObjectStore();
// The kind of page a movie's shared objects are kept for: 1 an HTML page
// (types 10 and 11) or a movie page (type 45) outside display mode 4, 2 a
// movie page in display mode 4, 3 a viewer's page (type 108), 4 any other.
int32_t BREK2Glue_PageKindOf(int32_t pageType, int32_t displayMode);
// The kind of the page that shows the instance, in the host's display mode;
// 4 for an instance shown on no page.
struct TFlashLitePlugin;
int32_t BREK2Glue_PageKind(const TFlashLitePlugin* instance);
// Appends a record, taking its blocks: kind 4 is not kept; while more than
// two of kind 1 remain, the one accessed longest ago goes. False (the
// blocks freed) when the store is full or nothing was given. A kept record
// is saved in the store's folder.
tova_bool BREK2Glue_AppendSharedObject(const void* instance, const TFlashLiteSharedObject* record);
// Saves a record of the store again after a change; false when it cannot be written.
tova_bool BREK2Glue_SaveSharedObject(const TFlashLiteSharedObject* record);
// Takes a record out of the store, its blocks and its file with it.
void BREK2Glue_RemoveSharedObject(TFlashLiteSharedObject* record);
// Frees a record's blocks (not a stored one).
void BREK2Glue_FreeSharedObject(TFlashLiteSharedObject* record);
// Every record and its file goes (the host's clearing of shared objects).
void BREK2Glue_ClearSharedObjects();
// The folder the records are kept in across runs; empty: the user's data
// folder's "SharedObjects". Records in memory are not moved.
void BREK2Glue_SetSharedObjectFolder(const char* path);
// Reads the kept records into an empty store: each file that is not a
// whole record of the store's format is refused and left as it is. The
// number of records read.
int32_t BREK2Glue_LoadSharedObjects();
// The slots, memory total and shared objects back to none (the glue's stop).
void BREK2Glue_Reset();
// The records in memory go; their files stay for the next run.
void BREK2Glue_ForgetSharedObjects();

// ---- Melody sound library ---------------------------------------------------------------------

struct SoundLibraryQto5API;
// Loads the library under the current folder, "Qto5Lib\tonelib5.dll"
// (choice 0) or "Lib\tonelib5.dll" (any other), and takes its entry block;
// a folder that holds the later build of the library under its own name
// serves as well. False when neither loads or the block is not the
// library's; a library loaded before is let go first.
tova_bool SoundLib_Load(int32_t choice);
// True while a library's entry block is taken.
tova_bool SoundLib_IsLoaded();
// Takes an entry block as the library's (nil: none), the one player going.
// False for a block whose size words are not the library's.
tova_bool SoundLib_UseEntry(const SoundLibraryQto5API* entry);
void SoundLib_Unload();
// Plays a melody `loops` times over (0 endlessly): 1 when playing; 0
// without a library, when the library refuses the data or the player, and
// when the melody asks for 3D sound sources (the refusal is remembered).
int32_t SoundLib_PlayMelody(const void* data, int32_t size, int32_t loops);
// Stops a playing melody and lets its player and data go.
void SoundLib_StopPlayer();
// Stops the player while it plays (true when it did); resume starts it
// again (flag 0: not).
tova_bool SoundLib_PausePlayer();
void SoundLib_ResumePlayer(int32_t flag);
// -2 when the last melody was refused for its 3D sound, else -1.
int32_t SoundLib_LoadState();

// ---- Parameter writer and reader --------------------------------------------------------------

// The package's stored records: integers (4 bytes, little-endian), flag
// bytes, texts (their length as an integer, then the bytes, padded) and string
// lists (their count, then the texts). A writer without output only
// counts; one whose output is full keeps counting and reports it.
struct TBrekParamWriter {
    uint8_t* fOut;  // nil: count only
    int32_t fCapacity;
    int32_t fLength;  // what was (or would be) written
};
void TBrekParamWriter_Begin(TBrekParamWriter* writer, uint8_t* out, int32_t capacity);
void TBrekParamWriter_Int(TBrekParamWriter* writer, int32_t value);
void TBrekParamWriter_Flag(TBrekParamWriter* writer, uint8_t flag);
// The zero bytes after a text of this length that bring the next value to a
// multiple of 4 (none in the BREK07-2nd records); the reader skips them.
int32_t TBrekParam_BlockPadding(int32_t length);
// A nil text is written as an empty one.
void TBrekParamWriter_Text(TBrekParamWriter* writer, const char* text, int32_t length);
void TBrekParamWriter_List(TBrekParamWriter* writer, const char* const* texts, int32_t count);
// Whether everything written fitted the output.
tova_bool TBrekParamWriter_Fits(const TBrekParamWriter* writer);

struct TBrekParamReader {
    const uint8_t* fData;
    int32_t fLength;
    int32_t fAt;
};
inline constexpr int32_t kBrekParam_Short = -3;  // the record ends before the value
void TBrekParamReader_Begin(TBrekParamReader* reader, const uint8_t* data, int32_t length, int32_t at);
int32_t TBrekParamReader_Int(TBrekParamReader* reader, int32_t* out);
int32_t TBrekParamReader_Flag(TBrekParamReader* reader, uint8_t* out);
// The text's bytes inside the record (not ended by a zero byte).
int32_t TBrekParamReader_Text(TBrekParamReader* reader, const char** out_text, int32_t* out_length);
// A list's count; its texts follow, read one by one.
int32_t TBrekParamReader_ListCount(TBrekParamReader* reader, int32_t* out_count);

// ---- Attachment list ----------------------------------------------------------------------------

// A mail's attachment as the mail box and the card viewer keep it; the
// texts and data are the owner's, the list holds the records.
struct TAttachment {
    const void* fData;
    int32_t fSize;
    const char* fName;
    int32_t fPartKind;
    const char* fContentId;
};
struct TAttachmentList {
    TAttachment* fItems;
    int32_t fCount;
    int32_t fCapacity;
};
void TAttachmentList_Initialize(TAttachmentList* list);
// Appends a copy of the record; false without memory (the list unchanged).
tova_bool TAttachmentList_Add(TAttachmentList* list, const TAttachment* attachment);
void TAttachmentList_RemoveAll(TAttachmentList* list);

// ---- The open-request command ------------------------------------------------------------------

// A viewer's request to open a page in its own window: the request, the
// viewer's three texts and its list (three texts an entry), which the
// command owns until its disposal.
inline constexpr int32_t kBrekCommand_OpenRequest = 'f';
struct TBrekOpenRequest {
    TContentRequest* fRequest;  // the command's own, moved in
    TBrowserWindow* fWindow;
    char* fTexts[3];  // none: absent
    char** fList;
    int32_t fListCount;  // entries
};
// Frees a viewer's three texts and its list, three texts an entry, any of
// them absent, as the command and the viewer's own request hold them.
void TBrowser_BREK_FreeViewerTexts(char* const texts[3], char** list, int32_t count);
// Posts the command; the request is moved into it (the caller's is left
// empty) and the texts are copied. 1 when posted; 0 releases everything.
int32_t TBrowser_BREK_PostOpenRequest(TBrowser* browser, TBrowserWindow* window, TContentRequest* request,
                                      const char* const texts[3], const char* const* list, int32_t listCount);
// The command's procedure: a yes (answer not 0) loads the request in the
// window's root pane, when the window still exists. 1, 0 when nothing loads.
int32_t TBrowser_BREK_OpenRequestProc(TBrowser* browser, TBrowserCommand* command, TBrowserReply* reply);
// Its disposal: the request, texts and list go.
void TBrowser_BREK_OpenRequestDispose(TBrowserCommand* command);
// Its matcher: the commands of its window (kinds 2 and 8) or of the
// window's root pane (kind 1).
tova_bool TBrowser_BREK_OpenRequestMatch(const TBrowserCommand* command, const TBrowserCommandMatcher* matcher);
// The pane a command is about, and the item: an open request's root pane
// (no item), an inclusion's pane and depot item. False for other commands.
tova_bool TBrowser_BREK_CommandPane(const TBrowserCommand* command, TBrowserPane** out_pane, uintptr_t* out_item);
