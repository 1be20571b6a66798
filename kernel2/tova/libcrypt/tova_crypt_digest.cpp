// Message digests and HMAC by algorithm id.
#include "tova/libcrypt/tova_crypt_digest.h"

#include <cstring>

namespace tova2 {

namespace {

// Gives all digests one interface through three function pointers that TMD_Initialize chooses, and
// builds HMAC on top of it. A caller initialises once, then for each message begins, updates as
// often as needed and ends. HMAC hashes its two key pads once at initialisation and keeps the
// resulting states, and each message starts from copies of them. The null algorithm goes the same
// way through functions that do nothing, so it writes no output.
void NullBegin(TMDState*) {}
void NullUpdate(TMDState*, const uint8_t*, uint32_t) {}
void NullEnd(TMDState*, uint8_t*) {}

void MD2Begin(TMDState* s) { MD2_Begin(&s->fMD2); }
void MD2Update(TMDState* s, const uint8_t* b, uint32_t n) { MD2_Update(&s->fMD2, b, n); }
void MD2End(TMDState* s, uint8_t* out) { MD2_End(&s->fMD2, out); }
void MD5Begin(TMDState* s) { MD5_Begin(&s->fMD5); }
void MD5Update(TMDState* s, const uint8_t* b, uint32_t n) { MD5_Update(&s->fMD5, b, n); }
void MD5End(TMDState* s, uint8_t* out) { MD5_End(&s->fMD5, out); }
void SHA1Begin(TMDState* s) { SHA1_Begin(&s->fSHA1); }
void SHA1Update(TMDState* s, const uint8_t* b, uint32_t n) { SHA1_Update(&s->fSHA1, b, n); }
void SHA1End(TMDState* s, uint8_t* out) { SHA1_End(&s->fSHA1, out); }

}  // namespace

int32_t MD_DigestSize(int32_t in_algo)
{
    TOVA_ASSERT(in_algo >= TOVA_CRYPT_MD_ALGO_NULL);
    TOVA_ASSERT(in_algo < TOVA_CRYPT_MD_ALGOS);
    switch (in_algo) {
    case TOVA_CRYPT_MD_ALGO_NULL:
        return 0;
    case TOVA_CRYPT_MD_ALGO_MD2:
    case TOVA_CRYPT_MD_ALGO_MD5:
        return 16;
    case TOVA_CRYPT_MD_ALGO_SHA1:
        return 20;
    default:
        if (in_algo == 4)
            TOVA_ASSERT(tova_false);
        // The negative size is what makes TMD_Initialize fail.
        return -1;
    }
}

tova_bool TMD_Initialize(TMD* md, int32_t in_algo)
{
    // Asked before anything is written, so an unknown algorithm leaves `md` as it was.
    const int32_t size = MD_DigestSize(in_algo);
    if (size < 0)
        return tova_false;
    memset(md, 0, sizeof *md);
    md->fAlgorithm = in_algo;
    md->fDigestSize = size;
    switch (in_algo) {
    case TOVA_CRYPT_MD_ALGO_MD2:
        md->fBegin = MD2Begin, md->fUpdate = MD2Update, md->fEnd = MD2End;
        break;
    case TOVA_CRYPT_MD_ALGO_MD5:
        md->fBegin = MD5Begin, md->fUpdate = MD5Update, md->fEnd = MD5End;
        break;
    case TOVA_CRYPT_MD_ALGO_SHA1:
        md->fBegin = SHA1Begin, md->fUpdate = SHA1Update, md->fEnd = SHA1End;
        break;
    // Unknown ids have already been turned away by the size check, so only the null algorithm gets
    // here.
    default:
        md->fBegin = NullBegin, md->fUpdate = NullUpdate, md->fEnd = NullEnd;
        break;
    }
    return tova_true;
}

void TMD_BeginCtx(TMD* md) { md->fBegin(&md->fCtx); }

void TMD_UpdateCtx(TMD* md, const uint8_t* bytes, uint32_t length) { md->fUpdate(&md->fCtx, bytes, length); }

void TMD_EndCtx(TMD* md, uint8_t* out)
{
    md->fEnd(&md->fCtx, out);
    // Wipes what is left of the message state. The function pointers stay, so TMD_BeginCtx can
    // start the next message.
    memset(&md->fCtx, 0, sizeof md->fCtx);
}

void TMD_Generate(TMD* md, const uint8_t* bytes, uint32_t length, uint8_t* out)
{
    TMD_BeginCtx(md);
    TMD_UpdateCtx(md, bytes, length);
    TMD_EndCtx(md, out);
}

// Clears the function pointers too, so TMD_Initialize is needed before any further use.
void TMD_Finalize(TMD* md) { memset(md, 0, sizeof *md); }

tova_bool THMAC_Initialize(THMAC* h, int32_t in_algo, const uint8_t* key, uint32_t key_length)
{
    memset(h, 0, sizeof *h);
    if (!TMD_Initialize(&h->fMD, in_algo))
        return tova_false;
    // No pads are needed, as the null functions never look at the states.
    if (in_algo == TOVA_CRYPT_MD_ALGO_NULL)
        return tova_true;
    // Starts as zeros, which pads a short key to the full block.
    uint8_t block[TOVA_CRYPT_HMAC_BLOCK] = {};
    // A key longer than the block is replaced by its digest; one of exactly the block's length is
    // used as it is.
    if (key_length > uint32_t(TOVA_CRYPT_HMAC_BLOCK))
        TMD_Generate(&h->fMD, key, key_length, block);
    else if (key_length > 0)
        memcpy(block, key, key_length);
    uint8_t pad[TOVA_CRYPT_HMAC_BLOCK];
    for (int32_t i = 0; i < TOVA_CRYPT_HMAC_BLOCK; ++i)
        pad[i] = uint8_t(block[i] ^ 0x36);
    // Calls the pointers directly because the TMD functions work on `fCtx`, and these states must
    // be kept apart from it.
    h->fMD.fBegin(&h->fInner);
    h->fMD.fUpdate(&h->fInner, pad, sizeof pad);
    // Built from `block` again, since `pad` now holds the inner pad.
    for (int32_t i = 0; i < TOVA_CRYPT_HMAC_BLOCK; ++i)
        pad[i] = uint8_t(block[i] ^ 0x5C);
    h->fMD.fBegin(&h->fOuter);
    h->fMD.fUpdate(&h->fOuter, pad, sizeof pad);
    // Both buffers hold the key in a plain or simply masked form, so they are cleared before
    // returning.
    memset(block, 0, sizeof block);
    memset(pad, 0, sizeof pad);
    return tova_true;
}

// Copying the saved state spares hashing the key again for each message, and leaves `fInner` ready
// for the next.
void THMAC_BeginCtx(THMAC* h) { h->fMD.fCtx = h->fInner; }

void THMAC_EndCtx(THMAC* h, uint8_t* out)
{
    // `out` first holds the inner digest, so it needs room for `fDigestSize` bytes, 16 or 20. The
    // call also wipes `fCtx`, so the outer state can only be loaded after it.
    TMD_EndCtx(&h->fMD, out);
    h->fMD.fCtx = h->fOuter;
    // The outer hash reads the inner digest from `out` before the final call overwrites it.
    TMD_UpdateCtx(&h->fMD, out, uint32_t(h->fMD.fDigestSize));
    TMD_EndCtx(&h->fMD, out);
}

void THMAC_Generate(THMAC* h, const uint8_t* bytes, uint32_t length, uint8_t* out)
{
    THMAC_BeginCtx(h);
    TMD_UpdateCtx(&h->fMD, bytes, length);
    THMAC_EndCtx(h, out);
}

// Also clears the two saved states, which depend on the key.
void THMAC_Finalize(THMAC* h) { memset(h, 0, sizeof *h); }

}  // namespace tova2
