/*
 * Exercises a tree of shared nodes through the public calls of VantlerletItem and VantlerletGroup:
 * linking, index paths, edits with undo, records, copies and icons. Most cases build a small Tree,
 * change it through a group, then compare child lists, parent links and index paths. GroupUpdates
 * listens at the default notification center while the undo manager collects steps. Both are
 * shared by the whole process, so the fixture empties the undo manager around each test and
 * GroupUpdates drops its observer when it goes out of scope. An observer made after the setup
 * edits records only what follows.
 */
#include "app/lib/undo_manager.h"
#include "app/models/vantlerlet_group.h"
#include "app/models/vantlerlet_item.h"
#include "platform/notification_center.h"

#include "support/sample_action.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

using nlohmann::ordered_json;

namespace {

// Counts group-update notices and remembers their objects.
struct GroupUpdates {
    // No sender is given, so notices from any group land in the one list. The callback captures
    // this, which is why the token must be removed before the object goes away.
    GroupUpdates() {
        token = platform::NotificationCenter::default_center().add_observer(
            this, VantlerletGroup::VantlerletGroupDidUpdateNotification,
            [this](const platform::Notification& n) { objects.append(n.sender()); });
    }
    ~GroupUpdates() { platform::NotificationCenter::default_center().remove_token(token); }
    // Plain pointers kept for comparison only; they own nothing and must not be used after the
    // nodes are gone.
    QList<QObject*> objects;
    platform::NotificationCenter::Token token;
};

class VantlerletTree : public ::testing::Test {
protected:
    // A step left by an earlier test would otherwise make can_undo() true here.
    void SetUp() override { undo().remove_all_actions(); }
    void TearDown() override { undo().remove_all_actions(); }
    static platform::UndoManager& undo() { return UndoManager::undo_manager(); }

    sample_actions::ReaderScope reader;
};

// The single action carries number 1 and, by default, the text "a". The find-by-record test spells
// out these same values in JSON, so changing them here breaks it.
VantlerletItemPtr preset(const QString& name, const QString& text = QStringLiteral("a")) {
    return VantlerletItem::create(name, {sample_actions::make(text, 1)});
}

// root: [p0, g1: [p10, g11: [p110]], p2]
struct Tree {
    // Members are initialised in the order they are declared, so children come before the group
    // that takes them: p110 before g11, g11 before g1, and root last.
    VantlerletItemPtr p0 = preset("p0");
    VantlerletItemPtr p10 = preset("p10");
    VantlerletItemPtr p110 = preset("p110");
    VantlerletGroupPtr g11 = VantlerletGroup::create("g11", {p110});
    VantlerletGroupPtr g1 = VantlerletGroup::create("g1", {p10, g11});
    VantlerletItemPtr p2 = preset("p2");
    VantlerletGroupPtr root = VantlerletGroup::create("root", {p0, g1, p2});
    // The tree's owner hands the window's undo manager to the root.
    Tree() { root->set_undo_manager(&UndoManager::undo_manager()); }
};

} // namespace

TEST_F(VantlerletTree, ConstructorsApplyDefaultsAndLinkChildren) {
    const auto item = VantlerletItem::create("Only name");
    EXPECT_TRUE(item->actions().isEmpty());
    EXPECT_EQ(item->parent(), nullptr);
    EXPECT_EQ(item->icon_name(), QStringLiteral("cubeItem"));
    EXPECT_FALSE(item->group());

    auto group = VantlerletGroup::create("G", {item});
    EXPECT_EQ(group->icon_name(), QStringLiteral("cube_group"));
    EXPECT_TRUE(group->group());
    EXPECT_EQ(item->parent(), group);

    // The parent link holds nothing.
    std::weak_ptr<VantlerletGroup> weak = group;
    VantlerletItemPtr kept = item;
    // This drops the only owning pointer to the group. A child that owned its parent would form a
    // cycle with the group's child list and keep both alive.
    group.reset();
    EXPECT_TRUE(weak.expired());
    // The child outlives its group, and parent() then gives null instead of a dangling pointer.
    EXPECT_EQ(kept->parent(), nullptr);
}

