// The dialogs of the view's navigation commands: the Input URL box, the Bookmarks list and the History list.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dialog.h"

namespace sk3 {

class CSK3StdView;
class CSK3StdBookmarkList;

inline constexpr uint32_t IDC_INPUT_URL = 1010;
inline constexpr uint32_t IDC_NAVIGATION_LIST = 1011;

// After IDOK the typed URL is GetURL(); the box starts with the newest typed URL.
class CDlgInputURL : public plat::ui::Dialog {
public:
    explicit CDlgInputURL(CSK3StdView* view);
    bool OnInitDialog() override;
    void OnOK() override;
    [[nodiscard]] const std::string& GetURL() const { return m_strURL; }

private:
    CSK3StdView* m_pView;
    std::string m_strURL;
};

// The bookmarks by title; after IDOK the chosen one's URL is GetURL().
class CDlgBookmarks : public plat::ui::Dialog {
public:
    CDlgBookmarks(CSK3StdBookmarkList& list, CSK3StdView* view);
    bool OnInitDialog() override;
    void OnOK() override;
    [[nodiscard]] const std::string& GetURL() const { return m_strURL; }

private:
    CSK3StdBookmarkList& m_List;
    std::string m_strURL;
};

// The pages back and forward, newest first; after IDOK the chosen page's offset is GetOffset().
class CDlgHistory : public plat::ui::Dialog {
public:
    CDlgHistory(CSK3StdBookmarkList& list, CSK3StdView* view);
    bool OnInitDialog() override;
    void OnOK() override;
    [[nodiscard]] int GetOffset() const { return m_nOffset; }

private:
    CSK3StdView* m_pView;
    std::vector<int> m_Offsets;
    int m_nOffset = 0;
};

}  // namespace sk3
