/*
 * Imports presets in one pass driven by load(): the chosen file is read whole, its bytes are
 * written to a copy in the private folder, and SQLite opens whatever path_ then names. The two
 * halves are linked through path_, which copy_path_to_temp_location() switches to the copy on
 * success and leaves alone otherwise. Each row's blob is then decoded on its own, so one bad row
 * costs one element and not the import. Failures are printed to standard error and show up in the
 * result as an empty or shorter list, or as invalid elements.
 */
#include "app/models/presets_core_data_reader.h"

#include "platform/keyed_archive_decoder.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

void print_error(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

} // namespace

QString PresetsCoreDataReader::temporary_directory() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        return QString();
    const QString dir = QDir(base).filePath(QStringLiteral("import"));
    // Tested before mkpath(), which is content with a link to an existing folder; the permissions
    // below would then be set on the link's target.
    if (QFileInfo(dir).isSymLink())
        return QString();
    if (!QDir().mkpath(dir))
        return QString();
    // Applied to an existing folder too, so one that had wider permissions is narrowed on the next
    // import.
    QFile::setPermissions(dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Looked up afresh, because the state of the path may have changed since the first test.
    const QFileInfo info(dir);
    if (!info.isDir() || info.isSymLink())
        return QString();
    return dir;
}

QString PresetsCoreDataReader::copy_path_to_temp_location(const QByteArray& contents) {
    const QString dir = temporary_directory();
    if (dir.isEmpty()) {
        print_error(QStringLiteral("Error when reading file: no private folder for the copy"));
        return QString();
    }
    const QString copy = QDir(dir).filePath(QFileInfo(path_).fileName());
    const QString source_canonical = QFileInfo(path_).canonicalFilePath();
    // canonicalFilePath() is empty for a missing file, so without the first test two missing files
    // would compare as the same one.
    if (!source_canonical.isEmpty() && source_canonical == QFileInfo(copy).canonicalFilePath()) {
        // The chosen file is the copy's place itself: read it where it lies, never remove it.
        return QString();
    }
    // exists() follows links and is false for a dangling one, hence the separate link test;
    // remove() deletes the link and not its target.
    if (QFileInfo::exists(copy) || QFileInfo(copy).isSymLink())
        QFile::remove(copy); // an earlier import's copy; the outcome does not matter
    // The bytes already read are written, so the copy is of the file that was checked.
    QFile target(copy);
    // NewOnly makes the open fail if something still stands at this path. The flush brings out a
    // full disk here, while the copy can still be dropped.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        target.write(contents) != contents.size() || !target.flush()) {
        // The reason is taken before close(), which can reset it.
        print_error(QStringLiteral("Error when reading file: ") + target.errorString());
        target.close();
        QFile::remove(copy);
        return QString();
    }
    target.close();
    // From here on the object stands for the copy; a second load() would read it and stop at the
    // same-file test above.
    path_ = copy;
    return copy;
}

QVariantList PresetsCoreDataReader::load() {
    const auto read = platform::read_regular_file(path_, kMaxStoreBytes);
    if (!read) {
        print_error(QStringLiteral("Error when reading file: ") + read.reason);
        print_error(QStringLiteral("Error when opening file data: ") + read.reason);
        return {};
    }
    // The returned path is not needed, since path_ already tells which file to open.
    copy_path_to_temp_location(*read.bytes);

    QVariantList result;
    sqlite3* raw_db = nullptr;
    const QByteArray file = QFile::encodeName(path_);
    const int rc = sqlite3_open_v2(file.constData(), &raw_db, SQLITE_OPEN_READONLY, nullptr);
    // SQLite can hand back a handle even when opening fails, so it is owned before rc is looked
    // at; the handle also carries the error text.
    std::unique_ptr<sqlite3, DbCloser> db(raw_db);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db.get()))
                                   : QString::fromUtf8(sqlite3_errstr(rc));
        print_error(QStringLiteral("Error when reading file: ") + message);
        print_error(QStringLiteral("Error when opening file data: ") + message);
        return result;
    }
    sqlite3_exec(db.get(), "PRAGMA query_only = 1", nullptr, nullptr, nullptr);

    // Fixed SQL: the previous version's store keeps entity "Preset" in table ZPRESET and its
    // attribute "config" in column ZCONFIG, rows numbered by Z_PK.
    sqlite3_stmt* raw_stmt = nullptr;
    if (sqlite3_prepare_v2(db.get(), "SELECT ZCONFIG FROM ZPRESET ORDER BY Z_PK", -1, &raw_stmt,
                           nullptr) != SQLITE_OK) {
        print_error(QStringLiteral("Error when opening file data: ") +
                    QString::fromUtf8(sqlite3_errmsg(db.get())));
        return result;
    }
    // Declared after db, so it is destroyed first and the statement is finalized before its
    // connection closes.
    std::unique_ptr<sqlite3_stmt, StmtFinalizer> stmt(raw_stmt);
    int step;
    while ((step = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const void* blob = sqlite3_column_blob(stmt.get(), 0);
        const int size = sqlite3_column_bytes(stmt.get(), 0);
        // A NULL or empty column still adds an element, which keeps positions in step with the
        // rows.
        if (!blob || size <= 0) {
            result.append(QVariant());
            continue;
        }
        // The blob belongs to SQLite and lasts only until the next step, so the decoder gets a
        // copy.
        const QByteArray bytes(static_cast<const char*>(blob), size);
        platform::KeyedArchiveDecoder decoder(bytes);
        const auto value = decoder.decode_object_for_key(QStringLiteral("config"));
        if (!value)
            print_error(QStringLiteral("Error when opening file data: ") + decoder.error());
        result.append(value ? *value : QVariant());
    }
    // The loop also ends on an error; the rows decoded before it are still returned.
    if (step != SQLITE_DONE)
        print_error(QStringLiteral("Error when opening file data: ") +
                    QString::fromUtf8(sqlite3_errmsg(db.get())));
    return result;
}
