// Fuzz target of the media resource over melody data that comes from the
// network: a resource is made from the data as a page gives it, and the
// data is loaded again into a buffer resource of a capacity the input
// chooses. Each load keeps what the melody's header announces of the data,
// scans it for its texts and measures its playing time.
//
// Input: one byte that chooses the buffer's capacity, then the melody data.
// No load may read outside the data given or write outside its buffer,
// every text comes back ended within its field, and a load that succeeds
// keeps no more than was given.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sound/tonelib5zq/tl_media.h"
#include "sound/tonelib5zq/tl_objects.h"

namespace {

constexpr int32_t kTextTypes[] = {1, 2, 3, 4, 6};

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void Check(TlHandle media, uint32_t given)
{
    if (Tl_MediaView(static_cast<const TlMedia*>(media)).length > given)
        Fail("a load kept more than it was given");
    char text[256];
    for (const int32_t type : kTextTypes) {
        std::memset(text, 0x55, sizeof text);
        if (MediaResource_GetText(media, type, text) != 0 || !std::memchr(text, 0, sizeof text))
            Fail("a text is not ended within its field");
    }
    int32_t sources = 0;
    (void)MediaResource_GetInfo(media, 7, &sources);
    (void)MediaResource_GetDuration(media);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 1 << 16)
        return 0;
    const uint8_t* melody = data + 1;
    const int32_t length = int32_t(size - 1);
    if (TlHandle media = MediaResource_CreateFromMemory(melody, length)) {
        Check(media, uint32_t(length));
        (void)MediaResource_Free(media);
    }
    // Buffers a little smaller than the data, as large, and larger.
    const int32_t capacity = length - 8 + data[0] % 17;
    if (TlHandle buffer = MediaResource_CreateBuffer(capacity)) {
        if (MediaResource_LoadMemory(buffer, melody, length) == 0)
            Check(buffer, uint32_t(length));
        (void)MediaResource_Free(buffer);
    }
    return 0;
}
