// The end of a GIF or JPEG image, walked block by block over bytes that come
// from the network: every length is checked against what has arrived.
#include "package/brek2/package/tova_brek2_image.h"

#include <cstring>

#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tova_content_standin.h"

namespace tova2 {

namespace {

// Walks data sub-blocks from *io_at to their zero length: false when the
// bytes end first.
bool SkipSubBlocks(const uint8_t* b, int32_t length, int32_t* io_at)
{
    int32_t at = *io_at;
    for (;;) {
        if (at >= length) return false;
        const int32_t n = b[at++];
        if (n == 0) break;
        if (n > length - at) return false;
        at += n;
    }
    *io_at = at;
    return true;
}

// A colour table of 3 x 2^(n+1) bytes when bit 7 of the flags is set.
int32_t ColorTableSize(uint8_t flags) { return (flags & 0x80) ? 3 * (2 << (flags & 7)) : 0; }

int32_t GIFEnd(const uint8_t* b, int32_t length)
{
    constexpr int32_t kScreenEnd = 6 + 7;
    if (length < kScreenEnd) return TOVA_BREK2_IMAGE_MORE;
    int32_t at = kScreenEnd;
    const int32_t global = ColorTableSize(b[10]);
    if (global > length - at) return TOVA_BREK2_IMAGE_MORE;
    at += global;
    while (at < length) {
        const uint8_t kind = b[at++];
        if (kind == '!') {
            if (at >= length) return TOVA_BREK2_IMAGE_MORE;
            ++at;  // the label
            if (!SkipSubBlocks(b, length, &at)) return TOVA_BREK2_IMAGE_MORE;
        } else if (kind == ',') {
            constexpr int32_t kDescriptor = 9;
            if (kDescriptor > length - at) return TOVA_BREK2_IMAGE_MORE;
            const int32_t local = ColorTableSize(b[at + kDescriptor - 1]);
            at += kDescriptor;
            if (local > length - at) return TOVA_BREK2_IMAGE_MORE;
            at += local;
            if (at >= length) return TOVA_BREK2_IMAGE_MORE;
            ++at;  // the code size
            if (!SkipSubBlocks(b, length, &at)) return TOVA_BREK2_IMAGE_MORE;
        } else {
            return kind == ';' ? TOVA_BREK2_IMAGE_COMPLETE : TOVA_BREK2_IMAGE_NOT_IMAGE;
        }
    }
    return TOVA_BREK2_IMAGE_MORE;
}

int32_t SegmentLength(const uint8_t* b) { return int32_t(b[0]) << 8 | b[1]; }

int32_t JPEGEnd(const uint8_t* b, int32_t length)
{
    int32_t at = 2;
    while (length - at > 3 && b[at] == 0xFF) {
        const uint8_t marker = b[at + 1];
        if (marker == 0xD9) return TOVA_BREK2_IMAGE_COMPLETE;
        const int32_t skip = 2 + SegmentLength(b + at + 2);
        if (skip > length - at) return TOVA_BREK2_IMAGE_MORE;
        at += skip;
        if (marker != 0xDA) continue;
        // The entropy-coded data ends at the first marker that is neither a
        // stuffed FF 00 nor a restart marker.
        while (at + 1 < length && !(b[at] == 0xFF && b[at + 1] != 0x00 && !(b[at + 1] >= 0xD0 && b[at + 1] <= 0xD7)))
            ++at;
    }
    const int32_t left = length - at;
    if (left >= 2 && b[at] == 0xFF && b[at + 1] == 0xD9) return TOVA_BREK2_IMAGE_COMPLETE;
    if (left < 2) return TOVA_BREK2_IMAGE_MORE;
    // A marker whose length bytes have not all come yet is an image still
    // arriving, not something else.
    if (left < 4 && b[at] == 0xFF) return TOVA_BREK2_IMAGE_MORE;
    return TOVA_BREK2_IMAGE_NOT_IMAGE;
}

// Whether the bytes so far agree with the start of `magic`.
bool BeginsLike(const uint8_t* b, int32_t length, const char* magic, int32_t magic_length)
{
    const int32_t n = length < magic_length ? length : magic_length;
    return std::memcmp(b, magic, size_t(n)) == 0;
}

}  // namespace

int32_t TBrowser_BREK2_ImageEnd(const char* data, int32_t length)
{
    if (data == nullptr || length <= 0) return TOVA_BREK2_IMAGE_MORE;
    const auto* b = reinterpret_cast<const uint8_t*>(data);
    if (BeginsLike(b, length, "GIF89a", 6) || BeginsLike(b, length, "GIF87a", 6))
        return length > 5 ? GIFEnd(b, length) : TOVA_BREK2_IMAGE_MORE;
    if (BeginsLike(b, length, "\xFF\xD8", 2)) return length >= 2 ? JPEGEnd(b, length) : TOVA_BREK2_IMAGE_MORE;
    return TOVA_BREK2_IMAGE_NOT_IMAGE;
}

tova_bool TBrowser_BREK2_ContentComplete(const TContent* content)
{
    TOVA_ASSERT(content != nullptr);
    if (content == nullptr || content->fSpec == nullptr) return tova_false;
    const int32_t announced = TContent_ContentLength(content);
    if (announced >= 0 && announced == TContent_CurrentLength(content)) return tova_true;
    const int32_t type = TContent_ContentType(content);
    if (type != TOVA_MIME_IMAGE_GIF && type != TOVA_MIME_IMAGE_JPEG) return tova_false;
    const char* bytes = nullptr;
    int32_t length = 0;
    TContentCoreSpec* core = content->fSpec->fCore;
    if (core == nullptr || !TContentCoreSpec_LockBody(core, &bytes, &length)) return tova_false;
    const int32_t end = TBrowser_BREK2_ImageEnd(bytes, length);
    TContentCoreSpec_UnlockBody(core);
    return end == TOVA_BREK2_IMAGE_COMPLETE ? tova_true : tova_false;
}

}  // namespace tova2
