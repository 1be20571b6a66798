// The bookmark list: titles and URLs in the order they were added, at most 100.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sk3 {

class CSK3StdBookmarkList {
public:
    // Reads the bookmark file.
    CSK3StdBookmarkList();
    virtual ~CSK3StdBookmarkList() = default;

    bool AddBookmark(std::string_view title, std::string_view url);
    bool GetBookmark(int32_t index, std::string& title, std::string& url) const;
    bool SetBookmark(int32_t index, std::string_view title, std::string_view url);
    void RemoveBookmark(int32_t index);
    [[nodiscard]] int32_t GetCount() const { return static_cast<int32_t>(titles.size()); }
    [[nodiscard]] bool IsFull() const { return GetCount() >= kMaxBookmarks; }
    // Non-zero while the Ctrl key is held down.
    [[nodiscard]] static int IsCtrlKeyDown();

    static constexpr int32_t kMaxBookmarks = 100;

    std::vector<std::string> titles;
    std::vector<std::string> urls;
};

}  // namespace sk3
