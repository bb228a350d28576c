// Each text editor drawn as a chain item shows it, narrow and wide. Set VANTLER_SCREENSHOT_DIR
// to keep the pictures.
#include "editor_fixtures.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(EditorsLook, EveryTextEditorDrawsAtTwoWidths) {
    const QString dir = qEnvironmentVariable("VANTLER_SCREENSHOT_DIR");
    for (const char* kind :
         {"find and replace", "regular expression", "characters insert", "characters overwrite",
          "characters remove", "path", "convert case", "remove text", "set extension"}) {
        for (double width : {260.0, 440.0}) {
            editor_fixtures::Host host(QString::fromLatin1(kind), width);
            const QImage shot = host.window()->grab().toImage();
            EXPECT_FALSE(shot.isNull());
            if (!dir.isEmpty())
                shot.save(QDir(dir).filePath(QStringLiteral("%1_%2.png")
                                                 .arg(QString::fromLatin1(kind).replace(' ', '_'))
                                                 .arg(width)));
        }
    }
}

} // namespace
