// HTTP stream pool: its debugging output, through the log and observer
// procedures when a debugger installed them (nothing in the system does).
#pragma once

#include "tova/libinet/http/tova_stream_pool.h"

template <typename... Args>
inline void StreamPool_Log(const THTTPStreamPool* self, const char* format, Args... args)
{
    if (self->fLog)
        self->fLog(format, args...);
}

inline void StreamPool_Observe(const THTTPStreamPool* self, const void* a, const void* b, int32_t event)
{
    if (self->fObserver)
        self->fObserver(a, b, event);
}
