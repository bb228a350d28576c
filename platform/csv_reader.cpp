/*
 * Turns the bytes of a delimited text file into records of raw fields. read_file passes the bytes
 * to read_data, decode picks an encoding and converts them to UTF-16 through ICU, and parse walks
 * the text field by field, gathering fields into records. Field counts are compared with the key
 * line only after the whole text is split. An error stops parse at once, and only then is its
 * position turned into a line number, by counting from the start.
 */
#include "platform/csv_reader.h"

#include "platform/logging.h"
#include "platform/regex.h"
#include "platform/regular_file.h"

#include <QDebug>
#include <QFile>

#include <unicode/ucnv.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString convert(const QByteArray& data, const char* converter) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(converter, &status);
    if (U_FAILURE(status) || !conv)
        return QString();
    QString out;
    // Room for two UTF-16 units per byte plus 16; a result that did not fit would set a failure
    // status and give an empty string. At read_file's limit of 268,435,456 bytes this is
    // 536,870,928 units, which still fits the int32_t that ICU takes.
    out.resize(data.size() * 2 + 16);
    const int32_t n =
        ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                      data.constData(), static_cast<int32_t>(data.size()), &status);
    ucnv_close(conv);
    if (U_FAILURE(status))
        return QString();
    out.resize(n);
    if (out.startsWith(QChar(0xFEFF)))
        out.remove(0, 1);
    return out;
}

// True when `data` is valid UTF-8, allowing a character cut off at its very end.
bool reads_as_utf8(const char* p, qsizetype n) {
    qsizetype i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(p[i]);
        int len = 0;
        if (c < 0x80)
            len = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            len = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            len = 4;
        else
            return false;
        for (int k = 1; k < len; ++k) {
            if (i + k >= n)
                return true; // cut at the end
            const auto cc = static_cast<unsigned char>(p[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            // The second byte has tighter limits after four of the lead bytes: they rule out
            // overlong forms (E0 80..9F, F0 80..8F), surrogates (ED A0..BF) and values above
            // U+10FFFF (F4 90..BF).
            if (k == 1) {
                if (c == 0xE0 && cc < 0xA0)
                    return false;
                if (c == 0xED && cc > 0x9F)
                    return false;
                if (c == 0xF0 && cc < 0x90)
                    return false;
                if (c == 0xF4 && cc > 0x8F)
                    return false;
            }
        }
        i += len;
    }
    return true;
}

bool is_line_break(QChar c) {
    return is_line_terminator(c.unicode());
}

// The line (from 1) of the character at `at`: CR LF ends one line, any other break one each.
int line_at(const QString& text, qsizetype at) {
    int line = 1;
    for (qsizetype i = 0; i < at && i < text.size(); ++i) {
        if (!is_line_break(text[i]))
            continue;
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        ++line;
    }
    return line;
}

} // namespace

