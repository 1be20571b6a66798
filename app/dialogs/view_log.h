// The View Log window: the communication log's lines in a list, kept up to date as lines come.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/dialogs/log_store.h"
#include "platform/ui/dialog.h"

namespace sk3 {

inline constexpr uint32_t IDC_LOG_LIST = 1188;
inline constexpr uint32_t IDC_LOG_CLEAR = 1189;
inline constexpr uint32_t IDC_LOG_LATEST = 1190;
inline constexpr uint32_t IDC_LOG_SAVE = 1191;

class CDlgViewLog : public plat::ui::Dialog {
public:
    CDlgViewLog(CHTTPLogStore& store, plat::ui::Window* parent);
    static const plat::ui::MessageMap* ThisMap();
    [[nodiscard]] const plat::ui::MessageMap* GetMessageMap() const override { return ThisMap(); }

    bool OnInitDialog() override;
    // Appends the lines the store got since the last refresh, after taking
    // off the top those it has let go since.
    void RefreshLogList();
    [[nodiscard]] size_t GetShownCount() const { return m_nShown; }

protected:
    void OnClear();
    // Writes the store's lines to a file the user names, in the folder of the last save.
    void OnSave();

private:
    CHTTPLogStore& m_Store;
    size_t m_nShown = 0;
    size_t m_nGone = 0;  // the store's gone count at the last refresh
    int32_t m_nExtent = 0;  // the widest line shown, in dots
};

}  // namespace sk3
