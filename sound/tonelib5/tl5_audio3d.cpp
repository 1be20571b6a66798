// tonelib5's 3D sound objects. Stepping runs on the player's sound thread
// under the player's lock and takes no lock of its own; everything else
// holds the object's lock, and enable and disable the pool's inside it.
#include "sound/tonelib5/tl5_audio3d.h"

#include <algorithm>
#include <cmath>

namespace tl5 {

namespace {

// Moves up to eight sound sources towards their targets in equal steps, handing each new position
// and velocity to the attached player. Enable reserves channels from the shared pool and clears
// the sources. SetPosition, PlaceSource and Event set a target and a step count; StepAll then uses
// up one step per call and runs the callback when a move ends. Enable, Disable and SetCallback
// refuse while the player reports state 3.
constexpr double kDegree = 0.017453292519444445;

}  // namespace

// Azimuth 0 with elevation 0 points along z, and azimuth 90 along x: azimuth 90, elevation 0,
// distance 2 gives about (2, 0, 0).
void PolarToCartesian(double azimuth, double elevation, double distance, float out[3])
{
    const double a = azimuth * kDegree, e = elevation * kDegree;
    out[0] = float(std::sin(a) * std::cos(e) * distance);
    out[1] = float(std::sin(e) * distance);
    out[2] = float(std::cos(a) * std::cos(e) * distance);
}

// Wrong state, no channels, pool overflow and both step failures share -14, so a caller can't tell
// them apart.
int32_t Audio3DResult(int32_t internal)
{
    switch (internal) {
    case kOk: return 0;
    case kBadInput: return -3;
    case kBadMode: return -10;
    default: return -14;
    }
}

Audio3D::~Audio3D()
{
    // A disabled object has already given its channels back; adding them again would count them
    // twice.
    if (enabled_) {
        std::lock_guard pool(pool_.lock);
        pool_.free += count_;
    }
}

int32_t Audio3D::Enable(int32_t kind, int32_t sources)
{
    std::lock_guard own(lock_);
    if (enabled_)
        return kWrongState;
    if (kind != 1 && kind != 2)
        return kBadInput;
    if (Playing())
        return kWrongState;
    // A negative count would hand channels to the pool.
    if (sources < 0)
        return kBadInput;
    std::lock_guard pool(pool_.lock);
    // Checked and subtracted under one hold of the pool's lock. With 8 free, a request for 5
    // leaves 3, and a following one for 4 fails and changes nothing.
    if (pool_.free < sources || sources > kSources)
        return kNoChannels;
    pool_.free -= sources;
    enabled_ = true;
    kind_ = Placement(kind);
    count_ = sources;
    // Zero steps make StepAll pass over a source until it is first placed.
    for (Source& s : sources_)
        s = Source{};
    return kOk;
}

int32_t Audio3D::Disable()
{
    std::lock_guard own(lock_);
    if (!enabled_)
        return kOk;
    if (Playing())
        return kWrongState;
    std::lock_guard pool(pool_.lock);
    // On overflow the object stays enabled and keeps its count.
    if (pool_.free + count_ > pool_.ceiling)
        return kPoolOverflow;
    pool_.free += count_;
    enabled_ = false;
    count_ = 0;
    return kOk;
}

int32_t Audio3D::Reserved() const { return Playing() ? kWrongState : kBadInput; }

int32_t Audio3D::SetCallback(const Callback3DRecord* record)
{
    std::lock_guard own(lock_);
    // The stated size must be the handset's 12, not this machine's sizeof. A null record passes
    // and removes the callback.
    if (record && record->size != kCallback3DRecordSize)
        return kBadInput;
    if (Playing())
        return kWrongState;
    callback_ = record ? record->function : nullptr;
    user_ = record ? record->user : nullptr;
    return kOk;
}

// Whole blocks in the time, plus one, so the result is at least 1 for a positive rate: 1000 ms at
// 32000 Hz with 4096-frame blocks is 7.8, cut to 7, giving 8. The product is 64-bit because rate
// times milliseconds soon outgrows 32 bits.
int32_t Audio3D::Steps(uint32_t timeMs) const { return int32_t(int64_t(rate_) * timeMs / (int64_t(block_) * 1000) + 1); }

void Audio3D::MoveTo(Source& s, const float target[3], uint32_t timeMs)
{
    for (int i = 0; i < 3; ++i)
        s.target[i] = target[i];
    // With a single step, the next StepAll lands on the target at once and never reads the
    // increment.
    if (timeMs == 0) {
        for (float& v : s.velocity)
            v = 0;
        s.steps = 1;
        return;
    }
    s.steps = Steps(timeMs);
    for (int i = 0; i < 3; ++i) {
        const float distance = s.target[i] - s.current[i];
        // Velocity is per second, for the player; the increment is per step. Moving 2 units in
        // 1000 ms over 8 steps gives velocity 2 and increment 0.25.
        s.velocity[i] = float(distance / (timeMs * 0.001));
        s.increment[i] = distance / float(s.steps);
    }
}

int32_t Audio3D::SetPosition(const Position3DRecord* r)
{
    std::lock_guard own(lock_);
    if (!r || r->size != sizeof(Position3DRecord))
        return kBadInput;
    if (!enabled_)
        return kWrongState;
    // Sources of the melody kind are moved by Event, so the request is accepted without effect.
    if (kind_ != Placement::application)
        return kOk;
    float at[3] = {float(r->x), float(r->y), float(r->z)};
    if (!r->cartesian)
        PolarToCartesian(r->x, r->y, r->z, at);
    // PlaceSource takes the lock again, which works only because it is recursive.
    return PlaceSource(0, r->mode, at, r->timeMs);
}

int32_t Audio3D::PlaceSource(int k, int32_t mode, const float at[3], uint32_t timeMs)
{
    std::lock_guard own(lock_);
    if (mode < 0 || mode > 2)
        return kBadMode;
    Source& s = sources_[k];
    if (mode == 2) {
        MoveTo(s, at, timeMs);
        return kOk;
    }
    for (int i = 0; i < 3; ++i)
        s.current[i] = s.target[i] = mode == 0 ? 0.0f : at[i], s.velocity[i] = 0;
    // The source is already in place, but one step is left so that the next StepAll hands it to
    // the player and runs the callback.
    s.steps = 1;
    return kOk;
}

int32_t Audio3D::GetPosition(Position3DResult* result)
{
    std::lock_guard own(lock_);
    if (!result || result->size != sizeof(Position3DResult))
        return kBadInput;
    if (!enabled_)
        return kWrongState;
    result->one = 1;
    result->x = sources_[0].current[0], result->y = sources_[0].current[1], result->z = sources_[0].current[2];
    return kOk;
}

int32_t Audio3D::StepAll()
{
    for (int k = 0; k < count_; ++k) {
        Source& s = sources_[k];
        if (s.steps <= 0)
            continue;
        // The last step copies the target instead of adding, so rounding in the summed increments
        // leaves no error.
        const bool last = s.steps == 1;
        for (int i = 0; i < 3; ++i) {
            if (last)
                s.current[i] = s.target[i], s.velocity[i] = 0;
            else
                s.current[i] += s.increment[i];
        }
        const int32_t placed = player_ ? player_->Place(k, s.current, s.velocity) : kNoBuffers;
        // Returning before the decrement keeps this source's step count, and the sources after it
        // are not stepped.
        if (placed != kOk)
            return placed == kDeviceFailure ? kStepDeviceFailure : kStepFailure;
        --s.steps;
        if (last && callback_)
            callback_(1, user_);
    }
    return kOk;
}

// The caller holds the lock. Resting sources are placed too, and no steps are used up.
int32_t Audio3D::ApplyLocked()
{
    for (int k = 0; k < count_; ++k) {
        const int32_t placed = player_ ? player_->Place(k, sources_[k].current, sources_[k].velocity) : kNoBuffers;
        if (placed != kOk)
            return placed == kDeviceFailure ? kStepDeviceFailure : kStepFailure;
    }
    return kOk;
}

int32_t Audio3D::ApplyAll()
{
    std::lock_guard own(lock_);
    return ApplyLocked();
}

int32_t Audio3D::ResetAll()
{
    std::lock_guard own(lock_);
    for (Source& s : sources_) {
        // Targets and increments may stay stale, since StepAll ignores a source without steps.
        s.steps = 0;
        for (int i = 0; i < 3; ++i)
            s.current[i] = s.velocity[i] = 0;
    }
    return ApplyLocked();
}

int32_t Audio3D::Event(const Event3DRecord* r)
{
    if (kind_ == Placement::application)
        return kOk;
    if (!r || r->size != sizeof(Event3DRecord) || r->source < 2 || r->source > 9)
        return kStepFailure;
    Source& s = sources_[r->source - 2];
    // An unfinished move jumps to its end first, so the new one starts where the old one was
    // heading.
    if (s.steps > 0)
        for (int i = 0; i < 3; ++i)
            s.current[i] = s.target[i];
    float at[3];
    PolarToCartesian(r->azimuth, r->elevation, r->distance, at);
    // A negative time counts as 0; converted directly, -1 would become a move of 4294967295 ms.
    MoveTo(s, at, uint32_t(std::max(0, r->timeMs)));
    return kOk;
}

}  // namespace tl5
