// Mail-link utilities for the host's handset mail: the normalised "mailto:"
// URL of a link command, an iterator over the recipients and fields of such
// a URL, and the check of one mail address.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/string/tova_string.h"

namespace tova2 {

struct TBrowserCommand;

// Field types the iterator answers.
enum : int32_t {
    TOVA_MAILTO_FIELD_TO = 0,
    TOVA_MAILTO_FIELD_CC = 1,
    TOVA_MAILTO_FIELD_BCC = 2,
    TOVA_MAILTO_FIELD_SUBJECT = 3,
    TOVA_MAILTO_FIELD_BODY = 4,
    TOVA_MAILTO_FIELD_OTHER = 5,
    TOVA_MAILTO_FIELD_END = 6,
};

struct TBrek2MailtoReader {
    TString fURL;  // locked while the reader lives
    const char* fText;
    int32_t fLength;
    const char* fAddress;  // the address part, before the first "?"
    int32_t fAddressLength;
    const char* fFields;  // what follows the "?"
    int32_t fFieldsLength;
    int32_t fState;  // 0 start, 1 fields, 2 recipients, 3 end
    int32_t fRecipientType;
    TString fRecipients;  // the decoded list being walked, nil none
    int32_t fCursor;
    tova_bool fKeepPlus;  // the older handsets': a '+' stays a '+' in names, lists and values
};

int32_t TBrek2MailtoReader_Begin(TBrek2MailtoReader* reader, TString url);
// The older handsets' reader: as above, but no '+' becomes a space.
int32_t TBrek2MailtoReader_BeginKeepingPlus(TBrek2MailtoReader* reader, TString url);
// The percent escapes of the text decoded into a new string of its length
// ('+' kept); nil when the string cannot be made.
TString BREK2Util_DecodeMailToText(const char* text, int32_t length);
// 0 with the next value (a new string of the caller's, or nil) and its
// type; -8 for a URL without "mailto:", -6 when memory runs out; after an
// error the type is 6 and the reader at its end.
int32_t TBrek2MailtoReader_Next(TBrek2MailtoReader* reader, TString* out_value, int32_t* out_type);
void TBrek2MailtoReader_End(TBrek2MailtoReader* reader);

// 0 for a good address, else bits: 1 no mailbox at its start, 2 longer than
// 50 bytes, 4 a mailbox without "@".
int32_t TBrek2Mailto_CheckAddress(const char* text);
// "mailto:" with the address part and every field's name and value
// percent-encoded; nil for a text without "mailto:" or without memory.
TString TBrek2Mailto_Normalize(const char* text, int32_t length);
// The "mailto:" URL of a link command, nil when it has none.
TString TBrek2Mailto_FromCommand(const TBrowserCommand* command);

}  // namespace tova2
