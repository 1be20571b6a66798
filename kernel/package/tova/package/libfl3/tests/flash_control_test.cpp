// The control operations' answers in each play state, as the host layer and
// the scripts rely on them, and the player's frame interval.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "outside/flashlite3/flashlite3.h"
#include "package/tova/package/libfl3/flash_glue.h"
#include "package/tova/package/libfl3/tests/flash_test_players.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

class FlashControlTest : public TovaTankTest {};

using Control = tova_bool (*)(TFlashLitePlugin*, int32_t*);

TEST_F(FlashControlTest, EachOperationAcceptsItsStatesAndTellsTheStateBefore)
{
    const struct {
        const char* fName;
        Control fOp;
        int32_t fFrom;
        tova_bool fResult;
        int32_t fOut;    // -99: left unwritten
        int32_t fAfter;  // the play state after
    } rows[] = {
        {"play when ready", TFlashLitePlugin_Play, 1, 1, 1, 2},
        {"play when paused resumes", TFlashLitePlugin_Play, 4, 1, 4, 2},
        {"play when stopped", TFlashLitePlugin_Play, 5, 1, 5, 2},
        {"play when playing", TFlashLitePlugin_Play, 2, 0, -99, 2},
        {"pause when playing", TFlashLitePlugin_Pause, 2, 1, 2, 4},
        {"pause when paused", TFlashLitePlugin_Pause, 4, 0, -99, 4},
        {"stop when paused", TFlashLitePlugin_Stop, 4, 1, 4, 5},
        {"stop when ready", TFlashLitePlugin_Stop, 1, 0, -99, 1},
        {"destroy when interrupted", TFlashLitePlugin_Destroy, 9, 1, 9, 7},
        {"destroy when restoring", TFlashLitePlugin_Destroy, 11, 0, -99, 11},
        {"interrupt when playing", TFlashLitePlugin_Interrupt, 2, 1, 2, 2},
        {"in the failed state", TFlashLitePlugin_Play, 10, 0, 12, 10},
        {"in an invalid state", TFlashLitePlugin_Pause, 13, 0, 12, 13},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TFlashLitePlugin record{};
        StandInPlayers players{&record};
        record.fInterrupt = record.fPlayer->fInterface->fInterruptFlag(record.fPlayer);
        record.fPlayerState = row.fFrom;
        int32_t out = -99;
        EXPECT_EQ(row.fOp(&record, &out), row.fResult);
        EXPECT_EQ(out, row.fOut);
        EXPECT_EQ(record.fPlayerState, row.fAfter);
        if (row.fOp == TFlashLitePlugin_Destroy && row.fResult) {
            EXPECT_EQ(record.fPlayer, nullptr) << "released";
            record.fPlayer = FL_CreatePlayer(&record, 1, &record, nullptr, 0);  // the helper releases one
        }
        if (row.fOp == TFlashLitePlugin_Interrupt) {
            EXPECT_EQ(*record.fInterrupt, -1) << "raised for the next frame step";
        }
    }
}

TEST_F(FlashControlTest, WithoutAnInstanceOrAPlayerNothingChanges)
{
    int32_t out = -99;
    EXPECT_FALSE(TFlashLitePlugin_Play(nullptr, &out));
    EXPECT_EQ(out, -1);
    TFlashLitePlugin record{};
    record.fPlayerState = TOVA_FLASHLITE_STATE_PAUSED;
    EXPECT_FALSE(TFlashLitePlugin_Play(&record, &out));
    EXPECT_EQ(out, TOVA_FLASHLITE_STATE_PAUSED) << "no player: the state as it is";
    {
        StandInPlayers players{&record};
        EXPECT_EQ(TFlashLitePlugin_GetQuality(&record), 1);
        EXPECT_FALSE(TFlashLitePlugin_Play(&record, nullptr)) << "no out-state: nothing happens";
        EXPECT_EQ(record.fPlayerState, TOVA_FLASHLITE_STATE_PAUSED);
        record.fPlayerState = TOVA_FLASHLITE_STATE_DESTROYED;
        out = -99;
        EXPECT_FALSE(TFlashLitePlugin_Restore(&record, &out)) << "restore wants no player";
        EXPECT_EQ(out, TOVA_FLASHLITE_STATE_DESTROYED);
    }
    record.fPlayer = nullptr;
    EXPECT_EQ(TFlashLitePlugin_GetQuality(&record), -1) << "no player, no quality";
    EXPECT_EQ(TFlashLitePlugin_GetQuality(nullptr), -1);
    record.fCanAllocate = 0;
    out = -99;
    EXPECT_TRUE(TFlashLitePlugin_Restore(&record, &out));
    EXPECT_EQ(out, TOVA_FLASHLITE_STATE_DESTROYED);
    EXPECT_EQ(record.fPlayerState, TOVA_FLASHLITE_STATE_RESTORING) << "made later, once memory may be taken";
}

