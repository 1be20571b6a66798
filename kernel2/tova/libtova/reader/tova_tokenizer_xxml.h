// The markup token recogniser of every markup reader of the second line, and
// the reference expander beside it.
//
// The recogniser cuts one token at a time from the front of a byte range:
// text, tags, references, processing instructions, comments, CDATA sections
// and document types. It allocates nothing and keeps nothing between calls
// but its mode and state words, so a token that runs over the available end
// answers "more data" and is cut again from its first byte once more bytes
// have come. Every field of a token points into the caller's bytes.
//
// The reference expander turns character and entity references into bytes
// of the document's character set and expands whole texts with the
// white-space rules of their context.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/token/tova_token.h"

namespace tova2 {

// ---- Tokens ----------------------------------------------------------------------------
enum : int32_t {
    TOVA_XXML_TOKEN_ERROR = -1,  // malformed markup kept as an error token
    TOVA_XXML_TOKEN_START_TAG = 0,
    TOVA_XXML_TOKEN_END_TAG = 1,
    TOVA_XXML_TOKEN_EMPTY_TAG = 2,  // XML syntax only
    TOVA_XXML_TOKEN_TEXT = 3,
    TOVA_XXML_TOKEN_REFERENCE = 4,  // after the ampersand, without the semicolon
    TOVA_XXML_TOKEN_PI = 5,
    TOVA_XXML_TOKEN_COMMENT = 6,
    TOVA_XXML_TOKEN_CDATA = 7,
    TOVA_XXML_TOKEN_DOCTYPE = 8,
};

struct TXXMLToken {
    int32_t fKind;
    tova_slice fWhole;     // the bytes the token consumes
    tova_slice fName;      // tag name, text, reference, PI target, comment and CDATA text, DOCTYPE name
    tova_slice fData;      // tag attribute text, PI data
    tova_slice fPublicID;  // DOCTYPE only, without quotes
    tova_slice fSystemID;
    tova_slice fSubset;  // inside the brackets
};

// ---- Mode and state words --------------------------------------------------------------
enum : uint32_t {
    TOVA_XXML_MODE_HTML = 0x1,
    TOVA_XXML_MODE_XML = 0x2,     // "/>" makes an empty-element tag, "?>" ends a PI
    TOVA_XXML_MODE_STRICT = 0x4,  // malformed markup is always an error
    TOVA_XXML_MODE_PLAINTEXT = 0x8,
    TOVA_XXML_MODE_REPLACEABLE = 0x10,  // title, textarea: end tags and references only
    TOVA_XXML_MODE_RAWTEXT = 0x20,      // script, style...: end tags and comments only
    TOVA_XXML_RECOVER_PI = 0x40,        // each: malformed markup of the kind becomes an error token
    TOVA_XXML_RECOVER_TAG = 0x80,       // tags and other markup
    TOVA_XXML_RECOVER_CDATA = 0x100,    // an unterminated CDATA section is an error too
    TOVA_XXML_RECOVER_COMMENT = 0x200,
    TOVA_XXML_RECOVER_DOCTYPE = 0x400,
    TOVA_XXML_RECOVER_REFERENCE = 0x800,
    TOVA_XXML_STATE_ERROR = 0x1000,  // in the state word: an error token was produced
};
inline constexpr uint32_t TOVA_XXML_CONTENT_MODES =
    TOVA_XXML_MODE_PLAINTEXT | TOVA_XXML_MODE_REPLACEABLE | TOVA_XXML_MODE_RAWTEXT;

// Production numbers of the XML grammar.
enum : int32_t {
    TOVA_XXML_ERR_COMMENT = 15,
    TOVA_XXML_ERR_PI = 16,
    TOVA_XXML_ERR_CDSTART = 19,
    TOVA_XXML_ERR_CDEND = 21,
    TOVA_XXML_ERR_XMLDECL = 23,
    TOVA_XXML_ERR_DOCTYPE = 28,
    TOVA_XXML_ERR_ELEMENT = 39,
    TOVA_XXML_ERR_STAG = 40,
    TOVA_XXML_ERR_ATTRIBUTE = 41,
    TOVA_XXML_ERR_ETAG = 42,
    TOVA_XXML_ERR_CHARREF = 66,
    TOVA_XXML_ERR_REFERENCE = 67,
    TOVA_XXML_ERR_ENTITYREF = 68,
    TOVA_XXML_ERR_EXTERNALID = 75,
};

// Recogniser results.
enum : int32_t {
    TOVA_XXML_OK = 0,
    TOVA_XXML_MORE = 1,     // more data is needed; nothing consumed
    TOVA_XXML_ERROR = 2,    // an error token up to the failure point; the code is set
    TOVA_XXML_NOTOKEN = 4,  // no token record
};

// The bytes a step reads; `fEnd` says that none follow.
struct TXXMLInput {
    const char* fText;
    int32_t fLength;
    tova_bool fEnd;
};

// One token at the front of the input with the mode word.
int32_t XXMLRecogniser_Next(uint32_t mode, const TXXMLInput* input, TXXMLToken* token, uint32_t* io_state,
                            int32_t* out_error);

// ---- Recogniser classes and instances --------------------------------------------------
struct TXXMLTokenizer;
using TXXMLNextProc = int32_t (*)(TXXMLTokenizer* tokenizer, const TXXMLInput* input);
using TXXMLResetProc = void (*)(TXXMLTokenizer* tokenizer, uint32_t mode);
using TXXMLBindProc = void (*)(TXXMLTokenizer* tokenizer);

struct TXXMLRecogniserClass {
    int32_t fTokenSize;
    TXXMLNextProc fNext;
    TXXMLResetProc fReset;
    TXXMLBindProc fBind;
};

struct TXXMLTokenizer {
    const TXXMLRecogniserClass* fClass;
    uint32_t fMode;
    uint32_t fState;
    int32_t fError;
    TXXMLToken fToken;
    // The HTML class's own following of raw-text elements.
    tova_bool fTracking;
    const char* fRawName;  // the element whose end tag leaves the content mode
};

void XXMLRecogniser_InitBase(TXXMLRecogniserClass* cls);
void TXXMLTokenizer_Initialize(TXXMLRecogniserClass* cls);  // HTML
void XXMLRecogniser_InitXML(TXXMLRecogniserClass* cls);

// Binds the class to an instance (mode 0 first, then the class's own bits).
void TXXMLTokenizer_Bind(TXXMLTokenizer* tokenizer, const TXXMLRecogniserClass* cls);
int32_t TXXMLTokenizer_Next(TXXMLTokenizer* tokenizer, const TXXMLInput* input);
void TXXMLTokenizer_Reset(TXXMLTokenizer* tokenizer, uint32_t mode);

// The class procedures.
int32_t XXMLRecogniser_NextStep(TXXMLTokenizer* tokenizer, const TXXMLInput* input);
int32_t XXMLRecogniser_NextTracked(TXXMLTokenizer* tokenizer, const TXXMLInput* input);
// The token at the front with the tokenizer's mode, changing nothing.
int32_t XXMLRecogniser_Peek(const TXXMLTokenizer* tokenizer, const TXXMLInput* input, TXXMLToken* out_token);

// ---- Declarations and built-in references ----------------------------------------------
// The data of an "xml" PI. Outputs may be nil; a missing encoding is {nil, 0},
// a missing standalone -1.
tova_bool XXMLRecogniser_ParseXMLDecl(const char* data, int32_t length, tova_slice* out_version,
                                      tova_slice* out_encoding, int32_t* out_standalone);
// "#digits", "#x" hex digits, or apos, amp, gt, lt, quot in any ASCII case.
tova_bool XXMLRecogniser_ResolveBuiltin(const char* name, int32_t length, uint32_t* out_code);

// ---- HTML entities ---------------------------------------------------------------------
struct THTMLEntity {
    TToken fToken;
    uint32_t fCode;
    uint32_t fFlags;  // bit 0: usable without the semicolon
};
inline constexpr int32_t TOVA_HTML_ENTITY_COUNT = 260;
extern const TTokenTable cTova_HTMLEntityTokens;
// Exact (case-sensitive) look-up; nil when no entry has the name.
const THTMLEntity* HTMLEntity_Lookup(const char* name, int32_t length);

// ---- Reference expander ----------------------------------------------------------------
enum : uint32_t {
    TOVA_REF_CP1252 = 0x1,         // 0x80-0x9F are windows-1252 codes
    TOVA_REF_ALLOW_ZERO = 0x2,
    TOVA_REF_NEED_SEMICOLON = 0x4,
    TOVA_REF_BREAKS_TO_SPACE = 0x8,  // TAB, LF, CR
    TOVA_REF_CONTROLS_TO_SPACE = 0x10,
    TOVA_REF_NBSP_TO_SPACE = 0x20,
    TOVA_REF_DROP_WHITE_AFTER_WHITE = 0x40,
    TOVA_REF_KEEP_TAB = 0x80,
    TOVA_REF_NBSP_AS_BYTE = 0x100,
    TOVA_REF_XML_SYNTAX = 0x200,
    TOVA_REF_HTML_SYNTAX = 0x400,
};

struct TRefExpander;
// The owner's named references: 1 with the code.
using TRefEntityProc = tova_bool (*)(TRefExpander* expander, const char* name, int32_t length, tova_bool terminated,
                                     uint32_t* out_code, uint32_t flags);
// Writes a reference itself (out may be nil to measure): the bytes, or -1.
using TRefExpandProc = int32_t (*)(TRefExpander* expander, char* out, const char* name, int32_t length,
                                   tova_bool terminated, int32_t charset, uint32_t flags);
// May write the code itself: 1 with the byte count, else 0.
using TRefEncodeProc = tova_bool (*)(void* user, char* out, uint32_t code, int32_t charset, uint32_t flags,
                                     int32_t* out_bytes);

inline constexpr int32_t TOVA_REF_WORDS = 11;

struct TRefExpanderTemplate {
    void* fUser;
    uint32_t fWords[TOVA_REF_WORDS + 1];  // 1-5: the five contexts' flags, 6-11: zero
    TRefEncodeProc fEncode;
};

struct TRefExpander {
    const TRefExpanderTemplate* fTemplate;
    uint32_t fWords[TOVA_REF_WORDS + 1];
    TRefEntityProc fEntity;
    TRefExpandProc fExpand;
    tova_bool fLastWhite;
    void* fOwner;
};

void TRefExpander_InitTemplate(TRefExpanderTemplate* tmpl, void* user, TRefEncodeProc encode);
const TRefExpanderTemplate* TRefExpander_DefaultTemplate();
void TRefExpander_Init(TRefExpander* expander, const TRefExpanderTemplate* tmpl, void* owner);
// The flags of context 0-4 (0: attribute values).
uint32_t TRefExpander_ContextFlags(const TRefExpander* expander, int32_t context);

tova_bool HTMLEntity_Resolve(TRefExpander* expander, const char* name, int32_t length, tova_bool terminated,
                             uint32_t* out_code, uint32_t flags);
tova_bool TRefExpander_Resolve(TRefExpander* expander, const char* name, int32_t length, tova_bool terminated,
                               uint32_t* out_code, uint32_t flags);
int32_t TRefExpander_Encode(TRefExpander* expander, char* out, uint32_t code, int32_t charset, uint32_t flags);
int32_t TRefExpander_Expand(TRefExpander* expander, char* out, const char* name, int32_t length,
                            tova_bool terminated, int32_t charset, uint32_t flags);
// The expanded length (out may be nil to measure); with XML syntax -8
// (TOVA_E_INVAL) for a reference it cannot expand or a piece it cannot finish.
int32_t TRefExpander_ExpandText(TRefExpander* expander, char* out, const char* text, int32_t length,
                                int32_t source, int32_t target, uint32_t flags);

}  // namespace tova2
