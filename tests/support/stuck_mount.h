#pragma once
// A FUSE file system of the tests' own (tests/stuck_fs) mounted on a fresh folder for one test:
// it passes calls through to a folder of its own until `stop()`, and from then on holds every
// call that reaches it, as a network or FUSE mount does when its server is gone. Where it is not
// built, /dev/fuse is missing or nothing can be mounted, `mounted()` is false and `why_not()`
// says why, for the test to skip with. Its end lets every held call fail, so nothing of the test
// stays held.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class StuckMount {
public:
    StuckMount();
    ~StuckMount();
    StuckMount(const StuckMount&) = delete;
    StuckMount& operator=(const StuckMount&) = delete;

    bool mounted() const { return mounted_; }
    QString why_not() const { return why_not_; }
    // Where it is mounted.
    QString path() const { return mount_point_; }

    // Every call from now on is held; resume() lets them go on.
    void stop();
    void resume();

private:
    QTemporaryDir dir_;
    QString mount_point_;
    QString stop_file_;
    QProcess daemon_;
    bool mounted_ = false;
    QString why_not_;
};
