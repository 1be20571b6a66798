// The player stand-in: movies read in both forms, frames stepped at the
// host's pace, actions handed to the host's services.
#include "outside/flashlite3/flashlite3.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "outside/flashlite3/flashlite3_movie.h"
#include "outside/flashlite3/tests/swf_writer.h"

namespace {

using swf_writer::Background;
using swf_writer::End;
using swf_writer::ShowFrame;

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

swf_writer::Movie RedThenBlue()
{
    swf_writer::Movie m;
    m.fVersion = 6;
    m.fRate = 0x0A80;  // 10.5 frames a second
    m.fTags = {Background(0xFF0000), ShowFrame(), Background(0x0000FF), ShowFrame(), End()};
    return m;
}

TEST(FlashLite3MovieTest, BothFormsReadTheSameHeaderAndFrames)
{
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "CWS" : "FWS");
        const std::string file = swf_writer::Write(RedThenBlue(), compressed);
        flashlite3::Movie movie;
        ASSERT_TRUE(flashlite3::ReadMovie(Bytes(file), file.size(), &movie));
        EXPECT_EQ(movie.fHeader.fCompressed, compressed);
        EXPECT_EQ(movie.fHeader.fVersion, 6);
        EXPECT_EQ(movie.fHeader.fXMax, 2400);
        EXPECT_EQ(movie.fHeader.fYMax, 1600);
        EXPECT_EQ(movie.fHeader.fRate, 0x0A80);
        EXPECT_EQ(movie.fHeader.fFrameCount, 2);
        ASSERT_EQ(movie.fFrames.size(), 2u);
        EXPECT_EQ(movie.fFrames[0].fBackground, 0xFF0000u);
        EXPECT_EQ(movie.fFrames[1].fBackground, 0x0000FFu);
        FLSwfInfo info{};
        ASSERT_EQ(FI_GetSwfInfo(Bytes(file), int32_t(file.size()), nullptr, &info), 1);
        EXPECT_EQ(info.fVersion, 6);
        EXPECT_EQ(info.fXMax - info.fXMin, 2400);
    }
}

