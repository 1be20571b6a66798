// Growable arrays and string lists of the application framework.
//
// GrowArray keeps its elements contiguous and grows its capacity as the
// class library's arrays do: by the caller's step, or, when that is 0, by
// an eighth of the current size, at least 4 and at most 1024 elements at a
// time (never less than what is asked for). New elements are
// value-initialised: zero for plain records, default-constructed otherwise.
#pragma once

#include <algorithm>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace plat::ui {

template <typename T>
class GrowArray {
public:
    [[nodiscard]] int32_t GetSize() const { return static_cast<int32_t>(items_.size()); }
    [[nodiscard]] int32_t GetUpperBound() const { return GetSize() - 1; }
    [[nodiscard]] int32_t GetCapacity() const { return static_cast<int32_t>(items_.capacity()); }
    [[nodiscard]] bool IsEmpty() const { return items_.empty(); }

    // Resizes to `count` (surplus elements are destroyed); growBy -1 keeps the step.
    void SetSize(int32_t count, int32_t growBy = -1)
    {
        if (growBy >= 0)
            growBy_ = growBy;
        if (count <= 0) {
            items_.clear();
            items_.shrink_to_fit();
            return;
        }
        Reserve(count);
        items_.resize(static_cast<size_t>(count));
    }

    [[nodiscard]] const T& GetAt(int32_t index) const { return items_.at(static_cast<size_t>(index)); }
    [[nodiscard]] T& ElementAt(int32_t index) { return items_.at(static_cast<size_t>(index)); }
    T& operator[](int32_t index) { return ElementAt(index); }
    const T& operator[](int32_t index) const { return GetAt(index); }
    void SetAt(int32_t index, const T& value) { ElementAt(index) = value; }

    // Sets element `index` (0 or more), growing the array to index + 1 when
    // needed. An index below 0, or one whose count would not fit, names no
    // element and changes nothing.
    void SetAtGrow(int32_t index, const T& value)
    {
        if (index < 0 || index == INT32_MAX)
            return;
        if (index >= GetSize())
            SetSize(index + 1);
        items_[static_cast<size_t>(index)] = value;
    }
    int32_t Add(const T& value)
    {
        const int32_t index = GetSize();
        SetAtGrow(index, value);
        return index;
    }
    void InsertAt(int32_t index, const T& value)
    {
        Reserve(GetSize() + 1);
        items_.insert(items_.begin() + std::clamp(index, 0, GetSize()), value);
    }
    void RemoveAt(int32_t index, int32_t count = 1)
    {
        if (index < 0 || count <= 0 || index >= GetSize())
            return;
        const auto first = items_.begin() + index;
        items_.erase(first, first + std::min(count, GetSize() - index));
    }
    void RemoveAll() { SetSize(0); }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    void Reserve(int32_t count)
    {
        const int32_t capacity = GetCapacity();
        if (count <= capacity)
            return;
        int32_t step = growBy_;
        if (step == 0)
            step = std::clamp(GetSize() / 8, 4, 1024);
        items_.reserve(static_cast<size_t>(std::max(count, capacity + step)));
    }

    std::vector<T> items_;
    int32_t growBy_ = 0;
};

// A list of ANSI texts in order.
using StringList = std::list<std::string>;

}  // namespace plat::ui
