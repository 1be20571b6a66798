// Forward cuts: by class, byte set, predicate, byte, pattern or line break.
#include "tova/libtova/string/tova_clib_split_internal.h"

namespace tova2 {

using cut::FirstLineMask;
using cut::Run;

// Cuts a token off the front of a text by passing each request to the matching global splitter.
// The caller's slices go to Run, which works with a lambda over a TSplitCursor; the lambda adds
// what to look for and, where there is one, the mode. Class masks pass through FirstLineMask on
// the way, because the splitters read a different class word. The finishing step at the end serves
// cuts that find their delimiter by other means.
tova_bool tova_cut_token_ctype(tova_slice* cut, uint32_t mask)
{
    return Run(cut, [mask](TSplitCursor* c) { return ::tova_split_token_ctype(c, FirstLineMask(mask)); });
}

tova_bool tova_cut_token_cs(tova_slice* cut, const char* set)
{
    return Run(cut, [set](TSplitCursor* c) { return ::tova_split_token_cs(c, set); });
}

tova_bool tova_cut_at_ctype(tova_slice* cut, uint32_t mask, int32_t mode)
{
    return Run(cut, [=](TSplitCursor* c) { return ::tova_split_at_ctype(c, FirstLineMask(mask), mode); });
}

tova_bool tova_cut_at_not_ctype(tova_slice* cut, uint32_t mask, int32_t mode)
{
    return Run(cut, [=](TSplitCursor* c) { return ::tova_split_at_not_ctype(c, FirstLineMask(mask), mode); });
}

tova_bool tova_cut_at_ctype_or_chars(tova_slice* cut, uint32_t mask, int32_t mode, const char* set)
{
    // Only the mask is translated; the set goes on as it came, nil included.
    return Run(cut,
               [=](TSplitCursor* c) { return ::tova_split_at_ctype_or_chars(c, FirstLineMask(mask), mode, set); });
}

tova_bool tova_cut_at_func(tova_slice* cut, tova_cut_fn predicate, int32_t mode)
{
    return Run(cut, [=](TSplitCursor* c) { return ::tova_split_at_fn(c, predicate, mode); });
}

tova_bool tova_cut_at_not_func(tova_slice* cut, tova_cut_fn predicate, int32_t mode)
{
    return Run(cut, [=](TSplitCursor* c) { return ::tova_split_at_not_fn(c, predicate, mode); });
}

tova_bool tova_cut_at_chars(tova_slice* cut, const char* set, int32_t mode)
{
    return Run(cut, [=](TSplitCursor* c) { return ::tova_split_at_chars(c, set, mode); });
}

tova_bool tova_cut_at_not_chars(tova_slice* cut, const char* set, int32_t mode)
{
    return Run(cut, [=](TSplitCursor* c) { return ::tova_split_at_not_chars(c, set, mode); });
}

// With the rest k=v and the byte =, dropping the delimiter gives k and v, keeping it with the
// token gives k= and v, and keeping it with the rest gives k and =v.
tova_bool tova_cut_at_char(tova_slice* cut, uint8_t byte, int32_t mode)
{
    return Run(cut, [=](TSplitCursor* c) { return ::tova_split_at_char(c, byte, mode); });
}

tova_bool tova_cut_at_ichar(tova_slice* cut, uint8_t byte, int32_t mode)
{
    return Run(cut, [=](TSplitCursor* c) { return ::tova_split_at_ichar(c, byte, mode); });
}

tova_bool tova_cut_at_cs(tova_slice* cut, const char* pattern, int32_t mode)
{
    return Run(cut, [=](TSplitCursor* c) { return ::tova_split_at_cs(c, pattern, mode); });
}

tova_bool tova_cut_at_ics(tova_slice* cut, const char* pattern, int32_t mode)
{
    return Run(cut, [=](TSplitCursor* c) { return ::tova_split_at_ics(c, pattern, mode); });
}

// For a line ended by CR LF, dropping the delimiter leaves a clean token, where a cut at the byte
// LF would leave the CR on its end.
tova_bool tova_cut_at_eol(tova_slice* cut, int32_t mode)
{
    return Run(cut, [=](TSplitCursor* c) { return ::tova_split_at_eol(c, mode); });
}

tova_bool tova_cut_finish(tova_slice* cut, const char* delimiter, int32_t remaining, tova_bool found, int32_t length,
                          int32_t mode)
{
    // The last argument is what makes this the forward cut. For k=v found at the =, remaining is
    // 2, as it counts the delimiter itself, and length is 1.
    return cut::Finish(cut, delimiter, remaining, found, length, mode, ::tova_split_cut);
}

}  // namespace tova2
