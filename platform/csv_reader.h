#pragma once
// Reads a comma-separated file into rows of raw fields: enclosing double quotes, doubled quotes
// and surrounding spaces are kept as written. A run of line breaks ends one record, so blank
// lines are skipped. The encoding comes from a byte order mark, else UTF-8 when the start of the
// file reads as UTF-8, else Windows-1252 (the legacy encoding such files come in on Linux). A
// malformed file yields no rows at all, and says which line is wrong and why.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

class CsvReader {
public:
    struct Options {
        QChar delimiter = u',';
        // The first line holds the keys of the rows that follow, which must all have as many
        // fields as it has.
        bool first_line_as_keys = false;
    };

    struct Result {
        bool ok = false;
        QStringList keys;
        QList<QStringList> rows;
        // Why the file was not read, in words for the user; empty when it was.
        QString error;
        // The line (from 1) the error is about; 0 when it is about no line.
        int line = 0;
    };

    // Files larger than this are refused unread.
    static constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;

    // Reads the file at `path`. Only a regular file of at most kMaxFileBytes is read (a FIFO
    // or a device is refused without reading it); a file that cannot be read is an error like
    // a malformed one.
    static Result read_file(const QString& path, const Options& options);
    static Result read_data(const QByteArray& data, const Options& options);
    static Result parse(const QString& text, const Options& options);

    // The text of a file's bytes by the rules above.
    static QString decode(const QByteArray& data);
};

} // namespace platform
