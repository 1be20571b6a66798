// The plain-text tokenizer and its recognisers: web addresses, telephone
// numbers and mail addresses found in plain text, so that they can be shown
// as links. Each recogniser is a tokenizer of its own; the plain-text
// tokenizer runs the ones registered in its class side by side and gives the
// text between their tokens as text tokens of id 0.
//
// Recognisers read decoded characters. A character's ASCII value is its byte
// when it is printable ASCII and, in Japanese text (Shift_JIS, EUC-JP), the
// byte of its half-width form when that is printable ASCII, so full-width
// digits and signs count like ASCII ones there. Tokens are slices of the
// input; nothing is copied.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/reader/tova_paratokenizer.h"
#include "tova/libtova/reader/tova_reader.h"

namespace tova2 {

// ---- Characters ------------------------------------------------------------------------
// The character at the start of data: its byte length (0: the data ends inside
// it; negative: that many bytes that are no character), its class (0 invalid,
// 1 ASCII control, 2 printable ASCII, above multibyte) and its ASCII value or
// -1.
struct TPTextChar {
    int32_t fBytes;
    int32_t fClass;
    int32_t fASCII;
};
TPTextChar PText_NextChar(const char* data, int32_t length, int32_t charset);

tova_bool PText_IsDigit(int32_t ascii);        // "0"-"9", "#", "*"
tova_bool PText_IsSeparator(int32_t ascii);    // "(", ")", "-", "."
tova_bool PText_IsLead(int32_t ascii);         // "#", "*", "+", "0"
tova_bool PText_IsSchemeStart(int32_t ascii);  // neither digit nor separator
tova_bool PText_IsColon(int32_t ascii);

using TPTextPredicate = tova_bool (*)(int32_t ascii);

// ---- Recognisers -----------------------------------------------------------------------
struct TRecogniser {
    TTokenizer fBase;
    TReaderToken fToken;
};

struct TWebAddressRecogniser {
    TTokenizerClass fBase;
    int32_t fMaxLength;  // -1: no limit
};

inline constexpr int32_t TOVA_PHONE_MAX_SCHEMES = 8;
inline constexpr int32_t TOVA_PHONE_MAX_SCHEME_BYTES = 16;
inline constexpr int32_t TOVA_PHONE_SCHEME_WINDOW = 17;
inline constexpr int32_t TOVA_PHONE_CONV_BYTES = 32;

enum : int32_t {
    TOVA_PHONE_KIND_ZERO = 0,    // begins with "0"
    TOVA_PHONE_KIND_PLUS = 1,    // begins with "+"
    TOVA_PHONE_KIND_SIGN = 2,    // begins with "#" or "*"
    TOVA_PHONE_KIND_SCHEME = 3,  // begins with a registered scheme and ":"
};

// fFlags bit 0: in Japanese text, scheme names are compared in half-width form.
inline constexpr int32_t TOVA_PHONE_F_HALF_WIDTH_SCHEMES = 1;

struct TPhoneNumberRecogniser {
    TTokenizerClass fBase;
    int32_t fFlags;
    TPTextPredicate fIsDigit;
    TPTextPredicate fIsSeparator;
    TPTextPredicate fIsLead;
    TPTextPredicate fIsSchemeStart;
    int32_t fSchemeCount;
    tova_slice fSchemes[TOVA_PHONE_MAX_SCHEMES];  // without the colon; the registrant's text
    uint8_t fDigitLimits[4][2];                   // maximum, minimum per kind; 0 no limit
    int32_t fInitialCount;
    char fInitials[2 * TOVA_PHONE_MAX_SCHEMES];
};

struct TPhoneRecogniser {
    TTokenizer fBase;
    TReaderToken fToken;
    tova_handle fSchemeConvBuf;  // 32 bytes, with fFlags bit 0 only
};

// fFlags bit 0: parameters of other names than to, from, cc, bcc, body and
// subject are taken as free text instead of ending the address.
inline constexpr int32_t TOVA_MAIL_F_ANY_PARAMETER = 1;

struct TMailAddressRecogniser {
    TTokenizerClass fBase;
    int32_t fMaxLength;  // -1: no limit
    int32_t fFlags;
};

void WebAddressRecogniser_Initialize(TWebAddressRecogniser* cls);
void PhoneNumberRecogniser_Initialize(TPhoneNumberRecogniser* cls);
void MailAddressRecogniser_Initialize(TMailAddressRecogniser* cls);
// The name is the text before its first ":"; the text must stay valid.
tova_bool TPhoneNumberRecogniser_AddScheme(TPhoneNumberRecogniser* cls, const char* text);

// ---- Plain-text tokenizer --------------------------------------------------------------
struct TPlainTextRecogniserEntry {
    int32_t fID;
    TTokenizerClass* fClass;
    int32_t fPriority;
    int32_t fOwned;  // the class is freed with the entry
};

struct TPlainTextTokenizerClass {
    TParallelTokenizerClass fBase;
    TPlainTextRecogniserEntry* fRecogniserEntries;  // a memory block
    int32_t fEntryCount;
};

struct TPlainTextTokenizer {
    TParallelTokenizer fBase;
    TReaderToken fToken;
};

tova_bool PlainTextTokenizer_Initialize(TPlainTextTokenizerClass* cls);
[[nodiscard]] tova_bool TPlainTextTokenizer_SetRecogniser(TPlainTextTokenizerClass* cls, int32_t id,
                                                          TTokenizerClass* recogniser_class, int32_t priority);
void PlainTextTokenizer_Finalize(TPlainTextTokenizerClass* cls);

}  // namespace tova2
