// Fuzz target of the character-data formatter: a text formatted once to
// measure it and once into a buffer of exactly the measured size.
//
// Input: four option bytes, then the text. Option 0 picks the text's character
// set and option 1 the output's (both from sets with different byte rules:
// none, single-byte, multi-byte, escape sequences, UTF-16); options 2 and 3 are
// the flag word, low and high byte; bit 7 of option 3 installs the HTML entity
// hook. The buffer holds exactly what the measure asked for, so a write beyond
// it is a sanitizer report; a write longer than the measure aborts too. The
// text's first bytes are also formatted as one character and as a reference.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_peers.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libwww/netdoc/tova_cdata.h"

namespace {

alignas(16) uint8_t gArea[4 * 1024 * 1024];

constexpr int32_t kCharSets[] = {TOVA_CHARSET_UNKNOWN,     TOVA_CHARSET_US_ASCII,    TOVA_CHARSET_SHIFT_JIS,
                                 TOVA_CHARSET_EUC_JP,      TOVA_CHARSET_ISO_2022_JP, TOVA_CHARSET_ISO_8859_1,
                                 TOVA_CHARSET_UTF_8,       TOVA_CHARSET_UTF_16BE,    TOVA_CHARSET_UTF_16LE,
                                 9 /* GB2312 */,           12 /* Big5 */,            6 /* windows-1252 */};

int32_t Pick(uint8_t byte) { return kCharSets[byte % (sizeof kCharSets / sizeof *kCharSets)]; }

// Formats once into nothing and once into exactly what that measured.
template <typename Format> void MeasureThenWrite(Format format)
{
    const int32_t need = format(nullptr);
    if (need < 0)
        return;
    std::unique_ptr<char[]> out(new char[size_t(need)]);
    const int32_t written = format(out.get());
    if (written > need)
        abort();
}

}  // namespace

// The rest are in fuzz_peers.cpp.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > 8192 || !FuzzStartTankAndStrings(gArea, int32_t(sizeof gArea)))
        return 0;
    const int32_t text_charset = Pick(data[0]);
    const int32_t charset = Pick(data[1]);
    const uint32_t flags = uint32_t(data[2]) | (uint32_t(data[3] & 0x3F) << 8);
    const char* text = reinterpret_cast<const char*>(data + 4);
    const int32_t length = int32_t(size - 4);

    TCDataFormatterClass cls;
    CDataFormatterClass_Initialize(&cls, nullptr);
    TCDataFormatter formatter;
    TCDataFormatter_Init(&formatter, &cls, nullptr);
    if (data[3] & 0x80)
        formatter.fResolveHook = TCDataFormatter_HTMLEntityHook;

    const TTankUsage before = FuzzTankUsage();
    MeasureThenWrite([&](char* out) {
        return TCDataFormatter_FormatText(&formatter, out, text, length, text_charset, charset, flags);
    });
    uint32_t code = 0;
    memcpy(&code, text, length < 4 ? size_t(length) : 4);
    MeasureThenWrite([&](char* out) { return TCDataFormatter_FormatChar(&formatter, out, code, charset, flags); });
    const int32_t name_length = length < 12 ? length : 12;
    MeasureThenWrite([&](char* out) {
        return TCDataFormatter_FormatReference(&formatter, out, text, name_length, tova_true, charset, flags);
    });
    FuzzAbortUnlessTankUsage(before);
    TCDataFormatter_Tidy(&formatter);
    CDataFormatterClass_Finalize(&cls);
    return 0;
}
