// Chains: singly linked records (each with its `fNext`) kept by their first
// and last, so that a record goes on at the end without a walk.
#pragma once

// Puts the record at the end of the chain.
template <typename T>
void TChain_Append(T*& first, T*& last, T* item)
{
    item->fNext = nullptr;
    if (last)
        last->fNext = item;
    else
        first = item;
    last = item;
}
