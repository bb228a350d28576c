#pragma once
// The running program's identity and resources, as the toolkit sees them: an information
// dictionary with the keys "CFBundleName", "CFBundleExecutable", "CFBundleIdentifier",
// "CFBundleVersion", "CFBundleShortVersionString" and "NSHumanReadableCopyright", and
// resources found in the program's Qt resources.
#include "qk_global.h"

#include <QString>
#include <QVariantMap>

class QKTOOLKIT_EXPORT QKMainBundle {
public:
    // Entries derived from the application object, overlaid with those the program set.
    static QVariantMap infoDictionary();
    // The program states its identity once at start; later calls replace the given entries.
    static void setInfoDictionary(const QVariantMap& entries);
    static QString objectForInfoDictionaryKey(const QString& key);

    // ":/<name>.<type>" (or ":/resources/<name>.<type>") when the program carries it; else empty.
    static QString pathForResource(const QString& name, const QString& type);
};
