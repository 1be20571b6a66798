// A parser over one text with a captured message channel, for the style-sheet tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/css/tova_cssdict.h"
#include "tova/libwww/css/tova_cssparser.h"

namespace tova2::css_test {

// Every message line, each ended by a line feed.
inline std::string gMessages;

inline void CaptureMessage(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gMessages += line;
    gMessages += '\n';
}

inline bool Said(const std::string& text) { return gMessages.find(text) != std::string::npos; }

// The parser's reading state over a text, settings at their defaults; the
// dictionary is set up so that tokens can be stored.
class CSSLexTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gMessages.clear();
        std::memset(&fSettings, 0, sizeof fSettings);
        fSettings.fDPI = 96;
        fSettings.fThickWidth = 6;
        fSettings.fMediumWidth = 4;
        fSettings.fThinWidth = 2;
        fSettings.fMessageProc = CaptureMessage;
        std::memset(&fParser, 0, sizeof fParser);
        fParser.fSettings = &fSettings;
        fParser.fDPI = 96;
        fParser.fOrigin = TOVA_CSS_ORIGIN_AUTHOR;
        ASSERT_TRUE(TCSSDict_Setup(&fParser.fDict, &fSettings, tova_false));
    }
    void TearDown() override
    {
        if (fParser.fEscapedText) tova_std_memory_free(fParser.fEscapedText);
        TCSSDict_Tidy(&fParser.fDict);
        Tova2MemoryTest::TearDown();
    }
    void Read(const char* text)
    {
        fText = text;
        fParser.fTextStart = fParser.fText = fText.c_str();
        fParser.fRemain = int32_t(fText.size());
        fParser.fErrorFlags = 0;
    }
    std::string Rest() const { return std::string(fParser.fText, size_t(fParser.fRemain > 0 ? fParser.fRemain : 0)); }

    std::string fText;
    TCSSParserSettings fSettings;
    TCSSParser fParser;
};

inline std::string Text(const TCSSSpan& span) { return std::string(span.fText, size_t(span.fLength)); }

}  // namespace tova2::css_test
