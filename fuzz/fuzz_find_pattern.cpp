// Fuzz target of the in-page search's matcher: a pattern and a page's text
// cut into runs, matched run after run as the search feeds them.
//
// Input: one byte of options, one byte of pattern length, the pattern, then
// the text, whose 0x01 bytes cut it into runs (and are no text). Options:
// bit 0 ignore case, bit 1 whole words, bits 2-3 the set (every byte a
// character, Shift_JIS, EUC-JP, UTF-8).
// A match ending outside its run or holding more text than was fed aborts;
// over bytes and without case folding or whole words, a match that is not
// the pattern, or a first match later than the first place the text holds
// it, aborts too; so does a leak.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_peers.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/layout/tova_editor_find.h"
#include "tova/libwww/layout/tova_editor_selection.h"

namespace {

alignas(16) uint8_t gArea[2 * 1024 * 1024];

// The end of the first place from `from` on where the text holds the pattern; -1 none.
int32_t FirstEnd(const std::vector<char>& text, size_t from, const char* pattern, int32_t length)
{
    for (size_t at = from; at + size_t(length) <= text.size(); ++at)
        if (memcmp(text.data() + at, pattern, size_t(length)) == 0) return int32_t(at) + length;
    return -1;
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = tova_std_memory_initialize(gArea, sizeof gArea);
    if (!started || size < 2 || size > 4096)
        return 0;
    const uint8_t options = data[0];
    const size_t rest = size - 2;
    const int32_t pattern_length = int32_t(data[1] < rest ? data[1] : rest);
    const char* pattern = reinterpret_cast<const char*>(data + 2);
    const char* text = pattern + pattern_length;
    const int32_t text_length = int32_t(rest) - pattern_length;
    static const int32_t kSets[] = {-1, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_EUC_JP, TOVA_CHARSET_UTF_8};
    const int32_t charset = kSets[(options >> 2) & 3];
    const uint32_t flags = ((options & 1) ? TOVA_EDITOR_FIND_IGNORECASE : 0) | ((options & 2) ? TOVA_EDITOR_FIND_WHOLEWORD : 0);
    const bool exact = charset < 0 && flags == 0 && pattern_length > 0;

    TTankUsage before;
    tova_std_memory_debug_usage(&before);
    {
        TPatternInfo info{};
        if (!TPatternInfo_Init(&info, pattern, pattern_length, charset, flags))
            abort();
        TMatchInfo match{};
        if (!TMatchInfo_Init(&match, &info))
            abort();
        std::vector<char> fed;  // the text fed so far, as one string
        size_t searched = 0;    // where the search goes on after the last match
        for (int32_t start = 0; start <= text_length && pattern_length > 0;) {
            int32_t end = start;
            while (end < text_length && text[end] != 1) ++end;
            const char* run = text + start;
            int32_t length = end - start;
            const size_t base = fed.size();
            fed.insert(fed.end(), run, run + length);
            for (;;) {
                const int32_t result = TMatchInfo_MatchRun(&match, &info, run, length);
                if (result == TOVA_MATCH_ERROR || result == TOVA_MATCH_NOT_YET) break;
                if (result != TOVA_MATCH_FOUND && result != TOVA_MATCH_FOUND_BEFORE) abort();
                const int32_t ended = result == TOVA_MATCH_FOUND ? match.fEndOffset : 0;
                if (ended < 0 || ended > length) abort();
                const size_t at = result == TOVA_MATCH_FOUND ? base + size_t(run - (text + start)) + size_t(ended) : base;
                if (match.fMatchedLen <= 0 || size_t(match.fMatchedLen) > at) abort();
                if (exact) {
                    if (match.fMatchedLen != pattern_length ||
                        memcmp(fed.data() + at - size_t(pattern_length), pattern, size_t(pattern_length)) != 0)
                        abort();
                    if (FirstEnd(fed, searched, pattern, pattern_length) != int32_t(at)) abort();
                }
                // The search goes on after the match, from a fresh state.
                searched = at;
                TMatchInfo_Reset(&match);
                if (result == TOVA_MATCH_FOUND_BEFORE) continue;
                run += ended;
                length -= ended;
            }
            // Every whole match the text fed holds after the last one was reported.
            if (exact && FirstEnd(fed, searched, pattern, pattern_length) >= 0) abort();
            start = end + 1;
        }
        TMatchInfo_Finalize(&match);
        TPatternInfo_Finalize(&info);
    }
    TTankUsage after;
    tova_std_memory_debug_usage(&after);
    if (memcmp(&before, &after, sizeof before) != 0)
        abort();
    return 0;
}
