// The animation player's host services on a started kernel: the service
// table, terminal values, clock texts, error reports, device fonts, sound
// output, shared objects kept across runs, and the operator record.
#include "brek_flash_host_test_support.h"
#include "sound/melodyhost/tests/fake_melody_library.h"
#include "generation.h"
#include "package/tova/package/libfl3/flash_host.h"

#include <optional>
#include <tuple>

namespace {

// Checks the table by position, not by name, because the player finds each service at a fixed
// offset. FlashLiteHost_Slot turns such an offset into the address of a table entry, and the test
// compares that address or its content with what the host put there. A group or service moved by
// one place would hand the player a function with another signature.
TEST_F(FlashHostTest, TheServiceTableIsLaidOutAsThePlayerReadsIt)
{
    TFlashLiteHostServices* table = BREK2Glue_FlashHostServices();
    ASSERT_NE(table, nullptr) << "made at the operator start-up";
    EXPECT_EQ(table->fVersion, 1);
    EXPECT_EQ(table->fFirstGroup, 100);
    for (const TFlashHostGroup& g : kFlashHost_Groups) {
        SCOPED_TRACE(g.fSlotOffset);
        // Header offsets start at 8 and go up in steps of 4, so the index into fGroups is (offset
        // - 8) / 4. A header offset of 48 gives index 10, for example. The group pointer found
        // there must be the very address the slot lookup gives for the first slot of the group.
        EXPECT_EQ(table->fGroups[(g.fHeaderOffset - 8) / 4], FlashLiteHost_Slot(table, g.fSlotOffset));
    }
    // Header offsets 48 and 60 are indexes 10 and 13. These two groups have no slots at all, so
    // their pointers stay null.
    EXPECT_EQ(table->fGroups[(48 - 8) / 4], nullptr);
    EXPECT_EQ(table->fGroups[(60 - 8) / 4], nullptr);
    // Each service has a signature of its own, so its address is cast to the one common procedure
    // type for the comparison. The casts are good for comparing addresses alone; a call must first
    // cast back to the real signature, as the tests below do with their Load, ToWide and FromWide
    // types.
    const struct {
        int32_t offset;
        TFlashHostProc proc;
    } filled[] = {
        {100, reinterpret_cast<TFlashHostProc>(FlashLiteHost_FreeHeap)},
        {188, reinterpret_cast<TFlashHostProc>(FlashLiteHost_WriteSharedObject)},
        {252, reinterpret_cast<TFlashHostProc>(FlashLiteHost_CreateFont)},
        {224, reinterpret_cast<TFlashHostProc>(FlashLiteHost_LoadURLStreamBuffer)},
        {236, reinterpret_cast<TFlashHostProc>(FlashLiteHost_SetURLStreamBuffer)},
        {292, reinterpret_cast<TFlashHostProc>(FlashLiteHost_NotifyError)},
        {320, reinterpret_cast<TFlashHostProc>(FlashLiteHost_OpenSound)},
        {364, reinterpret_cast<TFlashHostProc>(FlashLiteHost_FormatDate)},
        {460, reinterpret_cast<TFlashHostProc>(FlashLiteHost_GetSignal)},
    };
    for (const auto& row : filled) {
        SCOPED_TRACE(row.offset);
        EXPECT_EQ(*FlashLiteHost_Slot(table, row.offset), row.proc);
    }
    // These offsets lie inside groups that exist, so the lookup returns a usable entry address and
    // the entry itself holds null. That differs from an offset outside the groups, for which the
    // lookup returns null; dereferencing its result, as here, would then crash.
    for (int32_t offset : {120, 124, 184, 344, 348, 424, 432, 452, 468, 472, 516, 520, 524, 536, 552}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(*FlashLiteHost_Slot(table, offset), nullptr);
    }
    // 560 lies beyond the slots, and 99 is one below the first group's offset of 100. For both the
    // lookup answers null instead of an address outside the table.
    EXPECT_EQ(FlashLiteHost_Slot(table, 560), nullptr);
    EXPECT_EQ(FlashLiteHost_Slot(table, 99), nullptr);
}

// The player's text conversions, through their slots: page code page to
// UTF-16 and back, handed to the player's receiver; nothing without every
// argument.
TEST_F(FlashHostTest, ThePlayersTextConversionsGoThroughTheTable)
{
    Movie movie(GetGlueBrowserRootPane());
    // The callbacks are plain function pointers, so their lambdas can capture nothing. The
    // receiver therefore derives from the player's structure and carries the result fields itself;
    // each callback casts the self pointer back to this type to reach them.
    struct Receiver : FLConversionReceiver {
        std::string fNarrow;
        std::u16string fWide;
    } receiver;
    receiver.fText = [](FLConversionReceiver* self, const char* text) -> int32_t {
        static_cast<Receiver*>(self)->fNarrow = text;
        return 1;
    };
    receiver.fWideText = [](FLConversionReceiver* self, const uint16_t* text) -> int32_t {
        // The text is read up to its zero unit, so this callback relies on the conversion handing
        // over terminated UTF-16. The cast changes the element type from uint16_t to char16_t,
        // both 16 bits wide.
        static_cast<Receiver*>(self)->fWide = reinterpret_cast<const char16_t*>(text);
        return 1;
    };
    using ToWide = int16_t (*)(FLPlayer*, const char*, FLConversionReceiver*);
    using FromWide = int16_t (*)(FLPlayer*, const uint16_t*, FLConversionReceiver*);
    const auto toWide = FlashLiteHost_SlotAs<ToWide>(BREK2Glue_FlashHostServices(), 528);
    const auto fromWide = FlashLiteHost_SlotAs<FromWide>(BREK2Glue_FlashHostServices(), 532);
    ASSERT_NE(toWide, nullptr);
    ASSERT_NE(fromWide, nullptr);
    // One single-byte and one double-byte character: "a" stays one unit and the pair 82 A0 becomes
    // the single unit U+3042, so three bytes come out as two units.
    EXPECT_EQ(toWide(movie.fPlayer, "a\x82\xa0", &receiver), 1);
    EXPECT_EQ(receiver.fWide, std::u16string(u"a\u3042"));
    const uint16_t wide[] = {0x3042, 'b', 0};
    EXPECT_EQ(fromWide(movie.fPlayer, wide, &receiver), 1);
    // The literal is split before "b" because b is a hexadecimal digit and would otherwise be
    // taken into the \xa0 escape.
    EXPECT_EQ(receiver.fNarrow, "\x82\xa0" "b");
    // The three calls leave out the player, the text and the receiver in turn. Each answers 0
    // instead of reading through the null pointer.
    EXPECT_EQ(toWide(nullptr, "a", &receiver), 0);
    EXPECT_EQ(toWide(movie.fPlayer, nullptr, &receiver), 0);
    EXPECT_EQ(fromWide(movie.fPlayer, wide, nullptr), 0);
}

// The player's buffers reach its stream through the table's slots.
TEST_F(FlashHostTest, APlayersBufferReachesItsStreamThroughTheTable)
{
    Movie movie(GetGlueBrowserRootPane());
    TFlashLiteStream& stream = movie.fInstance.fStreams[0];
    // The stream is filled in by hand: id 7, status 2 and the instance's present generation. The
    // id is what the calls below look it up by, so 7 finds this slot and 9 finds none.
    stream = TFlashLiteStream{tova_pix(1), 7, 2, movie.fInstance.fGeneration, nullptr, 0, 0, 0, 0};
    uint8_t bytes[8] = {};
    // The player's record describes eight bytes of room of which two are filled; the stream must
    // take over that count of 2.
    const FLStreamBuffer buffer{bytes, 8, 2, 0};
    using Load = int16_t (*)(FLPlayer*, uint16_t, const FLStreamBuffer*);
    const auto load = reinterpret_cast<Load>(*FlashLiteHost_Slot(BREK2Glue_FlashHostServices(), 224));
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load(movie.fPlayer, 7, &buffer), 1);
    // The stream points at its own receive record, not at the player's buffer structure, so
    // fBuffer is an address inside the stream itself. A stream copied elsewhere would still point
    // into the old one.
    EXPECT_EQ(stream.fBuffer, &stream.fReceive);
    EXPECT_EQ(stream.fReceive.fFilled, 2u);
    EXPECT_EQ(FlashLiteHost_LoadURLStreamBuffer(nullptr, 7, &buffer), 0);
    EXPECT_EQ(FlashLiteHost_SetURLStreamBuffer(movie.fPlayer, 9, 5, &buffer), 0) << "no stream of that id";
    EXPECT_EQ(FlashLiteHost_SetURLStreamBuffer(movie.fPlayer, 7, 5, &buffer), 1);
    EXPECT_EQ(stream.fExtraValue, 5u);
    // Without a buffer record the call fails even though stream 7 exists.
    EXPECT_EQ(FlashLiteHost_SetURLStreamBuffer(movie.fPlayer, 7, 5, nullptr), 0);
    // Locals go in reverse order, so the byte array is gone before the movie is torn down.
    // Emptying the slot here lets that teardown find no stream set up.
    stream = TFlashLiteStream{};
}

// The gate has two inputs, the terminal-information setting and whether the animation is inline.
// With the setting at 0 an inline animation still gets the battery value 3, while one that fills
// the pane gets -1. With the setting at 1 both the signal and the platform name are served to the
// pane-filling movie too.
TEST_F(FlashHostTest, TerminalValuesAreServedBehindTheirGate)
{
    Movie movie(GetGlueBrowserRootPane());
    Terminal().fBatteryCurrent = 3;
    Terminal().fSignalMax = 5;
    Terminal().fUseTerminalInfo = 0;
    movie.fInstance.fInline = 1;
    EXPECT_EQ(FlashLiteHost_GetBattery(movie.fPlayer), 3) << "an inline animation still reads them";
    movie.fInstance.fInline = 0;
    EXPECT_EQ(FlashLiteHost_GetBattery(movie.fPlayer), -1) << "a movie that fills the pane";
    char text[16];
    EXPECT_EQ(FlashLiteHost_GetPlatform(movie.fPlayer, text), -1);
    Terminal().fUseTerminalInfo = 1;
    int16_t value = 0;
    // The second argument chooses the value: 4 answers the signal maximum set above, 5. An unknown
    // choice such as 6 returns -1 even though the gate is open.
    EXPECT_EQ(FlashLiteHost_GetSignal(movie.fPlayer, 4, &value), 1);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(FlashLiteHost_GetSignal(movie.fPlayer, 6, &value), -1);
    EXPECT_EQ(FlashLiteHost_GetPlatform(movie.fPlayer, text), 1);
    EXPECT_STREQ(text, "NXSM08");
    // A missing player answers 0, which a caller can tell from the -1 of a refused request.
    EXPECT_EQ(FlashLiteHost_GetBattery(nullptr), 0);
}

