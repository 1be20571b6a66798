// Fuzz target of the operator pages' texts: an x-tvxca method list, an
// action value, or a broadcast media link and every parameter of its query.
//
// Input: one option byte (bits 0-1: 0 method list, 1 media link, 2 action),
// then the text. Results must be among the documented ones, parsed records
// within their limits, the query position as it was, and every run must
// leave the tank as it was; a failed check aborts.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_peers.h"
#include "package/brek/tova_medialink.h"
#include "package/brek/tova_xtvxca.h"

namespace {

alignas(16) uint8_t gArea[4 * 1024 * 1024];

void Methods(const std::string& text)
{
    TXtvxcaMethod methods[kXtvxca_MaxMethods];
    int32_t count = -1;
    const int32_t result = TXtvxcaEngine_ParseMethods(text.data(), int32_t(text.size()), methods, &count);
    if (result != 0) {
        if (count != 0 || (result != TOVA_E_NOMEM && (result < 3 || result > 6)))
            abort();
        return;
    }
    if (count < 0 || count > kXtvxca_MaxMethods)
        abort();
    for (int32_t i = 0; i < count; ++i) {
        const TXtvxcaMethod& m = methods[i];
        if (m.fType < 0 || m.fType >= TOVA_XTVXCA_PKI_TYPES || m.fArgCount < 1 || m.fArgCount > kXtvxca_MaxArgs)
            abort();
        const size_t name = std::strlen(TXtvxcaMethod_ResultName(&m));
        if (name < 1 || (m.fType != TOVA_XTVXCA_PKI_CERTCACHERFRSH && name > 10))
            abort();
    }
    TXtvxcaMethods_Release(methods, count);
}

void Media(const std::string& text)
{
    static const char* const kNames[] = {"p_channel", "service_id", "service_id_list", "stime",   "etime",
                                         "title",     "provider_name", "affiliation_id", "record", "other"};
    (void)TMediaLink_IsTerminalLink(text.data(), int32_t(text.size()));
    TMediaLink link;
    const int32_t result = TMediaLink_Parse(&link, text.data(), int32_t(text.size()));
    if (result != 0) {
        if (result != -1 && result != TOVA_E_NOMEM)
            abort();
        TMediaLink_Release(&link);
        return;
    }
    if (std::strlen(link.fStation) > kMediaLink_NameMax || std::strlen(link.fNetwork) > kMediaLink_NameMax ||
        std::strlen(link.fCountry) > kMediaLink_CountryMax)
        abort();
    for (const char* name : kNames) {
        TMediaParam param;
        const int32_t got = TMediaLink_GetParam(&link, name, &param);
        if ((got != 0 && got != -5 && got != -8) || link.fPosition != 0 ||
            std::strlen(param.fValue) > kMediaParam_ValueMax || (got == 0 && param.fKind == 2 && !param.fValue[0]))
            abort();
    }
    TMediaLink_Release(&link);
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t bits = 0;
    std::string text;
    if (!FuzzOptionByteAndBody(data, size, 1 << 16, gArea, int32_t(sizeof gArea), &bits, &text))
        return 0;
    const TTankUsage before = FuzzTankUsage();
    switch (bits & 3) {
    case 0:
        Methods(text);
        break;
    case 1:
        Media(text);
        break;
    default:
        (void)TXtvxca_IsAcceptedAction(text.data(), int32_t(text.size()));
        break;
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
