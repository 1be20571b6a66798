// The handset's object and input-mode rules.
#include <cstring>

#include "package/brek2/package/tova_brek2_content.h"
#include "package/brek2/package/tova_brek2_elements.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// Checks two decisions made from plain arguments, with no browser or page set up.
// TBrowser_BREK2_DecideObject takes a content type and four flags and answers removed, kept or
// declared; TBrowser_BREK2_InputMode takes a style text and a format text and answers a mode from
// 1 to 4. Both tests walk a table of rows and stream the row's name or inputs, so a failure names
// its case.
TEST(Tova2Brek2Elements, WhichObjectsAPageShows)
{
    constexpr int32_t R = TOVA_BREK2_OBJECT_REMOVED, K = TOVA_BREK2_OBJECT_KEPT, D = TOVA_BREK2_OBJECT_DECLARED;
    struct Row {
        const char* fName;
        TBrek2ObjectFacts fFacts;
        int32_t fFate;
    };
    // The flags are filled by position, so their order in TBrek2ObjectFacts matters here. Rows
    // differing in one flag show what it decides: a declared application gives D with the third
    // value 1, but R with it 0.
    const Row rows[] = {
        {"no type", {-1, 1, 1, 0, 0}, R},
        {"an animation", {TOVA_BREK2_MIME_FLASH, 0, 0, 0, 0}, K},
        {"a declared animation", {TOVA_BREK2_MIME_FLASH, 1, 0, 0, 0}, D},
        {"a PDF in a page", {TOVA_MIME_PDF, 0, 1, 0, 0}, R},
        {"a PDF in the embedding page", {TOVA_MIME_PDF, 0, 0, 1, 0}, K},
        {"a PDF in a plug-in page", {TOVA_MIME_PDF, 0, 0, 0, 1}, K},
        {"infrared data undeclared", {TOVA_BREK2_MIME_IR, 0, 0, 0, 0}, R},
        {"infrared data declared", {TOVA_BREK2_MIME_IR, 1, 0, 0, 0}, D},
        {"infrared data in a plug-in page", {TOVA_BREK2_MIME_IR, 0, 0, 0, 1}, K},
        {"an application from the web undeclared", {TOVA_BREK2_MIME_JAM, 0, 1, 0, 0}, R},
        {"an application from the web declared", {TOVA_BREK2_MIME_JAM, 1, 1, 0, 0}, D},
        {"an application declared elsewhere", {TOVA_BREK2_MIME_JAM, 1, 0, 0, 0}, R},
        {"an application in a plug-in page", {TOVA_BREK2_MIME_JAM, 0, 0, 0, 1}, K},
        {"an avatar declared", {TOVA_BREK2_MIME_AVATAR, 1, 1, 0, 0}, D},
        {"a sound clip declared", {TOVA_BREK2_MIME_AUDIO_3GPP, 1, 1, 0, 0}, D},
        {"a video clip declared", {TOVA_BREK2_MIME_VIDEO_3GPP, 1, 1, 0, 0}, D},
        {"an extension file declared", {TOVA_BREK2_MIME_DDEXT, 1, 1, 0, 0}, D},
        {"an image", {TOVA_MIME_IMAGE_GIF, 1, 1, 0, 1}, R},
        {"a card page", {TOVA_BREK2_MIME_CARD_PAGE, 1, 1, 1, 1}, R},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TBrowser_BREK2_DecideObject(&r.fFacts), r.fFate) << r.fName;
}

TEST(Tova2Brek2Elements, InputModes)
{
    struct Row {
        const char* fNxStyle;
        const char* fFormat;
        int32_t fMode;
    };
    // A format decides over the style: "4" with "*<ja:h>" gives 1, and an unknown name such as
    // "*<ja:x>" gives 1 too, not the style's 3. Names match by case, and the style must be one
    // whole digit, so "12" gives 1.
    const Row rows[] = {
        {nullptr, nullptr, 1}, {"1", nullptr, 1},      {"2", nullptr, 2},         {"3", nullptr, 3},
        {"4", nullptr, 4},     {"5", nullptr, 1},      {"0", nullptr, 1},         {"12", nullptr, 1},
        {"", nullptr, 1},      {"4", "*<ja:h>", 1},    {"1", "*<ja:hk>", 2},      {"1", "*<ja:en>", 3},
        {"1", "*<ja:n>", 4},   {"3", "*<ja:x>", 1},    {nullptr, "*<JA:N>", 1},   {nullptr, "", 1},
    };
    for (const Row& r : rows) {
        // A null text goes in with length 0, since strlen must not be given null.
        const int32_t n = r.fNxStyle ? int32_t(std::strlen(r.fNxStyle)) : 0;
        const int32_t f = r.fFormat ? int32_t(std::strlen(r.fFormat)) : 0;
        EXPECT_EQ(TBrowser_BREK2_InputMode(r.fNxStyle, n, r.fFormat, f), r.fMode)
            << (r.fNxStyle ? r.fNxStyle : "-") << " " << (r.fFormat ? r.fFormat : "-");
    }
}

}  // namespace
