// Writer tests: a generator over a list of items and an output into a string.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/reader/tova_writer.h"

// Hands out the items in order; the last one comes with -9. A code set for an
// item index is answered once in place of that item (a failure to resume from).
template <typename Item>
struct TestGenerator {
    TWriterGenerator fBase{};
    std::vector<Item> fItems;
    size_t fNext = 0;  // index of the item the next call makes current
    int32_t fFailAt = -1;
    int32_t fFailCode = 0;
    int32_t fLocks = 0;  // lock calls not yet answered by an unlock

    explicit TestGenerator(std::vector<Item> items) : fItems(std::move(items))
    {
        TWriterGenerator_Init(&fBase, this, Generate, Lock);
    }

    static int32_t Generate(TWriterGenerator* g)
    {
        auto* self = static_cast<TestGenerator*>(g->fUserData);
        if (self->fFailAt >= 0 && size_t(self->fFailAt) == self->fNext) {
            self->fFailAt = -1;
            return self->fFailCode;
        }
        if (self->fNext >= self->fItems.size()) return TOVA_E_GENERIC;  // asked past the last item
        ++self->fNext;
        return self->fNext == self->fItems.size() ? TOVA_E_EOF : TOVA_E_OK;
    }

    static void* Lock(TWriterGenerator* g, tova_bool lock)
    {
        auto* self = static_cast<TestGenerator*>(g->fUserData);
        self->fLocks += lock ? 1 : -1;
        return lock ? &self->fItems[self->fNext - 1] : nullptr;
    }
};

// Takes at most fAccept bytes a call (0: all); with fBlockEvery N, every Nth
// call answers -2 without taking anything. fCodes are answered first, one a call.
struct TestOutput {
    TWriterOutput fBase{};
    std::string fText;
    std::vector<int32_t> fWrites;  // the lengths offered, one a call
    std::vector<int32_t> fCodes;
    int32_t fAccept = 0;
    int32_t fBlockEvery = 0;
    int32_t fCalls = 0;

    TestOutput() { TWriterOutput_Init(&fBase, this, Write); }

    static int32_t Write(void* user, const void* bytes, int32_t length, int32_t* out_written)
    {
        auto* self = static_cast<TestOutput*>(user);
        ++self->fCalls;
        *out_written = 0;
        if (!self->fCodes.empty()) {
            const int32_t code = self->fCodes.front();
            self->fCodes.erase(self->fCodes.begin());
            return code;
        }
        if (self->fBlockEvery > 0 && self->fCalls % self->fBlockEvery == 0) return TOVA_E_WOULDBLOCK;
        self->fWrites.push_back(length);
        const int32_t n = self->fAccept > 0 && self->fAccept < length ? self->fAccept : length;
        self->fText.append(static_cast<const char*>(bytes), size_t(n));
        *out_written = n;
        return TOVA_E_OK;
    }
};

// Runs until the writer finishes or fails; the results of all runs, in order.
inline std::vector<int32_t> RunToEnd(TWriter* writer, TWriterOutput* output, int32_t slice_ms, int32_t max_runs = 10000)
{
    std::vector<int32_t> results;
    for (int32_t i = 0; i < max_runs; ++i) {
        const int32_t r = TWriter_Run(writer, output, slice_ms);
        results.push_back(r);
        if (r != TOVA_E_WOULDBLOCK) break;
    }
    return results;
}
