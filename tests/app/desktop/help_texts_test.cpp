// Help > License Agreement and Help > Acknowledgments show the program's licence and the
// libraries it uses with theirs, from the program's own resources.
#include "app/help_texts.h"
#include "qk_application_helper.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

// The text of the newest viewer window titled `title`, which is then closed.
QString shown_in_viewer(const QString& title) {
    QWidget* viewer = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"QKTextFileViewer" && w->windowTitle() == title && w->isVisible())
            viewer = w;
    if (!viewer)
        return QString();
    auto* view = viewer->findChild<QTextBrowser*>();
    const QString text = view ? view->toPlainText() : QString();
    viewer->close();
    return text;
}

QString read_text(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(HelpTexts, TheLicenseAgreementIsTheGnuGplVersion3OrLater) {
    HelpTexts::install(); // as the program does before it makes the toolkit's helper
    QKApplicationHelper::sharedApplicationHelper().showLicenseAgreement();
    const QString shown = shown_in_viewer(QStringLiteral("License Agreement"));
    EXPECT_FALSE(shown.contains(QStringLiteral("could not be read"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("either version 3 of the License, or (at your "
                                              "option) any later version")))
        << shown.left(600).toStdString();
    // The whole licence, as the repository's LICENSE holds it.
    const QString license = read_text(QStringLiteral(VANTLER_SOURCE_DIR "/LICENSE"));
    ASSERT_TRUE(license.contains(QStringLiteral("GNU GENERAL PUBLIC LICENSE")));
    ASSERT_TRUE(license.contains(QStringLiteral("Version 3, 29 June 2007")));
    EXPECT_TRUE(shown.contains(license.trimmed())) << "the full text of LICENSE";
}

TEST(HelpTexts, TheAcknowledgmentsNameEveryLibraryWithItsLicence) {
    HelpTexts::install();
    QKApplicationHelper::sharedApplicationHelper().showAcknowledgments();
    const QString shown = shown_in_viewer(QStringLiteral("Acknowledgments"));
    EXPECT_FALSE(shown.contains(QStringLiteral("could not be read"))) << shown.toStdString();
    // Each library has a paragraph of its own that begins with its name and names its licence.
    const std::pair<const char*, const char*> libraries[] = {
        {"Qt", "GNU Lesser General Public License, version 3"},
        {"ICU", "Unicode licence"},
        {"Exiv2", "GNU General Public License, version 2 or later"},
        {"TagLib", "GNU Lesser General Public License, version 2.1"},
        {"SQLite", "public domain"},
        {"GLib", "GNU Lesser General Public License, version 2.1 or later"},
        {"JSON for Modern C++ (nlohmann/json)", "MIT licence"},
    };
    const QStringList paragraphs = shown.split(QStringLiteral("\n\n"));
    for (const auto& [library, licence] : libraries) {
        QString paragraph;
        for (const QString& p : paragraphs)
            if (p.startsWith(QLatin1String(library)))
                paragraph = p;
        EXPECT_FALSE(paragraph.isEmpty()) << library;
        EXPECT_TRUE(paragraph.simplified().contains(QLatin1String(licence)))
            << library << ": " << paragraph.toStdString();
    }
    // The permission notices that ask to go with every copy.
    EXPECT_EQ(shown.count(QStringLiteral("The above copyright notice and this permission notice "
                                         "shall be included")),
              2);
}

} // namespace
