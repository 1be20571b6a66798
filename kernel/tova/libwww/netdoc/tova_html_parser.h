// HTML parser: the content-parser class that turns an HTML or XHTML content
// into the document tree. It reads the content through the reader framework and
// the markup tokenizer one token at a time; the token handler passes tags to the
// tree builder and handles text, references, comments, CDATA, processing
// instructions, the DOCTYPE and the character-set switch itself.
//
// A token handler may be called again inside a document.write of a script that
// the parser started; everything it keeps lives in the parser record, never in
// locals across a call into the network document.
#pragma once

#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/reader/tova_xxmltokenizer.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_html_words.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

struct TPageObserverTable;

struct TTextHTMLParser;
struct TPageScriptContext;
struct TPageStyleSheets;

// ---- Parser flags (fFlag) ---------------------------------------------------------------------
enum : uint32_t {
    TOVA_HTML_PARSER_FLAG_INBODY = 0x1,
    TOVA_HTML_PARSER_FLAG_INCELL = 0x2,
    TOVA_HTML_PARSER_FLAG_INSELECT = 0x4,
    TOVA_HTML_PARSER_FLAG_INIFRAME = 0x8,
    TOVA_HTML_PARSER_FLAG_INAPPLET = 0x10,
    TOVA_HTML_PARSER_FLAG_INMAP = 0x20,
    TOVA_HTML_PARSER_FLAG_FRAME = 0x40,
    TOVA_HTML_PARSER_FLAG_VISUALCONTENT = 0x80,
    TOVA_HTML_PARSER_FLAG_RESTART = 0x100,
    TOVA_HTML_PARSER_FLAG_BREAK = 0x200,
    TOVA_HTML_PARSER_FLAG_STOPREADABLE = 0x400,
    TOVA_HTML_PARSER_FLAG_CHARSETFIXED = 0x800,
    TOVA_HTML_PARSER_FLAG_HASBASE = 0x1000,
    TOVA_HTML_PARSER_FLAG_SKIPSPACE_START = 0x2000,
    TOVA_HTML_PARSER_FLAG_SKIPSPACE_END = 0x4000,
    TOVA_HTML_PARSER_FLAG_SKIPNEWLINE = 0x8000,
    TOVA_HTML_PARSER_FLAG_TREECHANGED = 0x10000,
    TOVA_HTML_PARSER_FLAG_IS_XHTML = 0x20000,
    TOVA_HTML_PARSER_FLAG_NAMESPACES = 0x40000,
    TOVA_HTML_PARSER_FLAG_WITHOUT_FRAME = 0x100000,
    TOVA_HTML_PARSER_FLAG_PARTIAL = 0x200000,
    TOVA_HTML_PARSER_FLAG_SEENSTARTTAG = 0x400000,
    TOVA_HTML_PARSER_FLAG_QUIRKS = 0x800000,
    TOVA_HTML_PARSER_FLAG_RAWOPEN = 0x1000000,
    // The head is complete: visible content, a frameset or the end came. A
    // flag, so that the state a speculative undo returns to carries it.
    TOVA_HTML_PARSER_FLAG_TREEREADY = 0x2000000,
    TOVA_HTML_PARSER_FLAG_SPECULATIVE = 0x4000000,
    TOVA_HTML_PARSER_FLAG_PANEPENDING = 0x8000000,
    TOVA_HTML_PARSER_FLAG_HASHTML = 0x10000000,
    TOVA_HTML_PARSER_FLAG_HASHEAD = 0x20000000,
};
inline constexpr uint32_t TOVA_HTML_PARSER_SKIPFLAGS = TOVA_HTML_PARSER_FLAG_SKIPSPACE_START |
                                                       TOVA_HTML_PARSER_FLAG_SKIPSPACE_END |
                                                       TOVA_HTML_PARSER_FLAG_SKIPNEWLINE;

// Raw-text kinds of the tokenizer mode.
enum : uint32_t {
    TOVA_HTML_RAW_NONE = 0,
    TOVA_HTML_RAW_PLAINTEXT = 8,
    TOVA_HTML_RAW_RCDATA = 16,
    TOVA_HTML_RAW_SCRIPT = 32,
};