TEST_F(VantlerletTree, IndexPathsAndLookupsAgree) {
    Tree t;
    EXPECT_EQ(t.root->index_path(), IndexPath{});
    EXPECT_EQ(t.g1->index_path(), (IndexPath{1}));
    // Each number is a position in the next list down: root[1] is g1, g1[1] is g11 and g11[0] is
    // p110.
    EXPECT_EQ(t.p110->index_path(), (IndexPath{1, 1, 0}));
    for (const VantlerletPtr& node : t.root->preorder()) {
        // The root's own path is empty, and looking up an empty path gives null, not the root, so
        // the round trip cannot hold for it.
        if (node == t.root)
            continue;
        EXPECT_EQ(t.root->vantlerlet_at_index_path(node->index_path()), node);
    }

    struct Case {
        IndexPath path;
        VantlerletPtr expected;
    };
    // The null cases leave the tree in different ways: {3} is one past the last child, {0, 0} and
    // {1, 1, 0, 0} try to go below an item, and {1, 2} is past g1's two children. {-1} is refused
    // too, although vantlerlet_at_index(-1) counts from the end.
    const std::vector<Case> cases = {
        {{}, nullptr},     {{3}, nullptr},          {{-1}, nullptr},
        {{0, 0}, nullptr}, {{1, 0}, t.p10},         {{1, 1, 0}, t.p110},
        {{1, 2}, nullptr}, {{1, 1, 0, 0}, nullptr}, {{2}, t.p2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.root->vantlerlet_at_index_path(c.path), c.expected);
    EXPECT_EQ(t.p0->vantlerlet_at_index_path({}), nullptr);
    EXPECT_EQ(t.p0->vantlerlet_at_index_path({0}), nullptr);
}

TEST_F(VantlerletTree, PositionsCountFromTheEndWhenNegative) {
    Tree t;
    EXPECT_EQ(t.root->vantlerlet_at_index(0), t.p0);
    EXPECT_EQ(t.root->vantlerlet_at_index(-1), t.p2);
    // A negative position has the child count added: -3 becomes 0 and finds p0, while -4 becomes
    // -1 and finds nothing.
    EXPECT_EQ(t.root->vantlerlet_at_index(-3), t.p0);
    EXPECT_EQ(t.root->vantlerlet_at_index(-4), nullptr);
    EXPECT_EQ(t.root->vantlerlet_at_index(3), nullptr);
    EXPECT_EQ(t.root->last_vantlerlet(), t.p2);
    EXPECT_EQ(VantlerletGroup::create("empty")->last_vantlerlet(), nullptr);
    EXPECT_EQ(t.root->number_of_vantlerlets(), 3);
}

TEST_F(VantlerletTree, AncestryTest) {
    Tree t;
    // A bare nullptr could also turn into a shared pointer, so the cast picks the overload that
    // takes a plain pointer.
    EXPECT_FALSE(t.p110->descendant_of(static_cast<Vantlerlet*>(nullptr)));
    EXPECT_FALSE(t.p110->descendant_of(t.p10));
    // An item is not its own descendant, but a group is, as the g1 check below shows. Callers that
    // need a strict test must compare the two nodes themselves.
    EXPECT_FALSE(t.p0->descendant_of(t.p0));
    EXPECT_TRUE(t.p110->descendant_of(t.g11));
    EXPECT_TRUE(t.p110->descendant_of(t.g1));
    EXPECT_TRUE(t.p110->descendant_of(t.root));
    EXPECT_TRUE(t.g1->descendant_of(t.g1));
    const auto sibling = VantlerletGroup::create("sibling", {});
    // Puts sibling under the same root as p10's ancestors, so sharing a root is shown not to be
    // enough.
    t.root->add_existing_child(sibling);
    EXPECT_FALSE(t.p10->descendant_of(sibling));
}

TEST_F(VantlerletTree, PreorderVisitsGroupThenChildren) {
    Tree t;
    const QList<VantlerletPtr> expected{t.root, t.p0, t.g1, t.p10, t.g11, t.p110, t.p2};
    EXPECT_EQ(t.root->preorder(), expected);
    // An item has no children to visit, so its walk holds just itself.
    EXPECT_EQ(t.p0->preorder(), QList<VantlerletPtr>{t.p0});
}

TEST_F(VantlerletTree, AppendUndoRedoKeepsNodeAndAnnouncesEachStep) {
    Tree t;
    GroupUpdates updates;
    const auto added = preset("new");
    t.g1->add_child(added);
    EXPECT_EQ(t.g1->last_vantlerlet(), added);
    EXPECT_EQ(added->parent(), t.g1);
    // Lets pending events run before the undo. The move test needs no such call, as it closes its
    // undo group by hand.
    test_env::spin_events();
    undo().undo();
    EXPECT_EQ(t.g1->number_of_vantlerlets(), 2);
    undo().redo();
    // Redo brings back the very same object, not a rebuilt equal one, so pointers held elsewhere
    // stay good.
    EXPECT_EQ(t.g1->last_vantlerlet(), added);
    EXPECT_EQ(added->parent(), t.g1);
    // One notice each for the add, the undo and the redo, all sent by g1, the group whose list
    // changed, and none by root.
    EXPECT_EQ(updates.objects, (QList<QObject*>{t.g1.get(), t.g1.get(), t.g1.get()}));
}

TEST_F(VantlerletTree, RemovingAndUndoingRestoresThePosition) {
    const auto a = preset("a"), b = preset("b"), c = preset("c");
    const auto g = VantlerletGroup::create("g", {a, b, c});
    g->set_undo_manager(&undo());
    GroupUpdates updates;
    // b leaves from position 1, and undo has to put it back between a and c, not at the end.
    g->delete_child(b);
    EXPECT_EQ(g->vantlerlets(), (QList<VantlerletPtr>{a, c}));
    EXPECT_EQ(b->parent(), g); // the link stays
    // A removed node is not mistaken for any node still in the tree.
    EXPECT_EQ(b->index_path(), (IndexPath{-1}));
    // Path lookup refuses -1. If it counted from the end, as vantlerlet_at_index does, the removed
    // b would lead to c.
    EXPECT_EQ(g->vantlerlet_at_index_path(b->index_path()), nullptr);
    test_env::spin_events();
    undo().undo();
    EXPECT_EQ(g->vantlerlets(), (QList<VantlerletPtr>{a, b, c}));
    // One notice for the removal and one for the undo.
    EXPECT_EQ(updates.objects.size(), 2);
}

TEST_F(VantlerletTree, InsertionsAreClampedAndStrangersAreNotRemoved) {
    const auto a = preset("a"), b = preset("b");
    const auto g = VantlerletGroup::create("g", {a});
    g->set_undo_manager(&undo());
    g->add_child(b, 0);
    EXPECT_EQ(g->vantlerlets(), (QList<VantlerletPtr>{b, a}));
    const auto c = preset("c"), d = preset("d");
    // With two children, 99 is cut down to 2, which appends c. The -5 below is raised to 0, which
    // puts d in front; it is not counted from the end.
    g->add_child(c, 99);
    g->add_child(d, -5);
    EXPECT_EQ(g->vantlerlets(), (QList<VantlerletPtr>{d, b, a, c}));

    test_env::spin_events();
    // The three insertions left undo steps behind. Clearing them, and starting the observer only
    // now, ties the checks below to the removal alone.
    undo().remove_all_actions();
    GroupUpdates updates;
    // This node was never a child, so the call changes no list, sends no notice and leaves nothing
    // to undo.
    g->delete_child(preset("stranger"));
    EXPECT_EQ(g->number_of_vantlerlets(), 4);
    EXPECT_TRUE(updates.objects.isEmpty());
    EXPECT_FALSE(undo().can_undo());
}

TEST_F(VantlerletTree, MoveBetweenGroupsUndoesAsOneStep) {
    Tree t;
    // Both edits fall in one explicit group, so a single undo() takes back the insertion into root
    // and the removal from g1.
    undo().begin_undo_grouping();
    t.g1->delete_child(t.p10);
    t.root->add_child(t.p10, 0);
    undo().set_action_name("Move Vantlerlet");
    undo().end_undo_grouping();
    EXPECT_EQ(t.p10->index_path(), (IndexPath{0}));
    undo().undo();
    EXPECT_EQ(t.p10->index_path(), (IndexPath{1, 0}));
    // The parent link has to be restored along with the lists, because adding p10 to root had
    // pointed it there.
    EXPECT_EQ(t.p10->parent(), t.g1);
    EXPECT_EQ(t.root->number_of_vantlerlets(), 3);
}

TEST_F(VantlerletTree, LoadingAppendRegistersNoUndo) {
    const auto g = VantlerletGroup::create("g");
    GroupUpdates updates;
    const auto a = preset("a");
    // The child is linked and one notice goes out, as with an ordinary add, but no undo step may
    // follow.
    g->add_existing_child(a);
    EXPECT_EQ(a->parent(), g);
    EXPECT_EQ(updates.objects.size(), 1);
    // Running the events first means a step registered late would still be seen by the check
    // below.
    test_env::spin_events();
    EXPECT_FALSE(undo().can_undo());
}

TEST_F(VantlerletTree, RecordsKeepMemberOrderAndReadBack) {
    Tree t;
    // A null name must survive the round trip: it is written as JSON null and read back as a null
    // string, not as the default icon.
    t.p2->set_icon_name(QString()); // absent
    const ordered_json record = t.root->to_h();
    // The iterator steps below walk three members, so a shorter record must stop the test here.
    ASSERT_EQ(record.size(), 3u);
    auto it = record.begin();
    EXPECT_EQ(it.key(), "name");
    EXPECT_EQ((++it).key(), "vantlerlets");
    EXPECT_EQ((++it).key(), "icon_name");
    const ordered_json& p0 = record["vantlerlets"][0];
    EXPECT_EQ(p0.begin().key(), "name");
    EXPECT_EQ(std::next(p0.begin()).key(), "actions");
    EXPECT_EQ(p0["actions"][0]["identifier"], "sample");
    EXPECT_TRUE(record["vantlerlets"][2]["icon_name"].is_null());

    const auto back = VantlerletGroup::from_h(record);
    // Comparing the dumped text also covers member order, which a comparison by value might let
    // pass.
    EXPECT_EQ(back->to_h().dump(), record.dump());
    EXPECT_EQ(back->parent(), nullptr);
    EXPECT_TRUE(back->vantlerlet_at_index(2)->icon_name().isNull());
    EXPECT_EQ(back->vantlerlet_at_index_path({1, 1, 0})->name(), QStringLiteral("p110"));
}

TEST_F(VantlerletTree, ReadingRecordsTellsGroupsFromPresets) {
    // An empty list makes an empty group; null or false makes a preset.
    const auto empty = Vantlerlet::entry_from_h(
        ordered_json::parse(R"({"name":"E","vantlerlets":[],"icon_name":"x"})"));
    EXPECT_TRUE(empty->group());
    // The list of children decides alone. The actions, with an identifier that would make a preset
    // unreadable, do not stop this record from becoming a group.
    const auto both = Vantlerlet::entry_from_h(
        ordered_json::parse(R"({"name":"B","actions":[{"identifier":"bad"}],"vantlerlets":[]})"));
    EXPECT_TRUE(both->group());
    const auto item = Vantlerlet::entry_from_h(
        ordered_json::parse(R"({"name":"P","vantlerlets":null,"actions":[]})"));
    EXPECT_FALSE(item->group());
    EXPECT_TRUE(item->icon_name().isNull()); // no default applied
    // A missing name is accepted and stays null, whereas a name of the wrong type, such as 3, is
    // refused in the table below.
    const auto no_name =
        Vantlerlet::entry_from_h(ordered_json::parse(R"({"vantlerlets":false,"actions":[]})"));
    EXPECT_TRUE(no_name->name().isNull());

    // Rows without a note: a child with an unreadable action fails its whole group, an extra
    // member fails an action, and a record that is not an object fails outright.
    const char* unreadable[] = {
        R"({"name":"P"})",                    // no actions
        R"({"name":"P","vantlerlets":null})", // preset without actions
        R"({"name":"P","actions":{}})",       // actions not a list
        R"({"name":"G","vantlerlets":0})",    // 0 counts as present
        R"({"name":"G","vantlerlets":[{"actions":[{"identifier":"nope"}]}]})",
        R"({"name":"P","actions":[{"identifier":"sample","unknown":1}]})",
        R"({"name":3,"actions":[]})", // a name that is not text
        R"([1,2])",
    };
    // The text is parsed inside the checked statement, so malformed JSON here would raise another
    // exception type and fail the case.
    for (const char* text : unreadable)
        EXPECT_THROW(Vantlerlet::entry_from_h(ordered_json::parse(text)), VantlerletRecordError)
            << text;
}

TEST_F(VantlerletTree, DeeplyNestedGroupRecordsAreRefused) {
    ordered_json record = {{"name", "leaf"}, {"actions", ordered_json::array()}};
    // Each turn wraps the record in one more group, so the leaf ends up under MaxRecordDepth + 5
    // of them. Leaf and groups are valid by themselves, which leaves depth as the reason for the
    // refusal.
    for (int i = 0; i < Vantlerlet::MaxRecordDepth + 5; ++i)
        record = ordered_json{{"name", "g"}, {"vantlerlets", ordered_json::array({record})}};
    EXPECT_THROW(Vantlerlet::entry_from_h(record), VantlerletRecordError);
}

TEST_F(VantlerletTree, FindByRecordIgnoresMemberOrderAndSearchesOwnChildrenFirst) {
    const auto nested = preset("same");
    const auto top = preset("same");
    const auto inner = VantlerletGroup::create("inner", {nested});
    const auto root = VantlerletGroup::create("root", {inner, top});
    const ordered_json wanted =
        ordered_json::parse(R"({"icon_name":"cubeItem","actions":[{"number":1,"text":"a",
                                "identifier":"sample"}],"name":"same"})");
    // nested matches as well and comes earlier in preorder, inside child 0. Getting top shows that
    // a group compares its own children before it goes down into any of them.
    EXPECT_EQ(root->recursively_find_by_hash(wanted), top);

    const auto first = preset("twin"), second = preset("twin");
    const auto root2 = VantlerletGroup::create(
        "root", {VantlerletGroup::create("a", {first}), VantlerletGroup::create("b", {second})});
    // The twins have equal records, so the search gives the one in the earlier group.
    EXPECT_EQ(root2->recursively_find_by_hash(first->to_h()), first);
    EXPECT_EQ(root2->recursively_find_by_hash(root2->to_h()), nullptr); // never the group itself

    // Numbers compare by value, so 1 equals 1.0, but true is not taken for 1. Lists, unlike
    // members, must match in order.
    EXPECT_TRUE(VantlerletGroup::records_equal(ordered_json(1), ordered_json(1.0)));
    EXPECT_FALSE(VantlerletGroup::records_equal(ordered_json(true), ordered_json(1)));
    EXPECT_FALSE(
        VantlerletGroup::records_equal(ordered_json::parse("[1,2]"), ordered_json::parse("[2,1]")));
}

