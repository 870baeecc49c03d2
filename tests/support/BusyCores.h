#ifndef BUSYCORES_H
#define BUSYCORES_H

#include <QtGlobal>

#include <atomic>
#include <thread>
#include <vector>

/**
 * A machine over-booked while it lives: perCore threads for each core that
 * only spin, so that the test's own threads (the program's and another
 * program's) get a core only now and then, as on a build machine that runs
 * several builds at once. The threads end with it.
 */
class BusyCores
{
public:
    explicit BusyCores(int perCore = 2)
    {
        const int cores = qMax(1, static_cast<int>(std::thread::hardware_concurrency()));
        for (int i = 0; i < cores * perCore; ++i)
            m_threads.emplace_back([this] {
                volatile quint64 spins = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spins = spins + 1;
            });
    }
    ~BusyCores()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
    }
    Q_DISABLE_COPY(BusyCores)

    int threads() const { return static_cast<int>(m_threads.size()); }

private:
    std::atomic<bool> m_stop { false };
    std::vector<std::thread> m_threads;
};

#endif
