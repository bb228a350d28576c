/*
 * Checks the string, array, random-data and process helpers by comparing their results with
 * literal values. The tests share no state, so they can run in any order. The process tests start
 * real programs, so they need a Unix system with echo, sh, true and printf under /bin.
 */
#include "Foundation/ns_array_additions.h"
#include "Foundation/ns_mutable_data_random.h"
#include "Foundation/ns_string_additions.h"
#include "Foundation/ns_task_command_runner.h"

#include <gtest/gtest.h>

namespace {

TEST(StringAdditions, HiddenNamesOfTheOtherDesktop) {
    for (const char* hidden : {"/x/._photo.jpg", ".DS_Store", "/v/.hidden", "/v/.Spotlight-V100"})
        EXPECT_TRUE(NSString::isMacHiddenFile(QString::fromUtf8(hidden))) << hidden;
    // A leading dot alone does not hide a name (.profile), the known name must match from its
    // start (_.DS_Store), and a ._ prefix on a parent folder does not hide the file inside it
    // (/._x/y).
    for (const char* plain : {"/x/photo.jpg", "/x/.profile", "/x/_.DS_Store", "/._x/y"})
        EXPECT_FALSE(NSString::isMacHiddenFile(QString::fromUtf8(plain))) << plain;
}

TEST(StringAdditions, DoubleExtensions) {
    struct Case {
        const char* path;
        const char* swapped;
        const char* extension;
    };
    // Extensions come back without their leading dot. A name with none yields an empty string
    // there but still gains the new one on a swap, so "a" becomes "a.zip".
    for (const Case& c :
         {Case{"a.tar.gz", "a.zip", "tar.gz"}, Case{"/d/a.tar.bz2", "/d/a.zip", "tar.bz2"},
          Case{"a.tar.Z", "a.zip", "tar.Z"},
          // "tar.z" is recognised as an extension but not swapped whole.
          Case{"a.tar.z", "a.tar.zip", "tar.z"}, Case{"a.txt", "a.zip", "txt"},
          Case{"a", "a.zip", ""}, Case{"b.gz", "b.zip", "gz"}}) {
        EXPECT_EQ(NSString::swapExtension(QString::fromUtf8(c.path), QStringLiteral("zip")),
                  QString::fromUtf8(c.swapped))
            << c.path;
        EXPECT_EQ(NSString::pathExtensionX(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.extension))
            << c.path;
    }
    EXPECT_TRUE(NSString::hasSubstring(QStringLiteral("abc"), QStringLiteral("bc")));
    EXPECT_FALSE(NSString::hasSubstring(QStringLiteral("abc"), QStringLiteral("cb")));
}

TEST(ArrayAdditions, ExtensionsAndTypes) {
    const QStringList files{QStringLiteral("a.JPG"), QStringLiteral("b.jpg"),
                            QStringLiteral("c.png")};
    // Case, order and repeats survive: JPG and jpg stay separate entries.
    EXPECT_EQ(NSArray::pathExtensions(files),
              (QStringList{QStringLiteral("JPG"), QStringLiteral("jpg"), QStringLiteral("png")}));
    // Passes only if a.JPG matches "jpg" regardless of case. A listed type that no file has, such
    // as gif, does no harm, while one file outside the list (c.png below) fails the whole array.
    EXPECT_TRUE(NSArray::belongToTypes(
        files, {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("gif")}));
    EXPECT_FALSE(NSArray::belongToTypes(files, {QStringLiteral("jpg")}));
    EXPECT_FALSE(NSArray::belongToSameType(files));
    EXPECT_TRUE(NSArray::belongToSameType(files.mid(0, 2)));
    EXPECT_EQ(NSArray::swapExtensions(files.mid(0, 1), QStringLiteral("gif")),
              QStringList{QStringLiteral("a.gif")});
    EXPECT_FALSE(NSArray::firstObject(QStringList()).has_value());
    EXPECT_EQ(NSArray::firstObject(files), QStringLiteral("a.JPG"));
}

TEST(ArrayAdditions, IdenticalMeansTheSameObject) {
    auto a = std::make_shared<int>(1), b = std::make_shared<int>(1), c = std::make_shared<int>(2);
    const QList<std::shared_ptr<int>> list{a, b, c};
    const auto equal_but_other = std::make_shared<int>(2);
    // Matching is by address, not by value. equal_but_other holds 2 just as c does, yet index 2
    // must not appear, and a is not reported for holding the same 1 as b.
    EXPECT_EQ(NSArray::indexesOfObjectsIdenticalToObjectsFromArray(list, {b, equal_but_other}),
              QSet<qsizetype>{1});
}

TEST(RandomData, LengthAndVariety) {
    const auto a = NSMutableData::randomDataWithLength(64);
    const auto b = NSMutableData::randomDataWithLength(64);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), 64);
    // Two independent 64-byte draws practically never coincide, so equality would point to a fixed
    // or unfilled buffer.
    EXPECT_NE(*a, *b);
    // Zero length gives a present but empty buffer, not an absent one.
    EXPECT_EQ(NSMutableData::randomDataWithLength(0)->size(), 0);
}

TEST(CommandRunner, ArgumentsAreNotShellSyntax) {
    QString output;
    // A shell would run the second echo and expand $HOME. Passed as plain arguments, both arrive
    // unchanged and echo joins them with one space.
    EXPECT_EQ(NSTask::run(QStringLiteral("/bin/echo"),
                          {QStringLiteral("a; echo injected"), QStringLiteral("$HOME")}, &output),
              0);
    EXPECT_EQ(output, QStringLiteral("a; echo injected $HOME\n"));
    EXPECT_EQ(NSTask::run(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), QStringLiteral("echo err >&2; exit 3")}, &output),
              3);
    // Standard error is captured too, and the text of the earlier run is replaced rather than
    // appended to.
    EXPECT_EQ(output, QStringLiteral("err\n"));
    // A program that cannot be started gives -1 in place of an exit code.
    EXPECT_EQ(NSTask::run(QStringLiteral("/no/such/program"), {}), -1);
    EXPECT_EQ(NSTask::runCommand(QStringLiteral("/bin/echo"), {QStringLiteral("hi")}),
              QStringLiteral("hi\n"));
    // A successful run that prints nothing gives no value rather than an empty string.
    EXPECT_FALSE(NSTask::runCommand(QStringLiteral("/bin/true"), {}).has_value());
    // printf turns the octal escape into the single byte 0xFF, which cannot occur in UTF-8, so the
    // output has no text form and no value is returned.
    EXPECT_FALSE(
        NSTask::runCommand(QStringLiteral("/bin/printf"), {QStringLiteral("\\377")}).has_value());
}

} // namespace