TEST_F(VantlerletTree, CopiesShareNothingWithTheSource) {
    Tree t;
    const auto copy = std::static_pointer_cast<VantlerletGroup>(t.g1->copy());
    EXPECT_EQ(copy->parent(), t.root); // same parent link, not placed yet
    EXPECT_EQ(copy->to_h().dump(), t.g1->to_h().dump());
    const auto copied_preset =
        std::static_pointer_cast<VantlerletItem>(copy->vantlerlet_at_index(0));
    EXPECT_NE(copied_preset, t.p10);
    // Copied children point at the copy at both levels checked here; a link left on the source
    // would give wrong index paths.
    EXPECT_EQ(copied_preset->parent(), copy);
    const auto copied_sub = std::static_pointer_cast<VantlerletGroup>(copy->vantlerlet_at_index(1));
    EXPECT_EQ(copied_sub->vantlerlet_at_index(0)->parent(), copied_sub);
    EXPECT_EQ(t.p10->parent(), t.g1);

    ASSERT_EQ(copied_preset->actions().size(), 1);
    EXPECT_NE(copied_preset->actions()[0], t.p10->actions()[0]);
    // Writes through the copy's action to prove that the action objects were cloned, not just the
    // list that holds them.
    copied_preset->actions()[0]->setProperty("text", QStringLiteral("changed"));
    EXPECT_EQ(t.p10->actions()[0]->property("text").toString(), QStringLiteral("a"));
}

