// XML and XHTML tokenizer: the markup tokenizer class of the reader framework.
//
// One scanner serves two dialects through mode flags: XML mode (strict syntax,
// malformed constructs become error tokens) and HTML mode (lenient syntax,
// malformed constructs read as text, raw-text elements). Every token is a set
// of ranges into the reader input's buffer; the tokenizer allocates nothing.
// Every scan is resumable: while the input's end flag is clear, data that ends
// inside a construct answers "too short" and the next call cuts the token at the
// same byte again. The tokenizer remembers how far each of its scanning loops
// got into that token, so a token arriving in pieces is read once, not again
// from its start at every piece.
#pragma once

#include "tova/libtova/clib/tova_clib_split.h"
#include "tova/libtova/reader/tova_reader.h"

// ---- Token kinds (fBase.fType) ------------------------------------------------------------
enum : int32_t {
    TOVA_XXML_TOKEN_ERROR = -1,  // error token, or (lenient) an unrecognised "<!" declaration
    TOVA_XXML_TOKEN_START_TAG = 0,
    TOVA_XXML_TOKEN_END_TAG = 1,
    TOVA_XXML_TOKEN_EMPTY_TAG = 2,  // "/>" in strict mode
    TOVA_XXML_TOKEN_TEXT = 3,
    TOVA_XXML_TOKEN_REFERENCE = 4,  // entity or character reference
    TOVA_XXML_TOKEN_PI = 5,         // processing instruction, the XML declaration included
    TOVA_XXML_TOKEN_COMMENT = 6,
    TOVA_XXML_TOKEN_CDATA = 7,
    TOVA_XXML_TOKEN_DOCTYPE = 8,
};

// ---- fFlags bits --------------------------------------------------------------------------
enum : uint32_t {
    TOVA_XXML_F_HTML = 0x1,
    TOVA_XXML_F_STRICT = 0x2,          // "?>" ends a PI, "/>" makes an empty tag; with 0x4 exact keywords
    TOVA_XXML_F_ERRORS = 0x4,          // with 0x2: malformed constructs become error tokens
    TOVA_XXML_F_RAW_PLAINTEXT = 0x8,   // everything after plaintext is text
    TOVA_XXML_F_RAW_RCDATA = 0x10,     // title, textarea: references still recognised
    TOVA_XXML_F_RAW_SCRIPT = 0x20,     // script, style, xmp: comments still recognised
    TOVA_XXML_F_ERR_PI = 0x40,         // each of these: that construct's errors are error tokens
    TOVA_XXML_F_ERR_TAG = 0x80,
    TOVA_XXML_F_ERR_CDATA = 0x100,
    TOVA_XXML_F_ERR_COMMENT = 0x200,
    TOVA_XXML_F_ERR_DOCTYPE = 0x400,
    TOVA_XXML_F_ERR_REFERENCE = 0x800,
    TOVA_XXML_F_STATUS = 0x1000,  // the last malformed construct became an error token
};
inline constexpr uint32_t TOVA_XXML_F_RAW_MASK = TOVA_XXML_F_RAW_PLAINTEXT | TOVA_XXML_F_RAW_RCDATA |
                                                 TOVA_XXML_F_RAW_SCRIPT;

// ---- Error codes (fError): XML 1.0 grammar production numbers ------------------------
enum : int32_t {
    TOVA_XXML_ERR_COMMENT = 15,
    TOVA_XXML_ERR_PI = 16,
    TOVA_XXML_ERR_CDSTART = 19,
    TOVA_XXML_ERR_CDEND = 21,
    TOVA_XXML_ERR_DOCTYPEDECL = 28,
    TOVA_XXML_ERR_ELEMENT = 39,
    TOVA_XXML_ERR_STAG = 40,
    TOVA_XXML_ERR_ATTRIBUTE = 41,
    TOVA_XXML_ERR_ETAG = 42,
    TOVA_XXML_ERR_CHARREF = 66,
    TOVA_XXML_ERR_REFERENCE = 67,
    TOVA_XXML_ERR_ENTITYREF = 68,
    TOVA_XXML_ERR_EXTERNALID = 75,
};

// ---- Token, tokenizer, class ---------------------------------------------------------------
struct TXXMLToken {
    TReaderToken fBase;    // fType kind, fWhole every byte the token consumes
    TTextSlice fName;      // tag name; text; reference body; PI target; comment, CDATA text; DOCTYPE root
    TTextSlice fData;      // tag attribute text; PI data; DOCTYPE public identifier
    TTextSlice fSystemID;  // DOCTYPE system identifier
    TTextSlice fSubset;    // DOCTYPE internal subset
};

