// The status indicator: the header picture at the top of the handset's screen with its marks and the progress frames.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/gfx/gfx.h"
#include "platform/loop/window.h"

namespace sk3 {

class CStatusIndicator {
public:
    // Loads the background (287) and mark pictures (348 to 351); a picture
    // that is not installed is drawn as a plain shape instead.
    CStatusIndicator();
    ~CStatusIndicator();
    CStatusIndicator(const CStatusIndicator&) = delete;
    CStatusIndicator& operator=(const CStatusIndicator&) = delete;

    // The installed pictures: the background is stretched across the width;
    // the SSL and vibration marks are kMarkSize square, the two attribute
    // marks kAttributeMarkSize, each drawn centred on the picture's rows.
    static constexpr uint32_t kBackgroundBitmap = 287;
    static constexpr uint32_t kFirstMarkBitmap = 348;
    static constexpr int kMarkSize = 10;
    static constexpr int kAttributeMarkSize = 6;
    static constexpr int kHeight = 26;
    static constexpr int kBorder = 8;
    static constexpr uintptr_t kProgressTimer = 7;
    static constexpr uint32_t kProgressPeriodMs = 200;

    [[nodiscard]] int GetHeight() const { return kHeight; }
    [[nodiscard]] int GetBorder() const { return kBorder; }
    [[nodiscard]] int GetWidth() const { return m_nWidth; }
    [[nodiscard]] const plat::gfx::Surface* GetPicture() const { return m_pPicture.get(); }

    // The picture spans the client width less a border on each side; an unchanged width does nothing.
    void SetIndicatorWidth(int clientWidth);
    void SetSSLMark(int on);
    void SetVibrateMark(int on);
    void SetInputModeMark(int mode);  // 0 to 4
    void SetLeftMark(int on);
    void SetRightMark(int on);
    void SetUpMark(int on);
    void SetDownMark(int on);
    // a = 7 sets the first mark and clears the second, a = 6 the other way
    // round; b = 4 sets the third, b <= 0 clears it; c = 5 sets the fourth,
    // c <= 0 clears it.
    void SetAttributeMarks(short a, short b, short c, int on);
    void ClearAttributeMarks();
    // On: the next frame of 1, 2, 3, 4, 1, ... and the progress timer (7,
    // 200 ms) on `timerWindow`; off: frame 0.
    void StepProgress(bool on, plat::WindowHandle timerWindow);

    [[nodiscard]] int GetProgressFrame() const { return m_nFrame; }
    [[nodiscard]] int GetVibrateMark() const { return m_nVibrate; }
    [[nodiscard]] int GetInputModeMark() const { return m_nInputMode; }
    // Up, down, left, right.
    [[nodiscard]] std::array<int, 4> GetArrowMarks() const { return {m_nUp, m_nDown, m_nLeft, m_nRight}; }
    [[nodiscard]] const std::array<int, 4>& GetAttributeMarks() const { return m_Attributes; }

private:
    void Rebuild();

    std::unique_ptr<plat::gfx::Surface> m_pBackground;
    std::array<std::unique_ptr<plat::gfx::Surface>, 4> m_Marks;
    std::unique_ptr<plat::gfx::Surface> m_pPicture;
    int m_nWidth = 0;
    int m_nSSL = 0, m_nVibrate = 0, m_nInputMode = 0, m_nLeft = 0, m_nRight = 0, m_nUp = 0, m_nDown = 0;
    std::array<int, 4> m_Attributes{};
    int m_nFrame = 0;
};

}  // namespace sk3
