// Every export takes the arguments a careless host may pass: null out
// values, and counts, indexes and values at the ends of their range.
#include "sk3atx_host_test.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

// The arguments of one sweep: pointers null, or to storage holding `value`.
struct TSweepArguments {
    int32_t value = 0;
    bool null = true;
    int32_t ints[16] = {};
    TAbiVariant variants[8] = {};
    const char* text = "";
};
TSweepArguments gArgs;

template <class T>
T Argument()
{
    if constexpr (std::is_pointer_v<T>) {
        using P = std::remove_cv_t<std::remove_pointer_t<T>>;
        if (gArgs.null)
            return nullptr;
        if constexpr (std::is_same_v<P, char>)
            return gArgs.text;
        else if constexpr (std::is_same_v<P, const char*>)
            return &gArgs.text;
        else if constexpr (std::is_same_v<P, int32_t>) {
            for (int32_t& i : gArgs.ints)
                i = gArgs.value;
            return gArgs.ints;
        } else if constexpr (std::is_same_v<P, TAbiVariant>)
            return gArgs.variants;
        else
            return nullptr;
    } else {
        return static_cast<T>(gArgs.value);
    }
}

template <class R, class... A>
void CallWithSweepArguments(R (*f)(A...))
{
    (void)f(Argument<A>()...);
    for (TAbiVariant& v : gArgs.variants) {
        (void)VariantText(v);
        v = TAbiVariant{};
    }
}

// Not swept: the start and the end themselves, the callback table, and the
// root certificate, whose first argument is the address of its bytes.
bool Swept(const char* name)
{
    for (const char* skipped : {"SetCallbackProcs", "StartBrowser", "EndBrowser", "AppendRootCert"})
        if (std::strcmp(skipped, name) == 0)
            return false;
    return true;
}

void SweepEveryExport()
{
    for (const int32_t value : {0, -1, INT_MAX, INT_MIN, 65536}) {
        for (const bool null : {true, false}) {
            gArgs.value = value;
            gArgs.null = null;
#define SWEEP_EXPORT(name, result, params, args) \
    if (Swept(#name)) {                          \
        CallWithSweepArguments(&name);           \
        BrowserTest_RunUntilIdle();              \
    }
            SK3ATX_KERNEL_EXPORTS(SWEEP_EXPORT)
#undef SWEEP_EXPORT
        }
    }
}

class ExportArgumentsTest : public BrowserTest {};

// The sweep leaves the kernel in whatever state its values set: it runs in
// a process of its own, so that no other test meets that state (a fresh
// run of this program: the browser's threads do not survive a fork).
TEST_F(ExportArgumentsTest, NullOutValuesAndExtremeNumbersBeforeAndAfterTheStart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempPages pages("exportargs");
    const std::string url = pages.Add("a.html", "<title>t</title><form><input name=q><textarea>z</textarea>"
                                                "<select><option>1</select></form><a href=\"a.html\">a</a>");
    EXPECT_EXIT(
        {
            SweepEveryExport();
            SetLocation(url.c_str());
            BrowserTest_RunUntilIdle();
            SweepEveryExport();
            EndBrowser();
            SweepEveryExport();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
