// Network document: drives the parsing of one content for one pane in time
// slices, owns the document tree and the parser instance, and keeps the
// document.write script stack, the page written after loading, the parsing of
// fragments into a range of the tree and the virus-check gate on the content.
//
// A slice may run a script whose document.write parses text at once inside the
// same call: the parser is re-entered then, with fExternalParsingContents above
// 0, and any state read before the script ran must be read again after it.
#pragma once

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_page_depot.h"  // the request origin
#include "tova/libwww/netdoc/tova_contentparser.h"
#include "tova/libwww/layout/tova_pmaker.h"

struct TNetDoc;
struct TNetDocChain;
struct TPageThread;
struct TVirusChecker;

inline constexpr int32_t TOVA_NETDOC_MAX_SCRIPT = 4;
inline constexpr int32_t TOVA_NETDOC_RESERVED_RECORDS = 4;
// Milliseconds of quiet after the last write before a page written after
// loading replaces the pane's page.
inline constexpr uint32_t TOVA_NETDOC_WRITE_DELAY_MS = 1000;

// The parse state in the two low bits of the flag word.
enum : uint32_t {
    TOVA_NETDOC_STATE_MORE = 0,
    TOVA_NETDOC_STATE_DONE = 1,
    TOVA_NETDOC_STATE_WAITING = 2,
    TOVA_NETDOC_STATE_FAILED = 3,
    TOVA_NETDOC_STATE_MASK = 3,
};

enum : uint32_t {
    TOVA_NETDOC_USED = 0x4,
    TOVA_NETDOC_ALLOCATED = 0x8,
    TOVA_NETDOC_SCRIPT_RUNNING = 0x10,
    TOVA_NETDOC_WRITING = 0x20,
    TOVA_NETDOC_WRITE_PENDING = 0x40,
    TOVA_NETDOC_PARTIALPARSE = 0x100,
    TOVA_NETDOC_WAIT_RESTART = 0x400,
    TOVA_NETDOC_SPECULATIVE_PARSE = 0x800,
    TOVA_NETDOC_HTML_TREE = 0x3000,  // both set by the HTML parser when it starts
    TOVA_NETDOC_DOM_TREE = 0x2000,   // of those, the one that lets scripts reach the tree
    TOVA_NETDOC_REWIND = 0x4000,
    TOVA_NETDOC_DOCWRITE_SUPPORTED = 0x8000,
};

enum : uint32_t {
    TOVA_NETDOC_VIRUS_FOUND = 0x1,
    TOVA_NETDOC_VIRUS_SHOW_ANYWAY = 0x2,
    TOVA_NETDOC_VIRUS_WAIT_ANSWER = 0x4,
    TOVA_NETDOC_VIRUS_DELIVERED = 0x8,
    TOVA_NETDOC_VIRUS_CHECK_DONE = 0x10,
    TOVA_NETDOC_VIRUS_CHARSET_GIVEN = 0x20,
};

// The user's answer to a virus notice that shows the content anyway.
inline constexpr int32_t TOVA_NETDOC_VIRUS_ANSWER_SHOW = 11;

// Listener events: an item notification type (0 to 15) plus the item's kind, or
// one of the document events.
enum : int32_t {
    TOVA_NETDOC_NTFY_TYPE_MASK = 0xF,
    TOVA_NETDOC_NTFY_INSERTED = 3,
    TOVA_NETDOC_NTFY_REMOVED = 4,
    TOVA_NETDOC_NTFY_ELEMENT = 0x10,
    TOVA_NETDOC_NTFY_CHARDATA = 0x20,
    TOVA_NETDOC_NTFY_PI = 0x30,
    TOVA_NETDOC_EVENT_START = 0,
    TOVA_NETDOC_EVENT_END = 1,
    TOVA_NETDOC_EVENT_TEXT_CHANGED = 37,
    TOVA_NETDOC_EVENT_ATTR_SET = 69,
    TOVA_NETDOC_EVENT_ATTR_REMOVED = 70,
};

