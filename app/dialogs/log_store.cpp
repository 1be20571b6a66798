// The communication log store.
#include "app/dialogs/log_store.h"

namespace sk3 {

namespace {

// The line of a page's log for a page that could not be loaded, as the kernel writes it.
constexpr std::string_view kContentLoadErrorEnglish = "Content load error.";
constexpr std::string_view kContentLoadErrorJapanese =
    "\x83R\x83\x93\x83" "e\x83\x93\x83" "c\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";

}  // namespace

bool CHTTPLogStore::HasContentLoadError() const
{
    for (const CHTTPLogLine& line : m_Lines)
        if (line.text == kContentLoadErrorEnglish || line.text == kContentLoadErrorJapanese)
            return true;
    return false;
}

void CHTTPLogStore::AddLogText(std::string_view text)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (m_nMaxLines != 0 && m_Lines.size() >= m_nMaxLines) {
            m_Lines.erase(m_Lines.begin());
            ++m_nGone;
        }
        m_Lines.push_back({std::string(text.substr(start, end - start))});
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

}  // namespace sk3
