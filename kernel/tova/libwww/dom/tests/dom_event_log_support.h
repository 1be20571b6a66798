// DOM tests: what the binding's debug event hook heard, for the tests that
// install one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DOMHeardEvent {
    int32_t fCode;
    std::string fText;
};

// The events the test's hook kept, in order; the test clears it.
inline std::vector<DOMHeardEvent> gDOMHeardEvents;

// What the hook heard, in order: each code and method text.
inline std::string DOMHeardCodes()
{
    std::string codes;
    for (const DOMHeardEvent& heard : gDOMHeardEvents)
        codes += (codes.empty() ? "" : ",") + std::to_string(heard.fCode) + " " + heard.fText;
    return codes;
}
