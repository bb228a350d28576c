/*
 * Copies a previous version's settings into the running program's user defaults when the stored
 * version number marks this as a first launch. import_preferences_from_previous_versions() drives
 * it: it tests and then stores the version, loads the old domain, copies the listed keys one by
 * one, and hands the presets value to the persistence store. The loaded domain is kept in
 * old_version_defaults_, which the per-key step and the presets step both read, so it must be
 * loaded before either runs. The domain is looked up as a property list first and as JSON second.
 */
#include "app/models/old_preferences_importer.h"

#include "app/lib/build_env.h"
#include "app/lib/constants.h"
#include "app/lib/logging.h"
#include "app/models/vantlerlet_persistence_store.h"
#include "platform/binary_property_list.h"
#include "platform/regular_file.h"
#include "platform/user_defaults.h"
#include "platform/xml_property_list.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cerrno>

namespace {

// Holds the version text that tests put in place. As a function-local static it is built on first
// use, so initialization order between source files does not matter.
std::optional<QString>& bundle_version_override() {
    static std::optional<QString> v;
    return v;
}

QString bundle_version() {
    if (bundle_version_override())
        return *bundle_version_override();
    return BUILD_ENV().value(QStringLiteral("version")).toString();
}

void log_line(const QString& line) {
    // The text goes through "%s" because an imported value may contain percent signs, which would
    // otherwise be read as format directives.
    qCInfo(lcPresets, "%s", qUtf8Printable(line));
}

// Settings files are small; anything larger is not a settings domain.
constexpr qint64 kMaxDomainFileSize = 64 * 1024 * 1024;

// Renders a value for the import log only; the setting itself is stored as it was. Bytes show as
// their size, so three of them give "<3 bytes>", and lists and maps show as JSON.
QString text_form(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QByteArray:
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
        return QString::fromUtf8(platform::variant_to_typed_json(value));
    default:
        return value.toString();
    }
}

} // namespace

void OldPreferencesImporter::set_bundle_version_for_testing(const std::optional<QString>& version) {
    bundle_version_override() = version;
}

// Stops at the first character that is not a digit, so " 12.3" gives 12. Only one sign is taken,
// so "+-5" gives 0.
qint64 OldPreferencesImporter::leading_integer(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    qint64 value = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        any = true;
        const int digit = text[i].unicode() - u'0';
        // Tests before multiplying, since signed overflow is undefined. With value
        // 922337203685477580, a next digit of 7 passes and gives exactly the largest qint64, while
        // 8 lowers the limit to 922337203685477579 and the result is clamped, to the smallest
        // qint64 if a minus sign was read.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min()
                            : std::numeric_limits<qint64>::max();
        value = value * 10 + digit;
    }
    if (!any)
        return 0;
    return negative ? -value : value;
}

std::optional<QVariantMap> OldPreferencesImporter::persistent_domain_for_name(const QString& name) {
    // The name becomes a file name in the configuration directory. Refusing slashes and a leading
    // dot keeps the lookup inside that directory, and rules out "..".
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return std::nullopt;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return std::nullopt;
    const QDir dir(config);

    // Only regular files are read, up to a limit: a pipe or a device under the domain's name
    // must not stall the start.
    auto read = [](const QString& path) {
        auto r = platform::read_regular_file(path, kMaxDomainFileSize);
        // A missing file is normal here, as either form of the domain may be absent, so only other
        // failures are logged.
        if (!r && r.error != ENOENT)
            qCWarning(lcPresets).noquote()
                << "Cannot read the settings domain" << path + ":" << r.reason;
        return r.bytes;
    };
    const QString plist = dir.filePath(name + QStringLiteral(".plist"));
    // Once the property list has been read it decides the outcome: if it cannot be decoded, the
    // function gives nothing and the JSON file is not tried. JSON is reached only when no bytes
    // came back here.
    if (const auto read_plist = read(plist)) {
        QString error;
        const QByteArray& bytes = *read_plist;
        if (!platform::BinaryPropertyListReader::looks_like_binary_plist(bytes)) {
            // The text form of a property list.
            const auto v = platform::value_from_xml_property_list(QString::fromUtf8(bytes), 64);
            if (v && v->typeId() == QMetaType::QVariantMap)
                return v->toMap();
            // Also the message for a well-formed XML list whose top level is something other than
            // a dictionary, such as an array.
            error = QStringLiteral("not a property list");
        } else if (const auto top = platform::BinaryPropertyListReader::read(bytes, &error);
                   top && top->is(platform::PlistValue::Type::Dictionary)) {
            if (const auto v = platform::plist_to_variant(*top, &error))
                return v->toMap();
        }
        qCWarning(lcPresets).noquote()
            << "Cannot read the settings domain" << plist + ":"
            << (error.isEmpty() ? QStringLiteral("not a dictionary") : error);
        return std::nullopt;
    }
    const QString json = dir.filePath(name + QStringLiteral(".json"));
    if (const auto read_json = read(json)) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(*read_json, &error);
        if (doc.isObject())
            return doc.object().toVariantMap();
        qCWarning(lcPresets).noquote()
            << "Cannot read the settings domain" << json + ":" << error.errorString();
    }
    return std::nullopt;
}

