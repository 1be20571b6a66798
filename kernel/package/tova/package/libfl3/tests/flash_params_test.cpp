// The object's parameters as the page gives them: which source wins, and the
// values each name takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/tova/package/libfl3/flash_glue.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Builds plugin parameters from lists of name/value pairs and checks which pair wins and what
// number or text its value becomes. Parsed sets up a record and class by hand, runs the parser
// once over the pairs in the order given, and frees the parameters when it goes out of scope.
// Pairs before a "param" entry count as attributes, pairs after it as param children, so the order
// of a list is part of each case. The tests read the outcome through P(), along with the bit sets
// that tell which names were taken from which side.
class FlashParamsTest : public TovaTankTest {};

struct Parsed {
    TFlashLitePlugin fRecord{};
    TFlashLiteClass fClass{};
    explicit Parsed(std::initializer_list<std::pair<const char*, const char*>> pairs, int32_t precedence = 0)
    {
        TFlashLiteClass_Initialize(&fClass);
        // Set after the class is initialised, so that the case's own choice stands whatever that
        // call writes.
        fClass.fPrecedence = precedence;
        fRecord.fClass = &fClass;
        // Non-zero starting values make a change to zero visible, as when loop=false turns 1 into
        // 0, and show that a refused colour leaves the background at 0xFFFFFF.
        fRecord.fParams.fBackground = 0xFFFFFF;
        fRecord.fParams.fQuality = 1;
        fRecord.fParams.fLoop = 1;
        // Two parallel lists, matched by index; repeated names stay in, since their order is what
        // the cases test.
        std::vector<const char*> names, values;
        for (const auto& [n, v] : pairs) {
            names.push_back(n);
            values.push_back(v);
        }
        TFlashLitePlugin_ParseParams(&fRecord, int32_t(names.size()), names.data(), values.data());
    }
    // Text reached through P() must be read or copied before this runs.
    ~Parsed() { TFlashLiteParams_Free(&fRecord.fParams); }
    const TFlashLiteParams& P() const { return fRecord.fParams; }
};

// A nil pointer may not go into a std::string, and the marker keeps nil apart from an empty text.
std::string Text(const char* s) { return s ? s : "(nil)"; }

TEST_F(FlashParamsTest, AttributesTakeTheFirstOfANameAndParamChildrenOverrideThem)
{
    {
        Parsed p({{"loop", "false"}, {"LOOP", "TRUE"}});
        EXPECT_EQ(p.P().fLoop, 0) << "the first attribute wins";
        EXPECT_EQ(p.P().fAttributeBits, TOVA_FLASHLITE_PARAM_LOOP);
    }
    for (const char* separator : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(separator ? "an empty separator" : "a nil separator");
        Parsed p({{"quality", "high"}, {"PARAM", separator}, {"quality", "low"}});
        EXPECT_EQ(p.P().fQuality, 0) << "a param child overrides the attribute";
        EXPECT_EQ(p.P().fParamBits, TOVA_FLASHLITE_PARAM_QUALITY);
    }
    {
        Parsed first({{"param", nullptr}, {"scale", "noborder"}, {"scale", "exactfit"}});
        EXPECT_EQ(first.P().fScale, 1) << "precedence switch 0: the first param child wins";
        // The same pairs with the switch at 1: the later "exactfit" (2) replaces "noborder" (1).
        Parsed last({{"param", nullptr}, {"scale", "noborder"}, {"scale", "exactfit"}}, 1);
        EXPECT_EQ(last.P().fScale, 2);
    }
    {
        // Five digits make no colour, yet the entry still uses up the name, so the valid green
        // after it is ignored.
        Parsed p({{"param", nullptr}, {"bgcolor", "#12345"}, {"bgcolor", "#00FF00"}});
        EXPECT_FALSE(p.P().fParamBits & TOVA_FLASHLITE_PARAM_BGCOLOR) << "a bad first colour blocks the later one";
        EXPECT_TRUE(p.P().fParamBits & TOVA_FLASHLITE_PARAM_BADCOLOR);
        EXPECT_EQ(p.P().fBackground, 0xFFFFFFu);
    }
    {
        Parsed p({{"src", "a.swf"}, {"param", nullptr}, {"movie", "b.swf"}});
        EXPECT_EQ(Text(p.P().fMovie), "(nil)") << "a src attribute keeps the movie param out";
        Parsed q({{"param", nullptr}, {"movie", ""}, {"movie", "b.swf"}, {"movie", "c.swf"}});
        EXPECT_EQ(Text(q.P().fMovie), "b.swf") << "empty values are passed over; the first wins";
    }
    {
        // The empty name is passed over, which lets id supply the object name; neither the later
        // name nor the id among the param children replaces it.
        Parsed p({{"name", ""}, {"id", "clip"}, {"name", "other"}, {"param", nullptr}, {"id", "inner"}});
        EXPECT_EQ(Text(p.P().fObjectName), "clip");
        EXPECT_EQ(p.P().fAttributeBits, TOVA_FLASHLITE_PARAM_ID);
    }
}

