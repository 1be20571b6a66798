// Text link finder: the web addresses, phone numbers and mail addresses in a card's plain text.
//
// One reader goes over the text with five scanners side by side (URL, phone,
// mail and the two operator kinds); at each character the longest span any
// enabled scanner takes wins, and the text goes on after it. Spans point into
// the caller's text, which must stay where it is while the reader reads it.
// Shift_JIS double-byte characters are stepped over whole, so a trail byte in
// the ASCII range never starts or ends a span.
#pragma once

#include <cstdint>

#include "tova/libtova/tova_base.h"

enum : int32_t {
    kLinkKind_URL = 0x01,
    kLinkKind_Phone = 0x02,
    kLinkKind_Mail = 0x04,
    kLinkKind_OperatorA = 0x08,  // must pass the operator check as well
    kLinkKind_OperatorB = 0x10,
    kLinkKind_All = 0x1F,
};

enum : int32_t {
    kLinkFinder_PhoneSchemeCapacity = 8,
    kLinkFinder_PhoneSchemeLongest = 16,
    kLinkFinder_PairCount = 4,
};

enum : uint32_t {
    kLinkFinderState_SetUp = 0x01,
    kLinkReaderState_Started = 0x10,
    kLinkReaderState_Finished = 0x20,
};

struct TLinkReader;

struct TLinkSpan {
    int32_t fKind;
    const char* fStart;
    int32_t fLength;
    int32_t fOffset;  // of fStart from the beginning of the text
};

// A scanner: the length of the span of its kind that starts at `at` (0: none).
// `end` bounds the text; the scanner reads only bytes before it.
using TLinkScanProc = int32_t (*)(const TLinkReader* reader, const char* at, const char* end);
// The operator check a span of kind 0x08 must pass to be kept: nonzero keeps it.
using TLinkOperatorCheckProc = tova_bool (*)(void* user, const char* start, int32_t length);
// The phone-link check of a whole "tel:" link: nonzero when it is one.
using TLinkTelCheckProc = tova_bool (*)(const char* text, int32_t length, tova_bool allow_av);

struct TLinkPhoneScheme {
    char fText[kLinkFinder_PhoneSchemeLongest];  // without its colon
    int32_t fLength;
};

struct TLinkFinder {
    TLinkScanProc fScanners[5];  // by kind bit: URL, phone, mail, operator A, operator B
    TLinkOperatorCheckProc fOperatorCheck;  // none: spans of kind 0x08 are dropped
    void* fOperatorUser;
    TLinkTelCheckProc fTelCheck;  // none: the number after the scheme is checked as a bare number
    TLinkPhoneScheme fPhoneSchemes[kLinkFinder_PhoneSchemeCapacity];  // besides "tel", always taken
    int32_t fPhoneSchemeCount;
    uint32_t fState;
};

enum : int32_t {
    kLinkLimit_URL = 0,    // longest URL span taken
    kLinkLimit_Phone = 1,  // longest phone span taken
    kLinkLimit_Mail = 2,   // longest mail span taken
    kLinkLimit_Spans = 3,  // most spans read from one text
    kLinkLimit_Count = 4,
};

struct TLinkReader {
    TLinkFinder* fFinder;
    uint32_t fState;
    TLinkSpan* fSpans;  // found and not yet read, from the tank
    int32_t fSpanCount;
    int32_t fSpanRoom;
    int32_t fSpanNext;
    int32_t fSpansRead;
    const char* fText;
    int32_t fLength;
    int32_t fAt;  // the next character the scanners look at
    int32_t fCharset;
    int32_t fKinds;  // enabled kind bits
    tova_bool fAfterWord;  // the character before fAt is a letter or digit
    int32_t fDialRunEnd;   // end of the last "*" or "#" run that gave no phone span
    int32_t fLimits[kLinkLimit_Count];
    uint8_t fPairs[kLinkFinder_PairCount][2];  // high, low bytes, kept for the operator scanners
};

// Sets up the finder with the built-in URL, phone and mail scanners; the
// operator scanners are none until the conversion gives them.
void TLinkFinder_Setup(TLinkFinder* finder);
void TLinkFinder_Tidy(TLinkFinder* finder);
// The scanner of an operator kind (0x08 or 0x10), and for 0x08 its check.
void TLinkFinder_SetOperatorScanner(TLinkFinder* finder, int32_t kind, TLinkScanProc scan,
                                    TLinkOperatorCheckProc check, void* user);
void TLinkFinder_SetTelCheck(TLinkFinder* finder, TLinkTelCheckProc check);
// One more scheme for phone links, given with its colon ("tel-av:"): 1 when
// it is known already or was added, 0 when its name is not 1 to 16
// characters, has no colon, or 8 schemes are known.
int32_t TLinkFinder_AddPhoneScheme(TLinkFinder* finder, const char* scheme);
// Nonzero when the byte may stand in a URL (printable ASCII less the
// characters that never do: space, quotes, angle and curly brackets, |, \, ^, `).
tova_bool TLinkFinder_URLCheck(uint8_t c);

[[nodiscard]] int32_t TLinkFinder_NewReader(TLinkReader** out, TLinkFinder* finder);
void TLinkFinder_DeleteReader(TLinkReader* reader);
void TLinkFinder_SetLimits(TLinkReader* reader, int32_t a, int32_t b, int32_t c, int32_t d);
void TLinkFinder_SetPair(TLinkReader* reader, int32_t index, uint8_t high, uint8_t low);
// Starts the reader over a text of a charset with the kinds enabled: 0, or
// -1 for no text or a negative length.
int32_t TLinkFinder_ResetReader(TLinkReader* reader, const char* text, int32_t length, int32_t charset,
                                int32_t kinds);
// The next span in text order: 1 with *out filled, 0 at the end of the text,
// -6 when the span list could not grow (the reader is at the end then).
int32_t TLinkFinder_ReadSpan(TLinkReader* reader, TLinkSpan* out);
// The handler of one span event: 0 kept or dropped, 3 when the list could not grow.
int32_t TLinkFinder_HandleSpan(TLinkReader* reader, int32_t kind, const char* start, int32_t length,
                               int32_t offset);
// The URL a span links to, with the scheme its kind implies when the text has
// none ("http://" before "www.", "mailto:", "tel:"). Writes at most `room`
// bytes and no terminator; returns the full length.
int32_t TLinkFinder_MakeURL(const TLinkSpan* span, char* out, int32_t room);

// 0 when the whole text is one span of the kind, else -1 (no reader, or no
// text, for which the phone check gives -8), -6 (memory) or -8. The checks
// reset the reader.
int32_t TLinkFinder_IsURL(TLinkReader* reader, const char* text, int32_t length);
int32_t TLinkFinder_IsPhone(TLinkReader* reader, const char* text, int32_t length);
int32_t TLinkFinder_IsMail(TLinkReader* reader, const char* text, int32_t length);
