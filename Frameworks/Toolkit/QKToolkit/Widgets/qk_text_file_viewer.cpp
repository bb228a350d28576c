/*
 * Builds a fixed-size window with a text view and a default Close button, loads one file into the
 * view and shows the window centred on the primary screen. The first bytes of the file decide how
 * it is rendered, then the name's ending, then a guess from the text itself. RTF is reduced to
 * plain text by a helper. A file that cannot be opened still gives a window, with a message naming
 * it in place of the contents.
 */
#include "qk_text_file_viewer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBrowser>
#include <QWidget>

namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 400;

// RTF has no reader here: keep its words, drop control words and groups' braces.
QString text_of_rtf(const QString& rtf) {
    QString text = rtf;
    // Paragraph marks become newlines before the general rule two steps down, which would delete
    // them as ordinary control words. For example "{\b Hi\par there}" keeps its line break here,
    // then loses "\b " and the braces, leaving "Hi" and "there" on two lines.
    text.replace(QRegularExpression(QStringLiteral("\\\\par[d]?\\b ?")), QStringLiteral("\n"));
    // Groups marked with \* go with their contents, and this needs the braces that are removed
    // last.
    text.replace(QRegularExpression(QStringLiteral("\\{\\\\\\*[^{}]*\\}")), QString());
    text.replace(QRegularExpression(QStringLiteral("\\\\[a-zA-Z]+-?\\d* ?")), QString());
    text.remove(QLatin1Char('{'));
    text.remove(QLatin1Char('}'));
    return text.trimmed();
}

} // namespace

QWidget* QKTextFileViewer::showWindowWithContentsOfTextFileAtPath(const QString& path,
                                                                  const QString& title) {
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    window->setObjectName(QStringLiteral("QKTextFileViewer"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    window->setFixedSize(kWidth, kHeight);

    // Frames measured from the content's top (the lower-left layout of the original turned over).
    auto* view = new QTextBrowser(window);
    // The top edge is 400 - 60 - 320 = 20, so the view ends at 340 and the button starts below it
    // at 356.
    view->setGeometry(20, kHeight - 60 - 320, 520, 320);
    view->setReadOnly(true);
    view->setOpenExternalLinks(true);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setFrameShape(QFrame::StyledPanel);

    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QByteArray data = file.readAll();
        const QString text = QString::fromUtf8(data);
        // The RTF signature is tested on the raw bytes before the name, so RTF saved with an .html
        // ending is still read as RTF.
        if (data.startsWith("{\\rtf"))
            view->setPlainText(text_of_rtf(text));
        else if (path.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
                 path.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive) ||
                 Qt::mightBeRichText(text))
            view->setHtml(text);
        else
            view->setPlainText(text);
    } else {
        view->setPlainText(QCoreApplication::translate("QKTextFileViewer",
                                                       "The file \u201c%1\u201d could not be read.")
                               .arg(QFileInfo(path).fileName()));
    }

    auto* close = new QPushButton(QStringLiteral("Close"), window);
    close->setObjectName(QStringLiteral("QKTextFileViewerClose"));
    close->setGeometry(450, kHeight - 12 - 32, 96, 32);
    close->setDefault(true);
    close->setAutoDefault(true);
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }
    window->show();
    window->raise();
    window->activateWindow();
    close->setFocus();
    return window;
}
