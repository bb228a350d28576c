#pragma once
// The parts of a batch that the executor (VTFileVantler) keeps while it runs, shared by the files
// of its phases and by nothing else.
#include "app/core/vt_file_wrapper.h"
#include "platform/file_rename.h"

#include <QString>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace file_vantler {

// How one item's step ended.
enum class Outcome : unsigned char { Unchanged, Renamed, Merged, Skipped, Failed, Cancelled };

// The batch as a graph: each item that moves waits for the item of the batch that holds its
// new name (its blocker) to move away. Indices are positions in the batch's path order.
struct Plan {
    enum State : unsigned char { Unvisited, Waiting, Done };
    std::vector<QString> destination;  // empty for an item that does not move
    std::vector<qint32> blocker;       // -1: no item of the batch holds the new name
    std::vector<qint32> planned_index; // position among the items that move, or -1
    std::size_t moving = 0;
    std::vector<State> state;
    // The items waiting for each one, in the order they came.
    std::vector<qint32> first_waiter, last_waiter, next_waiter;
    // For a waiting item: towards the first item of its chain that does not wait.
    std::vector<qint32> root;
    // Whether an item belongs to the cycle that is going round now, or to one given up.
    enum CycleMark : unsigned char { NoCycle, InCycle, GivenUp };
    std::vector<CycleMark> cycle;
};

// Reads the identities of the items a batch moves, on a thread of its own, ahead of the
// renames; an item is read either there, before it moves, or by its rename, never both.
class IdentityReader {
public:
    IdentityReader(const std::vector<QString>& paths, const Plan& plan);
    ~IdentityReader();
    // The identity of item `i`, when read before its rename; false: read it after.
    bool take(std::size_t i, std::optional<platform::ItemId>& id);

private:
    enum : unsigned char { Fresh, Reading, Read, Taken };
    std::vector<std::atomic<unsigned char>> state_;
    std::vector<std::optional<platform::ItemId>> ids_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// An item under a temporary name until the rest of its cycle has moved.
struct Parked {
    std::size_t index;
    VTFileWrapperPtr file;
    QString new_name;
    QString original_path;
    QString temporary_path;
};

// The cycle going round now: its parked item and the others, each of which waits for the
// next, in the order they take their new names.
struct Cycle {
    std::size_t parked;
    std::vector<std::size_t> members;
    // The members that took their new names so far, in that order.
    std::vector<std::size_t> moved;
};

// A record standing at a path during the batch.
struct Standing {
    VTFileWrapperPtr record;
    bool of_batch = false; // a record of this batch, not one that stood in its way
    bool moved = false;    // moved there by this batch
};

} // namespace file_vantler
