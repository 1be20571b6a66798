// The communication log store: the lines the log window shows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sk3 {

struct CHTTPLogLine {
    std::string text;
};

class CHTTPLogStore {
public:
    // Splits the text into lines (CR LF, LF or CR end a line) and appends
    // each; at the maximum the oldest line goes first.
    void AddLogText(std::string_view text);
    void Clear()
    {
        m_nGone += m_Lines.size();
        m_Lines.clear();
    }
    // 0 means no limit.
    void SetMaxLines(size_t count) { m_nMaxLines = count; }
    [[nodiscard]] size_t GetCount() const { return m_Lines.size(); }
    [[nodiscard]] const std::vector<CHTTPLogLine>& Lines() const { return m_Lines; }
    // The lines the store has let go, cleared or dropped at the maximum: the
    // first line it holds is line number GetGoneCount() of all it was given.
    [[nodiscard]] size_t GetGoneCount() const { return m_nGone; }
    // Whether a page's log says that its contents could not be loaded (the
    // kernel's content-load error line, in either language of the log).
    [[nodiscard]] bool HasContentLoadError() const;

private:
    std::vector<CHTTPLogLine> m_Lines;
    size_t m_nMaxLines = 0;
    size_t m_nGone = 0;
};

}  // namespace sk3
