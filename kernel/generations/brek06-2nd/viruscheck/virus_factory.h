// The BREK06-2nd build's virus-checker factory: a content-data and a URL
// checker class whose checks run through the pattern-scan adapter. The
// content checker scans Shift_JIS: data in another character set is
// converted first, and what the scanner lets pass is mapped back to the
// bytes of the data as it came.
#pragma once

#include <cstdint>

#include "common/kernel_generation.h"
#include "kernel/generations/brek06-2nd/viruscheck/zyn_adapter.h"
#include "tova/libinet/content/tova_viruschecker.h"

// A checker class followed by its log class and the adapter's context, so
// that the procedures find the context from the class they are called by.
struct TZynCheckerClass {
    TVirusCheckerClass fClass;
    TVirusCheckLogClass fLogClass;
    TZynVirusFactoryContext* fContext;
};

struct TZynVirusCheckerFactory {
    TVirusCheckerFactory fFactory;
    TZynCheckerClass fContent;
    TZynCheckerClass fURL;
};

// None when the adapter's context cannot be had (no store: the kernel then
// runs without a virus checker).
TZynVirusCheckerFactory* TVirusCheckerFactory_Create();
void TVirusCheckerFactory_Destroy(TZynVirusCheckerFactory* factory);

// Checks of one buffer or URL with a checker of the factory: the level (0
// also without a factory or checker); a found log is handed out when asked.
int32_t TVirusChecker_CheckBuffer(const TVirusCheckerFactory* factory, const void* data, int32_t length,
                                  int32_t kind, int32_t charset, TVirusCheckLog** out_log);
int32_t TVirusChecker_CheckURLText(const TVirusCheckerFactory* factory, const char* url, TVirusCheckLog** out_log);

// The generation record's way to the factory.
extern const TKernelVirusCheck gZynVirusCheck;
