// The plug-in embed window: key mapping and remaps, soft keys, moves, indicators, splash, temporary files.
#include "application/win32/sk3atx/display/sk3atx_EmbedWindow.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/sys/path.h"

namespace {

// Checks the embed window's helpers as plain functions, without creating a window. A key press
// passes through two steps: EmbedKey_Remap rewrites a shifted key, and EmbedKey_Map turns the
// result into an event code, so shifted input has to be run through both in that order. The mouse
// filter keeps the last position between calls, which is why its test first makes a call whose
// result it ignores. The paint helpers only compute flags and rectangles, while the temporary file
// test works on the real file system and removes what it created.
TEST(EmbedWindowKey, MapTable)
{
    struct Row {
        const char* name;
        uint32_t key;
        int32_t contentType;
        int32_t mode;
        tova_bool maps;
        int32_t code;
    };
    // Several keys share one code: keypad 3 (0x63) gives the same low byte, 0x33, as the digit key
    // would. C and D depend on the content type and mode as well: type 45 accepts C in mode 0,
    // while type 44 refuses it there and takes D in mode 3 but not in mode 2.
    const Row rows[] = {
        {"enter", 0x0D, 44, 0, 1, 0x1000A},         {"end is hash", 0x23, 44, 0, 1, 0x10208},
        {"S is hash", 0x53, 44, 0, 1, 0x10208},     {"up", 0x26, 44, 0, 1, 0x10026},
        {"down", 0x28, 44, 0, 1, 0x10028},          {"print is star", 0x2A, 44, 0, 1, 0x10097},
        {"A is star", 0x41, 44, 0, 1, 0x10097},     {"keypad multiply", 0x6A, 44, 0, 1, 0x10097},
        {"digit 7", 0x37, 44, 0, 1, 0x10037},       {"keypad 3", 0x63, 44, 0, 1, 0x10033},
        {"C for an animation", 0x43, 45, 0, 1, 0x10063}, {"D in mode 3", 0x44, 44, 3, 1, 0x10061},
        {"C in a PDF, mode 0", 0x43, 44, 0, 0, 0},   {"D in a PDF, mode 2", 0x44, 44, 2, 0, 0},
        {"F1", 0x70, 45, 0, 0, 0},                   {"left", 0x25, 45, 0, 0, 0},
    };
    for (const Row& row : rows) {
        int32_t code = 0;
        EXPECT_EQ(EmbedKey_Map(row.key, &code, row.contentType, row.mode), row.maps) << row.name;
        // A refused key is judged by the return value alone, so the table does not fix what is
        // left in code.
        if (row.maps) {
            EXPECT_EQ(code, row.code) << row.name;
        }
    }
}

TEST(EmbedWindowKey, ShiftRemapsAndSoftKeys)
{
    struct Row {
        const char* name;
        uint32_t key;
        tova_bool shift;
        int32_t locale, type, mode;
        tova_bool press;
        uint32_t result;
    };
    // The results 0x23 and 0x2A are themselves keys that EmbedKey_Map knows as hash and star. Type
    // 44 and mode 2 each switch the remap off, and key 0x38 also needs a locale.
    const Row rows[] = {
        {"shift 3 in an animation is hash", 0x33, 1, 0, 45, 0, 1, 0x23},
        {"shift 8 with a locale is star", 0x38, 1, 1, 45, 0, 1, 0x2A},
        {"shift 8 without a locale stays", 0x38, 1, 0, 45, 0, 1, 0x38},
        {"mode 2 keeps shift 3", 0x33, 1, 0, 45, 2, 1, 0x33},
        {"a PDF keeps shift 3", 0x33, 1, 0, 44, 0, 1, 0x33},
        {"release remaps only the locale", 0x38, 1, 1, 45, 0, 0, 0xBA},
        {"no shift no remap", 0x33, 0, 1, 45, 0, 1, 0x33},
    };
    for (const Row& row : rows)
        EXPECT_EQ(EmbedKey_Remap(row.key, row.shift, row.locale, row.type, row.mode, row.press), row.result)
            << row.name;
    // Chains both steps: shifted 0x33 becomes 0x23 and then 0x10208, shifted 0x38 becomes 0x2A and
    // then 0x10097.
    int32_t code = 0;
    ASSERT_TRUE(EmbedKey_Map(EmbedKey_Remap(0x33, 1, 0, 45, 0, 1), &code, 45, 0));
    EXPECT_EQ(code, 0x10208);
    ASSERT_TRUE(EmbedKey_Map(EmbedKey_Remap(0x38, 1, 1, 45, 0, 1), &code, 45, 0));
    EXPECT_EQ(code, 0x10097);

    // The events 99 and 97 are 0x63 and 0x61, the low bytes of the codes that the map table gives
    // for C and D. Zero means no soft key event.
    EXPECT_EQ(EmbedKey_SoftKeyEvent(0x43, 3), 99);
    EXPECT_EQ(EmbedKey_SoftKeyEvent(0x44, 3), 97);
    EXPECT_EQ(EmbedKey_SoftKeyEvent(0x44, 0), 0);
    EXPECT_EQ(EmbedKey_SoftKeyEvent(0x41, 3), 0);
}

TEST(EmbedWindowMouse, RepeatedAnimationMoveIsDropped)
{
    (void)EmbedMouse_AnimationMoveIsNew(10, 20);  // whatever came before
    EXPECT_TRUE(EmbedMouse_AnimationMoveIsNew(11, 20));
    EXPECT_FALSE(EmbedMouse_AnimationMoveIsNew(11, 20));
    // A change in one coordinate is enough to make the move new.
    EXPECT_TRUE(EmbedMouse_AnimationMoveIsNew(11, 21));
}

TEST(EmbedWindowPaint, IndicatorsAndSplash)
{
    tova_bool on[4];
    // Offset 10 is past 0 and 10 + 200 stays below 300, so the first two flags are on. On the
    // other axis 0 + 100 already fills 100, so both stay off.
    EmbedPaint_ScrollIndicators(0, 10, 100, 200, 100, 300, 0, 0, 0, on);
    EXPECT_EQ((std::vector<int>{on[0], on[1], on[2], on[3]}), (std::vector<int>{1, 1, 0, 0}));
    EmbedPaint_ScrollIndicators(5, 0, 100, 300, 100, 300, 120, 250, 0x300, on);
    EXPECT_EQ((std::vector<int>{on[0], on[1], on[2], on[3]}), (std::vector<int>{0, 0, 1, 1}))
        << "the page extents stand in with flags 0x100 and 0x200";

    // A 200x100 splash in a 100x50 window shows its centre part.
    int32_t rect[4], sx = 0, sy = 0;
    // The source point is half of what does not fit: (200 - 100) / 2 = 50 and (100 - 50) / 2 = 25.
    ASSERT_TRUE(EmbedPaint_SplashPlace(0, 0, 100, 50, 200, 100, rect, &sx, &sy));
    EXPECT_EQ((std::vector<int32_t>{rect[0], rect[1], rect[2], rect[3]}), (std::vector<int32_t>{0, 0, 100, 50}));
    EXPECT_EQ(sx, 50);
    EXPECT_EQ(sy, 25);
    // A smaller splash is centred whole: (100 - 20) / 2 = 40 and (50 - 10) / 2 = 20, with right
    // and bottom at 40 + 20 and 20 + 10.
    ASSERT_TRUE(EmbedPaint_SplashPlace(0, 0, 100, 50, 20, 10, rect, &sx, &sy));
    EXPECT_EQ((std::vector<int32_t>{rect[0], rect[1], rect[2], rect[3]}), (std::vector<int32_t>{40, 20, 60, 30}));
    EXPECT_EQ(sx, 0);
}

TEST(EmbedWindowTempFile, PrivateFolderAndUnpredictableNames)
{
    char first[1024], second[1024];
    ASSERT_TRUE(Embed_MakeTempFile(first, sizeof first));
    ASSERT_TRUE(Embed_MakeTempFile(second, sizeof second));
    EXPECT_STRNE(first, second);
    for (const char* name : {first, second}) {
        const auto native = plat::NativePath(name);
        ASSERT_TRUE(native) << name;
        struct stat file, folder;
        // lstat does not follow a symbolic link, so a link in place of the file would fail the
        // regular-file check.
        ASSERT_EQ(::lstat(native->c_str(), &file), 0) << *native;
        EXPECT_TRUE(S_ISREG(file.st_mode));
        EXPECT_EQ(file.st_mode & 0077, 0u) << "the file is the user's alone";
        const std::string dir = native->substr(0, native->rfind('/'));
        ASSERT_EQ(::lstat(dir.c_str(), &folder), 0);
        EXPECT_EQ(folder.st_mode & 0077, 0u) << "the folder is the user's alone";
        EXPECT_EQ(folder.st_uid, ::getuid());
        EXPECT_EQ(native->substr(native->rfind('/') + 1, 2), "np");
        EXPECT_EQ(dir.find("temp"), std::string::npos);
        ::unlink(native->c_str());
    }
    // Four bytes cannot hold the path, and the call has to report that rather than return a cut
    // name.
    char tiny[4];
    EXPECT_FALSE(Embed_MakeTempFile(tiny, sizeof tiny));
}

}  // namespace
