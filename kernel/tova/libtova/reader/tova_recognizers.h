// Link recognisers: tokenizers that find web addresses, telephone numbers
// and mail addresses in plain text, for a parallel tokenizer to merge. Each answers a
// token with the recognised text, asks for more input (only while the input
// has not ended) or skips the text where no token starts.
#pragma once

#include "tova/libtova/reader/tova_reader.h"

// The object every recogniser makes: the framework's token, and the word the
// mail recogniser read last (where its first byte lies in the text and in the
// stream, and its length), so that the tokens taken one by one from a long
// word do not each read it to its end again.
struct TRecognizerTokenizer {
    TTokenizer fBase;
    TReaderToken fToken;
    const char* fWordText;
    int32_t fWordOffset;
    int32_t fWordLength;  // 0: none
};

struct TURLRecognizerClass {
    TTokenizerClass fBase;
    int32_t fMaxLength;  // -1: none
};

enum : int32_t {
    TOVA_PHONE_MAX_SCHEMES = 8,
    TOVA_PHONE_SCHEME_BYTES = 16,
    TOVA_PHONE_KINDS = 4,  // 0 from '0', 1 from '+', 2 from '*' or '#', 3 from a scheme
};

// Option: in a Japanese text a scheme name and its ':' may be written in
// full-width characters.
enum : uint32_t { TOVA_PHONE_FULL_WIDTH_SCHEMES = 0x1 };

struct TPhoneRecognizerClass {
    TTokenizerClass fBase;
    uint32_t fOptions;
    char fSchemes[TOVA_PHONE_MAX_SCHEMES][TOVA_PHONE_SCHEME_BYTES + 1];  // without their ':'
    int32_t fSchemeCount;
    char fStarts[2 * TOVA_PHONE_MAX_SCHEMES + 1];  // both cases of each scheme's first letter
    int32_t fMaxDigits[TOVA_PHONE_KINDS];
    int32_t fMinDigits[TOVA_PHONE_KINDS];
};

// Option: header fields of a "mailto:" address other than to, from, cc, bcc,
// body and subject are taken too.
enum : uint32_t { TOVA_MAIL_ANY_FIELD = 0x1 };

struct TMailRecognizerClass {
    TTokenizerClass fBase;
    int32_t fMaxLength;  // -1: none
    uint32_t fOptions;
};

void URLRecognizerClass_Initialize(TURLRecognizerClass* cls);
void URLRecognizerClass_Finalize(TURLRecognizerClass* cls);
// The scheme "tel" and the digit limits.
void PhoneRecognizerClass_Initialize(TPhoneRecognizerClass* cls);
void PhoneRecognizerClass_Finalize(TPhoneRecognizerClass* cls);
void MailRecognizerClass_Initialize(TMailRecognizerClass* cls);
void MailRecognizerClass_Finalize(TMailRecognizerClass* cls);
// A scheme written with its ':' ("tel-av:"): true when stored or already there.
tova_bool PhoneRecognizer_AddScheme(TPhoneRecognizerClass* cls, const char* scheme);

// The ASCII code a character of the text counts as, -1 for none, and its
// bytes; in a Japanese or Unicode text a full-width character counts as the
// ASCII character it narrows to.
int32_t PhoneRecognizer_CharCode(const char* text, int32_t length, int32_t charset, int32_t* out_bytes);
