// The Options sheet's pages of whole numbers (vector animation, PDF) and
// its theme page. As on the other pages, a value is stored only when the
// sheet ends with OK or Apply; a value outside its range is told to the
// user and keeps the sheet open with nothing of the page stored.
#pragma once

#include <cstdint>
#include <span>

#include "platform/ui/dialog.h"

namespace sk3 {

class CSK3StdSettings;

inline constexpr uint32_t IDC_FLASH_FONT_MIN = 1300;
inline constexpr uint32_t IDC_FLASH_FONT_MAX = 1301;
inline constexpr uint32_t IDC_FLASH_WORK_MEMORY = 1302;
inline constexpr uint32_t IDC_PDF_SCROLLBAR = 1310;
inline constexpr uint32_t IDC_THEME_LIST = 1320;

// One number of a page: its label, box, range and key.
struct NumberRow {
    uint32_t label;
    uint32_t id;
    int32_t low;
    int32_t high;
    int32_t (CSK3StdSettings::*get)();
    bool (CSK3StdSettings::*set)(int32_t);
};

class CNumberPage : public plat::ui::PropertyPage {
public:
    bool OnInitDialog() override;
    bool OnApply() override;

protected:
    CNumberPage(uint32_t captionId, std::span<const NumberRow> rows, CSK3StdSettings& settings);
    // The numbers as typed, in the rows' order, all in range: false refuses them.
    virtual bool Check(std::span<const int32_t> values);
    CSK3StdSettings& m_settings;

private:
    std::span<const NumberRow> m_rows;
};

// Vector animation: the scalable font's size range and the player's work memory.
class CPageFlash : public CNumberPage {
public:
    explicit CPageFlash(CSK3StdSettings& settings);

protected:
    bool Check(std::span<const int32_t> values) override;
};

// PDF: the width of the document's scroll bars.
class CPageSetupPDF : public CNumberPage {
public:
    explicit CPageSetupPDF(CSK3StdSettings& settings);
};

// The handset picture's colour ("SkinID").
class CPageTheme : public plat::ui::PropertyPage {
public:
    explicit CPageTheme(CSK3StdSettings& settings);
    bool OnInitDialog() override;
    bool OnApply() override;
    static constexpr int32_t kThemeCount = 4;

private:
    CSK3StdSettings& m_settings;
    int32_t m_nShown = 0;  // the theme shown at the start: only a change is stored
};

}  // namespace sk3
