#ifndef HELPER_HEAPATSTEPS_H
#define HELPER_HEAPATSTEPS_H

#include "exchange/formats/ImportProgress.h"

#include <QtGlobal>

#include <malloc.h>

#include <algorithm>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ZELMO_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELMO_HEAP_ASAN 1
#endif
#endif

#ifdef ZELMO_HEAP_ASAN
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

/**
 * The most heap in use at any step of an import (ImportProgress's watcher)
 * while it lives, above what was in use when it was made: what reading a list
 * holds at once. Counted as the program asked for it (the sanitizer's
 * allocator, or glibc's), so that blocks freed and kept aside by the
 * sanitizer do not count, nor the pages the allocator keeps.
 */
class HeapAtSteps
{
public:
    HeapAtSteps() : m_start(inUse()), m_peak(m_start)
    {
        ImportProgress::setWatcher([this](ImportProgress::Phase) {
            ++steps;
            m_peak = std::max(m_peak, inUse());
        });
    }
    ~HeapAtSteps() { ImportProgress::setWatcher({}); }
    HeapAtSteps(const HeapAtSteps &) = delete;
    HeapAtSteps &operator=(const HeapAtSteps &) = delete;

    qint64 peakGrowth() const { return std::max(m_peak, inUse()) - m_start; }

    static qint64 inUse()
    {
#ifdef ZELMO_HEAP_ASAN
        return qint64(__sanitizer_get_current_allocated_bytes());
#else
        const struct mallinfo2 info = ::mallinfo2();
        return qint64(info.uordblks + info.hblkhd);
#endif
    }

    int steps = 0;

private:
    const qint64 m_start;
    qint64 m_peak;
};

#endif
