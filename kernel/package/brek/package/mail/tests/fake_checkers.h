// Virus checkers of the tests' own over the kernel's checker interface.
#pragma once

#include <string>
#include <vector>

#include "tova/libinet/content/tova_viruschecker.h"

namespace mailtest {

// Finds "VIRUS" in data and "bad" in addresses; fails on "broken" ones.
struct FakeCheckers {
    FakeCheckers()
    {
        // The log class comes first because both checker classes are handed it, and the factory
        // comes last because it is handed both checkers.
        TVirusCheckLogClass_Initialize(&fLogClass, 0);
        TVirusCheckerClass_Initialize(&fData, TOVA_VIRUSCHECKER_DATA, &fLogClass);
        TVirusCheckerClass_Initialize(&fURL, TOVA_VIRUSCHECKER_URL, &fLogClass);
        fData.fSetTypeProc = [](TVirusChecker* c, int32_t type) { c->fData = uintptr_t(type); };
        fData.fCheckProc = [](TVirusChecker* c, const void* data, int32_t length, tova_bool, int32_t*) {
            // Each data check notes the type given to it earlier. The list is static because a
            // lambda without captures cannot reach the object, so it outlives each instance and
            // users clear it themselves.
            sKinds.push_back(int32_t(c->fData));
            return std::string(static_cast<const char*>(data), size_t(length)).find("VIRUS") != std::string::npos ? 1 : 0;
        };
        // "bad" is looked for first, so an address holding both words gives 2 and not -5.
        fURL.fCheckURLProc = [](TVirusChecker*, const char* url, int32_t length, int32_t) {
            const std::string text(url, size_t(length));
            return text.find("bad") != std::string::npos ? 2 : text.find("broken") != std::string::npos ? -5 : 0;
        };
        TVirusCheckerFactory_Initialize(&fFactory, &fData, &fURL);
    }
    TVirusCheckLogClass fLogClass{};
    TVirusCheckerClass fData{}, fURL{};
    TVirusCheckerFactory fFactory{};
    static inline std::vector<int32_t> sKinds;
};

}  // namespace mailtest
