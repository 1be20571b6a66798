// The browser tabs: one item per window the kernel keeps, in the order the kernel opened them.
//
// The kernel owns the windows; this list only mirrors what its window
// events report, so an event for a window it does not know changes nothing.
// Each of the first five tabs carries the display attributes the kernel
// last gave its page, which follow their tab when an earlier one closes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sk3 {

struct CBrowserTabItem {
    std::string m_strTitle;
    std::string m_strURL;
    // The address when there is one, else the title.
    std::string m_strCaption;
    int32_t m_lWindowID = 0;
};

class CBrowserTabCtrl {
public:
    static constexpr int kAttrTabs = 5;

    void AddTab(int32_t id, const std::string& title, const std::string& url);
    void DeleteTab(int32_t id);
    void SelectTab(int32_t id);
    void UpdateTab(int32_t id, const std::string& title, const std::string& url);
    void ReplaceTabWindow(int32_t oldId, int32_t newId);

    [[nodiscard]] int GetTabCount() const { return static_cast<int>(m_Items.size()); }
    bool GetTabInfo(int index, CBrowserTabItem& item) const;
    // The selected tab's title; remembers the selected index as the active tab.
    bool GetActiveTabTitle(std::string& title);
    [[nodiscard]] int GetSelectedTab() const { return m_nSelected; }
    [[nodiscard]] short GetActiveTab() const { return m_nActiveTab; }
    [[nodiscard]] short GetClosedTab() const { return m_nClosedTab; }

    void SetAttrA(int index, short value) { Set(m_anAttrA, index, value); }
    void SetAttrB(int index, short value) { Set(m_anAttrB, index, value); }
    void SetAttrC(int index, short value) { Set(m_anAttrC, index, value); }
    [[nodiscard]] short GetAttrA(int index) const { return Get(m_anAttrA, index); }
    [[nodiscard]] short GetAttrB(int index) const { return Get(m_anAttrB, index); }
    [[nodiscard]] short GetAttrC(int index) const { return Get(m_anAttrC, index); }

private:
    using Attrs = std::array<short, kAttrTabs>;
    static void Set(Attrs& a, int index, short value)
    {
        if (index >= 0 && index < kAttrTabs)
            a[static_cast<size_t>(index)] = value;
    }
    [[nodiscard]] static short Get(const Attrs& a, int index)
    {
        return index >= 0 && index < kAttrTabs ? a[static_cast<size_t>(index)] : short{0};
    }
    [[nodiscard]] int Find(int32_t id) const;
    static CBrowserTabItem MakeItem(int32_t id, const std::string& title, const std::string& url);

    std::vector<CBrowserTabItem> m_Items;
    int m_nSelected = -1;
    Attrs m_anAttrA{}, m_anAttrB{}, m_anAttrC{};
    short m_nActiveTab = -1;
    short m_nClosedTab = -1;
};

}  // namespace sk3
