// Byte-range arithmetic of the PDF viewers' sparse stores, shared by both
// lines: a range {off, len} covers off up to, not including, off + len.
#pragma once

#include <cstdint>

#include "common/docjoin_interface.h"

// A length that reaches to the end of the document, however long it is.
inline constexpr int32_t TOVA_SCTRANGE_TO_END = 2147483647;

// A range to the end of the document must not overflow when its end is asked.
inline int32_t iTScatterRange_End(const TScatterRange& r)
{
    const int64_t end = int64_t(r.off) + int64_t(r.len);
    return end > TOVA_SCTRANGE_TO_END ? TOVA_SCTRANGE_TO_END : int32_t(end);
}

// Whether a and b share a byte; out (never nil) the shared part, (0, 0) when none.
bool TScatterRange_Intersect(const TScatterRange* a, const TScatterRange* b, TScatterRange* out);
// The smallest range holding both; b alone when either is empty.
void TScatterRange_Union(const TScatterRange* a, const TScatterRange* b, TScatterRange* out);
// The pieces of range outside cut, the one before it first: 0, 1 or 2.
int32_t TScatterRange_Subtract(const TScatterRange* range, const TScatterRange* cut, TScatterRange out[2]);
