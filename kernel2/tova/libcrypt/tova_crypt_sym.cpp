// The cipher context: stream or CBC block cipher, and RC4.
#include "tova/libcrypt/tova_crypt_sym.h"

#include <cstring>

namespace tova2 {

void TCryptRC4_Setup(TRC4State* state, const uint8_t* key, uint32_t length)
{
    for (uint32_t i = 0; i < 256; ++i)
        state->fS[i] = uint8_t(i);
    state->fI = 0;
    state->fJ = 0;
    // Without a key the table stays the identity. Returning here also keeps i % length below from
    // dividing by zero.
    if (length < 1)
        return;
    uint32_t j = 0;
    // The key repeats over the 256 steps, so a 4-byte key is used 64 times. Each step is a swap,
    // so fS remains a permutation of 0 to 255.
    for (uint32_t i = 0; i < 256; ++i) {
        j = (j + state->fS[i] + key[i % length]) & 0xFF;
        const uint8_t t = state->fS[i];
        state->fS[i] = state->fS[j];
        state->fS[j] = t;
    }
}

// XOR with the key stream both encrypts and decrypts. The state carries on between calls, so data
// passed in pieces gives the same bytes as in one call. Each input byte is read before the output
// byte at its index is written, which lets out be in.
void TCryptRC4_Crypt(TRC4State* state, const uint8_t* in, uint32_t length, uint8_t* out)
{
    uint32_t i = state->fI, j = state->fJ;
    uint8_t* s = state->fS;
    for (uint32_t n = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        const uint8_t t = s[i];
        s[i] = s[j];
        s[j] = t;
        out[n] = uint8_t(in[n] ^ s[(s[i] + s[j]) & 0xFF]);
    }
    state->fI = i;
    state->fJ = j;
}

void TCryptRC4_Clear(TRC4State* state) { memset(state, 0, sizeof *state); }

namespace {

// ---- stream ciphers ----------------------------------------------------------------

void NullSetup(TRC4State*, const uint8_t*, uint32_t) {}

void NullCrypt(TRC4State*, const uint8_t* in, uint32_t length, uint8_t* out)
{
    if (in != out)
        memmove(out, in, length);
}

tova_bool StreamInitialize(TCryptSym* self, const TCryptSymParam* param)
{
    TCryptStreamCtx* ctx = &self->fStream;
    // The mask drops the stream bit and the bits below it down to 16: 0x80000001 selects RC4.
    const uint32_t base_algo = param->fAlgorithm & 0xFFFF;
    ctx->fAlgorithm = base_algo;
    TOVA_ASSERT(base_algo < TOVA_CRYPT_STRM_ALGOS);
    switch (base_algo) {
    case TOVA_CRYPT_STRM_ALGO_NULL:
        ctx->fSetup = NullSetup;
        ctx->fCrypt = NullCrypt;
        ctx->fClear = TCryptRC4_Clear;
        break;
    case TOVA_CRYPT_STRM_ALGO_RC4:
        ctx->fSetup = TCryptRC4_Setup;
        ctx->fCrypt = TCryptRC4_Crypt;
        ctx->fClear = TCryptRC4_Clear;
        break;
    default:
        TOVA_ASSERT(tova_false);
        return tova_false;
    }
    ctx->fSetup(&ctx->fState, param->fKey, param->fKeyLength);
    return tova_true;
}

uint32_t StreamUpdate(TCryptSym* self, const uint8_t* in, uint32_t length, uint8_t* out)
{
    self->fStream.fCrypt(&self->fStream.fState, in, length, out);
    return length;
}

void StreamFinalize(TCryptSym* self)
{
    // The pointer is null when StreamInitialize refused the algorithm, because the context was
    // zeroed first.
    if (self->fStream.fClear != nullptr)
        self->fStream.fClear(&self->fStream.fState);
}

// ---- CBC -------------------------------------------------------------------------------

void CBCInitialize(TCryptBlockCipher* cipher, const uint8_t* iv)
{
    memcpy(cipher->fIV, iv, cipher->fBlockLength);
    // fChain changes with every block while fIV keeps the start value. fBlockLength must already
    // be set, as it decides how much is copied.
    memcpy(cipher->fChain, iv, cipher->fBlockLength);
}

void CBCEncrypt(TCryptBlockCipher* cipher, const uint8_t* in, uint32_t length, uint8_t* out)
{
    const uint32_t b = cipher->fBlockLength;
    for (uint32_t at = 0; at + b <= length; at += b) {
        // fChain holds the previous ciphertext block, at first the IV. It takes in the plaintext
        // and is encrypted in place, so it is then both the output and the next chaining value.
        for (uint32_t i = 0; i < b; ++i)
            cipher->fChain[i] ^= in[at + i];
        cipher->fEncrypt(&cipher->fSchedule, cipher->fChain);
        memcpy(out + at, cipher->fChain, b);
    }
}

void CBCDecrypt(TCryptBlockCipher* cipher, const uint8_t* in, uint32_t length, uint8_t* out)
{
    const uint32_t b = cipher->fBlockLength;
    uint8_t block[16], next[16];
    for (uint32_t at = 0; at + b <= length; at += b) {
        memcpy(next, in + at, b);  // out may be in
        memcpy(block, next, b);
        cipher->fDecrypt(&cipher->fSchedule, block);
        for (uint32_t i = 0; i < b; ++i)
            out[at + i] = uint8_t(block[i] ^ cipher->fChain[i]);
        // The saved ciphertext becomes the next chaining value. It cannot be read from in again,
        // since an in-place call has just overwritten it with plaintext.
        memcpy(cipher->fChain, next, b);
    }
    memset(block, 0, sizeof block);
}

void CBCClear(TCryptBlockCipher* cipher)
{
    memset(&cipher->fSchedule, 0, sizeof cipher->fSchedule);
    memset(cipher->fIV, 0, sizeof cipher->fIV);
    memset(cipher->fChain, 0, sizeof cipher->fChain);
}

// ---- block ciphers -----------------------------------------------------------------

tova_bool BlockInitialize(TCryptSym* self, const TCryptSymParam* param)
{
    TCryptBlockCtx* ctx = &self->fBlock;
    // The mask drops the stream bit: 0x00010004 gives mode 1 here and algorithm 4 below, which is
    // AES in CBC.
    const uint32_t mode = (param->fAlgorithm >> 16) & 0x7FFF;
    ctx->fMode = mode;
    TOVA_ASSERT(mode < TOVA_CRYPT_BLK_MODES);
    // ECB is within the asserted range but has no functions to install, so it is refused here.
    if (mode != TOVA_CRYPT_BLK_MODE_CBC) {
        TOVA_ASSERT(tova_false);
        return tova_false;
    }
    ctx->fModeInitialize = CBCInitialize;
    ctx->fModeEncrypt = CBCEncrypt;
    ctx->fModeDecrypt = CBCDecrypt;
    ctx->fModeClear = CBCClear;
    TCryptBlockCipher* cipher = &ctx->fCipher;
    cipher->fAlgorithm = param->fAlgorithm & 0xFFFF;
    uint32_t blockLength = 8;
    switch (cipher->fAlgorithm) {
    case TOVA_CRYPT_BLK_ALGO_RC2:
        cipher->fSetup = TCryptRC2_Setup;
        cipher->fEncrypt = TCryptRC2_Encrypt;
        cipher->fDecrypt = TCryptRC2_Decrypt;
        break;
    case TOVA_CRYPT_BLK_ALGO_DES:
        cipher->fSetup = TCryptDES_Setup;
        cipher->fEncrypt = TCryptDES_Encrypt;
        cipher->fDecrypt = TCryptDES_Decrypt;
        break;
    case TOVA_CRYPT_BLK_ALGO_3DES:
        cipher->fSetup = TCryptDES3_Setup;
        cipher->fEncrypt = TCryptDES3_Encrypt;
        cipher->fDecrypt = TCryptDES3_Decrypt;
        break;
    case TOVA_CRYPT_BLK_ALGO_AES:
        // The suites' AES rows would otherwise end every handshake that a
        // server settles on AES.
        cipher->fSetup = TCryptAES_Setup;
        cipher->fEncrypt = TCryptAES_Encrypt;
        cipher->fDecrypt = TCryptAES_Decrypt;
        blockLength = 16;
        // Checked before fSetup runs, which returns nothing and so cannot report a bad length.
        if (param->fKeyLength != 16 && param->fKeyLength != 24 && param->fKeyLength != 32) {
            TOVA_ASSERT(tova_false);
            return tova_false;
        }
        break;
    default:
        TOVA_ASSERT(tova_false);
        return tova_false;
    }
    // A block length other than the cipher's would overrun the chaining
    // buffers or loop on an empty block.
    TOVA_ASSERT(param->fIVLength == blockLength);
    if (param->fIVLength != blockLength)
        return tova_false;
    // Set before the mode is initialized, which copies this many bytes of the IV.
    cipher->fBlockLength = param->fIVLength;
    cipher->fSetup(&cipher->fSchedule, param->fKey, param->fKeyLength);
    ctx->fEncrypt = param->fEncrypt;
    ctx->fRemain = 0;
    ctx->fModeInitialize(cipher, param->fIV);
    return tova_true;
}

uint32_t BlockUpdate(TCryptSym* self, const uint8_t* in, uint32_t length, uint8_t* out)
{
    TCryptBlockCtx* ctx = &self->fBlock;
    TCryptBlockCipher* cipher = &ctx->fCipher;
    const uint32_t b = cipher->fBlockLength;
    auto process = ctx->fEncrypt ? ctx->fModeEncrypt : ctx->fModeDecrypt;
    // fRemain stays below b between calls, so the held bytes and a short input fit in fPartial.
    // With b at 16, 5 held and 7 new bytes make 12 held and none written.
    if (ctx->fRemain + length < b) {
        memcpy(ctx->fPartial + ctx->fRemain, in, length);
        ctx->fRemain += length;
        return 0;
    }
    uint32_t written = 0;
    // With b at 16, 5 bytes held and 30 new, the first 11 complete the held block. Of the 19 left,
    // 16 are processed directly and 3 are held, so 32 bytes are written.
    if (ctx->fRemain > 0) {
        const uint32_t fill = b - ctx->fRemain;
        memcpy(ctx->fPartial + ctx->fRemain, in, fill);
        in += fill;
        length -= fill;
        process(cipher, ctx->fPartial, b, out);
        written = b;
        ctx->fRemain = 0;
    }
    const uint32_t whole = length - length % b;
    process(cipher, in, whole, out + written);
    written += whole;
    ctx->fRemain = length - whole;
    memcpy(ctx->fPartial, in + whole, ctx->fRemain);
    return written;
}

void BlockFinalize(TCryptSym* self)
{
    // No padding is added or removed here. Bytes still held are wiped, not processed, so the
    // caller has to supply whole blocks in total.
    TOVA_ASSERT(self->fBlock.fRemain == 0);
    if (self->fBlock.fModeClear != nullptr)
        self->fBlock.fModeClear(&self->fBlock.fCipher);
    memset(self->fBlock.fPartial, 0, sizeof self->fBlock.fPartial);
}

}  // namespace

tova_bool TCryptSym_Initialize(TCryptSym* self, const TCryptSymParam* param)
{
    // Zeroing leaves the inner function pointers null until an initializer sets them, which lets
    // TCryptSym_Finalize follow a failed initialization.
    memset(self, 0, sizeof *self);
    // The stream and block contexts share storage in a union. The three procedures chosen here
    // keep later calls on the right member.
    self->fStreamFlag = (param->fAlgorithm & TOVA_CRYPT_STREAM) != 0 ? 1 : 0;
    if (self->fStreamFlag) {
        self->fCtxInitializeProc = StreamInitialize;
        self->fCtxUpdateProc = StreamUpdate;
        self->fCtxFinalizeProc = StreamFinalize;
    } else {
        self->fCtxInitializeProc = BlockInitialize;
        self->fCtxUpdateProc = BlockUpdate;
        self->fCtxFinalizeProc = BlockFinalize;
    }
    TOVA_ASSERT(self->fCtxInitializeProc != nullptr);
    return self->fCtxInitializeProc(self, param);
}

uint32_t TCryptSym_Update(TCryptSym* self, const uint8_t* in, uint32_t length, uint8_t* out)
{
    TOVA_ASSERT(self->fCtxUpdateProc != nullptr);
    // A zeroed context has no procedure; it consumes nothing and reports no bytes written.
    if (self->fCtxUpdateProc == nullptr)
        return 0;
    return self->fCtxUpdateProc(self, in, length, out);
}

void TCryptSym_Finalize(TCryptSym* self)
{
    if (self->fCtxFinalizeProc != nullptr)
        self->fCtxFinalizeProc(self);
}

}  // namespace tova2
