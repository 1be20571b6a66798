// Operator content services: the HTML-mail filter, which takes the script
// elements out of a decorated mail's body, a slice at a time.
#pragma once

#include "tova/libtova/tova_base.h"

struct TMailFilter {
    const char* fSource;
    int32_t fLength;
    int32_t fOffset;  // the next byte of the source to filter
    char* fResult;    // tank memory
    int32_t fResultLength;
    int32_t fState;   // 0 running, 1 done, -1 failed
};
inline constexpr int32_t kMailFilter_Slice = 4096;

void MailFilter_Initialize(TMailFilter* filter);
// 1.
int32_t MailFilter_SetSource(TMailFilter* filter, const char* text, int32_t length);
// -2 while more steps are needed, 0 when done, -1 on failure.
int32_t MailFilter_Run(TMailFilter* filter);
// 0 with the filtered text (owned by the filter), -1 before the run is done,
// -5 without result.
int32_t MailFilter_Result(TMailFilter* filter, const char** text, int32_t* length);
void MailFilter_Finalize(TMailFilter* filter);
