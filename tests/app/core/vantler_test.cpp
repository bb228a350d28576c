/*
 * Checks how a transform renames an item: the name is split, the chosen file part goes to a hook,
 * and the result is rejoined with the rest. Small subclasses of Vantler stand in for real
 * transforms: one overrides the text hook, others the view hook, and some record what they were
 * handed. Chains are then tested for passing each child's output to the next while the path, index
 * and item stay those of the caller. The last tests cover what a RenameItem shares with its file
 * record and what it keeps for itself.
 */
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
    // The part is a plain long, so a test can also pass a number that names no file part.
    explicit FnVantler(long part, std::function<QString(const QString&)> fn) : fn_(std::move(fn)) {
        setFilePart(part);
    }
    QString stringByRenamingString(const QString& part, const QString& path,
                                   quint64 index) const override {
        // The three lists grow together, so the same position in each belongs to the same call.
        seen_parts.push_back(part);
        seen_paths.push_back(path);
        seen_indexes.push_back(index);
        return fn_(part);
    }
    // Mutable because the hook is const and still has to record its calls.
    mutable std::vector<QString> seen_parts;
    mutable std::vector<QString> seen_paths;
    mutable std::vector<quint64> seen_indexes;

private:
    std::function<QString(const QString&)> fn_;
};

// The text is captured by copy, since the function outlives the argument it was made from.
auto constant(const QString& s) {
    return [s](const QString&) { return s; };
}
QString same(const QString& s) {
    return s;
}

struct SplitCase {
    const char* name;
    long part;
    // An empty string is a result too: the hook gave back nothing, which is different from
    // nullptr.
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
    // The name is passed beside the path and is what gets split; the path is only handed on to the
    // hook.
    EXPECT_EQ(v.stringByRenamingItemAtPath(QStringLiteral("/some/folder/") + name, name, 0),
              QString::fromUtf8(c.expected));
    // The hook runs once for each name, even when the part is empty, as for the extension of
    // README.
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
    // The extension holds a NUL as well; it lies outside the part given to the hook, so it has to
    // survive.
    const QString name = QStringLiteral("x.t") + QChar(u'\0') + QStringLiteral("t");
    EXPECT_EQ(v.stringByRenamingItemAtPath(QStringLiteral("/d/"), name, 0),
              QStringLiteral("ab.t") + QChar(u'\0') + QStringLiteral("t"));
}

TEST(Vantler, UnknownFilePartLogsAndKeepsTheName) {
    LogCapture log;
    // 3 is no known file part, so the hook must not run and the last path component comes back
    // unchanged.
    FnVantler v(3, constant(QStringLiteral("changed")));
    EXPECT_EQ(v.stringByRenamingItemAtPath(QStringLiteral("/a/photo.jpg"), 0),
              QStringLiteral("photo.jpg"));
    EXPECT_TRUE(v.seen_parts.empty());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("unknown file part 3")));
}

// A trailing slash is ignored, the root is its own last component, and text without a slash is
// returned whole.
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

// The inner chain receives jpg alone, so its child upper-cases just that text although it asks for
// name and extension. The outer chain never hands it name.
TEST(ChainVantler, NestedChainWorksOnItsOwnFilePart) {
    auto upper = std::make_shared<FnVantler>(VTFilePartNameAndExtension,
                                             [](const QString& s) { return s.toUpper(); });
    auto inner = std::make_shared<ChainVantler>(VantlerList{upper});
    inner->setFilePart(VTFilePartExtensionOnly);
    ChainVantler outer({inner});
    EXPECT_EQ(outer.stringByRenamingItemAtPath(QStringLiteral("/p/name.jpg"), 0),
              QStringLiteral("name.JPG"));
}

