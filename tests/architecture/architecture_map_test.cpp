// The map of the code, docs/ARCHITECTURE.md, names classes, functions, files and tests in
// backticks. Each name it gives must still be there: a file or folder it names exists, a class it
// names is declared, a function it names as `Class::function` is a member of that class, and a
// lone function, signal or constant appears in the sources. A move that leaves the map behind
// fails here with the names the map still gives.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QString source_dir() {
    return QString::fromUtf8(VANTLER_SOURCE_DIR);
}

QString read_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The code of the tree, one text per file.
struct Sources {
    QHash<QString, QString> texts; // path relative to the root -> text

    static Sources read() {
        Sources sources;
        const QDir root(source_dir());
        for (const char* folder : {"app", "platform", "Frameworks", "tests", "bench", "cmake"}) {
            QDirIterator it(root.filePath(QString::fromLatin1(folder)), QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                static const QRegularExpression code(
                    QStringLiteral(R"((\.(h|cpp|c|in|cmake)|CMakeLists\.txt)$)"));
                // This test's own names of what is not there do not count.
                if (code.match(path).hasMatch() &&
                    !path.endsWith(QLatin1String("architecture_map_test.cpp")))
                    sources.texts.insert(root.relativeFilePath(path), read_file(path));
            }
        }
        sources.texts.insert(QStringLiteral("CMakeLists.txt"),
                             read_file(root.filePath(QStringLiteral("CMakeLists.txt"))));
        return sources;
    }

    bool mentions(const QString& word) const {
        const QRegularExpression re(
            QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(word)));
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            if (it.value().contains(re))
                return true;
        return false;
    }

    // The files that declare `name` as a class, struct, enum or namespace (also a template's, or a
    // using alias).
    QStringList declaring(const QString& name) const {
        const QRegularExpression re(
            QStringLiteral(
                R"((\b(class|struct|namespace|enum class|enum)\s+(\w+\s+)?%1\b(?!\s*;))|(\busing\s+%1\s*=))")
                .arg(QRegularExpression::escape(name)));
        QStringList files;
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            if (it.value().contains(re))
                files << it.key();
        return files;
    }

    // The classes `name` derives from, as its declarations say.
    QStringList bases(const QString& name) const {
        const QRegularExpression re(
            QStringLiteral(R"(\b(?:class|struct)\s+%1\s*(?:final\s*)?:([^{;]*)\{)")
                .arg(QRegularExpression::escape(name)));
        static const QRegularExpression base(
            QStringLiteral(R"((?:public|protected|private)\s+([\w:]+))"));
        QStringList found;
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            auto match = re.globalMatch(it.value());
            while (match.hasNext()) {
                auto each = base.globalMatch(match.next().captured(1));
                while (each.hasNext())
                    found << each.next().captured(1).section(QLatin1String("::"), -1);
            }
        }
        return found;
    }

    bool has_member(const QString& owner, const QString& member, int depth = 0) const {
        if (has_own_member(owner, member))
            return true;
        if (depth < 4)
            for (const QString& base : bases(owner))
                if (base != owner && has_member(base, member, depth + 1))
                    return true;
        return false;
    }

    bool has_own_member(const QString& owner, const QString& member) const {
        const QString qualified = owner + QStringLiteral("::") + member;
        const QRegularExpression defined(
            QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(qualified)));
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            if (it.value().contains(defined))
                return true;
        const QRegularExpression word(
            QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(member)));
        for (const QString& file : declaring(owner))
            if (texts.value(file).contains(word))
                return true;
        return false;
    }
};

// The spans in backticks outside the fenced blocks.
QStringList backticked(const QString& markdown) {
    QStringList spans;
    bool fenced = false;
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1String("```"))) {
            fenced = !fenced;
            continue;
        }
        if (fenced)
            continue;
        static const QRegularExpression span(QStringLiteral("`([^`]+)`"));
        auto it = span.globalMatch(line);
        while (it.hasNext())
            spans << it.next().captured(1).trimmed();
    }
    return spans;
}

// What a span claims, or an empty string when it names nothing of the code (a text, a key, a
// shell word): files and folders by their path, members as "Owner::member", tests as
// "Suite.Name", and code words (CamelCase or snake_case) by themselves.
enum class Kind { None, Path, Member, Test, Word };

// The folders a path in the map may start from: the tree's own, and app's, for which the map
// often leaves out "app/". Other paths (a media type, a system header) are not the tree's.
bool names_the_tree(const QString& path) {
    const QDir root(source_dir());
    const QString first = path.section(QLatin1Char('/'), 0, 0);
    if (!path.contains(QLatin1Char('/')))
        return true;
    return QFileInfo(root.filePath(first)).isDir() ||
           QFileInfo(root.filePath(QStringLiteral("app/") + first)).isDir();
}

