// Operator content services: the HTML-mail filter.
#include "package/brek/brek_mailfilter.h"

#include "tova/libtova/tank/tova_memory.h"

#include <cstring>

#include <strings.h>

// Copies a mail body into a tank buffer, leaving out its script elements, in short steps.
// MailFilter_SetSource keeps only the caller's pointer, so the text must stay in place until
// MailFilter_Run stops returning -2. MailFilter_Result then lends out the buffer, which lasts
// until the next MailFilter_SetSource or MailFilter_Finalize. Initializing frees nothing, so it is
// for a record that holds no buffer.
void MailFilter_Initialize(TMailFilter* filter) { *filter = TMailFilter{}; }

int32_t MailFilter_SetSource(TMailFilter* filter, const char* text, int32_t length)
{
    // The result buffer is sized for the source it was made for: a new
    // source needs a new one.
    if (filter->fResult)
        tova_std_memory_free(filter->fResult);
    filter->fResult = nullptr;
    filter->fSource = text;
    filter->fLength = text && length > 0 ? length : 0;
    filter->fOffset = 0;
    filter->fResultLength = 0;
    filter->fState = 0;
    return 1;
}

int32_t MailFilter_Run(TMailFilter* filter)
{
    // A finished or failed run does not start over: it repeats 0 or -1 until a new source resets
    // the state.
    if (filter->fState != 0)
        return filter->fState == 1 ? 0 : -1;
    if (!filter->fResult) {
        TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
        // Filtering only drops bytes, so the source length plus the ending zero is enough.
        filter->fResult = static_cast<char*>(tova_std_memory_alloc(filter->fLength + 1));
        if (!filter->fResult) {
            filter->fState = -1;
            return -1;
        }
    }
    const char* src = filter->fSource;
    const int32_t stop = filter->fOffset + kMailFilter_Slice < filter->fLength ? filter->fOffset + kMailFilter_Slice
                                                                               : filter->fLength;
    int32_t i = filter->fOffset;
    while (i < stop) {
        // The tests measure against the whole text, not `stop`: a tag starting at 4093 is seen
        // although the slice ends at 4096, and an element may carry `i` past `stop`.
        if (filter->fLength - i >= 7 && strncasecmp(src + i, "<script", 7) == 0) {
            // The element goes whole, to its end tag (or to the end of the text).
            int32_t j = i + 7;
            while (j < filter->fLength && !(filter->fLength - j >= 9 && strncasecmp(src + j, "</script>", 9) == 0))
                ++j;
            i = j < filter->fLength ? j + 9 : filter->fLength;
            continue;
        }
        filter->fResult[filter->fResultLength++] = src[i++];
    }
    filter->fOffset = i;
    if (filter->fOffset < filter->fLength)
        return -2;
    filter->fResult[filter->fResultLength] = 0;
    filter->fState = 1;
    return 0;
}

int32_t MailFilter_Result(TMailFilter* filter, const char** text, int32_t* length)
{
    if (filter->fState == 0)
        return -1;
    if (filter->fState != 1 || !filter->fResult)
        return -5;
    *text = filter->fResult;
    *length = filter->fResultLength;
    return 0;
}

void MailFilter_Finalize(TMailFilter* filter)
{
    if (filter->fResult)
        tova_std_memory_free(filter->fResult);
    *filter = TMailFilter{};
}
