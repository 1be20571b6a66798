// Fuzz target of the pattern-scan library's matcher: a stored pattern record from the input, loaded and searched.
//
// Input: one byte of search options (bits 0-3 the four accepted ones, bit 4 a
// refused one), one byte of vector size (0 to 63), a little-endian 16-bit
// record length, the record, then the subject. The vector is exactly its size,
// so a write past it is caught. A result other than the listed ones, an offset
// outside the subject, or a block left allocated aborts.
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "zyn_alloc_standin.h"
#include "zyn_regex.h"

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in{data, size};
    const uint8_t choice = in.Byte();
    uint32_t options = 0;
    if (choice & 1) options |= ZYN_REGEX_ANCHORED;
    if (choice & 2) options |= ZYN_REGEX_NOTBOL;
    if (choice & 4) options |= ZYN_REGEX_NOTEOL;
    if (choice & 8) options |= ZYN_REGEX_NOTEMPTY;
    if (choice & 16) options |= 0x200;
    const int32_t vectorSize = in.Byte() & 63;
    int32_t recordLength = 0;
    const uint8_t* record = in.Bytes(in.Word(), &recordLength);
    int32_t subjectLength = 0;
    const uint8_t* subject = in.Bytes(int32_t(size), &subjectLength);

    // Copies of their exact lengths, so that a read past either is caught.
    uint8_t* recordCopy = new uint8_t[size_t(recordLength)];
    memcpy(recordCopy, record, size_t(recordLength));
    uint8_t* subjectCopy = new uint8_t[size_t(subjectLength)];
    memcpy(subjectCopy, subject, size_t(subjectLength));

    const char* error = nullptr;
    ZynRegex* pattern = ZynRegexLoad(recordCopy, uint32_t(recordLength), &error);
    if (pattern == nullptr) {
        if (error == nullptr) abort();
    } else {
        // Slots the search leaves alone (pairs of groups a damaged record does not
        // count) keep -1.
        int32_t* vector = vectorSize > 0 ? new int32_t[size_t(vectorSize)] : nullptr;
        for (int32_t i = 0; i < vectorSize; ++i) vector[i] = -1;
        const int32_t rc = ZynRegexExec(pattern, nullptr, subjectCopy, subjectLength, 0, options, vector, vectorSize);
        if ((options & 0x200) != 0 ? rc != ZYN_REGEX_ERROR_BADOPTION
                                   : !(rc >= -1 || rc == ZYN_REGEX_ERROR_UNKNOWN_NODE ||
                                       rc == ZYN_REGEX_ERROR_NOMEMORY || rc == ZYN_REGEX_ERROR_MATCHLIMIT))
            abort();
        if (rc > 0 && 2 * rc > vectorSize) abort();
        if (rc >= 0 && vectorSize >= 2) {
            for (int32_t i = 0; i < 2 * (rc > 0 ? rc : 1); ++i) {
                const int32_t at = vector[i];
                if (at < (i < 2 ? 0 : -1) || at > subjectLength) abort();
            }
        }
        delete[] vector;
        ZynFree(pattern);
    }
    delete[] recordCopy;
    delete[] subjectCopy;
    if (ZynAllocStandIn_Held() != 0) abort();
    return 0;
}
