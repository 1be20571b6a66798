// The status indicator of the handset's screen.
#include "app/dialogs/status_indicator.h"

#include <utility>

#include "platform/loop/loop.h"
#include "platform/ui/resources.h"

namespace sk3 {

namespace gfx = plat::gfx;

namespace {

// Draws the strip at the top of the handset's screen into one off-screen picture, which the owner
// fetches with GetPicture. Setters store a value and call Rebuild, which repaints the whole
// picture from the stored fields, so the order of setter calls doesn't matter. There is no picture
// until SetIndicatorWidth gets a client width above twice the border; until then values are only
// kept, and they appear once the picture exists. StepProgress moves the progress bars on, driven
// by a timer on the window passed in.
constexpr gfx::ColorRef kInk = 0x00303030;
constexpr gfx::ColorRef kLit = 0x0000A000;  // green

// A loaded picture is copied at its own size; `size` only centres it and sizes the plain square
// drawn when `picture` is null. With kHeight 26, a size of 10 starts at row 8 and a size of 6 at
// row 10.
void Mark(gfx::DrawContext& dc, const gfx::Surface* picture, int x, int size, gfx::ColorRef colour)
{
    const int y = (CStatusIndicator::kHeight - size) / 2;
    if (picture) {
        // The cast is needed because a DrawContext takes a non-const surface; the picture is only
        // the source of the copy.
        gfx::DrawContext from(const_cast<gfx::Surface*>(picture), {}, picture->bounds());
        gfx::BitBlt(dc, x, y, picture->width(), picture->height(), from, 0, 0);
        return;
    }
    gfx::FillRect(dc, {x, y, x + size, y + size}, colour);
}

// An arrow-key mark: a small triangle pointing the way the page goes on, in
// the 6x8 cell from (x, 9), so each of the four reads for what it is.
enum class Way { kUp, kDown, kLeft, kRight };

void ArrowMark(gfx::DrawContext& dc, int x, Way way)
{
    for (int k = 0; k < 4; ++k) {
        // `narrow` is half the width of slice k, so a slice is 2 * narrow + 1 dots. Up grows 1, 3,
        // 5, 7 from the top row; right shrinks 7, 5, 3, 1 towards its point.
        const int narrow = way == Way::kUp || way == Way::kLeft ? k : 3 - k;  // 0 at the point
        if (way == Way::kUp || way == Way::kDown)
            gfx::FillRect(dc, {x + 3 - narrow, 11 + k, x + 3 + narrow + 1, 12 + k}, kInk);
        else
            gfx::FillRect(dc, {x + 1 + k, 13 - narrow, x + 2 + k, 14 + narrow}, kInk);
    }
}

}  // namespace

CStatusIndicator::CStatusIndicator()
{
    m_pBackground = plat::ui::LoadBitmapResource(kBackgroundBitmap);
    for (size_t i = 0; i < m_Marks.size(); ++i)
        m_Marks[i] = plat::ui::LoadBitmapResource(kFirstMarkBitmap + static_cast<uint32_t>(i));
}

CStatusIndicator::~CStatusIndicator() = default;

void CStatusIndicator::SetIndicatorWidth(int clientWidth)
{
    const int width = clientWidth - 2 * kBorder;
    if (width == m_nWidth)
        return;
    m_nWidth = width;
    // A 240-dot client gives a 224-dot picture. At zero or less the picture is dropped, and
    // Rebuild then does nothing.
    m_pPicture = width > 0 ? gfx::Surface::Create(width, kHeight, 32) : nullptr;
    Rebuild();
}

#define SK3_MARK_SETTER(name, member) \
    void CStatusIndicator::name(int value) \
    {                                      \
        member = value;                    \
        Rebuild();                         \
    }
SK3_MARK_SETTER(SetSSLMark, m_nSSL)
SK3_MARK_SETTER(SetVibrateMark, m_nVibrate)
SK3_MARK_SETTER(SetInputModeMark, m_nInputMode)
SK3_MARK_SETTER(SetLeftMark, m_nLeft)
SK3_MARK_SETTER(SetRightMark, m_nRight)
SK3_MARK_SETTER(SetUpMark, m_nUp)
SK3_MARK_SETTER(SetDownMark, m_nDown)
#undef SK3_MARK_SETTER

void CStatusIndicator::SetAttributeMarks(short a, short b, short c, int on)
{
    // The first two marks exclude each other, and other values of `a` leave both alone. Likewise b
    // = 2 or c = 3 changes nothing.
    if (a == 7) {
        m_Attributes[0] = on;
        m_Attributes[1] = 0;
    } else if (a == 6) {
        m_Attributes[1] = on;
        m_Attributes[0] = 0;
    }
    if (b == 4)
        m_Attributes[2] = on;
    else if (b <= 0)
        m_Attributes[2] = 0;
    if (c == 5)
        m_Attributes[3] = on;
    else if (c <= 0)
        m_Attributes[3] = 0;
    Rebuild();
}

void CStatusIndicator::ClearAttributeMarks()
{
    m_Attributes = {};
    Rebuild();
}

void CStatusIndicator::StepProgress(bool on, plat::WindowHandle timerWindow)
{
    if (on) {
        // Frame 0 or 4 leads to 1, so the bars fill up and start over.
        m_nFrame = m_nFrame % 4 + 1;
        if (timerWindow != plat::kNoWindow)
            plat::WindowTimerSet(timerWindow, kProgressTimer, kProgressPeriodMs);
    } else {
        m_nFrame = 0;
    }
    Rebuild();
}

void CStatusIndicator::Rebuild()
{
    if (!m_pPicture)
        return;
    gfx::DrawContext dc(m_pPicture.get(), {}, m_pPicture->bounds());
    if (m_pBackground) {
        gfx::DrawContext from(m_pBackground.get(), {}, m_pBackground->bounds());
        gfx::StretchBlt(dc, m_pPicture->bounds(), from, m_pBackground->bounds());
    } else {
        gfx::FillRect(dc, m_pPicture->bounds(), 0x00E8E8E8);
        gfx::FillRect(dc, {0, kHeight - 1, m_nWidth, kHeight}, 0x00A0A0A0);
    }
    // From the left: the progress frames, the SSL and vibration marks, the input mode.
    int x = 2;
    // Bars start at 2, 7, 12 and 17. The steps after them are taken whether or not a mark is on,
    // so SSL stays at 26, vibration at 40 and the input mode at 54.
    for (int i = 1; i <= 4; ++i, x += 5)
        gfx::FillRect(dc, {x, 8, x + 3, 18}, i <= m_nFrame ? kLit : 0x00C0C0C0);
    x += 4;
    if (m_nSSL)
        Mark(dc, m_Marks[0].get(), x, kMarkSize, kInk);
    x += 14;
    if (m_nVibrate)
        Mark(dc, m_Marks[1].get(), x, kMarkSize, kInk);
    x += 14;
    for (int i = 0; i < m_nInputMode && i < 4; ++i, x += 4)
        gfx::FillRect(dc, {x, 10, x + 3, 16}, kInk);
    // From the right: the four arrow-key marks, then the display attributes.
    int right = m_nWidth - 2;
    const std::pair<int, Way> arrows[] = {
        {m_nRight, Way::kRight}, {m_nLeft, Way::kLeft}, {m_nDown, Way::kDown}, {m_nUp, Way::kUp}};
    for (const auto& [on, way] : arrows) {
        right -= 8;
        if (on)
            ArrowMark(dc, right, way);
    }
    // Counting down while moving left leaves the attributes in index order from left to right. In
    // a 224-dot picture the arrows start at 190 to 214 and the attributes at 158 to 182.
    for (size_t i = m_Attributes.size(); i-- > 0;) {
        right -= 8;
        if (m_Attributes[i])
            Mark(dc, i < 2 ? m_Marks[2].get() : m_Marks[3].get(), right, kAttributeMarkSize, kLit);
    }
}

}  // namespace sk3