// The BREK08-1st kernel names its own handset to a playing movie, and the
// newest its own again once that build's record is gone.
TEST_F(FlashHostTest, TheOlderKernelNamesItsHandsetToTheMovie)
{
    Movie movie(GetGlueBrowserRootPane());
    Terminal().fUseTerminalInfo = 1;
    char platform[16] = {};
    char device[16] = {};
    {
        const TKernelGeneration older = {.fVersionId = 170};
        TKernelGenerationStandIn standIn(older);
        EXPECT_EQ(FlashLiteHost_GetPlatformVersion(movie.fPlayer, platform), 1);
        EXPECT_EQ(FlashLiteHost_GetPlatform(movie.fPlayer, device), 1);
        EXPECT_STREQ(platform, "NXSM0606");
        EXPECT_STREQ(device, "NXSM06");
    }
    EXPECT_EQ(FlashLiteHost_GetPlatformVersion(movie.fPlayer, platform), 1);
    EXPECT_STREQ(platform, "NXSM0808");
}

// Each generation's kernel names its own handset model to the player.
TEST(FlashHostModelCode, EachGenerationNamesItsOwnModel)
{
    // The long form cannot be built by writing the last two digits twice: 172 gives 0808, but 165
    // gives 0605 and 164 gives 0604. An id that is not in the list, here 0, gets the newest names.
    const struct {
        int32_t id;
        const char *shortForm, *longForm;
    } rows[] = {{172, "NXSM08", "NXSM0808"}, {171, "NXSM07", "NXSM0707"}, {170, "NXSM06", "NXSM0606"},
                {165, "NXSM05", "NXSM0605"}, {164, "NXSM04", "NXSM0604"}, {0, "NXSM08", "NXSM0808"}};
    for (const auto& r : rows) {
        EXPECT_STREQ(FlashLiteHost_ModelCode(r.id, false), r.shortForm) << r.id;
        EXPECT_STREQ(FlashLiteHost_ModelCode(r.id, true), r.longForm) << r.id;
    }
}

// The power source is the mains for every power mode the host sets but 0.
TEST_F(FlashHostTest, ThePowerSourceIsTheMainsForAnyModeButZero)
{
    Movie movie(GetGlueBrowserRootPane());
    Terminal().fUseTerminalInfo = 1;
    // The mode is tested as a whole 32-bit number. 65536 has its low 16 bits all zero, so a
    // version that narrowed it to 16 bits would answer battery instead of mains; -1 shows that
    // negative modes count as nonzero too.
    for (const auto& [mode, mains] : {std::pair{0, 0}, {1, 1}, {2, 1}, {-1, 1}, {65536, 1}}) {
        Terminal().fPowerMode = mode;
        EXPECT_EQ(FlashLiteHost_GetPowerSource(movie.fPlayer), mains) << mode;
    }
    // With the gate closed the answer is -1 for a movie that is not inline, so 0 keeps the one
    // meaning of a power mode of 0. The terminal record is shared, which is why the setting is
    // opened again afterwards.
    Terminal().fPowerMode = 0;
    Terminal().fUseTerminalInfo = 0;
    movie.fInstance.fInline = 0;
    EXPECT_EQ(FlashLiteHost_GetPowerSource(movie.fPlayer), -1) << "behind the gate";
    Terminal().fUseTerminalInfo = 1;
}

// Times are milliseconds since 1970 in 64 bits, and the text goes to a receiver callback instead
// of a returned string. The expected texts hold the hour just as it was put into the number, so
// the formatter applies no time-zone shift of its own.
TEST_F(FlashHostTest, DatesAndTimesAreWrittenWithoutLeadingZeros)
{
    Movie movie(GetGlueBrowserRootPane());
    struct Receiver : FLTextReceiver {
        std::string text;
    } receiver;
    receiver.fProc = [](FLTextReceiver* self, const char* text) -> int16_t {
        static_cast<Receiver*>(self)->text = text;
        return 1;
    };
    // Day 14245 after 1 January 1970 is 1 January 2009: 39 years of 365 days are 14235, plus 10
    // leap days. The time part is (9 * 60 + 5) * 60 + 3 = 32703 seconds, which is 9:05:03.
    const int64_t newYear2009 = int64_t(14245) * 86400000 + ((9 * 60 + 5) * 60 + 3) * 1000;
    // Style 1024 writes a date in words and style 0 in figures. Style 7 is refused for dates, and
    // 1024, though good for a date, is refused for a time; both refusals answer 0 and leave the
    // receiver uncalled, so its text stays empty.
    const struct {
        int32_t style;
        bool time;
        const char* expected;
        int16_t answer;
    } rows[] = {{1024, false, "1 January 2009", 1}, {0, false, "2009/1/1", 1}, {0, true, "9:05:03", 1},
                {7, false, "", 0},                  {1024, true, "", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        // The receiver is shared by all rows. Without this a refused row would still show the text
        // of the row before.
        receiver.text.clear();
        const int16_t answer = row.time ? FlashLiteHost_FormatTime(movie.fPlayer, newYear2009, row.style, &receiver)
                                        : FlashLiteHost_FormatDate(movie.fPlayer, newYear2009, row.style, &receiver);
        EXPECT_EQ(answer, row.answer);
        EXPECT_EQ(receiver.text, row.expected);
    }
    // The limit is on the upper 32 bits of the time. 1 << 47 makes them 32768, one more than a
    // signed 16-bit number holds, and is refused; 32767 in the next line is the largest that
    // passes.
    EXPECT_EQ(FlashLiteHost_FormatDate(movie.fPlayer, int64_t(1) << 47, 0, &receiver), 0) << "past 16 high bits";
    EXPECT_EQ(FlashLiteHost_FormatDate(movie.fPlayer, (int64_t(32767) << 32), 0, &receiver), 1) << "the last high word";

    // The terminal's clock, once the host set it, is the movie's.
    Terminal().fTimeSetup = 1;
    int64_t now = 0;
    ASSERT_EQ(FlashLiteHost_GetCurrentTime(movie.fPlayer, &now), 1);
    // The terminal clock counts seconds and the player wants milliseconds, hence the factor of
    // 1000.
    EXPECT_EQ(now, int64_t(TerminalClock_Now()) * 1000);
    Terminal().fTimeSetup = 0;
    ASSERT_EQ(FlashLiteHost_GetCurrentTime(movie.fPlayer, &now), 1);
    // 1262304000 is 1 January 2010 in seconds, day 14610 after 1970. It serves as a floor that a
    // desktop clock has passed, since the exact time cannot be compared.
    EXPECT_GT(now, int64_t(1262304000) * 1000) << "the desktop's clock";
}

// An error has two effects at different times. The fatal mark and the stop take hold at once
// inside FlashLiteHost_NotifyError, while the message to the host waits in a queue that each call
// of the timer procedure shortens by one.
TEST_F(FlashHostTest, ErrorsReachTheHostOnePerTickInOrder)
{
    Movie movie(GetGlueBrowserRootPane());
    host.Clear();
    for (int16_t code : {1, 10, 5}) EXPECT_EQ(FlashLiteHost_NotifyError(movie.fPlayer, code), 1);
    EXPECT_EQ(movie.fHost.fFatal, 1) << "code 1 is fatal";
    EXPECT_EQ(movie.Record()->fErrorStop, 1);
    EXPECT_EQ(FlashLiteHost_PendingErrors(), 3);
    std::vector<std::string> heard;
    for (int tick = 0; tick < 3; ++tick) {
        FlashLiteHost_ErrorTimerProc();
        ASSERT_EQ(host.Of(28).size(), size_t(tick + 1));
        // The player's code is translated before the host hears it as a pair of arguments. Codes
        // 1, 10 and 5 come out as 0/0, 49/-1 and 11/1, so the order of the pairs also proves the
        // order of the queue.
        heard.push_back(host.Of(28).back().args[0] + "/" + host.Of(28).back().args[1]);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"0/0", "49/-1", "11/1"}));
    // A tick on an empty queue is harmless and tells the host nothing, so the count stays at 3.
    FlashLiteHost_ErrorTimerProc();
    EXPECT_EQ(host.Of(28).size(), 3u) << "nothing left to deliver";

    // However many come before the first tick, each is told in its turn.
    host.Clear();
    constexpr int32_t kMany = 100;
    // Codes 6 and 5 alternate, beginning with 6 at i = 0. The last, i = 99, is odd and therefore
    // code 5, which the host hears as 11; a queue that dropped or reordered its end would show
    // another number.
    for (int32_t i = 0; i < kMany; ++i)
        ASSERT_EQ(FlashLiteHost_NotifyError(movie.fPlayer, int16_t(i % 2 ? 5 : 6)), 1);
    EXPECT_EQ(FlashLiteHost_PendingErrors(), kMany);
    for (int32_t i = 0; i < kMany; ++i) FlashLiteHost_ErrorTimerProc();
    ASSERT_EQ(host.Of(28).size(), size_t(kMany));
    EXPECT_EQ(host.Of(28).back().args[0], "11") << "the last one told last";
    EXPECT_EQ(FlashLiteHost_PendingErrors(), 0);

    // A restore clears the stop, and the movie may play again.
    int32_t state = 0;
    // The player is taken down by hand in the order restoring expects: the state first, then the
    // destroy call, which still needs the pointer, and the pointer cleared last. Left in place,
    // the pointer would name a destroyed player when the restore runs.
    movie.fInstance.fPlayerState = TOVA_FLASHLITE_STATE_DESTROYED;
    movie.fInstance.fPlayer->fInterface->fDestroy(movie.fInstance.fPlayer);
    movie.fInstance.fPlayer = nullptr;
    (void)TFlashLitePlugin_BREK_Restore(&movie.fInstance, &state);
    EXPECT_EQ(movie.Record()->fErrorStop, 0);
    // Whatever player the restore left is released, and a new one is made in the movie's heap.
    // Until then movie.fPlayer still held the address of the player destroyed above.
    TFlashLitePlugin_ReleasePlayer(&movie.fInstance);
    movie.fPlayer = FL_CreatePlayer(movie.fHeap.data(), 1024, &movie.fInstance, nullptr, 0);
}

