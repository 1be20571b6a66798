// Network contents: body, completion and content spec.
#include "tova/libinet/content/tova_content.h"

#include <cstring>

TContent* Content_NewForWriting(const char* url, int32_t url_length, int32_t type, uint32_t flags)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENT);
    auto* content = static_cast<TContent*>(tova_std_memory_zeroalloc(sizeof(TContent)));
    if (content == nullptr)
        return nullptr;
    content->fBody = tova_std_vhandle_alloc(0);
    if (!content->fBody) {
        tova_std_memory_free(content);
        return nullptr;
    }
    content->fSpec.fFlag = TOVA_CONTENTSPEC_WRITING;
    content->fType = type;
    content->fSpec.fHeaderType = -1;
    content->fSpec.fHeaderCharSet = -1;
    content->fSpec.fNameType = -1;
    content->fSpec.fSource = TOVA_CONTENT_SOURCE_NETWORK;
    content->fFlag = flags;
    content->fRequestedType = -1;
    content->fRequestedCharSet = -1;
    content->fReadable = -1;
    if (url != nullptr && url_length > 0) {
        const int32_t n = url_length < int32_t(sizeof(content->fURL)) ? url_length : int32_t(sizeof(content->fURL));
        memcpy(content->fURL, url, size_t(n));
        content->fURLLength = n;
    }
    return content;
}

void TContent_Delete(TContent* content)
{
    if (content == nullptr)
        return;
    tova_std_vhandle_free(content->fBody);
    tova_std_memory_free(content);
}

tova_bool TContent_WriteData(TContent* content, const void* bytes, int32_t length)
{
    if (length <= 0)
        return tova_true;
    if (length > INT32_MAX - content->fLength) {
        content->fDone |= TOVA_CONTENT_FAILED;
        return tova_false;
    }
    const int32_t size = content->fLength + length;
    if (size > tova_std_vhandle_size(content->fBody)) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENT);
        // Grow by half again, so that byte-by-byte writing stays linear.
        int32_t want = size + size / 2;
        if (want < size)
            want = size;
        if (!tova_std_vhandle_realloc(content->fBody, want) && !tova_std_vhandle_realloc(content->fBody, size)) {
            content->fDone |= TOVA_CONTENT_FAILED;
            return tova_false;
        }
    }
    auto* body = static_cast<char*>(tova_std_vhandle_lock(content->fBody));
    memcpy(body + content->fLength, bytes, size_t(length));
    tova_std_vhandle_unlock(content->fBody);
    content->fLength = size;
    return tova_true;
}

void TContent_EndWrite(TContent* content)
{
    content->fSpec.fFlag &= ~uint32_t(TOVA_CONTENTSPEC_WRITING);
    content->fDone |= TOVA_CONTENT_DONE;
}

void TContent_SetCheckDone(TContent* content, int32_t readable, tova_bool complete)
{
    if (readable < 0)
        content->fReadable = -1;
    else if (readable > content->fReadable)
        content->fReadable = readable;  // from "no limit" (-1) too, or a first mark never takes
    if (complete)
        content->fDone |= TOVA_CONTENT_DONE;
}

int32_t TContent_ContentType(const TContent* content)
{
    return content ? content->fType : -1;
}

void TContent_SetContentType(TContent* content, int32_t type, tova_bool own)
{
    if (own)
        content->fRequestedType = type;
    else
        content->fType = type;
}

uint32_t TContent_CheckDone(const TContent* content) { return content->fDone; }

int32_t TContent_CurrentLength(const TContent* content)
{
    if (content->fReadable >= 0 && content->fReadable < content->fLength)
        return content->fReadable;
    return content->fLength;
}

tova_vhandle TContent_Content(const TContent* content) { return content->fBody; }

tova_bool TContent_SourceSuggestsText(const TContent* content)
{
    switch (content->fSpec.fSource) {
    case TOVA_CONTENT_SOURCE_LOCAL_FILE:
        return content->fSpec.fSourceIsText ? tova_true : tova_false;
    case TOVA_CONTENT_SOURCE_OPAQUE:
        return tova_false;
    default:
        return tova_true;
    }
}

int32_t TContentSpec_HeaderType(const TContentSpec* spec) { return spec->fHeaderType; }
int32_t TContentSpec_HeaderCharSet(const TContentSpec* spec) { return spec->fHeaderCharSet; }
int32_t TContentSpec_NameType(const TContent* content) { return content->fSpec.fNameType; }