QString CsvReader::decode(const QByteArray& data) {
    const auto* b = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    auto starts = [&](std::initializer_list<unsigned char> bom) {
        if (n < static_cast<qsizetype>(bom.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char c : bom)
            if (b[i++] != c)
                return false;
        return true;
    };
    if (starts({0xEF, 0xBB, 0xBF}))
        return convert(data.mid(3), "UTF-8");
    // This mark begins with the FF FE of UTF-16LE, so it has to be tested before that one.
    if (starts({0xFF, 0xFE, 0x00, 0x00}))
        return convert(data.mid(4), "UTF-32LE");
    if (starts({0x00, 0x00, 0xFE, 0xFF}))
        return convert(data.mid(4), "UTF-32BE");
    if (starts({0xFE, 0xFF}))
        return convert(data.mid(2), "UTF-16BE");
    if (starts({0xFF, 0xFE}))
        return convert(data.mid(2), "UTF-16LE");
    // These four bytes are an escape sequence that the converter itself reads, so they are not cut
    // off. They are all ASCII, so the UTF-8 test below would accept them if it came first.
    if (starts({0x1B, 0x24, 0x29, 0x43}))
        return convert(data, "ISO-2022-KR");
    // Only the first 512 bytes are judged, and that limit may split a character, which is why the
    // test accepts a cut one. Empty and pure ASCII data count as UTF-8 too.
    if (reads_as_utf8(data.constData(), std::min<qsizetype>(n, 512)))
        return convert(data, "UTF-8");
    qCWarning(lcPlatform).noquote()
        << QStringLiteral("unable to determine stream encoding; assuming Windows-1252");
    return convert(data, "windows-1252");
}

CsvReader::Result CsvReader::parse(const QString& text, const Options& options) {
    Result result;
    QList<QStringList> records;
    QStringList fields;
    QString field;
    const QChar delim = options.delimiter;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool in_record = false;

    // Where each record starts, for the line an error is about.
    QList<qsizetype> record_starts;
    qsizetype record_start = 0;
    // Builds a fresh Result, so records gathered so far are not handed out along with an error.
    auto fail = [&](const QString& why, qsizetype at) {
        Result r;
        r.ok = false;
        r.error = why;
        r.line = line_at(text, at);
        return r;
    };

    while (i < n) {
        // Start of a field: spaces before an opening quote stay part of it.
        if (!in_record)
            record_start = i;
        qsizetype j = i;
        while (j < n && (text[j] == u' ' || text[j] == u'\t'))
            ++j;
        if (j < n && text[j] == u'"') {
            qsizetype k = j + 1;
            while (true) {
                if (k >= n)
                    return fail(QStringLiteral("a quoted field is never closed"), j);
                if (text[k] == u'"') {
                    // In "a""b" the quotes at 2 and 3 are stepped over as a pair and the one at 5
                    // closes the field. Delimiters and line breaks on the way are plain content,
                    // so one record can span several lines.
                    if (k + 1 < n && text[k + 1] == u'"') {
                        k += 2;
                        continue;
                    }
                    break;
                }
                ++k;
            }
            field = text.mid(i, k + 1 - i);
            i = k + 1;
            // With a comma as delimiter, even a space after the closing quote is an error.
            if (i < n && text[i] != delim && !is_line_break(text[i]))
                return fail(QStringLiteral("a closing quote is followed by something other than "
                                           "a comma or the end of the line"),
                            i);
        } else {
            qsizetype k = i;
            while (k < n && text[k] != delim && !is_line_break(text[k]))
                ++k;
            field = text.mid(i, k - i);
            i = k;
        }
        fields.append(field);
        in_record = true;
        if (i < n && text[i] == delim) {
            ++i;
            // The loop ends here, so the empty last field must be added by hand: "a," has two
            // fields, just as "a,\n" has.
            if (i >= n)
                fields.append(QString());
            continue;
        }
        // End of the record: a run of line breaks counts as one.
        while (i < n && is_line_break(text[i]))
            ++i;
        records.append(fields);
        record_starts.append(record_start);
        fields.clear();
        in_record = false;
    }
    // Only a text that ends in a delimiter leaves the loop with its record still open; the other
    // records were stored inside the loop.
    if (in_record) {
        records.append(fields);
        record_starts.append(record_start);
    }

    if (options.first_line_as_keys) {
        if (records.isEmpty()) {
            result.ok = true;
            return result;
        }
        result.keys = records.takeFirst();
        for (qsizetype r = 0; r < records.size(); ++r) {
            // takeFirst removed the key line from records but not from record_starts, so row r
            // began at record_starts[r + 1].
            if (records[r].size() != result.keys.size())
                return fail(QStringLiteral("it has %1 fields where the first line has %2")
                                .arg(records[r].size())
                                .arg(result.keys.size()),
                            record_starts[r + 1]);
        }
    }
    result.ok = true;
    result.rows = std::move(records);
    return result;
}

CsvReader::Result CsvReader::read_data(const QByteArray& data, const Options& options) {
    return parse(decode(data), options);
}

CsvReader::Result CsvReader::read_file(const QString& path, const Options& options) {
    // Only a regular file, opened without blocking and checked once open, so a FIFO cannot
    // stall us, a device cannot feed us without end and nothing can be swapped in between.
    const RegularFileRead read = read_regular_file(path, kMaxFileBytes);
    if (!read) {
        Result failed;
        failed.error = read.reason;
        return failed;
    }
    return read_data(*read.bytes, options);
}

} // namespace platform