// How far the scanning loops got into the token at one stream offset. Each loop
// that ran is kept with where it began and where it stopped (the latest run of
// a loop that runs once per attribute): a loop's progress depends only on the
// bytes it read and the mode bits, so the same loop begun at the same byte goes
// on from where it stopped.
inline constexpr int32_t TOVA_XXML_RESUME_LOOPS = 24;
struct TXXMLResumeLoop {
    int32_t fFrom;  // where the loop began, bytes after the token's first byte
    int32_t fAt;    // where it stopped, the same way
    int32_t fMark;  // the loop's own state (a text's last line break, a subset's depth)
};
struct TXXMLResume {
    int32_t fStart;   // stream offset of the token's first byte; -1 none
    uint32_t fFlags;  // the mode bits the loops ran with
    uint32_t fValid;  // one bit per loop kept
    TXXMLResumeLoop fLoops[TOVA_XXML_RESUME_LOOPS];
};

struct TXXMLAbsence {
    int32_t fFrom;
    int32_t fEnd;
    tova_bool fExact;
};

struct TXXMLTokenizer {
    TTokenizer fBase;
    uint32_t fFlags;  // mode bits and the status bit
    int32_t fError;   // code of the last error token
    TXXMLToken fToken;
    // HTML mode only.
    const char* fRawName;  // the raw-text element in force (a constant text), nil when none
    int32_t fRawDetect;    // raw-text elements are recognised only while nonzero; the owner sets it
    // A raw-text switch belongs to the tag that makes it and takes effect only
    // once the reader has read past that tag: a tag the handler stops is cut
    // again in the old mode and comes back the same. Stream offsets (the input's
    // base offset plus its read offset), so a re-pointed input still matches.
    tova_bool fPending;
    uint32_t fPendingRaw;       // the raw-text bits then in force, 0 none
    const char* fPendingName;   // the raw-text element then in force, nil none
    int32_t fPendingEnd;        // stream offset just past the tag
    // Keyed by stream offset: an owner that puts other bytes at an offset the
    // tokenizer has read (text written by a script, another input) must call
    // XXMLTokenizer_Forget first.
    TXXMLResume fResume;
    // With the end flag set, the stream offsets [fFrom, fEnd) hold no '>'
    // (first record) and no "-->" (second); fExact: one ends right before
    // them. Markup that needs its end there runs out, which is then known
    // without scanning the rest of the data again for every '<' of it.
    // Forgotten with fResume.
    TXXMLAbsence fAbsent[2];
};

struct TXXMLTokenizerClass {
    TTokenizerClass fBase;
    uint32_t fDefaultFlags;  // copied into fFlags by the initialise procedure
};

// The records are reached through their first member, as the framework passes them.
static_assert(offsetof(TXXMLToken, fBase) == 0 && offsetof(TXXMLTokenizer, fBase) == 0 &&
              offsetof(TXXMLTokenizerClass, fBase) == 0);

inline TXXMLTokenizer* XXMLTokenizer_From(TTokenizer* tokenizer) { return reinterpret_cast<TXXMLTokenizer*>(tokenizer); }

void XMLTokenizer_Initialize(TXXMLTokenizerClass* cls);
void XMLTokenizer_Finalize(TXXMLTokenizerClass* cls);
void HTMLTokenizer_Initialize(TXXMLTokenizerClass* cls);
void HTMLTokenizer_Finalize(TXXMLTokenizerClass* cls);

// The class procedures, for derived classes that keep some of them.
TReaderToken* XXMLTokenizer_CurrentToken(TTokenizer* tokenizer);
void XXMLTokenizer_Reset(TTokenizer* tokenizer, int32_t charset);
tova_bool XXMLTokenizer_Init(TTokenizer* tokenizer, const TTokenizerClass* cls);
tova_bool HTMLTokenizer_Init(TTokenizer* tokenizer, const TTokenizerClass* cls);

// Drops what the tokenizer remembers of an open token; the next call reads it
// from its first byte.
void XXMLTokenizer_Forget(TXXMLTokenizer* tz);

// Whether `count` bytes at `more`, come after the open token at stream offset
// `start` (`token`, of which the last scan had `scanned` bytes and more than
// `scanned` may have been looked at since), leave that scan as it ended: the
// same token or none, no error. A text, a start or end tag or a comment goes
// on only at certain bytes; false whenever the tokenizer cannot tell.
tova_bool XXMLTokenizer_StaysOpen(const TXXMLTokenizer* tz, int32_t start, const char* token, int32_t scanned,
                                  const char* more, int32_t count);

