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
// workers, idle on a condition variable, end with the process).  Workers are
// started as jobs need them, up to the thread count less one; lowering the
// count with set_num_threads ends and joins the workers above it.  In the child
// of a fork only the forking thread exists: the child forgets the parent's
// pool (leaking it, since its locks may be held by threads that are gone) and
// builds a fresh one on its next parallel call.
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine_internal.hpp"

namespace quadd {
namespace engine {

namespace {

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
    struct worker_slot {
        std::thread thread;
        bool retire = false;  // guarded by pool::m
    };

    std::mutex busy;  // held by the caller of the running job
    std::mutex m;     // guards everything below
    std::condition_variable work, finished;
    job *current = nullptr;
    unsigned long generation = 0;
    int helpers = 0;  // workers allowed to take part in the current job
    // Worker i at index i (it takes part when i < helpers).
    std::vector<std::unique_ptr<worker_slot>> workers;

    void worker(int index, worker_slot *self) {
        unsigned long seen = 0;
        std::unique_lock<std::mutex> lk(m);
        for (;;) {
            work.wait(lk, [&] { return generation != seen || self->retire; });
            if (self->retire) return;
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

    // Starts workers up to `want`; stops early if the system refuses a
    // thread.  Called with m held.
    void grow(int want) {
        try {
            workers.reserve(static_cast<std::size_t>(want));
        } catch (...) {
            return;
        }
        // Workers block every signal: signals go to the application's threads.
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &old);
        while (static_cast<int>(workers.size()) < want) {
            std::unique_ptr<worker_slot> w;
            try {
                w.reset(new worker_slot());
                w->thread = std::thread(&pool::worker, this, static_cast<int>(workers.size()), w.get());
            } catch (...) {
                break;
            }
            workers.push_back(std::move(w));  // no reallocation: reserved above
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }

    // Ends the workers from index `keep` on and waits for them (a worker
    // still in a chunk of the running job finishes it first).
    void shrink(int keep) {
        std::vector<std::unique_ptr<worker_slot>> gone;
        {
            std::lock_guard<std::mutex> lk(m);
            if (static_cast<int>(workers.size()) <= keep) return;
            for (std::size_t i = static_cast<std::size_t>(keep); i < workers.size(); ++i) {
                workers[i]->retire = true;
                gone.push_back(std::move(workers[i]));
            }
            workers.resize(static_cast<std::size_t>(keep));
        }
        work.notify_all();
        for (std::unique_ptr<worker_slot> &w : gone) {
            if (w->thread.get_id() == std::this_thread::get_id()) {
                w->thread.detach();  // a chunk lowered the count: this worker ends when it returns
                w.release();         // and keeps its slot
            } else {
                w->thread.join();
            }
        }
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

int clamp_threads(long long n) {
    return n < 1 ? 1 : n > max_num_threads ? max_num_threads : static_cast<int>(n);
}

int default_threads() {
    const char *env = getenv("DUBLA_NUM_THREADS");
    const std::string s = strip(env);
    if (!s.empty()) {
        char *end = nullptr;
        const long long v = strtoll(s.c_str(), &end, 10);  // too large: LLONG_MAX, capped below
        if (end != s.c_str() && *end == '\0' && v >= 1) return clamp_threads(v);
        note_warning("dubla: DUBLA_NUM_THREADS=" + quote_env(env) +
                     " is not a whole number of at least 1; it is ignored and the number of CPUs "
                     "available is used");
    }
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int c = CPU_COUNT(&set);
        if (c >= 1) return clamp_threads(c);
    }
    const unsigned h = std::thread::hardware_concurrency();
    return h >= 1 ? clamp_threads(h) : 1;
}

}  // namespace

int get_num_threads() {
    int n = thread_count.load(std::memory_order_relaxed);
    if (n == 0) {
        // The environment is read (and a bad value reported) once.
        static std::once_flag read_env;
        std::call_once(read_env, [] {
            if (thread_count.load(std::memory_order_relaxed) != 0) return;
            int expected = 0;
            thread_count.compare_exchange_strong(expected, default_threads());
        });
        n = thread_count.load(std::memory_order_relaxed);
    }
    return n;
}

void set_num_threads(int n) {
    n = clamp_threads(n);
    thread_count.store(n, std::memory_order_relaxed);
    if (pool *p = the_pool.load(std::memory_order_acquire)) p->shrink(n - 1);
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
        // The count again, under the lock that set_num_threads shrinks the
        // pool under: a job never starts workers above a count just lowered.
        const std::size_t count = static_cast<std::size_t>(get_num_threads());
        const int want = static_cast<int>(count - 1 < j.nchunks - 1 ? count - 1 : j.nchunks - 1);
        if (static_cast<int>(p.workers.size()) < want) p.grow(want);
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
