// The controls the program's dialogs and settings pages are laid out with,
// their texts taken from the string table in the interface language.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/strings.h"
#include "platform/loop/loop.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ui.h"

// The getter and the setter of an integer settings key, as plain functions
// for a table row: calls through member pointers of the settings class trip
// the undefined-behaviour check.
#define SK3_DLG_KEY_ACCESS(name)                         \
    [](CSK3StdSettings& s) { return s.Get##name(); }, \
        [](CSK3StdSettings& s, int32_t v) { return s.Set##name(v); }

namespace sk3::dlg {

inline plat::ui::DialogControl Label(uint32_t textId, int32_t left, int32_t top, int32_t right)
{
    return {plat::ui::kStaticClass, LoadResString(textId), 0, {left, top + 3, right, top + 21}};
}
inline plat::ui::DialogControl Edit(uint32_t id, int32_t left, int32_t top, int32_t right, uint32_t style = 0)
{
    return {plat::ui::kEditClass, "", id, {left, top, right, top + 22},
            plat::ui::ws::TabStop | plat::ui::es::AutoHScroll | style, plat::ui::wsex::ClientEdge};
}
inline plat::ui::DialogControl Check(uint32_t textId, uint32_t id, int32_t left, int32_t top, int32_t right)
{
    return {plat::ui::kButtonClass, LoadResString(textId), id, {left, top, right, top + 20},
            plat::ui::ws::TabStop | plat::ui::bs::AutoCheckBox};
}
inline plat::ui::DialogControl Push(uint32_t textId, uint32_t id, int32_t left, int32_t top, int32_t right)
{
    return {plat::ui::kButtonClass, LoadResString(textId), id, {left, top, right, top + 24},
            plat::ui::ws::TabStop | (id == plat::ui::IDOK ? plat::ui::bs::DefPushButton : plat::ui::bs::PushButton)};
}
// A property page's template: a child of its sheet, captioned from the string table.
inline plat::ui::DialogTemplate PageTemplate(uint32_t resourceId, uint32_t captionId, int32_t width, int32_t height,
                                             std::vector<plat::ui::DialogControl> controls)
{
    return {resourceId, LoadResString(captionId), width, height, std::move(controls), true};
}
// OK and Cancel side by side, centred on `middle`.
inline plat::ui::DialogControl OkButton(int32_t middle, int32_t top)
{
    return Push(ids::kDialogOK, plat::ui::IDOK, middle - 90, top, middle - 10);
}
inline plat::ui::DialogControl CancelButton(int32_t middle, int32_t top)
{
    return Push(ids::kDialogCancel, plat::ui::IDCANCEL, middle + 10, top, middle + 90);
}

// A sheet's OK, Cancel and Apply in the interface language.
inline void SheetButtonTexts(plat::ui::PropertySheet& sheet)
{
    for (plat::ui::DialogControl& c : sheet.MutableTemplate().controls) {
        if (c.id == plat::ui::IDOK)
            c.text = LoadResString(ids::kSheetOK);
        else if (c.id == plat::ui::IDCANCEL)
            c.text = LoadResString(ids::kSheetCancel);
        else if (c.id == plat::ui::PropertySheet::kApplyId)
            c.text = LoadResString(ids::kSheetApply);
    }
}

// A whole number typed in a box, within [low, high]; `value` is left as it was otherwise.
inline bool ParseNumber(const std::string& text, int32_t low, int32_t high, int32_t& value)
{
    int32_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc{} || end != text.data() + text.size() || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

// The edit given `text`, focused with all of it selected: typing replaces it, OK keeps it.
inline void FocusWholeText(const plat::ui::Dialog& dialog, uint32_t id, const std::string& text)
{
    dialog.SetItemText(id, text);
    const plat::WindowHandle edit = dialog.GetItem(id);
    plat::ui::FocusSet(edit);
    plat::MessageSend(edit, plat::ui::msg::EmSetSel, 0, static_cast<plat::LParam>(-1));
}

// The rows of a list box, the first one selected when there is any.
inline void ShowRows(const plat::ui::Dialog& dialog, uint32_t id, const std::vector<std::string>& rows)
{
    const plat::WindowHandle list = dialog.GetItem(id);
    for (const std::string& row : rows)
        plat::MessageSend(list, plat::ui::msg::LbAddString, 0, reinterpret_cast<plat::LParam>(row.c_str()));
    if (!rows.empty())
        plat::MessageSend(list, plat::ui::msg::LbSetCurSel, 0, 0);
}

// The row chosen in a list box of `count` rows; none (-1) when no row is.
inline int ChosenRow(const plat::ui::Dialog& dialog, uint32_t id, size_t count)
{
    const auto index = plat::MessageSend(dialog.GetItem(id), plat::ui::msg::LbGetCurSel, 0, 0);
    return index >= 0 && static_cast<size_t>(index) < count ? static_cast<int>(index) : -1;
}

}  // namespace sk3::dlg
