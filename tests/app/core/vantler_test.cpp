#include "app/core/chain_vantler.h"
#include "app/core/vantler.h"
#include "support/case_printer.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A transform whose hook is a function, recording what it was given.
class FnVantler : public Vantler {
public:
    explicit FnVantler(long part, std::function<QString(const QString&)> fn) : fn_(std::move(fn)) {
        setFilePart(part);
    }
    QString stringByRenamingString(const QString& part, const QString& path,
                                   quint64 index) const override {
        seen_parts.push_back(part);
        seen_paths.push_back(path);
        seen_indexes.push_back(index);
        return fn_(part);
    }
    mutable std::vector<QString> seen_parts;
    mutable std::vector<QString> seen_paths;
    mutable std::vector<quint64> seen_indexes;

private:
    std::function<QString(const QString&)> fn_;
};

auto constant(const QString& s) {
    return [s](const QString&) { return s; };
}
QString same(const QString& s) {
    return s;
}

struct SplitCase {
    const char* name;
    long part;
    const char* result; // what the hook returns; nullptr returns its input
    const char* expected;
    const char* hook_input;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    using case_printer::plain;
    *os << plain(c.name) << " part " << c.part << " hook gives "
        << (!c.result   ? std::string("its input")
            : *c.result ? plain(c.result)
                        : "nothing");
}

class SplitRejoin : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitRejoin, GivesTheExpectedName) {
    const SplitCase& c = GetParam();
    FnVantler v(c.part,
                [&](const QString& p) { return c.result ? QString::fromUtf8(c.result) : p; });
    const QString name = QString::fromUtf8(c.name);
    EXPECT_EQ(v.stringByRenamingItemAtPath(QStringLiteral("/some/folder/") + name, name, 0),
              QString::fromUtf8(c.expected));
    ASSERT_EQ(v.seen_parts.size(), 1u);
    EXPECT_EQ(v.seen_parts[0], QString::fromUtf8(c.hook_input));
}

INSTANTIATE_TEST_SUITE_P(
    Names, SplitRejoin,
    ::testing::Values(
        SplitCase{"archive.tar.gz", VTFilePartExtensionOnly, "zip", "archive.tar.zip", "gz"},
        SplitCase{"archive.tar.gz", VTFilePartNameOnly, nullptr, "archive.tar.gz", "archive.tar"},
        SplitCase{".bashrc", VTFilePartNameOnly, nullptr, ".bashrc", ".bashrc"},
        SplitCase{".bashrc", VTFilePartExtensionOnly, "bak", ".bashrc.bak", ""},
        SplitCase{".config.json", VTFilePartNameOnly, nullptr, ".config.json", ".config"},
        SplitCase{".config.json", VTFilePartExtensionOnly, nullptr, ".config.json", "json"},
        SplitCase{"README", VTFilePartExtensionOnly, "txt", "README.txt", ""},
        SplitCase{"README", VTFilePartExtensionOnly, "", "README", ""},
        SplitCase{"photo.jpg", VTFilePartNameOnly, "", ".jpg", "photo"},
        SplitCase{"photo", VTFilePartNameOnly, "", "photo", "photo"},
        SplitCase{"photo.jpg", VTFilePartNameAndExtension, "", "photo", "photo.jpg"},
        SplitCase{"photo.jpg", VTFilePartExtensionOnly, "", "photo", "jpg"},
        SplitCase{"notes.", VTFilePartNameOnly, nullptr, "notes", "notes"},
        SplitCase{"notes.", VTFilePartNameAndExtension, nullptr, "notes.", "notes."},
        SplitCase{"", VTFilePartNameOnly, nullptr, "", ""},
        // A dot carrying a combining mark is not the extension's dot.
        SplitCase{"a.b.\xCC\x81x", VTFilePartExtensionOnly, nullptr, "a.b.\xCC\x81x",
                  "b.\xCC\x81x"}));

TEST(Vantler, NulCharactersAreRemovedFromTheHookResultOnly) {
    FnVantler v(VTFilePartNameOnly,
                constant(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")));
    const QString name = QStringLiteral("x.t") + QChar(u'\0') + QStringLiteral("t");
    EXPECT_EQ(v.stringByRenamingItemAtPath(QStringLiteral("/d/"), name, 0),
              QStringLiteral("ab.t") + QChar(u'\0') + QStringLiteral("t"));
}

TEST(Vantler, UnknownFilePartLogsAndKeepsTheName) {
    LogCapture log;
    FnVantler v(3, constant(QStringLiteral("changed")));
    EXPECT_EQ(v.stringByRenamingItemAtPath(QStringLiteral("/a/photo.jpg"), 0),
              QStringLiteral("photo.jpg"));
    EXPECT_TRUE(v.seen_parts.empty());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("unknown file part 3")));
}

