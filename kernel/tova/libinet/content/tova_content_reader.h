// Content reader: the parsers' pull reader over a content input. It hands out
// the body as it arrives, with the parser's character-set state and content
// sniffer attached, and takes text inserted at its read position (the
// leftover text of a finished script), which it hands out first.
#pragma once

#include "tova/libinet/content/tova_streamcontent.h"
#include "tova/libtova/i18n/tova_charset.h"

struct TContentSniffer;
struct TContentReader;

using TContentReaderCloseProc = void (*)(TContentReader* reader);
using TContentReaderInsertProc = tova_bool (*)(TContentReader* reader, const char* text, int32_t length);

struct TContentReader {
    TContentInput fInput;       // raw: its read position counts the body bytes delivered
    TContent* fContent;
    TCharSetState* fCharSetState;
    TContentSniffer* fSniffer;
    TContentReaderCloseProc fClose;
    TContentReaderInsertProc fInsert;
    tova_vhandle fInserted;     // inserted text not yet delivered, from fInsertedOff on
    int32_t fInsertedOff;
    int32_t fInsertedLength;
};

// Opens the reader over the content's body from `offset`, runs the sniffer's
// content-type check and hands it the content's forced character set; false
// without a content.
tova_bool TContentReader_Open(TContentReader* reader, TContent* content, int32_t offset, int32_t flags,
                              TCharSetState* charset_state, TContentSniffer* sniffer);
void TContentReader_Close(TContentReader* reader);
// True when the reader has no insert procedure; false when memory runs out (nothing inserted).
tova_bool TContentReader_Insert(TContentReader* reader, const char* text, int32_t length);
// Delivers up to `max` bytes: inserted text first, then the body; the bytes delivered.
int32_t TContentReader_Read(TContentReader* reader, char* buffer, int32_t max);
// The body bytes from content offset `from` (at least the read position) to
// the current length, in place and not delivered: nil (nothing locked, no
// length) when there are none, or inserted text is due first. The body stays
// locked until TContentReader_UnlockAhead; nothing may grow the body meanwhile.
const char* TContentReader_LockAhead(TContentReader* reader, int32_t from, int32_t* out_length);
void TContentReader_UnlockAhead(TContentReader* reader);