// Goes through the requests one after another on a single movie, so each part has to leave the
// shared state as the next expects it. The display mode above all must be back at 1 when the menu
// part ends.
TEST_F(FlashHostTest, MenuModeCommandsTextInputAndRefusedRequests)
{
    Movie movie(GetGlueBrowserRootPane());
    // Clock conversions by the time-zone offset.
    const int64_t local = 1000000;
    int64_t utc = 0, back = 0;
    EXPECT_EQ(FlashLiteHost_LocalToUTC(0, &local, &utc), 1);
    EXPECT_EQ(FlashLiteHost_UTCToLocal(0, &utc, &back), 1);
    // The zone offset is in minutes and the times in milliseconds, so one minute is 60000. With an
    // offset of 540 minutes the result would be 1000000 - 32400000 = -31400000; a negative time is
    // carried through and converts back to the same local value.
    EXPECT_EQ(utc, local - int64_t(tovaGetTZOffsetPeer()) * 60000);
    EXPECT_EQ(back, local);
    EXPECT_EQ(FlashLiteHost_LocalToUTC(0, &local, nullptr), 0);

    // Launch and Quit are the menu's only.
    const FLTextRecord app{"app", 1, 3};
    host.Clear();
    EXPECT_EQ(FlashLiteHost_Launch(movie.fPlayer, &app), -1);
    EXPECT_TRUE(host.Of(26).empty()) << "nothing logged outside the menu";
    // Display mode 3 is the handset's menu. The same launch that answered -1 and left no log line
    // a moment ago is now accepted and logged.
    Terminal().fFlashDispMode = 3;
    EXPECT_EQ(FlashLiteHost_Launch(movie.fPlayer, &app), 1);
    EXPECT_TRUE(host.Heard(26, "FlashMenu: Launch, app"));
    const char16_t wide[] = u"tool";
    const FLTextRecord wideApp{reinterpret_cast<const char*>(wide), 2, 8};
    EXPECT_EQ(FlashLiteHost_Launch(movie.fPlayer, &wideApp), 1);
    EXPECT_TRUE(host.Heard(26, "FlashMenu: Launch, tool")) << "UTF-16 text in the page code page";
    // Quit answers 0 in the menu, where Launch answers 1; outside the menu it gives -1 like
    // Launch.
    EXPECT_EQ(FlashLiteHost_Quit(movie.fPlayer), 0);
    EXPECT_TRUE(host.Heard(26, "FlashMenu: Quit"));
    // Still in menu mode here, so the refusal of the vibrator does not come from the display mode
    // being 1.
    EXPECT_EQ(FlashLiteHost_StartVibrate(movie.fPlayer, 10, 10, 1), -1);
    Terminal().fFlashDispMode = 1;
    EXPECT_EQ(FlashLiteHost_Quit(movie.fPlayer), -1);

    // A text request: the title first, an escape, then the text.
    const FLTextRecord text{"abc", 1, 3}, title{"Name", 1, 4}, none{"", 1, 0};
    EXPECT_EQ(FlashLiteHost_GetInputText(movie.fPlayer, &text, &title, 0, 0), 1);
    EXPECT_STREQ(KernelText_Get(&GetBrowserWnd()->fFlashInputText), "Name\x1b" "abc");
    // A maximum length of 0 from the player stands for no limit of its own and is replaced by
    // 30000.
    EXPECT_EQ(GetBrowserWnd()->fFlashInputMaxLength, 30000);
    // A title of length 0 leaves out the escape as well. Were the escape kept, the host would see
    // an empty title in front of "abc".
    EXPECT_EQ(FlashLiteHost_GetInputText(movie.fPlayer, &text, &none, 12, 0), 1);
    EXPECT_STREQ(KernelText_Get(&GetBrowserWnd()->fFlashInputText), "abc");
    // Lets whatever the two requests left waiting run now, so it does not fall into the checks
    // that follow.
    BrowserTest_RunUntilIdle();

    // A request whose source is of a refused kind goes nowhere.
    const FLSourceRecord refused{0, 18};
    // An origin names the event, its code and the record of its source. The URL below is complete
    // and its length of 23 is right, so the answer 0 for both kinds of request comes from the
    // source kind 18 that this origin points to.
    const FLOrigin fromKey{1, 16, &refused};
    FLGetURLRequest request{};
    request.fURL = "http://example.invalid/";
    request.fURLLength = 23;
    request.fOrigin = &fromKey;
    EXPECT_EQ(FlashLiteHost_GetURL(movie.fPlayer, &request), 0);
    FLStreamURL stream{};
    stream.fOrigin = &fromKey;
    EXPECT_EQ(FlashLiteHost_OpenURLStream(movie.fPlayer, &stream, 3), 0);

    // A relative file path is rooted for the call; the player's record keeps its own.
    const FLOrigin timeline{0, 0, nullptr};
    FLStreamURL file{};
    // The path has no leading slash, which is the case that needs rooting. The call's result is
    // not looked at; what counts is that the player's fPath still reads the same afterwards and
    // that its null fUser has been replaced by an empty string.
    file.fSchemeHost = "file://";
    file.fPath = "data/a.txt";
    file.fOrigin = &timeline;
    movie.fInstance.fNetworkMode = 0;
    (void)FlashLiteHost_OpenURLStream(movie.fPlayer, &file, 4);
    EXPECT_STREQ(file.fPath, "data/a.txt");
    EXPECT_STREQ(file.fUser, "") << "missing texts are given empty ones";
}

// In the handset's menu a movie's stream is the menu's file: the host's
// log gets the whole URL asked for, then the file without "device://".
TEST_F(FlashHostTest, InTheMenuAStreamsFileIsToldInTheHostsLog)
{
    Movie movie(GetGlueBrowserRootPane());
    Terminal().fFlashDispMode = 3;
    // The wording of the log depends on the browser's language, which is shared by the whole
    // process. It is fixed for the one call and put back, along with the display mode, before the
    // lines are compared.
    const int32_t language = GetBrowserGlue()->fLanguage;
    GetBrowserGlue()->fLanguage = 1;  // English
    const FLOrigin timeline{0, 0, nullptr};
    FLStreamURL url{};
    // Written in capitals so that the scheme has to be recognised whatever its case. The first log
    // line keeps the spelling the movie used, and the second has the scheme removed.
    url.fSchemeHost = "DEVICE://";
    url.fPath = "menu.txt";
    url.fOrigin = &timeline;
    host.Clear();
    (void)FlashLiteHost_OpenURLStream(movie.fPlayer, &url, 5);
    Terminal().fFlashDispMode = 1;
    GetBrowserGlue()->fLanguage = language;
    std::vector<std::string> lines;
    for (const HostCall& call : host.Of(26)) lines.push_back(call.args.back());
    EXPECT_EQ(lines, (std::vector<std::string>{"FlashMenu: loadVariables(\"DEVICE://menu.txt\")",
                                                "FlashMenu: Load file from menu.txt ."}));
    // The same request again in display mode 1, with the log emptied first so that the two menu
    // lines above cannot be counted.
    host.Clear();
    (void)FlashLiteHost_OpenURLStream(movie.fPlayer, &url, 6);
    EXPECT_TRUE(host.Of(26).empty()) << "outside the menu nothing is told";
}

