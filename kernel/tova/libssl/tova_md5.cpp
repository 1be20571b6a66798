// Message digests: MD5 (the shared core) and SHA-1 through the TLS library's digests.
#include "tova/libssl/tova_md5.h"

#include <openssl/evp.h>

#include <cstring>

tova_bool TMD_Initialize(TMD* digest, int32_t id)
{
    // Clearing comes before the id is stored, and leaves fSHA1 null, which the later calls test to
    // tell whether a SHA-1 context exists.
    memset(digest, 0, sizeof(*digest));
    digest->fID = id;
    if (id == TOVA_MD_MD5) {
        TMD5_Initialize(&digest->fMD5);
        return tova_true;
    }
    if (id != TOVA_MD_SHA1)
        return tova_false;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context == nullptr || EVP_DigestInit_ex(context, EVP_sha1(), nullptr) != 1) {
        // Reached with a null context too, which the free accepts; fSHA1 stays null.
        EVP_MD_CTX_free(context);
        return tova_false;
    }
    digest->fSHA1 = context;
    return tova_true;
}

void TMD_Generate(TMD* digest, const void* bytes, int32_t length)
{
    if (digest->fID == TOVA_MD_MD5)
        TMD5_Update(&digest->fMD5, bytes, length);
    else if (digest->fSHA1 && length > 0)
        EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(digest->fSHA1), bytes, size_t(length));
}

// A SHA-1 record owns its context until this call frees it, so each one started must end here;
// out_digest needs room for 20 bytes.
int32_t TMD_Finalize(TMD* digest, uint8_t* out_digest)
{
    if (digest->fID == TOVA_MD_MD5) {
        TMD5_Finish(&digest->fMD5, out_digest);
        return 16;
    }
    if (!digest->fSHA1)
        return 0;
    unsigned int length = 0;
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(digest->fSHA1), out_digest, &length);
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(digest->fSHA1));
    // A repeated finalize of a SHA-1 record then returns 0, and further input is ignored.
    digest->fSHA1 = nullptr;
    return int32_t(length);
}
