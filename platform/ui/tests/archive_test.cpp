// The class library's archive forms and the growable array's growth rule.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/sys/tests/scratch_folder.h"
#include "platform/ui/archive.h"
#include "platform/ui/collections.h"
#include "platform/ui/resources.h"

namespace {

namespace ui = plat::ui;

// The tests share one file in the scratch folder. Store leaves its bytes at path_ and Load reads
// them from there, so a test has to call Store, or write the file itself, before it calls Load.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty folder name would turn the path built below into "/data.bin" at the root, so
        // the test stops here.
        ASSERT_FALSE(scratch_.native().empty());
        native_ = scratch_.native();
        path_ = *plat::SystemPathFromNative(native_ + "/data.bin");
    }

    // Hands back the raw bytes, so that a test can check the layout on disk as well as the round
    // trip.
    std::string Store(const std::function<void(ui::Archive&)>& write) const
    {
        plat::File file;
        EXPECT_TRUE(file.open(path_, plat::FileAccess::Write, plat::FileCreation::CreateAlways));
        ui::Archive ar(file, ui::Archive::Mode::Store);
        write(ar);
        // The archive is closed before its file, so that nothing it still holds is written to a
        // closed file, and the file is closed before it is read again by path.
        ar.Close();
        file.close();
        // A failed read becomes an empty string and shows up as a mismatch in the caller.
        return plat::ReadWholeFile(path_).value_or("");
    }
    // Returns void because ASSERT_TRUE needs it. If the file does not open, only this function
    // returns: the reader is skipped and the test goes on.
    template <typename Fn>
    void Load(Fn read) const
    {
        plat::File file;
        ASSERT_TRUE(file.open(path_, plat::FileAccess::Read, plat::FileCreation::OpenExisting));
        ui::Archive ar(file, ui::Archive::Mode::Load);
        read(ar);
    }

    plat::test::ScratchFolder scratch_{"plat-archive"};
    std::string native_;
    std::string path_;
};

