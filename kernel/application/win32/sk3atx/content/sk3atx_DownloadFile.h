// Host layer: the file a downloaded content is saved to, as the download
// to file of both kernel lines writes it.
#pragma once

#include "platform/sys/files.h"

#include <cstdint>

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