// Class flags.
enum : uint32_t {
    TOVA_HTML_CLASS_XHTML = 0x1,         // XML contents are parsed as XHTML
    TOVA_HTML_CLASS_NAMESPACES = 0x2,    // XML namespace prefixes are resolved in XHTML
    TOVA_HTML_CLASS_SPECULATIVE = 0x4,   // scripts may be passed over speculatively
    TOVA_HTML_CLASS_XHTML_WRITE = 0x8,   // document.write is accepted in XHTML
    // The BREK08-2nd handsets' tree: html and head are made when the parse
    // begins, double-click, context-menu and wheel handlers are plain
    // attributes (those handsets have no such events), xml is an unknown
    // element, not a data island, and a meta content-language is passed over.
    TOVA_HTML_CLASS_OLDER_TREE = 0x10,
};

// Pane option bits the parser reads (word 2, word 3) and the browser's frame options.
enum : uint32_t {
    TOVA_PANE_OPT2_TABLES_OFF = 0x8,
    TOVA_PANE_OPT2_PLUGINS_OFF = 0x10,
    TOVA_PANE_OPT2_FRAMES_OFF = 0x20,
    TOVA_PANE_OPT2_IFRAMES_OFF = 0x40,
    TOVA_PANE_OPT2_NAMESPACES = 0x2000,
    TOVA_PANE_OPT3_IMAGES_OFF = 0x2,
    TOVA_PANE_OPT3_NO_LINES = 0x800,
    TOVA_PANE_OPT3_HIDE_NOSCRIPT = 0x10000,
    TOVA_BROWSER_FRAMES_FLATTEN = 0x1,
    TOVA_BROWSER_FRAMES_INLINE = 0x2,
    TOVA_BROWSER_FRAMES_BY_COLS = 0x4,
};

// ---- Attribute collector ------------------------------------------------------------------------
inline constexpr int32_t TOVA_MARKUPTAG_CAPACITY = 20;

struct TMarkupTagEntry {
    const THTMLAttrInfo* fAttr;  // the table record, or the unknown record with a name text
    const char* fName;           // the name text of an unknown attribute
    int32_t fNameLength;
    const char* fValue;  // nil: no value
    int32_t fValueLength;
    uint32_t fKind;
};

struct TMarkupTag {
    TMarkupTagEntry fFixed[TOVA_MARKUPTAG_CAPACITY];
    TMarkupTagEntry* fEntries;  // fFixed, or a fixed block of the tank when more are collected
    int32_t fCount;
    int32_t fCapacity;
    uint32_t fTokenSet[8];  // one bit per attribute token collected
    TTextHTMLParser* fParser;
};

void TMarkupTag_Reset(TMarkupTag* tag);
// The entry index; -1 when the token is already collected; -6 out of memory.
int32_t TMarkupTag_Add(TMarkupTag* tag, const THTMLAttrInfo* attr, const char* name, int32_t name_length,
                       const char* value, int32_t value_length);
// The entry index, -1 when a token was asked for that was never collected, -2 not found.
int32_t TMarkupTag_FindAttribute(const TMarkupTag* tag, const char* name, int32_t length);
void TMarkupTag_Remove(TMarkupTag* tag, int32_t index);
// The tree's attribute list of the entries (nil when none is left) and the OR of
// their kinds; false when memory runs out.
tova_bool TMarkupTag_Build(TMarkupTag* tag, TPageOutline* outline, tova_pix* out_list, uint32_t* out_kinds);

// ---- The class ----------------------------------------------------------------------------------
using THTMLAttrFilterProc = tova_bool (*)(TTextHTMLParser* parser, const THTMLElementInfo* element, TMarkupTag* tag);
// A token procedure of a derived class: true on success, false on failure.
using THTMLTokenProc = tova_bool (*)(TTextHTMLParser* parser, TXXMLToken* token);

struct THTMLParserClass {
    TContentParserClass fBase;
    uint32_t fFlags;  // TOVA_HTML_CLASS_*
    const TXXMLTokenizerClass* fTokenizerClass;
    TReaderHandlerClass fHandlerClass;
    const uint32_t* fFrameOptions;  // the browser's frame display options, nil none
    THTMLTokenProc fText;
    THTMLTokenProc fStartTag;
    THTMLTokenProc fEndTag;
    THTMLTokenProc fReference;
    THTMLTokenProc fPI;
    THTMLTokenProc fCDATA;
    THTMLTokenProc fComment;
    THTMLTokenProc fDoctype;
    THTMLAttrFilterProc fAttrFilter;
    // The HTML start of a derived class that builds its tree another way.
    tova_bool (*fHTMLStart)(TContentParser* self, const TContentParserClass* cls, TContent* content, void* netdoc,
                            TPageOutline* outline, tova_bool restart);
};