Kind kind_of(QString& span) {
    if (span.startsWith(QLatin1Char('"')) || span.startsWith(QLatin1Char('$')) ||
        span.startsWith(QLatin1Char('-')) || span.contains(QLatin1Char(' ')))
        return Kind::None;
    static const QRegularExpression call(QStringLiteral(R"(\(.*\)$)"));
    span.remove(call); // `f(a, b)` and `f()` name f
    static const QRegularExpression path(
        QStringLiteral(R"(^[\w.+-]+(/[\w.*+-]+)+/?$|^[\w-]+\.(h|cpp|c|cmake|md|svg|txt)$)"));
    if (path.match(span).hasMatch())
        return names_the_tree(span) ? Kind::Path : Kind::None;
    static const QRegularExpression member(QStringLiteral(R"(^[A-Za-z_]\w*(::[A-Za-z_~]\w*)+$)"));
    if (member.match(span).hasMatch())
        return Kind::Member;
    static const QRegularExpression test(QStringLiteral(R"(^[A-Z]\w*\.(\*|[A-Z]\w*)$)"));
    if (test.match(span).hasMatch())
        return Kind::Test;
    static const QRegularExpression camel(QStringLiteral(R"(^[A-Z][a-z0-9]+[A-Z]\w*$)"));
    static const QRegularExpression snake(QStringLiteral(R"(^[a-z][a-z0-9]*(_[a-z0-9]+)+$)"));
    if (camel.match(span).hasMatch() || snake.match(span).hasMatch())
        return Kind::Word;
    return Kind::None;
}

TEST(ArchitectureMap, EveryNameItGivesIsInTheCode) {
    const QString map = read_file(source_dir() + QStringLiteral("/docs/ARCHITECTURE.md"));
    ASSERT_FALSE(map.isEmpty()) << "docs/ARCHITECTURE.md was not found under "
                                << VANTLER_SOURCE_DIR;
    const Sources sources = Sources::read();
    ASSERT_GT(sources.texts.size(), 300)
        << "the sources were not found under " << VANTLER_SOURCE_DIR;

    const QDir root(source_dir());
    QStringList missing;
    int checked = 0;
    for (QString span : backticked(map)) {
        const QString shown = span;
        switch (kind_of(span)) {
        case Kind::None:
            continue;
        case Kind::Path: {
            QString path = span;
            if (path.endsWith(QLatin1String("/*")))
                path.chop(2);
            // A file or folder of the tree, also one named without "app/" or "docs/", or a
            // pattern of names ("vt_file_vantler*.cpp") that some file matches.
            const auto exists = [&](const QString& candidate) {
                if (!candidate.contains(QLatin1Char('*')))
                    return QFileInfo::exists(root.filePath(candidate));
                const QFileInfo pattern(root.filePath(candidate));
                return !QDir(pattern.path()).entryList({pattern.fileName()}).isEmpty();
            };
            const bool there = exists(path) || exists(QStringLiteral("app/") + path) ||
                               exists(QStringLiteral("docs/") + path);
            if (!there)
                missing << shown + QStringLiteral(" (no such file or folder)");
            break;
        }
        case Kind::Member: {
            const int cut = span.lastIndexOf(QLatin1String("::"));
            const QString owner = span.left(cut).section(QLatin1String("::"), -1);
            const QString member = span.mid(cut + 2);
            if (!sources.has_member(owner, member))
                missing << shown + QStringLiteral(" (no such member)");
            break;
        }
        case Kind::Test: {
            const QString suite = span.section(QLatin1Char('.'), 0, 0);
            const QString name = span.section(QLatin1Char('.'), 1);
            // A suite the build names from a variable ("${layer}RefusesWidgetHeaders") counts by
            // what follows its first word.
            static const QRegularExpression first_word(QStringLiteral("^[A-Z][a-z0-9]+"));
            const QString tail = QString(suite).remove(first_word);
            bool suite_there = sources.mentions(suite);
            for (auto it = sources.texts.cbegin(); !suite_there && it != sources.texts.cend(); ++it)
                suite_there = !tail.isEmpty() && it.value().contains(QLatin1Char('}') + tail);
            if (!suite_there || (name != QLatin1String("*") && !sources.mentions(name)))
                missing << shown + QStringLiteral(" (no such test)");
            break;
        }
        case Kind::Word:
            if (!sources.mentions(span))
                missing << shown + QStringLiteral(" (named nowhere in the code)");
            break;
        }
        ++checked;
    }
    EXPECT_GT(checked, 50) << "the map's names were not read";
    missing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << "docs/ARCHITECTURE.md names what the code no longer has:\n  "
                                   << missing.join(QStringLiteral("\n  ")).toStdString();
}

// The check itself: a name the tree lacks is caught, one it has passes.
TEST(ArchitectureMap, TellsANameThatIsGoneFromOneThatIsThere) {
    const Sources sources = Sources::read();
    EXPECT_TRUE(sources.has_member(QStringLiteral("Job"), QStringLiteral("start")));
    EXPECT_FALSE(sources.has_member(QStringLiteral("Job"), QStringLiteral("no_such_member_here")));
    // A member a class inherits is its member.
    EXPECT_TRUE(sources.has_member(QStringLiteral("VTAddFilesJob"), QStringLiteral("cancel")));
    EXPECT_FALSE(sources.mentions(QStringLiteral("NoSuchClassAnywhereInVantler")));
    QString span = QStringLiteral("VTFileRepository::addSnapshot()");
    EXPECT_EQ(kind_of(span), Kind::Member);
    EXPECT_EQ(span, QStringLiteral("VTFileRepository::addSnapshot"));
    span = QStringLiteral("\"Report 2.pdf\"");
    EXPECT_EQ(kind_of(span), Kind::None);
    span = QStringLiteral("app/core/vt_add_files_job.cpp");
    EXPECT_EQ(kind_of(span), Kind::Path);
    span = QStringLiteral("text/plain");
    EXPECT_EQ(kind_of(span), Kind::None);
}

} // namespace