// The request goes to the host's UTF-8 text input: a page-code-page title
// arrives readable, and a UTF-16 one whole, its terminator not in the text.
TEST_F(FlashHostTest, ATextRequestReachesTheHostInUTF8)
{
    Movie movie(GetGlueBrowserRootPane());
    const char16_t wideTitle[] = u"Name";
    const char16_t wideText[] = u"\u30c6x";
    // Record lengths are in bytes of the source, expected lengths in bytes of UTF-8, and the two
    // differ. The title in the first row is 4 bytes for two characters, which become 6; with the
    // escape and "abc" the whole is 10 bytes. The split literals keep "abc" out of the \x1b
    // escape.
    const struct {
        const char* fName;
        FLTextRecord fText, fTitle;
        std::string fExpected;
    } rows[] = {
        {"Shift_JIS title", {"abc", 1, 3}, {"\x83\x65\x83\x4c", 1, 4}, "\xe3\x83\x86\xe3\x82\xad\x1b" "abc"},
        {"Shift_JIS text", {"\x83\x65", 1, 2}, {"", 1, 0}, "\xe3\x83\x86"},
        {"UTF-16 both", {reinterpret_cast<const char*>(wideText), 2, 4},
         {reinterpret_cast<const char*>(wideTitle), 2, 8}, "Name\x1b\xe3\x83\x86x"},
        // The host reads as many bytes as it is told: every one of them is kept.
        {"a zero byte inside", {"ab\0cd", 1, 5}, {"", 1, 0}, std::string("ab\0cd", 5)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        ASSERT_EQ(FlashLiteHost_GetInputText(movie.fPlayer, &row.fText, &row.fTitle, 0, 0), 1);
        const CBrowserWnd* wnd = GetBrowserWnd();
        // Must hold before the text is read below, since that many bytes are taken from the buffer
        // without looking for a zero. The two lengths are kept in different places, and the host
        // goes by one of them.
        ASSERT_EQ(wnd->fFlashInputText.fLength, wnd->fFlashInputLength);
        // Built from pointer and length because the last row has a zero byte inside: read as a C
        // string it would end after "ab" and the lost bytes would go unnoticed.
        EXPECT_EQ(std::string(KernelText_Get(&wnd->fFlashInputText), size_t(wnd->fFlashInputText.fLength)),
                  row.fExpected);
        EXPECT_EQ(wnd->fFlashInputLength, int32_t(row.fExpected.size()));
    }
    const FLTextRecord text{"abc", 1, 3}, noText{nullptr, 1, 0};
    // A title can be missing in two ways, as no record at all or as a record without a text
    // pointer. Both must give the text without the escape in front.
    for (const FLTextRecord* title : {static_cast<const FLTextRecord*>(nullptr), &noText}) {
        ASSERT_EQ(FlashLiteHost_GetInputText(movie.fPlayer, &text, title, 0, 0), 1);
        EXPECT_STREQ(KernelText_Get(&GetBrowserWnd()->fFlashInputText), "abc") << "no title, the text alone";
    }
    BrowserTest_RunUntilIdle();
}

// The rows sit on both sides of each border. Pictograms are F8 9F to F8 FC, F9 40 to F9 7E and F9
// 80 to F9 FC; the gap at F9 7F is there because 7F is no second byte in Shift_JIS.
TEST(FlashHostPictograms, OnlyTheOperatorsCodesArePictograms)
{
    const struct {
        const char* piece;
        bool pictogram;
    } rows[] = {{"\xF8\x9E", false}, {"\xF8\x9F", true},  {"\xF8\xFC", true}, {"\xF8\xFD", false},
                {"\xF9\x40", true},  {"\xF9\x7E", true},  {"\xF9\x7F", false}, {"\xF9\x80", true},
                {"\xF9\xFC", true},  {"\xF9\x3F", false}, {"\xFA\x40", false}, {"ab", false}};
    for (const auto& row : rows) EXPECT_EQ(FlashLiteHost_IsPictogram(row.piece, 2), row.pictogram) << row.piece;
    // A first byte alone is not a pictogram, even though the second one follows it in memory: the
    // length given is what may be read.
    EXPECT_FALSE(FlashLiteHost_IsPictogram("\xF8\x9F", 1));
    char controls[] = "a\tb\nc\rd\x01\x1f";
    // The length leaves the terminator out; counted in, it would be blanked as a control character
    // and the string would lose its end. Tab, 01 and 1F become spaces, while line feed and
    // carriage return stay.
    FlashLiteHost_BlankControls(controls, int32_t(sizeof(controls) - 1));
    EXPECT_STREQ(controls, "a b\nc\rd  ");
    // The answer is the number of bytes of the first character, or 0 when no character starts
    // there. B1 is a single-byte katakana, 82 A0 a pair. 82 7F has a bad second byte, a lone 82
    // has none, and 80, A0 and FD can begin nothing.
    const struct {
        const char* text;
        int32_t length;
        int32_t bytes;
    } first[] = {{"a", 1, 1}, {"\xB1", 1, 1}, {"\x82\xA0", 2, 2}, {"\x82\x7F", 2, 0}, {"\x80", 1, 0},
                 {"\xA0", 1, 0}, {"\x82", 1, 0}, {"\xE0\x40", 2, 2}, {"\xFD\x40", 2, 0}};
    for (const auto& row : first) EXPECT_EQ(FlashLiteHost_FirstCharacter(row.text, row.length), row.bytes) << row.text;
}

// Mode 1 knows three sizes and rounds down to the nearest: 15 gives 12, 23 gives 16, 30 gives 24.
// Mode 0 keeps the asked size but holds it between the configured minimum and maximum, so 8
// becomes 10 and 50 becomes 40.
TEST_F(FlashHostTest, FontSizesFollowTheHandsetsFontMode)
{
    THostSettings& settings = GetBrowserGlue()->fSettings;
    // A full copy, because the reference above names the browser's live settings. It is written
    // back at the end so that other tests see the font mode and limits they started with.
    const THostSettings saved = settings;
    settings.fFlashFontMode = 1;
    for (const auto& [asked, given] : {std::pair{14, 12}, {15, 12}, {16, 16}, {20, 16}, {23, 16}, {24, 24}, {30, 24}})
        EXPECT_EQ(FlashLiteHost_MapFontSize(asked), given) << asked;
    settings.fFlashFontMode = 0;
    settings.fFlashFontMin = 10;
    settings.fFlashFontMax = 40;
    for (const auto& [asked, given] : {std::pair{8, 10}, {50, 40}, {20, 20}})
        EXPECT_EQ(FlashLiteHost_MapFontSize(asked), given) << asked;
    settings = saved;
}

// A 16-pixel device font made the movie's current one, and its metrics.
void MakeCurrentFont(Movie& movie, uintptr_t* font, int16_t* ascent, int16_t* descent)
{
    // The order matters here: the font is created, then made current, and the metrics are those of
    // the current font. A failed ASSERT leaves this helper but not its caller, so callers wrap it
    // in ASSERT_NO_FATAL_FAILURE. The font belongs to the caller, who has to delete it.
    const FLTextRecord face{"Anything", 1, 8};
    const FLFontRequest request{&face, 16};
    ASSERT_EQ(FlashLiteHost_CreateFont(movie.fPlayer, &request, font), 1);
    ASSERT_EQ(FlashLiteHost_SetFont(movie.fPlayer, *font), 1);
    int16_t space = 0;
    FlashLiteHost_GetFontMetrics(movie.fPlayer, 1, ascent, descent, &space);
    ASSERT_GT(*ascent, 0);
}

TEST_F(FlashHostTest, APictogramIsDrawnInItsOwnColour)
{
    // The pictogram font file is a setting of the whole process, so the old path is kept and put
    // back as the last step.
    const std::string was = plat::text::PictogramFontFile();
    plat::text::SetPictogramFontFile(std::string(NX_SOURCE_DIR) + "/skins/common/pictogram.bdf");
    Movie movie(GetGlueBrowserRootPane());
    uintptr_t font = 0;
    int16_t ascent = 0, descent = 0;
    ASSERT_NO_FATAL_FAILURE(MakeCurrentFont(movie, &font, &ascent, &descent));

    int32_t code = 0;
    uint32_t colour = 0;
    const char text[] = "a\xF8\x9F" "b";
    // Starts at the second byte, past the "a", and takes two bytes. The code is the pair joined,
    // F8 and 9F giving 0xF89F, and the colour returned is the one looked for among the pixels
    // below.
    ASSERT_TRUE(TBrowser_BREK_NextPictogram(text + 1, 2, &code, &colour));
    ASSERT_EQ(code, 0xF89F);
    constexpr int32_t kW = 64, kH = 24;
    // The picture starts white in 5-6-5, and the draw record's colour fields are zero, which is
    // black. Three kinds of pixel can then be told apart: paper, text and pictogram.
    std::vector<uint16_t> pixels(kW * kH, 0xFFFF);
    const FLTextRecord record{text, 1, 4};
    FLDrawRecord draw{};
    draw.fX = 2;
    draw.fBaseline = ascent + 2;
    draw.fClipRight = kW;
    draw.fClipBottom = kH;
    draw.fPictogramMode = 1;
    ASSERT_EQ(FlashLiteHost_DrawText(movie.fPlayer, 1, &record, &draw, pixels.data(), kW, kH), 1);
    int32_t inColour = 0, black = 0;
    for (const uint16_t p : pixels) {
        // The table colour has 8 bits a channel and the picture 5-6-5, so the colour is reduced
        // the same way before it is compared.
        inColour += p == plat::gfx::Rgb565FromRgb(colour);
        black += p == 0;
    }
    EXPECT_GT(inColour, 4) << "the pictogram in its table colour";
    EXPECT_GT(black, 4) << "the text around it in the record's colour";

    // A character measured and drawn as the player's 1-bit glyph.
    const FLTextRecord letter{"W", 1, 1};
    int16_t width = 0;
    EXPECT_EQ(FlashLiteHost_GetTextWidth(movie.fPlayer, 1, &letter, &width), 1);
    EXPECT_GT(width, 0);
    // The same text as UTF-16 is as wide: its terminator is no character.
    const char16_t wideLetter[] = u"W";
    const FLTextRecord wideRecord{reinterpret_cast<const char*>(wideLetter), 2, 2};
    int16_t wideWidth = 0;
    EXPECT_EQ(FlashLiteHost_GetTextWidth(movie.fPlayer, 1, &wideRecord, &wideWidth), 1);
    EXPECT_EQ(wideWidth, width);
    FLGlyphMetrics metrics{};
    ASSERT_EQ(FlashLiteHost_GetGlyphMetrics(movie.fPlayer, 1, &letter, &metrics), 1);
    EXPECT_EQ(metrics.fWidth, width);
    EXPECT_EQ(metrics.fHeight, ascent + descent);
    // One bit a pixel, with each row rounded up to whole bytes: a glyph 13 pixels wide takes (13 +
    // 7) / 8 = 2 bytes a row.
    EXPECT_EQ(metrics.fRowBytes, (width + 7) / 8);
    EXPECT_EQ(metrics.fAscent, ascent);
    // Sized from the metrics just read, so those must be asked for first. The bitmap record
    // carries the size in bytes, which tells the service how much room it has.
    std::vector<uint8_t> glyph(size_t(metrics.fRowBytes) * size_t(metrics.fHeight), 0);
    FLGlyphBitmap bitmap{glyph.data(), uint16_t(glyph.size())};
    ASSERT_EQ(FlashLiteHost_GetGlyphBitmap(movie.fPlayer, 1, &letter, &bitmap), 1);
    int32_t set = 0;
    // Counts the one bits over all rows. More than 4 shows that something was drawn, and fewer
    // than all the bits shows that the glyph did not come out as a solid block.
    for (const uint8_t b : glyph) set += __builtin_popcount(b);
    EXPECT_GT(set, 4) << "the glyph's pixels";
    EXPECT_LT(set, int32_t(glyph.size()) * 8) << "on white";

    // Text the glyph services cannot start, and text that is not 8-bit.
    for (const char* bad : {"\x80x", "\xA0x"}) {
        const FLTextRecord r{bad, 1, 2};
        EXPECT_EQ(FlashLiteHost_GetGlyphMetrics(movie.fPlayer, 1, &r, &metrics), 0);
    }
    const char16_t wide[] = u"ab";
    const FLTextRecord utf16{reinterpret_cast<const char*>(wide), 2, 4};
    EXPECT_EQ(FlashLiteHost_DrawText(movie.fPlayer, 1, &utf16, &draw, pixels.data(), kW, kH), 0);
    EXPECT_EQ(FlashLiteHost_DeleteFont(movie.fPlayer, font), 1);
    // Deleting the current font also clears it from the player's host record, so no deleted font
    // remains selected.
    EXPECT_EQ(movie.fHost.fFont, 0);
    plat::text::SetPictogramFontFile(was);
}

// Text the player draws into the movie's own frame buffer goes in as that
// buffer is laid out: 32-bit colours, or 5-6-5 words of the buffer's size
// while the window already has another.
TEST_F(FlashHostTest, TextIsDrawnIntoTheFrameBufferAsItIsLaidOut)
{
    Movie movie(GetGlueBrowserRootPane());
    uintptr_t font = 0;
    int16_t ascent = 0, descent = 0;
    ASSERT_NO_FATAL_FAILURE(MakeCurrentFont(movie, &font, &ascent, &descent));
    constexpr int32_t kW = 40, kH = 24, kGuard = 4096;
    // Paper and ink are given as the stored pixel values of each layout, so they can be compared
    // without conversion. In the third row the picture's declared type is 32-bit while the pixels
    // are 16-bit: the pointer the player passes decides the layout, not the type recorded in
    // fPicture.
    const struct {
        const char* fName;
        int32_t fType, fBytes;
        uint32_t fPaper, fInk;
        int32_t fWindowW, fWindowH;
        bool fPlayersOwn;
    } rows[] = {
        {"32-bit colours", TOVA_WWWPIXMAP_ARGB32, 4, 0x00FFFFFF, 0x00000000, kW, kH, false},
        {"5-6-5 in a larger window", TOVA_WWWPIXMAP_RGB16, 2, 0xFFFF, 0x0000, kW * 3, kH * 3, false},
        {"the player's own 5-6-5 pixels", TOVA_WWWPIXMAP_ARGB32, 2, 0xFFFF, 0x0000, kW, kH, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        // The buffer with a guard behind it that nothing may reach.
        std::vector<uint8_t> bytes(size_t(kW * kH * row.fBytes + kGuard), 0xA5);
        for (int32_t i = 0; i < kW * kH; ++i) std::memcpy(&bytes[size_t(i * row.fBytes)], &row.fPaper, size_t(row.fBytes));
        TFlashLitePlugin& instance = movie.fInstance;
        instance.fPicture = TWWWPixelMap{};
        instance.fPicture.fPixelMapType = row.fType;
        instance.fPicture.fWidth = kW;
        instance.fPicture.fHeight = kH;
        instance.fPicture.fRowBytes = kW * row.fBytes;
        instance.fPicture.fPixels = reinterpret_cast<uintptr_t>(bytes.data());
        instance.fHasPicture = 1;
        instance.fIcon = -1;
        instance.fHasWindow = 1;
        // In the second row the window is 120 by 72 while the buffer is 40 by 24. Drawing with the
        // window's row length would put the letters in the wrong rows or run past the buffer's
        // 1920 bytes into the guard.
        instance.fWindow.fWidth = row.fWindowW;
        instance.fWindow.fHeight = row.fWindowH;
        const FLTextRecord text{"WW", 1, 2};
        FLDrawRecord draw{};
        draw.fX = 2;
        draw.fBaseline = kH - 2;  // the letters down to the last rows
        draw.fClipRight = kW;
        draw.fClipBottom = kH;
        uint16_t* own = row.fPlayersOwn ? reinterpret_cast<uint16_t*>(bytes.data()) : nullptr;
        // With no pixels of the player's own, pointer and size are passed as zero and the text has
        // to find its way into fPicture.
        EXPECT_EQ(FlashLiteHost_DrawText(movie.fPlayer, 1, &text, &draw, own, own ? kW : 0, own ? kH : 0), 1);
        int32_t ink = 0, other = 0;
        for (int32_t i = 0; i < kW * kH; ++i) {
            // Cleared for every pixel because a 16-bit layout fills just two of its four bytes;
            // old upper bytes would spoil the comparison with paper and ink.
            uint32_t p = 0;
            std::memcpy(&p, &bytes[size_t(i * row.fBytes)], size_t(row.fBytes));
            ink += p == row.fInk;
            other += p != row.fInk && p != row.fPaper;
        }
        EXPECT_GT(ink, 4) << "the letters in the record's colour";
        EXPECT_EQ(other, 0) << "every pixel is paper or ink";
        EXPECT_TRUE(std::all_of(bytes.end() - kGuard, bytes.end(), [](uint8_t b) { return b == 0xA5; }))
            << "nothing written past the buffer";
        // The picture points into the vector of this round, which is freed at the closing brace.
        // The instance must have let go of it by then.
        instance.fPicture = TWWWPixelMap{};
        instance.fHasPicture = 0;
    }
    EXPECT_EQ(FlashLiteHost_DeleteFont(movie.fPlayer, font), 1);
}

// The BREK08-1st handsets draw the player's text only into the movie's own
// frame buffer, clipped to the record's rectangle also with pictogram
// colours, and take UTF-16 text as well; the newest draw into the buffer the
// player gives, let a line with pictograms run past the rectangle and refuse
// UTF-16.
TEST_F(FlashHostTest, TheOlderKernelClipsThePlayersTextToItsFrame)
{
    const std::string was = plat::text::PictogramFontFile();
    plat::text::SetPictogramFontFile(std::string(NX_SOURCE_DIR) + "/skins/common/pictogram.bdf");
    Movie movie(GetGlueBrowserRootPane());
    uintptr_t font = 0;
    int16_t ascent = 0, descent = 0;
    ASSERT_NO_FATAL_FAILURE(MakeCurrentFont(movie, &font, &ascent, &descent));
    constexpr int32_t kW = 64, kH = 24, kClipRight = 20;
    int32_t code = 0;
    uint32_t rgb = 0;
    const char text[] = "a\xF8\x9F" "WWWW";
    ASSERT_TRUE(TBrowser_BREK_NextPictogram(text + 1, 2, &code, &rgb));
    const uint16_t pictogram = plat::gfx::Rgb565FromRgb(rgb);
    const char16_t wide[] = u"WWWW";
    // Seven bytes: "a", the two bytes of the pictogram and four W. Their width goes past the clip
    // at column 20, which is what makes the clipped and the unclipped kernel differ.
    const FLTextRecord shiftJis{text, 1, 7};
    // Ten bytes are five units, the four letters and the terminator. The service has to stop at
    // the terminator instead of drawing it.
    const FLTextRecord utf16{reinterpret_cast<const char*>(wide), 2, 10};
    const TKernelGeneration older = {.fVersionId = 170, .fFlashTextClipped = true};
    struct Row {
        const char* what;
        bool older;
        const FLTextRecord* text;
        int16_t answer;
        bool frameInked, playersInked, pastClip, pictogramSeen;
    };
    // Both buffers are offered in every row, so the one that gets ink shows which the kernel
    // chose. The newest kernel marks the player's buffer and goes past the clip; the older marks
    // the frame and stays inside. The refused UTF-16 row must leave both white.
    const Row rows[] = {
        {"newest, pictograms", false, &shiftJis, 1, false, true, true, true},
        {"newest, UTF-16", false, &utf16, 0, false, false, false, false},
        {"older, pictograms", true, &shiftJis, 1, true, false, false, true},
        {"older, UTF-16", true, &utf16, 1, true, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::optional<TKernelGenerationStandIn> standIn;
        if (row.older) standIn.emplace(older);
        std::vector<uint16_t> frame(kW * kH, 0xFFFF), players(kW * kH, 0xFFFF);
        TFlashLitePlugin& instance = movie.fInstance;
        instance.fPicture = TWWWPixelMap{};
        instance.fPicture.fPixelMapType = TOVA_WWWPIXMAP_RGB16;
        instance.fPicture.fWidth = kW;
        instance.fPicture.fHeight = kH;
        instance.fPicture.fRowBytes = kW * 2;
        instance.fPicture.fPixels = reinterpret_cast<uintptr_t>(frame.data());
        instance.fHasPicture = 1;
        instance.fIcon = -1;
        instance.fHasWindow = 1;
        instance.fWindow.fWidth = kW;
        instance.fWindow.fHeight = kH;
        FLDrawRecord draw{};
        draw.fX = 0;
        draw.fBaseline = ascent + 2;
        draw.fClipRight = kClipRight;
        draw.fClipBottom = kH;
        draw.fPictogramMode = 1;
        EXPECT_EQ(FlashLiteHost_DrawText(movie.fPlayer, 1, row.text, &draw, players.data(), kW, kH), row.answer);
        // Looks for any pixel that is not white from the given column rightwards. From 0 it tells
        // whether a buffer was touched at all, and from kClipRight whether anything passed the
        // clip.
        const auto inked = [&](const std::vector<uint16_t>& p, int32_t from) {
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = from; x < kW; ++x)
                    if (p[size_t(y * kW + x)] != 0xFFFF) return true;
            return false;
        };
        EXPECT_EQ(inked(frame, 0), row.frameInked);
        EXPECT_EQ(inked(players, 0), row.playersInked);
        const std::vector<uint16_t>& drawn = row.older ? frame : players;
        EXPECT_EQ(inked(drawn, kClipRight), row.pastClip) << "ink right of the rectangle";
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), pictogram) > 4, row.pictogramSeen);
        instance.fPicture = TWWWPixelMap{};
        instance.fHasPicture = 0;
    }

    // Text in a colour of its own, right across the frame: the same pixels
    // from its Shift_JIS and its UTF-16 form.
    TKernelGenerationStandIn standIn(older);
    // Draws one record into a fresh white frame and returns the pixels. The player's buffer is
    // null here, so the frame is the one place the text can go, and the instance forgets it before
    // the vector is handed back.
    const auto drawRight = [&](const FLTextRecord& record) {
        std::vector<uint16_t> frame(kW * kH, 0xFFFF);
        TFlashLitePlugin& instance = movie.fInstance;
        instance.fPicture = TWWWPixelMap{};
        instance.fPicture.fPixelMapType = TOVA_WWWPIXMAP_RGB16;
        instance.fPicture.fWidth = kW;
        instance.fPicture.fHeight = kH;
        instance.fPicture.fRowBytes = kW * 2;
        instance.fPicture.fPixels = reinterpret_cast<uintptr_t>(frame.data());
        instance.fHasPicture = 1;
        FLDrawRecord draw{};
        // Column 36 of 64, right of the middle, with the clip at the full width. A kernel that
        // mixed up the text's position with the clip's would leave nothing to find here.
        draw.fX = kW / 2 + 4;
        draw.fBaseline = ascent + 2;
        draw.fClipRight = kW;
        draw.fClipBottom = kH;
        draw.fRed = 0x20;
        draw.fGreen = 0x80;
        draw.fBlue = 0xC0;
        EXPECT_EQ(FlashLiteHost_DrawText(movie.fPlayer, 1, &record, &draw, nullptr, 0, 0), 1);
        instance.fPicture = TWWWPixelMap{};
        instance.fHasPicture = 0;
        return frame;
    };
    const char narrow[] = "WiW";
    const char16_t wideText[] = u"WiW";
    const std::vector<uint16_t> fromShiftJis = drawRight(FLTextRecord{narrow, 1, 3});
    EXPECT_EQ(drawRight(FLTextRecord{reinterpret_cast<const char*>(wideText), 2, 8}), fromShiftJis);
    // Two blank frames would be equal as well, so the record's colour must really be there.
    // 0x2080C0 is the red, green and blue set in the draw record, put together.
    EXPECT_GT(std::count(fromShiftJis.begin(), fromShiftJis.end(), plat::gfx::Rgb565FromRgb(0x2080C0)), 4)
        << "the record's colour right of the middle";
    EXPECT_EQ(FlashLiteHost_DeleteFont(movie.fPlayer, font), 1);
    plat::text::SetPictogramFontFile(was);
}

