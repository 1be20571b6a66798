// The animation parameter record: built from the host's parameter list,
// kept as a pane's local parameter, serialised into saved pages and read
// back from them.
#include "package/brek2/package/tova_brek2_animparams.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace tova2 {

namespace {

// Builds, copies, stores and serialises the animation parameter record, which keeps all values in
// one text with an offset and length for each. A saved record is the magic, the text, a zero byte
// and then one pair of little-endian 32-bit numbers per parameter. Whoever holds a record owns its
// text until it is stored in a pane, and the release and copy functions are registered in its head
// for the stored one. Reading checks every pair before the record takes any of them.
void PutLittle(uint8_t* at, int32_t value)
{
    // Unsigned shifts are well defined for negative values too: -1 is written as four bytes 255,
    // and 258 as 2, 1, 0, 0.
    const auto v = uint32_t(value);
    at[0] = uint8_t(v), at[1] = uint8_t(v >> 8), at[2] = uint8_t(v >> 16), at[3] = uint8_t(v >> 24);
}

int32_t GetLittle(const uint8_t* at)
{
    // Each byte is widened before its shift, since shifting a plain int by 24 could run into the
    // sign bit. Four bytes 255 give back -1.
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

// Takes a length, so the source needs no terminator; the copy always gets one. The caller frees
// it.
char* CopyText(const char* text, int32_t length)
{
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (copy == nullptr) return nullptr;
    if (length > 0) tova_mem_copy(copy, text, length);
    copy[length] = 0;
    return copy;
}

}  // namespace

// Overwrites the record without freeing anything, so it must not be used on one that still owns a
// text.
void TBrek2AnimParams_Initialize(TBrek2AnimParams* record)
{
    *record = {};
    (void)TLocalParamRecord_Initialize(&record->fHead, TOVA_BREK2_LOCALPARAM_ANIMATION, TBrek2AnimParams_Release,
                                       int32_t(sizeof(TBrek2AnimParams)), TBrek2AnimParams_Copy);
    // The parameters go with the pane's history and clones.
    record->fHead.fFlags = TOVA_LOCALPARAM_CLONED;
    // Offset 0 is a valid place in the text, so absence is marked with -1.
    for (TBrek2ParamSlice& slice : record->fSlice)
        slice = {-1, 0};
}

void TBrek2AnimParams_Release(TBrowser*, TLocalParamRecord* record)
{
    // The cast relies on the head lying at the start of the record. Only the text is freed, not
    // the record, and a second call finds null and does nothing.
    auto* params = reinterpret_cast<TBrek2AnimParams*>(record);
    if (params->fText != nullptr) tova_std_memory_free(params->fText);
    params->fText = nullptr;
    params->fTextLength = 0;
}

void TBrek2AnimParams_Copy(TBrowser*, TLocalParamRecord* to, const TLocalParamRecord* from)
{
    const auto* source = reinterpret_cast<const TBrek2AnimParams*>(from);
    auto* copy = reinterpret_cast<TBrek2AnimParams*>(to);
    // With no source text or no memory the copy stays a valid record without text, and never
    // shares the source's pointer.
    TBrek2AnimParams_Initialize(copy);
    if (source->fText == nullptr) return;
    char* text = CopyText(source->fText, source->fTextLength);
    if (text == nullptr) return;
    *copy = *source;
    copy->fText = text;
}

tova_bool TBrek2AnimParams_FromList(TBrek2AnimParams* record, const TBrek2ParamList* list)
{
    TBrek2AnimParams_Initialize(record);
    // Starts with an empty text and not null, so a list without any known name still gives a
    // record that counts as present.
    record->fText = CopyText("", 0);
    if (record->fText == nullptr) return tova_false;
    const int32_t count = list != nullptr && list->fNames != nullptr && list->fValues != nullptr ? list->fCount : 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* name = list->fNames[i];
        const char* value = list->fValues[i] != nullptr ? list->fValues[i] : "";
        for (int32_t k = 0; name != nullptr && k < TOVA_BREK2_PARAM_COUNT; ++k) {
            // Names must match exactly, and the first of several equal names wins.
            if (tova_strcmp(name, kTova2Brek2ParamNames[k]) != 0 || record->fSlice[k].fOffset >= 0) continue;
            const int32_t n = tova_strlen(value);
            auto* grown = static_cast<char*>(tova_std_memory_realloc(record->fText, record->fTextLength + n + 1));
            if (grown == nullptr) {
                TBrek2AnimParams_Release(nullptr, &record->fHead);
                return tova_false;
            }
            // The terminator is copied too and is overwritten by the next value. Values "true" and
            // "high" give the text "truehigh" with slices {0, 4} and {4, 4}.
            tova_mem_copy(grown + record->fTextLength, value, n + 1);
            record->fText = grown;
            record->fSlice[k] = {record->fTextLength, n};
            record->fTextLength += n;
        }
    }
    return tova_true;
}

