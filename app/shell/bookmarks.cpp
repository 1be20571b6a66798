// The bookmark list.
#include "app/shell/bookmarks.h"

#include "app/dialogs/bookmark_file.h"
#include "app/shell/application.h"
#include "app/shell/message_boxes.h"
#include "app/shell/strings.h"
#include "app/views/view.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace sk3 {

// Keeps bookmarks as two parallel vectors, where one index names a title and its URL, so every
// change must touch both alike. Construction fills the list through LoadBookmarks; after that,
// callers address entries by position, and an index outside 0 to GetCount() - 1 changes nothing.
CSK3StdBookmarkList::CSK3StdBookmarkList() { LoadBookmarks(*this); }

bool CSK3StdBookmarkList::AddBookmark(std::string_view title, std::string_view url)
{
    // Tested before the duplicate search, so at 100 entries even a pair already stored gets the
    // box and false.
    if (IsFull()) {
        SK3InfoBox(nullptr, ids::kBookmarksFull);
        return false;
    }
    if (url.empty())
        return false;
    // Only a match of both title and URL counts as a duplicate; it reports success without adding
    // or beeping.
    for (int32_t i = 0; i < GetCount(); ++i)
        if (titles[static_cast<size_t>(i)] == title && urls[static_cast<size_t>(i)] == url)
            return true;
    titles.emplace_back(title);
    urls.emplace_back(url);
    if (const auto* app = dynamic_cast<CSK3StdApp*>(plat::ui::Application::Get());
        app && app->view && app->view->BeepsAfterBookmark())
        plat::ui::MessageBeep(plat::ui::mb::IconInformation);
    return true;
}

bool CSK3StdBookmarkList::GetBookmark(int32_t index, std::string& title, std::string& url) const
{
    if (index < 0 || index >= GetCount())
        return false;
    title = titles[static_cast<size_t>(index)];
    url = urls[static_cast<size_t>(index)];
    return true;
}

bool CSK3StdBookmarkList::SetBookmark(int32_t index, std::string_view title, std::string_view url)
{
    if (index < 0 || index >= GetCount())
        return false;
    titles[static_cast<size_t>(index)] = std::string(title);
    urls[static_cast<size_t>(index)] = std::string(url);
    return true;
}

void CSK3StdBookmarkList::RemoveBookmark(int32_t index)
{
    if (index < 0 || index >= GetCount())
        return;
    // Later entries move down: after removing index 2, the old 3 is 2, so indexes held by callers
    // go stale.
    titles.erase(titles.begin() + index);
    urls.erase(urls.begin() + index);
}

int CSK3StdBookmarkList::IsCtrlKeyDown() { return plat::ui::KeyIsDown(plat::ui::vk::Control) ? 1 : 0; }

}  // namespace sk3
