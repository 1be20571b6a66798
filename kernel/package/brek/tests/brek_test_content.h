// A content the tests write themselves: `length` bytes of one type, ended or
// still arriving, owned by the caller.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libwww/browser/tova_browser_app.h"

inline TContent* WrittenContent(TBrowser* browser, const char* url, int32_t type, int32_t length, bool complete)
{
    TURLString address = FixedString_NewSS(url, int32_t(std::strlen(url)));
    TContent* content = nullptr;
    EXPECT_EQ(Content_NewForWriting(&browser->fContentClass, address, type, 0, 0, &content), TOVA_E_OK);
    (void)TFixedString_Delete(address);
    if (!content)
        return nullptr;
    const std::string bytes(size_t(length), 'g');
    if (length > 0) {
        EXPECT_TRUE(TContent_WriteData(content, bytes.data(), length));
    }
    if (complete)
        TContent_EndWrite(content);
    return content;
}
