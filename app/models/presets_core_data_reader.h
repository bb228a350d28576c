#pragma once
// Reads a preset file of the previous major version (an SQLite store with one row per preset
// in table ZPRESET, whose ZCONFIG column holds a keyed archive) and returns the preset
// dictionary archived in each row under "config".
//
// The chosen file is never modified: it is copied into a private folder of the user's cache
// (mode 0700) and the copy is opened read-only with fixed SQL. Only a regular file is read (a
// pipe or a device never is), up to a size limit. Diagnostics go to standard error; nothing is
// shown to the user.
#include <QString>
#include <QVariantList>

class PresetsCoreDataReader {
public:
    // Stores larger than this are not read.
    static constexpr qint64 kMaxStoreBytes = 256LL * 1024 * 1024;

    explicit PresetsCoreDataReader(const QString& path) : path_(path) {}

    // One element per stored preset, in row order: a QVariantMap, or an invalid QVariant where
    // the row's archive holds nothing usable under "config".
    QVariantList load();

    // The private folder that receives the copies; made (mode 0700) when missing.
    static QString temporary_directory();

private:
    // The path of the temporary copy of `contents` (the chosen file's bytes), or an empty
    // string when no copy was made.
    QString copy_path_to_temp_location(const QByteArray& contents);
    const QString& path() const { return path_; }

    QString path_;
};
