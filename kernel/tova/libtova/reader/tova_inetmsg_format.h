// Internet-message formatter: a writer formatter that writes message tokens back as text.
//
// It takes the tokens of the internet-message tokenizer (header fields,
// delimiter and closing delimiter lines, preamble, body and epilogue text) as
// the items of a writer and writes them in the message format: "name: value"
// lines, "--boundary" lines, and text preceded by a line break wherever a
// text follows a token of another kind (the empty line after a header).
// Long values and texts go out in pieces of at most the buffer's threshold;
// the formatter remembers how much of the current token is written, so a
// "buffer full" answer resumes with the same token after the flush.
#pragma once

#include "tova/libtova/reader/tova_inetmsg.h"
#include "tova/libtova/reader/tova_writer.h"

// Check flags of the class.
enum : uint32_t {
    TOVA_INETMSGFMT_F_NO_CHECK = 0x1,  // write field names, values and boundaries as they are
};

struct TInetMsgFormatterClass {
    TWriterFormatterClass fBase;
    uint32_t fCheckFlags;
    uint32_t fModeFlags;  // the tokenizer's mode flags (TOVA_INETMSG_F_*) the checks obey
};

struct TInetMsgFormatter {
    TWriterFormatter fBase;
    uint32_t fCheckFlags;
    uint32_t fModeFlags;
    int32_t fOffset;    // bytes of the current token's value or text written; -1 before its start
    int32_t fPrevType;  // the type of the last token written completely, -1 before the first
};

void InetMsgFormatterClass_Initialize(TInetMsgFormatterClass* cls);
tova_bool InetMsgFormatter_Init(TInetMsgFormatter* formatter, const TInetMsgFormatterClass* cls);
// The writer's format procedure; `token` is a TInetMsgToken. 0 written
// completely, -2 only part of it fitted (call again with the same token after a
// flush), -8 the token fails the checks (nothing written), -6 the buffer
// cannot grow (what is written stays; the call may be repeated).
int32_t InetMsgFormatter_Format(TWriterFormatter* formatter, void* token, TWriterBuffer* buffer);
