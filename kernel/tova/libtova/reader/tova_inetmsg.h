// Internet-message tokenizer: RFC 822 headers and MIME multipart bodies cut into tokens.
//
// Two layers. The lexical scanners read one construct at a scan record's
// cursor (line breaks, folding white space, comments, quoted strings, domain
// literals, words, mailboxes, address lists, header fields, MIME parameters);
// the header utilities and the plain-text link finders use them directly. The
// tokenizer class of the reader framework drives them over a whole message,
// keeping a stack of the multipart boundaries it is inside.
//
// Every scan is resumable: while the input's end flag is clear, data that ends
// inside a construct answers "more input" and the next call starts over at the
// same byte. Ranges point into the caller's text; only the boundary stack
// allocates.
#pragma once

#include "tova/libtova/reader/tova_reader.h"
#include "tova/libtova/string/tova_fixedstring.h"

// ---- Scan record and scanner results ---------------------------------------------------
struct TInetMsgScan {
    TTextSlice fCursor;  // what is still to scan; the scanners move it on
    TTextSlice fToken;   // what the scanner found
    TTextSlice fSecond;  // a second range, as each scanner says
};

enum : int32_t {
    TOVA_INETMSG_FOUND = 0,
    TOVA_INETMSG_MORE = 1,     // the data ends inside the construct (never with the end flag set)
    TOVA_INETMSG_INVALID = 2,
};

// Mode flags of the class, and the `flags` argument of every scanner.
enum : uint32_t {
    TOVA_INETMSG_F_CRLF_ONLY = 0x1,  // a lone CR or LF is no line break but an error
    TOVA_INETMSG_F_HIGH_ENDS = 0x2,  // bytes 0x80 and above end words, names and unstructured text
    TOVA_INETMSG_F_NO_CFWS = 0x4,    // no comment or white-space skipping; "?", "&", "=" end atoms
    TOVA_INETMSG_F_NEED_AT = 0x8,    // a mailbox without "@" is invalid
    TOVA_INETMSG_F_URL_ENDS = 0x10,  // "?", "&", "=" end atoms (a mailbox inside a URL)
};

// What a word may be (the `what` argument of the word scanners).
enum : uint32_t {
    TOVA_INETMSG_W_ATOM = 0x1,
    TOVA_INETMSG_W_COMMENT = 0x2,
    TOVA_INETMSG_W_QUOTED = 0x4,
    TOVA_INETMSG_W_DOMAIN = 0x8,
    TOVA_INETMSG_W_DOTTED = 0x20,  // atoms joined by "." in one word, also ended by "/", "?", "="
};

// ---- Scanners --------------------------------------------------------------------------
// Whether a byte may stand in an atom under the mode flags.
tova_bool InetMsg_IsAtomByte(uint8_t byte, uint32_t flags);
// The line break at the cursor: 2 CR LF; 1 a lone CR or LF (-8 with `strict`);
// -2 a CR that ends the data while more may come; 0 none; for an empty cursor
// -9 at the end of the input, else -2. The cursor does not move.
int32_t InetMsg_LineBreak(const TInetMsgScan* scan, tova_bool eof, tova_bool strict);
// Spaces, tabs and folding line breaks.
int32_t InetMsg_SkipFolding(TInetMsgScan* scan, tova_bool eof, uint32_t flags);
// Folding white space and comments, repeatedly; nothing with TOVA_INETMSG_F_NO_CFWS.
int32_t InetMsg_SkipCFWS(TInetMsgScan* scan, tova_bool eof, uint32_t flags);
// A quoted string, comment or domain literal (as `allowed` permits) at the
// cursor, opener to closer; an empty token when none starts there.
int32_t InetMsg_ScanDelimited(TInetMsgScan* scan, tova_bool eof, uint32_t flags, uint32_t allowed);
// One word with the comments and white space around it: the token is the
// word, the second range the word with them. An empty token when no word starts.
int32_t InetMsg_ScanWord(TInetMsgScan* scan, tova_bool eof, uint32_t flags, uint32_t what);
// Words joined by "."; a "." without a word after it is invalid (cursor at the ".").
int32_t InetMsg_ScanDottedWords(TInetMsgScan* scan, tova_bool eof, uint32_t flags, uint32_t what);
// The token is the address (local part "@" domain), the second range the
// display phrase before "<" (empty for a bare address).
int32_t InetMsg_ScanMailbox(TInetMsgScan* scan, tova_bool eof, uint32_t flags);
// Mailboxes separated by ","; the token covers the list.
int32_t InetMsg_ScanAddressList(TInetMsgScan* scan, tova_bool eof, uint32_t flags);
// Text to the end of the unfolded line, its line break not included.
int32_t InetMsg_ScanUnstructured(TInetMsgScan* scan, tova_bool eof, uint32_t flags);
// Name ":" value and the line break (consumed): the token is the value (from
// after the ":", folding kept), the second range the name. A line that is no
// field is skipped to the end of its unfolded line and is the token of result 2.
int32_t InetMsg_ScanHeaderField(TInetMsgScan* scan, tova_bool eof, uint32_t flags);
// The parameter after the next ";": the token is the value's raw text (quotes
// kept), the second range the attribute; the cursor stops at the following
// ";" or the end. Result 2 with the cursor at the end when no ";" is left.
int32_t InetMsg_ScanParameter(TInetMsgScan* scan, tova_bool eof, uint32_t flags);

// A scan record over a complete header block: 0 with the next field, nonzero
// at the end of the block (an empty line or nothing left) or after skipping a
// line that is no field (2).
int32_t TInetMsgTokenizer_NextField(TInetMsgScan* scan, uint32_t flags);
// 0 with the next parameter of a complete header value; nonzero when none is left.
int32_t TInetMsgTokenizer_NextParam(TInetMsgScan* scan, uint32_t flags);

