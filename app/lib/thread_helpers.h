#pragma once
// Running work on the main thread from anywhere.
#include "platform/main_thread.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <type_traits>

namespace ThreadHelpers {

// Runs `block` on the main thread and returns its result: inline when already on the main
// thread, otherwise queued and waited for. Gives an empty optional when the block could not
// run because the application is quitting.
template <class F> auto perform_on_main_thread_and_wait(F&& block) {
    using R = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<R>) {
        return platform::run_on_main_thread(std::function<void()>(std::forward<F>(block)), true);
    } else {
        std::optional<R> result;
        platform::run_on_main_thread([&] { result.emplace(block()); }, true);
        return result;
    }
}

// Whether a block handed to the main thread from the main thread itself runs at once or in a
// later turn of the event loop.
enum class OnMainThread { now, later };

// Runs `block` on the main thread without ever waiting for it: queued for a later turn of the
// main loop from another thread; from the main thread inline, or also queued when `on_main` is
// `later`. A block queued for `context` is dropped when `context` is gone by then (whatever
// thread `context` belongs to). Blocks queued from one thread run in order. False when the block
// could not be handed over because the application is quitting.
template <class F> bool post_to_main_thread(QObject* context, OnMainThread on_main, F&& block) {
    if (on_main == OnMainThread::now && platform::is_main_thread()) {
        std::forward<F>(block)();
        return true;
    }
    if (!context)
        return platform::run_on_main_thread(std::function<void()>(std::forward<F>(block)), false);
    return platform::run_on_main_thread(
        [guard = QPointer<QObject>(context), fn = std::forward<F>(block)]() mutable {
            if (guard)
                fn();
        },
        false);
}

// The same, inline when already on the main thread.
template <class F> bool post_to_main_thread(QObject* context, F&& block) {
    return post_to_main_thread(context, OnMainThread::now, std::forward<F>(block));
}

inline bool is_main_thread() {
    return platform::is_main_thread();
}

} // namespace ThreadHelpers
