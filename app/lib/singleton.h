#pragma once
// Gives a class one lazily made instance: `class X : public Singleton<X>`, reached as
// X::instance(). The instance lives until the process ends and is never replaced.
//
// A class that must finish setting itself up after it is reachable (because its set-up asks for
// its own instance again) defines `void did_become_instance()`, which runs right after the
// object is stored, so such a re-entrant call gets the object instead of making a second one.
#include <atomic>
#include <mutex>

template <class T> class Singleton {
public:
    static T& instance() {
        if (T* p = slot().load(std::memory_order_acquire))
            return *p;
        std::lock_guard lock(creation_mutex());
        if (T* p = slot().load(std::memory_order_acquire))
            return *p;
        T* made = new T();
        slot().store(made, std::memory_order_release);
        if constexpr (requires(T & t) { t.did_become_instance(); })
            made->did_become_instance();
        return *made;
    }

    // True once the instance exists (never makes it).
    static bool has_instance() { return slot().load(std::memory_order_acquire) != nullptr; }

protected:
    Singleton() = default;
    ~Singleton() = default;

private:
    static std::atomic<T*>& slot() {
        static std::atomic<T*> s{nullptr};
        return s;
    }
    static std::recursive_mutex& creation_mutex() {
        static std::recursive_mutex m;
        return m;
    }
};