TEST(FlashLite3MovieTest, WhatIsNotAMovieIsRefused)
{
    const std::string good = swf_writer::Write(RedThenBlue(), false);
    std::string wrongSignature = good;
    wrongSignature[0] = 'G';
    std::string noVersion = good;
    noVersion[3] = 0;
    std::string tagPastTheEnd = good.substr(0, good.size() - 2);
    tagPastTheEnd += char(9 << 6 | 3);  // a background tag of 3 bytes with one left
    tagPastTheEnd += char(0);
    tagPastTheEnd += char(1);
    const struct {
        const char* fName;
        std::string fBytes;
        bool fHeader;
        bool fMovie;
    } rows[] = {
        {"a movie", good, true, true},
        {"another signature", wrongSignature, false, false},
        {"version 0", noVersion, false, false},
        {"the header cut", good.substr(0, 10), false, false},
        {"a tag running past the end", tagPastTheEnd, true, false},
        {"no End tag", good.substr(0, good.size() - 2), true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        flashlite3::MovieHeader header;
        flashlite3::Movie movie;
        EXPECT_EQ(flashlite3::ReadHeader(Bytes(row.fBytes), row.fBytes.size(), &header), row.fHeader);
        EXPECT_EQ(flashlite3::ReadMovie(Bytes(row.fBytes), row.fBytes.size(), &movie), row.fMovie);
        EXPECT_EQ(FL_ValidateMovie(Bytes(row.fBytes), int32_t(row.fBytes.size()), nullptr) != 0, row.fHeader);
    }
}

// The host's side of a test: what the player asked of it.
struct Host {
    std::vector<uint32_t> fIntervals;
    std::vector<std::string> fURLs;      // "url -> target"
    std::vector<std::string> fStreams;   // "path #id"
    std::vector<std::pair<uint16_t, FLStreamBuffer>> fBuffers;  // handed out, as the host copies them
    FLHostServices Services()
    {
        return FLHostServices{this, Interval, GetURL, OpenStream, nullptr, LoadBuffer};
    }
    static void LoadBuffer(void* c, uint16_t id, const FLStreamBuffer* buffer)
    {
        static_cast<Host*>(c)->fBuffers.emplace_back(id, *buffer);
    }
    static int16_t Interval(void* c, uint32_t ms)
    {
        static_cast<Host*>(c)->fIntervals.push_back(ms);
        return 1;
    }
    static int16_t GetURL(void* c, const FLGetURLRequest* r)
    {
        static_cast<Host*>(c)->fURLs.push_back(std::string(r->fURL, r->fURLLength) + " -> " + r->fTarget);
        return 1;
    }
    static int16_t OpenStream(void* c, const FLStreamURL* u, uint16_t id)
    {
        static_cast<Host*>(c)->fStreams.push_back(std::string(u->fPath) + " #" + std::to_string(id));
        return 1;
    }
};

struct PlayerTest : ::testing::Test {
    ~PlayerTest() override
    {
        if (fPlayer) fPlayer->fInterface->fDestroy(fPlayer);
    }
    void Make(const swf_writer::Movie& movie, int w = 4, int h = 2)
    {
        fFile = swf_writer::Write(movie, true);
        FLHostServices services = fHost.Services();
        fPlayer = FL_CreatePlayer(fHeap, sizeof(fHeap), this, &services, 3);
        ASSERT_NE(fPlayer, nullptr);
        EXPECT_EQ(fPlayer->fInstance, this) << "the host finds its instance in the second word";
        fPixels.assign(size_t(w * h), 0);
        fPlayer->fInterface->fSetFrameBuffer(fPlayer, fPixels.data(), w, h, w * 4);
        ASSERT_EQ(fPlayer->fInterface->fLoad(fPlayer, "http://h/m.swf", Bytes(fFile), int32_t(fFile.size()), 1, 1, 2), 1);
    }
    int32_t Step() { return fPlayer->fInterface->fStep(fPlayer, 0); }
    int32_t Frame() const { return FLStandIn_State(fPlayer).fFrame; }

    alignas(8) uint8_t fHeap[64];
    Host fHost;
    std::string fFile;
    FLPlayer* fPlayer = nullptr;
    std::vector<uint32_t> fPixels;
};

TEST_F(PlayerTest, LoadingAsksForTheMoviesFrameIntervalAndStepsDrawEachFramesBackground)
{
    Make(RedThenBlue());
    EXPECT_EQ(fHost.fIntervals, std::vector<uint32_t>{95}) << "1000 ms / 10.5";
    EXPECT_EQ(fPixels[0], 0u) << "nothing drawn before the first step";
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(fPixels[0], 0xFF0000u);
    EXPECT_EQ(fPixels[7], 0xFF0000u);
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(fPixels[3], 0x0000FFu);
    EXPECT_EQ(Step(), 1) << "looping by default";
    EXPECT_EQ(Frame(), 0);
    fPlayer->fInterface->fSetLoop(fPlayer, 0);
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(Step(), 0) << "played once, it stays at its last frame";
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(fPlayer->fInterface->fIsPlaying(fPlayer), 0);
    fPlayer->fInterface->fSetBackground(fPlayer, 0, 0xFF, 0);
    EXPECT_EQ(fPlayer->fInterface->fStep(fPlayer, 1), 1) << "a redraw draws the colour the host set";
    EXPECT_EQ(fPixels[0], 0x00FF00u);
}

TEST_F(PlayerTest, PausingOrTheInterruptFlagHoldsTheFrame)
{
    Make(RedThenBlue());
    ASSERT_EQ(Step(), 1);
    fPlayer->fInterface->fPause(fPlayer);
    EXPECT_EQ(Step(), 0);
    fPlayer->fInterface->fResume(fPlayer);
    *fPlayer->fInterface->fInterruptFlag(fPlayer) = -1;
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(Frame(), 0);
    *fPlayer->fInterface->fInterruptFlag(fPlayer) = 0;
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(Frame(), 1);
}

TEST_F(PlayerTest, StoppingRewindsAndAMovieWithoutARateAsksForNoInterval)
{
    swf_writer::Movie m = RedThenBlue();
    m.fRate = 0;
    Make(m);
    EXPECT_TRUE(fHost.fIntervals.empty());
    ASSERT_EQ(Step(), 1);
    ASSERT_EQ(Step(), 1);
    ASSERT_EQ(Frame(), 1);
    fPlayer->fInterface->fStop(fPlayer);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Step(), 0) << "stopped";
}

