// The Options sheet's pages of whole numbers (vector animation, PDF) and
// its theme page. As on the other pages, a value is stored only when the
// sheet ends with OK or Apply; a value outside its range is told to the
// user and keeps the sheet open with nothing of the page stored.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "app/shell/disp_template.h"
#include "platform/gfx/gfx.h"
#include "platform/ui/dialog.h"

namespace sk3 {

class CSK3StdSettings;

inline constexpr uint32_t IDC_FLASH_FONT_MIN = 1300;
inline constexpr uint32_t IDC_FLASH_FONT_MAX = 1301;
inline constexpr uint32_t IDC_FLASH_WORK_MEMORY = 1302;
inline constexpr uint32_t IDC_PDF_SCROLLBAR = 1310;
inline constexpr uint32_t IDC_FLASH_CLEAR_SHARED = 1303;
inline constexpr uint32_t IDC_THEME_LIST = 1320;
inline constexpr uint32_t IDC_THEME_PREVIEW = 1321;
inline constexpr uint32_t IDC_SIZE_LIST = 1330;
inline constexpr uint32_t IDC_SIZE_NAME = 1331;
inline constexpr uint32_t IDC_SIZE_BY_CHAR = 1332;
inline constexpr uint32_t IDC_SIZE_WIDTH = 1333;
inline constexpr uint32_t IDC_SIZE_HEIGHT = 1334;
inline constexpr uint32_t IDC_SIZE_FONT = 1335;
inline constexpr uint32_t IDC_SIZE_ADD = 1336;
inline constexpr uint32_t IDC_SIZE_CHANGE = 1337;
inline constexpr uint32_t IDC_SIZE_REMOVE = 1338;

// The width every page of the sheet is laid out in: the tabs of all pages
// fit in it in either language.
inline constexpr int32_t kSetupPageWidth = 420;

// One number of a page: its label, box, range and key.
struct NumberRow {
    uint32_t label;
    uint32_t id;
    int32_t low;
    int32_t high;
    int32_t (*get)(CSK3StdSettings&);
    bool (*set)(CSK3StdSettings&, int32_t);
};

class CNumberPage : public plat::ui::PropertyPage {
public:
    bool OnInitDialog() override;
    // A page is not left over a value that OK would refuse: the sheet's OK
    // stores page after page, and one refused after others were stored
    // would leave Cancel unable to take them back.
    bool OnKillActive() override;
    bool OnApply() override;

protected:
    CNumberPage(uint32_t captionId, std::span<const NumberRow> rows, CSK3StdSettings& settings,
                std::vector<plat::ui::DialogControl> more = {});
    // The numbers as typed, in the rows' order, all in range: false refuses them.
    virtual bool Check(std::span<const int32_t> values);
    CSK3StdSettings& m_settings;

private:
    // The rows' numbers as typed; false (told to the user) when one is refused.
    bool ReadRows(std::vector<int32_t>& values);
    std::span<const NumberRow> m_rows;
};

// Vector animation: the scalable font's size range and the player's work
// memory. Its button clears the shared objects the browser keeps for the
// animations at once (an action, not a setting: Cancel does not bring them back).
class CPageFlash : public CNumberPage {
public:
    explicit CPageFlash(CSK3StdSettings& settings);
    static const plat::ui::MessageMap* ThisMap();
    [[nodiscard]] const plat::ui::MessageMap* GetMessageMap() const override { return ThisMap(); }

protected:
    bool Check(std::span<const int32_t> values) override;

private:
    void OnClearShared();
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
    static const plat::ui::MessageMap* ThisMap();
    [[nodiscard]] const plat::ui::MessageMap* GetMessageMap() const override { return ThisMap(); }
    bool OnInitDialog() override;
    bool OnApply() override;
    static constexpr int32_t kThemeCount = 4;
    // The preview picture of the chosen theme; none when its bitmap is missing.
    [[nodiscard]] const plat::gfx::Surface* GetPreview() const { return m_pPreview.get(); }

private:
    // The chosen entry's preview.
    void OnSelChange();
    CSK3StdSettings& m_settings;
    std::unique_ptr<plat::gfx::Surface> m_pPreview;
    int32_t m_nShown = 0;  // the theme shown at the start: only a change is stored
};

// Size Settings: the display size the browser starts with, and the editor
// of the display templates. The list's first entry is the default display,
// entry k the template k - 1; choosing one shows its size. OK keeps the
// chosen entry's index and the size shown, writes the template file, and
// asks for a restart when the display changed.
class CPageSize : public plat::ui::PropertyPage {
public:
    explicit CPageSize(CSK3StdSettings& settings);
    static const plat::ui::MessageMap* ThisMap();
    [[nodiscard]] const plat::ui::MessageMap* GetMessageMap() const override { return ThisMap(); }
    bool OnInitDialog() override;
    bool OnKillActive() override;
    bool OnApply() override;
    [[nodiscard]] const CSK3StdDispTemplateList& Templates() const { return m_templates; }
    static constexpr size_t kMaxNameBytes = 100;

private:
    void OnSelect();
    void OnAdd();
    void OnChange();
    void OnRemove();
    void FillList(int32_t select);
    void Show(const CSK3StdDispTemplate& shown);
    // The size as typed; false (told to the user) when it is out of range.
    bool ReadFields(CSK3StdDispTemplate& out, bool withName);
    [[nodiscard]] int32_t Selected() const;
    CSK3StdSettings& m_settings;
    CSK3StdDispTemplateList m_templates;
    bool m_bTemplatesChanged = false;
};

}  // namespace sk3
