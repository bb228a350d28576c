/*
 * Builds the factory set of presets and groups and checks its shape, its stored JSON form, the
 * names its presets produce and the legibility of its icons. Presets are reached by position
 * through preset(), and rename() runs a preset's actions over a file name, so the order pinned by
 * the first test is what the index pairs in the later tests stand on. Most renames work on paths
 * alone; real folders or images are made only where the result depends on what is on disk.
 */
#include "app/core/vantler.h"
#include "app/models/builtin_vantlerlets.h"
#include "app/models/vantler_actions/vantler_action.h"
#include "support/contrast.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The cast gives null when the node is a preset. Callers use the result unchecked, so they have to
// ask only for positions that hold a group.
VantlerletGroupPtr as_group(const VantlerletPtr& p) {
    return std::dynamic_pointer_cast<VantlerletGroup>(p);
}
// The counterpart for presets: null when the node is a group.
VantlerletItemPtr as_item(const VantlerletPtr& p) {
    return std::dynamic_pointer_cast<VantlerletItem>(p);
}

// The factory preset at an index path of the set.
VantlerletItemPtr preset(const QList<VantlerletPtr>& all, int top, int child = -1) {
    // Without a child index the top-level entry is itself the preset, as at 0 and 1. With one, the
    // entry at `top` must be a group, as at 2 to 5.
    if (child < 0)
        return as_item(all.at(top));
    return as_item(as_group(all.at(top))->vantlerlet_at_index(child));
}

// The new name of the item at `path` (list position `index`) under the preset's chain.
QString rename(const VantlerletItemPtr& p, const QString& path, quint64 index = 0) {
    // Each action receives the name left by the action before it, while the path stays the
    // original one. With no actions the file name comes back as it was.
    QString name = QFileInfo(path).fileName();
    for (const auto& action : p->actions())
        name = action->vantler()->stringByRenamingItemAtPath(path, name, index);
    return name;
}

} // namespace

