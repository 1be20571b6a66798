// A document of the glue library's tests: a fake host, its content store and a handle, opened from a fixture.
#pragma once

#include "docjoin/tests/docjoin_fake_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct FakeDocument {
    FakeHost host;
    FakeScatter content;
    TDocJoin* h = nullptr;

    explicit FakeDocument(const char* name, int32_t width = 240, int32_t height = 320) {
        host.Install();
        h = host.NewHandle();
        TDocJoin_SetDeviceSize(h, width, height);
        if (name != nullptr) {
            content.fSource = ReadFile(Fixture(name));
            content.fLength = static_cast<int32_t>(content.fSource.size());
            EXPECT_EQ(TDocJoin_NewDocFilename(h, &content, Fixture(name).c_str(), 1 << 20), 0);
            host.Pump(&content);
        }
    }
    // Opened from the fixture's bytes as they arrive by range, as a download is.
    struct Progressive {};
    FakeDocument(Progressive, const char* name, int32_t width = 240, int32_t height = 320) {
        host.Install();
        h = host.NewHandle();
        TDocJoin_SetDeviceSize(h, width, height);
        content.fSource = ReadFile(Fixture(name));
        content.fLength = static_cast<int32_t>(content.fSource.size());
        EXPECT_EQ(TDocJoin_NewDocScatterContent(h, &content), 0);
        host.Pump(&content);
    }
    ~FakeDocument() {
        TDocJoin_Delete(h);
        EXPECT_TRUE(host.fLive83.empty());
        EXPECT_TRUE(host.fLiveStrings.empty());
    }
    void Pump() { host.Pump(&content); }
    std::vector<TDocJoinWord> Searches() const {
        std::vector<TDocJoinWord> out;
        for (const auto& r : host.Kind(16)) {
            out.push_back(r[1]);
        }
        return out;
    }
    int32_t Search(const char16_t* text, int32_t flags = 0) {
        auto length = static_cast<int32_t>(std::char_traits<char16_t>::length(text));
        int32_t result = TDocJoin_StartSearch(h, reinterpret_cast<const uint16_t*>(text), length, flags, 0, 2);
        Pump();
        return result;
    }
    // The page-view point of a point in a page's PDF space.
    void At(int32_t page, double px, double py, int32_t* x, int32_t* y) {
        ASSERT_EQ(TDocJoin_MapPagePointToPageViewPoint(h, page, px, py, x, y), 1);
    }
};
