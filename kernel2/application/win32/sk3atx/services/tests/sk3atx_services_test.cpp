// The host's label table and the simulated handset clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "application/win32/sk3atx/services/sk3atx_DisplayFormats.h"
#include "application/win32/sk3atx/services/sk3atx_LabelText.h"
#include "application/win32/sk3atx/services/sk3atx_TerminalClock.h"
#include "kernel/application/win32/sk3atx/startup/sk3atx_ClockTimer.h"

namespace {

using namespace tova2;

// Shift_JIS bytes of a text written in UTF-8 here.
const char* const kSimpleModeSJIS = "\x83V\x83\x93\x83v\x83\x8B\x83\x82\x81[\x83h";
const char* const kFullModeSJIS = "\x83t\x83\x8B\x83\x82\x81[\x83h";
const char* const kDetailsSJIS = "\x8F\xDA\x8D\xD7";

// Spot checks in both languages, with the edges of the table: rows -1 and 146 lie just outside it
// and give an empty text, not a null pointer. The row asked for in language 7 shows that a
// language other than 0 and 1 reads the English column.
TEST(LabelText, RowsInEitherLanguage)
{
    struct Row {
        int32_t row;
        int32_t language;
        // A std::string makes EXPECT_EQ compare the characters; with two plain char pointers it
        // would compare addresses.
        std::string text;
    };
    const Row rows[] = {
        {0, 0, ":"},
        {9, 0, kSimpleModeSJIS},
        {10, 0, kFullModeSJIS},
        {9, 1, "Simple mode"},
        {7, 0, "URL"},
        {17, 1, "Ignored the \"%s\" attribute because it is not available in the <%s> tag."},
        {53, 1, "Authentication type is not supported.(401)"},
        {64, 1, "Memory shrtage\r\nReturn to start."},
        {93, 1, "The data may not be displayed correctly.Download?"},
        {97, 1, "OnlY first page can be displayed."},
        {123, 0, kDetailsSJIS},
        {128, 1, "Set screen width to 240 dots and set screen height to 240 dots or more."},
        {143, 1, "%04d.%02d.%02d %02d:%02d:%02d (UTC)"},
        {144, 7, "RSA Publid Key Length"},
        {145, 1, "Showing Clipa can not change the magnification.\nPlease view magnification set to 100%."},
        {146, 1, ""},
        {-1, 0, ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GetLabelTextIn(r.row, r.language), r.text) << "row " << r.row << " language " << r.language;
}

// Every row's English text as the table gives it, in row order.
TEST(LabelText, TheEnglishColumnRowByRow)
{
    // The position in this array is the row number, so an entry added or left out in the middle
    // shifts every row after it. Adjacent literals without a comma between them would also merge
    // into one row.
    const char* const english[] = {
        ":", "To:", "Sub:", "Body:", "Phone number:", "Simulate mode :", "Communication log output mode:", "URL",
        "POST parameter:", "Simple mode", "Full mode", "HTML error.", "XML(SAX) error.", "Content load error.",
        "==<Start checking HTML>==", "==<HTML check completed>==",
        "Ignored the <%s> tag because it is not available.",
        "Ignored the \"%s\" attribute because it is not available in the <%s> tag.",
        "Ignored incorrect value \"%s\" specified for \"%s\" set in <%s>.", "No error.", "Loaded size:",
        "Completed loading.", "Are you sure you want to send the mobile phone information?", "id:", "data:",
        "Parameters:", "id:", "body:", "url:", "Nexamovie Content Download", "Faceline data download",
        "Melody download", "id:", "data:", "Streaming", "Number of times to play:", "times", "Expiration:", "till ",
        "Period of play limit:", "from", "days", "id:", "This Faceline movie can be redistributed", "Submit", "Reset",
        "No content is available.(204).", "Input error(205)", "URL address changed.",
        "URL address is not valid. (301)", "URL address is not valid. (302)",
        "Invalid data.\r\nConnection cannot be established.(400)", "Password is not correct.(401)",
        "Authentication type is not supported.(401)", "Connection failed.(403)", "Page is not found.(404)",
        "No response(408)", "Address is not valid.(451)", "Unable to download. Data exceeds maximum size(452)",
        "Unable to retrieve the requested URL(504)", "Transmission failed.(552)", "Registration is in progress.(554)",
        "Syntax error", "Size of this page is not supported.", "Memory shrtage\r\nReturn to start.",
        "Too much data was entered.", "Your terminal ID and BREK card ID is requested.\r\nSend?", "Card error",
        "Time out", "Connection interrupted.", "Service is not registered.", "Connection failed.",
        "Out of service area", "Please wait.", "Quit?", "Establishing SSL session.\r\n(Authenticating)",
        "Your certificate is requested.\r\nSend your certificate?", "Authenticating", "Displaying SSL Page.",
        "SSL session is released.", "This certificate has expired.\r\nDo you connect?",
        "Root certificate has expired.\r\nDo you connect?", "This site is not certified.\r\nDo you connect?",
        "This certificate is not valid for this URL.\r\nDo you connect?", "Root certificate is not valid.",
        "Certificate is rejected.(tampered)", "SSL session failed.", "SSL session cannot be established.",
        "Connection interrupted.", "SSL session was terminated.", "file open error.", "file read error.",
        "Do you want to load %s?", "The data may not be displayed correctly.Download?", "Download?",
        "Content length exceeds 500KB.\nDownload?", "Unable to download.\nData exceeds maximun size.",
        "OnlY first page can be displayed.", "The data is not supported.\nUnable to display.",
        "PDF file loaded completely.\nSearching whole PDF file.",
        "PDF file is not loaded completely.\nSearching current page only.", "Server does not support PDF file.",
        "The path is too long.", "The stroke path is too long.", "The image is too large.",
        "The object is too complex.", "Unsupported bezier curve feature is used.", "Image filter is missing.",
        "Soft mask for images is not supported.", "Unsupported image feature is used.",
        "Unsupported font format is used.", "Font is missing.", "Unsupported text feature is used.",
        "ICC color space is not supported.", "Complex DeviceN color space is not supported.",
        "Indexed color space is not supported for fills and strokes.", "Patterned color space is not supported.",
        "Smoothed shading is not supported.", "Unsupported color feature is used.",
        "Unsupported transparent color feature is used.", "Unsupported feature is used.", "Failed to select link.",
        "Connect to site to download data?", "Details", "Unable to download Clipa.",
        "Data error. Unable to download.", "Unable to download data.",
        "Set the font size to medium in option settings.",
        "Set screen width to 240 dots and set screen height to 240 dots or more.",
        "Error in Clipa data. Unable to download..", "This Clipa can not be saved.", "Exceeds the maximum size.",
        "Could not load the Gildnote template.", "Exceeds the maximum content size.", "Loaded the Gildnote template.",
        "[title:%s]", "Version", "Serial Number", "Public Key Algorithm", "Issuer", "Subject", "Validity Start",
        "Validity End", "%04d.%02d.%02d %02d:%02d:%02d (UTC)", "RSA Publid Key Length",
        "Showing Clipa can not change the magnification.\nPlease view magnification set to 100%.",
    };
    // A changed number of rows stops the build here, before the loop could read past the end of
    // the array. The last entry is row 145, so the table has 146 rows.
    static_assert(sizeof(english) / sizeof(english[0]) == kLabelText_Rows);
    for (int32_t row = 0; row < kLabelText_Rows; ++row)
        EXPECT_STREQ(GetLabelTextIn(row, 1), english[row]) << "row " << row;
}

TEST(LabelText, EveryRowHasATextInBothLanguagesAndTheJapaneseIsNotTheEnglish)
{
    // The loop only asks that a text is there. It cannot ask for a difference in every row,
    // because some labels read the same in both languages, such as ":" in row 0 and "URL" in row
    // 7.
    for (int32_t row = 0; row < kLabelText_Rows; ++row) {
        EXPECT_STRNE(GetLabelTextIn(row, 1), "") << row;
        EXPECT_STRNE(GetLabelTextIn(row, 0), "") << row;
    }
    // The two rows of the table's own carry Japanese texts of their own.
    for (const int32_t row : {93, 128})
        EXPECT_STRNE(GetLabelTextIn(row, 0), GetLabelTextIn(row, 1)) << row;
}

TEST(LabelText, TheLanguageFollowsTheOSLocale)
{
    // GetLabelText takes no language of its own and reads the one set here, while GetLabelTextIn
    // is told its language with each call. 0 selects the Japanese column.
    SetLabelLanguage(0);
    EXPECT_STREQ(GetLabelText(kLabel_SimpleMode), kSimpleModeSJIS);
    // 2 stands for any setting other than 0 and 1 here: it reads the English column as well.
    SetLabelLanguage(2);
    EXPECT_STREQ(GetLabelText(kLabel_SimpleMode), "Simple mode");
    // The language is shared by the whole program and outlasts this test, so it is left at English
    // for the tests that run later.
    SetLabelLanguage(1);
}

// Fills in the set date and switches the set-time flag on, but starts nothing. StartTerminalClock
// reads these fields once, so a change made while the clock runs shows only after the next start.
void SetClock(CTerminalClock& clock, int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
              int32_t second)
{
    clock.fUseSetTime = 1;
    clock.fYear = year;
    clock.fMonth = month;
    clock.fDay = day;
    clock.fHour = hour;
    clock.fMinute = minute;
    clock.fSecond = second;
}

// A new record has no timer, so its destructor has none to kill, and the time reads 0 until a
// first start stores one.
TEST(TerminalClock, StartsAtItsInitialState)
{
    const CTerminalClock clock;
    EXPECT_EQ(clock.fUseTerminalInfo, 1);
    EXPECT_EQ(clock.fUseSetTime, 0);
    EXPECT_EQ(clock.fPhoneWaitMode, 0);
    EXPECT_EQ(clock.fTimerId, kTerminalClock_NoTimer);
    EXPECT_EQ(TerminalClockNow(&clock), 0u);
}

// The timer's thread counts on: the test waits for its first second (as long
// as a loaded machine needs) and reads the count once the timer is stopped.
TEST(TerminalClock, RunsFromTheSetTimeIntoTheNextDay)
{
    CTerminalClock clock;
    // Two seconds before midnight on the last day of a year, so three ticks carry the second,
    // minute, hour, day, month and year over at once.
    SetClock(clock, 2009, 12, 31, 23, 59, 58);
    const uint32_t id = StartTerminalClock(&clock);
    // Ends the test at once when no timer could be started; otherwise the loop below would wait
    // its full time for a count that cannot move.
    ASSERT_NE(id, 0u);
    EXPECT_EQ(clock.fTimerId, id);
    const uint32_t start = ClockTimer_LocalSeconds(2009, 12, 31, 23, 59, 58);
    // Polls every 10 ms and gives up after 6000 rounds, about a minute, so a timer that never
    // ticks fails the test and does not hang it. The goal is start + 3: 23:59:58 goes through
    // 23:59:59 and 00:00:00 to 00:00:01.
    for (int waited = 0; TerminalClockNow(&clock) < start + 3 && waited < 60000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    StopTerminalClock(&clock);
    EXPECT_EQ(clock.fTimerId, kTerminalClock_NoTimer);
    // The expected value is worked out from the calendar date of the next day, not as start + 3,
    // so this also checks that ClockTimer_LocalSeconds runs on evenly over the turn of the year.
    EXPECT_EQ(TerminalClockNow(&clock), ClockTimer_LocalSeconds(2010, 1, 1, 0, 0, 1));
    // Killing an id succeeds only while its timer runs, so a false answer proves that
    // StopTerminalClock had already ended it. The other clock tests use the same check.
    EXPECT_FALSE(plat::MultimediaTimerKill(id)) << "the clock's timer still ran";
}

TEST(TerminalClock, WithoutTheSetTimeFlagAStartStopsTheRunningClockAndStartsNone)
{
    CTerminalClock clock;
    SetClock(clock, 2009, 1, 1, 0, 0, 0);
    const uint32_t id = StartTerminalClock(&clock);
    ASSERT_NE(id, 0u);
    // Only the flag changes; the timer of the first start is still running when the second start
    // is called.
    clock.fUseSetTime = 0;
    // The second start goes through StopTerminalClock before it looks at the flag, so it answers 0
    // and yet ends the old timer.
    EXPECT_EQ(StartTerminalClock(&clock), 0u);
    EXPECT_EQ(clock.fTimerId, kTerminalClock_NoTimer);
    EXPECT_FALSE(plat::MultimediaTimerKill(id)) << "the clock's timer still ran";
}

// The platform numbers its timers in turn, so in a long run the clock's
// timer once gets the number that otherwise marks "no timer".
TEST(TerminalClock, ATimerNumberedLikeTheNoTimerMarkIsStoppedToo)
{
    CTerminalClock clock;
    SetClock(clock, 2009, 1, 1, 0, 0, 0);
    // Makes the next timer take the number 0xFFFF, which is also the value of
    // kTerminalClock_NoTimer, without starting thousands of timers first.
    plat::MultimediaTimerNumberFrom(kTerminalClock_NoTimer);
    const uint32_t id = StartTerminalClock(&clock);
    // Without this number the test would prove nothing, so it ends here if the timer got another
    // one.
    ASSERT_EQ(id, kTerminalClock_NoTimer);
    StopTerminalClock(&clock);
    // fTimerId reads 0xFFFF both before and after the stop and is no evidence, so the platform is
    // asked. The stop works because it goes by fTimer, where only 0 means none.
    EXPECT_FALSE(plat::MultimediaTimerKill(id)) << "the clock's timer still ran";
}

TEST(TerminalClock, AClockGoneStopsItsTimer)
{
    // Declared outside the inner block so that the number is still known when the clock itself is
    // gone.
    uint32_t id = 0;
    {
        CTerminalClock clock;
        SetClock(clock, 2009, 1, 1, 0, 0, 0);
        id = StartTerminalClock(&clock);
        ASSERT_NE(id, 0u);
    }
    // The block's end has run the destructor, which stops the clock; no explicit stop comes before
    // it.
    EXPECT_FALSE(plat::MultimediaTimerKill(id));
}

// For each colour mode the depth, the index and the header have to agree with one row of the
// table. An index of -1 means that the mode has none, and mode -1 gives the same answers as mode
// 5.
TEST(DisplayFormats, DepthIndexAndHeaderOfEachColourMode)
{
    struct Row {
        int32_t mode;
        int32_t depth;
        int32_t index;
        uint16_t bits;  // 0: no header
        uint32_t red, green, blue;
    };
    // Depths 1, 2 and 8 get no header. Mode 6 has depth 15 but a 16-bit header with the masks of
    // mode 4: 0xF800, 0x07E0 and 0x001F cover 5 + 6 + 5 = 16 bits.
    const Row rows[] = {
        {0, 1, -1, 0, 0, 0, 0},          {1, 2, 0, 0, 0, 0, 0},
        {3, 8, 2, 0, 0, 0, 0},           {4, 16, 3, 16, 0xF800, 0x07E0, 0x001F},
        {5, 32, -1, 32, 0xFF0000, 0xFF00, 0xFF}, {6, 15, -1, 16, 0xF800, 0x07E0, 0x001F},
        {-1, 32, -1, 32, 0xFF0000, 0xFF00, 0xFF},
    };
    for (const Row& r : rows) {
        // Adds the mode to the message of every check in this round, since the checks carry no
        // text of their own.
        SCOPED_TRACE(r.mode);
        EXPECT_EQ(ColorModeDepth(r.mode), r.depth);
        EXPECT_EQ(ColorModeIndex(r.mode), r.index);
        // A fresh record for each row, so a header built for the row before cannot pass for this
        // one's.
        TDisplayDepth display;
        DisplayDepth_Construct(&display);
        BuildDisplayHeader(&display, r.mode);
        EXPECT_EQ(display.fDepth, r.depth);
        if (r.bits == 0) {
            EXPECT_EQ(display.fHeader, nullptr);
            // Without a header there are no fields to compare, and the lines below would read
            // through a null pointer.
            continue;
        }
        // An assertion and not an expectation, because the checks after it read through the
        // pointer.
        ASSERT_NE(display.fHeader, nullptr);
        EXPECT_EQ(display.fHeader->fSize, 40u);
        EXPECT_EQ(display.fHeader->fPlanes, 1);
        EXPECT_EQ(display.fHeader->fCompression, 3u);
        // In the rows that have a header, only the bit count and the three masks change with the
        // mode; size, planes and compression stay the same.
        EXPECT_EQ(display.fHeader->fBitCount, r.bits);
        EXPECT_EQ(display.fHeader->fMasks[0], r.red);
        EXPECT_EQ(display.fHeader->fMasks[1], r.green);
        EXPECT_EQ(display.fHeader->fMasks[2], r.blue);
    }
    // Without off-screen drawing nothing is built.
    TDisplayDepth off;
    DisplayDepth_Construct(&off);
    // Set after the construction, which leaves the record ready to build headers, as the rows
    // above show. Mode 5 would get a 32-bit header there, so the null pointer below comes from
    // this switch alone.
    off.fDIBMode = 0;
    BuildDisplayHeader(&off, 5);
    EXPECT_EQ(off.fHeader, nullptr);
}

}  // namespace
