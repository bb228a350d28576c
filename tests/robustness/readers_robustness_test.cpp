// Every reader of outside data against crafted hostile shapes and a seeded, bounded stream of
// damaged valid samples: none may crash, hang or take unbounded memory, and a refused input is
// reported as refused.
#include "robustness/hostile_input.h"

#include "app/core/vt_logger.h"
#include "app/models/audio_file_tags.h"
#include "app/models/builtin_vantlerlets.h"
#include "app/models/image_tags.h"
#include "app/models/json_parser.h"
#include "app/models/json_to_vantlerlets_converter.h"
#include "app/models/metadata_reads.h"
#include "app/models/old_preferences_importer.h"
#include "app/models/presets_alerts.h"
#include "app/models/presets_core_data_reader.h"
#include "app/models/tokens/image_token.h"
#include "app/models/tokens/music_token.h"
#include "app/models/vantler_actions/date_time_action.h"
#include "app/models/vantler_actions/spreadsheet_action.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "platform/binary_property_list.h"
#include "platform/csv_reader.h"
#include "platform/keyed_archive_decoder.h"
#include "platform/stored_record.h"
#include "platform/thumbnailer.h"
#include "platform/user_defaults.h"
#include "platform/xml_property_list.h"
#include "support/binary_plist_writer.h"
#include "support/camera_fixtures.h"
#include "support/log_capture.h"
#include "support/media_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <vector>

using hostile::Outcome;