// Fills the class record; `tokenizer_class` must live as long as the class.
void TextHTMLParser_Initialize(THTMLParserClass* cls, const TXXMLTokenizerClass* tokenizer_class, void* url_module,
                               const TCDataFormatterClass* formatter_class,
                               const TContentSnifferConfig* sniffer_config, const TxxMLSchema* schema,
                               int32_t* time_slice_pref);
void TextHTMLParser_Finalize(THTMLParserClass* cls);
// The formatter set-up before an HTML start: named references and the
// Windows-1252 reading of C1 code points; other parsers of HTML take it too.
void TextHTMLParser_PreStart(TContentParser* self);
// The class of documents made from a single image or object: a copy of the
// HTML class whose start builds the whole tree (an img, or an object filling
// the page) and whose progress is always finished.
void TextHTMLParser_InitializeObjectDocument(THTMLParserClass* cls, const THTMLParserClass* html_class);

// ---- The parser ---------------------------------------------------------------------------------
// The parser state saved around a range parse and at a passed-over script.
struct THTMLSavedState {
    uint32_t fFlag;
    tova_pix fWriterPix;
    uint32_t fRawKind;
    int16_t fRawTextToken;
    int16_t fTableNests;
    int32_t fPreNests;
    tova_pix fFormPix;
    int32_t fRewindOffset;
};

// A script passed over by a speculative parse: the state after its end tag,
// the content offset there and the tree's flags then. Kept as a tree item.
struct THTMLScriptState {
    THTMLSavedState fState;
    int32_t fOffset;
    uint32_t fTreeFlag;
};
static_assert(sizeof(THTMLScriptState) == 36);

// Range-begin flags: the whole fragment is plain text.
enum : uint32_t { TOVA_HTML_RANGE_PLAINTEXT = 0x1 };

struct THTMLReaderHandler {
    TReaderHandler fBase;
    TTextHTMLParser* fParser;
};

// An XML namespace declaration in scope (with namespaces on).
struct THTMLNamespaceDecl {
    THTMLNamespaceDecl* fNext;  // most recent first
    char* fPrefix;              // fixed block, NUL-terminated; "" for the default
    char* fURI;
    tova_pix fOwner;  // nil while the declaring tag's element is not made
};

// Element tokens -1 (unknown) to 126 have an open count of their own.
constexpr int32_t TOVA_HTML_OPEN_TOKENS = 128;

