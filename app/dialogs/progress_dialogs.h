// The view's modeless boxes: the download progress and the version information.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

namespace sk3 {

class CSK3StdView;

inline constexpr uint32_t IDC_DOWNLOAD_NAME = 1020;
inline constexpr uint32_t IDC_DOWNLOAD_BYTES = 1021;
inline constexpr uint32_t IDC_VERSION_TEXT = 1030;

// Shown while a file downloads: its name and the bytes done of the total; Cancel aborts the download.
class CDlgDownload : public plat::ui::Dialog {
public:
    explicit CDlgDownload(CSK3StdView* view);
    void SetProgress(long done, long total);
    void SetFileName(const std::string& name);
    void OnCancel() override;

private:
    CSK3StdView* m_pView;
};

// The control's and the kernel's files and versions (GetVersionTexts of the view).
class CDlgVersionInfo : public plat::ui::Dialog {
public:
    // Without a parent at start-up.
    CDlgVersionInfo(CSK3StdView* view, plat::ui::Window* parent);
    bool OnInitDialog() override;

private:
    CSK3StdView* m_pView;
};

}  // namespace sk3