TEST_F(VantlerletTree, ReplacingWritesNameAndTheSameActionsOnly) {
    Tree t;
    t.p0->set_icon_name("musicItem");
    const auto source = VantlerletItem::create("renamed", {sample_actions::make("z")});
    GroupUpdates updates;
    t.root->replace_vantlerlet(t.p0, source);
    EXPECT_EQ(t.p0->name(), QStringLiteral("renamed"));
    // The lists are equal because they hold the same action objects, which p0 and source now
    // share. copy() above clones them instead.
    EXPECT_EQ(t.p0->actions(), source->actions());
    // source carries its own icon name, which is not taken over.
    EXPECT_EQ(t.p0->icon_name(), QStringLiteral("musicItem"));
    EXPECT_EQ(t.p0->index_path(), (IndexPath{0}));
    // p0 keeps its identity and its place in the list, and no group notice is sent.
    EXPECT_TRUE(updates.objects.isEmpty());
}

TEST_F(VantlerletTree, IconRewritesTheOlderItemSpelling) {
    const auto item = VantlerletItem::create("x", {}, nullptr, "music_item_old_item");
    (void)item->icon();
    // Asking for the icon has a side effect: it rewrites the stored name, here at both places, and
    // later records carry the new spelling.
    EXPECT_EQ(item->icon_name(), QStringLiteral("musicItem_oldItem"));
    EXPECT_EQ(item->to_h()["icon_name"], "musicItem_oldItem");
    const auto none = VantlerletItem::create("y", {}, nullptr, QString());
    EXPECT_TRUE(none->icon().isNull());
    EXPECT_TRUE(item->icon().isNull()); // no such image

    // Every icon name the factory presets and the defaults use has an image.
    for (const char* name : {"music_group", "image_group", "generic_group", "cube_group",
                             "cubeItem", "musicItem", "imageItem", "movieItem", "genericItem"}) {
        // A QIcon can be non-null and still draw nothing, so a pixmap is requested as well.
        const QIcon icon = vantlerlet_icon_named(QString::fromLatin1(name));
        EXPECT_FALSE(icon.isNull()) << name;
        EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << name;
    }
    const auto legacy = VantlerletItem::create("z", {}, nullptr, "music_item");
    EXPECT_FALSE(legacy->icon().isNull());
    EXPECT_EQ(legacy->icon_name(), QStringLiteral("musicItem"));
}

