// The mail URL list: the addresses an HTML mail links to, for the mail
// handset to offer.
#include "package/brek2/package/tova_geturllist.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/reader/tova_tokenizer_xxml.h"

namespace tova2 {

namespace {

// The text decoded into a new block (tova_std_memory_free); nil without memory.
char* Decoded(const char* text, int32_t length, int32_t* out_length)
{
    // Decoding never lengthens a text, so its own length is room enough. When the decoder refuses
    // its arguments *out_length is not written, which is why callers start their count at 0.
    char* block = static_cast<char*>(tova_std_memory_alloc(length > 0 ? length : 1));
    if (block != nullptr) TURLList_DecodeEntities(text, length, block, out_length);
    return block;
}

bool Holds(const TMailURLList* list, TFixedString url)
{
    // Goes by the marks of all 20 slots and not by fCount, so a filled slot is found even before
    // the caller has counted it.
    for (int32_t i = 0; i < TOVA_URLLIST_MAX; ++i)
        if (list->fMarks[i] && list->fURLs[i] == url) return true;
    return false;
}

int32_t SetBase(TMailURLList* list, const char* base, int32_t base_length)
{
    int32_t n = 0;
    char* text = Decoded(base, base_length, &n);
    if (text == nullptr) return 0;
    const TFixedString fixed = FixedString_NewSS(text, n);
    tova_std_memory_free(text);
    if (!fixed) return 0;
    // The old base is let go only once the new one exists; when memory runs out the list keeps the
    // base it had.
    if (list->fBase) TFixedString_ChangeRefCount(list->fBase, -1);
    list->fBase = fixed;
    return 1;
}

// The address made absolute: a new fixed string, nil when it is not taken.
TFixedString Address(const TMailURLList* list, const char* text, int32_t n)
{
    if (tova_mem_find(text, ':', n) != nullptr)
        return tova_ss_iprefix_cs(text, n, "http://") ? FixedString_NewSS(text, n) : tova_handle_nil;
    if (!list->fBase) return tova_handle_nil;
    const int32_t base_length = TFixedString_Length(list->fBase);
    char* joined = static_cast<char*>(tova_std_memory_alloc(base_length + n + 1));
    if (joined == nullptr) return tova_handle_nil;
    // The two texts are simply joined, with no slash added and no ".." resolved. A base of 14
    // characters and an address of 6 give a string of 20, the address copied to offset 14.
    tova_format_fixed_string(joined, list->fBase);
    tova_mem_copy(joined + base_length, text, n);
    const TFixedString fixed = FixedString_NewSS(joined, base_length + n);
    tova_std_memory_free(joined);
    return fixed;
}

}  // namespace

void TURLList_AttrBegin(const char* text, int32_t length, TURLListAttrIterator* iterator)
{
    WWWUtil_AttrScanBegin(text, length, iterator);
}

int32_t TURLList_AttrNext(TURLListAttrIterator* iterator)
{
    if (iterator->fRestLength <= 0) return 0;
    return WWWUtil_AttrScanNext(iterator);
}

int32_t TURLList_AddURL(TMailURLList* list, const char* base, int32_t base_length, const char* url,
                        int32_t url_length)
{
    if (list == nullptr) return 0;
    // A given base decides the call: the URL arguments are not looked at then.
    if (base != nullptr) return SetBase(list, base, base_length);
    if (url == nullptr || list->fCount >= TOVA_URLLIST_MAX) return 0;
    int32_t n = 0;
    char* text = Decoded(url, url_length, &n);
    if (text == nullptr) return 0;
    // Stripping moves t forward inside the block, so text keeps the start for the free below.
    const char* t = text;
    tova_ss_strip(&t, &n);
    const TFixedString fixed = Address(list, t, n);
    tova_std_memory_free(text);
    if (!fixed) return 0;
    if (Holds(list, fixed)) {
        // Address returned a reference of its own, which has to go back when the URL is already
        // held.
        TFixedString_ChangeRefCount(fixed, -1);
        return 0;
    }
    // fCount is not advanced here. The caller counts after a result of 1, and must do so before
    // the next call, which would otherwise write to the same slot.
    const int32_t slot = list->fCount;
    list->fURLs[slot] = fixed;
    list->fMarks[slot] = 1;
    return 1;
}

int32_t TURLList_DecodeEntities(const char* text, int32_t length, char* out, int32_t* out_length)
{
    if (text == nullptr || out == nullptr || out_length == nullptr || length < 0) return 0;
    tova_mem_fill(out, 0, length);
    int32_t written = 0;
    // An "&" that starts no known entity is an address's own: it and what
    // follows stay as they are.
    for (int32_t at = 0; at < length;) {
        const auto* semicolon =
            text[at] == '&' ? static_cast<const char*>(tova_mem_find(text + at, ';', length - at)) : nullptr;
        const THTMLEntity* entity =
            semicolon != nullptr ? HTMLEntity_Lookup(text + at + 1, int32_t(semicolon - text) - at - 1) : nullptr;
        // Only an entity of one byte fits the address in place.
        if (entity == nullptr || entity->fCode >= 0x100) {
            // Only this one byte is copied and the scan resumes right behind it, so an entity
            // further along is still found.
            out[written++] = text[at++];
            continue;
        }
        // For "a&amp;b" (7 bytes) the "&" is at 1 and the ";" at 5, so the 3 bytes "amp" are
        // looked up. One "&" is written, the scan goes on at 6, and the output is "a&b" with
        // length 3.
        out[written++] = char(entity->fCode);
        at = int32_t(semicolon - text) + 1;
    }
    *out_length = written;
    return 1;
}

void TMailURLList_Clear(TMailURLList* list)
{
    if (list->fBase) TFixedString_ChangeRefCount(list->fBase, -1);
    list->fBase = tova_handle_nil;
    for (int32_t i = 0; i < TOVA_URLLIST_MAX; ++i) {
        // Handles and marks are reset after the release, so clearing a list twice releases nothing
        // twice.
        if (list->fMarks[i] && list->fURLs[i]) TFixedString_ChangeRefCount(list->fURLs[i], -1);
        list->fURLs[i] = tova_handle_nil;
        list->fMarks[i] = 0;
    }
    list->fCount = 0;
}

}  // namespace tova2