QVariant OldPreferencesImporter::last_launched_version() const {
    return platform::UserDefaults::standard().object_for_key(ZPLastLaunchedVersion);
}

// A stored value that is missing, not convertible to an integer, zero or negative counts as a
// first launch; 12 does not, while 0 or "abc" does.
bool OldPreferencesImporter::first_launch() const {
    const QVariant v = last_launched_version();
    if (!v.isValid() || v.isNull())
        return true;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return !ok || n <= 0;
}

qint64 OldPreferencesImporter::save_last_launched_version() {
    // Only the leading integer is kept. A version text without one is stored as 0, which
    // first_launch() still takes for a first launch.
    const qint64 version = leading_integer(bundle_version());
    log_line(QStringLiteral("Storing last launched version: %1").arg(version));
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.set_object(ZPLastLaunchedVersion, QVariant::fromValue<qint64>(version));
    defaults.synchronize();
    return version;
}

std::optional<QVariantMap> OldPreferencesImporter::old_version_defaults() {
    // Only a domain that was found is remembered; after a failed lookup the next call searches the
    // files again.
    if (old_version_defaults_)
        return old_version_defaults_;
    QString domain = platform::UserDefaults::standard().string_for_key(OldVersionDefaultsDomain);
    if (domain.isEmpty())
        domain = DefaultOldVersionDomain;
    old_version_defaults_ = persistent_domain_for_name(domain);
    return old_version_defaults_;
}

void OldPreferencesImporter::import_key_from_old_version_defaults(const QString& key) {
    // Dereferenced without a test, so the caller must have seen old_version_defaults() succeed
    // first.
    const QVariantMap& old = *old_version_defaults_;
    const auto it = old.constFind(key);
    // A key the old domain lacks leaves the current setting as it is instead of overwriting it
    // with nothing.
    if (it == old.constEnd() || !it->isValid()) {
        log_line(QStringLiteral("No value for key ") + key + QStringLiteral(", won't import"));
        return;
    }
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.set_object(key, *it);
    defaults.synchronize();
    log_line(QStringLiteral("Imported key ") + key + QStringLiteral(" with value ") +
             text_form(*it));
}

void OldPreferencesImporter::import_preferences_from_previous_versions() {
    if (!first_launch()) {
        log_line(QStringLiteral("Not first launch, won't import"));
        return;
    }
    // Must come after the first_launch() test, which reads the value stored here; storing it
    // earlier would make this start look like a later one.
    save_last_launched_version();
    if (!old_version_defaults()) {
        log_line(QStringLiteral("No user defaults found for old version, won't import."));
        return;
    }
    const QString keys[] = {Constants::PrefsRenameTechnique,
                            Constants::PrefsAutoClearList,
                            Constants::VTFileTableSortDescriptor,
                            Constants::VTFileTableSortColumnIdentifier,
                            Constants::VTNumberOfRenames,
                            Constants::VTNumberOfFilesRenamed,
                            Constants::VTTrackStatistics,
                            Constants::VTManualRenameTime,
                            Constants::VTPreviousStatisticsNotificationTime,
                            Constants::VTSuppressStatisticsNotification};
    for (const QString& key : keys)
        import_key_from_old_version_defaults(key);

    // The presets are not copied as a setting like the keys above: the store receives the raw
    // value and does the import. An old domain without presets is passed over without a log line.
    const auto presets = old_version_defaults_->constFind(Constants::VTPresetsKey);
    if (presets != old_version_defaults_->constEnd() && presets->isValid())
        (store_ ? *store_ : VantlerletPersistenceStore::instance())
            .import_vantler4_presets_config(*presets);

    platform::UserDefaults::standard().synchronize();
}
