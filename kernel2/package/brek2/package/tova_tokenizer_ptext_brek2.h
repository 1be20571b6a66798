// The operator's mail-address recogniser for plain text and its mailbox
// scanners: RFC 822 mailboxes, "mailto:" links with their fields.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/reader/tova_tokenizer_ptext.h"

namespace tova2 {

// Scanner flags.
enum : uint32_t {
    TOVA_BREK2_MAILBOX_NO_CFWS = 0x4,         // no comments or blanks between words
    TOVA_BREK2_MAILBOX_ADDR_SPEC = 0x8,       // an address must hold "@" and a domain
    TOVA_BREK2_MAILBOX_URL = 0x10000000,      // "&", "=" and "?" are passed over around words
    TOVA_BREK2_MAILBOX_DOTTED_WORDS = 0x20000000,  // local parts read by the older handsets' word run
};

// Scanner answers.
enum : int32_t {
    TOVA_BREK2_MAILBOX_FOUND = 0,
    TOVA_BREK2_MAILBOX_MORE = 1,  // only when the text is not complete
    TOVA_BREK2_MAILBOX_NONE = 2,
};

// The rest of the text (moved on past what was read) and what the scanner found.
struct TBrek2MailScan {
    tova_slice fRest;
    tova_slice fMailbox;   // the whole mailbox or list, or the part scanned
    tova_slice fAddrSpec;  // the address; the local part or domain of those scanners
    int32_t fDisplayLength;
};

// The older handsets' run of dot-separated words: dots skipped, no URL
// characters passed over; the mailbox and address are all that was read.
int32_t TPTextMailTokenizer_ScanDottedWords(TBrek2MailScan* scan, tova_bool complete, uint32_t flags);
int32_t TBrek2Mailbox_ScanLocalPart(TBrek2MailScan* scan, tova_bool complete, uint32_t flags);
int32_t TBrek2Mailbox_ScanDomain(TBrek2MailScan* scan, tova_bool complete, uint32_t flags);
int32_t TBrek2Mailbox_Scan(TBrek2MailScan* scan, tova_bool complete, uint32_t flags);
int32_t TBrek2Mailbox_ScanList(TBrek2MailScan* scan, tova_bool complete, uint32_t flags);

// The recogniser's option: "mailto:" fields of other names stay in the token.
inline constexpr int32_t TOVA_BREK2_MAIL_ANY_FIELD = 1;
inline constexpr int32_t TOVA_BREK2_MAIL_MAX_TOKEN = 50;
// The recogniser's option: local parts read as the older handsets read them.
inline constexpr int32_t TOVA_BREK2_MAIL_DOTTED_WORDS = 0x100;

struct TBrek2TextWindow {
    const char* fStart;
    const char* fEnd;
    tova_bool fComplete;
};

// 0 with the token, 2 with the bytes to pass over, 1 when more text decides.
int32_t TBrek2MailTokenizer_Recognize(const TMailAddressRecogniser* recogniser, const TBrek2TextWindow* window,
                                      tova_slice* out_token);
// The framework's mail recogniser with this recognition.
void TBrek2MailTokenizer_Initialize(TMailAddressRecogniser* recogniser);

}  // namespace tova2
