#include "platform/thumbnailer.h"

#include "platform/main_thread.h"
#include "platform/regular_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <sys/stat.h>

#include <mutex>

namespace platform {

namespace {

struct SizeClass {
    const char* name;
    int edge;
};
constexpr SizeClass kSizeClasses[] = {
    {"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};

QString cache_root() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/thumbnails");
}

QImage fit(const QImage& image, const QSize& size) {
    if (image.isNull())
        return image;
    if (image.width() <= size.width() && image.height() <= size.height())
        return image;
    return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

std::mutex g_icon_mutex;
QHash<QString, QImage> g_icons;  // by icon name and edge
QSet<QString> g_icons_requested; // asked of the main thread, not yet answered

QImage render_icon(const QString& name, const QString& generic, const QSize& size) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QImage(); // no icon theme without a GUI application
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull() && !generic.isEmpty())
        icon = QIcon::fromTheme(generic);
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    if (icon.isNull())
        return QImage();
    return icon.pixmap(size).toImage();
}

// The text entries of a PNG file, read from its chunks before the image data. Qt's own reader
// splits keys at ":", which the cache's "Thumb::…" keys contain.
QHash<QByteArray, QByteArray> png_text_entries(QIODevice& file) {
    QHash<QByteArray, QByteArray> entries;
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (file.read(8) != signature)
        return entries;
    for (int chunks = 0; chunks < 64; ++chunks) {
        const QByteArray header = file.read(8);
        if (header.size() != 8)
            break;
        const quint32 length = (quint32(uchar(header[0])) << 24) |
                               (quint32(uchar(header[1])) << 16) |
                               (quint32(uchar(header[2])) << 8) | quint32(uchar(header[3]));
        const QByteArray type = header.mid(4, 4);
        if (type == "IDAT" || type == "IEND" || length > (1u << 20))
            break;
        const QByteArray data = file.read(length);
        file.read(4); // CRC
        if (qsizetype(data.size()) != qsizetype(length))
            break;
        if (type == "tEXt") {
            const qsizetype zero = data.indexOf('\0');
            if (zero > 0)
                entries.insert(data.left(zero), data.mid(zero + 1));
        }
    }
    return entries;
}

} // namespace

QString Thumbnailer::cache_path_for(const QString& path, const QString& size_class) {
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    const QByteArray md5 = QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex();
    return cache_root() + QLatin1Char('/') + size_class + QLatin1Char('/') +
           QString::fromLatin1(md5) + QStringLiteral(".png");
}

QImage Thumbnailer::cached_thumbnail(const QString& path, const QSize& size,
                                     bool at_least_as_large) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QImage();
    const QString mtime = QString::number(qint64(st.st_mtim.tv_sec));
    const QString uri =
        QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded());
    const int edge = std::max(size.width(), size.height());
    // The smallest class that is at least as large as asked for first, then the larger ones,
    // then the smaller ones from the largest down.
    std::vector<const SizeClass*> order;
    for (const auto& c : kSizeClasses)
        if (c.edge >= edge)
            order.push_back(&c);
    if (!at_least_as_large)
        for (auto it = std::rbegin(kSizeClasses); it != std::rend(kSizeClasses); ++it)
            if (it->edge < edge)
                order.push_back(&*it);
    for (const SizeClass* c : order) {
        const QString entry = cache_path_for(path, QLatin1String(c->name));
        // Whatever sits in the cache is read only when it is a regular file, so a pipe put
        // there cannot stall the list.
        QFile file;
        if (!open_regular_file(entry, file))
            continue;
        const QHash<QByteArray, QByteArray> text = png_text_entries(file);
        // A stale entry (the file changed since) or one made for another file is not used.
        if (QString::fromLatin1(text.value("Thumb::MTime")) != mtime)
            continue;
        const QString stored_uri = QString::fromUtf8(text.value("Thumb::URI"));
        if (!stored_uri.isEmpty() && stored_uri != uri)
            continue;
        if (!file.seek(0))
            continue;
        QImageReader reader(&file, "png");
        const QImage image = reader.read();
        if (!image.isNull())
            return fit(image, size);
    }
    return QImage();
}

QImage Thumbnailer::scaled_image(const QString& path, const QSize& size) {
    // Only regular files are read: opening a pipe or a device could block the loader for good.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QImage();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return QImage();
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > size.width() || full.height() > size.height()))
        reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    return fit(image, size);
}

QImage Thumbnailer::type_icon(const QString& path, const QSize& size) {
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(path);
    const QString name = type.iconName();
    const QString generic = type.genericIconName();
    const QString key = name + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x') +
                        QString::number(size.height());
    {
        std::lock_guard lock(g_icon_mutex);
        auto it = g_icons.constFind(key);
        if (it != g_icons.constEnd())
            return *it;
    }
    if (is_main_thread()) {
        const QImage image = render_icon(name, generic, size);
        std::lock_guard lock(g_icon_mutex);
        g_icons.insert(key, image);
        g_icons_requested.remove(key);
        return image;
    }
    {
        std::lock_guard lock(g_icon_mutex);
        if (g_icons_requested.contains(key))
            return QImage();
        g_icons_requested.insert(key);
    }
    // Theme lookups are not safe off the main thread, and a worker must never wait on a main
    // thread that may itself be waiting: ask without waiting.
    run_on_main_thread(
        [key, name, generic, size] {
            const QImage image = render_icon(name, generic, size);
            std::lock_guard lock(g_icon_mutex);
            g_icons.insert(key, image);
            g_icons_requested.remove(key);
        },
        false);
    return QImage();
}

QImage Thumbnailer::image_with_preview_of_file_at_path(const QString& path, const QSize& size,
                                                       bool /*as_icon*/) {
    if (path.isEmpty() || !size.isValid())
        return QImage();
    QImage image = cached_thumbnail(path, size, true);
    if (image.isNull())
        image = scaled_image(path, size);
    if (image.isNull())
        image = cached_thumbnail(path, size);
    if (image.isNull())
        image = type_icon(path, size);
    return image;
}

} // namespace platform
