// Test support for the URL modules: a tank, an empty fixed-string table and
// a registry set up as the browser sets it up, or a bare registry over a
// fixture of the test's own.
#pragma once

#include <string>

#include "tova/libinet/tova_urlscheme.h"
#include "tova/libtova/testing/tova_testing.h"

class TovaURLTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        URLSchemeInfo_Initialize(&fRegistry, nullptr);
        URLSchemeInfo_Register(&fRegistry, "mailto:", 0x10);
        URLSchemeInfo_Register(&fRegistry, "tel:", 0);
    }

    URLSchemeInfo fRegistry;
};

// A registry of only the built-in schemes over the fixture `Base` (a tank, or
// a started browser), let go when the test ends.
template <class Base>
class URLSchemeRegistryTest : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        URLSchemeInfo_Initialize(&fRegistry, nullptr);
    }
    void TearDown() override
    {
        URLSchemeInfo_Finalize(&fRegistry);
        Base::TearDown();
    }

    URLSchemeInfo fRegistry;
};

inline std::string Text(TString string)
{
    if (!string)
        return "<nil>";
    TovaLocked<char, TString> text(string);
    return std::string(text.get(), size_t(TString_Length(string)));
}

inline std::string Text(TURLString url)
{
    if (!url)
        return "<nil>";
    TURLStringText text(url);
    return std::string(text.Text(), size_t(text.Length()));
}

// Takes the string and frees it.
inline std::string Take(TString string)
{
    const std::string text = Text(string);
    if (string)
        tova_std_vhandle_free(string);
    return text;
}

inline std::string Take(TURLString url)
{
    const std::string text = Text(url);
    if (url)
        TFixedString_AddRefCount(url, -1);
    return text;
}

inline TURLString NewURL(const std::string& text) { return FixedString_NewSS(text.data(), int32_t(text.size())); }

inline std::string Part(const TURLStringParts& parts, int32_t index)
{
    return std::string(parts.fPart[index].fText, size_t(parts.fPart[index].fLength));
}