// Range-parse modes (low four bits).
enum : int32_t {
    TOVA_NETDOC_RANGE_CHILDREN = 0,
    TOVA_NETDOC_RANGE_ITEM = 1,
    TOVA_NETDOC_RANGE_BEFORE = 2,
    TOVA_NETDOC_RANGE_FIRST_CHILD = 3,
    TOVA_NETDOC_RANGE_LAST_CHILD = 4,
    TOVA_NETDOC_RANGE_AFTER = 5,
    TOVA_NETDOC_RANGE_MODE_MASK = 0xF,
};

// ---- Content handlers ------------------------------------------------------------------------
// What a pane runs for a content type: the parser class and the page-maker binding.
struct TContentHandler {
    const TContentParserClass* fParserClass;
    const TPageMakerKind* fBinding;
};

// ---- The class, one per browser --------------------------------------------------------------
struct TNetDocClass {
    int32_t fRecordCount;
    TNetDoc* fRecords;  // reserved records, taken before any comes from the heap
    TBrowser* fBrowser;
    void* (*fAllocProc)(int32_t size);
    void (*fFreeProc)(void* record);
    TOutlineEnv* fOutlineEnv;
    // Text written after loading replaces the page a second after the first
    // write, not after a second without writes (the BREK08-2nd handsets').
    bool fWriteDelayFromFirst;
};

void TNetDocClass_Initialize(TNetDocClass* cls, TBrowser* browser, TNetDoc* records, int32_t record_count,
                             TOutlineEnv* outline_env);

// ---- The holder in a pane --------------------------------------------------------------------
struct TNetDocChain;

// ---- The document ----------------------------------------------------------------------------
struct TNetDocScriptEntry {
    TPageThread* fPageThread;
    TString fWriteBuffer;  // written by the script and not parsed yet; nil when none
};

// Space for the instance of any content-parser kind; each lays its record over
// this one with the common part first.
inline constexpr int32_t TOVA_NETDOC_PARSER_STORE_BYTES = 16384;
union uContentParser {
    TContentParser fBase;
    alignas(8) uint8_t fSpace[TOVA_NETDOC_PARSER_STORE_BYTES];
};

using TNetDocMetainfoProc = tova_bool (*)(void* pool, TNetDoc* doc, int32_t event, tova_pix item);

struct TNetDoc {
    TNetDocClass* fClass;
    TNetDocChain* fHolder;
    uint32_t fFlag;
    TContent* fContent;
    const TContentHandler* fHandler;
    TFixedString fBaseURL;
    TFixedString fBaseTarget;
    uContentParser fContentParserStore;
    TPageOutline fOutline;
    TNetDoc* fNext;
    TNetDoc* fPrev;
    int32_t fScriptDepth;
    TNetDocScriptEntry fScriptStack[TOVA_NETDOC_MAX_SCRIPT];
    TString fPendingWrite;
    int32_t fWriteCharSet;
    uint32_t fWriteDeadline;
    TFixedString fWriteURL;
    int32_t fWriteMIMEType;
    TString fRangeInput;
    tova_pix fRangeParent;
    tova_pix fRangeOwner;
    int32_t fRangeMode;
    void* fMetainfoPool;
    TNetDocMetainfoProc fMetainfoProc;
    TRequestOrigin fRangeOrigin;
    uint32_t fVirusCheckFlag;
    TVirusChecker* fVirusCheck;
    tova_pix fRangeItem;  // the item the range parse was given
};

inline TContentParser* TNetDoc_Parser(TNetDoc* doc) { return &doc->fContentParserStore.fBase; }
inline uint32_t TNetDoc_State(const TNetDoc* doc) { return doc->fFlag & TOVA_NETDOC_STATE_MASK; }
// The pane the document belongs to; none for documents built without one.
TBrowserPane* TNetDoc_Pane(const TNetDoc* doc);

