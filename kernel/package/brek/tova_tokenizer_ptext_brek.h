// Operator tokenizers of plain text: "pos:" position links, mail links and
// bare mail addresses, and the mailbox parser the mail links are read with.
#pragma once

#include "tova/libtova/reader/tova_inetmsg.h"
#include "tova/libtova/reader/tova_recognizers.h"

// Mailbox parser flags.
enum : uint32_t {
    TOVA_PTEXT_MAILBOX_RESET_WORD = 0x4,     // a refused phrase leaves the cursor at its last word
    TOVA_PTEXT_MAILBOX_ADDR_ONLY = 0x8,      // a local part alone or ending in "@" is refused
    TOVA_PTEXT_MAILBOX_URL_CHARS = 1u << 28, // "&", "=" and "?" are part of a word
};

// Results of the mailbox parser, as the internet-message scanners give them.
enum : int32_t {
    TOVA_PTEXT_MAILBOX_FOUND = TOVA_INETMSG_FOUND,
    TOVA_PTEXT_MAILBOX_MORE = TOVA_INETMSG_MORE,  // never with `eof` set
    TOVA_PTEXT_MAILBOX_NONE = TOVA_INETMSG_INVALID,
};

// One mailbox at the cursor: the token is the address, the second range the
// display phrase. Refused, the cursor stands where it was (or, with
// TOVA_PTEXT_MAILBOX_RESET_WORD, where the address may start instead).
int32_t TPTextMailbox_Parse(TInetMsgScan* scan, tova_bool eof, uint32_t flags);
// Mailboxes separated by commas; the token covers the list.
int32_t TPTextMailbox_ParseList(TInetMsgScan* scan, tova_bool eof, uint32_t flags);

// Header kinds of a "mailto:" link.
enum : int32_t {
    TOVA_MAILTO_TO = 0,
    TOVA_MAILTO_FROM = 1,
    TOVA_MAILTO_CC = 2,
    TOVA_MAILTO_BCC = 3,
    TOVA_MAILTO_BODY = 4,
    TOVA_MAILTO_SUBJECT = 5,
    TOVA_MAILTO_OTHER = 6,  // taken only with TOVA_MAIL_ANY_FIELD
};
int32_t TPTextMailTokenizer_HeaderKind(const char* name, int32_t length);

// A recogniser class whose spans begin with "pos:".
void TPTextPosTokenizer_Install(TURLRecognizerClass* cls);
void TPTextPosTokenizer_Tidy(TURLRecognizerClass* cls);
int32_t TPTextPosTokenizer_Tokenize(TTokenizer* tokenizer, TReaderInput* input);

// The framework's mail recogniser class with the operator's reading of
// "mailto:" links and bare addresses.
void TPTextMailTokenizer_Install(TMailRecognizerClass* cls);
void TPTextMailTokenizer_Tidy(TMailRecognizerClass* cls);
int32_t TPTextMailTokenizer_Tokenize(TTokenizer* tokenizer, TReaderInput* input);
