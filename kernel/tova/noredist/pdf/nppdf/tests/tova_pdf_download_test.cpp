// The serialised store: its exact size, a round trip through small pieces of
// room and data, the bare-bytes form, and a truncated file.
#include <string>
#include <vector>

#include "tova/libinet/content/tests/tova_content_test_support.h"
#include "tova/noredist/pdf/nppdf/tova_pdf_download.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content_private.h"

namespace {

class ScatterSerializeTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        source = TScatterContent_New(nullptr, nullptr);
        copy = TScatterContent_New(nullptr, nullptr);
        ASSERT_NE(source, nullptr);
        ASSERT_NE(copy, nullptr);
    }
    void TearDown() override
    {
        TScatterContent_Delete(source);
        TScatterContent_Delete(copy);
        TovaTankTest::TearDown();
    }
    void Fill()
    {
        TScatterContent_SetURL(source, FixedString_NewSS(kURL, int32_t(strlen(kURL))));
        TScatterContent_SetLastModified(source, String_NewCS(kValidator));
        TScatterContent_SetContentLength(source, 9000);
        TScatterContent_SetNoRange(source);
        for (auto [off, len] : {std::pair{0, 5000}, std::pair{8192, 100}}) {
            std::string bytes;
            for (int32_t i = 0; i < len; i++) bytes += char((off + i) * 7);
            ASSERT_NE(TScatterContent_AddBlock(source, off, len, bytes.data(), 0), tova_pix_nil);
        }
    }
    // Serialises in pieces of at most `room` bytes.
    std::string Serialise(uint32_t flags, int32_t room)
    {
        TScatterSerializer writer;
        TScatterSerializer_Initialize(&writer, source, flags);
        std::string out;
        int32_t result = TOVA_E_WOULDBLOCK;
        while (result == TOVA_E_WOULDBLOCK) {
            std::vector<uint8_t> piece(static_cast<size_t>(room));
            uint8_t* at = piece.data();
            int32_t left = room;
            result = TScatterSerializer_Write(&writer, &at, &left);
            out.append(reinterpret_cast<char*>(piece.data()), size_t(room - left));
        }
        EXPECT_EQ(result, TOVA_E_OK);
        EXPECT_EQ(TScatterSerializer_Progress(&writer), 100);
        return out;
    }
    // Feeds the bytes in pieces, keeping what was not consumed in front as a file reader would.
    int32_t Deserialise(const std::string& bytes, size_t piece)
    {
        TScatterDeserializer reader;
        TScatterDeserializer_Initialize(&reader, copy);
        std::string pending;
        int32_t result = TOVA_E_WOULDBLOCK;
        for (size_t at = 0; at < bytes.size() && result == TOVA_E_WOULDBLOCK; at += piece) {
            pending += bytes.substr(at, piece);
            const uint8_t* data = reinterpret_cast<const uint8_t*>(pending.data());
            int32_t length = int32_t(pending.size());
            result = TScatterDeserializer_Read(&reader, &data, &length);
            pending.erase(0, pending.size() - size_t(length));
        }
        TScatterDeserializer_Finalize(&reader);
        return result;
    }
    std::vector<std::string> Blocks(TScatterContent* store)
    {
        std::vector<std::string> out;
        for (tova_pix p = TTree_FirstChild(&store->fTree, store->fBlockRoot); p; p = TTree_Next(&store->fTree, p)) {
            uint8_t* data = nullptr;
            const TScatterBlock* block = TScatterContent_LockBlock(store, p, &data);
            out.push_back(std::to_string(block->fRange.off) + ":" +
                          std::string(reinterpret_cast<char*>(data), size_t(block->fRange.len)));
            TScatterContent_UnlockBlock(store, p);
        }
        return out;
    }

    static constexpr const char* kURL = "http://pdf.test/manual.pdf";
    static constexpr const char* kValidator = "Tue, 01 Dec 2026 10:00:00 GMT";
    TScatterContent* source = nullptr;
    TScatterContent* copy = nullptr;
};

TEST_F(ScatterSerializeTest, ASavedStoreLoadsBackIdentical)
{
    Fill();
    const std::string bytes = Serialise(0, 9);  // the room runs out inside strings and blocks
    const size_t strings = 4 + strlen(kURL) + 4 + 4 + strlen(kValidator);
    EXPECT_EQ(bytes.size(), 8 + strings + 8 + 5000 + 8 + 100);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\0\0\x23\x28\0\0\0\x01", 8));
    EXPECT_EQ(Serialise(0, 4096), bytes);

    EXPECT_EQ(Deserialise(bytes, 13), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(Blocks(copy), Blocks(source));
    EXPECT_EQ(TScatterContent_ContentLength(copy), 9000);
    EXPECT_EQ(TScatterContent_CurrentLength(copy), 5100);
    EXPECT_TRUE(TScatterContent_IsNoRange(copy));
    EXPECT_EQ(Text(TScatterContent_URL(copy)), kURL);
    EXPECT_EQ(TScatterContent_RedirectURL(copy), tova_handle_nil);
    TovaLocked<const char, TString> validator(copy->fLastModified);
    EXPECT_STREQ(validator.get(), kValidator);
}

TEST_F(ScatterSerializeTest, BareBytesAreTheBlocksBackToBack)
{
    Fill();
    const std::vector<std::string> blocks = Blocks(source);
    EXPECT_EQ(Serialise(TOVA_SCTSER_FLAG_BARE, 100), blocks[0].substr(2) + blocks[1].substr(5));
}

TEST_F(ScatterSerializeTest, ATruncatedFileDropsTheHalfReadBlock)
{
    Fill();
    const std::string bytes = Serialise(0, 1024);
    EXPECT_EQ(Deserialise(bytes.substr(0, bytes.size() - 50), 1024), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(Blocks(copy), std::vector<std::string>{Blocks(source)[0]});
    EXPECT_EQ(TScatterContent_CurrentLength(copy), 5000);
}

TEST_F(ScatterSerializeTest, ABlockOutsideTheDocumentsOffsetsRefusesTheFile)
{
    Fill();
    const std::string good = Serialise(0, 1024);
    const size_t first_block = good.size() - (8 + 5000 + 8 + 100);
    auto word = [](int32_t v) {
        const uint32_t u = uint32_t(v);
        return std::string{char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
    };
    for (auto [off, len] : {std::pair{-100, 50}, std::pair{INT32_MAX - 10, 100}, std::pair{0, -1}}) {
        TScatterContent_Delete(copy);
        copy = TScatterContent_New(nullptr, nullptr);
        const std::string damaged = good.substr(0, first_block) + word(off) + word(len) + std::string(200, 'd');
        EXPECT_EQ(Deserialise(damaged, 1024), TOVA_E_GENERIC) << off << " " << len;
        EXPECT_TRUE(Blocks(copy).empty()) << off << " " << len;
    }
    // The edges themselves are offsets a document has.
    TScatterContent_Delete(copy);
    copy = TScatterContent_New(nullptr, nullptr);
    const std::string edges = good.substr(0, first_block) + word(0) + word(0) + word(INT32_MAX - 5) + word(5) + "edge!";
    EXPECT_EQ(Deserialise(edges, 1024), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(Blocks(copy), (std::vector<std::string>{"0:", std::to_string(INT32_MAX - 5) + ":edge!"}));
}

}  // namespace