TEST(ChainVantler, RunsTheChildrenItWasMadeWith) {
    const ChainVantler chain(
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
    // No value means the part stays as it is, which spares the hook from building a string;
    // rejoining must still follow the same rules as for a returned text.
    std::optional<QString> renamePart(QStringView, const RenameItem&) const override {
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

// The path ends in x on purpose: the expected names can only come from the separate name argument.
TEST_P(UnchangedParts, RejoinAsIfTheHookReturnedThePart) {
    KeepVantler v(GetParam().part);
    EXPECT_EQ(v.stringByRenamingItemAtPath("/d/x", GetParam().name, 0), GetParam().expected);
}

// An unchanged part does not mean an unchanged name: notes. still loses its dot when it is split
// and rejoined. A NUL is removed from the part that went through the hook and kept in the part
// that did not, which the last two cases show with the same name.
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

// A result that merely pointed into the caller's buffer would change, or dangle, once the caller
// edits or frees its path.
TEST(ChainVantler, TheResultNeverSharesTheCallersText) {
    for (long part : {VTFilePartNameOnly, VTFilePartNameAndExtension}) {
        ChainVantler chain({std::make_shared<KeepVantler>(part)});
        QString path = QStringLiteral("/folder/name.txt");
        // Gives the path a buffer of its own. A literal would be copied at the write below, and a
        // result still pointing at the old characters would go unnoticed.
        path.detach();
        const QString result = chain.stringByRenamingItemAtPath(path, 0);
        // The folder takes indexes 0 to 7, so 9 is the a of name; a shared buffer would give
        // nXme.txt.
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

#include "app/core/vt_file_wrapper.h"

namespace {

// Records the item each call was given.
class ItemSpy : public Vantler {
public:
    std::optional<QString> renamePart(QStringView part, const RenameItem& item) const override {
        items.push_back(&item);
        records.push_back(item.file());
        indexes.push_back(item.index());
        paths.push_back(item.path());
        // Each run adds one plus, so the final name shows how many transforms ran.
        return part.toString() + QStringLiteral("+");
    }
    // Addresses for comparing only: the spy does not keep the items or records alive.
    mutable std::vector<const RenameItem*> items;
    mutable std::vector<const VTFileWrapper*> records;
    mutable std::vector<quint64> indexes;
    mutable std::vector<QString> paths;
};

} // namespace

// The nested chain has to pass the item on too. The name goes from a to a+ in the first spy and to
// a++ in the one inside the nested chain.
TEST(RenameItems, EveryTransformOfAChainIsHandedTheCallersItem) {
    const auto record = VTFileWrapper::fileWrapperWithPath(QStringLiteral("/d/a.txt"));
    auto first = std::make_shared<ItemSpy>();
    auto second = std::make_shared<ItemSpy>();
    auto nested = std::make_shared<ChainVantler>(VantlerList{second});
    ChainVantler chain({first, nested});
    // The item gets a plain pointer to the record, so the shared pointer above has to outlive it.
    const RenameItem item(record->filePath(), 7, record.get(), 12);
    EXPECT_EQ(chain.stringByRenamingItem(item), QStringLiteral("a++.txt"));
    ASSERT_EQ(first->items.size(), 1u);
    ASSERT_EQ(second->items.size(), 1u);
    // Compares addresses, not contents, so a chain that copied the item for its children would
    // fail here.
    EXPECT_EQ(first->items[0], &item);
    EXPECT_EQ(second->items[0], &item);
    EXPECT_EQ(item.file(), record.get());
    EXPECT_EQ(item.index(), 7u);
    EXPECT_EQ(item.count(), std::optional<quint64>(12));

    // The path forms make an item of their own, without a record.
    const QString path = QStringLiteral("/d/b.txt");
    EXPECT_EQ(chain.stringByRenamingItemAtPath(path, 3), QStringLiteral("b++.txt"));
    // The spies still hold the call made with the caller's item, so this call is at position 1.
    ASSERT_EQ(first->records.size(), 2u);
    EXPECT_EQ(first->records[1], nullptr);
    EXPECT_EQ(first->indexes[1], 3u);
    EXPECT_EQ(first->paths[1], path);
}

TEST(RenameItems, TheMetadataSlotIsTheRecordsAndIsReadOncePerName) {
    const auto record = VTFileWrapper::fileWrapperWithPath(QStringLiteral("/nowhere/a.jpg"));
    // Set by hand, so the test needs no image on disk.
    record->setMetadata(QVariantMap{{"image", QVariantMap{{"PixelWidth", 4}}}});
    const RenameItem item(record->filePath(), 0, record.get());
    // The first read takes the record's metadata into the item; the checks after the record is
    // changed depend on this read having happened.
    ASSERT_TRUE(item.metadata());
    EXPECT_EQ(item.metadata()->value("image").toMap().value("PixelWidth").toInt(), 4);
    // Kept for the rest of the name: a later change of the record is not seen by this item.
    record->setMetadata(QVariantMap{});
    EXPECT_TRUE(item.metadata()->contains("image"));
    // Stored through the item, the slot reaches the record.
    item.setMetadata(QVariantMap{{"audio", QVariantMap{}}});
    // Both sides are replaced: the record gets the new map, and the item drops the one it had
    // kept.
    EXPECT_TRUE(record->metadata()->contains("audio"));
    EXPECT_TRUE(item.metadata()->contains("audio"));

    // Only the addresses matter: they are the keys, so two variables with the same value name two
    // separate memos.
    int a = 0, b = 0;
    EXPECT_EQ(item.memo(&a), nullptr);
    item.set_memo(&a, 1);
    // The pointer is held across the next set_memo, so storing a memo under another key must not
    // move this one.
    const std::any* kept = item.memo(&a);
    item.set_memo(&b, 2); // keeping another leaves the first where it is
    EXPECT_EQ(item.memo(&a), kept);
    EXPECT_EQ(std::any_cast<int>(*kept), 1);
    EXPECT_EQ(std::any_cast<int>(*item.memo(&b)), 2);
}
