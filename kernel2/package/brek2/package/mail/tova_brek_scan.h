// The virus-checker factory of the mail package: a stream checker for mail
// parts (converted to Shift_JIS before the scan when they are in another
// character set) and a URL checker, both over one scan-engine instance that
// the factory owns.
#pragma once

#include "tova/libinet/content/tova_viruschecker.h"

namespace tova2 {

struct ScanAdapterContext;

struct TBREKScanCheckerFactory {
    TScanCheckerFactory fFactory;  // what the host hands to the virus check
    TScanCheckerClass fStreamClass;
    TScanCheckerClass fURLClass;
    TVirusCheckLogClass fStreamLog;
    TVirusCheckLogClass fURLLog;
    ScanAdapterContext* fEngine;  // owned
};

// Nil when memory or the engine fails.
[[nodiscard]] TBREKScanCheckerFactory* TBREKScanCheckerFactory_New();
void TBREKScanCheckerFactory_Delete(TBREKScanCheckerFactory* factory);

}  // namespace tova2
