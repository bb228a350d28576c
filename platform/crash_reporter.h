#pragma once
// Looks, at launch, for crash reports of the program that appeared since the last look: the
// system's report folder (/var/crash, where apport and similar tools write "<program>…crash")
// and the program's own crash folder in its state folder. Found reports are logged; nothing is
// sent anywhere. The time of the last look is kept in user defaults.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace platform {

class UserDefaults;

class CrashReporter {
public:
    inline static const QString LastCheckKey = QStringLiteral("CrashReporterLastCheckTime");

    CrashReporter(UserDefaults& defaults, QString program_name, QStringList folders);
    // The reporter of this program with the standard folders and defaults.
    static CrashReporter& shared();

    // Reports newer than the last look, oldest first; records the time of this look.
    QStringList check_for_new_crash_reports();

private:
    UserDefaults& defaults_;
    QString program_name_;
    QStringList folders_;
};

} // namespace platform