// The output is one device shared by all movies, owned by the player that opened it. Its buffers
// are used in turn, position 0 to 15, and the position is visible through
// FlashLiteHost_SoundRingPosition.
TEST_F(FlashHostTest, TheSoundOutputHasOneOwnerAndARingOfSixteen)
{
    Movie first(GetGlueBrowserRootPane());
    Movie second(GetGlueBrowserRootPane());
    ASSERT_EQ(FlashLiteHost_OpenSound(first.fPlayer), 1);
    EXPECT_EQ(FlashLiteHost_OpenSound(second.fPlayer), 0) << "one owner at a time";
    // Format 7 has no rate, 0, but still a buffer size. The other sizes do not simply follow the
    // rate: 8000 uses the 2048 bytes of 5512, and 16000 the 4096 of 11025.
    const struct {
        int32_t index, rate, bytes;
    } formats[] = {{1, 5512, 2048}, {2, 11025, 4096}, {3, 22050, 8192}, {4, 44100, 16384},
                   {5, 8000, 2048}, {6, 16000, 4096}, {7, 0, 16384}};
    for (const auto& f : formats) {
        EXPECT_EQ(FlashLiteHost_SoundRate(f.index), f.rate) << f.index;
        EXPECT_EQ(FlashLiteHost_SoundBufferBytes(f.index, 4), f.bytes) << f.index;
    }
    std::vector<uint8_t> pcm(8192, 0);
    for (int32_t i = 0; i < 16; ++i) {
        // Checked before each write, so the position moves by exactly one a write: 0 before the
        // first, 15 before the sixteenth and, after it, 0 again.
        ASSERT_EQ(FlashLiteHost_SoundRingPosition(), i);
        // A buffer the device has not played yet cannot be written again.
        ASSERT_EQ(FlashLiteHost_WriteSound(first.fPlayer, pcm.data()), 1);
    }
    EXPECT_EQ(FlashLiteHost_SoundRingPosition(), 0) << "the seventeenth write uses buffer 0 again";
    EXPECT_EQ(FlashLiteHost_WriteSound(second.fPlayer, pcm.data()), 0) << "not the owner";
    // Closing from a player that owns nothing counts as success, so the answer alone does not show
    // whether anything was closed. The two checks after it do: the output is still taken and the
    // ring has not moved.
    EXPECT_EQ(FlashLiteHost_CloseSound(second.fPlayer), 1) << "nothing of its own to close";
    EXPECT_EQ(FlashLiteHost_OpenSound(second.fPlayer), 0) << "the first still owns the output";
    EXPECT_EQ(FlashLiteHost_SoundRingPosition(), 0) << "and its ring is as it was";
    EXPECT_EQ(FlashLiteHost_CloseSound(first.fPlayer), 1);
    EXPECT_EQ(FlashLiteHost_OpenSound(second.fPlayer), 1) << "free once the first closed";
    EXPECT_EQ(FlashLiteHost_CloseSound(second.fPlayer), 1);

    // A device that cannot play the output's format: the user is told once per open, nothing opens.
    const struct {
        // The variable is read as a hexadecimal word of the formats a device can play. 80 opens
        // the output and 7f, all the bits below it, does not, so one bit decides. Text that is no
        // such number, like "zz", has no effect and the output opens.
        const char* fName;
        const char* fFormats;
        bool fOpens;
    } devices[] = {{"mono only", "40", false},     {"stereo", "80", true},         {"nothing", "0", false},
                   {"all but stereo", "7f", false}, {"not a capability word", "zz", true}};
    for (const auto& d : devices) {
        SCOPED_TRACE(d.fName);
        setenv("NEXASIM_AUDIO_FORMATS", d.fFormats, 1);
        host.Clear();
        EXPECT_EQ(FlashLiteHost_OpenSound(second.fPlayer), d.fOpens ? 1 : 0);
        // Taken away before the ASSERT that follows, because a failure there leaves the test at
        // once and the setting would reach later tests.
        unsetenv("NEXASIM_AUDIO_FORMATS");
        ASSERT_EQ(host.Of(0).size(), d.fOpens ? 0u : 1u);
        if (!d.fOpens) {
            EXPECT_EQ(host.Of(0)[0].args[0], "can't set proper wave format");
            EXPECT_EQ(host.Of(0)[0].args[1], "FlashLite");
        }
        (void)FlashLiteHost_CloseSound(second.fPlayer);
    }

    // Without the decompressor library.
    EXPECT_EQ(FlashLiteHost_CreateSoundDecompressor(first.fPlayer, 1, 2), 0u);
    EXPECT_EQ(FlashLiteHost_DecompressSound(first.fPlayer, 1, 1, 1), -1);
    EXPECT_EQ(FlashLiteHost_SetupSoundDecompressor(first.fPlayer, 1, 1), 0);

    // In menu mode a melody is not played; the player hears status 2.
    Terminal().fFlashDispMode = 3;
    // The answer is 1 although nothing is played; the movie learns of it through its device sound
    // status.
    EXPECT_EQ(FlashLiteHost_PlayMelody(first.fPlayer, "melo", 4, 1), 1);
    EXPECT_EQ(first.State().fDeviceSoundStatus, 2);
    Terminal().fFlashDispMode = 1;
}

