// Well-known texts of MIME messages by number.
#include "package/tova/package/mime/tova_mime_token.h"

#include "package/tova/package/mime/tova_mime_lib.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_i18n.h"

#include "kernel/package/tova/package/mime/tova_mime_names.h"

namespace tova2 {

namespace {

constexpr const auto& kNames = kTovaMIMEHeaderNames;
constexpr auto kNameData = TTokenTable_LayOut<16, true, TToken>(kNames);
constexpr TTokenTable kNameTable = TTokenTable_Of(kNameData);
constexpr int32_t kNameCount = int32_t(sizeof(kNames) / sizeof(kNames[0]));

constexpr auto kEncodingData = TTokenTable_LayOut<1, true, TToken>(kTovaMIMETransferEncodings);
constexpr auto kDispositionData = TTokenTable_LayOut<1, true, TToken>(kTovaMIMEDispositions);

uint8_t FoldedFirst(const char* text, int32_t length)
{
    if (text == nullptr || length <= 0) return 0;
    const uint8_t c = uint8_t(text[0]);
    return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c;
}

const TToken* FirstLeading(const TToken* entries, const int32_t* candidates, const char* text, int32_t length)
{
    for (const int32_t* k = candidates; *k >= 0; ++k)
        if (const TToken* found = TMIMEToken_MatchEntry(entries, text, length, *k)) return found;
    return nullptr;
}

}  // namespace

const TToken* TMIMEToken_MatchEntry(const TToken* table, const char* text, int32_t length, int32_t index)
{
    const TToken& entry = table[index];
    return length >= 0 && length <= entry.fLength && tova_ss_iequal_ss(entry.fName, length, text, length) ? &entry
                                                                                                          : nullptr;
}

const TToken* TMIMEToken_EntryAt(int32_t index, const TToken* table, int32_t count)
{
    const int16_t at = int16_t(index);
    return at >= 0 && at < count ? &table[at] : nullptr;
}

const TToken* TMIMEToken_FindHeaderName(const char* text, int32_t length)
{
    if (text == nullptr || length <= 0) return nullptr;
    return TToken_LookupICS(&kNameTable, text, length);
}

const TToken* TMIMEToken_FindTransferEncoding(const char* text, int32_t length)
{
    static constexpr int32_t k7[] = {0, -1}, k8[] = {1, -1}, kB[] = {4, 2, -1}, kQ[] = {3, -1};
    const int32_t* candidates = nullptr;
    switch (FoldedFirst(text, length)) {
    case '7': candidates = k7; break;
    case '8': candidates = k8; break;
    case 'b': candidates = kB; break;
    case 'q': candidates = kQ; break;
    default: return nullptr;
    }
    return FirstLeading(kEncodingData.fEntries, candidates, text, length);
}

const TToken* TMIMEToken_FindDisposition(const char* text, int32_t length)
{
    static constexpr int32_t kA[] = {0, -1}, kI[] = {1, -1};
    const int32_t* candidates = nullptr;
    switch (FoldedFirst(text, length)) {
    case 'a': candidates = kA; break;
    case 'i': candidates = kI; break;
    default: return nullptr;
    }
    return FirstLeading(kDispositionData.fEntries, candidates, text, length);
}

const TToken* TMIMEToken_TransferEncoding(int32_t index)
{
    return index >= 0 && index <= TOVA_MIMECODING_BASE64 ? &kEncodingData.fEntries[index] : nullptr;
}

int32_t TMIMEToken_FindType(const char* text, int32_t length)
{
    if (text == nullptr || length <= 0) return -1;
    const int32_t id = MIMEInfo_BuiltinByName(text, length);
    return id >= 0 && id < TOVA_MIME_BUILTIN_COUNT ? id : -1;
}

int32_t TMIMEToken_FindCharset(const char* text, int32_t length)
{
    if (text == nullptr || length <= 0) return -1;
    const TCharSetInfo* info = CharSetInfo_Lookup(text, length);
    return info ? info->fBase.fID : -1;
}

const char* TMIMEToken_Text(int32_t registry, int32_t index, int32_t* out_length)
{
    const char* text = nullptr;
    switch (registry) {
    case TOVA_MIMEREG_NAME:
        if (index >= 0 && index < kNameCount) text = kNames[index];
        break;
    case TOVA_MIMEREG_TYPE:
        if (index >= 0 && index < TOVA_MIME_BUILTIN_COUNT) text = MIMEInfo_IDToCS(nullptr, index);
        break;
    case TOVA_MIMEREG_ENCODING:
        if (const TToken* t = TMIMEToken_TransferEncoding(index)) text = t->fName;
        break;
    case TOVA_MIMEREG_CHARSET:
        if (index >= 0 && index < TOVA_CHARSET_COUNT) text = CharSetInfo_IDToInfo(index)->fBase.fName;
        break;
    default:
        tovaDebugPrintfPeer("TMIMEToken_Text : no registry %d\n", int(registry));
        break;
    }
    if (text != nullptr && out_length != nullptr) *out_length = tova_strlen(text);
    return text;
}

}  // namespace tova2
