// The host's bilingual label table: every text the second-line kernel shows
// the desktop user or writes into the communication log.
#pragma once

#include <cstdint>

namespace tova2 {

inline constexpr int32_t kLabelText_Rows = 146;
// Rows that callers name.
enum : int32_t {
    kLabel_SimulateMode = 5,
    kLabel_LogOutputMode = 6,
    kLabel_SimpleMode = 9,
    kLabel_FullMode = 10,
    kLabel_CertVersion = 136,
    kLabel_CertDateFormat = 143,
    kLabel_CertKeyLength = 144,
};

// The label language follows SetPrefOSLocale: 0 Japanese (Shift_JIS), any
// other value English. English until it is set.
void SetLabelLanguage(int32_t osLocale);
int32_t LabelLanguage();

// Row `row`'s text in the label language; "" for a row outside the table.
const char* GetLabelText(int32_t row);
// The same in the language given (0 Japanese, else English).
const char* GetLabelTextIn(int32_t row, int32_t language);
// The host core's name of GetLabelText, as its services call it.
inline const char* KernelHostCore_Text(int32_t row) { return GetLabelText(row); }

}  // namespace tova2
