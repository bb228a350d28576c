#pragma once
// The folder authoriser's tests work in a tree of their own (a/b/c, a/bc and x in a temporary
// folder) with user defaults of their own.
#include "platform/user_defaults.h"
#include "qk_sandbox_file_authenticator_core.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

inline QUrl url(const QString& path) {
    return QUrl::fromLocalFile(path);
}

class Authoriser : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        root_ = tmp_.path();
        QDir(root_).mkpath(QStringLiteral("a/b/c"));
        QDir(root_).mkpath(QStringLiteral("a/bc"));
        QDir(root_).mkpath(QStringLiteral("x"));
        defaults_ =
            std::make_unique<platform::UserDefaults>(root_ + QStringLiteral("/defaults.json"));
    }
    QString p(const char* rel) const { return root_ + QLatin1Char('/') + QString::fromUtf8(rel); }
    QVariantList stored() const { return defaults_->array_for_key(VTAuthorizedURLsKey); }

    QTemporaryDir tmp_;
    QString root_;
    std::unique_ptr<platform::UserDefaults> defaults_;
};
