// The files the program gives the desktop: its entry, which never claims folders, the file
// manager's "Rename with Vantler" for files and folders, and the software centres' description,
// each checked by the desktop's own validator where it is installed.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>

namespace {

QString source(const QString& path) {
    // VANTLER_SOURCE_DIR must be a string literal, as it is joined to the slash at compile time;
    // the tests thus read the files in the source tree.
    return QStringLiteral(VANTLER_SOURCE_DIR "/") + path;
}

// An unreadable file gives an empty text, so its absence shows later, as missing keys or an XML
// error.
QString read_text(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The keys of each group of a desktop file.
std::map<QString, std::map<QString, QString>> groups_of(const QString& text) {
    std::map<QString, std::map<QString, QString>> groups;
    QString group;
    // Only the first '=' splits a line: "A=b=c" gives key "A" and value "b=c". A repeated key
    // keeps its last value, and a translated key such as "Name[de]" stays a key of its own.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            group = line.mid(1, line.size() - 2);
        else if (const qsizetype eq = line.indexOf(QLatin1Char('=')); eq > 0)
            groups[group][line.left(eq)] = line.mid(eq + 1);
    }
    return groups;
}

// Runs a validator on `file`; what it printed and whether it passed. Skips without the tool.
struct Validation {
    bool ran = false;
    // Never true unless `ran` is, so the tests look at `ran` first and skip before judging the
    // result.
    bool passed = false;
    QString output;
};
Validation validate(const QString& tool, QStringList arguments) {
    Validation v;
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return v;
    QProcess p;
    // Both streams in one, so `output` holds what the tool says wherever it prints it.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    v.ran = p.waitForFinished(60000);
    // An exit code means something only after a normal exit, so a crashed validator must be ruled
    // out first.
    v.passed = v.ran && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    v.output = QString::fromUtf8(p.readAll());
    return v;
}

const QString kEntry = QStringLiteral("resources/desktop/vantler.desktop");
const QString kServiceMenu = QStringLiteral("resources/desktop/vantler-rename.desktop");
const QString kMetainfo =
    QStringLiteral("resources/desktop/io.github.vantler.Vantler.metainfo.xml");

TEST(DesktopFiles, TheEntryClaimsNoFolderAndPassesTheDesktopsValidator) {
    auto entry = groups_of(read_text(source(kEntry)))[QStringLiteral("Desktop Entry")];
    EXPECT_EQ(entry[QStringLiteral("Type")], QStringLiteral("Application"));
    // count() does not insert, whereas [] would add the key with an empty value; this tells an
    // absent key from an empty one.
    EXPECT_EQ(entry.count(QStringLiteral("MimeType")), 0u)
        << "a file manager would offer it, or pick it, to open every folder";
    EXPECT_EQ(entry[QStringLiteral("StartupNotify")], QStringLiteral("true"))
        << "the launcher hands a start its startup id or activation token";
    EXPECT_TRUE(entry[QStringLiteral("Keywords")].contains(QStringLiteral("rename;")))
        << "found by what it does";
    const Validation v = validate(QStringLiteral("desktop-file-validate"), {source(kEntry)});
    if (!v.ran)
        GTEST_SKIP() << "desktop-file-validate is not installed (scripts/bootstrap installs it)";
    EXPECT_TRUE(v.passed) << v.output.toStdString();
    // A validator can exit with 0 and still print warnings, so the output must be empty too.
    EXPECT_EQ(v.output.trimmed(), QString()) << "no warning either";
}

// KDE's file managers read service menus of their own kind (a "Service" with KDE's "all/all" for
// files and folders alike), which the freedesktop validator does not know.
TEST(DesktopFiles, TheFileManagerOffersRenameWithVantlerForFilesAndFolders) {
    auto groups = groups_of(read_text(source(kServiceMenu)));
    auto& entry = groups[QStringLiteral("Desktop Entry")];
    EXPECT_EQ(entry[QStringLiteral("Type")], QStringLiteral("Service"));
    EXPECT_EQ(entry[QStringLiteral("MimeType")], QStringLiteral("all/all;"));
    EXPECT_EQ(entry[QStringLiteral("X-KDE-Priority")], QStringLiteral("TopLevel"))
        << "kept at the top level of the menu beside other service menus";
    // The id listed here names the group read next, "Desktop Action " plus the id, so the test
    // stops if it differs.
    ASSERT_EQ(entry[QStringLiteral("Actions")], QStringLiteral("renameWithVantler;"));
    // This may insert into the map `entry` refers into; a std::map keeps its references valid
    // then.
    auto& action = groups[QStringLiteral("Desktop Action renameWithVantler")];
    EXPECT_EQ(action[QStringLiteral("Name")], QStringLiteral("Rename with Vantler"));
    EXPECT_EQ(action[QStringLiteral("Icon")], QStringLiteral("vantler"));
    // Compared with the application entry itself, so a change to one Exec line must be made in the
    // other.
    EXPECT_EQ(action[QStringLiteral("Exec")],
              groups_of(read_text(
                  source(kEntry)))[QStringLiteral("Desktop Entry")][QStringLiteral("Exec")])
        << "started as the application entry starts it, with every item chosen";
}

TEST(DesktopFiles, TheAppStreamDescriptionIsCompleteAndPassesItsValidator) {
    const QString text = read_text(source(kMetainfo));
    QXmlStreamReader xml(text);
    std::map<QString, QStringList> found; // element name: its texts or attributes
    QStringList images, captions;
    // readElementText() moves past the element's end tag, so the children of an element read that
    // way are not visited by this loop. The three containers named last are left unread for that
    // reason: reading them as text would swallow the images and captions inside.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        if (name == u"content_rating") {
            found[name] << xml.attributes().value(QStringLiteral("type")).toString();
        } else if (name == u"image") {
            // Without IncludeChildElements a nested element is an error, which the hasError()
            // check after the loop reports.
            images << xml.readElementText();
        } else if (name == u"caption") {
            captions << xml.readElementText();
        } else if (name == u"description") {
            // The description's text sits in child elements, so they have to be included.
            found[name] << xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (name != u"component" && name != u"screenshots" && name != u"screenshot") {
            found[name] << xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Each list holds every occurrence, so a second id would fail this as surely as a missing one.
    EXPECT_EQ(found[QStringLiteral("id")], QStringList{"io.github.vantler.Vantler"});
    EXPECT_EQ(found[QStringLiteral("launchable")], QStringList{QFileInfo(kEntry).fileName()});
    EXPECT_EQ(found[QStringLiteral("project_license")], QStringList{"GPL-3.0-or-later"});
    EXPECT_EQ(found[QStringLiteral("content_rating")], QStringList{"oars-1.1"});
    EXPECT_FALSE(found[QStringLiteral("summary")].value(0).isEmpty());
    EXPECT_TRUE(
        found[QStringLiteral("description")].value(0).contains(QStringLiteral("Vantlerlet")));

    // The README's pictures, with the README's words for them.
    const QString readme = read_text(source(QStringLiteral("README.md")));
    // "![Main window](docs/main.png)" gives the caption "Main window" and the path
    // "docs/main.png"; pictures of other types are passed over.
    static const QRegularExpression picture(QStringLiteral(R"(!\[([^\]]*)\]\(([^)]*\.png)\))"));
    QStringList readme_images, readme_captions;
    for (auto it = picture.globalMatch(readme); it.hasNext();) {
        const auto m = it.next();
        readme_captions << m.captured(1);
        readme_images << m.captured(2);
    }
    // With no pictures on either side, all the comparisons below would pass without checking
    // anything.
    ASSERT_FALSE(readme_images.isEmpty());
    // Must stop on a difference, since the loop uses one index for both lists.
    ASSERT_EQ(images.size(), readme_images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        EXPECT_TRUE(images[i].startsWith(QLatin1String("https://"))) << images[i].toStdString();
        // The slash makes the match begin at a whole path component: "docs/main.png" is not met by
        // an address ending in "olddocs/main.png".
        EXPECT_TRUE(images[i].endsWith(QLatin1Char('/') + readme_images[i]))
            << images[i].toStdString();
        EXPECT_TRUE(QFileInfo::exists(source(readme_images[i]))) << readme_images[i].toStdString();
    }
    // Whole lists are compared, so the captions must also come in the README's order.
    EXPECT_EQ(captions, readme_captions);

    // --no-net keeps the validator from checking the addresses online, so the result does not hang
    // on a connection.
    const Validation v =
        validate(QStringLiteral("appstreamcli"),
                 {QStringLiteral("validate"), QStringLiteral("--no-net"), source(kMetainfo)});
    if (!v.ran)
        GTEST_SKIP() << "appstreamcli is not installed (scripts/bootstrap installs it)";
    EXPECT_TRUE(v.passed) << v.output.toStdString();
}

} // namespace