// ---- Record and chain ------------------------------------------------------------------------
void TNetDoc_Construct(TNetDoc* doc, TNetDocClass* cls, TNetDoc* previous);
TNetDoc* TNetDoc_New(TNetDocClass* cls, TNetDoc* previous);
void TNetDoc_Release(TNetDoc* doc);
void TNetDoc_ReleaseFirst(TNetDoc* doc);
tova_bool TNetDoc_Initialize(TNetDoc* doc, TContent* content, const TContentHandler* handler);
tova_bool TNetDoc_Restart(TNetDoc* doc, tova_bool restart);
void TNetDoc_PrepareRestart(TNetDoc* doc);
void TNetDoc_Stop(TNetDoc* doc);
void TNetDoc_Tidy(TNetDoc* doc);
void TNetDoc_SetCharSet(TNetDoc* doc, const TCharSetState* state);
// One slice; returns the parse state (WAITING while the parser has read all
// that came of a content still arriving, or while it is held by a script
// waiting for its external text) and may lower *io_wake to the
// milliseconds until the document wants to run again.
uint32_t TNetDoc_Progress(TNetDoc* doc, int32_t* io_wake);
void TNetDoc_PruneDetached(TNetDoc* doc);
// A detached subtree that no script reaches any more: the next prune deletes
// it, once the release listeners let its items go. Nothing is told now, so a
// collection of script objects may call this.
void TNetDoc_DeleteDetached(TNetDoc* doc, tova_pix top);

// ---- Scripts and document.write --------------------------------------------------------------
int32_t TNetDoc_PushScript(TNetDoc* doc, tova_pix script);
// The interpreter state of a page script (its record) of the document's
// parser: 0 with the state (nil when the script does not compile), -2 or -3
// while its text is not there yet, another failure when it has none.
int32_t TNetDoc_StartScriptElement(TNetDoc* doc, void* script, struct TJSThread** out_state);
tova_bool TNetDoc_PopScript(TNetDoc* doc);
void TNetDoc_ClearScripts(TNetDoc* doc);
int32_t TNetDoc_FindScript(TNetDoc* doc, void* script_thread);
int32_t TNetDoc_DocumentWrite(TNetDoc* doc, const char* text, int32_t length, int32_t charset, void* script_thread,
                              TFixedString url);
int32_t TNetDoc_ContinueWrite(TNetDoc* doc, void* script_thread);
int32_t TNetDoc_DocumentOpen(TNetDoc* doc, void* script_thread, int32_t mime_type);
int32_t TNetDoc_DocumentClose(TNetDoc* doc, void* script_thread, TContent** out_content);

// ---- Parsing support -------------------------------------------------------------------------
int32_t TNetDoc_ParseRange(TNetDoc* doc, tova_pix item, const char* text, int32_t length, int32_t mode,
                           uint32_t parser_flags, tova_pix owner, const TRequestOrigin* origin);
int32_t TNetDoc_RewindSpeculation(TNetDoc* doc, tova_pix stop_item, tova_bool stop_is_parent);
tova_bool TNetDoc_BeginMetainfo(TNetDoc* doc);
void TNetDoc_EndMetainfo(TNetDoc* doc);
tova_bool TNetDoc_NotifyItem(TNetDoc* doc, tova_pix item, int32_t type);
// Told just before items are inserted, moved or removed at the item (and at
// the second, nil for none): what the page's scripts hold of the tree there
// is read again.
void TNetDoc_OutlineWillChange(TNetDoc* doc, tova_pix item, tova_pix second);
void TNetDoc_NotifyVirusCheckResult(TNetDoc* doc, int32_t code);

// ---- Tree operations (tova_netdoc_tree.cpp) --------------------------------------------------
// Items outside the document live under the outline's kept-items holder (made
// by scripts, imported, still referenced) or its removed-items holder (pruned
// after each step). Results are 0 or a negative code; TOVA_E_WOULDBLOCK from a
// script-facing operation asks the script to call again later.

