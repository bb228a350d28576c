#pragma once
// The one thing the rename log and a batch's journal share: the room the journal keeps for the
// log's lines, which the log writes out.
#include <QtGlobal>

#include <atomic>

// The room in a journal for the rename log's lines that its writer has not yet written, shared
// with the log (VTLogger), which appends to it on the batch's thread and writes it out on its
// own. A ring: offsets count the bytes since the batch began, and byte n is at n % capacity.
struct VTLogSpool {
    char* data = nullptr;
    quint64 capacity = 0;
    // Bytes appended, and bytes written to the log.
    std::atomic<quint64>* end = nullptr;
    std::atomic<quint64>* written = nullptr;
    // A write to the log under way: up to which offset, and the log's size before it (so that
    // what a write left behind is told from what it never wrote).
    std::atomic<quint64>* writing_to = nullptr;
    std::atomic<quint64>* log_size_before = nullptr;
};
