// Well-known texts of MIME messages by number: header and parameter names,
// MIME types, transfer encodings and character sets, and the dispositions.
#pragma once

#include "tova/libtova/token/tova_token.h"

namespace tova2 {

// The registered text of (registry, index) with its length, nil when the
// registry or the index is not registered.
const char* TMIMEToken_Text(int32_t registry, int32_t index, int32_t* out_length);

// Each answers the table entry, whose id is the index, or nil.
// The whole text, ignoring ASCII case.
const TToken* TMIMEToken_FindHeaderName(const char* text, int32_t length);
// By the first character; the text may be a leading part of the name.
const TToken* TMIMEToken_FindTransferEncoding(const char* text, int32_t length);
const TToken* TMIMEToken_FindDisposition(const char* text, int32_t length);
const TToken* TMIMEToken_TransferEncoding(int32_t index);

// The entry at `index` of the table when the text equals its name or a
// leading part of it (ASCII case ignored), else nil.
const TToken* TMIMEToken_MatchEntry(const TToken* table, const char* text, int32_t length, int32_t index);
// The entry at `index` (taken as a signed 16-bit value) when 0 <= index < count.
const TToken* TMIMEToken_EntryAt(int32_t index, const TToken* table, int32_t count);

// MIME type id (0-48) of a built-in type name, ignoring case; -1 for none.
int32_t TMIMEToken_FindType(const char* text, int32_t length);
// Character-set id of a name, -1 for none.
int32_t TMIMEToken_FindCharset(const char* text, int32_t length);

}  // namespace tova2
