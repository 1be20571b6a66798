// The internet-message tokenizer: a message's header fields and body, and
// for multipart bodies the preamble, the delimiter lines, each part's header
// fields and body, the close delimiters and the epilogue, as tokens of the
// reader framework.
//
// Its lexical scanners are used on their own too (mail addresses in plain
// text, header parameters). Each takes a cursor of three slices: [0] the rest
// of the text, moved on past what was read; [1] what was found; [2] a second
// range as each scanner says. They answer 0 found, 1 the text ends inside and
// the input is not at its end (the caller scans again from the same place
// with more bytes), 2 invalid. Nothing here copies text; only the boundary
// stack allocates.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/reader/tova_reader.h"
#include "tova/libtova/string/tova_fixed_string.h"

namespace tova2 {

// Flags of the scanners.
enum : int32_t {
    TOVA_INETMSG_F_STRICT = 1,      // a bare CR or LF is an error, not a line break
    TOVA_INETMSG_F_8BIT = 2,        // bytes 0x80-0xFF belong to words, names, values
    TOVA_INETMSG_F_NO_CFWS = 4,     // no white space or comments between words; "?&=" end atoms
    TOVA_INETMSG_F_NEED_AT = 8,     // a mail address must hold "@"
};

// Kinds of words.
enum : int32_t {
    TOVA_INETMSG_K_ATOM = 1,
    TOVA_INETMSG_K_DOT_ATOM = 2,
    TOVA_INETMSG_K_COMMENT = 4,
    TOVA_INETMSG_K_QUOTED = 8,
    TOVA_INETMSG_K_DOMAIN_LITERAL = 16,
    TOVA_INETMSG_K_MIME_TOKEN = 64,
};

enum : int32_t {
    TOVA_INETMSG_FOUND = 0,
    TOVA_INETMSG_MORE = 1,
    TOVA_INETMSG_INVALID = 2,
};

// 2 CR LF; 1 a lone CR or LF (-8 when strict); -2 a CR whose follower more
// input decides; 0 no line break at the cursor, which must not be empty.
int32_t TInetMsgTokenizer_LineBreak(const tova_slice* inout_ss, tova_bool in_eof, tova_bool in_strict);
int32_t TInetMsgTokenizer_SkipFWS(tova_slice* inout_ss, tova_bool in_eof, int32_t in_flags);
int32_t TInetMsgTokenizer_SkipCFWS(tova_slice* inout_ss, tova_bool in_eof, int32_t in_flags);
// A quoted string, comment or domain literal, its brackets included, in [1].
int32_t TInetMsgTokenizer_ScanBracketed(tova_slice* inout_ss, tova_bool in_eof, int32_t in_flags, int32_t in_kinds);
// [1] the word alone, [2] everything passed, white space and comments included.
int32_t TInetMsgTokenizer_ScanWord(tova_slice* inout_ss, tova_bool in_eof, int32_t in_flags, int32_t in_kinds);
// [1] the address (inside the angle brackets of an angle address), [2] the
// whole mailbox, phrase and brackets included, without the white space after.
int32_t TInetMsgTokenizer_ScanAddrSpec(tova_slice* inout_ss, tova_bool in_eof, int32_t in_flags);
// [1] from the first to the end of the last complete mailbox.
int32_t TInetMsgTokenizer_ScanAddressList(tova_slice* inout_ss, tova_bool in_eof, int32_t in_flags);
// [1] the value (quotes kept), [2] the attribute.
int32_t TInetMsgTokenizer_ScanParameter(tova_slice* inout_ss, tova_bool in_eof, int32_t in_flags);
// [1] the value, [2] the name. An empty line gives 0 with both empty and
// consumes nothing; a line that is no field is skipped with result 2.
int32_t TInetMsgTokenizer_ScanHeaderField(tova_slice* inout_ss, tova_bool in_eof, int32_t in_flags);

// ---- Tokens ----------------------------------------------------------------------------
enum : int32_t {
    TOVA_XXTOKEN_TYPE_UNKNOWN = -1,
    TOVA_MIMEMSGTKN_TYPE_FIELD = 0,
    TOVA_MIMEMSGTKN_TYPE_LAST_FIELD = 1,
    TOVA_MIMEMSGTKN_TYPE_PREAMBLE = 2,
    TOVA_MIMEMSGTKN_TYPE_DELIMITER = 3,
    TOVA_MIMEMSGTKN_TYPE_BODY = 4,
    TOVA_MIMEMSGTKN_TYPE_CLOSE_DELIMITER = 5,
    TOVA_MIMEMSGTKN_TYPE_EPILOGUE = 6,
};

struct TInetMsgToken {
    TReaderToken fBase;
    tova_slice fName;   // a field's name; the boundary of a delimiter
    tova_slice fValue;  // a field's value
};

// ---- States ----------------------------------------------------------------------------
enum : int32_t {
    TOVA_INETMSG_S_HEADER = 0,
    TOVA_INETMSG_S_BODY = 1,
    TOVA_INETMSG_S_HEADER_END = 2,
    TOVA_INETMSG_S_MULTIPART = 3,
    TOVA_INETMSG_S_PREAMBLE = 4,
    TOVA_INETMSG_S_PART_HEADER = 5,
    TOVA_INETMSG_S_PART_BODY = 6,
    TOVA_INETMSG_S_PART_BODY_START = 7,
    TOVA_INETMSG_S_AFTER_CLOSE = 8,
};

// ---- Class and tokenizer ---------------------------------------------------------------
struct TInetMsgTokenizerClass {
    TTokenizerClass fBase;
    int32_t fFlags;
};

inline constexpr int32_t TOVA_INETMSG_INLINE_BOUNDARIES = 4;
inline constexpr int32_t TOVA_INETMSG_EXTRA_STEP = 16;

struct TInetMsgBoundaryStack {
    uint16_t fExtraCapacity;
    uint16_t fDepth;
    TFixedString fInline[TOVA_INETMSG_INLINE_BOUNDARIES];
    TFixedString* fExtraStack;
};

struct TInetMsgTokenizer {
    TTokenizer fBase;
    int32_t fFlags;
    int32_t fState;
    TFixedString fCurrentBoundary;
    TInetMsgToken fToken;
    TInetMsgBoundaryStack fStack;
    // The header block ended with the last token: the body state is decided
    // at the next scan, after the owner has pushed what that token declared.
    // 2: the empty line went with that token.
    int32_t fBodyPending;
};

void InetMsgTokenizer_Initialize(TInetMsgTokenizerClass* cls);

[[nodiscard]] tova_bool TInetMsgTokenizer_PushBoundary(TInetMsgTokenizer* self, const char* in_text, int32_t in_length);
// 0 the most recent; nil when the stack holds n or fewer.
TFixedString TInetMsgTokenizer_NthBoundary(const TInetMsgTokenizer* self, int32_t in_nth);
void TInetMsgTokenizer_PopBoundary(TInetMsgTokenizer* self);
// The header fields were read elsewhere: the body comes next.
void TInetMsgTokenizer_SkipHeader(TInetMsgTokenizer* self);

}  // namespace tova2