// ---- Tokens ----------------------------------------------------------------------------
enum : int32_t {
    TOVA_INETMSG_TOKEN_INVALID = -1,
    TOVA_INETMSG_TOKEN_FIELD = 0,
    TOVA_INETMSG_TOKEN_LAST_FIELD = 1,  // an empty line or the end of the input follows
    TOVA_INETMSG_TOKEN_PREAMBLE = 2,
    TOVA_INETMSG_TOKEN_DELIMITER = 3,
    TOVA_INETMSG_TOKEN_BODY = 4,
    TOVA_INETMSG_TOKEN_CLOSE = 5,
    TOVA_INETMSG_TOKEN_EPILOGUE = 6,
};

struct TInetMsgToken {
    TReaderToken fBase;  // fType one of the kinds above
    TTextSlice fName;    // field name; boundary of a delimiter line
    TTextSlice fValue;   // field value; the text of a preamble, body or epilogue
};

// ---- States ----------------------------------------------------------------------------
inline constexpr int32_t TOVA_MIMEMSGTKNZ_F_BODY = 0x2;
enum : int32_t {
    TOVA_INETMSG_S_MESSAGE_HEADER = 17,
    TOVA_INETMSG_S_PART_HEADER = 33,
    TOVA_INETMSG_S_MESSAGE_HEADER_END = 4113,
    TOVA_INETMSG_S_PART_HEADER_END = 4129,
    TOVA_INETMSG_S_SINGLE_BODY = 18,
    TOVA_INETMSG_S_PREAMBLE_START = 260,
    TOVA_INETMSG_S_PREAMBLE = 4,
    TOVA_INETMSG_S_PART_BODY_START = 290,
    TOVA_INETMSG_S_PART_BODY = 34,
    TOVA_INETMSG_S_AFTER_DELIMITER = 289,
    TOVA_INETMSG_S_EPILOGUE_START = 264,
    TOVA_INETMSG_S_EPILOGUE = 8,
    TOVA_INETMSG_S_DONE = 4104,
};

// ---- Class and tokenizer ---------------------------------------------------------------
struct TInetMsgTokenizer;

// Gives the boundary a header field declares; false when it declares none.
using TInetMsgBoundaryProc = tova_bool (*)(TInetMsgTokenizer* tokenizer, const TInetMsgToken* field,
                                           TTextSlice* out_boundary);

struct TInetMsgTokenizerClass {
    TTokenizerClass fBase;
    uint32_t fFlags;                // mode flags, copied into each tokenizer
    TInetMsgBoundaryProc fBoundary; // nil: the boundary parameter of a Content-Type field
};

// Innermost boundary on top. Entries are fixed-string references of their own.
struct TInetMsgBoundaryStack {
    uint16_t fExtraCapacity;
    uint16_t fDepth;
    TFixedString fInline[4];
    TFixedString* fExtraStack;  // fixed memory for the entries from the fifth on
};

// What the last token changed, held until the next call shows whether the
// reader consumed it: a token its handler stopped is cut again from the state
// it was first cut in, so it comes back the same.
struct TInetMsgUndo {
    tova_bool fArmed;
    int32_t fStart;         // stream offset of the token's first byte
    int32_t fState;         // the state before the token
    tova_bool fBreakLeft;   // and the flag
    TFixedString fCurrent;  // and the current boundary: no reference of its own, the
                            // stack or fPopped keeps it alive while the token is undecided
    TFixedString fPopped;   // a boundary the token closed, freed once the token is consumed
};

struct TInetMsgTokenizer {
    TTokenizer fBase;
    uint32_t fFlags;
    int32_t fState;
    TFixedString fCurrentBoundary;  // a reference of its own, or nil
    TInetMsgToken fToken;
    TInetMsgBoundaryStack fStack;
    // Set when the last delimiter line left its closing line break unread, so
    // that the next part's header knows the first line break is not its end.
    tova_bool fBreakLeft;
    TInetMsgUndo fUndo;
};

void InetMsgTokenizer_Initialize(TInetMsgTokenizerClass* cls);
void InetMsgTokenizer_Finalize(TInetMsgTokenizerClass* cls);
// The names under which the network and the browser set up the class.
inline void InetMsgTokenizerClass_Initialize(TInetMsgTokenizerClass* cls) { InetMsgTokenizer_Initialize(cls); }
inline void InetMsgTokenizerClass_Finalize(TInetMsgTokenizerClass* cls) { InetMsgTokenizer_Finalize(cls); }

int32_t TInetMsgTokenizer_NextToken(TTokenizer* tokenizer, TReaderInput* input);
// For an owner that knows the boundary from outside the message. True, with
// nothing pushed, when this header block already declared one; false when
// memory is short.
[[nodiscard]] tova_bool TInetMsgTokenizer_PushBoundary(TInetMsgTokenizer* tokenizer, const char* boundary, int32_t length);
// In the initial state: read the input as a body without a message header
// (as a multipart when a boundary was pushed, else as one single-part body).
void TInetMsgTokenizer_StartBody(TInetMsgTokenizer* tokenizer);
inline void TInetMsgTokenizer_SkipHeader(TInetMsgTokenizer* tokenizer) { TInetMsgTokenizer_StartBody(tokenizer); }
int32_t TInetMsgTokenizer_BoundaryDepth(const TInetMsgTokenizer* tokenizer);
inline int32_t TInetMsgTokenizer_Depth(const TInetMsgTokenizer* tokenizer)
{
    return TInetMsgTokenizer_BoundaryDepth(tokenizer);
}
// The n-th boundary from the top (0 the top), or nil.
TFixedString TInetMsgTokenizer_NthBoundary(const TInetMsgBoundaryStack* stack, int32_t n);
