#pragma once
// A small file system of its own (tmpfs) mounted on a fresh folder for one test, for what a full
// or a read-only disk does to the program. Mounting takes the privilege to mount; where the test
// has none, `mounted()` is false and `why_not()` says why, for the test to skip with.
#include <QString>
#include <QTemporaryDir>

class ScratchMount {
public:
    explicit ScratchMount(qint64 bytes);
    // Unmounts, also when something is still open on it.
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool mounted() const { return mounted_; }
    QString why_not() const { return why_not_; }
    QString path() const { return dir_.path(); }

    // Fills what room is left with a file of its own ("filler"): true once a write was refused
    // for want of space.
    bool fill();
    // Removes the filler again.
    bool make_room();
    // Mounts it again read-only, or writable.
    bool make_read_only();
    bool make_writable();

private:
    bool remount(bool read_only);

    QTemporaryDir dir_;
    qint64 bytes_ = 0;
    bool mounted_ = false;
    QString why_not_;
};