namespace {

// A reader of outside data, with valid samples of what it reads.
struct Reader {
    // Tests find a reader by this name, and only the first match is returned, so names must be
    // unique within readers().
    const char* name;
    // Samples are built when asked for, not when the table is, because some need files on disk or
    // a window.
    std::function<std::vector<QByteArray>()> samples;
    // Returns whether the input was accepted and, from readers that give one, the reason it was
    // not.
    std::function<Outcome(const QByteArray&)> read;
};

// A scratch folder shared by the readers that take files.
QTemporaryDir& scratch() {
    // Made on first use and kept until the process ends. Everything in it shares one namespace, so
    // a new helper must pick a file name that no other uses.
    static QTemporaryDir dir;
    return dir;
}

// A name maps to one path, so each call with the same name puts new bytes where the last input
// was.
QString scratch_file(const QString& name, const QByteArray& bytes) {
    const QString path = scratch().filePath(name);
    hostile::write_bytes(path, bytes);
    return path;
}

// The values mix text, whole and fractional numbers, a boolean, raw bytes, a list and nested maps,
// so damage to a sample can strike many kinds of encoded value.
const QVariantMap kPreset{
    {"title", "Holiday"},
    {"selectedFilePart", 2},
    {"config",
     QVariantMap{{"classNames", QVariantList{"SearchReplaceVantler"}},
                 {"configs", QVariantList{QVariantMap{
                                 {"searchString", "a"}, {"searchRegEx", false}, {"step", 1.5}}}}}},
    {"blob", QByteArray("xyz")},
};

// A PNG with text entries before its image data, as the thumbnail cache writes them.
QByteArray png_with_text(const QList<QPair<QByteArray, QByteArray>>& text) {
    // A QImage made from a size starts with uninitialised pixels. Filling it makes the PNG bytes
    // the same on every run, which the seeded damage needs to be repeatable.
    QImage image(QSize(8, 4), QImage::Format_RGB32);
    image.fill(Qt::green);
    return media_fixtures::png_with_text(image, text);
}

// The file whose thumbnail the cache entries under test claim to be.
QString thumbnailed_file() {
    // The file is written once only. Writing it again could move its modification time, and an
    // entry made earlier would then no longer match the file it claims to describe.
    static const QString path = [] {
        const QString p = scratch().filePath("photo.jpg");
        hostile::write_bytes(p, "not really a photo");
        return p;
    }();
    return path;
}

QByteArray thumbnail_entry() {
    // Calling thumbnailed_file() inside stat also creates the file, so its time is there to be
    // read. The time is cut to whole seconds, as the MTime text entry holds it.
    struct stat st {};
    ::stat(QFile::encodeName(thumbnailed_file()).constData(), &st);
    return png_with_text({{"Thumb::URI", QUrl::fromLocalFile(thumbnailed_file()).toEncoded()},
                          {"Thumb::MTime", QByteArray::number(qint64(st.st_mtim.tv_sec))}});
}

// Builds a real database with one row per archive, then hands back the raw bytes of its file, so
// that the damage strikes SQLite's own pages as well as the archives inside them.
QByteArray sqlite_store(const QList<QByteArray>& archives) {
    const QString path = scratch().filePath("sample.presets");
    // A database left by an earlier call would make CREATE TABLE fail and keep its old rows beside
    // the new ones.
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "CREATE TABLE ZPRESET (Z_PK INTEGER PRIMARY KEY, ZCONFIG BLOB)", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO ZPRESET (ZCONFIG) VALUES (?)", -1, &stmt, nullptr);
    for (const QByteArray& a : archives) {
        // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the blob, so the statement
        // does not depend on the array's memory.
        sqlite3_bind_blob(stmt, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        // A statement that has been stepped must be reset before a new value can be bound for the
        // next row.
        sqlite3_reset(stmt);
    }
    // The statement goes before the connection, because sqlite3_close refuses to close while one
    // is outstanding. The file is read only after both, when the database has been written out.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// 40 levels, each referring twice to the one below.
QByteArray exponential_archive() {
    // `inner` is the index of the object added last, and each round wraps it in a new array that
    // names it twice. One round stands for 2 leaves, two for 4, and forty for 2^40, though the
    // archive itself gains only one small object a round.
    test_plist::ArchiveBuilder b;
    const int cls = b.add_class(QStringLiteral("NSArray"));
    int inner = b.add_object(platform::PlistValue::from_string("leaf"));
    for (int i = 0; i < 40; ++i)
        inner = b.add_object(platform::PlistValue::from_dictionary(
            {{"NS.objects",
              platform::PlistValue::from_array(
                  {platform::PlistValue::from_uid(inner), platform::PlistValue::from_uid(inner)})},
             {"$class", platform::PlistValue::from_uid(cls)}}));
    // Stored under "config", the key the keyed archive reader decodes, so that reading the archive
    // does reach the tree.
    b.set_top("config", platform::PlistValue::from_uid(inner));
    return b.write();
}

// nested("[", "]", 3) gives "[[[]]]". The brackets balance, so it is the depth that a reader has
// to refuse and not a missing end.
QByteArray nested(const char* open, const char* close, int depth) {
    return QByteArray(open).repeated(depth) + QByteArray(close).repeated(depth);
}

// An entry added here joins both the sample test and the damage test: it must accept all its own
// samples and refuse at least one of 150 damaged ones.
const std::vector<Reader>& readers() {
    static const std::vector<Reader> all = {
        {"binary property list",
         [] {
             // The same preset also feeds the XML and keyed archive readers, so the three formats
             // are tried on equal content.
             return std::vector<QByteArray>{
                 test_plist::write_binary_plist(test_plist::plist_from_variant(kPreset))};
         },
         [](const QByteArray& b) {
             // The reason comes back through the pointer, so the read is a statement of its own
             // and the text is picked up after it.
             QString error;
             const bool ok = platform::BinaryPropertyListReader::read(b, &error).has_value();
             return Outcome{ok, error};
         }},
        {"XML property list",
         [] {
             return std::vector<QByteArray>{
                 platform::xml_property_list_from_value(kPreset).toUtf8()};
         },
         [](const QByteArray& b) {
             // QString::fromUtf8 replaces malformed bytes with U+FFFD, so damage to the encoding
             // reaches the parser as odd characters. No reason is available here, hence the empty
             // text.
             return Outcome{
                 platform::value_from_xml_property_list(QString::fromUtf8(b)).has_value(), {}};
         }},
        {"keyed archive",
         [] { return std::vector<QByteArray>{test_plist::keyed_archive(kPreset)}; },
         [](const QByteArray& b) {
             // The error is asked for after the decode, so it can speak of the archive as a whole
             // or of the one value that was wanted.
             platform::KeyedArchiveDecoder decoder(b);
             const bool ok = decoder.decode_object_for_key(QStringLiteral("config")).has_value();
             return Outcome{ok, decoder.error()};
         }},
        {"presets document",
         [] {
             // The built-in presets are the sample, and the dereference relies on their always
             // being writable as JSON.
             return std::vector<QByteArray>{
                 *VantlerletPersistenceStore::vantlerlets_to_json(BuiltinVantlerlets().all())};
         },
         [](const QByteArray& b) {
             // The converter is new for each read, so nothing carries over between inputs.
             JsonToVantlerletsConverter converter;
             int delivered = 0;
             const auto result = converter.vantlerlets_from_json(
                 JSONParser::text_from_utf8(b), [&](const VantlerletPtr&) { ++delivered; });
             // The text is a fixed word and not the converter's own reason, which is why this
             // reader is not listed in gives_reasons.
             return Outcome{result.ok(), result.ok() ? QString() : QStringLiteral("unreadable")};
         }},
        {"previous-version presets store",
         [] { return std::vector<QByteArray>{sqlite_store({test_plist::keyed_archive(kPreset)})}; },
         [](const QByteArray& b) {
             // This reader takes a path, so the bytes go to a file first. Its name differs from
             // the one sqlite_store builds in, so neither overwrites the other.
             const QString path = scratch_file("store.presets", b);
             // The reader tells its reason on stderr. GoogleTest allows one stderr capture at a
             // time, so each start must be paired with GetCapturedStderr before another begins.
             testing::internal::CaptureStderr();
             const QVariantList rows = PresetsCoreDataReader(path).load();
             const std::string err = testing::internal::GetCapturedStderr();
             // A row may come back holding an invalid value. A store whose first row is like that
             // counts as refused, even though the list is not empty.
             const bool ok = !rows.isEmpty() && rows.first().isValid();
             return Outcome{ok, QString::fromStdString(err)};
         }},
        {"CSV", [] { return std::vector<QByteArray>{"name,new name\n\"a, b\",c\nd,\"e\"\"f\"\n"}; },
         [](const QByteArray& b) {
             // The sample has a separator inside quotes and a doubled quote, where "e""f" stands
             // for e"f, so damage can strike the quoting as well as plain fields.
             const auto r = platform::CsvReader::read_data(b, {u',', true});
             return Outcome{r.ok, r.error};
         }},
        {"thumbnail cache entry", [] { return std::vector<QByteArray>{thumbnail_entry()}; },
         [](const QByteArray& b) {
             // The input is planted at the very path the lookup will consult. This works only
             // while a 64 by 64 request is served from the "normal" entry.
             const QString entry = platform::Thumbnailer::cache_path_for(thumbnailed_file(),
                                                                         QStringLiteral("normal"));
             // The cache folder may not exist yet, and without it the entry could not be written.
             QDir().mkpath(QFileInfo(entry).path());
             hostile::write_bytes(entry, b);
             const QImage image =
                 platform::Thumbnailer::cached_thumbnail(thumbnailed_file(), QSize(64, 64));
             return Outcome{!image.isNull(), {}};
         }},
        {"split-view record",
         [] {
             // Two samples, so that a fraction, a text and a whole number each appear as a stored
             // value.
             return std::vector<QByteArray>{
                 platform::archive_stored_record({{QStringLiteral("DividerPosition"), 0.45}}),
                 platform::archive_stored_record(
                     {{QStringLiteral("s"), QStringLiteral("text")}, {QStringLiteral("n"), 7}})};
         },
         [](const QByteArray& b) {
             return Outcome{platform::unarchive_stored_record(b).has_value(), {}};
         }},
        {"window record",
         [] {
             // The sample comes from Qt itself, so its layout is whatever the Qt in use writes. A
             // QMainWindow needs a running QApplication.
             QMainWindow window;
             window.setGeometry(40, 50, 640, 480);
             return std::vector<QByteArray>{window.saveGeometry()};
         },
         [](const QByteArray& b) {
             // A new window for each read, so that geometry restored from one input cannot
             // influence the next.
             QMainWindow window;
             return Outcome{window.restoreGeometry(b), {}};
         }},
        {"settings file",
         [] {
             // The record is wrapped as base64 inside the JSON, so a change may break the JSON,
             // the base64 or the record within it.
             QByteArray json = R"({"RenameTechnique": 1, "VerticalSplitView Main": {"$data": ")";
             json += platform::archive_stored_record({{"DividerPosition", 0.3}}).toBase64();
             json += R"("}, "When": {"$date": "2024-01-15T12:00:00.000Z"}, "List": [1, 2.5, "x"]})";
             return std::vector<QByteArray>{json};
         },
         [](const QByteArray& b) {
             const QString path = scratch_file("settings.json", b);
             platform::UserDefaults defaults(path);
             // Judged by one key only: a damaged file that still parses but has lost
             // "RenameTechnique" counts as refused.
             return Outcome{defaults.has_stored_value(QStringLiteral("RenameTechnique")), {}};
         }},
    };
    return all;
}