TEST_F(FlashParamsTest, EachNameReadsItsValueWords)
{
    const struct {
        const char* fName;
        const char* fValue;
        // A pointer to member lets one table check different fields; fQuality is 16 bits wide and
        // needs the table of its own below.
        int32_t TFlashLiteParams::*fField;
        int32_t fExpected;
    } ints[] = {
        {"scale", "NoScale", &TFlashLiteParams::fScale, 3},   {"scale", "fit", &TFlashLiteParams::fScale, 0},
        {"allowscriptaccess", "ALWAYS", &TFlashLiteParams::fScriptAccess, 0},
        {"allowscriptaccess", "never", &TFlashLiteParams::fScriptAccess, 2},
        {"allowscriptaccess", "sameDomain", &TFlashLiteParams::fScriptAccess, 1},
        {"wmode", "Transparent", &TFlashLiteParams::fWindowMode, 1},
        {"wmode", "window", &TFlashLiteParams::fWindowMode, 2}, {"wmode", "opaque", &TFlashLiteParams::fWindowMode, 0},
    };
    for (const auto& row : ints) {
        SCOPED_TRACE(std::string(row.fName) + "=" + row.fValue);
        Parsed p({{row.fName, row.fValue}});
        EXPECT_EQ(p.P().*row.fField, row.fExpected);
    }
    const struct {
        const char* fValue;
        int16_t fQuality;
    } qualities[] = {{"best", 2}, {"autolow", 1}, {"LOW", 0}, {"what", 1}};
    for (const auto& row : qualities) EXPECT_EQ(Parsed({{"quality", row.fValue}}).P().fQuality, row.fQuality) << row.fValue;
    EXPECT_EQ(Parsed({{"salign", "tl"}}).P().fAlign, 5u);
    EXPECT_EQ(Parsed({{"salign", "xyz"}}).P().fAlign, 0u);
    EXPECT_EQ(Parsed({{"bgcolor", "Red"}}).P().fBackground, 0xFF0000u);
    EXPECT_EQ(Parsed({{"bgcolor", "#0a0B0c"}}).P().fBackground, 0x0A0B0Cu);
    EXPECT_EQ(Parsed({{"bgcolor", "0a0b0c"}}).P().fAttributeBits, 0u) << "no hash, no colour";
    const struct {
        const char* fValue;
        const char* fBase;
    } bases[] = {
        {"http://h/dir", "http://h/dir/"},
        {"http://h/dir/", "http://h/dir/"},
        {"http://h/dir/a.html", "http://h/dir/a.html"},
        {"http://h/dir?x", "http://h/dir?x"},
    };
    // The temporary Parsed lives to the end of the whole expression, so Text copies the base
    // before it is freed. A slash is added to "/dir", but not after "a.html" or a query.
    for (const auto& row : bases) EXPECT_EQ(Text(Parsed({{"base", row.fValue}}).P().fBase), row.fBase) << row.fValue;
    EXPECT_EQ(Text(Parsed({{"flashvars", ""}}).P().fFlashVars), "(nil)");
    // The two bytes are one Shift_JIS character, which takes three bytes in UTF-8.
    EXPECT_EQ(Text(Parsed({{"flashvars", "a=\x82\xA0"}}).P().fFlashVars), "a=\xE3\x81\x82") << "made UTF-8";
}

}  // namespace
