// Fuzz target of the second line's style-sheet parser: lexer, grammar,
// property value procedures and the rule dictionary.
//
// Input: one byte of options, then the sheet. Options: bit 0 strict parsing,
// bit 1 an XML document, bit 2 values unshared, bit 3 system colours off,
// bits 4-5 the media types (screen, print, all, handheld), bit 6 the sheet
// read as Shift_JIS. The sheet is parsed as an author sheet after the
// built-in rules, the dictionary dumped, and the parser tidied; a crash, a
// hang or memory still held afterwards aborts.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_neighbours.h"
#include "tova/libwww/css/tova_cssdict.h"
#include "tova/libwww/css/tova_cssparser.h"

namespace {

alignas(4096) uint8_t gArea[tova2::TOVA_MEMORY_AREA_BYTES + tova2::TOVA_MEMORY_BSIZE];

// Formats every message as the message channel would, and drops it.
void Discard(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tova2;
    static const bool started = tova_std_memory_initialize(gArea, int32_t(sizeof gArea)) != 0;
    if (!started || size < 1 || size > 8192)
        return 0;
    const uint8_t options = data[0];
    static const uint32_t kMedia[4] = {0x80, 0x20, 0x01, 0x10};
    const int32_t free_before = tova_memory_state().fRemainingBlocks;
    {
        TCSSParserSettings settings;
        TCSSParserSettings_Initialize(&settings, kMedia[(options >> 4) & 3], TCSSParser_LookupProperty);
        settings.fFlags = (options & 1 ? TOVA_CSS_SETTINGS_STRICT : 0u) | (options & 4 ? TOVA_CSS_SETTINGS_UNSHARED : 0u) |
                          (options & 8 ? TOVA_CSS_SETTINGS_NO_SYSTEM_COLORS : 0u);
        settings.fMessageProc = Discard;
        const URLSchemeInfo schemes{};
        const TCSSParserOwner owner{0, (options & 2) ? tova_true : tova_false, &schemes};
        TCSSParser parser;
        if (TCSSParser_Initialize(&parser, &settings, &owner)) {
            const TURLString base = FixedString_NewCS("http://fuzz.test/a/b.html");
            const TCSSSpan span{reinterpret_cast<const char*>(data + 1), int32_t(size - 1)};
            TCSSParser_ParseText(&parser, base, &span, (options & 0x40) ? 1 : 0);
            TCSSDict_Dump(&parser.fDict, tova_true);
            TCSSParser_Tidy(&parser);
            if (base)
                (void)TFixedString_Delete(base);
        }
        TCSSParserSettings_Finalize(&settings);
    }
    if (tova_memory_state().fRemainingBlocks != free_before) {
        fprintf(stderr, "memory leaked (%d, %d)\n", free_before, tova_memory_state().fRemainingBlocks);
        abort();
    }
    return 0;
}