// The readers that say why they refused an input.
bool gives_reasons(const char* name) {
    // Compared as text, since comparing two const char* would compare addresses. The names must
    // match those in readers() exactly: a misspelt one would quietly switch off the check for a
    // reason.
    for (const char* giving : {"binary property list", "keyed archive", "CSV"})
        if (QLatin1String(name) == QLatin1String(giving))
            return true;
    return false;
}

// The reference points into the static table, so it stays valid for the whole run.
const Reader& reader(const char* name) {
    for (const Reader& r : readers())
        if (QLatin1String(r.name) == QLatin1String(name))
            return r;
    // A case naming an unknown reader ends its test with the name as the message, instead of being
    // skipped.
    throw std::logic_error(name);
}

} // namespace

// The baseline for the tests below: if a reader refused even sound samples, its refusing damaged
// ones would prove nothing.
TEST(Robustness, EveryReaderReadsItsOwnSamples) {
    LogCapture quiet;
    for (const Reader& r : readers())
        for (const QByteArray& sample : r.samples())
            EXPECT_TRUE(hostile::survive(r.name, [&] { return r.read(sample); }).ok) << r.name;
}

// Every build checks that a damaged input ends (the hang guard), is answered the same way each
// time it is read, and is refused with a reason by a reader that gives one; only the address
// sanitizer's build also bounds the heap a read may take (hostile::survive).
TEST(Robustness, DamagedSamplesNeverCrashHangOrTakeUnboundedMemory) {
    LogCapture quiet;
    for (const Reader& r : readers()) {
        // Each reader starts again from the same seed, so the damage it meets does not depend on
        // which readers come before it in the table.
        hostile::Mutator mutator(20240115);
        // Taken once and reused, because a sample may depend on the moment it was made. The list
        // must not be empty, as its size is the divisor below.
        const std::vector<QByteArray> samples = r.samples();
        int refused = 0;
        for (int i = 0; i < 150; ++i) {
            // The samples take turns: with two of them, rounds 0, 2, 4 damage the first and rounds
            // 1, 3, 5 the second.
            const QByteArray input = mutator.mutate(samples[size_t(i) % samples.size()]);
            const std::string what = std::string(r.name) + " #" + std::to_string(i);
            // The same bytes are read twice, so a reader whose first pass leaves something behind
            // that changes the second, such as a file or a cached result, is found out.
            const Outcome first = hostile::survive(what, [&] { return r.read(input); });
            const Outcome again = hostile::survive(what, [&] { return r.read(input); });
            EXPECT_EQ(first.ok, again.ok) << what;
            EXPECT_EQ(first.error, again.error) << what;
            // Damage may leave an input readable, so acceptance is no failure here. A reason is
            // demanded only when the input was refused.
            if (!first.ok) {
                ++refused;
                if (gives_reasons(r.name)) {
                    EXPECT_FALSE(first.error.isEmpty()) << what;
                }
            }
        }
        // The damage reaches the reader's checks: some of it is refused.
        EXPECT_GT(refused, 0) << r.name;
    }
}

