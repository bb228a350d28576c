/*
 * Checks the transform that replaces a file's extension, set up as a regex replacement over the
 * extension part. A table covers how names are split and joined for paths with nothing on disk. A
 * second test makes real folders, files and links, because whether a name may change depends on
 * what the path leads to.
 */
#include "app/models/vantlers/set_extension_vantler.h"
#include "support/case_printer.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<SetExtensionVantler> make(const std::optional<QString>& ext) {
    auto v = std::make_unique<SetExtensionVantler>();
    // The pattern takes in the whole extension, even an empty one, so a file without an extension
    // can be given one.
    v->setSearchString(QStringLiteral(".*"));
    v->setReplaceString(ext);
    v->setSearchRegEx(true);
    v->setFilePart(VTFilePartExtensionOnly);
    return v;
}

struct Case {
    QString name;
    std::optional<QString> ext;
    QString expected;
};

void PrintTo(const Case& c, std::ostream* os) {
    using case_printer::plain;
    *os << plain(c.name) << " to " << plain(c.ext);
}

class SetsExtension : public ::testing::TestWithParam<Case> {};

TEST_P(SetsExtension, OnFiles) {
    QTemporaryDir dir;
    // Only the temporary folder exists. The named item is not created, so these rows run on names
    // alone.
    const QString path = dir.filePath(GetParam().name);
    EXPECT_EQ(make(GetParam().ext)->stringByRenamingItemAtPath(path, 0), GetParam().expected);
}

// Only the last extension counts, and a leading dot belongs to the name: ".profile" becomes
// ".profile.txt". An empty extension takes its dot along, a dot typed in the new one is kept as a
// second dot, and $0 stands for the old extension, so "$0.bak" turns jpg into jpg.bak.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetsExtension,
    ::testing::Values(Case{"photo.JPG", QString("jpg"), "photo.jpg"},
                      Case{"photo.JPG", std::nullopt, "photo"},
                      Case{"photo.JPG", QString(""), "photo"},
                      Case{"README", QString("txt"), "README.txt"},
                      Case{".profile", QString("txt"), ".profile.txt"},
                      Case{"archive.tar.gz", QString("zip"), "archive.tar.zip"},
                      Case{"name.", QString("txt"), "name.txt"}, Case{"name.", QString(""), "name"},
                      Case{"photo.jpg", QString(".png"), "photo..png"},
                      Case{"photo.jpg", QString("$0.bak"), "photo.jpg.bak"},
                      Case{"photo.jpg", QString("PnG"), "photo.PnG"}));

TEST(SetExtensionVantler, FoldersAndLinksToFoldersKeepTheirNames) {
    QTemporaryDir dir;
    // The dot in the folder's name matters: treated as a file, it would become "Pictures.new".
    ASSERT_TRUE(QDir(dir.path()).mkdir("Pictures.old"));
    const QString folder = dir.filePath("Pictures.old");
    ASSERT_TRUE(QFile::link(folder, dir.filePath("link.old")));
    QFile file(dir.filePath("file.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::link(file.fileName(), dir.filePath("filelink.txt")));

    auto v = make(QStringLiteral("new"));
    EXPECT_EQ(v->stringByRenamingItemAtPath(folder, 0), QStringLiteral("Pictures.old"));
    EXPECT_EQ(v->stringByRenamingItemAtPath(dir.filePath("link.old"), 0),
              QStringLiteral("link.old"));
    // The link's own name is changed, not that of its target, which would give "file.new".
    EXPECT_EQ(v->stringByRenamingItemAtPath(dir.filePath("filelink.txt"), 0),
              QStringLiteral("filelink.new"));
}

} // namespace
