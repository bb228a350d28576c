#pragma once
// The journal of a running batch, so that a batch stopped by a crash or a kill leaves no item
// under a temporary name. It lives in the user's state folder ($XDG_STATE_HOME/Vantler) as one
// file per batch, locked while its batch runs, and holds:
// - the batch's planned renames (old and new path of each item that moves), written and synced
//   once before the first rename;
// - every item moved to a temporary name, noted before it moves there, and when it has left it
//   (appended as they happen, without a sync each: what a killed process wrote is in the file);
// - the rename that is under way, and the rename log's lines not yet in the log: both sit in a
//   shared mapping of the file, which outlives the process that wrote it.
// A batch that ends with every item settled removes its journal; one that leaves an item under a
// temporary name (its folder refused it back) keeps it. At the next start `recover` finds what
// was left: it brings the log up to date and puts every item still under a temporary name back
// (its new name if free, else its original, else a free name made from its original), touching
// nothing else. Recovery notes each of its own steps in the journal, so that a recovery stopped
// in turn is taken up by the next start without writing a log line twice or losing one; a
// journal whose items cannot all be put back stays for the start after.
// Undo and redo keep a journal of the same kind, without a plan.
#include "app/core/vt_log_spool.h"
#include "platform/file_rename.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class VTRenameJournal : public platform::ParkListener {
public:
    struct Pair {
        QString from;
        QString to;
    };
    // What recovery did with an item found under a temporary name.
    struct Restored {
        QString original; // where the item was before its batch
        QString intended; // the name it was on its way to
        QString now_at;   // where it is now
    };
    // An item recovery could not put back: it stays under its temporary name, and its journal
    // stays for the next start.
    struct Left {
        QString original;
        QString intended;
        QString temporary; // where it is
        QString reason;    // the system's words
    };
    enum class Kind : quint32 { Batch = 0, Undo = 1, Redo = 2 };
    // A batch (or undo, or redo) found by recovery.
    struct Found {
        Kind kind = Kind::Batch;
        // It ran to its end, but left items under temporary names; otherwise a kill or a crash
        // stopped it.
        bool ended = false;
        // An earlier start found it already and could not settle it (or was stopped itself).
        bool seen_before = false;
        // Its items that move, and how many of them took their new names (a batch's; an undo
        // counts the items it gave their names back).
        quint64 total = 0;
        quint64 renamed = 0;
        QString log_path; // empty when it was not logged
    };
    struct Recovery {
        std::vector<Found> batches;
        std::vector<Restored> restored;
        std::vector<Left> left;
        bool empty() const { return batches.empty(); }
    };

    // $XDG_STATE_HOME/Vantler (~/.local/state/Vantler).
    static QString folder();

    // Writes the journal of a batch: `planned` is on disk when this returns. `log_path` is the
    // rename log's file, when the log is written. `total`: the items it moves, when not the
    // plan's. None when no journal can be made; `why` then receives the reason (the system's
    // words).
    static std::unique_ptr<VTRenameJournal> begin(const std::vector<Pair>& planned,
                                                  const QString& log_path, Kind kind = Kind::Batch,
                                                  quint64 total = 0, QString* why = nullptr);
    // The room for log lines: what the log's writer may fall behind by.
    static constexpr quint64 kSpoolCapacity = 4 * 1024 * 1024;
    ~VTRenameJournal() override;
    VTRenameJournal(const VTRenameJournal&) = delete;
    VTRenameJournal& operator=(const VTRenameJournal&) = delete;

    // platform::ParkListener
    void will_park(const QString& temporary, const QString& original,
                   const QString& intended) override;
    void did_unpark(const QString& temporary) override;

    // The rename about to happen: planned rename `index`, or any other by its paths.
    void will_rename(std::size_t index) { *in_flight_index_ = quint64(index) + 1; }
    void will_rename(const QString& from, const QString& to);
    void did_rename() { *in_flight_index_ = 0; }
    // One more item took its new name (`delta` -1: one went back).
    void count_renamed(qint64 delta = 1);

    // The log's room in this journal; none when it has no room for lines.
    VTLogSpool* spool() { return spool_.capacity > 0 ? &spool_ : nullptr; }

    // The batch ended: the journal goes, unless an item it noted is still under a temporary
    // name (answers false): then it stays, for the next start to put the item back.
    bool finish();
    // Items noted under a temporary name and not back yet.
    std::size_t parked_count() const { return parked_.size(); }

    // Puts back what the batches of the past left under temporary names (journals of batches
    // still running are left alone), appends the log lines they had not written, and removes
    // their journals, but those of items it could not put back. Answers what it found and did.
    static Recovery recover();

    // The file, for tests.
    QString path() const { return path_; }

private:
    VTRenameJournal() = default;
    void append_record(const QByteArray& record);

    QString path_;
    int fd_ = -1;
    char* map_ = nullptr;
    quint64 map_size_ = 0;
    quint64 records_end_ = 0;
    quint64* in_flight_index_ = nullptr;
    std::atomic<quint64>* renamed_ = nullptr;
    VTLogSpool spool_;
    // Temporary paths noted and not yet left, with how many times each.
    std::vector<QString> parked_;
};
