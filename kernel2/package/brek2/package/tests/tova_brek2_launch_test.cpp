// The launch classes of links over pages the real parser makes.
#include "package/brek2/package/tova_brek2_launch.h"

#include <string>

#include <gtest/gtest.h>

#include "tova/libwww/layout/tests/pmaker/tova_pmaker_page_fixture.h"

namespace tova2 {
namespace {

using Attributes = std::vector<std::pair<const char*, const char*>>;

// Pages come from the real parser. The operator's attributes are then written straight into the
// parsed outline, so the order is fixed: parse, find the link, set its attributes, classify. The
// fixture's page outlives Classify, which lets a test go on working with the outline that call
// left behind.
class Brek2LaunchTest : public PageMakerTest {
protected:
    // The operator's attributes on the link, which the plain parser does not keep.
    void SetAttrs(tova_pix link, const Attributes& attributes)
    {
        // The length comes from strlen, so an empty value such as the one for ruv is stored as an
        // attribute of length zero, which is not the same as leaving the attribute out.
        for (const auto& [name, value] : attributes) {
            TAttrName attr{};
            EXPECT_TRUE(TAttrName_InitText(&attr, cTova_LangAnonymous, name, int32_t(std::strlen(name))));
            EXPECT_TRUE(TOutlineItem_SetAttr(&fPage.fOutline, link, &attr, value, int32_t(std::strlen(value)),
                                             tova_false));
            // The name is built anew for each pair, so it has to be tidied inside the loop;
            // tidying once at the end would miss the earlier ones.
            TAttrName_Tidy(&attr);
        }
    }
    // The class of the page's first link, given the operator's attributes
    // the plain parser does not keep.
    uint32_t Classify(const std::string& html, const Attributes& attributes,
                      const char* url, uint32_t mask = TOVA_BREK2_LAUNCH_ALL, bool reload = false,
                      tova_bool* out_ruv = nullptr)
    {
        // Several calls in one test each need a page of their own. Without this, the first link
        // found could be one from an earlier call.
        EXPECT_TRUE(Fresh());
        EXPECT_TRUE(fPage.Parse(html));
        const tova_pix link = fPage.Element("a");
        EXPECT_TRUE(link);
        SetAttrs(link, attributes);
        const TFixedString fixed = FixedString_NewCS(url);
        // The result is held in a local so that the URL handle can be deleted before returning.
        const uint32_t kind =
            TBrek2Launch_Classify(&fPage.fOutline, link, fixed, mask, reload ? tova_true : tova_false, out_ruv);
        TFixedString_Delete(fixed);
        return kind;
    }
};

// The blanks around the type and its mixed case are deliberate input: the rows below still expect
// a match with application/x-jam, and the launch data test expects the blanks gone but the case
// kept.
constexpr const char* kApp = "<object declare id=app data='x.jam' type=' Application/X-Jam '></object>";

// An attribute whose bit is outside the mask is passed over, while one inside the mask that turns
// out invalid ends the search. With mask 1, nxjam (2) is skipped and nxsta gives 1. With the full
// mask, nxjam naming "#other" gives 512, although nxsta names a good object.
TEST_F(Brek2LaunchTest, TheApplicationGroupTakesTheFirstValidAttribute)
{
    struct Case {
        const char* fName;
        std::string fPage;
        Attributes fAttributes;
        uint32_t fMask;
        uint32_t fClass;
    };
    // Both objects differ from kApp in one respect, the type here and the empty data in the next,
    // so a result of 512 can be put down to that one difference.
    const std::string wrong = "<object declare id=app data='x.jam' type='text/plain'></object>";
    const std::string empty = "<object declare id=app data='' type='application/x-jam'></object>";
    const Case cases[] = {
        {"nxjam before nxsta", kApp, {{"nxjam", "#app"}, {"nxsta", "#app"}}, TOVA_BREK2_LAUNCH_ALL, 2},
        {"nxlet", kApp, {{"nxlet", "#app"}, {"nxsta", "#app"}}, TOVA_BREK2_LAUNCH_ALL, 4},
        {"nxsta alone", kApp, {{"nxsta", "#app"}}, TOVA_BREK2_LAUNCH_ALL, 1},
        {"nxjam outside the mask", kApp, {{"nxjam", "#app"}, {"nxsta", "#app"}}, 1, 1},
        {"wrong type ends the group", wrong, {{"nxjam", "#app"}, {"nxsta", "#app"}}, TOVA_BREK2_LAUNCH_ALL, 512},
        {"empty data", empty, {{"nxjam", "#app"}}, TOVA_BREK2_LAUNCH_ALL, 512},
        {"no such object", kApp, {{"nxjam", "#other"}, {"nxsta", "#app"}}, TOVA_BREK2_LAUNCH_ALL, 512},
        {"no hash", kApp, {{"nxjam", "app"}}, TOVA_BREK2_LAUNCH_ALL, 512},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Fresh());
        EXPECT_TRUE(fPage.Parse("<body><a href='http://h/'>x</a>" + c.fPage + "</body>"));
        const tova_pix link = fPage.Element("a");
        SetAttrs(link, c.fAttributes);
        // The link's own URL is a plain http one, which matches none of the URL classes, so the
        // answer comes from the attributes alone.
        const TFixedString url = FixedString_NewCS("http://h/");
        EXPECT_EQ(TBrek2Launch_Classify(&fPage.fOutline, link, url, c.fMask, tova_false, nullptr), c.fClass)
            << c.fName;
        TFixedString_Delete(url);
    }
}

// The classes checked here are single bits: 8, 16, 32, 64, 128, 256 and 1024, with 512 as the
// answer when nothing else fits. Some also depend on the object's declare attribute, on the mask
// or on the reload state.
TEST_F(Brek2LaunchTest, ObjectsBehindOtherAttributesAndTheLinksOwnURL)
{
    const std::string swf = "<object declare id=s data='a.swf' type='application/x-shockwave-flash'></object>";
    // The same object without declare. The Flash class requires the attribute, so this one ends at
    // 512 instead of 16.
    const std::string swf_undeclared = "<object id=s data='a.swf' type='application/x-shockwave-flash'></object>";
    const std::string clip = "<object id=c data='a.3gp' type='audio/3gpp'></object>";
    const std::string avatar = "<object id=c data='a.av' type='application/x-avatar'></object>";
    const std::string ir = "<object id=r type='application/x-ir'></object>";
    const std::string ext = "<object declare id=c data='a.ext' type='application/x-dd+ext'></object>";
    EXPECT_EQ(Classify("<body><a>x</a>" + swf + "</body>", {{"nxswf", "#s"}}, "http://h/"), 16u);
    EXPECT_EQ(Classify("<body><a>x</a>" + swf + "</body>", {{"nxswf", "#s"}}, "http://h/", 0xFFFF, true), 512u)
        << "not in the pane's reload state";
    EXPECT_EQ(Classify("<body><a>x</a>" + swf_undeclared + "</body>", {{"nxswf", "#s"}}, "http://h/"), 512u);
    // An object reached through href needs no declare here, unlike the Flash one. The link's URL
    // carries the same fragment, "#c", as the attribute.
    EXPECT_EQ(Classify("<body><a>x</a>" + clip + "</body>", {{"href", "#c"}}, "http://h/#c"), 32u);
    // Clearing bit 32 turns 0xFFFF into 0xFFDF. The clip still matches its type, but its class is
    // not permitted, so the answer drops to 512.
    EXPECT_EQ(Classify("<body><a>x</a>" + clip + "</body>", {{"href", "#c"}}, "http://h/#c", 0xFFFF & ~32u), 512u);
    EXPECT_EQ(Classify("<body><a>x</a>" + avatar + "</body>", {{"href", "#c"}}, "http://h/#c"), 64u);
    EXPECT_EQ(Classify("<body><a>x</a>" + ir + "</body>", {{"nxrst", "#r"}}, "http://h/"), 8u) << "no data needed";
    EXPECT_EQ(Classify("<body><a>x</a>" + ext + "</body>", {{"href", "#c"}}, "http://h/#c", 0), 1024u)
        << "whatever the mask";
    // The two extreme masks must give the same answers, which shows that the mail and phone
    // classes do not consult the mask. Schemes match without regard to case, and as a whole:
    // telnet begins with tel but stays at 512.
    for (const uint32_t mask : {0u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Classify("<body><a>x</a></body>", {{"href", "mailto:a"}}, "MAILTO:a", mask), 128u);
        EXPECT_EQ(Classify("<body><a>x</a></body>", {{"href", "tel:0312345678"}}, "tel:0312345678", mask), 256u);
        EXPECT_EQ(Classify("<body><a>x</a></body>", {{"href", "tel-av:031"}}, "Tel-AV:031", mask), 256u);
        EXPECT_EQ(Classify("<body><a>x</a></body>", {{"href", "telnet:x"}}, "telnet:x", mask), 512u);
    }
    tova_bool ruv = tova_false;
    // The ruv attribute has an empty value, so its presence is what counts.
    EXPECT_EQ(Classify("<body><a>x</a>" + std::string(kApp) + "</body>", {{"nxjam", "#app"}, {"ruv", ""}},
                       "http://h/", TOVA_BREK2_LAUNCH_ALL, false, &ruv),
              2u);
    EXPECT_TRUE(ruv);
    // The flag is still true from the call above, so this also proves that the early exit for a
    // missing link resets it rather than leaving it alone.
    EXPECT_EQ(TBrek2Launch_Classify(&fPage.fOutline, tova_pix_nil, tova_handle_nil, TOVA_BREK2_LAUNCH_ALL, tova_false,
                                    &ruv),
              512u)
        << "no link";
    EXPECT_FALSE(ruv);
}

// The caller names a class, and the attribute belonging to that class picks the object. The link
// carries three attributes at once, so the order of precedence used in classifying plays no part
// here.
TEST_F(Brek2LaunchTest, LaunchDataIsTheObjectsResolvedDataAndType)
{
    ASSERT_TRUE(fPage.Parse(std::string("<body><a>x</a>") + kApp +
                            "<object id=r type='application/x-ir'></object>"
                            "<object id=e data='' type='application/x-jam'></object></body>"));
    const tova_pix link = fPage.Element("a");
    SetAttrs(link, {{"nxjam", "#app"}, {"nxrst", "#r"}, {"nxlet", "#e"}});
    const TFixedString base = FixedString_NewCS("http://h/dir/page.html");
    struct Case {
        // fGiven and fURL are separate because the infrared object succeeds without data: it
        // yields a type and no URL.
        uint32_t fClass;
        bool fGiven;
        const char* fURL;
        const char* fType;
    };
    const Case cases[] = {
        {TOVA_BREK2_LAUNCH_APPLICATION, true, "http://h/dir/x.jam", "Application/X-Jam"},
        {TOVA_BREK2_LAUNCH_INFRARED, true, nullptr, "application/x-ir"},
        {TOVA_BREK2_LAUNCH_APPLICATION_MAIL, false, nullptr, nullptr},  // its object has no data
        {TOVA_BREK2_LAUNCH_STANDBY, false, nullptr, nullptr},           // the link has no such attribute
        {TOVA_BREK2_LAUNCH_MAIL, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Both results start out empty in every round, so a failed call that writes nothing is
        // seen as such, and the clean-up below frees just what this round received.
        TURLString url = tova_handle_nil;
        char* type = nullptr;
        EXPECT_EQ(TBrek2Launch_Data(&fPage.fOutline, link, base, &fPage.fBrowser->fSchemes, c.fClass, &url, &type),
                  c.fGiven ? tova_true : tova_false)
            << c.fClass;
        if (c.fURL) {
            char text[64] = {};
            ASSERT_TRUE(url);
            tova_format_fixed_string(text, url);
            EXPECT_STREQ(text, c.fURL);
        } else {
            EXPECT_FALSE(url) << c.fClass;
        }
        // A null expected type is compared properly too: EXPECT_STREQ treats two null pointers as
        // equal and a null and a string as different.
        EXPECT_STREQ(type, c.fType);
        if (url) TFixedString_Delete(url);
        if (type) tova2::tova_std_memory_free(type);
    }
    // Success must mean that both the URL and the type came back. Either may be missing after a
    // failed allocation, so each is released on its own condition to keep the attempt free of
    // leaks.
    Tova2FailEachAllocation(
        [&] {
            TURLString url = tova_handle_nil;
            char* type = nullptr;
            const bool given = TBrek2Launch_Data(&fPage.fOutline, link, base, &fPage.fBrowser->fSchemes,
                                                 TOVA_BREK2_LAUNCH_APPLICATION, &url, &type) != 0;
            EXPECT_EQ(given, url && type);
            if (url) TFixedString_Delete(url);
            if (type) tova2::tova_std_memory_free(type);
            return given;
        },
        [] {});
    TFixedString_Delete(base);
}

}  // namespace
}  // namespace tova2
