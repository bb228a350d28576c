/*
 * Builds the program's information dictionary afresh on each call from the application object,
 * lays the entries set by the program over it, and looks up files in the Qt resources. The
 * overrides are one process-wide map behind a mutex, so they may be set and read on different
 * threads.
 */
#include "qk_main_bundle.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& mutex() {
    static QMutex m;
    return m;
}

QVariantMap& overrides() {
    static QVariantMap map;
    return map;
}

} // namespace

QVariantMap QKMainBundle::infoDictionary() {
    QVariantMap info;
    const QString name = QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
    info.insert(QStringLiteral("CFBundleName"), name);
    info.insert(QStringLiteral("CFBundleExecutable"),
                QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    const QString domain = QCoreApplication::organizationDomain();
    // Domain "a.b" and name "App" give "a.b.App"; without a domain the name stands alone.
    info.insert(QStringLiteral("CFBundleIdentifier"),
                domain.isEmpty() ? name : domain + QLatin1Char('.') + name);
    info.insert(QStringLiteral("CFBundleVersion"), version);
    info.insert(QStringLiteral("CFBundleShortVersionString"), version);
    info.insert(QStringLiteral("NSHumanReadableCopyright"), QString());
    QMutexLocker lock(&mutex());
    // Inserted last, so an override replaces the derived entry of the same key.
    for (auto it = overrides().cbegin(); it != overrides().cend(); ++it)
        info.insert(it.key(), it.value());
    return info;
}

void QKMainBundle::setInfoDictionary(const QVariantMap& entries) {
    QMutexLocker lock(&mutex());
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        overrides().insert(it.key(), it.value());
}

QString QKMainBundle::objectForInfoDictionaryKey(const QString& key) {
    return infoDictionary().value(key).toString();
}

QString QKMainBundle::pathForResource(const QString& name, const QString& type) {
    const QString file = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    // Tried in this order, so a file at the resource root hides one under "resources".
    for (const QString& prefix : {QStringLiteral(":/"), QStringLiteral(":/resources/")}) {
        const QString path = prefix + file;
        if (QFile::exists(path))
            return path;
    }
    return QString();
}