TEST_F(FlashControlTest, ThePlayerInfoAndScreenTellWhatTheInstancePlaysWith)
{
    EXPECT_FALSE(TFlashLitePlugin_GetPlayerInfo(nullptr, nullptr));
    EXPECT_EQ(TFlashLitePlugin_SIGetScreenInfo(nullptr, nullptr, nullptr, nullptr), 0);
    TFlashLitePlugin record{};
    EXPECT_TRUE(TFlashLitePlugin_GetPlayerInfo(&record, nullptr));
    record.fVisibleRect = TRect{5, 6, 70, 40};
    record.fParams.fLoop = 1;
    record.fParams.fQuality = 2;
    TFlashLitePlayerInfo info{};
    ASSERT_TRUE(TFlashLitePlugin_GetPlayerInfo(&record, &info));
    EXPECT_FALSE(info.fBackgroundGiven);
    TFlashLitePlugin_SetBgcolor(&record, 0x123456);
    ASSERT_TRUE(TFlashLitePlugin_GetPlayerInfo(&record, &info));
    EXPECT_EQ(std::vector<int32_t>({info.fVisibleWidth, info.fVisibleHeight, info.fBackgroundGiven,
                                    int32_t(info.fBackground), info.fLoop, info.fQuality}),
              std::vector<int32_t>({70, 40, 1, 0x123456, 1, 2}));
    int16_t width = -1, height = -1, depth = -1;
    EXPECT_EQ(TFlashLitePlugin_SIGetScreenInfo(&record, &width, &height, &depth), 1);
    EXPECT_EQ(std::vector<int16_t>({width, height, depth}), std::vector<int16_t>({0, 0, 0})) << "no window yet";
    record.fHasWindow = 1;
    record.fWindow = TFlashLiteWindow{nullptr, 0, 0, 120, 90};
    EXPECT_EQ(TFlashLitePlugin_SIGetScreenInfo(&record, &width, &height, &depth), 1);
    EXPECT_EQ(std::vector<int16_t>({width, height, depth}), std::vector<int16_t>({120, 90, 0}));
    EXPECT_EQ(TFlashLitePlugin_SIGetURLStreamLength(&record, 1), 0) << "no such stream";
}

