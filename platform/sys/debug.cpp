// Debug output: the debugger channel of the system.
#include "platform/sys/debug.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

#include "platform/sys/codepage.h"

namespace plat {

namespace {

// Recursive, so that a sink may itself write debug output.
std::recursive_mutex& SinkMutex()
{
    // Built at the first call, so output written while other static objects are still being
    // constructed finds a working mutex.
    static std::recursive_mutex mutex;
    return mutex;
}

DebugSink& Sink()
{
    static DebugSink sink;
    return sink;
}

void WriteToStandardError(std::string_view text)
{
    const std::string utf8 = AnsiToUtf8Lossy(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

void DebugOutput(std::string_view text)
{
    std::lock_guard lock(SinkMutex());
    if (Sink())
        Sink()(text);
    else
        WriteToStandardError(text);
}

void DebugPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up `args`, so the writing pass needs a list of its own.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        // vsnprintf also writes a terminating zero: "abc" measures 3, needs 4 bytes, and pop_back
        // takes the zero off again.
        std::string text(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, again);
        text.pop_back();
        DebugOutput(text);
    }
    va_end(again);
}

DebugSink SetDebugSink(DebugSink sink)
{
    std::lock_guard lock(SinkMutex());
    // Swapped under the lock, so a sink running on another thread has returned before its
    // replacement is set.
    return std::exchange(Sink(), std::move(sink));
}

}  // namespace plat
