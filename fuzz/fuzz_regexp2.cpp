// Fuzz target of the second line's regular expressions.
//
// Input: one byte of options, then the pattern, a zero byte, and the text.
// Options: bits 0-3 the root's flags, bits 4-5 the character set, bit 6
// compile as a script literal ending at '/'. The compiled expression runs at
// the first few character starts of the text and through the quick test. A
// compile that fails with neither error, a rest outside the pattern, a match
// end or slot outside the text, a quick test that rules out a text the
// matcher matches (in a valid text), a leak of nodes or memory, or a failed check aborts.
// The matcher has no step limit: exponential patterns are bounded by the
// input length and the fuzzer's time-out.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "tova/libtova/regexp/tova_regexp.h"

namespace {

alignas(4096) uint8_t gArea[tova2::TOVA_MEMORY_AREA_BYTES + tova2::TOVA_MEMORY_BSIZE];

[[noreturn]] void Fail(const char* what, int32_t a, int32_t b)
{
    fprintf(stderr, "%s (%d, %d)\n", what, a, b);
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tova2;
    static const bool started = tova_std_memory_initialize(gArea, int32_t(sizeof gArea)) != 0;
    if (!started || size < 1 || size > 1024)
        return 0;
    FuzzInput input{data, size};
    const uint8_t options = input.Byte();
    const char* pattern = nullptr;
    const char* text = nullptr;
    int32_t pattern_length = 0, text_length = 0;
    input.TwoTexts(&pattern, &pattern_length, &text, &text_length);
    const int32_t charsets[4] = {TOVA_CHARSET_UTF_8, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_EUC_JP,
                                 TOVA_CHARSET_ISO_8859_1};
    const int32_t charset = charsets[(options >> 4) & 3];
    const int32_t terminator = (options & 0x40) ? '/' : -1;

    const int32_t free_before = tova_memory_state().fRemainingBlocks;
    TTree tree;
    if (!TRegExp_PrepareTree(&tree))
        Fail("no tree", 0, 0);
    const char* tail = nullptr;
    int32_t tail_length = 0, error = -1;
    const tova_pix root =
        TRegExp_Compile(&tree, pattern, pattern_length, charset, terminator, &tail, &tail_length, &error);
    if (!root && error != TOVA_REGEXP_ERR_SYNTAX && error != TOVA_REGEXP_ERR_MEMORY)
        Fail("compile failed without an error", error, 0);
    if (root) {
        if (tail < pattern || tail + tail_length != pattern + pattern_length)
            Fail("rest outside the pattern", int32_t(tail - pattern), tail_length);
        TRegExp_SetFlags(&tree, root, options & 0x0F);
        const int32_t groups = TRegExp_ParenCount(&tree, root);
        TRegExpSlot slots[8];
        const int32_t slot_count = groups + 1 < 8 ? groups + 1 : 8;
        bool matched = false;
        int32_t at = 0;
        for (int k = 0; k < 3 && at <= text_length; ++k) {
            const int32_t end = TRegExp_Exec(&tree, root, text, text_length, at, charset, slots, slot_count);
            if (end >= 0) {
                matched = true;
                if (end < at || end > text_length)
                    Fail("match end outside the text", at, end);
                for (int32_t i = 0; i < slot_count; ++i)
                    if (slots[i].fText &&
                        (slots[i].fText < text || slots[i].fText + slots[i].fLength > text + text_length))
                        Fail("slot outside the text", i, slots[i].fLength);
            }
            const int32_t step = CharSet_CharSize(text + at, text_length - at, charset);
            at += step > 0 ? step : 1;
        }
        // On a text with invalid bytes the cut behind the quick test may step
        // other boundaries than the matcher, and in UTF-8 it finds no
        // overlong sequence (C0 A2 not even in itself): there the test only
        // has to run.
        int32_t chars = 0;
        const bool valid = charset != TOVA_CHARSET_UTF_8 &&
                           CharSet_ValidPrefixSS(text, text_length, &chars, charset) == text_length;
        if (!TRegExp_MayMatch(&tree, root, text, text_length, charset) && matched && valid)
            Fail("quick test ruled out a matching text", 0, 0);
        TRegExp_Delete(&tree, root);
    }
    if (tree.fBag.fItems != 1)  // the tree's own root only
        Fail("nodes leaked", tree.fBag.fItems, 0);
    TRegExp_ReleaseTree(&tree);
    if (tova_memory_state().fRemainingBlocks != free_before)
        Fail("memory not given back", free_before, tova_memory_state().fRemainingBlocks);
    return 0;
}

// The other peers are the shared ones of fuzz_peers.cpp; nothing here reads the clock.
extern "C" uint32_t tovaGetTickCountPeer() { return 5000; }