// The player's buffers land in its stream of the current player as copies,
// and what the host may then write is the room they leave.
TEST_F(FlashControlTest, ABufferThePlayerHandsOutIsCopiedIntoItsCurrentStream)
{
    TFlashLitePlugin record{};
    StandInPlayers players{&record};
    record.fGeneration = 3;
    const tova_pix current = tova_pix(5), older = tova_pix(6);
    record.fStreams[0] = TFlashLiteStream{older, 7, 2, 2, nullptr, 0, 0, 0, 0};
    record.fStreams[1] = TFlashLiteStream{current, 7, 2, 3, nullptr, 0, 0, 0, 0};
    EXPECT_EQ(TFlashLitePlugin_StreamWriteReady(&record, current), 0) << "no buffer yet: the bytes wait";
    uint8_t bytes[8] = {};
    const struct {
        const char* fName;
        uint16_t fId;
        FLStreamBuffer fBuffer;
        int16_t fTaken;
        int32_t fReady;
    } rows[] = {
        {"three of eight filled", 7, {bytes, 8, 3, 0}, 1, 5},
        {"another id", 9, {bytes, 8, 0, 0}, 0, 5},
        {"filled past its size holds no room", 7, {bytes, 8, 12, 0}, 1, 0},
        {"no bytes to write to", 7, {nullptr, 8, 0, 0}, 1, 0},
        {"an empty one", 7, {bytes, 8, 0, 0}, 1, 8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        FLStreamBuffer handed = row.fBuffer;
        EXPECT_EQ(TFlashLitePlugin_SISetURLStreamBuffer(&record, row.fId, 40, &handed), row.fTaken);
        handed = FLStreamBuffer{};  // the player's descriptor may go: the stream holds a copy
        EXPECT_EQ(TFlashLitePlugin_StreamWriteReady(&record, current), row.fReady);
    }
    EXPECT_EQ(record.fStreams[1].fExtraValue, 40u);
    EXPECT_EQ(record.fStreams[0].fBuffer, nullptr) << "a stream of an older player takes none";
    EXPECT_EQ(TFlashLitePlugin_StreamWriteReady(&record, older), kFlashLite_MovieWriteReady)
        << "it takes its next write, which drops it";
    const FLStreamBuffer half{bytes, 8, 4, 4};
    TFlashLitePlugin_SILoadURLStreamBuffer(&record, 7, &half);
    EXPECT_EQ(TFlashLitePlugin_StreamWriteReady(&record, current), 4);
    EXPECT_EQ(record.fStreams[1].fExtraValue, 40u) << "the load keeps the extra value";
    TFlashLitePlugin_SILoadURLStreamBuffer(nullptr, 7, &half);
    EXPECT_EQ(TFlashLitePlugin_SISetURLStreamBuffer(nullptr, 7, 0, &half), 0);
    for (TFlashLiteStream& s : record.fStreams) s = TFlashLiteStream{};
}

std::vector<int32_t> gErrors;
void ClassError(uintptr_t user, TFlashLitePlugin*, int32_t code) { gErrors.push_back(int32_t(user) * 100 + code); }

TEST_F(FlashControlTest, APlayersErrorInterruptsItUnlessItPlaysOnAndReachesTheClass)
{
    TFlashLiteClass cls{};
    cls.fUserValue = 7;
    cls.fErrorProc = ClassError;
    gErrors.clear();
    std::vector<int32_t> told, playedOn;
    for (int16_t code = 0; code <= 16; ++code) {
        TFlashLitePlugin record{};
        record.fClass = &cls;
        StandInPlayers players{&record};
        record.fInterrupt = record.fPlayer->fInterface->fInterruptFlag(record.fPlayer);
        record.fPlayerState = TOVA_FLASHLITE_STATE_PLAYING;
        TFlashLitePlugin_SINotifyError(&record, code);
        told.push_back(700 + code);
        if (*record.fInterrupt == 0)
            playedOn.push_back(code);
    }
    EXPECT_EQ(playedOn, (std::vector<int32_t>{5, 6, 7, 9, 11, 14, 15}));
    EXPECT_EQ(gErrors, told);
    TFlashLitePlugin record{};
    TFlashLitePlugin_SINotifyError(&record, 1);  // no class: nothing to tell
    TFlashLitePlugin_SetBgAlpha(nullptr, 1, 2);
    TFlashLitePlugin_SetBgAlpha(&record, 1, 2);
    EXPECT_EQ(TFlashLitePlugin_SIGetDeviceCapabilities(&record), 0x11) << "inline";
    record.fInline = 0;
    EXPECT_EQ(TFlashLitePlugin_SIGetDeviceCapabilities(&record), 0x19);
    record.fInline = 1;
    cls.fStreamPermission = 0x10000;
    record.fClass = &cls;
    EXPECT_EQ(TFlashLitePlugin_SIGetDeviceCapabilities(&record), 0x19);
}

TEST_F(FlashControlTest, TypedTextReachesThePlayerInTheClassesEncoding)
{
    const struct {
        const char* fName;
        uint32_t fOptions;
        std::string fText;
        int32_t fCharset;
        int32_t fEncoding;
        std::string fHanded;
    } rows[] = {
        {"Shift_JIS kept", 3, "a\x82\xa0", 1, 1, "a\x82\xa0"},
        {"UTF-8 made Shift_JIS", 3, "a\xe3\x81\x82", 32, 1, "a\x82\xa0"},
        {"UTF-16 for the wide option", 0x403, "a\xe3\x81\x82", 32, 2, std::string("a\0\x42\x30", 4)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TFlashLiteClass cls{};
        cls.fOptions = row.fOptions;
        TFlashLitePlugin record{};
        record.fClass = &cls;
        StandInPlayers players{&record};
        ASSERT_TRUE(TFlashLitePlugin_SetInputText(&record, row.fText.data(), int32_t(row.fText.size()), row.fCharset));
        const FLStandInState seen = FLStandIn_State(record.fPlayer);
        EXPECT_EQ(seen.fInputs, 1);
        EXPECT_EQ(seen.fLastInputEncoding, row.fEncoding);
        EXPECT_EQ(std::string(seen.fLastInput, size_t(seen.fLastInputBytes)), row.fHanded);
        EXPECT_EQ(std::string(record.fInputText, size_t(record.fInputLength)), row.fText) << "kept as it came";
        ASSERT_TRUE(TFlashLitePlugin_SetInputText(&record, nullptr, 0, 1));
        ASSERT_TRUE(TFlashLitePlugin_SetInputText(&record, "", 0, 1));
        EXPECT_EQ(FLStandIn_State(record.fPlayer).fInputs, 1) << "no text: nothing for the player";
        TFlashLitePlugin_CancelInputText(&record);
        EXPECT_EQ(FLStandIn_State(record.fPlayer).fInputCancels, 1);
    }
    TFlashLitePlugin bare{};
    EXPECT_TRUE(TFlashLitePlugin_SetInputText(&bare, "a", 1, 1)) << "kept without a player";
    TFlashLitePlugin_CancelInputText(&bare);
    TFlashLitePlugin_CancelInputText(nullptr);
}

TEST_F(FlashControlTest, TheImageDecodeCallsReachThePlayer)
{
    TFlashLitePlugin record{};
    EXPECT_EQ(TFlashLitePlugin_GetDecodeImageBuffer(&record, 3, 4), 0);
    EXPECT_EQ(TFlashLitePlugin_NotifyImageDecodeStatus(nullptr, 3, 1), 0);
    StandInPlayers players{&record};
    EXPECT_EQ(TFlashLitePlugin_GetDecodeImageBuffer(&record, 3, 4), 0) << "the stand-in decodes none";
    EXPECT_EQ(FLStandIn_State(record.fPlayer).fLastImageValue, 3);
    EXPECT_EQ(TFlashLitePlugin_NotifyImageDecodeStatus(&record, 5, 2), 0);
    EXPECT_EQ(FLStandIn_State(record.fPlayer).fLastImageValue, 5);
    EXPECT_EQ(FLStandIn_State(record.fPlayer).fLastImageStatus, 2);
}

TEST_F(FlashControlTest, TheClassesPlayersShareOneBlockUntilTheLastLetsItGo)
{
    EXPECT_EQ(TFlashLitePlugin_SICreateSharedMemory(nullptr, 64), nullptr);
    TFlashLiteClass cls{};
    TFlashLitePlugin first{}, second{};
    first.fClass = second.fClass = &cls;
    EXPECT_EQ(TFlashLitePlugin_SICreateSharedMemory(&first, 0), nullptr) << "nothing to make";
    EXPECT_EQ(cls.fSharedCount, 0);
    void* block = TFlashLitePlugin_SICreateSharedMemory(&first, 64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(TFlashLitePlugin_SICreateSharedMemory(&second, 128), block) << "made once, whatever size";
    EXPECT_EQ(cls.fSharedCount, 2);
    TFlashLitePlugin_SIReleaseSharedMemory(&first);
    EXPECT_EQ(cls.fSharedBlock, block) << "still held";
    TFlashLitePlugin_SIReleaseSharedMemory(&second);
    EXPECT_EQ(cls.fSharedBlock, nullptr);
    TFlashLitePlugin_SIReleaseSharedMemory(&second);
    EXPECT_EQ(cls.fSharedCount, 0) << "never below none";
}

struct Receiver : FLConversionReceiver {
    std::u16string fWide;
    std::string fNarrow;
    int32_t fAnswer = 1;
};
int32_t TakeText(FLConversionReceiver* self, const char* text)
{
    static_cast<Receiver*>(self)->fNarrow = text;
    return static_cast<Receiver*>(self)->fAnswer;
}
int32_t TakeWide(FLConversionReceiver* self, const uint16_t* text)
{
    static_cast<Receiver*>(self)->fWide = reinterpret_cast<const char16_t*>(text);
    return static_cast<Receiver*>(self)->fAnswer;
}

TEST_F(FlashControlTest, TextsAreConvertedForThePlayerAndHandedToItsReceiver)
{
    TFlashLitePlugin record{};
    Receiver receiver;
    receiver.fText = TakeText;
    receiver.fWideText = TakeWide;
    EXPECT_EQ(TFlashLitePlugin_SIConvertCStringToUTF16String(&record, "a\x82\xa0", &receiver), 1);
    EXPECT_EQ(receiver.fWide, std::u16string(u"a\u3042"));
    const uint16_t wide[] = {0x3042, 'b', 0};
    EXPECT_EQ(TFlashLitePlugin_SIConvertUTF16StringToCString(&record, wide, &receiver), 1);
    EXPECT_EQ(receiver.fNarrow, "\x82\xa0" "b");
    receiver.fAnswer = 0;
    EXPECT_EQ(TFlashLitePlugin_SIConvertCStringToUTF16String(&record, "", &receiver), 0) << "the receiver refused";
    EXPECT_EQ(receiver.fWide, std::u16string());
    EXPECT_EQ(TFlashLitePlugin_SIConvertUTF16StringToCString(nullptr, wide, &receiver), 0);
}

std::vector<std::string> gAsked;
void AskText(uintptr_t user, TFlashLitePlugin*, const FLTextRecord* first, uint32_t firstLength,
             const FLTextRecord* second, uint32_t secondLength, int16_t a, int16_t b)
{
    gAsked.push_back(std::to_string(user) + ":" + std::string(first->fText, firstLength) + "/" +
                     std::string(second->fText, secondLength) + "/" + std::to_string(second->fEncoding) + "/" +
                     std::to_string(a) + "," + std::to_string(b));
}

TEST_F(FlashControlTest, ThePlayersQuestionForATextGoesToTheClass)
{
    TFlashLiteClass cls{};
    cls.fUserValue = 4;
    TFlashLitePlugin record{};
    record.fClass = &cls;
    const FLTextRecord first{"name", 1, 4}, second{"value", 1, 5};
    gAsked.clear();
    TFlashLitePlugin_SIGetInputText(&record, &first, &second, 1, 2);  // no procedure: nobody asked
    cls.fTextInputProc = AskText;
    TFlashLitePlugin_SIGetInputText(&record, &first, &second, 1, 2);
    TFlashLitePlugin_SIGetInputText(&record, &first, nullptr, 3, 4);
    TFlashLitePlugin_SIGetInputText(nullptr, &first, nullptr, 3, 4);
    EXPECT_EQ(gAsked, (std::vector<std::string>{"4:name/value/1/1,2", "4:name//1/3,4"}));
}

TEST_F(FlashControlTest, TheFrameIntervalComesAtLeastTwiceASecond)
{
    const struct {
        uint32_t fAsked;
        int32_t fInterval;
    } rows[] = {{0, 8}, {5, 8}, {8, 8}, {100, 100}, {499, 499}, {500, 250}, {600, 300}, {1000, 333}, {1500, 375}};
    for (const auto& row : rows) {
        TFlashLitePlugin record{};
        TFlashLitePlugin_SIUpdateFrameInterval(&record, row.fAsked);
        EXPECT_EQ(record.fFrameInterval, row.fInterval) << row.fAsked;
        EXPECT_EQ(record.fRequestedInterval, int32_t(row.fAsked));
    }
}

}  // namespace
