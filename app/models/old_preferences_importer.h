#pragma once
// On the first start of this major version, takes over what the previous version left in its
// settings domain: ten settings are copied into the program's user defaults and its presets
// become one group of the preset tree. The running version is recorded first, so the import is
// attempted once only.
//
// The previous domain is read from "$XDG_CONFIG_HOME/<domain>.plist" (a binary or XML property
// list) or "<domain>.json" (a JSON object); it is never changed. The domain's name is the setting
// "OldVersionDefaultsDomain".
#include <QString>
#include <QVariantMap>

#include <optional>

class VantlerletPersistenceStore;

class OldPreferencesImporter {
public:
    // Hands the old presets to `store`, or to the store's single instance when none is given.
    explicit OldPreferencesImporter(VantlerletPersistenceStore* store = nullptr) : store_(store) {}

    inline static const QString ZPLastLaunchedVersion = QStringLiteral("ZPLastLaunchedVersion");
    inline static const QString OldVersionDefaultsDomain =
        QStringLiteral("OldVersionDefaultsDomain");
    // The previous major version's domain when the setting holds none.
    inline static const QString DefaultOldVersionDomain = QStringLiteral("com.vantler.Vantler4");

    void import_preferences_from_previous_versions();

    // The leading integer of a version text, read like strtol (space, sign, digits); 0 when the
    // text does not begin with digits.
    static qint64 leading_integer(const QString& text);
    // The settings domain named `name`, or nothing when it does not exist or cannot be read.
    static std::optional<QVariantMap> persistent_domain_for_name(const QString& name);

    // The running version's build number text; tests may replace it.
    static void set_bundle_version_for_testing(const std::optional<QString>& version);

private:
    bool first_launch() const;
    QVariant last_launched_version() const;
    qint64 save_last_launched_version();
    std::optional<QVariantMap> old_version_defaults();
    void import_key_from_old_version_defaults(const QString& key);

    VantlerletPersistenceStore* store_;
    std::optional<QVariantMap> old_version_defaults_;
};
