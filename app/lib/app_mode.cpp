#include "app/lib/app_mode.h"

#include "app/lib/build_env.h"

QString AppMode::mode() {
    return mode(BUILD_ENV());
}

QString AppMode::mode(const QVariantMap& build_env) {
    const QVariant v = build_env.value(QStringLiteral("app_mode"));
    // Missing, nothing or false mean the default edition; an empty text is a mode of its own.
    if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::Bool && !v.toBool()))
        return QStringLiteral("own_store");
    return v.toString();
}
