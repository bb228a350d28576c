// The layers of the source tree, read from the sources themselves: every quoted include of the
// platform, the toolkit and the program points down the layers or stays in its own, and every
// notification name is spelled in one header only; no file of the engine looks up a controller,
// a view or the window's undo manager through a process-wide accessor.
//
//   platform  <-  toolkit  <-  app lib  <-  app core  <-  app models      (the engine)
//   platform  <-  platform widgets, toolkit widgets  <-  app core_ext  <-  app kit
//   <-  app controllers  <-  app views, layouts  <-  the application shell (app/ itself)
//
// The engine never sees widgets; the toolkit's core links only the platform's non-widget library,
// and its widget library the core.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <optional>

namespace {

// The order counts: classes_above_the_engine compares with < against CoreExt, so an engine layer
// must stand before it and a layer above the engine at or after it. A new layer also needs its
// case in layer_name and may_include, and a folder in layer_of.
enum class Layer {
    Platform,
    PlatformWidgets,
    Toolkit,
    ToolkitWidgets,
    Lib,
    Core,
    Models,
    CoreExt,
    Kit, // app/kit: the interface kit every pane uses, controllers included
    Controllers,
    Views, // app/views and app/layouts
    Shell, // app/ itself: the application delegate, the main menu, the program's services
};

// The switch has no default, so a compiler that checks enum switches can point out a layer without
// a name.
const char* layer_name(Layer layer) {
    switch (layer) {
    case Layer::Platform:
        return "platform";
    case Layer::PlatformWidgets:
        return "platform widgets";
    case Layer::Toolkit:
        return "toolkit";
    case Layer::ToolkitWidgets:
        return "toolkit widgets";
    case Layer::Lib:
        return "app/lib";
    case Layer::Core:
        return "app/core";
    case Layer::Models:
        return "app/models";
    case Layer::CoreExt:
        return "app/core_ext";
    case Layer::Kit:
        return "app/kit";
    case Layer::Controllers:
        return "app/controllers";
    case Layer::Views:
        return "app/views and app/layouts";
    case Layer::Shell:
        return "app";
    }
    return "?";
}

// What each layer may include besides itself.
bool may_include(Layer from, Layer to) {
    using L = Layer;
    // A layer may always include itself. As app/views and app/layouts are one layer, they may
    // include each other both ways.
    if (from == to)
        return true;
    switch (from) {
    case L::Platform:
        return false;
    case L::PlatformWidgets:
    // The platform's widgets and the toolkit's core stand side by side: both see the platform, and
    // neither sees the other.
    case L::Toolkit:
        return to == L::Platform;
    case L::ToolkitWidgets:
        return to == L::Platform || to == L::Toolkit;
    case L::Lib:
        return to == L::Platform || to == L::Toolkit;
    case L::Core:
        // From here up, a layer takes over what the layer below it may include and adds that
        // layer. Models to Toolkit, for example, asks Core, which asks Lib, and Lib names Toolkit
        // itself. A right given to Lib therefore reaches every app layer above it.
        return may_include(L::Lib, to) || to == L::Lib;
    case L::Models:
        return may_include(L::Core, to) || to == L::Core;
    case L::CoreExt:
        // The two widget libraries enter the chain here. Kit, Controllers and Views get them
        // through CoreExt, while Lib, Core and Models do not.
        return may_include(L::Models, to) || to == L::Models || to == L::PlatformWidgets ||
               to == L::ToolkitWidgets;
    case L::Kit:
        return may_include(L::CoreExt, to) || to == L::CoreExt;
    case L::Controllers:
        return may_include(L::Kit, to) || to == L::Kit;
    case L::Views:
        return may_include(L::Controllers, to) || to == L::Controllers;
    case L::Shell:
        // The shell may include everything. No other case names Shell as a target, so nothing
        // outside the shell may include it.
        return true;
    }
    return false;
}

// The build hands its lists over as one string joined by commas. Empty parts are dropped, so
// "a,,b" gives two names and an empty string gives an empty list.
QStringList list_from_build(const char* joined) {
    return QString::fromUtf8(joined).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Both folders end in a slash. layer_of then cannot take a folder whose name merely starts the
// same way for one of them, and resolve can append an include as it is.
const QString kToolkitSource = QStringLiteral("Frameworks/Toolkit/QKToolkit/Source/");
const QString kToolkitWidgets = QStringLiteral("Frameworks/Toolkit/QKToolkit/Widgets/");

// The layer of a file of the tree (a path relative to the source folder); nothing for a path
// outside every layer.
std::optional<Layer> layer_of(const QString& path) {
    if (path.startsWith(kToolkitSource))
        return Layer::Toolkit;
    if (path.startsWith(kToolkitWidgets))
        return Layer::ToolkitWidgets;
    if (path.startsWith(QLatin1String("platform/"))) {
        // Only files directly in platform/ belong to a layer. A path with a second slash, such as
        // platform/x/y.h, has none and is reported by fault_of.
        if (path.count(QLatin1Char('/')) != 1)
            return std::nullopt;
        // The name without its extension decides, so view_layout.h and view_layout.cpp fall into
        // the same layer. A module that the build does not list as a widget module counts as plain
        // platform.
        const QString module = QFileInfo(path).completeBaseName();
        return list_from_build(VANTLER_PLATFORM_WIDGET_MODULES).contains(module)
                   ? Layer::PlatformWidgets
                   : Layer::Platform;
    }
    if (!path.startsWith(QLatin1String("app/")))
        return std::nullopt;
    const QStringList parts = path.split(QLatin1Char('/'));
    // Two parts mean a file directly in app/: "app/app_delegate.cpp" splits into "app" and
    // "app_delegate.cpp".
    if (parts.size() == 2)
        return Layer::Shell;
    static const QMap<QString, Layer> folders{
        {QStringLiteral("lib"), Layer::Lib},
        {QStringLiteral("core"), Layer::Core},
        {QStringLiteral("models"), Layer::Models},
        {QStringLiteral("core_ext"), Layer::CoreExt},
        {QStringLiteral("kit"), Layer::Kit},
        {QStringLiteral("controllers"), Layer::Controllers},
        {QStringLiteral("views"), Layer::Views},
        {QStringLiteral("layouts"), Layer::Views},
    };
    const auto it = folders.constFind(parts[1]);
    // A folder of app/ that is not in the map has no layer, so a new folder makes the include
    // check fail until it is given one.
    if (it == folders.constEnd())
        return std::nullopt;
    return it.value();
}

QString source_dir() {
    return QString::fromUtf8(VANTLER_SOURCE_DIR);
}

// The tree path a quoted include of `from` names, as the build's include folders find it (the
// including file's folder, the toolkit's two source folders, the source folder); nothing when it
// names a generated file or none of the tree.
std::optional<QString> resolve(const QString& from, const QString& include,
                               const std::function<bool(const QString&)>& exists) {
    // The result has three meanings: no value for an include to be ignored, an empty string for
    // one that was not found, which is a fault, and otherwise the path. Callers must test for the
    // missing value before the empty string.
    if (include.endsWith(QLatin1String(".moc")) || include.startsWith(QLatin1String("ui_")) ||
        include.startsWith(QLatin1String("moc_")))
        return std::nullopt;
    // These paths are not looked up on disk. An include spelled in full is judged by its folder
    // alone, even when the file is not there.
    if (include.startsWith(QLatin1String("app/")) || include.startsWith(QLatin1String("platform/")))
        return include; // also generated ones, such as app/lib/build_env.h
    // cleanPath folds the steps upwards: "../lib/y.h" in app/core/x.cpp becomes app/lib/y.h, which
    // layer_of can place. The including file's own folder comes first, as it does for a quoted
    // include in the compiler.
    const QString beside = QDir::cleanPath(QFileInfo(from).path() + QLatin1Char('/') + include);
    if (exists(beside))
        return beside;
    // The toolkit's folders are tried for every including file, also for one that may not use
    // them. Finding the target is kept apart from judging it, so a forbidden include is reported
    // with both layers.
    if (exists(kToolkitSource + include))
        return kToolkitSource + include;
    if (exists(kToolkitWidgets + include))
        return kToolkitWidgets + include;
    return QString(); // unknown: reported
}

// This is the lookup for the real tree. The test of the rule passes a fixed set of paths to
// fault_of in its place.
bool exists_in_tree(const QString& path) {
    return QFileInfo::exists(source_dir() + QLatin1Char('/') + path);
}

// The including file is a path relative to the source folder, while the include stays as written
// between the quotes until resolve finds its file.
struct Include {
    QString from;
    QString include;
};

std::vector<Include> quoted_includes_of_tree() {
    // The multiline option lets ^ match at every line start. Only blanks may stand before the #,
    // so an include behind // is not taken, and neither is one in angle brackets.
    static const QRegularExpression include_line(
        QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""), QRegularExpression::MultilineOption);
    std::vector<Include> found;
    const QDir root(source_dir());
    for (const QString& top :
         {QStringLiteral("app"), QStringLiteral("platform"), kToolkitSource, kToolkitWidgets}) {
        QDirIterator it(root.filePath(top), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            auto matches = include_line.globalMatch(text);
            while (matches.hasNext())
                found.push_back({root.relativeFilePath(file), matches.next().captured(1)});
        }
    }
    return found;
}

// Why the include breaks the layers; empty when it does not.
QString fault_of(const Include& inc, const std::function<bool(const QString&)>& exists) {
    // The including file is placed before its include is looked at, so a file outside the layers
    // is reported even if the include itself would be ignored.
    const std::optional<Layer> from = layer_of(inc.from);
    if (!from)
        return QStringLiteral("%1 is in no layer (a new folder? add it to the layers of this test)")
            .arg(inc.from);
    const std::optional<QString> target = resolve(inc.from, inc.include, exists);
    // A generated file is no fault, so the answer is the same empty string as for an allowed
    // include.
    if (!target)
        return QString();
    if (target->isEmpty())
        return QStringLiteral("%1 includes \"%2\", which is no file of the tree")
            .arg(inc.from, inc.include);
    const std::optional<Layer> to = layer_of(*target);
    if (!to)
        return QStringLiteral("%1 includes %2, which is in no layer").arg(inc.from, *target);
    if (!may_include(*from, *to))
        return QStringLiteral("%1 (%2) includes %3 (%4), a layer above it or beside it")
            .arg(inc.from, QString::fromLatin1(layer_name(*from)), *target,
                 QString::fromLatin1(layer_name(*to)));
    return QString();
}

// Only the spelling of the paths is tested, so the files need not exist. The two platform widget
// rows rest on the module list that the build passes in.
TEST(Layers, FilesBelongToTheirLayers) {
    const struct {
        const char* path;
        std::optional<Layer> layer;
    } cases[] = {
        {"platform/user_defaults.h", Layer::Platform},
        {"platform/view_layout.cpp", Layer::PlatformWidgets},
        {"platform/bindings.h", Layer::PlatformWidgets},
        {"Frameworks/Toolkit/QKToolkit/Source/Foundation/ns_string_regex.h", Layer::Toolkit},
        {"Frameworks/Toolkit/QKToolkit/Widgets/AppKit/ns_color_draw_utilities.h",
         Layer::ToolkitWidgets},
        {"app/lib/undo_manager.cpp", Layer::Lib},
        {"app/models/json_to_vantlerlets_converter.h", Layer::Models},
        {"app/lib/build_env.h", Layer::Lib},
        {"app/core/vt_file_vantler.h", Layer::Core},
        {"app/models/tokens/image_token.cpp", Layer::Models},
        {"app/core_ext/segmented_control_ext.h", Layer::CoreExt},
        {"app/kit/theme.h", Layer::Kit},
        {"app/kit/target_action_helpers.cpp", Layer::Kit},
        {"app/controllers/rename_controller.h", Layer::Controllers},
        {"app/views/rename_alerts.h", Layer::Views},
        {"app/layouts/files/drop_zone_layout.h", Layer::Views},
        {"app/app_delegate.cpp", Layer::Shell},
        {"app/widgets/new_folder.h", std::nullopt},
        {"tests/support/test_env.h", std::nullopt},
    };
    // Two optionals without a value compare equal, which is how the rows that belong to no layer
    // are checked.
    for (const auto& c : cases)
        EXPECT_EQ(layer_of(QString::fromLatin1(c.path)), c.layer) << c.path;
}

TEST(Layers, TheRuleRefusesWhatPointsUp) {
    // A tree of a few known files, so that the rule itself is checked.
    const QSet<QString> tree{
        QStringLiteral("app/lib/thread_helpers.h"),
        QStringLiteral("app/core/vantler.h"),
        QStringLiteral("app/models/token.h"),
        QStringLiteral("app/controllers/file_controller.h"),
        QStringLiteral("app/views/rename_alerts.h"),
        QStringLiteral("app/kit/theme.h"),
        QStringLiteral("platform/view_layout.h"),
        QStringLiteral("platform/regex.h"),
        kToolkitSource + QStringLiteral("qk_file_wrapper.h"),
        kToolkitSource + QStringLiteral("Foundation/ns_string_regex.h"),
        kToolkitWidgets + QStringLiteral("qk_application_helper.h"),
        kToolkitWidgets + QStringLiteral("AppKit/ns_color_draw_utilities.h"),
    };
    // Only includes that do not start with app/ or platform/ are looked up in this set. For
    // "qk_file_wrapper.h" in app/core/vt_file_wrapper.h, app/core/qk_file_wrapper.h is not in it
    // but the one in the toolkit's Source is, so the target is Toolkit, which Core may include.
    const auto exists = [&](const QString& p) { return tree.contains(p); };
    const struct {
        const char* from;
        const char* include;
        bool allowed;
    } cases[] = {
        {"app/models/token.cpp", "app/core/vantler.h", true},
        {"app/core/vantler.cpp", "app/models/token.h", false},
        {"app/lib/undo_manager.cpp", "app/core/vantler.h", false},
        {"app/models/tokens/token_metadata_cache.cpp", "app/controllers/file_controller.h", false},
        {"app/lib/undo_manager.cpp", "app/layouts/window_layout.h", false},
        {"app/models/document.h", "platform/view_layout.h", false},
        {"app/core/vt_file_wrapper.h", "qk_file_wrapper.h", true},
        {"app/core/numerize_formatter.cpp", "Foundation/ns_string_regex.h", true},
        {"app/controllers/rename_controller.cpp", "app/views/rename_alerts.h", false},
        {"app/controllers/toolbar_controller.cpp", "platform/view_layout.h", true},
        {"app/controllers/toolbar_controller.cpp", "app/kit/theme.h", true},
        {"app/kit/theme.cpp", "app/controllers/file_controller.h", false},
        {"app/kit/theme.cpp", "app/views/rename_alerts.h", false},
        {"app/views/rename_alerts.cpp", "app/controllers/file_controller.h", true},
        {"app/layouts/window_layout.cpp", "app/views/rename_alerts.h", true},
        {"app/program_services.cpp", "app/views/rename_alerts.h", true},
        {"Frameworks/Toolkit/QKToolkit/Widgets/qk_updater.cpp", "platform/regex.h", true},
        {"Frameworks/Toolkit/QKToolkit/Widgets/qk_updater.cpp", "platform/view_layout.h", false},
        {"Frameworks/Toolkit/QKToolkit/Widgets/qk_updater.cpp", "app/lib/thread_helpers.h", false},
        {"Frameworks/Toolkit/QKToolkit/Widgets/qk_updater.cpp", "qk_file_wrapper.h", true},
        {"Frameworks/Toolkit/QKToolkit/Source/qk_file_wrapper.cpp", "qk_application_helper.h",
         false},
        {"app/core/vt_file_wrapper.cpp", "AppKit/ns_color_draw_utilities.h", false},
        {"app/models/document.cpp", "qk_application_helper.h", false},
        {"app/kit/theme.cpp", "AppKit/ns_color_draw_utilities.h", true},
        {"app/controllers/rename_controller.h", "qk_application_helper.h", true},
        {"platform/regex.cpp", "platform/view_layout.h", false},
        {"platform/view_layout.cpp", "platform/regex.h", true},
        {"app/models/json_to_vantlerlets_converter.h", "app/models/token.h", true},
        {"app/models/token.cpp", "nowhere.h", false},
    };
    for (const auto& c : cases) {
        const QString fault =
            fault_of({QString::fromLatin1(c.from), QString::fromLatin1(c.include)}, exists);
        // An include is allowed exactly when no fault text comes back. "nowhere.h" is refused
        // because it is not found, not because of its direction.
        EXPECT_EQ(fault.isEmpty(), c.allowed)
            << c.from << " -> " << c.include << ": " << fault.toStdString();
    }
}

TEST(Layers, EveryIncludeOfTheTreePointsDown) {
    const std::vector<Include> includes = quoted_includes_of_tree();
    // With a wrong source folder the list would be empty and the test would pass without checking
    // anything, so a minimum is asked for first.
    ASSERT_GT(includes.size(), 500u) << "the sources were not found under " << VANTLER_SOURCE_DIR;
    QStringList faults;
    for (const Include& inc : includes)
        if (const QString fault = fault_of(inc, exists_in_tree); !fault.isEmpty())
            faults << fault;
    // A file outside the layers gives the same text for each of its includes; one is enough.
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The room of a file of app/: a header and its source are one.
QString room_of(const QString& path) {
    // The extension is taken off at the end only: app/x/a.cpp and app/x/a.h both become app/x/a.
    // The result is the key used in the edges and in the lists of allowed cycles.
    static const QRegularExpression extension(QStringLiteral("\\.(cpp|h)$"));
    QString room = path;
    room.remove(extension);
    return room;
}

struct Cycle {
    QStringList rooms;    // in order
    QStringList includes; // the lines that join them, "from -> included"
};

// The include cycles among the rooms of app/: each strongly connected component of more than
// one room, over the quoted includes of app/ that name a file of app/ by its path.
std::vector<Cycle> include_cycles(const std::vector<Include>& includes) {
    // edges holds the neighbours of each room. lines keeps, for each directed pair of rooms, the
    // first include that joined them, to be shown in the report.
    QMap<QString, QStringList> edges;
    QMap<QPair<QString, QString>, QString> lines;
    QSet<QString> rooms;
    for (const Include& inc : includes) {
        // Both ends must be spelled from app/. An include such as "b.h" or one of platform/ adds
        // no edge.
        if (!inc.from.startsWith(QLatin1String("app/")) ||
            !inc.include.startsWith(QLatin1String("app/")))
            continue;
        const QString from = room_of(inc.from);
        const QString to = room_of(inc.include);
        rooms << from << to;
        // A source including its own header would be an edge from a room to itself and is dropped,
        // as is a second include between the same two rooms.
        if (from == to || lines.contains({from, to}))
            continue;
        edges[from] << to;
        lines.insert({from, to}, inc.from + QStringLiteral(" -> ") + inc.include);
    }
    // Tarjan's search, in a fixed order so that a cycle reads the same every run.
    QStringList order(rooms.cbegin(), rooms.cend());
    // The order of a QSet may differ from run to run, so the rooms are sorted before the search
    // starts from them.
    order.sort();
    for (QStringList& next : edges)
        next.sort();
    // index is the number a room got when it was first reached. low is the smallest such number
    // known to be reachable from it among the rooms still on the stack. A room being in index also
    // marks it as visited.
    QMap<QString, int> index, low;
    QStringList stack;
    QSet<QString> on_stack;
    std::vector<Cycle> cycles;
    int visited = 0;
    // The search calls itself through this std::function, and it works on the maps and the stack
    // above by reference. The calls nest as deep as the chain of rooms being followed.
    std::function<void(const QString&)> visit = [&](const QString& v) {
        index[v] = low[v] = visited++;
        stack << v;
        on_stack << v;
        for (const QString& w : edges.value(v)) {
            if (!index.contains(w)) {
                visit(w);
                // Whatever an included room can get back to, this one can too, so the lower number
                // is passed up once the inner visit has returned.
                low[v] = std::min(low[v], low[w]);
            } else if (on_stack.contains(w)) {
                // Only rooms still on the stack count. One that has been taken off belongs to a
                // finished component: with a, b and c done, an include from e to a does not pull e
                // into their cycle.
                low[v] = std::min(low[v], index[w]);
            }
        }
        // A lower number means that an earlier room is reachable, so this room stays on the stack
        // until that one closes the component. For a to b to c to a the numbers are 0, 1 and 2,
        // low becomes 0 for all three, and only a goes on from here.
        if (low[v] != index[v])
            return;
        Cycle c;
        QString w;
        // Everything above v on the stack, and v itself, forms one component. on_stack must shrink
        // along with the stack, or later rooms would be joined to this one.
        do {
            w = stack.takeLast();
            on_stack.remove(w);
            c.rooms << w;
        } while (w != v);
        // A room alone is no cycle, since includes within a room were left out above.
        if (c.rooms.size() < 2)
            return;
        c.rooms.sort();
        // Each ordered pair is looked up, so both directions between two rooms are listed, in the
        // sorted order of the rooms.
        for (const QString& a : c.rooms)
            for (const QString& b : c.rooms)
                if (const auto it = lines.constFind({a, b}); it != lines.constEnd())
                    c.includes << it.value();
        cycles.push_back(c);
    };
    // One start reaches only what it includes, directly or not, so each room not yet visited
    // starts a search of its own.
    for (const QString& v : order)
        if (!index.contains(v))
            visit(v);
    // The search finishes an included component before the one that includes it. Sorting by rooms
    // makes the result independent of that, and the tests compare it as a list.
    std::sort(cycles.begin(), cycles.end(),
              [](const Cycle& a, const Cycle& b) { return a.rooms < b.rooms; });
    return cycles;
}

// The one cycle that stays: a preset node knows its parent group, and a group its children.
const QStringList kPresetTree{QStringLiteral("app/models/vantlerlet"),
                              QStringLiteral("app/models/vantlerlet_group"),
                              QStringLiteral("app/models/vantlerlet_item")};

// Cycles still being taken apart. Each may lose rooms, none may gain one; take an entry off once
// its cycle is gone.
const std::vector<QStringList>& cycles_not_yet_broken() {
    // An entry lists its rooms as room_of gives them, a path without its extension. While the list
    // is empty, only the preset tree is allowed.
    static const std::vector<QStringList> cycles; // none left
    return cycles;
}

// Whether `cycle` lies wholly inside one of `allowed`.
bool cycle_allowed(const QStringList& cycle, const std::vector<QStringList>& allowed) {
    // All the rooms must be in the same entry: {a, c} fits {a, b, c}, {a, b, d} does not, and a
    // cycle spread over two entries is refused as well.
    return std::any_of(allowed.cbegin(), allowed.cend(), [&](const QStringList& a) {
        return std::all_of(cycle.cbegin(), cycle.cend(),
                           [&](const QString& room) { return a.contains(room); });
    });
}

// The layers a cycle's rooms are in, named.
QString layers_of(const QStringList& rooms) {
    QStringList names;
    for (const QString& room : rooms) {
        // A room has lost its extension, so one is put back to make it a file path again for
        // layer_of.
        std::optional<Layer> layer = layer_of(room + QStringLiteral(".h"));
        if (!layer)
            layer = layer_of(room + QStringLiteral(".cpp"));
        const QString name =
            layer ? QString::fromLatin1(layer_name(*layer)) : QStringLiteral("no layer");
        // Each layer is named once, so three rooms of app/models read as "app/models".
        if (!names.contains(name))
            names << name;
    }
    return names.join(QStringLiteral(", "));
}

TEST(IncludeCycles, TheSearchFindsCyclesOfRooms) {
    const struct {
        const char* name;
        std::vector<Include> includes;
        std::vector<QStringList> cycles;
    } cases[] = {
        {"a header and its source are one room",
         {{"app/x/a.cpp", "app/x/a.h"}, {"app/x/a.h", "app/x/b.h"}},
         {}},
        {"two rooms through their sources",
         {{"app/x/a.cpp", "app/x/b.h"}, {"app/x/b.cpp", "app/x/a.h"}},
         {{"app/x/a", "app/x/b"}}},
        {"a chain is no cycle", {{"app/x/a.h", "app/x/b.h"}, {"app/x/b.cpp", "app/x/c.h"}}, {}},
        {"three rooms round, and two apart",
         {{"app/x/a.h", "app/x/b.h"},
          {"app/x/b.cpp", "app/x/c.h"},
          {"app/x/c.cpp", "app/x/a.h"},
          {"app/y/d.cpp", "app/y/e.h"},
          {"app/y/e.h", "app/y/d.h"},
          {"app/y/e.h", "app/x/a.h"}},
         {{"app/x/a", "app/x/b", "app/x/c"}, {"app/y/d", "app/y/e"}}},
        {"only includes that name a file of app/ by its path",
         {{"app/x/a.cpp", "b.h"},
          {"app/x/b.cpp", "app/x/a.h"},
          {"app/x/c.cpp", "platform/p.h"},
          {"platform/p.cpp", "app/x/c.h"}},
         {}},
    };
    for (const auto& c : cases) {
        std::vector<QStringList> found;
        for (const Cycle& cycle : include_cycles(c.includes))
            found.push_back(cycle.rooms);
        // The lists are compared in order, so each expected cycle has its rooms sorted, and the
        // cycles follow one another by their first room.
        EXPECT_EQ(found, c.cycles) << c.name;
    }
    const std::vector<Cycle> two =
        include_cycles({{"app/x/a.cpp", "app/x/b.h"}, {"app/x/b.cpp", "app/x/a.h"}});
    ASSERT_EQ(two.size(), 1u);
    // The lines come in the order of the sorted pairs, a to b before b to a, whatever the order of
    // the includes.
    EXPECT_EQ(two[0].includes,
              QStringList({"app/x/a.cpp -> app/x/b.h", "app/x/b.cpp -> app/x/a.h"}));
}

TEST(IncludeCycles, AKnownCycleMayShrinkButNotGrow) {
    const std::vector<QStringList> allowed{{"app/x/a", "app/x/b", "app/x/c"}};
    EXPECT_TRUE(cycle_allowed({"app/x/a", "app/x/b", "app/x/c"}, allowed));
    EXPECT_TRUE(cycle_allowed({"app/x/a", "app/x/c"}, allowed));
    EXPECT_FALSE(cycle_allowed({"app/x/a", "app/x/b", "app/x/d"}, allowed));
    EXPECT_FALSE(cycle_allowed({"app/x/d", "app/x/e"}, allowed));
}

TEST(IncludeCycles, NoneInsideALayerButThePresetTree) {
    const std::vector<Include> includes = quoted_includes_of_tree();
    ASSERT_GT(includes.size(), 500u) << "the sources were not found under " << VANTLER_SOURCE_DIR;
    // This is a copy, so the preset tree joins what is allowed but not the list read at the end,
    // where entries that are no longer needed are named.
    std::vector<QStringList> allowed = cycles_not_yet_broken();
    allowed.push_back(kPresetTree);
    const std::vector<Cycle> cycles = include_cycles(includes);
    QStringList faults;
    for (const Cycle& cycle : cycles)
        if (!cycle_allowed(cycle.rooms, allowed))
            faults << QStringLiteral("a cycle of %1 rooms (%2): %3\n  %4")
                          .arg(cycle.rooms.size())
                          .arg(layers_of(cycle.rooms), cycle.rooms.join(QStringLiteral(", ")),
                               cycle.includes.join(QStringLiteral("\n  ")));
    // Each fault gives the rooms, their layers and the includes that join them, so one of those
    // includes can be picked to break the cycle.
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    for (const QStringList& known : cycles_not_yet_broken()) {
        // An entry still counts as present when any cycle found lies within it, even a smaller
        // one. If none does, a line is printed and the test still passes.
        const bool left = std::any_of(cycles.cbegin(), cycles.cend(), [&](const Cycle& c) {
            return cycle_allowed(c.rooms, {known});
        });
        if (!left)
            std::cout << "No longer a cycle, to be taken off the list: "
                      << known.join(QStringLiteral(", ")).toStdString() << '\n';
    }
}

// The classes declared in the layers above the engine: controllers, views, layouts and the shell.
QSet<QString> classes_above_the_engine() {
    // A semicolon on the line after the name rules it out, so "class Foo;" is skipped as a forward
    // declaration, while "class Foo : public Bar {" gives Foo.
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*(?:class|struct)\\s+(\\w+)\\b[^;]*$"),
        QRegularExpression::MultilineOption);
    QSet<QString> names;
    const QDir root(source_dir());
    QDirIterator it(root.filePath(QStringLiteral("app")), {QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const std::optional<Layer> layer = layer_of(root.relativeFilePath(file));
        // This relies on the order of Layer: what stands before CoreExt is the engine or below it.
        // Headers outside the layers are left out too.
        if (!layer || *layer < Layer::CoreExt)
            continue;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (auto m = declaration.globalMatch(QString::fromUtf8(f.readAll())); m.hasNext();)
            names.insert(m.next().captured(1));
    }
    return names;
}

// The calls of `text` that reach a process-wide accessor of a class in `above`, or the window's
// undo manager: the engine is handed its collaborators instead of looking them up.
QStringList accessor_calls_in(const QString& text, const QSet<QString>& above) {
    // The parentheses must be empty, though blanks are allowed around them. The name must end
    // where they begin, apart from those starting with "shared", so
    // FileController::instance_count() does not match.
    static const QRegularExpression call(
        QStringLiteral("\\b(\\w+)::(instance|shared\\w*|undo_manager|current)\\s*\\(\\s*\\)"));
    static const QRegularExpression comment(QStringLiteral("//[^\\n]*"));
    // Line comments are removed before the search, so a call that is only mentioned in one is not
    // counted.
    QString code = text;
    code.remove(comment);
    QStringList found;
    for (auto m = call.globalMatch(code); m.hasNext();) {
        const auto match = m.next();
        const QString cls = match.captured(1);
        // UndoManager is named by itself because it is declared in app/lib, inside the engine, and
        // so is not in the set. Other matches count only for classes in it, which lets
        // QCoreApplication::instance() pass.
        if (above.contains(cls) || cls == QLatin1String("UndoManager"))
            found << match.captured(0);
    }
    return found;
}

// The set is given by hand, so the cases do not depend on the tree. sharedFileRepository() has the
// form of an accessor, but its class is not in the set, so it counts as none.
TEST(Accessors, TheRuleFindsWhatTheEngineLooksUp) {
    const QSet<QString> above{QStringLiteral("FileController"), QStringLiteral("AppDelegate")};
    const struct {
        const char* text;
        int calls;
    } cases[] = {
        {"FileController::instance().recount();", 1},
        {"auto& u = UndoManager::undo_manager();", 1},
        {"AppDelegate::current ( )->quit();", 1},
        {"VTFileRepository::sharedFileRepository().files();", 0},
        {"QCoreApplication::instance();", 0},
        {"// FileController::instance() once did this", 0},
        {"FileController::instance_count();", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(accessor_calls_in(QString::fromLatin1(c.text), above).size(), c.calls) << c.text;
}

TEST(Accessors, NoEngineFileLooksUpAController) {
    const QSet<QString> above = classes_above_the_engine();
    // With an empty set only calls on UndoManager could be found, so one known controller is asked
    // for before the engine's files are read.
    ASSERT_TRUE(above.contains(QStringLiteral("RenameController")))
        << "the controllers were not found under " << VANTLER_SOURCE_DIR;
    QStringList faults;
    const QDir root(source_dir());
    for (const QString& top :
         {QStringLiteral("app/lib"), QStringLiteral("app/core"), QStringLiteral("app/models")}) {
        QDirIterator it(root.filePath(top), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString path = root.relativeFilePath(file);
            // The window's undo manager is defined here; defining it is not looking it up.
            if (path.startsWith(QLatin1String("app/lib/undo_manager.")))
                continue;
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QString& c : accessor_calls_in(QString::fromUtf8(f.readAll()), above))
                faults << QStringLiteral("%1 calls %2").arg(path, c);
        }
    }
    // A file that makes the same call several times is reported once for it.
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST(NotificationNames, AreSpelledInOneHeaderOnly) {
    const QString header = QStringLiteral("app/lib/notification_names.h");
    QFile h(source_dir() + QLatin1Char('/') + header);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    // The same pattern reads the names from the header and the literals from the other files, so a
    // name counts as spelled again only when it stands in a QStringLiteral there.
    static const QRegularExpression literal(QStringLiteral("QStringLiteral\\(\"([^\"]+)\"\\)"));
    QSet<QString> names;
    for (auto m = literal.globalMatch(QString::fromUtf8(h.readAll())); m.hasNext();)
        names.insert(m.next().captured(1));
    // No names would mean no faults, so at least 16 must have been read before the search means
    // anything.
    ASSERT_GT(names.size(), 15);

    QStringList faults;
    QDirIterator it(source_dir() + QStringLiteral("/app"),
                    {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    const QDir root(source_dir());
    while (it.hasNext()) {
        const QString file = it.next();
        // The header itself is passed over, since each of its own names would be reported.
        if (root.relativeFilePath(file) == header)
            continue;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (auto m = literal.globalMatch(QString::fromUtf8(f.readAll())); m.hasNext();) {
            const QString text = m.next().captured(1);
            // The whole text of the literal must equal a name; a longer string that merely
            // contains one is not a fault.
            if (names.contains(text))
                faults << QStringLiteral("%1 spells \"%2\" again")
                              .arg(root.relativeFilePath(file), text);
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
