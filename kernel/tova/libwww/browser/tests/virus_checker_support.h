// Browser tests: checker classes of both kinds and a factory to hand the browser.
#pragma once

#include "tova/libinet/content/tova_viruschecker.h"

// A URL and a data checker class logging to one log class; the test gives
// each class the procedures it checks with, and the factory holds the kinds
// it asks for.
struct VirusCheckers {
    VirusCheckers()
    {
        TVirusCheckLogClass_Initialize(&fLog, 0);
        TVirusCheckerClass_Initialize(&fURL, TOVA_VIRUSCHECKER_URL, &fLog);
        TVirusCheckerClass_Initialize(&fData, TOVA_VIRUSCHECKER_DATA, &fLog);
    }
    const TVirusCheckerFactory* Factory(bool data, bool url)
    {
        TVirusCheckerFactory_Initialize(&fFactory, data ? &fData : nullptr, url ? &fURL : nullptr);
        return &fFactory;
    }

    TVirusCheckLogClass fLog{};
    TVirusCheckerClass fURL{};
    TVirusCheckerClass fData{};
    TVirusCheckerFactory fFactory{};
};