// Primitives of the parsers and the page maker's mutations; first and last of
// a run share their parent.
int32_t TNetDoc_MoveNodes(TNetDoc* doc, tova_pix parent, tova_pix before, tova_pix first, tova_pix last);
int32_t TNetDoc_DetachNodes(TNetDoc* doc, tova_pix first, tova_pix last);
int32_t TNetDoc_DetachNode(TNetDoc* doc, TPageMaker* page_maker, tova_pix item);
int32_t TNetDoc_ReplaceRange(TNetDoc* doc, tova_pix parent, tova_pix before, tova_pix first, tova_pix last,
                             tova_pix old_first, tova_pix old_last);
// Places a run by range-parse mode (TOVA_NETDOC_RANGE_*; others count as children).
int32_t TNetDoc_InsertByMode(TNetDoc* doc, tova_pix item, int32_t mode, tova_pix first, tova_pix last);
void TNetDoc_DropOrphan(TNetDoc* doc, tova_pix item);
// TOVA_E_INVAL when the change is not allowed; a refusal of the parser's
// query unchain is passed on.
int32_t TNetDoc_CheckInsert(TNetDoc* doc, tova_pix parent, tova_pix before, tova_pix first, tova_pix last,
                            int32_t origin);
int32_t TNetDoc_CheckRemove(TNetDoc* doc, tova_pix parent, tova_pix first, tova_pix last, int32_t origin);
int32_t TNetDoc_CheckReplace(TNetDoc* doc, tova_pix parent, tova_pix first, tova_pix last, tova_pix old_item,
                             int32_t origin);
// The change checked as above and made in the tree at once, for a document
// nothing lays out and for the parsers' hooks.
int32_t TNetDoc_InsertNodesAtOnce(TNetDoc* doc, tova_pix parent, tova_pix before, tova_pix first, tova_pix last,
                                  int32_t origin);
int32_t TNetDoc_RemoveNodesAtOnce(TNetDoc* doc, tova_pix parent, tova_pix first, tova_pix last, int32_t origin);
int32_t TNetDoc_ReplaceNodesAtOnce(TNetDoc* doc, tova_pix parent, tova_pix first, tova_pix last, tova_pix old_item,
                                   int32_t origin);

// Script changes: the page maker does them with a pane, the parser class without;
// TOVA_E_GENERIC when neither offers the operation.
int32_t TNetDoc_InsertNodes(TNetDoc* doc, tova_pix parent, tova_pix before, tova_pix first, tova_pix last,
                            int32_t origin);
int32_t TNetDoc_RemoveNodes(TNetDoc* doc, tova_pix parent, tova_pix first, tova_pix last, int32_t origin);
int32_t TNetDoc_ReplaceNodes(TNetDoc* doc, tova_pix parent, tova_pix first, tova_pix last, tova_pix old_item,
                             int32_t origin);
int32_t TNetDoc_InsertAdjacent(TNetDoc* doc, tova_pix item, int32_t position, tova_pix first, tova_pix last,
                               int32_t origin);
// The parent and the item before which a run goes at an adjacent position
// (before, first in, last in or after the item; none before: at the end).
void TNetDoc_AdjacentPlace(TNetDoc* doc, tova_pix item, int32_t position, tova_pix* out_parent, tova_pix* out_before);

// New items go under the kept-items holder.
int32_t TNetDoc_CreateElement(TNetDoc* doc, const char* name, int32_t length, uint32_t flags, tova_pix* out_item);
int32_t TNetDoc_CreateElementNS(TNetDoc* doc, const char* ns, int32_t ns_length, const char* prefix,
                                int32_t prefix_length, const char* local, int32_t local_length, tova_pix* out_item);
tova_pix TNetDoc_CreateText(TNetDoc* doc, const char* text, int32_t length, uint32_t flags);
tova_pix TNetDoc_CreateComment(TNetDoc* doc, const char* text, int32_t length);
tova_pix TNetDoc_CreateCDATA(TNetDoc* doc, const char* text, int32_t length);
tova_pix TNetDoc_CreateFragment(TNetDoc* doc);
int32_t TNetDoc_ImportNode(TNetDoc* doc, TNetDoc* source, tova_pix item, tova_bool deep, tova_pix* out_item);

