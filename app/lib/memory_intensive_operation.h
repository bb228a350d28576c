#pragma once
// Marks work that makes many short-lived objects at once (an icon load, writing the presets
// file). Memory is released by scope here, so the block simply runs; its result and any failure
// reach the caller unchanged.
#include <utility>

namespace MemoryIntensiveOperation {

template <class F> decltype(auto) perform_memory_intensive_operation(F&& block) {
    return std::forward<F>(block)();
}

} // namespace MemoryIntensiveOperation
