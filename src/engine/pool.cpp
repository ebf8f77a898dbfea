// pool.cpp - the worker pool behind parallel_chunks.
//
// One job runs at a time: the caller posts it, the workers and the caller
// take chunks from a shared counter, and the caller returns when every chunk
// is done and no worker still looks at the job.  A second caller that finds a
// job running (another thread, or a chunk function calling back into the
// engine) runs its own chunks inline instead of waiting.  Each chunk covers
// the same rows whatever the thread count, and the kernels are element-wise,
// so results never depend on the number of threads.
//
// Lifetime: the pool is created on first parallel use and never destroyed
// (no static destructor joins threads that may be blocked at exit; the
// workers, idle on a condition variable, end with the process).  In the child
// of a fork only the forking thread exists: the child forgets the parent's
// pool (leaking it, since its locks may be held by threads that are gone) and
// builds a fresh one on its next parallel call.
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine_internal.hpp"

namespace quadd {
namespace engine {

namespace {

constexpr int max_threads = 1024;

struct job {
    void (*fn)(void *, size_t, size_t);
    void *ctx;
    size_t n, chunk, nchunks;
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    int users = 0;  // workers inside run(); guarded by pool::m
};

void run(job &j) {
    for (;;) {
        const size_t c = j.next.fetch_add(1, std::memory_order_relaxed);
        if (c >= j.nchunks) return;
        const size_t begin = c * j.chunk;
        const size_t end = j.n - begin < j.chunk ? j.n : begin + j.chunk;
        j.fn(j.ctx, begin, end);
        j.done.fetch_add(1, std::memory_order_acq_rel);
    }
}

struct pool {
    std::mutex busy;  // held by the caller of the running job
    std::mutex m;     // guards everything below
    std::condition_variable work, finished;
    job *current = nullptr;
    unsigned long generation = 0;
    int helpers = 0;   // workers allowed to take part in the current job
    int spawned = 0;   // workers started (worker i takes part when i < helpers)

    void worker(int index) {
        unsigned long seen = 0;
        std::unique_lock<std::mutex> lk(m);
        for (;;) {
            work.wait(lk, [&] { return generation != seen; });
            seen = generation;
            job *j = current;
            if (j == nullptr || index >= helpers) continue;
            ++j->users;
            lk.unlock();
            run(*j);
            lk.lock();
            --j->users;
            finished.notify_all();
        }
    }

    // Starts workers up to `want`; stops early if the system refuses a thread.
    void grow(int want) {
        // Workers block every signal: signals go to the application's threads.
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &old);
        while (spawned < want) {
            try {
                std::thread(&pool::worker, this, spawned).detach();
            } catch (...) {
                break;
            }
            ++spawned;
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
};

std::mutex create_lock;              // guards `the_pool` creation; held across fork
std::atomic<pool *> the_pool{nullptr};
std::atomic<int> thread_count{0};    // 0: not yet read from the environment

void before_fork() { create_lock.lock(); }
void after_fork_parent() { create_lock.unlock(); }
void after_fork_child() {
    the_pool.store(nullptr, std::memory_order_relaxed);  // the parent's, leaked on purpose
    create_lock.unlock();
}

pool &get_pool() {
    pool *p = the_pool.load(std::memory_order_acquire);
    if (p != nullptr) return *p;
    std::lock_guard<std::mutex> g(create_lock);
    p = the_pool.load(std::memory_order_relaxed);
    if (p == nullptr) {
        static bool registered = false;
        if (!registered) {
            pthread_atfork(before_fork, after_fork_parent, after_fork_child);
            registered = true;
        }
        p = new pool();
        the_pool.store(p, std::memory_order_release);
    }
    return *p;
}

int default_threads() {
    const char *env = getenv("DUBLA_NUM_THREADS");
    if (env != nullptr && *env != '\0') {
        char *end = nullptr;
        const long v = strtol(env, &end, 10);
        if (end != env && *end == '\0' && v >= 1) return v > max_threads ? max_threads : static_cast<int>(v);
    }
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int c = CPU_COUNT(&set);
        if (c >= 1) return c;
    }
    const unsigned h = std::thread::hardware_concurrency();
    return h >= 1 ? static_cast<int>(h) : 1;
}

}  // namespace

int get_num_threads() {
    int n = thread_count.load(std::memory_order_relaxed);
    if (n == 0) {
        int expected = 0;
        thread_count.compare_exchange_strong(expected, default_threads());
        n = thread_count.load(std::memory_order_relaxed);
    }
    return n;
}

void set_num_threads(int n) {
    if (n < 1) n = 1;
    if (n > max_threads) n = max_threads;
    thread_count.store(n, std::memory_order_relaxed);
}

void parallel_chunks(size_t n, size_t chunk, void (*fn)(void *, size_t, size_t), void *ctx) {
    if (n == 0) return;
    if (chunk == 0) chunk = 1;
    const int threads = get_num_threads();
    if (threads <= 1 || n <= chunk) {
        fn(ctx, 0, n);
        return;
    }
    job j;
    j.fn = fn, j.ctx = ctx, j.n = n, j.chunk = chunk, j.nchunks = (n - 1) / chunk + 1;
    pool &p = get_pool();
    if (!p.busy.try_lock()) {  // a job is running: do this one here
        run(j);
        return;
    }
    {
        std::lock_guard<std::mutex> lk(p.m);
        const int want = threads - 1 < static_cast<int>(j.nchunks) - 1 ? threads - 1 : static_cast<int>(j.nchunks) - 1;
        if (p.spawned < want) p.grow(want);
        p.helpers = want;
        p.current = &j;
        ++p.generation;
    }
    p.work.notify_all();
    run(j);
    {
        std::unique_lock<std::mutex> lk(p.m);
        p.finished.wait(lk, [&] { return j.users == 0 && j.done.load(std::memory_order_acquire) == j.nchunks; });
        p.current = nullptr;
    }
    p.busy.unlock();
}

}  // namespace engine
}  // namespace quadd