TEST(Robustness, CraftedHostileShapesAreRefused) {
    // A binary property list ends in a 32-byte trailer that says where its objects are. The first
    // case keeps those 32 bytes alone, so the trailer points at objects that are gone.
    const QByteArray good_plist = reader("binary property list").samples().front();
    // Sound until its last three bytes are dropped, so the reader gets well into the record before
    // it runs out.
    const QByteArray record = platform::archive_stored_record({{"DividerPosition", 0.45}});
    const QByteArray png = thumbnail_entry();
    // A PNG chunk is a 4-byte length, a 4-byte type, the data and a checksum, so stepping back 4
    // from the type finds the length. One case replaces just that length. Another keeps 12 bytes
    // from here: the length, the type and only 4 bytes of data.
    const qsizetype first_text = png.indexOf("tEXt") - 4;
    // The sizes are picked so that a naive reader fails visibly. In the entity case `a` is 10
    // characters and each later name repeats the one before ten times, so `b` is 100, `c` is 1000
    // and `i` is 10^9, all from a few hundred bytes of input.
    const struct {
        // Must be a name from readers(), and it also decides below whether a refusal and a reason
        // are demanded.
        const char* reader;
        const char* what;
        // The SQLite header is given its length of 16 outright, because a plain C string would
        // stop before its closing zero byte. With 84 more bytes it makes up the 100 bytes of a
        // database header.
        QByteArray bytes;
    } cases[] = {
        {"binary property list", "nothing but the trailer", good_plist.right(32)},
        {"XML property list", "nesting 100000 deep",
         "<plist version=\"1.0\">" + nested("<array>", "</array>", 100000) + "</plist>"},
        {"XML property list", "an entity expanding a billion times",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
         "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e "
         "\"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
         "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g "
         "\"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
         "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\"><!ENTITY i "
         "\"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]>"
         "<plist version=\"1.0\"><string>&i;</string></plist>"},
        {"XML property list", "an integer of 5000 digits",
         "<plist version=\"1.0\"><integer>" + QByteArray(5000, '9') + "</integer></plist>"},
        {"XML property list", "unclosed", "<plist version=\"1.0\"><dict><key>a</key>"},
        {"keyed archive", "shared references 2^40 values", exponential_archive()},
        {"presets document", "nesting 100000 deep", nested("[", "]", 100000)},
        {"presets document", "groups nested 1000 deep",
         R"({"version":"2.0","vantlerlet_data":[)" +
             QByteArray(R"({"name":"g","vantlerlets":[)").repeated(1000) +
             QByteArray("]}").repeated(1000) + "]}"},
        {"presets document", "the entries as an object",
         R"({"version":"2.0","vantlerlet_data":{}})"},
        {"presets document", "not UTF-8", "\xff\xfe{\x00}\x00"},
        {"previous-version presets store", "an SQLite header and nothing else",
         QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\xff')},
        {"previous-version presets store", "a row holding an exponential archive",
         sqlite_store({exponential_archive()})},
        {"CSV", "an unclosed quote", "a,\"b\nc,d\n"},
        {"CSV", "rows longer than the keys", "a,b\n1,2,3\n"},
        {"thumbnail cache entry", "a text chunk claiming 0xFFFFFFF0 bytes",
         png.left(first_text) + media_fixtures::be32(0xFFFFFFF0u) + png.mid(first_text + 4)},
        {"thumbnail cache entry", "cut inside a text chunk", png.left(first_text + 12)},
        {"thumbnail cache entry", "only the signature", png.left(8)},
        {"split-view record", "a list claiming 0xFFFFFFF0 items",
         QByteArray::fromHex("00000001000000020044"
                             "0000000900fffffff0")},
        {"split-view record", "a count of two billion", QByteArray::fromHex("7fffffff00")},
        {"split-view record", "cut in the value", record.left(record.size() - 3)},
        {"window record", "the magic number and nothing else", QByteArray::fromHex("01d9d0cb")},
        {"window record", "a record of a later version",
         QByteArray::fromHex("01d9d0cb00090000") + QByteArray(64, '\xff')},
        {"settings file", "nesting 100000 deep", "{\"a\":" + nested("[", "]", 100000) + "}"},
        {"settings file", "data that is no base64", R"({"RenameTechnique": {"$data": "%%%%"}})"},
    };
    LogCapture quiet;
    for (const auto& c : cases) {
        const std::string what = std::string(c.reader) + ": " + c.what;
        // Looked up outside the guard, so a wrong name shows as a mistake in the table and not as
        // a reader that crashed.
        const Reader& r = reader(c.reader);
        const Outcome outcome = hostile::survive(what, [&] { return r.read(c.bytes); });
        // Settings are read value by value (a value that cannot be decoded is only that value),
        // and the window's own reader fills what a record lacks: both need only survive.
        if (QLatin1String(c.reader) == QLatin1String("settings file") ||
            QLatin1String(c.reader) == QLatin1String("window record"))
            continue;
        EXPECT_FALSE(outcome.ok) << what;
        if (gives_reasons(c.reader)) {
            EXPECT_FALSE(outcome.error.isEmpty()) << what;
        }
    }
}

namespace {

// The presets store's messages, as the user would see them.
struct RecordedAlerts : PresetsAlerts {
    // Registers itself for as long as it lives. The destructor sets no presenter at all instead of
    // restoring an earlier one, so two of these must not overlap.
    RecordedAlerts() { PresetsAlerts::set_presenter(this); }
    ~RecordedAlerts() override { PresetsAlerts::set_presenter(nullptr); }
    // Both kinds of message land in one list, and the other argument is dropped, because the tests
    // look only at the reason.
    void presets_file_kept_unchanged(const QString&, const QString& reason) override {
        reasons << reason;
    }
    void import_refused(const QString&, const QString& reason) override { reasons << reason; }
    QStringList reasons;
};

// An import of the file at `path` into a group of its own: whether anything came in, and what
// the user was told.
Outcome imported(const QString& path,
                 void (VantlerletPersistenceStore::*import)(const QString&,
                                                            const VantlerletGroupPtr&)) {
    // Declared before the store, so it is listening when the store is built and is destroyed only
    // after it.
    RecordedAlerts alerts;
    VantlerletPersistenceStore store{QString()};
    // The group starts empty, so whatever it holds afterwards came from the import. Even a partial
    // import counts as accepted.
    auto group = VantlerletGroup::create(QStringLiteral("into"));
    (store.*import)(path, group);
    return Outcome{group->number_of_vantlerlets() > 0, alerts.reasons.join(' ')};
}

// A reader or a store of a file a user or the system names: handed something at that path that
// is no regular file, it must answer at once, refuse it (in words, where it has words for the
// user or the log), leave it as it is and keep no descriptor of it open.
struct FileReader {
    const char* name;
    // The name of the path it reads (some readers find their file by its name), and the folder
    // it is in when the reader looks in a folder of its own.
    const char* file_name;
    // Gets the full path, though a reader that finds its file by name may use only the folder or
    // ignore the path altogether.
    std::function<Outcome(const QString& path)> read;
    // Left empty by most entries, which then get a temporary folder. It is a function so that the
    // place is looked up when the test runs.
    std::function<QString()> folder = nullptr;
};

const std::vector<FileReader>& file_readers() {
    static const std::vector<FileReader> all{
        {"CSV", "pairs.csv",
         [](const QString& p) {
             // Passing a path and not bytes matters here: what is under test is how the file is
             // opened, before any parsing.
             const auto r = platform::CsvReader::read_file(p, {});
             return Outcome{r.ok, r.error};
         }},
        {"spreadsheet action", "pairs.csv",
         [](const QString& p) {
             // What it cannot read leaves the pairs it holds.
             SpreadsheetAction a;
             // Known pairs are set first, so that a refusal can be told from a read: refused, they
             // are unchanged and the comparison below gives false. Pairs that were emptied would
             // count as accepted and fail the test.
             a.set_pairs(QVariantMap{{"a.txt", "b.txt"}});
             a.set_path(p);
             return Outcome{a.pairs().toMap() != QVariantMap{{"a.txt", "b.txt"}}, {}};
         }},
        {"previous-version presets store", "Presets.sqlite",
         [](const QString& p) {
             testing::internal::CaptureStderr();
             // Only rows count here, without the check on the first value, since something that is
             // no regular file should yield no row at all.
             const bool ok = !PresetsCoreDataReader(p).load().isEmpty();
             return Outcome{ok, QString::fromStdString(testing::internal::GetCapturedStderr())};
         }},
        {"presets document import", "in.vantlerlets",
         [](const QString& p) {
             return imported(p, &VantlerletPersistenceStore::import_vantlerlets_at_path);
         }},
        {"previous-version presets import", "Presets.sqlite",
         [](const QString& p) {
             return imported(p, &VantlerletPersistenceStore::import_presets_at_path);
         }},
        {"presets file", "Vantlerlets.vantlerlets",
         [](const QString& p) {
             // Neither read nor saved over: the store keeps its presets in memory.
             RecordedAlerts alerts;
             // The store is given the folder and finds the file by its own fixed name, so
             // file_name above must stay equal to that name.
             VantlerletPersistenceStore store(QFileInfo(p).path());
             store.initialize();
             // Gives the store something to save that cannot have come from the file.
             store.root_vantlerlet_group()->add_child(VantlerletGroup::create("g"));
             const bool saved = store.save_now();
             // Refused here means two things at once: nothing was saved and the user was told why.
             // A silent failure to save gives false || true, which counts as accepted and fails
             // the test.
             return Outcome{saved || alerts.reasons.isEmpty(), alerts.reasons.join(' ')};
         }},
        {"settings file", "Vantler.json",
         [](const QString& p) {
             // Read as empty and never written over; the settings work in memory.
             platform::UserDefaults defaults(p);
             // Asked before anything is set, so a value found here can only have come from the
             // path.
             const bool read = !defaults.dictionary_representation().isEmpty();
             defaults.set_object(QStringLiteral("x"), 1);
             EXPECT_EQ(defaults.integer_for_key(QStringLiteral("x")), 1);
             // Either half fails the test: a value read from the path, or a synchronize that
             // reports success in writing to it.
             return Outcome{read || defaults.synchronize(), {}};
         }},
        {"settings domain of the previous version", "hostile.domain.plist",
         [](const QString&) {
             LogCapture log;
             // The domain is found by name, so the path goes unused: file_name has to be this name
             // plus ".plist", and the folder is the one XDG_CONFIG_HOME gives. That variable must
             // be set for the test.
             const bool ok =
                 OldPreferencesImporter::persistent_domain_for_name("hostile.domain").has_value();
             return Outcome{ok, log.lines().join(' ')};
         },
         [] { return qEnvironmentVariable("XDG_CONFIG_HOME"); }},
        {"rename log", "Vantler.log",
         [](const QString& p) {
             // Never waited on, never written to.
             auto logger = VTLogger::make_for_testing();
             logger->setURL(QUrl::fromLocalFile(p));
             // Noted straight after the URL is set, then a line is logged all the same, so the
             // writing path is tried as well as the opening.
             const bool open = logger->is_open_for_testing();
             logger->setEnabled(true);
             logger->log(QStringLiteral("REMOVE FOLDER \"/t\""));
             logger->setEnabled(false);
             return Outcome{open, {}};
         }},
        {"thumbnail", "photo.png",
         [](const QString& p) {
             return Outcome{!platform::Thumbnailer::scaled_image(p, QSize(400, 400)).isNull(), {}};
         }},
        {"photo's properties", "photo.jpg",
         [](const QString& p) {
             return Outcome{!ImageTags::read(QUrl::fromLocalFile(p)).isEmpty(), {}};
         }},
        {"song's tags", "song.mp3",
         [](const QString& p) {
             const auto tags = AudioFileTags::tags(QUrl::fromLocalFile(p));
             // Both no tags object and an empty one count as refused.
             return Outcome{tags && !tags->isEmpty(), {}};
         }},
    };
    return all;
}

// The readers that say why they refused, to the user or in the log.
bool tells_why(const char* name) {
    // Kept apart from gives_reasons, because this table has other names. It must match
    // file_readers() letter for letter, or the check is silently skipped.
    for (const char* telling : {"CSV", "previous-version presets store", "presets document import",
                                "previous-version presets import", "presets file",
                                "settings domain of the previous version"})
        if (QLatin1String(name) == QLatin1String(telling))
            return true;
    return false;
}

// What is at `path`, told by lstat: a named pipe, a link, a folder.
mode_t kind_at(const QString& path) {
    // lstat does not follow links, so the link to a device reports as a link, and one replaced by
    // a regular file shows up as a change. The mask drops the permission bits, and 0 means nothing
    // is there.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

int open_descriptors() {
    // Linux lists a process's open descriptors in this folder. QDir::System is needed for those
    // that lead to pipes, sockets or devices. Only the difference between two counts means
    // anything, as the listing may itself add to both.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

} // namespace

TEST(Robustness, FileReadersRefuseWhatIsNoRegularFileAtOnce) {
    // Each made at the name its reader looks for, with the reason a reader that tells why gives.
    const struct Item {
        const char* what;
        // Opening a named pipe to read blocks until someone opens it to write, and /dev/zero never
        // comes to an end, so a reader that just opens and reads would hang on either. A link to
        // the device does the job without the privileges needed to create one.
        std::function<bool(const QString&)> make;
        // Must be part of the reader's own wording, so rewording a message in the app means
        // changing it here too.
        const char* reason;
    } items[] = {
        {"a named pipe", [](const QString& p) { return hostile::make_fifo(p); },
         "it is not a regular file"},
        {"a device", [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); },
         "it is not a regular file"},
        {"a folder", [](const QString& p) { return QDir().mkpath(p); },
         "it is a folder, not a file"},
    };
    LogCapture quiet;
    const auto path_for = [](const FileReader& r, const QTemporaryDir& dir) {
        // An empty std::function tests as false, which selects the temporary folder.
        const QString folder = r.folder ? r.folder() : dir.path();
        QDir().mkpath(folder);
        return folder + QLatin1Char('/') + QString::fromLatin1(r.file_name);
    };
    // QFile::remove takes the pipe, or the link and not its target, but fails on a folder, which
    // rmdir then removes if it is empty. Cleaning up matters for a reader with a fixed folder,
    // where the next item is made at the same path.
    const auto remove = [](const QString& path) {
        if (!QFile::remove(path))
            QDir().rmdir(path);
    };
    // Whatever a reader opens once for good (a library's own files) is opened before counting.
    for (const FileReader& r : file_readers()) {
        QTemporaryDir dir;
        const QString path = path_for(r, dir);
        // An empty regular file is enough to make a reader load what it needs. Whether it accepts
        // the file is of no interest.
        hostile::write_bytes(path, "");
        (void)hostile::survive(std::string(r.name) + " on an empty file",
                               [&] { return r.read(path); });
        remove(path);
    }
    const int descriptors_before = open_descriptors();
    for (const FileReader& r : file_readers())
        for (const Item& item : items) {
            QTemporaryDir dir;
            const QString path = path_for(r, dir);
            // Ends the test if the item could not be made, since a reader refusing a path with
            // nothing at it would look like a pass.
            ASSERT_TRUE(item.make(path)) << item.what;
            // Taken before the read, for comparison afterwards: a reader that deletes, replaces or
            // writes over the item changes its kind.
            const mode_t kind = kind_at(path);
            const std::string what = std::string(r.name) + " handed " + item.what;
            const Outcome outcome = hostile::survive(what, [&] { return r.read(path); });
            EXPECT_FALSE(outcome.ok) << what;
            if (tells_why(r.name)) {
                // Looks for the reason inside the text, because it may be joined with other
                // messages or stand within a longer sentence.
                EXPECT_TRUE(outcome.error.contains(QLatin1String(item.reason)))
                    << what << ": " << outcome.error.toStdString();
            }
            EXPECT_EQ(kind_at(path), kind) << what << ": not left as it was";
            remove(path);
        }
    // Compared once after all readers and items, so a failure says that something leaked but not
    // which reader did it.
    EXPECT_EQ(open_descriptors(), descriptors_before) << "a descriptor was left open";
}

namespace {

// Every kind of file a camera or music folder holds, as the fixtures make it.
std::vector<std::pair<QString, QByteArray>> media_folder() {
    namespace cf = camera_fixtures;
    const cf::TiffEntries camera{cf::ascii(0x10F, "Canon"), cf::ascii(0x110, "EOS"),
                                 cf::rationals(0x11A, {{300, 1}}),
                                 cf::rationals(0x11B, {{300, 1}})};
    const cf::TiffEntries dates{cf::ascii(0x9003, "2012:01:05 15:09:02"),
                                cf::ascii(0x9004, "2012:01:05 15:09:03")};
    // The latitude is given as degrees, minutes and seconds, each a fraction: 48, 51 and 29 north,
    // or about 48.858 degrees.
    const cf::TiffEntries gps{cf::ascii(0x1, "N"), cf::rationals(0x2, {{48, 1}, {51, 1}, {29, 1}})};
    // The names carry meaning: one starting with "clip" must give no image properties, and every
    // other file must give at least one token or date. The extension is kept in the files written
    // later.
    std::vector<std::pair<QString, QByteArray>> files{
        {"photo.jpg", cf::jpeg(16, 12, cf::tiff(camera, dates, gps))},
        {"scan.tif", cf::tiff_image(16, 12, camera, dates, gps)},
        {"phone.heic", cf::heic()},
        {"phone.avif", cf::avif()},
        {"camera.jxl", cf::jxl()},
        {"raw.cr3", cf::cr3(cf::tiff(camera, dates))},
        {"raw.crw", cf::crw(1325776142u, "Canon", "EOS D60")},
        {"photo.xmp", cf::xmp_sidecar("2012-01-05T15:09:02+01:00")},
        {"shot.png", cf::png(16, 12)},
        {"paint.bmp", cf::bmp(16, 12, cf::BmpHeader::Info)},
        {"os2.bmp", cf::bmp(16, 12, cf::BmpHeader::Os2Core)},
        {"game.tga", cf::tga(16, 12, true)},
        {"clip.mp4", cf::mp4()},
        {"clip.mov", cf::mov()},
        {"clip.avi", cf::avi()},
        {"clip.mkv", cf::mkv()},
        {"clip.wmv", cf::asf()},
        {"sound.wav", cf::wav()},
        {"song.mp3", cf::mp3(cf::id3v2_tag(cf::id3v2_text_frame("TIT2", "T") +
                                           cf::id3v2_text_frame("TPE1", "A") +
                                           cf::id3v2_text_frame("TRCK", "3/9")),
                             cf::id3v1("t", "a", "b", "1999", 3))},
    };
    // Holds the files only until their bytes are read, and is deleted when the function returns.
    const QTemporaryDir made;
    for (const char* kind : {"flac", "ogg", "m4a"}) {
        const QString p = made.filePath(QStringLiteral("song.") + QLatin1String(kind));
        const QVariantMap tags{{"TITLE", "T"}, {"ARTIST", "A"}, {"DATE", "1999"}};
        const bool written =
            QLatin1String(kind) == QLatin1String("flac")  ? media_fixtures::write_flac(p, tags)
            : QLatin1String(kind) == QLatin1String("ogg") ? media_fixtures::write_ogg(p, tags)
                                                          : media_fixtures::write_m4a(p, tags);
        QFile f(p);
        // A format that could not be written is left out of the list and does not fail the test.
        if (written && f.open(QIODevice::ReadOnly))
            files.push_back({QFileInfo(p).fileName(), f.readAll()});
    }
    return files;
}

std::vector<TokenPtr> every_metadata_token() {
    return {ImageToken::width(),
            ImageToken::height(),
            ImageToken::dpi_width(),
            ImageToken::dpi_height(),
            ImageToken::longitude(),
            ImageToken::latitude(),
            ImageToken::altitude(),
            ImageToken::make(),
            ImageToken::model(),
            ImageToken::subsec_original(),
            ImageToken::subsec_digitized(),
            MusicToken::artist(),
            MusicToken::composer(),
            MusicToken::title(),
            MusicToken::album(),
            MusicToken::year(),
            MusicToken::track(),
            MusicToken::track_total()};
}

// Every metadata token and both EXIF dates of one file: each a fresh read of the file.
Outcome expand_everything(const QString& path) {
    // One value from any token or date is enough to count the file as read.
    bool any = false;
    for (const TokenPtr& t : every_metadata_token()) {
        const std::optional<QString> text = t->expand(QStringLiteral("name"), path);
        if (text) {
            any = true;
            // Tokens end up in file names, so control characters are barred: 0x00 to 0x1F, which
            // takes in tab and newline, and 0x7F to 0x9F. A space, 0x20, and a no-break space,
            // 0xA0, pass.
            for (const QChar c : *text)
                EXPECT_FALSE(c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
                    << path.toStdString() << ": a control character in " << text->toStdString();
        }
    }
    // The date is read on the left of the ||, so the read takes place even when a value was
    // already found. With `any` first, the short circuit would skip it.
    for (const int source : {DateTimeAction::VTDateTimeVantlerDateEXIFOriginal,
                             DateTimeAction::VTDateTimeVantlerDateEXIFDigitized})
        any = DateTimeAction::date_for_path(path, source).has_value() || any;
    return Outcome{any, {}};
}

} // namespace

// Each file, sound or damaged, ends well within the metadata time bound (no read overran it),
// and the hang guard stops the run should one not end at all.
TEST(Robustness, EveryTokenOverEveryMediaFileEndsInTime) {
    LogCapture quiet;
    QTemporaryDir dir;
    // The count belongs to the whole process, so earlier tests may have raised it. Only its growth
    // during this test matters.
    const int overruns_before = metadata_reads::overruns();
    // One stream serves all files here, so adding, dropping or reordering files changes the damage
    // done to the later ones.
    hostile::Mutator mutator(20261227);
    int n = 0;
    for (const auto& [name, bytes] : media_folder()) {
        // The prefix goes in front, so the extension survives for readers that go by it.
        const QString sound = dir.filePath(QStringLiteral("sound_") + name);
        hostile::write_bytes(sound, bytes);
        const Outcome read =
            hostile::survive(name.toStdString(), [&] { return expand_everything(sound); });
        if (name.startsWith(QLatin1String("clip"))) {
            // Videos may carry music tags, never image properties.
            EXPECT_TRUE(ImageTags::read(QUrl::fromLocalFile(sound)).isEmpty())
                << name.toStdString();
        } else {
            EXPECT_TRUE(read.ok) << name.toStdString() << " gave no token";
        }
        for (int i = 0; i < 30; ++i) {
            // The number keeps rising across files, so no path is used twice and no result
            // remembered for a path can answer for another input. The first file gets damaged_1_
            // to damaged_30_, and the second starts at damaged_31_.
            const QString damaged = dir.filePath(QStringLiteral("damaged_%1_").arg(++n) + name);
            // A damaged file may still give values or give none. Only surviving it and the checks
            // inside expand_everything count.
            hostile::write_bytes(damaged, mutator.mutate(bytes));
            (void)hostile::survive(damaged.toStdString(),
                                   [&] { return expand_everything(damaged); });
        }
    }
    EXPECT_EQ(metadata_reads::overruns(), overruns_before) << "a read overran the time bound";
}
