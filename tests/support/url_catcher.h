#pragma once
// Takes the URLs the program would hand to the desktop (QDesktopServices::setUrlHandler with the
// slot "open"), so that no browser, mail program or file manager starts during a test.
#include <QList>
#include <QObject>
#include <QUrl>

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};
