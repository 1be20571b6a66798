// The view's small boxes: the download progress, the capture progress, the version information, About and the communication speed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

namespace sk3 {

class CSK3StdView;

inline constexpr uint32_t IDC_DOWNLOAD_NAME = 1020;
inline constexpr uint32_t IDC_DOWNLOAD_BYTES = 1021;
inline constexpr uint32_t IDC_VERSION_TEXT = 1030;
inline constexpr uint32_t IDC_ABOUT_TEXT = 1031;
inline constexpr uint32_t IDC_PROGRESS_TEXT = 1032;
inline constexpr uint32_t IDC_SPEED_URL = 1040;
inline constexpr uint32_t IDC_SPEED_BITRATE = 1041;
inline constexpr uint32_t IDC_SPEED_START = 1042;
inline constexpr uint32_t IDC_SPEED_ABORT = 1043;
inline constexpr uint32_t IDC_SPEED_OVERLOAD = 1044;
inline constexpr uint32_t IDC_SPEED_STATE = 1045;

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

// The program's title and version; its result is not used.
class CDlgAbout : public plat::ui::Dialog {
public:
    CDlgAbout();
    bool OnInitDialog() override;
};

// The captionless box shown while a capture runs.
class CDlgProgress : public plat::ui::Dialog {
public:
    explicit CDlgProgress(plat::ui::Window* browserWindow);
};

// Set Communication Speed: measures the page at an address at a bit rate
// (the "Overload" settings keep both), then lets the user switch the
// simulated speed on and off. The view tells it when a measurement ends.
class CDlgCommSpeed : public plat::ui::Dialog {
public:
    explicit CDlgCommSpeed(CSK3StdView* view);
    static const plat::ui::MessageMap* ThisMap();
    [[nodiscard]] const plat::ui::MessageMap* GetMessageMap() const override { return ThisMap(); }
    bool OnInitDialog() override;
    void OnCancel() override;
    // The measurement ended: status 0 makes the speed adjustable.
    void OnAdjustEnd(long status);
    [[nodiscard]] bool IsAdjusting() const { return m_bAdjusting; }

protected:
    void OnStart();
    void OnAbort();
    void OnOverload();
    void UpdateButtons();

private:
    CSK3StdView* m_pView;
    bool m_bAdjusting = false;
};

}  // namespace sk3
