#pragma once
// Which distribution edition this build is, as recorded by the build in BUILD_ENV.
#include <QString>
#include <QVariantMap>

class AppMode {
public:
    AppMode() = delete;

    static QString mode();
    static bool mac_app_store() { return mode() == QStringLiteral("mac_app_store"); }
    static bool own_store() { return mode() == QStringLiteral("own_store"); }

    // The same rules over a given build record (for tests).
    static QString mode(const QVariantMap& build_env);
    static bool own_store(const QVariantMap& build_env) {
        return mode(build_env) == QStringLiteral("own_store");
    }
};