// A nil namespace looks the attribute up by name.
int32_t TNetDoc_SetAttribute(TNetDoc* doc, tova_pix element, const char* ns, int32_t ns_length, const char* prefix,
                             int32_t prefix_length, const char* name, int32_t length, const char* value,
                             int32_t value_length, int32_t origin);
int32_t TNetDoc_RemoveAttribute(TNetDoc* doc, tova_pix element, const char* ns, int32_t ns_length, const char* name,
                                int32_t length, int32_t origin);

int32_t TNetDoc_SetText(TNetDoc* doc, tova_pix item, const char* text, int32_t length, int32_t origin);
int32_t TNetDoc_AppendText(TNetDoc* doc, tova_pix item, const char* text, int32_t length, uint32_t flags);
int32_t TNetDoc_SplitText(TNetDoc* doc, tova_pix item, int32_t char_offset, tova_pix* out_item, int32_t origin);
// One run of adjacent texts per call: TOVA_E_WOULDBLOCK after a merge, 0 when none is left.
int32_t TNetDoc_NormalizeText(TNetDoc* doc, tova_pix element, int32_t origin);

// True while the parser has not closed the item yet (an element still open
// in it): what comes next may go inside.
tova_bool TNetDoc_IsItemRetained(TNetDoc* doc, tova_pix item);
// Whether the parser waits for the script that runs in this interpreter
// state (a script element of the document, or one it wrote): the parser
// goes on only once that script has ended.
tova_bool TNetDoc_MustParserWaitFor(TNetDoc* doc, const struct TJSThread* state);
// The script element whose script runs in this interpreter state while the
// parser waits for it; nil when the parser waits for no script of the state.
tova_pix TNetDoc_AwaitedScriptElement(TNetDoc* doc, const struct TJSThread* state);
tova_bool TNetDoc_IsMutationPending(TNetDoc* doc, tova_pix item);
// What the DOM asks before it acts on an item's layout: a change that asked
// for the item or touches it has still to be carried out.
tova_bool TNetDoc_IsItemBusy(TNetDoc* doc, tova_pix item);
tova_bool TNetDoc_IsInMutationRange(TNetDoc* doc, tova_pix item);
tova_bool TNetDoc_IsInPartialRange(TNetDoc* doc, tova_pix item);
int32_t TNetDoc_QueryUnchain(TNetDoc* doc, int32_t origin, tova_pix item);
int32_t TNetDoc_NotifyDetach(TNetDoc* doc, tova_pix item);

// The event target of an element (or of the outline's root) in the pane's
// depot, with the pane's script context; other items have none. The element's
// layout item is made and kept in it when it has none. False only when a
// target cannot be made; without a pane true and no target. The find form
// makes nothing: an element not yet laid out gives the context and no target.
tova_bool TNetDoc_EventTarget(TNetDoc* doc, tova_pix item, TPageScriptContext** out_context, tova_pix* out_target);
tova_bool TNetDoc_FindEventTarget(TNetDoc* doc, tova_pix item, TPageScriptContext** out_context,
                                  tova_pix* out_target);

// Byte offsets of character offsets; the outputs are -1 on failure.
int32_t TNetDoc_CharOffsetToBytes(TNetDoc* doc, const char* text, int32_t length, int32_t charset,
                                  int32_t char_offset, int32_t* out_bytes);
int32_t TNetDoc_TextRangeBytes(TNetDoc* doc, tova_pix item, int32_t char_start, int32_t char_count,
                               int32_t* out_offset, int32_t* out_count);

// ---- The pane's chain ------------------------------------------------------------------------
struct TNetDocChain {
    TNetDocClass* fClassRef;
    TNetDoc fFirst;
    TNetDoc* fCurrent;  // the most recently started document; none before the first start
    TBrowserPane* fPane;
};

void TNetDocChain_Initialize(TNetDocChain* holder, TNetDocClass* cls, TBrowserPane* pane);