struct TTextHTMLParser {
    TContentParser fBase;
    uint32_t fFlag;
    tova_pix fWriterPix;
    tova_pix fPartialRoot;
    int16_t fRawTextToken;
    // Counts of open elements, 32-bit: markup nested deeper than 16 bits count
    // would wrap them negative, and no end tag would bring them back.
    int32_t fTableNests;
    int32_t fPreNests;
    tova_pix fFormPix;
    TXXMLTokenizer fTokenizer;
    THTMLReaderHandler fHandler;
    TReader fReader;
    TReaderInput fInput;
    TMarkupTag fTag;
    int32_t fLineBase;
    int32_t fRewindOffset;
    // From this offset on the input holds no title end tag (an unterminated
    // title's rewind found none); -1 until one is found.
    int32_t fTitleEndAbsentFrom;
    THTMLNamespaceDecl* fNamespaces;
    const TxxMLInfo* fCurrentMLInfo;
    int32_t fStartedScripts;
    // The content input: bytes taken from the content reader and not yet parsed.
    tova_vhandle fPending;
    int32_t fPendingSize;  // the buffer's size
    int32_t fPendingStart;
    int32_t fPendingLength;
    int32_t fContentOffset;  // content offset of the first pending byte taken from the content
    // Bytes at the front of the pending ones that a finished script wrote: they
    // are read before the content bytes already taken and have no content offset.
    int32_t fPendingWritten;
    tova_bool fInputEnded;
    tova_bool fClosed;
    const char* fLineMark;  // the counting mark in the current chunk
    int32_t fDocMode;       // 0 quirks, 1 almost standards, 2 standards
    int32_t fTagEndOffset;  // content offset just after the tag being handled, -1 none
    const char* fTokenAt;   // the first byte of the token being handled
    THTMLSavedState fSaveStorage;  // the document's state while a range parse runs
    tova_pix fScriptStatePix;      // the record of the started script a speculative undo returns to
    tova_pix fSpeculationMarker;   // the empty comment that holds the speculation point, nil none
    // The naming entry looked up once for a parse step (every tag asks for it);
    // fStepNamingKnown is false outside a step.
    const TxxMLSchemaEntry* fStepNaming;
    tova_bool fStepNamingKnown;
    // A token the last step could not end (nothing of it consumed): its content
    // offset (-1 none), how many bytes from there that step had and how many
    // have been looked at since, and the tokenizer's mode then. Bytes that
    // cannot end it or change its scan leave it open: no step parses them.
    int32_t fOpenOffset;
    int32_t fOpenScanned;
    int32_t fOpenSeen;
    uint32_t fOpenMode;
    // What ends that token (fShape 0 while the parser's own parse has not
    // found it), and the content offset up to which the bytes not yet read have been
    // looked at in the content itself: a piece that cannot end the token is not
    // even taken in.
    TXXMLOpenStops fOpenStops;
    int32_t fOpenAhead;
    // The step stopped at a text that may go on in bytes still to come.
    tova_bool fTextWaited;
    // The text item last given a lone CR at its end where line breaks are
    // kept: an LF that comes next into it (a reference, a later piece) is the
    // same line break, as it is when the two arrive together.
    tova_pix fCRTextPix;
    // A page in a set whose bytes are no ASCII (UTF-16, UCS-2, UCS-4) is
    // taken in as UTF-8, one in ISO-2022-JP as Shift_JIS, and its content
    // offsets count that text: the record converts it piece by piece, and a
    // read again from an offset makes the text again from the start,
    // dropping fWideSkip bytes.
    TCharSetPieces fWidePieces;
    int32_t fWideSkip;
    // How many of the open elements (the current node and its ancestors, up
    // to a range parse's root) have each element token (at token + 1) and each
    // element flag bit: a search for what none of them is ends at once rather
    // than after a walk up a chain that markup may nest 100,000 deep. A count
    // may be above the truth, never below it.
    int32_t fOpenTokens[TOVA_HTML_OPEN_TOKENS];
    int32_t fOpenFlags[32];
};
static_assert(sizeof(TTextHTMLParser) <= sizeof(uContentParser));

inline TTextHTMLParser* TextHTMLParser_From(TContentParser* base) { return reinterpret_cast<TTextHTMLParser*>(base); }
inline const THTMLParserClass* TextHTMLParser_Class(const TTextHTMLParser* parser)
{
    return reinterpret_cast<const THTMLParserClass*>(parser->fBase.fClass);
}
inline TNetDoc* TextHTMLParser_NetDoc(const TTextHTMLParser* parser)
{
    return static_cast<TNetDoc*>(parser->fBase.fNetDoc);
}
// Told before the parser adds children to its current node or takes them away.
inline void TextHTMLParser_WillChange(const TTextHTMLParser* parser)
{
    if (TNetDoc* doc = TextHTMLParser_NetDoc(parser))
        TNetDoc_OutlineWillChange(doc, parser->fWriterPix, tova_pix_nil);
}
TBrowserPane* TextHTMLParser_Pane(const TTextHTMLParser* parser);
uint32_t TextHTMLParser_PaneOption(const TTextHTMLParser* parser, int32_t word);
uint32_t TextHTMLParser_FrameOptions(const TTextHTMLParser* parser);
TPageScriptContext* TextHTMLParser_Scripts(const TTextHTMLParser* parser);
TBrowser* TextHTMLParser_Browser(const TTextHTMLParser* parser);
// The browser's observers of its pages, none when nobody listens.
const TPageObserverTable* TextHTMLParser_Observers(const TTextHTMLParser* parser);
// The set of the bytes the parser reads: the document's, but UTF-8 for a
// document in a set whose bytes are no ASCII, which is taken in as UTF-8.
int32_t TextHTMLParser_CharSet(const TTextHTMLParser* parser);
// The line of the current token.
int32_t TextHTMLParser_LineNumber(TTextHTMLParser* parser, const char* at);
// The content offset of a byte of the current input, -1 for text from outside the content.
int32_t TextHTMLParser_Offset(TTextHTMLParser* parser, const char* at);
// The parser's own handling of a token kind, for a class procedure that
// takes some tokens and leaves the others to it.
tova_bool TextHTMLParser_DefaultCDATA(TTextHTMLParser* parser, TXXMLToken* token);
tova_bool TextHTMLParser_DefaultComment(TTextHTMLParser* parser, TXXMLToken* token);
tova_bool TextHTMLParser_DefaultText(TTextHTMLParser* parser, TXXMLToken* token);
tova_bool TextHTMLParser_DefaultStartTag(TTextHTMLParser* parser, TXXMLToken* token);
tova_bool TextHTMLParser_DefaultEndTag(TTextHTMLParser* parser, TXXMLToken* token);
uint32_t TextHTMLParser_RawKind(const TTextHTMLParser* parser);
void TextHTMLParser_SetRawKind(TTextHTMLParser* parser, uint32_t kind, int32_t token);

