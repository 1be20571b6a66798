// Fuzz target of the regular expressions: pattern, subject and options from the input.
//
// Input: one byte of options, then the pattern, a zero byte, and the subject.
// Options: bits 0-3 the flags word, bits 4-5 the character set, bit 6 compile as
// a script literal ending at '/', bit 7 a global search from the middle.
// Any failed consistency check, leak, or call that overruns the time limit aborts.
// The clock is the stepping test clock (a millisecond per read): the limit
// comes after a fixed amount of work, so runs are fast and repeatable.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_peers.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/regexp/tova_re_charset.h"
#include "tova/libtova/regexp/tova_regexp.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

alignas(16) uint8_t gArea[4 * 1024 * 1024];

// A call is bounded by one limit, whatever its attempts; the clock moves at
// every read, so a call may pass it by the reads around its last check.
constexpr uint32_t kSlackReads = 4;

void CheckTime(const char* what)
{
    const uint32_t reads = TovaTestClock::Reads();
    if (reads > kTovaRegExpTimeLimit + kSlackReads) {
        fprintf(stderr, "%s read the clock %u times\n", what, reads);
        abort();
    }
}

bool gCountAboveMax = false;

// A count whose minimum exceeds its maximum is reported by design.
bool CountAboveMax(const char* expression)
{
    if (!FuzzIsRegExpCountAboveMax(expression))
        return false;
    gCountAboveMax = true;
    return true;
}

}  // namespace

// ---- Peers -----------------------------------------------------------------------------
// In fuzz_peers.cpp; the tick is the test clock's.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = [] {
        FuzzSetAssertFilter(CountAboveMax);
        return tova_std_memory_initialize(gArea, sizeof gArea) != 0;
    }();
    if (!started || size < 1 || size > 4096)
        return 0;
    uint8_t options = data[0];
    const uint8_t* pattern = data + 1;
    size_t rest = size - 1;
    const uint8_t* zero = static_cast<const uint8_t*>(memchr(pattern, 0, rest));
    int32_t pattern_length = int32_t(zero ? zero - pattern : rest);
    const uint8_t* subject = zero ? zero + 1 : pattern + rest;
    int32_t subject_length = int32_t((data + size) - subject);
    const int32_t charsets[4] = {TOVA_CHARSET_UTF_8, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_EUC_JP,
                                 TOVA_CHARSET_ISO_8859_1};
    int32_t charset = charsets[(options >> 4) & 3];
    int32_t last_char = (options & 0x40) ? '/' : -1;

    TTankUsage before;
    tova_std_memory_debug_usage(&before);
    TRegExpTree tree;
    TRegExp_InitializeTree(&tree);
    const uint8_t* tail = nullptr;
    int32_t tail_length = 0;
    int32_t status = -1;
    tova_re_node root =
        TRegExp_Compile(&tree, pattern, pattern_length, charset, last_char, &tail, &tail_length, &status);
    if (!root && (status != TOVA_REGEXP_ERR_SYNTAX && status != TOVA_REGEXP_ERR_MEMORY))
        abort();
    if (root) {
        if (tail < pattern || tail + tail_length != pattern + pattern_length)
            abort();
        TRegExp_SetFlags(&tree, root, options & 0x0F);
        int32_t groups = TRegExp_ParenCount(&tree, root);
        TRegExpSlot slots[8];
        TRegExpResult result{0, groups + 1 < 8 ? groups + 1 : 8, slots, nullptr, 0};
        gCountAboveMax = false;

        int32_t last_index = (options & 0x80) ? subject_length / 2 : 0;
        TovaTestClock::Set(1);
        int32_t found = TRegExp_Search(&tree, root, subject, subject_length, &last_index, charset, &result);
        CheckTime("search");
        if (found >= 0) {
            if (found > subject_length || last_index < found || last_index > subject_length)
                abort();
            for (int32_t i = 0; i < result.fSlotCount; ++i)
                if (slots[i].fPtr && (slots[i].fPtr < subject || slots[i].fPtr + slots[i].fLength > subject + subject_length))
                    abort();
        } else if (found != TOVA_E_NOTFOUND && found != TOVA_E_NOMEM) {
            abort();
        }
        // Anchored matches at the first few character starts.
        int32_t at = 0;
        for (int k = 0; k < 3 && at <= subject_length; ++k) {
            TovaTestClock::Set(1);
            int32_t end = TRegExp_MatchAt(&tree, root, subject, subject_length, at, charset, &result);
            CheckTime("anchored match");
            if (end >= 0 && (end < at || end > subject_length))
                abort();
            at = TRegExp_NextCharOffset(subject, subject_length, at, charset);
        }
        TRegExp_CanMatch(&tree, root, subject, subject_length, charset);
        TRegExp_CharsToBytes(subject, subject_length, subject_length / 2, charset);
        TRegExp_Release(&tree, root);
    }
    if (tree.fCount != 0) {
        fprintf(stderr, "%d nodes leaked\n", tree.fCount);
        abort();
    }
    TRegExp_FinalizeTree(&tree);
    TTankUsage after;
    tova_std_memory_debug_usage(&after);
    if (memcmp(&before, &after, sizeof before) != 0) {
        fprintf(stderr, "tank usage changed\n");
        abort();
    }
    return 0;
}