// The same answer in two halves, for a caller that looks at the bytes after an
// open token where the token itself is out of reach: what can end the scan
// (false, and no byte passes, when the tokenizer cannot tell), then whether
// `count` bytes at `more` hold any of it. What the first half finds holds
// until the tokenizer runs again.
enum : uint8_t {
    TOVA_XXML_STOPS_TEXT = 1,     // < & LF CR
    TOVA_XXML_STOPS_TAG = 2,      // white space and < > & = " ' /
    TOVA_XXML_STOPS_COMMENT = 4,  // - >
    TOVA_XXML_STOPS_QUOTE = 8,    // the quote of an open quoted value, alone
    TOVA_XXML_STOPS_ANY = 16,     // every byte (a text ending in CR)
};
struct TXXMLOpenStops {
    uint8_t fShape;  // 0 (nothing passes) or the TOVA_XXML_STOPS_ bits of the stopping bytes
    char fQuote;     // with TOVA_XXML_STOPS_QUOTE
};
tova_bool XXMLTokenizer_OpenStops(const TXXMLTokenizer* tz, int32_t start, const char* token, int32_t scanned,
                                  TXXMLOpenStops* out);
tova_bool XXMLTokenizer_PassesOver(const TXXMLOpenStops* stops, const char* more, int32_t count);

// One token at the first unread byte with the tokenizer's fFlags; writes fToken,
// fError and the status bit.
int32_t XXMLTokenizer_NextToken(TTokenizer* tokenizer, TReaderInput* input);
// The same plus the raw-text switching of HTML mode.
int32_t HTMLTokenizer_NextToken(TTokenizer* tokenizer, TReaderInput* input);
// The same scan into the caller's token, leaving the tokenizer unchanged (a look ahead).
int32_t XXMLTokenizer_Tokenize(TTokenizer* tokenizer, TReaderInput* input, TXXMLToken* token);
// The token after the one the tokenizer holds (which starts at the input's
// first unread byte, as while a reader's handler runs), scanned into the
// caller's token; the input and the tokenizer stay as they are, so the reader
// still delivers it next. True only for a complete token.
tova_bool XXMLTokenizer_PeekToken(TTokenizer* tokenizer, const TReaderInput* input, TXXMLToken* token);

// ---- Scanners for direct use ---------------------------------------------------------------
struct TXXMLAttrScan {
    TTextSlice fCursor;  // in: the attribute text; out: after the attribute and its white space
    TTextSlice fValue;   // the value without quotes; pointer nil for an attribute without value
    TTextSlice fName;
};

enum : int32_t {
    TOVA_XXML_ATTR_OK = 0,
    TOVA_XXML_ATTR_TOOSHORT = 1,  // only while `eof` is clear
    TOVA_XXML_ATTR_ERROR = 2,     // strict mode with 0x4: code 41, status bit set in *io_status
};

// One attribute. `flags` are fFlags-style mode bits; `io_status` (or nil) gets the
// status bit; `out_error` (or nil) gets the error code.
int32_t XXMLTokenizer_ScanAttribute(TXXMLAttrScan* scan, tova_bool eof, uint32_t flags, uint32_t* io_status,
                                    int32_t* out_error);
// The value of a start tag's first attribute named `name` (ASCII case ignored,
// HTML mode) that has one; false when it has none or its text is broken.
tova_bool XXMLTokenizer_FindAttribute(const TXXMLToken* token, const char* name, TTextSlice* out_value);
// Skips white space, "=" and white space; fToken covers what was skipped, fRest
// starts after it. False (the cursor after the white space) without "=".
tova_bool XXMLTokenizer_SkipEquals(TSplitCursor* scan);
// The pseudo-attributes of an XML declaration (a PI's data whose target is xml).
// Outputs may be nil; a version or encoding not given is {nil, 0}; standalone is
// 1 yes, 0 no, -1 when not given.
tova_bool XXMLTokenizer_ScanXMLDecl(const char* text, int32_t length, tova_bool strict, TTextSlice* out_version,
                                    TTextSlice* out_encoding, int32_t* out_standalone);
// The text of a reference between "&" and ";": character references give their
// number (up to 0x7FFFFFFF; larger numbers give that value, never a wrapped one),
// the five predefined entities their character. Any other name: false, value 0.
tova_bool XXMLTokenizer_ResolveReference(const char* name, int32_t length, tova_bool exact, uint32_t* out_value);