// ---- Shared by the tree builder and the head elements -------------------------------------------
// Opens an element of the record under the current node (the tag's attribute text,
// nil for an implied element) and makes it the current node; nil on failure.
tova_pix TextHTMLParser_OpenElement(TTextHTMLParser* parser, const THTMLElementInfo* element, const char* name,
                                    int32_t name_length, const char* attrs, int32_t attrs_length, int32_t offset);
// Closes the current node.
void TextHTMLParser_CloseCurrent(TTextHTMLParser* parser);
// The open counts: an element of the record opened (delta 1) or closed (-1),
// and counted anew after the current node was set otherwise.
void TextHTMLParser_CountOpen(TTextHTMLParser* parser, const THTMLElementInfo* element, int32_t delta);
void TextHTMLParser_RecountOpen(TTextHTMLParser* parser);
// False when no open element has the token, or any of the element flags.
bool TextHTMLParser_MayBeOpen(const TTextHTMLParser* parser, int32_t token);
bool TextHTMLParser_MayBeOpenWith(const TTextHTMLParser* parser, uint32_t flags);
// Collects the attributes of a tag for an element into the parser's collector.
tova_bool TextHTMLParser_CollectAttributes(TTextHTMLParser* parser, const THTMLElementInfo* element,
                                           const char* attrs, int32_t attrs_length);
void TextHTMLParser_RegisterEvents(TTextHTMLParser* parser, const THTMLElementInfo* element, tova_pix item);
// Appends a text (or a no-break-space or soft-hyphen text) to the current node.
enum : int32_t { TOVA_HTML_TEXT_PLAIN = 0, TOVA_HTML_TEXT_NBSP = 1, TOVA_HTML_TEXT_SHY = 2 };
tova_bool TextHTMLParser_InsertText(TTextHTMLParser* parser, const char* text, int32_t length, int32_t offset,
                                    tova_bool white_only, int32_t variant = TOVA_HTML_TEXT_PLAIN);
// The charset switch of a declaration; true when reading must stop for a restart.
tova_bool TextHTMLParser_SwitchCharSet(TTextHTMLParser* parser, int32_t charset);
void TextHTMLParser_MarkTreeReady(TTextHTMLParser* parser);
// The content parser records the character sets in the tree as soon as it knows
// them; the head stays open for declarations until the parser marks it ready.
inline bool TextHTMLParser_TreeReady(const TTextHTMLParser* parser)
{
    return (parser->fFlag & TOVA_HTML_PARSER_FLAG_TREEREADY) != 0;
}
void TextHTMLParser_TellFrameMode(TTextHTMLParser* parser, bool frameset);

// ---- Tree builder (tova_html_builder.cpp) -------------------------------------------------------
tova_bool TTextHTMLParser_StartTag(TTextHTMLParser* parser, const THTMLElementInfo* element, const char* name,
                                   int32_t name_length, const char* attrs, int32_t attrs_length, int32_t offset);
tova_bool TTextHTMLParser_EndTag(TTextHTMLParser* parser, const THTMLElementInfo* element);
tova_bool TTextHTMLParser_TextInsert(TTextHTMLParser* parser, const char* text, int32_t length, int32_t offset,
                                     tova_bool white_only, int32_t variant);
void TTextHTMLParser_DoCloseAll(TTextHTMLParser* parser);
const THTMLElementInfo* TTextHTMLParser_ElementInfo(TTextHTMLParser* parser);
// Ancestor search modes.
enum : int32_t {
    TOVA_HTML_SEARCH_EXACT = 0,
    TOVA_HTML_SEARCH_EXACT_TABLE = 2,
    TOVA_HTML_SEARCH_FLAGS_TABLE = 3,
    TOVA_HTML_SEARCH_EXACT_SELECT = 4,
    TOVA_HTML_SEARCH_FLAGS_SELECT = 5,
};
int32_t TTextHTMLParser_Search(TTextHTMLParser* parser, int32_t mode, const THTMLElementInfo* wanted, uint32_t flags,
                               const THTMLElementInfo** out_found, tova_pix* out_item);
