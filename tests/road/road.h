#pragma once
// Shared by the two sides of the road: the test that prepares a home folder, starts the program
// on it in a process of its own and reads what the program left on disk, and the legs that run
// inside that process and drive the program as a user does.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "support/qt_printers.h"

namespace road {

// Names of the environment given to a leg's process.
inline constexpr const char* LegVariable = "VANTLER_ROAD_LEG";
inline constexpr const char* FilesVariable = "VANTLER_ROAD_FILES";
inline constexpr const char* ShotsVariable = "VANTLER_ROAD_SHOTS";
// The Python of the system, whose packages the screen reader's client uses, and that client.
inline constexpr const char* PythonVariable = "VANTLER_ROAD_PYTHON";
inline constexpr const char* ClientVariable = "VANTLER_ROAD_SCREEN_READER_CLIENT";
// A file the leg leaves in the files folder when the accessibility bus did not answer.
inline constexpr const char* NoBusFile = "no-accessibility-bus";

// Where the program keeps its things in a home whose XDG folders are the usual ones below it.
struct Home {
    QString path;

    QString config() const { return path + QStringLiteral("/.config"); }
    QString data() const { return path + QStringLiteral("/.local/share"); }
    QString state() const { return path + QStringLiteral("/.local/state"); }
    QString cache() const { return path + QStringLiteral("/.cache"); }
    QString runtime() const { return path + QStringLiteral("/run"); }
    QString settings_file() const { return config() + QStringLiteral("/Vantler/Vantler.json"); }
    QString presets_file() const {
        return data() + QStringLiteral("/Vantler/Vantlerlets.vantlerlets");
    }
    QString log_file() const { return state() + QStringLiteral("/Vantler/Vantler.log"); }
};

inline QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool write_file(const QString& path, const QByteArray& contents) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(contents) == contents.size();
}

inline QStringList names_in(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

inline QJsonObject settings(const Home& home) {
    return QJsonDocument::fromJson(read_file(home.settings_file())).object();
}

// The lines of the rename log, without the time stamp before each.
inline QStringList log_lines(const Home& home) {
    QStringList out;
    const QString text = QString::fromUtf8(read_file(home.log_file()));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype at = line.indexOf(QLatin1String("RENAME \""));
        out.append(at < 0 ? line : line.mid(at));
    }
    return out;
}

inline QString rename_line(const QString& from, const QString& to) {
    return QStringLiteral("RENAME \"%1\" TO \"%2\"").arg(from, to);
}

} // namespace road

namespace road {

// The record of the preset called `name` anywhere in the presets file's tree; empty when none.
inline QJsonObject find_preset(const QJsonValue& value, const QString& name) {
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (object.value(QStringLiteral("name")).toString() == name &&
            object.contains(QStringLiteral("actions")))
            return object;
        for (const QJsonValue& member : object)
            if (const QJsonObject found = find_preset(member, name); !found.isEmpty())
                return found;
    } else if (value.isArray()) {
        for (const QJsonValue& member : value.toArray())
            if (const QJsonObject found = find_preset(member, name); !found.isEmpty())
                return found;
    }
    return {};
}

inline QJsonObject preset_in_file(const Home& home, const QString& name) {
    const QJsonDocument document = QJsonDocument::fromJson(read_file(home.presets_file()));
    return find_preset(
        document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()), name);
}

} // namespace road
