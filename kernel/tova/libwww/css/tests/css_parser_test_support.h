// Shared fixture of the lexer, parser and lookup tests: a tank and a parser
// whose debug prints are captured.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/css/tova_css_lex.h"

inline std::string& CSSPrinted()
{
    static std::string printed;
    return printed;
}

inline int CSSCapturePrint(const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    CSSPrinted() += text;
    return n;
}

class CSSParserTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        memset(&fParser, 0, sizeof(fParser));
        ASSERT_TRUE(TCSSDict_Initialize(&fParser.fDict, &fParser, tova_false));
        fParser.fDebugPrint = CSSCapturePrint;
        fParser.fCharset = TOVA_CHARSET_US_ASCII;
        CSSPrinted().clear();
    }
    void TearDown() override
    {
        if (fParser.fIdentBuf) tova_std_memory_free(fParser.fIdentBuf);
        TCSSDict_Finalize(&fParser.fDict);
        TovaTankTest::TearDown();
    }

    // Points the parser at a text (kept alive by the fixture) with the given lexer flags.
    void Text(const std::string& text, uint32_t leniency = 0, uint32_t specificity = 0x02000000)
    {
        fText = text;
        fParser.fTextStart = fParser.fCursor = fText.data();
        fParser.fRest = int32_t(fText.size());
        fParser.fLeniency = leniency;
        fParser.fCurSpecificity = specificity;
        fParser.fFlags = 0;
    }
    std::string Rest() const { return std::string(fParser.fCursor, size_t(fParser.fRest > 0 ? fParser.fRest : 0)); }
    static std::string Str(const TCSSToken& t) { return std::string(t.fText, size_t(t.fLength)); }

    TCSSParser fParser;
    std::string fText;
};