void TTextHTMLParser_Close(TTextHTMLParser* parser, int32_t count);

// Whether a noembed, noframes or noscript element's content is hidden.
bool TTextHTMLParser_ContentHidden(TTextHTMLParser* parser, int32_t token);
// The frameset that replaced an implied body is named body again.
void TTextHTMLParser_RenameFramesetToBody(TTextHTMLParser* parser);

// ---- Range parse, tree-change hooks, speculation (tova_html_range.cpp) ---------------------------
void TextHTMLParser_InitializeRange(THTMLParserClass* cls);
// 0 allowed; TOVA_E_INVAL refused; TOVA_E_WOULDBLOCK when a speculative parse must be undone first.
int32_t TTextHTMLParser_QueryUnchain(TContentParser* self, int32_t origin, tova_pix item);
// A script marked to run later reached its end tag: its state is saved and a
// speculative parse begins unless one runs; false when memory runs out.
tova_bool TextHTMLParser_PassScript(TTextHTMLParser* parser, tova_pix script);
// After a parse step: starts the passed-over scripts in order; false on failure.
tova_bool TextHTMLParser_CheckSpeculation(TTextHTMLParser* parser);
void TextHTMLParser_EndSpeculation(TTextHTMLParser* parser);
// Takes back everything parsed after the started script and reads on from its end tag.
int32_t TextHTMLParser_UndoSpeculation(TTextHTMLParser* parser);
// Points the content input and the tree's read position back at a content offset.
void TextHTMLParser_ReadAgainFrom(TTextHTMLParser* parser, int32_t offset);

// ---- Head and resource elements (tova_html_head.cpp) --------------------------------------------
tova_bool HTMLHead_Base(TTextHTMLParser* parser, tova_pix element);
tova_bool HTMLHead_Meta(TTextHTMLParser* parser, tova_pix element);
// The document's language, in place of the one it had; false out of memory.
tova_bool HTMLHead_SetLanguage(TPageOutline* outline, const char* text, int32_t length);
tova_bool HTMLHead_Link(TTextHTMLParser* parser, tova_pix element);
tova_bool HTMLHead_StyleEnd(TTextHTMLParser* parser, tova_pix element);
void HTMLHead_TitleEnd(TTextHTMLParser* parser, tova_pix element);
tova_bool HTMLHead_ScriptSetUp(TTextHTMLParser* parser, tova_pix element, int32_t offset);
tova_bool HTMLHead_ScriptEnd(TTextHTMLParser* parser, tova_pix element);
// Hands a script element to the network document to run; false when memory runs out.
tova_bool HTMLHead_StartScript(TTextHTMLParser* parser, tova_pix element);
tova_bool HTMLHead_StyleSheetPI(TTextHTMLParser* parser, tova_pix item, const char* data, int32_t length);
// Takes the sheets and scripts that the items of the tree registered with the
// pane out of its lists, before the tree is read again from its start.
void HTMLHead_ForgetTree(TTextHTMLParser* parser);
// The class's script-source procedure.
int32_t HTMLHead_ScriptSource(TContentParser* base, void* script, TString* out_text, void** out_thread);
// Trims an inline script's closing comment line: the new length.
int32_t HTMLHead_TrimComment(const char* text, int32_t length);

// FROM_RANGE: read in markup a script set as a fragment; its record waits
// for the page maker to set it up and run it when it makes the range.
enum : uint32_t { TOVA_HTML_SCRIPT_HAS_RECORD = 0x1, TOVA_HTML_SCRIPT_RUN_LATER = 0x2, TOVA_HTML_SCRIPT_FROM_RANGE = 0x4 };
tova_bool TextHTMLParser_ReadWords(TTextHTMLParser* parser, tova_pix element, THTMLElementWords* out_words);
void TextHTMLParser_WriteWords(TTextHTMLParser* parser, tova_pix element, const THTMLElementWords* words);
// The value of an attribute of an element by token: true with a copy in a new
// string (released by the caller), or false when absent; out of memory sets *out_nomem.
tova_bool TextHTMLParser_AttrValue(TTextHTMLParser* parser, tova_pix element, int32_t attr_token,
                                   TString* out_value, tova_bool* out_nomem);
