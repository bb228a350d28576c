#pragma once
// Running work on the main thread from anywhere.
#include "platform/main_thread.h"

#include <QMetaObject>
#include <QObject>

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

// Queues `block` on the main thread and returns at once; also on the main thread the block runs
// only in a later turn of the event loop. Blocks queued from one thread run in order.
inline void perform_on_main_thread_without_waiting(std::function<void()> block) {
    platform::run_on_main_thread(std::move(block), false);
}

// Runs `block` at once on the main thread, else queues it there and returns at once. A block
// queued for `context` is dropped when `context` is destroyed first.
inline void perform_on_main_thread(QObject* context, std::function<void()> block) {
    if (platform::is_main_thread())
        block();
    else if (context)
        QMetaObject::invokeMethod(context, std::move(block), Qt::QueuedConnection);
    else
        platform::run_on_main_thread(std::move(block), false);
}

inline bool is_main_thread() {
    return platform::is_main_thread();
}

} // namespace ThreadHelpers
