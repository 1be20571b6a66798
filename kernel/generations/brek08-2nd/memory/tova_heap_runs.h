// The free runs of the single-heap managers (this build's and the BREK05-1st
// build's leaner one): one list in block order, circular through a sentinel
// at index -1; first fit, fixed runs from the top of the highest fitting free
// run and movable ones from the bottom of the lowest; a freed run joins the
// free runs it touches.
//
// The heap hands these its table entries:
//   int32_t Next(int32_t f), Prev(f); void SetNext(f, v), SetPrev(f, v)
//   int32_t Length(int32_t f); void SetLength(f, n)   a free run's length
//   void MakeFree(int32_t index, int32_t length)      the first entry of a new free run
//   int32_t RunLength(int32_t index)                  an allocated run's length
//   void MarkRun(int32_t index, int32_t blocks)       the entries of a new allocated run
//   void AddFreeBlocks(int32_t delta)                 the count of blocks still free
#pragma once

#include <cstdint>

namespace brek082 {

template <class Heap>
void HeapRuns_Unlink(Heap& heap, int32_t f)
{
    const int32_t next = heap.Next(f);
    const int32_t prev = heap.Prev(f);
    heap.SetNext(prev, next);
    heap.SetPrev(next, prev);
}

template <class Heap>
void HeapRuns_LinkAfter(Heap& heap, int32_t prev, int32_t f)
{
    const int32_t next = heap.Next(prev);
    heap.SetPrev(f, prev);
    heap.SetNext(f, next);
    heap.SetNext(prev, f);
    heap.SetPrev(next, f);
}

// The first block of a free stretch of `required` blocks taken out of the
// list, or -1; the caller marks it.
template <class Heap>
int32_t HeapRuns_Search(Heap& heap, int32_t required, bool fixed)
{
    if (fixed) {
        for (int32_t f = heap.Prev(-1); f != -1; f = heap.Prev(f)) {
            const int32_t size = heap.Length(f);
            if (size < required)
                continue;
            if (size == required)
                HeapRuns_Unlink(heap, f);
            else
                heap.SetLength(f, size - required);
            return f + size - required;
        }
        return -1;
    }
    for (int32_t f = heap.Next(-1); f != -1; f = heap.Next(f)) {
        const int32_t size = heap.Length(f);
        if (size < required)
            continue;
        if (size == required) {
            HeapRuns_Unlink(heap, f);
        } else {
            const int32_t rest = f + required;
            const int32_t prev = heap.Prev(f);
            HeapRuns_Unlink(heap, f);
            heap.MakeFree(rest, size - required);
            HeapRuns_LinkAfter(heap, prev, rest);
        }
        return f;
    }
    return -1;
}

// Frees the allocated run at `index`, joined with the free runs it touches.
template <class Heap>
void HeapRuns_Free(Heap& heap, int32_t index)
{
    const int32_t blocks = heap.RunLength(index);
    heap.AddFreeBlocks(blocks);
    int32_t prev = -1;
    while (heap.Next(prev) != -1 && heap.Next(prev) < index)
        prev = heap.Next(prev);
    const int32_t next = heap.Next(prev);
    heap.MakeFree(index, blocks);
    int32_t run = index;
    if (prev != -1 && prev + heap.Length(prev) == index) {
        heap.SetLength(prev, heap.Length(prev) + blocks);
        run = prev;
    } else {
        HeapRuns_LinkAfter(heap, prev, index);
    }
    if (next != -1 && run + heap.Length(run) == next) {
        heap.SetLength(run, heap.Length(run) + heap.Length(next));
        HeapRuns_Unlink(heap, next);
    }
}

// Takes exactly the blocks [index, index + blocks) out of the free run that
// holds them and marks them a run.
template <class Heap>
void HeapRuns_TakeBack(Heap& heap, int32_t index, int32_t blocks)
{
    int32_t f = heap.Next(-1);
    while (f != -1 && f + heap.Length(f) <= index)
        f = heap.Next(f);
    const int32_t end = f + heap.Length(f);
    const int32_t prev = heap.Prev(f);
    if (f < index)
        heap.SetLength(f, index - f);
    else
        HeapRuns_Unlink(heap, f);
    if (index + blocks < end) {
        const int32_t rest = index + blocks;
        heap.MakeFree(rest, end - rest);
        HeapRuns_LinkAfter(heap, f < index ? f : prev, rest);
    }
    heap.MarkRun(index, blocks);
    heap.AddFreeBlocks(-blocks);
}

// The free run holding block i, or -1.
template <class Heap>
int32_t HeapRuns_Holding(Heap& heap, int32_t i)
{
    for (int32_t f = heap.Next(-1); f != -1; f = heap.Next(f)) {
        if (f <= i && i < f + heap.Length(f))
            return f;
    }
    return -1;
}

}  // namespace brek082
