// The binding-id header reader in its simplest working form.
#include "tova_brek2_pdtf_standin.h"

#include "tova/libwww/browser/tova_content_standin.h"
#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/string/tova_string.h"

namespace tova2 {

// Reads one response header of a content as a strict decimal: the value is located by offset and
// length, trimmed of spaces and tabs, then checked digit by digit. The result reaches the caller
// only after the whole value has passed; otherwise it stays 0.
tova_bool TBrowser_BREK2_ReadPdtf(const TContent* content, int32_t* out_value)
{
    *out_value = 0;
    if (!content || !content->fSpec) return tova_false;
    static constexpr char kName[] = "X-Tvx-Pdtf";
    int32_t offset = 0, length = 0;
    if (!TContentSpec_LocateHeader(content->fSpec, kName, int32_t(sizeof kName - 1), &offset, &length))
        return tova_false;
    const TString header = TContent_HTTPHeader(content);
    const auto* text = static_cast<const char*>(tova_std_vhandle_lock(header)) + offset;
    while (length > 0 && (*text == ' ' || *text == '\t')) ++text, --length;
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) --length;
    int64_t value = 0;
    tova_bool ok = length > 0;
    for (int32_t i = 0; ok && i < length; ++i) {
        ok = text[i] >= '0' && text[i] <= '9';
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so the 64-bit sum never gets far past INT32_MAX: 2147483648
        // fails at its last digit.
        if (value > INT32_MAX) ok = tova_false;
    }
    tova_std_vhandle_unlock(header);
    if (ok) *out_value = int32_t(value);
    return ok;
}

}  // namespace tova2
