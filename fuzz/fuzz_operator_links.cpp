// Fuzz target of the operator pages' texts: an x-tvxca method list, an
// action value, a broadcast media link and every parameter of its query, or
// a certificate-authority page's elements as its parser hands them over.
//
// Input: one option byte (bits 0-1: 0 method list, 1 media link, 2 action;
// bit 2 set: page elements instead, bit 3 the page came over a secure
// connection), then the text. The elements are one a line: "<name a=v b"
// starts one (b without value), "/name" ends one, any other line is text.
// Results must be among the documented ones, parsed records within their
// limits, the query position as it was, a page without error an action for
// every element it closed, and every run must leave the tank as it was; a
// failed check aborts.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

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

// One line of a page: an element's start or end, or text; the hook's answer.
int32_t PageLine(TCDFViewerContent* content, const std::string& line)
{
    if (!line.empty() && line[0] == '/')
        return TCDFParser_ElementEnd(content, line.data() + 1, int32_t(line.size() - 1), nullptr, nullptr);
    if (line.empty() || line[0] != '<')
        return TCDFParser_Text(content, line.data(), int32_t(line.size()), nullptr, nullptr);
    TCDFAttribute attributes[8];
    int32_t count = 0;
    size_t at = line.find(' ');
    const size_t nameEnd = at == std::string::npos ? line.size() : at;
    while (at != std::string::npos && count < 8) {
        const size_t start = at + 1;
        at = line.find(' ', start);
        const std::string_view word(line.data() + start, (at == std::string::npos ? line.size() : at) - start);
        const size_t equals = word.find('=');
        attributes[count++] = equals == std::string_view::npos
                                  ? TCDFAttribute{word.data(), int32_t(word.size()), nullptr, 0}
                                  : TCDFAttribute{word.data(), int32_t(equals), word.data() + equals + 1,
                                                  int32_t(word.size() - equals - 1)};
    }
    return TCDFParser_ElementStart(content, line.data() + 1, int32_t(nameEnd - 1), attributes, count, nullptr,
                                   nullptr);
}

void Page(const std::string& text, bool secure)
{
    TCDFViewerContent content{};
    content.fFlag = secure ? kCDFContent_Secure : 0;
    int32_t closed = 0;
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const bool inside = content.fFlag & kCDFContent_InElement;
        const int32_t result = PageLine(&content, line);
        if (result != kCDFParse_Continue && result != kCDFParse_Stop && result != kCDFParse_NoMemory)
            abort();
        closed += inside && !(content.fFlag & kCDFContent_InElement) ? 1 : 0;
        // The parser reads nothing after a breach.
        if (result != kCDFParse_Continue || content.fError != 0)
            break;
    }
    const int32_t error = content.fError;
    if (error != 0 && error != TOVA_E_GENERIC && error != TOVA_E_NOMEM &&
        (error < TOVA_XTVXCA_E_TAG_REPEATED || error > TOVA_XTVXCA_E_ILLEGAL_FORMAT))
        abort();
    if (error == 0 && (closed > 1 || (closed == 1 && !TCDFViewerContent_XtvxcaAction(&content))))
        abort();
    if ((content.fFlag & kCDFContent_SawElement) && !secure)
        abort();
    if (const TString action = TCDFViewerContent_XtvxcaAction(&content)) {
        TovaLocked<const char, TString> value(action);
        if (!TXtvxca_IsAcceptedAction(value.get(), TString_Length(action)))
            abort();
    }
    TCDFViewerContent_ClearXtvxca(&content);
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
    if (bits & 4) {
        Page(text, bits & 8);
        FuzzAbortUnlessTankUsage(before);
        return 0;
    }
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