TEST(BuiltinVantlerlets, BuildsTheFactorySetInItsOrder) {
    const QList<VantlerletPtr> all = BuiltinVantlerlets().all();
    ASSERT_EQ(all.size(), 6);
    struct Top {
        const char* name;
        const char* icon;
        int children; // -1 for a preset
    };
    // The positions matter beyond this test: 2 is Music, 3 Photos, 4 Archiving and 5 Miscellaneous
    // wherever preset() is called. Moving an entry means changing those calls too.
    const Top tops[] = {
        {"Find and Replace", "cubeItem", -1}, {"Number", "cubeItem", -1},
        {"Music", "music_group", 4},          {"Photos", "image_group", 4},
        {"Archiving", "cube_group", 3},       {"Miscellaneous", "generic_group", 2}};
    int presets = 0, groups = 0;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(all[i]->name(), QString::fromUtf8(tops[i].name));
        EXPECT_EQ(all[i]->icon_name(), QString::fromUtf8(tops[i].icon));
        EXPECT_EQ(all[i]->parent(), nullptr);
        EXPECT_EQ(all[i]->group(), tops[i].children >= 0);
        // The walk includes the node it starts from, so a lone preset is counted and a group adds
        // one to `groups` before its children are visited.
        for (const VantlerletPtr& node : all[i]->preorder()) {
            if (node->group()) {
                ++groups;
                continue;
            }
            ++presets;
            const int expected_actions = node->name() == u"Titleize" ? 3 : 1;
            EXPECT_EQ(as_item(node)->actions().size(), expected_actions)
                << node->name().toStdString();
            EXPECT_FALSE(vantlerlet_icon_named(node->icon_name()).isNull());
        }
        if (tops[i].children >= 0) {
            const auto g = as_group(all[i]);
            EXPECT_EQ(g->number_of_vantlerlets(), tops[i].children);
            for (const auto& child : g->vantlerlets())
                EXPECT_EQ(child->parent(), g);
        }
    }
    // Two presets at the top plus 4 + 4 + 3 + 2 inside the groups make 15.
    EXPECT_EQ(presets, 15);
    EXPECT_EQ(groups, 4);

    const QStringList music{"Artist - Title", "Artist - Album - Title", "Prepend Track Number",
                            "Convert .MP3 to .mp3"};
    const QStringList icons{"musicItem", "musicItem", "musicItem", "genericItem"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(preset(all, 2, i)->name(), music[i]);
        EXPECT_EQ(preset(all, 2, i)->icon_name(), icons[i]);
    }
    EXPECT_EQ(preset(all, 3, 1)->name(), QStringLiteral("Insert Day Taken"));
    EXPECT_EQ(preset(all, 3, 1)->icon_name(), QStringLiteral("movieItem"));
    EXPECT_EQ(preset(all, 3, 3)->icon_name(), QStringLiteral("genericItem"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(preset(all, 4, i)->icon_name(), QStringLiteral("cubeItem"));
}

TEST(BuiltinVantlerlets, RecordsMatchTheStoredForm) {
    const QList<VantlerletPtr> all = BuiltinVantlerlets().all();
    // Comparing the dumped text rather than single fields also pins the order of the keys: name,
    // actions, icon_name.
    EXPECT_EQ(preset(all, 5, 0)->to_h().dump(),
              R"({"name":"Remove Spaces","actions":[{"identifier":"remove text",)"
              R"("occurrence_string":" "}],"icon_name":"genericItem"})");
    const auto day = preset(all, 3, 1)->to_h()["actions"][0];
    EXPECT_EQ(day["identifier"], "date and time");
    EXPECT_EQ(day["date_value"], 10);
    std::vector<std::string> values;
    // Separators such as " " and " - " are tokens of their own beside the date formats, so the
    // list reads in the order the new name is put together.
    for (const auto& token : day["tag_fields"])
        values.push_back(token["value"]);
    EXPECT_EQ(values,
              (std::vector<std::string>{"MMMM", " ", "dd", " ", "YYYY", " - ", "filename"}));
    const auto created = preset(all, 4, 1)->to_h()["actions"][0];
    EXPECT_EQ(created["date_value"], 0);
    EXPECT_EQ(created["tag_fields"][0]["value"], "YYYY");
    EXPECT_EQ(created["tag_fields"][0]["type"], "format");
    EXPECT_EQ(created["tag_fields"][6]["type"], "variable");
    const auto mp3 = preset(all, 2, 3)->to_h()["actions"][0];
    EXPECT_EQ(mp3["search_string"], "MP3");
    EXPECT_EQ(mp3["file_part"], 2);
    EXPECT_EQ(mp3["case_sensitive"], true);
}

TEST(BuiltinVantlerlets, TwoCallsShareNothing) {
    const QList<VantlerletPtr> a = BuiltinVantlerlets().all();
    const QList<VantlerletPtr> b = BuiltinVantlerlets().all();
    // The property is changed on the first set only. The second must still hold "ABC", which it
    // could not if both sets pointed at the same action.
    preset(a, 0)->actions()[0]->setProperty("search_string", QStringLiteral("changed"));
    EXPECT_EQ(preset(b, 0)->to_h()["actions"][0]["search_string"], "ABC");
    EXPECT_NE(preset(a, 0)->actions()[0], preset(b, 0)->actions()[0]);
}

TEST(BuiltinVantlerlets, PresetsRenameAsAdvertised) {
    QTemporaryDir dir;
    // These two folders are the only entries created on disk; the file paths in the cases name
    // nothing that exists. "report.folder" has to be a real folder for its case to differ from
    // "report.doc".
    QDir(dir.path()).mkpath("Holiday");
    QDir(dir.path()).mkpath("report.folder");
    const QList<VantlerletPtr> all = BuiltinVantlerlets().all();
    const QString d = dir.path() + "/";
    struct Case {
        VantlerletItemPtr preset;
        QString path;
        quint64 index;
        QString expected;
    };
    // The index counts from zero and the number from one, padded to three digits: index 0 gives
    // 001 and index 1 gives 002. "ABC" is matched in either case, while "MP3" is matched exactly
    // and only in the extension, so "song.Mp3" stays and "MP3 mix.MP3" changes only at its end.
    // The last case takes the enclosing folder's name from the path.
    const std::vector<Case> cases = {
        {preset(all, 1), d + "photo.jpg", 0, "photo_001.jpg"},
        {preset(all, 1), d + "photo.jpg", 1, "photo_002.jpg"},
        {preset(all, 0), d + "ABC and abc.txt", 0, "XYZ and XYZ.txt"},
        {preset(all, 2, 3), d + "song.MP3", 0, "song.mp3"},
        {preset(all, 2, 3), d + "song.Mp3", 0, "song.Mp3"},
        {preset(all, 2, 3), d + "MP3 mix.MP3", 0, "MP3 mix.mp3"},
        {preset(all, 3, 3), d + "IMG_0001.JPEG", 0, "IMG_0001.jpg"},
        {preset(all, 3, 3), d + "IMG_0001.jpeg", 0, "IMG_0001.jpeg"},
        {preset(all, 4, 0), d + "summer_trip-day one.txt", 0, "Summer Trip Day One.txt"},
        {preset(all, 4, 2), d + "report.doc", 0, "report.pdf"},
        {preset(all, 4, 2), d + "report.folder", 0, "report.folder"},
        {preset(all, 5, 0), d + "my file name.txt", 0, "myfilename.txt"},
        {preset(all, 5, 1), d + "Holiday/beach.jpg", 0, "Holiday - beach.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rename(c.preset, c.path, c.index), c.expected) << c.path.toStdString();
}

TEST(BuiltinVantlerlets, AppendDimensionsReadsThePixelSize) {
    QTemporaryDir dir;
    const QString path = dir.filePath("IMG_0001.jpg");
    // The sides differ, so width and height swapped would show as 30x40.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(path, "JPG"));
    const QList<VantlerletPtr> all = BuiltinVantlerlets().all();
    EXPECT_EQ(rename(preset(all, 3, 0), path), QStringLiteral("IMG_0001_40x30.jpg"));
    // A token without a value leaves the name unchanged.
    EXPECT_EQ(rename(preset(all, 3, 1), path), QStringLiteral("IMG_0001.jpg"));
}

namespace {

// The share of an icon's ink, drawn on `ground`, that stands out from it.
double share_standing_out(const QIcon& icon, const QColor& ground) {
    // The icon is drawn twice: over the ground, to get the colours as seen, and over transparency,
    // to get how much ink each pixel holds. The first image alone cannot tell bare ground from ink
    // of the same colour.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(ground);
    QPainter painter(&image);
    icon.paint(&painter, image.rect());
    painter.end();
    QImage ink(32, 32, QImage::Format_ARGB32);
    ink.fill(Qt::transparent);
    QPainter alpha_painter(&ink);
    icon.paint(&alpha_painter, ink.rect());
    alpha_painter.end();
    double all = 0, standing_out = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Pixels are weighed by their opacity, so a half-transparent edge pixel adds 0.5
            // instead of counting as full ink. With 200 units of ink in all and 70 of them
            // standing out, the share is 0.35.
            const double a = ink.pixelColor(x, y).alphaF();
            all += a;
            if (look::contrast(image.pixelColor(x, y), ground) >= 2.0)
                standing_out += a;
        }
    // An icon that paints nothing gives 0 instead of dividing by zero, and so falls short of the
    // required share.
    return all > 0 ? standing_out / all : 0;
}

} // namespace

// Every picture a preset or group can have (the factory set's and those the name-and-icon sheet
// offers) shows on the sidebar's ground in the light and the dark look: enough of its ink stands
// out from the ground that its shape can be told.
TEST(BuiltinVantlerlets, EveryPictureReadsOnALightAndADarkGround) {
    QStringList names;
    for (const VantlerletPtr& top : BuiltinVantlerlets().all())
        for (const VantlerletPtr& node : top->preorder()) {
            // Checked here so that a missing icon is reported with the preset's name, before the
            // loop below would report it only as a share of 0.
            ASSERT_FALSE(vantlerlet_icon_named(node->icon_name()).isNull())
                << node->name().toStdString();
            names << node->icon_name();
        }
    // Adds pictures by file name pattern, whether or not the factory set uses them. The base name
    // without its suffix is the name the icon lookup takes.
    for (const QString& file : QDir(QStringLiteral(":/images")).entryList({"*Item.*", "*_group.*"}))
        names << QFileInfo(file).completeBaseName();
    // Several presets share an icon, and the files listed above can repeat names already
    // collected.
    names.removeDuplicates();
    // A floor on the count, so that a listing that finds too few pictures fails here instead of
    // passing with little checked.
    EXPECT_GE(names.size(), 10);
    const QColor grounds[] = {QColor(0xff, 0xff, 0xff), QColor(0x1e, 0x1e, 0x20)};
    for (const QString& name : names)
        for (const QColor& ground : grounds)
            EXPECT_GE(share_standing_out(vantlerlet_icon_named(name), ground), 0.3)
                << name.toStdString() << " on " << ground.name().toStdString();
}