TEST_F(PlayerTest, AMovieWithoutFramesIsNotReady)
{
    swf_writer::Movie m;
    m.fTags = {Background(0x123456), End()};
    Make(m);
    EXPECT_EQ(Step(), 4);
    EXPECT_EQ(fPlayer->fInterface->fTotalFrames(fPlayer), 0);
}

TEST_F(PlayerTest, AFramesGetURLGoesToTheHostAndALevelTargetLoadsVariablesThroughAStream)
{
    swf_writer::Movie m;
    m.fTags = {swf_writer::GetURL("next.html", "_self"), swf_writer::GetURL("vars.txt", "_level0"), ShowFrame(),
               End()};
    Make(m);
    ASSERT_EQ(Step(), 1);
    EXPECT_EQ(fHost.fURLs, std::vector<std::string>{"next.html -> _self"});
    ASSERT_EQ(fHost.fStreams, std::vector<std::string>{"vars.txt #1"});
    // The host fills its copy of the buffer and hands the copy back; the
    // player hands out the next buffer at its own next step, once.
    FLStreamBuffer* opened = nullptr;
    ASSERT_EQ(fPlayer->fInterface->fOpenStream(fPlayer, 1, nullptr, &opened), 1);
    ASSERT_NE(opened, nullptr);
    FLStreamBuffer copy = *opened;
    EXPECT_EQ(copy.fFilled, 0u);
    EXPECT_GT(copy.fSize, 4u);
    std::memcpy(copy.fAddress, "a=1&", 4);
    copy.fFilled = 4;
    EXPECT_EQ(fPlayer->fInterface->fNextBuffer(fPlayer, 1, &copy), nullptr) << "none at once";
    EXPECT_TRUE(fHost.fBuffers.empty());
    (void)Step();
    ASSERT_EQ(fHost.fBuffers.size(), 1u);
    EXPECT_EQ(fHost.fBuffers[0].first, 1);
    copy = fHost.fBuffers[0].second;
    EXPECT_EQ(copy.fFilled, 0u);
    (void)Step();
    EXPECT_EQ(fHost.fBuffers.size(), 1u) << "a buffer is handed out once";
    std::memcpy(copy.fAddress, "b=2", 3);
    copy.fFilled = 3;
    (void)fPlayer->fInterface->fNextBuffer(fPlayer, 1, &copy);
    fPlayer->fInterface->fEndStream(fPlayer, 1, 1, 200);
    EXPECT_STREQ(FLStandIn_State(fPlayer).fVariables, "a=1&b=2");
    EXPECT_EQ(FLStandIn_State(fPlayer).fStreamsEnded, 1);
}

TEST(FlashLite3MetadataTest, TheMetadataTagsTextIsMadeWithTheCallersAllocator)
{
    swf_writer::Movie m;
    m.fTags = {swf_writer::Metadata("<rdf:RDF/>"), ShowFrame(), End()};
    const std::string file = swf_writer::Write(m, false);
    FLMetadataRequest request{nullptr, 0, malloc, free};
    ASSERT_EQ(FL_Metadata(Bytes(file), int32_t(file.size()), &request), 1);
    EXPECT_EQ(std::string(request.fText, size_t(request.fLength)), "<rdf:RDF/>");
    free(request.fText);
    const std::string bare = swf_writer::Write(RedThenBlue(), false);
    EXPECT_EQ(FL_Metadata(Bytes(bare), int32_t(bare.size()), &request), 0);
}

}  // namespace
