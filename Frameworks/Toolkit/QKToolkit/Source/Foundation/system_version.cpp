#include "Foundation/system_version.h"

#include <QStringList>
#include <QSysInfo>

void GetSystemVersion(int* major, int* minor, int* patch) {
    int parts[3] = {0, 0, 0};
    const QStringList fields = QSysInfo::productVersion().split(QLatin1Char('.'));
    for (int i = 0; i < 3 && i < fields.size(); ++i) {
        bool ok = false;
        const int value = fields.at(i).toInt(&ok);
        if (!ok)
            break;
        parts[i] = value;
    }
    if (major)
        *major = parts[0];
    if (minor)
        *minor = parts[1];
    if (patch)
        *patch = parts[2];
}

QString SystemVersionString() {
    int major = 0, minor = 0, patch = 0;
    GetSystemVersion(&major, &minor, &patch);
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

bool SystemIsSnowLeopardOrLater(int major, int minor) {
    return major > 10 || (major == 10 && minor >= 6);
}

bool SystemIsElCapitanOrLater(int major, int minor) {
    return major >= 11 || (major == 10 && minor > 10);
}

// A Linux distribution's version numbers say nothing about these thresholds (Debian 9 would read
// as "before"), and every Linux system has what "later" stands for.
bool SystemIsSnowLeopardOrLater() {
    return true;
}
bool SystemIsElCapitanOrLater() {
    return true;
}