tova_bool TBrowser_BREK2_StoreAnimationParams(TBrowser* browser, TBrowserPane* pane, const TBrek2ParamList* list)
{
    TOVA_ASSERT(browser != nullptr && pane != nullptr);
    if (browser == nullptr || pane == nullptr) return tova_false;
    TBrek2AnimParams record;
    if (!TBrek2AnimParams_FromList(&record, list)) return tova_false;
    // The stored record owns the text from here on.
    if (TBrowserPane_PutLocalParam(pane, &record.fHead, pane->fNextContent != nullptr ? tova_true : tova_false))
        return tova_true;
    TBrek2AnimParams_Release(browser, &record.fHead);
    return tova_false;
}

tova_bool TBrowser_BREK2_SerializeParams(const TBrek2AnimParams* record, uint8_t** out_buffer, int32_t* out_length)
{
    TOVA_ASSERT(record != nullptr && out_buffer != nullptr && out_length != nullptr);
    if (record == nullptr || out_buffer == nullptr || out_length == nullptr) return tova_false;
    *out_buffer = nullptr;
    *out_length = 0;
    const int32_t text = record->fText != nullptr ? record->fTextLength : 0;
    const int32_t length = text + TOVA_BREK2_PARAMS_FRAME;
    auto* buffer = static_cast<uint8_t*>(tova_std_memory_alloc(length));
    if (buffer == nullptr) return tova_false;
    tova_mem_copy(buffer, TOVA_BREKLCPRMHLD_SRLZ_MAGIC, TOVA_BREKLCPRMHLD_SRLZ_MAGIC_LEN);
    uint8_t* at = buffer + TOVA_BREKLCPRMHLD_SRLZ_MAGIC_LEN;
    if (text > 0) tova_mem_copy(at, record->fText, text);
    at += text;
    *at++ = 0;
    // Offsets count from the start of the text, not of the buffer, so they stay valid when the
    // text is read back alone.
    for (const TBrek2ParamSlice& slice : record->fSlice) {
        PutLittle(at, slice.fOffset);
        PutLittle(at + 4, slice.fLength);
        at += 8;
    }
    *out_buffer = buffer;
    *out_length = length;
    return tova_true;
}

tova_bool TBrowser_BREK2_DeserializeParams(TBrek2AnimParams* record, const uint8_t* buffer, int32_t length)
{
    return TBrek2AnimParams_Read(record, buffer, length) == TOVA_E_OK ? tova_true : tova_false;
}

int32_t TBrek2AnimParams_Read(TBrek2AnimParams* record, const uint8_t* buffer, int32_t length)
{
    TOVA_ASSERT(record != nullptr);
    if (record == nullptr) return TOVA_E_INVAL;
    // Done before the checks, so each later failure leaves an empty record that needs no release.
    TBrek2AnimParams_Initialize(record);
    if (buffer == nullptr || length < TOVA_BREK2_PARAMS_FRAME ||
        tova_mem_compare(buffer, TOVA_BREKLCPRMHLD_SRLZ_MAGIC, TOVA_BREKLCPRMHLD_SRLZ_MAGIC_LEN) != 0)
        return TOVA_E_INVAL;
    const auto* text = reinterpret_cast<const char*>(buffer + TOVA_BREKLCPRMHLD_SRLZ_MAGIC_LEN);
    // The most bytes the text can have if the terminator and all pairs are to fit. The scan may
    // look at index room itself, which is still inside the buffer.
    const int32_t room = length - TOVA_BREK2_PARAMS_FRAME;
    int32_t n = 0;
    while (n <= room && text[n] != 0) ++n;
    if (n > room) return TOVA_E_INVAL;
    const uint8_t* values = buffer + TOVA_BREKLCPRMHLD_SRLZ_MAGIC_LEN + n + 1;
    TBrek2ParamSlice slices[TOVA_BREK2_PARAM_COUNT];
    for (int32_t k = 0; k < TOVA_BREK2_PARAM_COUNT; ++k) {
        slices[k] = {GetLittle(values + 8 * k), GetLittle(values + 8 * k + 4)};
        const bool absent = slices[k].fOffset == -1 && slices[k].fLength == 0;
        // The length is compared with what is left behind the offset, as adding the two could
        // overflow. For a text of 8 bytes {4, 4} and {8, 0} pass, and {4, 5} fails.
        const bool inside = slices[k].fOffset >= 0 && slices[k].fLength >= 0 && slices[k].fOffset <= n &&
                            slices[k].fLength <= n - slices[k].fOffset;
        if (!absent && !inside) return TOVA_E_INVAL;
    }
    // Copied because the buffer belongs to the caller and may go once this returns.
    record->fText = CopyText(text, n);
    if (record->fText == nullptr) return TOVA_E_NOMEM;
    record->fTextLength = n;
    for (int32_t k = 0; k < TOVA_BREK2_PARAM_COUNT; ++k)
        record->fSlice[k] = slices[k];
    return TOVA_E_OK;
}

}  // namespace tova2