// A player that goes without closing its sound takes its output and its
// melody with it; another movie's sound plays on, and may then be opened.
TEST_F(FlashHostTest, APlayerThatGoesLeavesTheSoundToTheOthers)
{
    // The fake library counts its calls in this global, so it is reset first; otherwise the stops
    // of an earlier test would be counted here. The fake is unloaded at the end, before the local
    // table of its functions goes out of scope.
    gFake = FakeSound{};
    SoundLibraryQto5API api = FakeApi();
    ASSERT_TRUE(SoundLib_UseEntry(&api));
    Movie first(GetGlueBrowserRootPane());
    Movie second(GetGlueBrowserRootPane());
    first.fInstance.fClass = second.fInstance.fClass = FlashHost_AnimationClass();
    const char melody[8] = {'m', 'e', 'l', 'o', 0, 0, 0, 1};

    // The second goes first, owning nothing: the first's sound is untouched.
    ASSERT_EQ(FlashLiteHost_OpenSound(first.fPlayer), 1);
    ASSERT_EQ(FlashLiteHost_PlayMelody(first.fPlayer, melody, int32_t(sizeof(melody)), 1), 1);
    TFlashLitePlugin_ReleasePlayer(&second.fInstance);
    // A released player leaves both pointers stale, the test's and the instance's, so both are set
    // to the new one. The movie can then be used and torn down like any other.
    second.fPlayer = second.fInstance.fPlayer = FL_CreatePlayer(second.fHeap.data(), 1024, &second.fInstance, nullptr, 0);
    // Letting the second player go must compare owners, not just stop the sound: the first still
    // owns its melody, the fake has counted no stop, and the output still takes a write.
    EXPECT_EQ(FlashLiteHost_IsMelodyOwner(&first.fInstance), 1);
    EXPECT_EQ(gFake.stops, 0);
    std::vector<uint8_t> pcm(8192, 0);
    EXPECT_EQ(FlashLiteHost_WriteSound(first.fPlayer, pcm.data()), 1) << "its output still open";

    TFlashLitePlugin_ReleasePlayer(&first.fInstance);
    // Ownership is recorded by instance. Left behind, it would name a movie without a player, and
    // the output would stay closed to the others.
    EXPECT_EQ(FlashLiteHost_IsMelodyOwner(&first.fInstance), 0) << "no owner left behind";
    EXPECT_EQ(gFake.stops, 1) << "its melody ends with it";
    EXPECT_EQ(FlashLiteHost_OpenSound(second.fPlayer), 1) << "the output is free";
    EXPECT_EQ(FlashLiteHost_CloseSound(second.fPlayer), 1);

    first.fPlayer = first.fInstance.fPlayer = FL_CreatePlayer(first.fHeap.data(), 1024, &first.fInstance, nullptr, 0);
    // The class was set for the release calls above; it is cleared again before the two movies are
    // torn down.
    first.fInstance.fClass = second.fInstance.fClass = nullptr;
    SoundLib_Unload();
}

