// The bookmark file: the bookmark list's titles and URLs kept across runs.
//
// The file ("Bookmark.dat" in the user data folder unless the settings name
// another) is text: the line "NEXASIM BOOKMARKS 1", then two lines per
// bookmark in list order, its title and its URL, as ANSI bytes with "\\" as
// "\\\\", a line feed as "\\n" and a carriage return as "\\r". A file that
// is missing or not of this form gives an empty list.
#pragma once

#include <string>

namespace sk3 {

class CSK3StdBookmarkList;

// Replaces the list's arrays by the file's bookmarks (both stay of equal length).
void LoadBookmarks(CSK3StdBookmarkList& list);
// Writes the list, creating the file's folder when it is missing.
void SaveBookmarks(const CSK3StdBookmarkList& list);
// Where the file is.
[[nodiscard]] std::string BookmarkFilePath();

}  // namespace sk3
