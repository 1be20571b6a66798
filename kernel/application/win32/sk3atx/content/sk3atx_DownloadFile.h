// Host layer: the name proposed for a downloaded content and the file it
// is saved to, as the download to file of both kernel lines has them.
#pragma once

#include "platform/sys/files.h"

#include <cstdint>
#include <cstring>

// The path part of a URL, whose last segment names the file proposed for a
// download: after the scheme and authority, before the query or fragment.
inline void DownloadFile_URLPath(const char* url, const char** path, int32_t* length)
{
    const char* p = url;
    if (const char* mark = std::strstr(url, "://")) {
        p = mark + 3;
        while (*p && *p != '/' && *p != '?' && *p != '#')
            ++p;
    } else if (const char* colon = std::strchr(url, ':')) {
        p = colon + 1;
    }
    const char* end = p;
    while (*end && *end != '?' && *end != '#')
        ++end;
    *path = p;
    *length = static_cast<int32_t>(end - p);
}

// True when the file was created (replacing one) for writing only, shared
// with no one, and every byte written.
inline bool DownloadFile_Write(const char* path, const void* data, int32_t length)
{
    if (!path || !path[0] || length < 0)
        return false;
    const plat::FileHandle file =
        plat::FileOpen(path, plat::FileAccess::Write, plat::FileCreation::CreateAlways, plat::FileShare::None);
    if (file == plat::kNoFile)
        return false;
    const size_t n = static_cast<size_t>(length);
    const bool written = n == 0 || plat::FileWrite(file, data, n) == static_cast<int64_t>(n);
    const bool closed = plat::FileClose(file);
    return written && closed;
}
