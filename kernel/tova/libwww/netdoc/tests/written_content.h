// Netdoc tests: a content written by the test as a network load would write it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/string/tova_fixedstring.h"

// A content of `type` from `url` with `header` and `body`, ended unless
// `complete` is false; the caller deletes it.
inline TContent* NewWrittenContent(const char* url, int32_t type, const std::string& header, const std::string& body,
                                   bool complete)
{
    const TURLString name = FixedString_NewCS(url);
    TContent* c = nullptr;
    EXPECT_EQ(Content_NewForWriting(nullptr, name, type, -2, 0, &c), TOVA_E_OK);
    TFixedString_Delete(name);
    TContentCoreSpec_SetHeader(c->fContentSpec->fCoreSpec, String_NewSS(header.data(), int32_t(header.size())));
    TContent_WriteData(c, body.data(), int32_t(body.size()));
    if (complete)
        TContent_EndWrite(c);
    return c;
}
