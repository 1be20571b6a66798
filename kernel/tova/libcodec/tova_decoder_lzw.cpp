// LZW code decoder of the GIF decoder.
#include "tova/libcodec/tova_decoder_lzw.h"

#include <cstring>

namespace {

// Takes the next sub-block, whole; with all data present the rest stands in for it.
int32_t TakeBlock(TLZWState* s, const uint8_t** io_head, const uint8_t* in_tail, tova_bool in_all_data)
{
    TOVA_ASSERT(in_tail - *io_head >= 0);
    const int64_t rest = in_tail - *io_head;
    if (rest <= 0)
        return in_all_data ? TOVA_LZW_CORRUPT : TOVA_LZW_NEEDDATA;
    const int32_t wanted = 1 + (*io_head)[0];
    TOVA_ASSERT(wanted >= 0);
    int32_t len = wanted;
    // A short block is left unread while more data may come, so the next call sees its length byte
    // again. At the end of the data it is cut instead: a length byte of 200 with 51 bytes left
    // gives 50 data bytes.
    if (rest < wanted) {
        if (!in_all_data)
            return TOVA_LZW_NEEDDATA;
        if (rest <= 1)
            return TOVA_LZW_CORRUPT;
        len = static_cast<int32_t>(rest);
    }
    std::memcpy(s->fBlock, *io_head, static_cast<size_t>(len));
    s->fBlockPos = 1;
    s->fBlockEnd = len;
    *io_head += len;
    TOVA_ASSERT(in_tail - *io_head >= 0);
    return TOVA_LZW_CODE;
}

// Writes the string of `code` at out[start...], last byte first; returns its length.
int32_t WriteString(const TLZWState* s, int32_t code, uint8_t* out, int32_t start)
{
    // Prefixes lead to ever smaller codes until a root's -1 ends the walk. The bound on n keeps
    // the writes inside the TOVA_LZW_CODES-byte buffer.
    int32_t n = start;
    while (code >= 0 && n < TOVA_LZW_CODES) {
        out[n++] = static_cast<uint8_t>(s->fSuffix[code]);
        code = s->fPrefix[code];
    }
    return n - start;
}

// Forgets the strings without touching the arrays: codes above fNextCode are refused, and an entry
// is rewritten before it counts as defined. A minimum size of 2 gives clear code 4, end code 5,
// next code 6, width 3 and mask 7.
void ResetTable(TLZWState* s)
{
    s->fCodeWidth = s->fMinCodeSize + 1;
    s->fCodeMask = (1 << s->fCodeWidth) - 1;
    s->fNextCode = s->fEndCode + 1;
    s->fPrevCode = -1;
}

}  // namespace

int32_t LZWDecoder_StateSize() { return static_cast<int32_t>(sizeof(TLZWState)); }

tova_bool LZWDecoder_Initialize(TLZWState* s, int32_t in_min_code_size)
{
    // A minimum of 11 already starts with 12-bit codes, the widest allowed.
    if (in_min_code_size > 11 || in_min_code_size < 0)
        return tova_false;
    for (int32_t i = 0; i < TOVA_LZW_CODES; ++i) {
        s->fPrefix[i] = -1;
        s->fSuffix[i] = static_cast<uint16_t>(i);
    }
    s->fMinCodeSize = in_min_code_size;
    s->fClearCode = 1 << in_min_code_size;
    s->fEndCode = s->fClearCode + 1;
    ResetTable(s);
    s->fBlockPos = 0;
    s->fBlockEnd = 0;
    s->fBitBuffer = 0;
    s->fBitCount = 0;
    s->fOutCount = 0;
    return tova_true;
}

int32_t LZWDecoder_Decode(TLZWState* s, const uint8_t** io_head, const uint8_t* in_tail, uint8_t* out_buffer,
                          int32_t* out_count, tova_bool in_all_data)
{
    *out_count = 0;
    for (;;) {
        // New bytes go in above the bits already held. Fewer than 12 bits are held before a byte
        // is added, so the 32-bit buffer cannot overflow. On a return for lack of data the bits
        // stay in the state and the next call resumes from them.
        while (s->fBitCount < s->fCodeWidth) {
            if (s->fBlockPos >= s->fBlockEnd) {
                const int32_t taken = TakeBlock(s, io_head, in_tail, in_all_data);
                if (taken != TOVA_LZW_CODE)
                    return taken;
                continue;
            }
            s->fBitBuffer |= static_cast<uint32_t>(s->fBlock[s->fBlockPos++]) << s->fBitCount;
            s->fBitCount += 8;
        }
        const int32_t code = static_cast<int32_t>(s->fBitBuffer & static_cast<uint32_t>(s->fCodeMask));
        s->fBitBuffer >>= s->fCodeWidth;
        s->fBitCount -= s->fCodeWidth;

        if (code > s->fNextCode)
            return TOVA_LZW_CORRUPT;
        if (code == s->fClearCode) {
            ResetTable(s);
            continue;
        }
        if (code == s->fEndCode)
            return TOVA_LZW_END;
        int32_t count;
        if (s->fPrevCode < 0) {
            if (code == s->fNextCode)
                return TOVA_LZW_CORRUPT;
            count = WriteString(s, code, out_buffer, 0);
        } else {
            if (code < s->fNextCode) {
                count = WriteString(s, code, out_buffer, 0);
            } else {
                // KwKwK: the previous string followed by its own first byte.
                count = 1 + WriteString(s, s->fPrevCode, out_buffer, 1);
                out_buffer[0] = out_buffer[count - 1];
            }
            if (s->fNextCode < TOVA_LZW_CODES) {
                const int32_t entry = s->fNextCode++;
                s->fPrefix[entry] = static_cast<int16_t>(s->fPrevCode);
                s->fSuffix[entry] = out_buffer[count - 1];
                // Widens once the last code of this width is filled: at width 3, storing entry 7
                // makes the next code 4 bits long. At 12 bits the width stays, and a full table
                // takes no more entries until a clear code.
                if (entry == s->fCodeMask && s->fCodeWidth < TOVA_LZW_MAX_BITS) {
                    s->fCodeWidth++;
                    s->fCodeMask = (1 << s->fCodeWidth) - 1;
                }
            }
        }
        s->fPrevCode = code;
        s->fOutCount = count;
        *out_count = count;
        return TOVA_LZW_CODE;
    }
}
