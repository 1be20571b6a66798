// The run shared by the HTML parsers' fuzz targets: one option byte, then the
// content, parsed whole and again arriving a few bytes at a time (bits 6-7 of
// the option byte pick 1, 3, 17 or 256 bytes a piece). Both runs must finish,
// give the same tree where the target asks for it, and leave the tank as it
// was; a failed check aborts.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_peers.h"
#include "htmlparse_support.h"
#include "tova/libtova/tank/tova_memory.h"

// `configure(page, run, options, body)` sets the page and the run up for the
// option byte and answers whether the run in pieces must give the whole's tree.
template <typename Configure>
int FuzzHTML_WholeAndInPieces(const uint8_t* data, size_t size, Configure configure)
{
    alignas(16) static uint8_t area[8 * 1024 * 1024];
    static const bool started = tova_std_memory_initialize(area, sizeof area) != 0;
    static constexpr size_t kPieces[] = {1, 3, 17, 256};
    if (!started || size < 1 || size > 16384)
        return 0;
    const uint8_t options = data[0];
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);

    const TTankUsage before = FuzzTankUsage();
    {
        HTMLParseHarness page;
        HTMLParseOptions run;
        // A page's scripts end at once: one that loops would spend the run's
        // time limit in the loop guard (the engine has fuzz targets of its own).
        run.fScriptStep = [](TPageScriptContext*, TPageThread* thread, int32_t*) { thread->fDone = tova_true; };
        const bool compare = configure(page, run, options, body);
        if (!page.Parse(body, run))
            abort();
        const std::string whole = page.Dump();
        run.fPiece = kPieces[options >> 6];
        if (!page.Parse(body, run))
            abort();
        const std::string pieces = page.Dump();
        if (compare && pieces != whole) {
            fprintf(stderr, "in pieces of %zu:\n%s\nwhole:\n%s\n", run.fPiece, pieces.c_str(), whole.c_str());
            abort();
        }
        page.Clear();
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
