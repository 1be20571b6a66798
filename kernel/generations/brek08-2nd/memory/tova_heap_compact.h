// The compaction walk of the single-heap managers (this build's and the
// BREK05-1st build's leaner one): unlocked movable runs move down into the
// free runs below them, first whole runs that fit into the lowest free run
// (looked for window by window from the top, each free run remembering the
// smallest movable run above it that did not fit), else the runs just above
// that free run slide down until one that cannot move stops them.
//
// The heap hands the walk its free-run list (index -1 is the sentinel) and
// its runs:
//   int32_t Blocks()                     blocks of the area
//   int32_t Next(int32_t f), Prev(f)     free-run neighbours, -1 ends
//   int32_t Length(int32_t f)            a free run's length
//   void SetScratch(int32_t f, int32_t)  and int32_t Scratch(f): the run's memo
//   bool IsFrag(int32_t i)               an allocated block that is a fragment block
//   int32_t RunLength(int32_t i)         the length an end entry of a run records
//   void CheckRunStart(int32_t start, int32_t length)  the manager's own checks
//   bool Movable(int32_t start)          unlocked and movable
//   bool MoveRun(int32_t start)          moved lower (false: it stays)
//   int32_t FreeRunHolding(int32_t i)    the free run holding block i, or -1
// The manager itself does nothing while compaction is disabled or while it
// has at most one free run.
#pragma once

#include <cstdint>

namespace brek082 {

template <class Heap>
void HeapCompactWalk(Heap& heap)
{
    const int32_t limit = heap.Blocks();
    for (int32_t f = heap.Next(-1); f != -1; f = heap.Next(f))
        heap.SetScratch(f, 0);
    int32_t done = -1;    // free runs up to here can take nothing more
    int32_t top = limit;  // nothing movable lies above here
    for (;;) {
        const int32_t highest = heap.Prev(-1);
        const int32_t second = highest == -1 ? -1 : heap.Prev(highest);
        if (!(done < top && second != -1 && done < second))
            return;
        int32_t h = heap.Next(-1);
        while (h != -1 && h <= done)
            h = heap.Next(h);
        if (h == -1)
            return;
        heap.SetScratch(h, 0);
        const int32_t hs = heap.Length(h);

        // One movable run that fits into h, window by window from the top.
        bool moved = false;
        int32_t upper = top;
        int32_t g = heap.Prev(-1);
        while (g != -1 && g >= top)
            g = heap.Prev(g);
        for (; g != -1 && g > done && !moved; g = heap.Prev(g)) {
            const int32_t bottom = g + heap.Length(g);
            const int32_t memo = heap.Scratch(g);
            if (memo == 0 || memo <= hs) {
                int32_t smallest = limit;
                for (int32_t i = upper - 1; i >= bottom;) {
                    if (heap.IsFrag(i)) {
                        --i;
                        continue;
                    }
                    const int32_t length = heap.RunLength(i);
                    const int32_t start = i - length + 1;
                    heap.CheckRunStart(start, length);
                    if (length <= 0 || start < bottom)
                        break;
                    if (heap.Movable(start)) {
                        if (length <= hs && heap.MoveRun(start)) {
                            const int32_t old = heap.FreeRunHolding(start);
                            if (old >= 0)
                                heap.SetScratch(old, 0);
                            moved = true;
                            break;
                        }
                        if (length < smallest)
                            smallest = length;
                    }
                    i = start - 1;
                }
                if (moved)
                    break;
                heap.SetScratch(g, smallest);
                if (smallest == limit && upper == top)
                    top = g;
            }
            upper = g;
        }
        if (moved)
            continue;

        // Nothing fits: slide the runs above h down until one that cannot move stops them.
        const int32_t next = heap.Next(h) == -1 ? heap.Blocks() : heap.Next(h);
        int32_t i = h + hs;
        bool blocked = false;
        while (i < next) {
            if (heap.IsFrag(i) || !heap.Movable(i)) {
                blocked = true;
                break;
            }
            const int32_t length = heap.RunLength(i);
            if (!heap.MoveRun(i)) {
                blocked = true;
                break;
            }
            i += length;
        }
        if (blocked)
            done = h;
    }
}

}  // namespace brek082
