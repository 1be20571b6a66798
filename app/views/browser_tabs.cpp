// The browser tabs' list and the display attributes that travel with them.
#include "app/views/browser_tabs.h"

namespace sk3 {

CBrowserTabItem CBrowserTabCtrl::MakeItem(int32_t id, const std::string& title, const std::string& url)
{
    CBrowserTabItem item;
    item.m_strTitle = title;
    item.m_strURL = url;
    item.m_strCaption = url.empty() ? title : url;
    item.m_lWindowID = id;
    return item;
}

int CBrowserTabCtrl::Find(int32_t id) const
{
    for (size_t i = 0; i < m_Items.size(); ++i)
        if (m_Items[i].m_lWindowID == id)
            return static_cast<int>(i);
    return -1;
}

void CBrowserTabCtrl::AddTab(int32_t id, const std::string& title, const std::string& url)
{
    m_Items.push_back(MakeItem(id, title, url));
}

void CBrowserTabCtrl::DeleteTab(int32_t id)
{
    const int at = Find(id);
    if (at < 0)
        return;
    const int32_t selectedId = m_nSelected >= 0 ? m_Items[static_cast<size_t>(m_nSelected)].m_lWindowID : 0;
    const bool selectedGoes = m_nSelected == at;
    m_Items.erase(m_Items.begin() + at);
    m_nClosedTab = static_cast<short>(at);
    // The selection stays with its window; a closed selected tab leaves none.
    m_nSelected = selectedGoes || m_nSelected < 0 ? -1 : Find(selectedId);
    // The attributes move down with the tabs behind the closed one.
    const int left = GetTabCount();
    for (int i = at; i < left && i + 1 < kAttrTabs; ++i) {
        for (Attrs* a : {&m_anAttrA, &m_anAttrB, &m_anAttrC}) {
            (*a)[static_cast<size_t>(i)] = (*a)[static_cast<size_t>(i + 1)];
            (*a)[static_cast<size_t>(i + 1)] = 0;
        }
    }
    for (Attrs* a : {&m_anAttrA, &m_anAttrB, &m_anAttrC})
        Set(*a, left, 0);
}

void CBrowserTabCtrl::SelectTab(int32_t id)
{
    const int at = Find(id);
    if (at >= 0)
        m_nSelected = at;
}

void CBrowserTabCtrl::UpdateTab(int32_t id, const std::string& title, const std::string& url)
{
    const int at = Find(id);
    if (at >= 0)
        m_Items[static_cast<size_t>(at)] = MakeItem(id, title, url);
}

void CBrowserTabCtrl::ReplaceTabWindow(int32_t oldId, int32_t newId)
{
    const int at = Find(oldId);
    if (at < 0)
        return;
    CBrowserTabItem& item = m_Items[static_cast<size_t>(at)];
    item = MakeItem(newId, item.m_strTitle, item.m_strURL);
}

bool CBrowserTabCtrl::GetTabInfo(int index, CBrowserTabItem& item) const
{
    if (index < 0 || index >= GetTabCount())
        return false;
    item = m_Items[static_cast<size_t>(index)];
    return true;
}

bool CBrowserTabCtrl::GetActiveTabTitle(std::string& title)
{
    if (m_nSelected < 0)
        return false;
    m_nActiveTab = static_cast<short>(m_nSelected);
    title = m_Items[static_cast<size_t>(m_nSelected)].m_strTitle;
    return true;
}

}  // namespace sk3
