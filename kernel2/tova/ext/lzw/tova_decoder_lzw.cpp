// The GIF decoder's LZW decompressor.
#include "tova/ext/lzw/tova_decoder_lzw.h"

namespace tova2 {

namespace {

void Restart(TLZWDecoder* s)
{
    s->fCodeSize = s->fRootSize + 1;
    s->fCodeMask = (1 << s->fCodeSize) - 1;
    s->fNextCode = s->fEndCode + 1;
    s->fPrevCode = -1;
}

// Steps over the next sub-block. Until all data has arrived a sub-block is
// taken only whole; after that a cut one is used as far as it goes.
int32_t TakeSubBlock(TLZWDecoder* s, const uint8_t** io_pos, const uint8_t* in_end, tova_bool in_all_data)
{
    const uint8_t* pos = *io_pos;
    if (pos >= in_end)
        return in_all_data ? TOVA_LZW_BAD : TOVA_LZW_MOREDATA;
    const int64_t length = pos[0];
    const int64_t there = in_end - pos - 1;
    if (there < length) {
        if (!in_all_data)
            return TOVA_LZW_MOREDATA;
        s->fBlockLeft = static_cast<int32_t>(there);
        *io_pos = in_end;
        return TOVA_LZW_PIXELS;
    }
    s->fBlockLeft = static_cast<int32_t>(length);
    *io_pos = pos + 1 + length;
    return TOVA_LZW_PIXELS;
}

// Writes the string of `code` from out_stack[at] on, last pixel first.
int32_t PushString(const TLZWDecoder* s, int32_t code, uint8_t* out_stack, int32_t at)
{
    int32_t n = at;
    while (code >= 0 && n < TOVA_LZW_CODES) {
        out_stack[n++] = static_cast<uint8_t>(s->fSuffix[code]);
        code = s->fPrefix[code];
    }
    return n;
}

}  // namespace

tova_bool LZWDecoder_Initialize(TLZWDecoder* s, int32_t in_root_size)
{
    if (in_root_size > 11 || in_root_size < 0)
        return tova_false;
    for (int32_t i = 0; i < TOVA_LZW_CODES; ++i) {
        s->fPrefix[i] = -1;
        s->fSuffix[i] = static_cast<uint16_t>(i);
    }
    s->fRootSize = in_root_size;
    s->fClearCode = 1 << in_root_size;
    s->fEndCode = s->fClearCode + 1;
    Restart(s);
    s->fBlockLeft = 0;
    s->fBitBuffer = 0;
    s->fBitCount = 0;
    s->fPixels = 0;
    return tova_true;
}

int32_t LZWDecoder_Decode(TLZWDecoder* s, const uint8_t** io_pos, const uint8_t* in_end, uint8_t* out_stack,
                          int32_t* out_count, tova_bool in_all_data)
{
    *out_count = 0;
    s->fPixels = 0;
    for (;;) {
        while (s->fBitCount < s->fCodeSize) {
            if (s->fBlockLeft == 0) {
                const int32_t taken = TakeSubBlock(s, io_pos, in_end, in_all_data);
                if (taken != TOVA_LZW_PIXELS)
                    return taken;
                continue;
            }
            // Each byte goes above the bits already held.
            s->fBitBuffer |= static_cast<uint32_t>((*io_pos)[-s->fBlockLeft]) << s->fBitCount;
            s->fBlockLeft--;
            s->fBitCount += 8;
        }
        const int32_t code = static_cast<int32_t>(s->fBitBuffer & static_cast<uint32_t>(s->fCodeMask));
        s->fBitBuffer >>= s->fCodeSize;
        s->fBitCount -= s->fCodeSize;
        if (code > s->fNextCode)
            return TOVA_LZW_BAD;
        if (code == s->fClearCode) {
            Restart(s);
            continue;
        }
        if (code == s->fEndCode)
            return TOVA_LZW_END;
        int32_t count;
        if (code < s->fNextCode || s->fPrevCode < 0) {
            // Right after a clear any code counts as known, even the next free one.
            count = PushString(s, code, out_stack, 0);
        } else {
            // The previous string followed by its own first pixel.
            count = PushString(s, s->fPrevCode, out_stack, 1);
            out_stack[0] = out_stack[count - 1];
        }
        if (s->fPrevCode >= 0 && s->fNextCode < TOVA_LZW_CODES) {
            const int32_t entry = s->fNextCode++;
            s->fPrefix[entry] = static_cast<int16_t>(s->fPrevCode);
            s->fSuffix[entry] = out_stack[count - 1];
            if (entry == s->fCodeMask && s->fCodeSize < TOVA_LZW_MAX_CODE_SIZE) {
                s->fCodeSize++;
                s->fCodeMask = (1 << s->fCodeSize) - 1;
            }
        }
        s->fPrevCode = code;
        s->fPixels = count;
        *out_count = count;
        return TOVA_LZW_PIXELS;
    }
}

}  // namespace tova2
