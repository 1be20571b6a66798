// Host layer: the user-interface texts and their selection by the glue's
// language.
#include "application/win32/sk3atx/texts/sk3atx_UIText.h"

#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/texts/sk3atx_UITextTable.h"

#include <cstring>

namespace {

constexpr bool NumbersArePositions()
{
    for (int32_t i = 0; i < kUIText_Count; ++i) {
        if (kUITexts[i].fNumber != i)
            return false;
    }
    return true;
}
static_assert(sizeof(kUITexts) / sizeof(kUITexts[0]) == kUIText_Count && NumbersArePositions(),
              "each text sits at the position of its number");

}  // namespace

const char* UIText_Get(int32_t number, int32_t language)
{
    // Callers use fixed numbers; a stray one gets no text rather than a
    // read beyond the table.
    if (number < 0 || number >= kUIText_Count)
        return "";
    const TUITextEntry& entry = kUITexts[number];
    return language != 0 ? entry.fEnglish : entry.fJapanese;
}

void GetGlueText(int32_t number, TKernelText* out)
{
    const char* text = UIText_Get(number, GetGlueLanguage());
    (void)KernelText_Set(out, text, static_cast<int32_t>(std::strlen(text)));
}
