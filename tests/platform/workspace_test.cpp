// Showing items in the file manager: when no file manager answers, the folder of the first item
// opens with the desktop's default application, and the caller learns whether anything was shown.
#include "platform/workspace.h"
#include "support/test_env.h"
#include "support/url_catcher.h"

#include <QDesktopServices>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

class ShowingItems : public ::testing::Test {
protected:
    // A bus name nobody owns stands for a desktop without a file manager (and keeps a real one
    // from opening on the machine that runs the tests).
    void SetUp() override {
        platform::Workspace::set_file_manager_service_for_testing(
            QStringLiteral("org.vantler.NoFileManagerHere"));
    }
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        platform::Workspace::set_file_manager_service_for_testing(QString());
    }
    std::optional<bool> show(const QList<QUrl>& items) {
        std::optional<bool> shown;
        platform::Workspace::activate_file_viewer_selecting(items, [&](bool s) { shown = s; });
        test_env::spin_until([&] { return shown.has_value(); }, 10000);
        return shown;
    }
    QTemporaryDir dir_;
};

TEST_F(ShowingItems, WithoutAFileManagerTheFolderOfTheFirstItemOpens) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    const QList<QUrl> items{QUrl::fromLocalFile(dir_.filePath(QStringLiteral("a.txt"))),
                            QUrl::fromLocalFile(QStringLiteral("/elsewhere/b.txt"))};
    EXPECT_EQ(show(items), std::optional<bool>(true));
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(dir_.path())});
}

TEST_F(ShowingItems, WhenNeitherAFileManagerNorAnApplicationAnswersTheCallerIsTold) {
    // The test platform opens nothing by itself.
    EXPECT_EQ(show({QUrl::fromLocalFile(dir_.filePath(QStringLiteral("a.txt")))}),
              std::optional<bool>(false));
    EXPECT_EQ(show({}), std::optional<bool>(true)) << "nothing to show is not a failure";
}

} // namespace
