#pragma once
// File thumbnails made without any window, safe on worker threads: a fresh entry of the
// freedesktop thumbnail cache, else the image itself read scaled, else the icon of the file's
// type. Only QImage is used off the main thread; type icons are resolved on the main thread and
// kept per icon name.
#include <QImage>
#include <QSize>
#include <QString>

namespace platform {

class Thumbnailer {
public:
    // The file's thumbnail no larger than `size`, keeping its proportions, or the icon of its
    // type at that size (a cache entry smaller than `size` only when the file itself cannot be
    // read as an image, so a small thumbnail of a large picture is never what is shown large); a
    // null image for an empty path or when there is neither. `as_icon` asks for the icon look (no
    // decoration is drawn here either way).
    static QImage image_with_preview_of_file_at_path(const QString& path, const QSize& size,
                                                     bool as_icon);

    // A cache entry made for the file's current modification time, scaled to fit `size`: of
    // the smallest class at least as large as `size` first, then the larger ones, then (unless
    // `at_least_as_large`) the smaller ones from the largest down.
    static QImage cached_thumbnail(const QString& path, const QSize& size,
                                   bool at_least_as_large = false);
    // The file read as an image, scaled while reading to fit `size` (never enlarged).
    static QImage scaled_image(const QString& path, const QSize& size);
    // The icon of the file's type. Off the main thread an icon not yet resolved is asked for
    // on the main thread without waiting and a null image comes back; the next request finds it.
    static QImage type_icon(const QString& path, const QSize& size);

    // The cache file a thumbnail of the file would have for the given size class
    // ("normal", "large", "x-large", "xx-large").
    static QString cache_path_for(const QString& path, const QString& size_class);
};

} // namespace platform