TEST_F(ArchiveTest, TextsRoundTripInEveryLengthForm)
{
    // Up to 254 the length is one byte. From 255 to 0xFFFD it is FF and a 16-bit value, and from
    // 0xFFFE on FF FF FF and a 32-bit value: 100000 is 0x000186A0, stored as A0 86 01 00. 0xFFFE
    // cannot use the 16-bit form, because FF FE FF marks wide text. Prefixes holding a zero byte
    // are given with their size, since a plain literal would end at that byte.
    struct Row {
        size_t length;
        std::string prefix;
    } rows[] = {
        {0, std::string("\x00", 1)},
        {254, "\xFE"},
        {255, std::string("\xFF\xFF\x00", 3)},
        {0xFFFD, "\xFF\xFD\xFF"},
        {0xFFFE, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
        {100000, std::string("\xFF\xFF\xFF\xA0\x86\x01\x00", 7)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        std::string text(row.length, 'x');
        // The pair replaces two bytes, so the length stays as the row says. The guard keeps length
        // - 2 from wrapping round for the empty text.
        if (row.length > 2)
            text.replace(row.length - 2, 2, "\x83\x5C");  // a trail byte of the value of "\"
        const std::string bytes = Store([&](ui::Archive& ar) { ar.WriteString(text); });
        ASSERT_EQ(bytes.size(), row.prefix.size() + row.length);
        EXPECT_EQ(bytes.substr(0, row.prefix.size()), row.prefix);
        Load([&](ui::Archive& ar) { EXPECT_EQ(ar.ReadString(), text); });
    }
}

TEST_F(ArchiveTest, IntegersAndCountsAreLittleEndian)
{
    const std::string bytes = Store([](ui::Archive& ar) {
        ar << int32_t{-2} << uint16_t{0x1234};
        // 0xFFFE is the last count that fits the 16-bit form. 0xFFFF serves as the escape, so that
        // count is written as FF FF and then 32 bits: 4 + 2 + 2 + 6 makes the 14 bytes.
        ar.WriteCount(0xFFFE);
        ar.WriteCount(0xFFFF);
    });
    EXPECT_EQ(bytes, std::string("\xFE\xFF\xFF\xFF\x34\x12\xFE\xFF\xFF\xFF\xFF\xFF\x00\x00", 14));
    Load([](ui::Archive& ar) {
        int32_t i = 0;
        uint16_t w = 0;
        ar >> i >> w;
        EXPECT_EQ(i, -2);
        EXPECT_EQ(w, 0x1234);
        EXPECT_EQ(ar.ReadCount(), 0xFFFEu);
        EXPECT_EQ(ar.ReadCount(), 0xFFFFu);
    });
}

TEST_F(ArchiveTest, DamagedTextsThrow)
{
    // The literals are split after a hex escape because "\x05abc" would read a, b and c as further
    // hex digits. The huge length is 0x7FFFFFFF with two bytes of text behind it; it must end as
    // EndOfFile.
    struct Row {
        const char* name;
        std::string bytes;
        ui::ArchiveException::Cause cause;
    } rows[] = {
        {"ends inside the text", "\x05" "abc", ui::ArchiveException::Cause::EndOfFile},
        {"ends inside the prefix", "\xFF\x10", ui::ArchiveException::Cause::EndOfFile},
        {"a huge length runs into the end", "\xFF\xFF\xFF\xFF\xFF\xFF\x7F" "ab", ui::ArchiveException::Cause::EndOfFile},
        {"wide-text marker", "\xFF\xFE\xFF\x01", ui::ArchiveException::Cause::BadFormat},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(plat::WriteWholeFile(path_, row.bytes));
        Load([&](ui::Archive& ar) {
            try {
                (void)ar.ReadString();
                ADD_FAILURE() << "no exception";
            } catch (const ui::ArchiveException& e) {
                EXPECT_EQ(e.cause(), row.cause);
            }
        });
    }
}

TEST(GrowArrayTest, GrowsByAnEighthWithinFourAndAThousandTwentyFour)
{
    ui::GrowArray<int32_t> a;
    // Setting index 9 of an empty array makes ten elements, and the nine skipped ones must read as
    // zero.
    a.SetAtGrow(9, 7);
    ASSERT_EQ(a.GetSize(), 10);
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(a[i], 0);
    // The step is an eighth of the size, held between 4 and 1024: 10 / 8 = 1 becomes 4, 40 / 8 = 5
    // stands, and 9000 / 8 = 1125 becomes 1024.
    struct Row {
        int32_t size;      // grown from this size by one element
        int32_t capacity;  // to this capacity
    } rows[] = {{10, 14}, {40, 45}, {9000, 10024}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        ui::GrowArray<int32_t> b;
        b.SetSize(row.size);
        const int32_t before = b.GetCapacity();
        b.Add(1);
        // The first SetSize allocates exactly what it is asked for, so the growth seen after Add
        // comes from Add alone.
        EXPECT_EQ(before, row.size);
        EXPECT_EQ(b.GetCapacity(), row.capacity);
    }
    ui::GrowArray<int32_t> stepped;
    stepped.SetSize(3, 100);
    EXPECT_EQ(stepped.GetCapacity(), 100) << "the caller's step, from the first block on";
    // No step is passed here, so the 100 given earlier must have been kept: 101 elements no longer
    // fit in 100 and the block grows to 200.
    stepped.SetSize(101);
    EXPECT_EQ(stepped.GetCapacity(), 200);
}

TEST(GrowArrayTest, AnIndexBelowZeroOrAtTheLimitChangesNothing)
{
    // A count read from a damaged file can turn into such an index; nothing
    // may be written outside the block.
    for (const int32_t index : {-1, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(index);
        // Tried on an array without a block and on one with an element to lose. For INT32_MAX the
        // size needed, index + 1, does not fit in an int32_t.
        ui::GrowArray<int32_t> empty;
        empty.SetAtGrow(index, 7);
        EXPECT_EQ(empty.GetSize(), 0);
        ui::GrowArray<int32_t> held;
        held.Add(5);
        held.SetAtGrow(index, 7);
        ASSERT_EQ(held.GetSize(), 1);
        EXPECT_EQ(held[0], 5);
    }
}

TEST(ResourcesTest, StringsInTheInterfaceLanguageAsAnsi)
{
    static const ui::StringResource kTable[] = {{50101, "Nexa HTML Browser", "Nexa HTML ブラウザ"}, {7, "only", nullptr}};
    ui::StringResourcesAdd(kTable);
    ui::UiLanguageSet(true);
    // The Japanese text comes back as CP932, two bytes for each katakana.
    EXPECT_EQ(ui::LoadString(50101), "Nexa HTML \x83\x75\x83\x89\x83\x45\x83\x55");
    // A null Japanese text falls back to the English one, and an id that is in no table gives an
    // empty string.
    EXPECT_EQ(ui::LoadString(7), "only");
    ui::UiLanguageSet(false);
    EXPECT_EQ(ui::LoadString(50101), "Nexa HTML Browser");
    EXPECT_EQ(ui::LoadString(1), "");
    // The trail byte 0x61 equals "a" in ASCII. Raising it to 0x41 would turn the pair into another
    // character.
    EXPECT_EQ(ui::MbToUpper("a\x83\x61z"), "A\x83\x61Z") << "a trail byte is no letter";
    EXPECT_EQ(ui::StrFormat("%d.%02d", 1, 72), "1.72");
}

}  // namespace
