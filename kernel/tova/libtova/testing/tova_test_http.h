// The framing the loopback test servers read HTTP requests by: a request is
// its head and, by its Content-Length, its body.
#pragma once

#include <cstdlib>
#include <string>

namespace TovaTestHTTP {
// The length of the first whole request at the start of `text`; 0 while some
// of it has not come.
inline size_t RequestLength(const std::string& text)
{
    const size_t end = text.find("\r\n\r\n");
    if (end == std::string::npos)
        return 0;
    const size_t field = text.find("Content-Length: ");
    const size_t length = field < end ? std::strtoul(text.c_str() + field + 16, nullptr, 10) : 0;
    return text.size() >= end + 4 + length ? end + 4 + length : 0;
}
}  // namespace TovaTestHTTP