// While the host asks for a movie's text its melody is paused, and it plays
// on once the text has come; a melody that had ended stays ended.
TEST_F(FlashHostTest, TheHostsTextInputPausesTheMelodyUntilTheTextComes)
{
    gFake = FakeSound{};
    SoundLibraryQto5API api = FakeApi();
    ASSERT_TRUE(SoundLib_UseEntry(&api));
    Movie movie(GetGlueBrowserRootPane());
    TFlashLitePlugin* instances[] = {&movie.fInstance};
    // A table of one, holding this movie, stands in for the browser's list of running animations,
    // through which the text request finds the movies to pause. It is a local, so the browser's
    // pointer is set back to null before the test ends.
    TFlashInstanceTable table{1, instances};
    GetBrowserGlue()->fFlashInstances = &table;
    const char melody[8] = {'m', 'e', 'l', 'o', 0, 0, 0, 1};
    ASSERT_EQ(FlashLiteHost_PlayMelody(movie.fPlayer, melody, int32_t(sizeof(melody)), 1), 1);
    // The counts run on from row to row. The first play and the resume after the text make 2 plays
    // and the pause 1 stop; in the second row the melody has ended, so both numbers must stay as
    // they were. The rows therefore work in this order alone.
    const struct {
        const char* fName;
        bool fEnded;
        int32_t fStops, fPlays;
    } rows[] = {
        {"a playing melody", false, 1, 2},
        {"a melody that had ended", true, 1, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        // State 2 is how the fake says that its melody has ended. It is set before the request,
        // since the decision whether to pause falls while the request is handled.
        if (row.fEnded) gFake.state = 2;
        CBrowserWnd_RequestFlashInput("abc", 3, 10, 0);
        // The request takes effect in the message loop, not in the call, so the stop can be
        // counted after the loop has run.
        BrowserTest_RunUntilIdle();
        EXPECT_EQ(gFake.stops, row.fStops);
        EXPECT_EQ(EndFlashInputTextUTF8("x", 1), 0);
        EXPECT_EQ(gFake.plays, row.fPlays);
    }
    GetBrowserGlue()->fFlashInstances = nullptr;
    FlashLiteHost_StopMelody(movie.fPlayer);
    SoundLib_Unload();
}

// With the decompressor library each decompressor keeps it loaded: ending
// one leaves the others working, and only the last lets the library go.
TEST_F(FlashHostTest, EveryDecompressorKeepsTheLibraryUntilItEnds)
{
    Movie movie(GetGlueBrowserRootPane());
    const fs::path was = fs::current_path();
    // The library is looked for from the current folder, so this is moved for the time of the two
    // calls. It goes back before the ASSERTs, where a failure would otherwise leave the process in
    // the wrong place.
    fs::current_path(SNDDEC_DIR);
    const uintptr_t first = FlashLiteHost_CreateSoundDecompressor(movie.fPlayer, 3, 4);
    const uintptr_t second = FlashLiteHost_CreateSoundDecompressor(movie.fPlayer, 10, 1);
    fs::current_path(was);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    // The answers 7 and 11 are the sums of what each decompressor was created with, 3 + 4 and 10 +
    // 1. They show that a handle leads to its own decompressor and not to the other's.
    EXPECT_EQ(FlashLiteHost_DecompressSound(movie.fPlayer, first, 1, 1), 7) << "the library's answer, unchanged";
    EXPECT_EQ(FlashLiteHost_SetupSoundDecompressor(movie.fPlayer, second, 1), 1);
    EXPECT_EQ(FlashLiteHost_DestroySoundDecompressor(movie.fPlayer, first), 1);
    EXPECT_EQ(FlashLiteHost_DecompressSound(movie.fPlayer, second, 1, 1), 11) << "the other one still decompresses";
    EXPECT_EQ(FlashLiteHost_DestroySoundDecompressor(movie.fPlayer, second), 1);
    // The same -1 as when no library could be loaded: a handle that has ended must not be called
    // into a library that is gone.
    EXPECT_EQ(FlashLiteHost_DecompressSound(movie.fPlayer, second, 1, 1), -1) << "the library gone with the last";
}

// The files of the store's folder.
std::vector<fs::path> Files(const fs::path& folder)
{
    std::vector<fs::path> out;
    // With an error code the iterator does not throw for a folder that is missing, and the list
    // comes back empty. The order of the entries is not defined, so callers may not assume which
    // record files[0] is.
    std::error_code error;
    for (const auto& e : fs::directory_iterator(folder, error)) out.push_back(e.path());
    return out;
}

// Results come back twice, as the answer of the call and as the last report in the player's state,
// whose kind tells a finished write from a failed one. The allowance is the record's fMaxStorage
// in units of 1024 bytes.
TEST_F(FlashHostTest, AMovieStoresWithinItsAllowance)
{
    Movie movie(GetGlueBrowserRootPane());
    std::vector<uint8_t> data(1000, 7);
    EXPECT_EQ(FlashLiteHost_WriteSharedObject(movie.fPlayer, "k/", "a", data.data(), 1000, 1), 0)
        << "no allowance without maxstorage";
    EXPECT_EQ(movie.State().fLastReportKind, kFlashReport_WriteFailed);
    // A refused write leaves a notice waiting, and the timer procedure takes it away. Until that
    // runs the store still counts as reported full.
    EXPECT_TRUE(FlashLiteHost_StoreFullPending());
    FlashLiteHost_SharedObjectFullTimer();
    EXPECT_FALSE(FlashLiteHost_StoreFullPending());

    movie.Record()->fMaxStorage = 1;
    EXPECT_EQ(FlashLiteHost_WriteSharedObject(movie.fPlayer, "k/", "a", data.data(), 1000, 2), 1);
    EXPECT_EQ(movie.State().fLastReportKind, kFlashReport_WriteDone);
    // The stored bytes and the new ones are added even though the write would replace the old
    // record, so an object of more than half the allowance cannot be rewritten in place.
    EXPECT_EQ(FlashLiteHost_WriteSharedObject(movie.fPlayer, "k/", "a", data.data(), 1000, 3), 0)
        << "1000 + 1000 > 1024";
    EXPECT_EQ(FlashLiteHost_WriteSharedObject(movie.fPlayer, "k/", "b", data.data(), 1000, 4), 1)
        << "another name counts apart";
    int32_t free = 0;
    EXPECT_EQ(FlashLiteHost_SharedObjectSpace(movie.fPlayer, "k/", &free), 1);
    // The space left is counted over all names under the key, unlike the check at writing, and
    // comes out as 1024 - 2000 = -976. Callers must be ready for a negative number.
    EXPECT_EQ(free, 1024 - 2000);

    // A read past the stored size clears the rest; a name never written fails.
    std::vector<uint8_t> buffer(1200, 0xEE);
    // The buffer begins as EE so that cleared bytes can be told from untouched ones. The report
    // gives the stored size of 1000, not the 1200 asked for.
    EXPECT_EQ(FlashLiteHost_ReadSharedObject(movie.fPlayer, "k/", "a", buffer.data(), 1200, 5), 1);
    EXPECT_EQ(movie.State().fLastReportSize, 1000u);
    EXPECT_EQ(buffer[999], 7);
    EXPECT_EQ(buffer[1000], 0);
    EXPECT_EQ(FlashLiteHost_ReadSharedObject(movie.fPlayer, "k/", "never", buffer.data(), 10, 6), 0);
    EXPECT_EQ(movie.State().fLastReportKind, kFlashReport_ReadFailed);
    // Asking for the size of an unknown name succeeds with 0, where reading it fails.
    EXPECT_EQ(FlashLiteHost_SharedObjectSize(movie.fPlayer, "k/", "never", 7), 1);
    EXPECT_EQ(movie.State().fLastReportSize, 0u);
}

TEST_F(FlashHostTest, SharedObjectsOutliveARestartAndACorruptOneIsRefusedAlone)
{
    {
        Movie movie(GetGlueBrowserRootPane());
        movie.Record()->fMaxStorage = 10;
        // A page's movies keep two records of its kind: the last two written.
        for (const char* name : {"first", "second", "../../escape"})
            ASSERT_EQ(FlashLiteHost_WriteSharedObject(movie.fPlayer, "key/", name, name, uint32_t(std::strlen(name)), 1),
                      1)
                << name;
    }
    // Three were written and two are left: "second" and "../../escape", with "first" pushed out.
    // The last name has path parts in it, and the checks below make sure that a name chosen by a
    // movie does not become a path outside the folder.
    const std::vector<fs::path> files = Files(fFolder);
    ASSERT_EQ(files.size(), 2u) << "every record kept in the store's folder, and only there";
    for (const fs::path& f : files) EXPECT_EQ(f.parent_path(), fFolder);
    EXPECT_FALSE(fs::exists(fFolder.parent_path().parent_path() / "escape"));

    // A restart: the records in memory go, the files come back.
    BREK2Glue_ForgetSharedObjects();
    ASSERT_EQ(BREK2Glue_SharedObjectStore()->fCount, 0);
    ASSERT_EQ(BREK2Glue_LoadSharedObjects(), 2);
    Movie later(GetGlueBrowserRootPane());
    later.Record()->fMaxStorage = 10;
    // Zero-filled, because the records were written without their terminator: "second" is 6 bytes,
    // and the zero after it comes from this buffer.
    char buffer[16] = {};
    ASSERT_EQ(FlashLiteHost_ReadSharedObject(later.fPlayer, "key/", "second", buffer, sizeof(buffer), 2), 1);
    EXPECT_STREQ(buffer, "second");

    // One file spoilt: the store refuses it and keeps the others.
    BREK2Glue_ForgetSharedObjects();
    {
        // Opened for reading and writing so that the file keeps its length and a single byte is
        // overwritten. Opened for writing alone it would be emptied, which is a different fault
        // from a wrong byte.
        std::fstream spoilt(files[0], std::ios::in | std::ios::out | std::ios::binary);
        spoilt.seekp(20);
        spoilt.put('\x55');
    }
    EXPECT_EQ(BREK2Glue_LoadSharedObjects(), 1);
    EXPECT_TRUE(fs::exists(files[0])) << "a refused file is left as it is";
    // A whole record under another record's name is no record of the store either.
    BREK2Glue_ForgetSharedObjects();
    // files[1] is the file that was not spoilt, so its content is good and just the name is wrong.
    // The load still counts 1: the record under its proper name is taken and the copy is not.
    fs::copy_file(files[1], fFolder / "0000000000000000.shared");
    EXPECT_EQ(BREK2Glue_LoadSharedObjects(), 1);
    int32_t readable = 0;
    // Which record survived depends on the order in which the folder was listed, so the test
    // counts the readable names instead of naming one. "first" had been pushed out before and
    // cannot add to the count.
    for (const char* name : {"first", "second", "../../escape"})
        readable += FlashLiteHost_ReadSharedObject(later.fPlayer, "key/", name, buffer, sizeof(buffer), 3);
    EXPECT_EQ(readable, 1);
}

// A record's file cut short at any byte is no record: the next run reads
// nothing of it and leaves it where it is.
TEST_F(FlashHostTest, ASharedObjectFileCutShortAnywhereIsRefused)
{
    {
        Movie movie(GetGlueBrowserRootPane());
        movie.Record()->fMaxStorage = 10;
        ASSERT_EQ(FlashLiteHost_WriteSharedObject(movie.fPlayer, "key/", "name", "data", 4, 1), 1);
    }
    const std::vector<fs::path> files = Files(fFolder);
    ASSERT_EQ(files.size(), 1u);
    std::string whole;
    {
        // Read in a block of its own so that the file is closed before it is written again below.
        std::ifstream in(files[0], std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(whole.size(), 8u);
    // Goes through each length from the empty file up to one byte short of the whole. A record
    // whose end is not checked would pass at some of these lengths, with part of its data missing.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        BREK2Glue_ForgetSharedObjects();
        // The stream is a temporary, closed at the end of the statement, so the shortened file is
        // fully on disk before the load reads it.
        std::ofstream(files[0], std::ios::binary | std::ios::trunc).write(whole.data(), std::streamsize(cut));
        EXPECT_EQ(BREK2Glue_LoadSharedObjects(), 0);
        EXPECT_EQ(BREK2Glue_SharedObjectStore()->fCount, 0);
        EXPECT_EQ(fs::file_size(files[0]), cut);
    }
    BREK2Glue_ForgetSharedObjects();
    // The counter-check: with all its bytes back the same file loads, so the refusals above were
    // due to the length and not to something else about the file.
    std::ofstream(files[0], std::ios::binary | std::ios::trunc).write(whole.data(), std::streamsize(whole.size()));
    EXPECT_EQ(BREK2Glue_LoadSharedObjects(), 1) << "the whole file reads again";
}

// The store is kept in memory while the browser runs; a folder that cannot
// be written only keeps it from the next run.
TEST_F(FlashHostTest, AStoreFolderThatCannotBeWrittenKeepsEveryWriteInMemory)
{
    {
        // Opening the stream creates an ordinary file under the folder's name, so the folder
        // cannot be made there and every attempt to write a record must fail.
        std::ofstream blocker(fFolder);  // a file where the folder would be
    }
    Movie movie(GetGlueBrowserRootPane());
    movie.Record()->fMaxStorage = 10;
    // The second text replaces the first under the same name, which shows that memory is updated
    // as well as filled. Both writes report success although neither reached the disk.
    for (const char* text : {"old", "new"}) {
        EXPECT_EQ(FlashLiteHost_WriteSharedObject(movie.fPlayer, "key/", "a", text, 3, 1), 1) << text;
        EXPECT_EQ(movie.State().fLastReportKind, kFlashReport_WriteDone) << text;
    }
    char buffer[4] = {};
    // Reads 3 bytes into a buffer of 4, so the last byte stays zero and ends the string.
    ASSERT_EQ(FlashLiteHost_ReadSharedObject(movie.fPlayer, "key/", "a", buffer, 3, 2), 1);
    EXPECT_STREQ(buffer, "new");
    EXPECT_TRUE(fs::is_regular_file(fFolder));
}

TEST_F(FlashHostTest, TheOperatorRecordGatesPlayAndKeepsItsOptions)
{
    Movie movie(GetGlueBrowserRootPane());
    int32_t state = 0;
    // The stopped state is one from which play is otherwise possible, as the second call shows.
    // The refusal in between is thus due to the open text input, and it must leave the reported
    // state as it was.
    movie.fInstance.fPlayerState = TOVA_FLASHLITE_STATE_STOPPED;
    TFlashLitePlugin_BREK_StartInputText(&movie.fInstance);
    EXPECT_FALSE(TFlashLitePlugin_BREK_Play(&movie.fInstance, &state)) << "refused while text input is open";
    EXPECT_EQ(state, TOVA_FLASHLITE_STATE_STOPPED);
    TFlashLitePlugin_BREK_CancelInputText(&movie.fInstance);
    EXPECT_TRUE(TFlashLitePlugin_BREK_Play(&movie.fInstance, &state));
    movie.fInstance.fPlayerState = TOVA_FLASHLITE_STATE_READY;
    EXPECT_FALSE(TFlashLitePlugin_BREK_Pause(&movie.fInstance, &state)) << "nothing in play state 1";
    // Without an instance the getters fall back to fixed answers: no alpha, -1, and locked, 1. The
    // lock errs on the strict side.
    EXPECT_EQ(TFlashLitePlugin_BREK_BgAlpha(nullptr), -1);
    EXPECT_EQ(TFlashLitePlugin_BREK_ForwardLock(nullptr), 1);

    // An uncompressed movie below version 5 is forward-locked whatever it says.
    for (const auto& [style, version, locked] : {std::tuple{'F', 4, 1}, {'F', 5, 0}, {'C', 4, 0}}) {
        // The smallest movie header: the signature, the version and a 4-byte length. "F" is an
        // uncompressed movie and "C" a compressed one, and the version is in the clear for both,
        // so eight bytes are enough for the decision.
        const uint8_t header[] = {uint8_t(style), 'W', 'S', uint8_t(version), 30, 0, 0, 0};
        // Cleared for each row, as the lock set by version 4 in the first row would otherwise
        // still show in the second.
        movie.Record()->fForwardLock = 0;
        TFlashLitePlugin_BREK_ApplyOptions(&movie.fInstance, header, int32_t(sizeof(header)));
        EXPECT_EQ(movie.Record()->fForwardLock, locked) << style << "WS " << version;
    }
    // A movie whose metadata asks for the four-way navigation keys, in another case.
    const swf_writer::Movie m = MovieOfType("4WayNavigation");
    const std::string file = swf_writer::Write(m, false);
    // The bytes come from the browser's own allocator because they belong to the instance, and
    // they go back through its matching free below. Memory from new or malloc would not fit that
    // pair.
    movie.fInstance.fMovieBytes = static_cast<char*>(tova_std_memory_alloc(int32_t(file.size())));
    std::memcpy(movie.fInstance.fMovieBytes, file.data(), file.size());
    movie.fInstance.fMovieLength = int32_t(file.size());
    movie.fInstance.fOptions = 0;
    movie.Record()->fForwardLock = 0;
    TFlashLitePlugin_BREK_MovieArrived(&movie.fInstance);
    EXPECT_EQ(movie.fInstance.fOptions & 1u, 1u);
    EXPECT_EQ(movie.Record()->fForwardLock, 0) << "version 7 without forwardlock";
    EXPECT_EQ(movie.Record()->fSizeLimit, 512000) << "the animations' content limit of display mode 1";
    tova_std_memory_free(movie.fInstance.fMovieBytes);
    movie.fInstance.fMovieBytes = nullptr;
    // The arrival parses the metadata and the instance then owns it. It is released here and the
    // flag cleared, so that it is not released a second time.
    if (movie.fInstance.fHasMetadata) TFLMetadata_Finalize(&movie.fInstance.fMetadata);
    movie.fInstance.fHasMetadata = 0;

    for (const auto& [text, digits] : {std::pair{"5", 1}, {"5a", 0}, {"", 0}, {"12", 1}})
        EXPECT_EQ(TFlashLitePlugin_BREK_IsDigits(text), digits) << text;

    // A number past the 32-bit range stays past every limit instead of
    // wrapping into one (a maxstorage of 1, a bgalpha of 0).
    const struct {
        const char* fText;
        int32_t fRead, fValue;
    } numbers[] = {
        {"5", 1, 5},
        {"0010", 1, 10},
        {"2147483647", 1, 2147483647},
        {"2147483648", 1, 2147483647},
        {"4294967297", 1, 2147483647},
        {"4294967296", 1, 2147483647},
        {"99999999999999999999999", 1, 2147483647},
        {"-1", 0, -7},
        {" 5", 0, -7},
        {"", 0, -7},
    };
    for (const auto& n : numbers) {
        int32_t value = -7;
        EXPECT_EQ(TFlashLitePlugin_BREK_ReadDigits(n.fText, &value), n.fRead) << n.fText;
        EXPECT_EQ(value, n.fValue) << n.fText;
    }
    // The largest number that can be read, far beyond the accepted 10. It gives no allowance at
    // all instead of the largest one, and multiplying it by 1024 would not fit in 32 bits.
    movie.Record()->fMaxStorage = 2147483647;
    EXPECT_EQ(FlashLiteHost_SharedObjectLimit(&movie.fInstance), 0u) << "no allowance past 10 KB";
}

}  // namespace

namespace {

// The count is a parameter of the page and the limit one of the browser.
// TFlashLitePlugin_BREK_CountPlayback raises the count and then compares, so with a limit of 2 it
// goes 1 to 2 and answers 0, then 2 to 3 and answers 1. The refused instance is counted as well.
TEST_F(FlashHostTest, APageCountsItsAnimationsAgainstTheBrowsersLimit)
{
    TBrowser* browser = GetBrowserGlue()->fBrowser;
    TBrowserPane* page = GetGlueBrowserRootPane();
    Movie movie(page);
    EXPECT_EQ(TFlashLitePlugin_BREK_CountPlayback(&movie.fInstance), 0) << "a page that keeps no count";
    TBrowser_BREK_SetFlashNum(browser, 2);
    ASSERT_TRUE(TBrowser_BREK_SetPaneParam(browser, page, kBrekParam_AnimationCount, 1));
    EXPECT_EQ(TFlashLitePlugin_BREK_CountPlayback(&movie.fInstance), 0) << "the second may play";
    EXPECT_EQ(TFlashLitePlugin_BREK_CountPlayback(&movie.fInstance), 1) << "the third is over the limit";
    EXPECT_EQ(TBrowser_BREK_PaneParam(browser, page, kBrekParam_AnimationCount, -1), 3);
    // An instance that ends counts itself out (its host record is the test's own).
    TFlashLitePlugin_BREK_SetHostRecord(&movie.fInstance, nullptr);
    (void)TFlashLitePlugin_BREK_Notify(0, &movie.fInstance, TOVA_FLASHLITE_NOTIFYEX_INSTANCE_DESTROY);
    // One off for the instance that ended, 3 to 2. Since a refused instance was counted on the way
    // in, it has to be counted out in the same way or the page would fill up for good.
    EXPECT_EQ(TBrowser_BREK_PaneParam(browser, page, kBrekParam_AnimationCount, -1), 2);
    EXPECT_EQ(movie.Record(), nullptr) << "the operator record goes with it";
    TBrowser_BREK_SetFlashNum(browser, 1);
}

TEST_F(FlashHostTest, ASaveDataRequestOfANewEventCancelsThePreviousEventsStreams)
{
    Movie movie(GetGlueBrowserRootPane());
    // The gates are those of a page from the network: a local page's movie opens its streams without them.
    TBrowserPane* pane = GetGlueBrowserRootPane();
    // Optional so that the page can be turned back into a local one in the middle of the test by
    // resetting it.
    std::optional<NetworkPage> network(pane);
    movie.Record()->fSaveDataEventId = 4;
    movie.fInstance.fGeneration = 1;
    movie.fInstance.fNetworkMode = 0;  // the player's own opener refuses: only the gate is looked at
    // A stream is cancelled when it belongs to the previous event, 4, has a nonzero origin code
    // and no stream flag. Of those, status 1 and 3 turn into 4 and status 2, 5 and 6 into 0. The
    // rows with code 0, flag 1 or event 3 each miss one condition and keep their status.
    const struct {
        int32_t status;
        uint32_t event;
        uint16_t code;
        uint16_t flag;
        int32_t after;
    } rows[] = {
        {1, 4, 16, 0, 4}, {3, 4, 16, 0, 4}, {2, 4, 16, 0, 0}, {5, 4, 16, 0, 0},
        {1, 4, 0, 0, 1},  {1, 4, 16, 1, 1}, {1, 3, 16, 0, 1}, {6, 4, 16, 0, 0},
    };
    static_assert(sizeof rows / sizeof rows[0] <= kFlashLite_Streams, "one stream slot a row");
    int32_t i = 0;
    // Since C++17 the right side of an assignment is evaluated before the left, so the id is taken
    // before i goes up: slot 0 gets id 0, slot 1 id 1. The result depends on that rule.
    for (const auto& row : rows)
        movie.fInstance.fStreams[i++] =
            TFlashLiteStream{1, uint16_t(i), row.status, 1, nullptr, 0, row.event, row.code, row.flag};
    // Event 5 differs from the remembered 4, and with a nonzero code and no stream flag the
    // request starts a new event. That is what sets off the cancelling and the new id.
    const FLOrigin fromKey{5, 16, nullptr};
    FLStreamURL request{};
    request.fPath = "save";
    request.fOrigin = &fromKey;
    (void)TFlashLitePlugin_BREK_OpenURLStream(movie.fPlayer, &request, 9);
    EXPECT_EQ(movie.Record()->fSaveDataEventId, 5);
    EXPECT_EQ(movie.Record()->fSizeInfoInitialised, 1);
    i = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(i);
        EXPECT_EQ(movie.fInstance.fStreams[i++].fStatus, row.after);
    }
    // A second request of the same event, and one with the stream flag, cancel nothing.
    movie.fInstance.fStreams[0] = TFlashLiteStream{1, 1, 1, 1, nullptr, 0, 5, 16, 0};
    (void)TFlashLitePlugin_BREK_OpenURLStream(movie.fPlayer, &request, 10);
    // Event 6 is new and would cancel slot 0, which belongs to event 5. The stream flag takes the
    // request out of the rule, so the slot stays at 1 and the remembered event at 5.
    const FLOrigin later{6, 16, nullptr};
    request.fOrigin = &later;
    request.fStreamFlag = 1;
    (void)TFlashLitePlugin_BREK_OpenURLStream(movie.fPlayer, &request, 11);
    EXPECT_EQ(movie.fInstance.fStreams[0].fStatus, 1);
    EXPECT_EQ(movie.Record()->fSaveDataEventId, 5);
    // A movie cut off for its size opens nothing more.
    movie.Record()->fSizeError = 1;
    EXPECT_FALSE(TFlashLitePlugin_BREK_OpenURLStream(movie.fPlayer, &request, 12));
    // On the local page the size gate and the events do not apply.
    network.reset();
    movie.Record()->fSizeError = 0;
    const FLOrigin newer{9, 16, nullptr};
    request.fOrigin = &newer;
    request.fStreamFlag = 0;
    EXPECT_FALSE(TFlashLitePlugin_BREK_OpenURLStream(movie.fPlayer, &request, 13))
        << "this movie has no plug-in instance to send through";
    EXPECT_EQ(movie.Record()->fSaveDataEventId, 5);
    // The slots were filled by hand with no real stream behind them, so they are emptied before
    // the movie is torn down.
    for (TFlashLiteStream& s : movie.fInstance.fStreams) s = TFlashLiteStream{};
}

// Which streams a page's load record lets a movie open: a stream-flagged
// one asks kind 2, a timeline one (origin 0) kind 1, the user's none.
TEST_F(FlashHostTest, APagesLoadRecordRefusesTheMoviesStreamsByKind)
{
    Movie movie(GetGlueBrowserRootPane());
    TBrowser* browser = GetBrowserGlue()->fBrowser;
    TBrowserPane* pane = GetGlueBrowserRootPane();
    const NetworkPage network(pane);
    movie.fInstance.fNetworkMode = 2;  // the player's opener holds what passes the gate
    // fForbidden is a set of bits: 1 stops the timeline's loads, 2 the flagged streams, and 3 is
    // both. Each of the first two kinds is tried against its own bit and against the other, so a
    // mixed-up pair would show. The last row has a code but no flag and passes with both bits set.
    const struct {
        const char* fName;
        int32_t fForbidden;
        uint16_t fCode, fFlag;
        bool fGated;
    } rows[] = {
        {"timeline, loads forbidden", 1, 0, 0, true},   {"timeline, streams forbidden", 2, 0, 0, false},
        {"flagged, streams forbidden", 2, 16, 1, true}, {"flagged, loads forbidden", 1, 16, 1, false},
        {"the user's, both forbidden", 3, 16, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        ASSERT_TRUE(TBrowser_BREK_SetPaneParam(browser, pane, kBrekParam_LoadForbidden, row.fForbidden));
        const FLOrigin origin{1, row.fCode, nullptr};
        FLStreamURL request{};
        request.fPath = "data";
        request.fOrigin = &origin;
        request.fStreamFlag = row.fFlag;
        movie.Record()->fSaveDataEventId = 0;
        EXPECT_EQ(TFlashLitePlugin_BREK_OpenURLStream(movie.fPlayer, &request, 1), row.fGated ? 0 : 1);
        // A request that passed the gate reached the SaveData rule (origin nonzero, no flag).
        EXPECT_EQ(movie.Record()->fSaveDataEventId, !row.fGated && row.fCode && !row.fFlag ? 1 : 0);
        // A request that passed is held by the opener. It is dropped after each row so that the
        // next one starts with nothing pending.
        TFlashLitePlugin_FreePending(&movie.fInstance);
    }
    // A zeroed request has a null origin, which must be noticed before the kind of the stream is
    // read from it.
    const FLStreamURL orphan{};
    EXPECT_FALSE(TFlashLitePlugin_BREK_OpenURLStream(movie.fPlayer, &orphan, 1)) << "a request of no origin";
    (void)TBrowser_BREK_SetPaneParam(browser, pane, kBrekParam_LoadForbidden, 0);
}

}  // namespace
