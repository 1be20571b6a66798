// Fuzz target of the HTML-mail filter: any body in, with and without image
// labels. The run must finish, every result must be a NUL-terminated text,
// the "cid:" list must hold each reference once, and nothing may leak.
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "fuzz/fuzz_peers.h"
#include "package/brek/tova_nxmailfilter.h"

namespace {

alignas(16) uint8_t gArea[4 * 1024 * 1024];

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

// The filter's schema names elements only through its entry's lookup; the
// text procedures of the schema's fallback records stand in for the
// document tree's, which the filter never reaches.
tova_bool xxMLInfo_FixedStringText(const TxxMLInfo*, TxxMLNameValue, const char**, int32_t*) { abort(); }
void xxMLInfo_FixedStringRelease(const TxxMLInfo*, TxxMLNameValue) { abort(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = tova_std_memory_initialize(gArea, sizeof gArea);
    if (!started || size < 1 || size > 8192)
        return 0;
    TTankUsage before;
    tova_std_memory_debug_usage(&before);
    {
        // The body in a buffer of its own size: a read past it is seen.
        std::vector<char> body(reinterpret_cast<const char*>(data) + 1, reinterpret_cast<const char*>(data) + size);
        TNxMailFilter filter;
        if (!TNxMailFilter_Initialize(&filter))
            abort();
        if (data[0] & 1)
            TNxMailFilter_SetLabelImages(&filter);
        (void)TNxMailFilter_Put(&filter, body.data(), int32_t(body.size()));
        int32_t run = -2;
        for (int32_t steps = 0; run == -2; ++steps) {
            if (steps > 100000)
                abort();  // a run that never ends
            run = TNxMailFilter_Run(&filter);
        }
        if (run == 0) {
            const char* text = nullptr;
            if (TNxMailFilter_GetTitle(&filter, &text) == 0)
                (void)strlen(text);
            if (TNxMailFilter_GetBackground(&filter, &text) == 0)
                (void)strlen(text);
            if (const char* plain = TNxMailFilter_GetText(&filter))
                (void)strlen(plain);
            const int32_t count = TNxMailFilter_CIDCount(&filter);
            for (int32_t i = 0; i < count; ++i) {
                const char* a = TNxMailFilter_NthCID(&filter, i);
                if (!a || strncasecmp(a, "cid:", 4) != 0)
                    abort();
                for (int32_t k = 0; k < i; ++k) {
                    if (strcmp(a, TNxMailFilter_NthCID(&filter, k)) == 0)
                        abort();
                }
            }
        }
        TNxMailFilter_Finalize(&filter);
    }
    TTankUsage after;
    tova_std_memory_debug_usage(&after);
    if (memcmp(&before, &after, sizeof before) != 0)
        abort();
    return 0;
}
