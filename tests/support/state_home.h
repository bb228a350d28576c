#pragma once
// XDG_STATE_HOME, where the program keeps its batch journals, pointed at a folder of a test's own
// for as long as the object lives.
#include <QByteArray>
#include <QFile>
#include <QString>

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
