// The communication log store.
#include "app/dialogs/log_store.h"

namespace sk3 {

void CHTTPLogStore::AddLogText(std::string_view text)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (m_nMaxLines != 0 && m_Lines.size() >= m_nMaxLines)
            m_Lines.erase(m_Lines.begin());
        m_Lines.push_back({std::string(text.substr(start, end - start))});
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

}  // namespace sk3