TEST(Vantler, LastPathComponentFollowsThePlatformRules) {
    EXPECT_EQ(Vantler::lastPathComponent(QStringLiteral("/a/b/c.txt")), QStringLiteral("c.txt"));
    EXPECT_EQ(Vantler::lastPathComponent(QStringLiteral("/a/b/")), QStringLiteral("b"));
    EXPECT_EQ(Vantler::lastPathComponent(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(Vantler::lastPathComponent(QStringLiteral("")), QStringLiteral(""));
    EXPECT_EQ(Vantler::lastPathComponent(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST(ChainVantler, EmptyChainKeepsTheLastComponent) {
    ChainVantler chain;
    EXPECT_EQ(chain.stringByRenamingItemAtPath(QStringLiteral("/x/y/Some File.TXT"), 4),
              QStringLiteral("Some File.TXT"));
}

TEST(ChainVantler, EachChildSplitsThePreviousOutputAndSeesTheOriginalPathAndIndex) {
    auto first = std::make_shared<FnVantler>(VTFilePartNameOnly, constant(QStringLiteral("a.b")));
    auto second = std::make_shared<FnVantler>(VTFilePartExtensionOnly, same);
    auto third = std::make_shared<FnVantler>(VTFilePartNameOnly, same);
    auto chain = Vantler::vantlerByChainingVantlers({first, second, third});
    const QString path = QStringLiteral("/in/x.txt");
    EXPECT_EQ(chain->stringByRenamingItemAtPath(path, 7), QStringLiteral("a.b.txt"));
    EXPECT_EQ(second->seen_parts.at(0), QStringLiteral("txt"));
    EXPECT_EQ(third->seen_parts.at(0), QStringLiteral("a.b"));
    for (const auto* v : {first.get(), second.get(), third.get()}) {
        EXPECT_EQ(v->seen_paths.at(0), path);
        EXPECT_EQ(v->seen_indexes.at(0), 7u);
    }
}

TEST(ChainVantler, NestedChainWorksOnItsOwnFilePart) {
    auto upper = std::make_shared<FnVantler>(VTFilePartNameAndExtension,
                                             [](const QString& s) { return s.toUpper(); });
    auto inner = std::make_shared<ChainVantler>(VantlerList{upper});
    inner->setFilePart(VTFilePartExtensionOnly);
    ChainVantler outer({inner});
    EXPECT_EQ(outer.stringByRenamingItemAtPath(QStringLiteral("/p/name.jpg"), 0),
              QStringLiteral("name.JPG"));
}

TEST(ChainVantler, ChildrenCanBeReplaced) {
    ChainVantler chain;
    chain.setChildren(
        {std::make_shared<FnVantler>(VTFilePartNameOnly, constant(QStringLiteral("z")))});
    EXPECT_EQ(chain.children().size(), 1u);
    EXPECT_EQ(chain.stringByRenamingItemAtPath(QStringLiteral("/p/q.txt"), 0),
              QStringLiteral("z.txt"));
}

} // namespace

namespace {

// A transform whose view hook leaves every part unchanged.
class KeepVantler : public Vantler {
public:
    explicit KeepVantler(long part) { setFilePart(part); }
    std::optional<QString> renamePart(QStringView, const QString&, quint64) const override {
        return std::nullopt;
    }
};

struct KeepCase {
    QString name;
    long part;
    QString expected;
};

void PrintTo(const KeepCase& c, std::ostream* os) {
    using case_printer::plain;
    *os << plain(c.name) << " part " << c.part;
}

class UnchangedParts : public ::testing::TestWithParam<KeepCase> {};

TEST_P(UnchangedParts, RejoinAsIfTheHookReturnedThePart) {
    KeepVantler v(GetParam().part);
    EXPECT_EQ(v.stringByRenamingItemAtPath("/d/x", GetParam().name, 0), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnchangedParts,
    ::testing::Values(KeepCase{"photo.jpg", VTFilePartNameOnly, "photo.jpg"},
                      KeepCase{"notes.", VTFilePartNameOnly, "notes"},
                      KeepCase{"notes.", VTFilePartExtensionOnly, "notes"},
                      KeepCase{"notes.", VTFilePartNameAndExtension, "notes."},
                      KeepCase{"", VTFilePartNameOnly, ""},
                      KeepCase{".bashrc", VTFilePartExtensionOnly, ".bashrc"},
                      // The hook's result is cleaned, also when it is the part itself.
                      KeepCase{QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b.txt"),
                               VTFilePartNameOnly, "ab.txt"},
                      KeepCase{QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b.txt"),
                               VTFilePartExtensionOnly,
                               QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b.txt")}));

} // namespace

namespace {

TEST(ChainVantler, TheResultNeverSharesTheCallersText) {
    for (long part : {VTFilePartNameOnly, VTFilePartNameAndExtension}) {
        ChainVantler chain({std::make_shared<KeepVantler>(part)});
        QString path = QStringLiteral("/folder/name.txt");
        path.detach();
        const QString result = chain.stringByRenamingItemAtPath(path, 0);
        path[9] = u'X';
        EXPECT_EQ(result, QStringLiteral("name.txt"));
    }
    ChainVantler empty;
    QString path = QStringLiteral("/a/b");
    const QString result = empty.stringByRenamingItemAtPath(path, 0);
    path[3] = u'X';
    EXPECT_EQ(result, QStringLiteral("b"));
}

} // namespace
