#pragma once
// XDG_STATE_HOME, where the program keeps its batch journals, pointed at a folder of a test's own
// for as long as the object lives.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

class StateHome {
public:
    explicit StateHome(const QString& path) : before_(qgetenv("XDG_STATE_HOME")) {
        qputenv("XDG_STATE_HOME", QFile::encodeName(path));
    }
    ~StateHome() { qputenv("XDG_STATE_HOME", before_); }
    StateHome(const StateHome&) = delete;
    StateHome& operator=(const StateHome&) = delete;

private:
    QByteArray before_;
};

// The journals of batches, undos and redos that are in `folder` now (a state folder's Vantler
// folder).
inline QStringList batch_journals_in(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("batch-*.journal")}, QDir::Files | QDir::Hidden);
}