TEST_F(VantlerletTree, NameAndIconAreQtPropertiesThatAnnounceEveryAssignment) {
    const auto item = preset("before");
    int names = 0;
    QObject::connect(item.get(), &Vantlerlet::nameChanged, [&names] { ++names; });
    GroupUpdates updates;
    // setProperty returns true only for a property declared on the class, so this also guards the
    // declaration.
    EXPECT_TRUE(item->setProperty("name", QStringLiteral("after")));
    // Assigning the same value again still emits nameChanged, which is why the count below is 2.
    EXPECT_TRUE(item->setProperty("name", QStringLiteral("after")));
    EXPECT_EQ(item->property("name").toString(), QStringLiteral("after"));
    EXPECT_TRUE(item->setProperty("icon_name", QStringLiteral("imageItem")));
    EXPECT_EQ(item->icon_name(), QStringLiteral("imageItem"));
    EXPECT_EQ(names, 2);
    EXPECT_TRUE(updates.objects.isEmpty()); // no notice and no undo step
    test_env::spin_events();
    EXPECT_FALSE(undo().can_undo());
    // A node handed around as a QObject leads back to the shared node.
    QObject* as_object = item.get();
    auto* node = qobject_cast<Vantlerlet*>(as_object);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->shared_from_this(), item);
}
