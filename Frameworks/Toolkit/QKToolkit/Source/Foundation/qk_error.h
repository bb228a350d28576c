#pragma once
// An error with a domain, a code, a description and further information.
#include "qk_global.h"

#include <QString>
#include <QVariantMap>

struct QKTOOLKIT_EXPORT QKError {
    QString domain;
    int code = 0;
    QString localizedDescription;
    QVariantMap userInfo;

    QString description() const {
        return QStringLiteral("Error Domain=%1 Code=%2 \"%3\"")
            .arg(domain)
            .arg(code)
            .arg(localizedDescription);
    }
};
