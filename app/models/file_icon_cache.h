#pragma once
// Which loaded files hold a thumbnail. Thumbnails are made at the icons' own size and the file
// table draws them scaled to its rows; only the icons of the rows drawn most recently are kept,
// within a budget of bytes and of icons, so what is held stays bounded however far a long list
// is scrolled. An image shared by many records (the icon of a file type) counts once. A row
// whose icon was let go asks for it again when it is drawn again.
#include "app/core/vt_file_wrapper.h"

#include <QImage>
#include <QSize>

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

class FileIconCache {
public:
    // What is kept by default: at most this many bytes of images and this many icons.
    static constexpr qint64 kDefaultMaxBytes = 48ll * 1024 * 1024;
    static constexpr std::size_t kDefaultMaxIcons = 4000;

    explicit FileIconCache(qint64 max_bytes = kDefaultMaxBytes,
                           std::size_t max_icons = kDefaultMaxIcons);

    // Whether `record` holds the icon made for `pixel_size` (a file of which no thumbnail could
    // be made counts too, so it is not asked for again); marks it as drawn just now. Any thread.
    bool has_icon(const VTFileWrapperPtr& record, const QSize& pixel_size);
    // Gives `record` its icon made for `pixel_size`, then lets go of the icons of the records
    // drawn longest ago until the budget holds. Any thread.
    void store(const VTFileWrapperPtr& record, const QImage& icon, const QSize& pixel_size);

    // What is kept now.
    qint64 bytes() const;
    std::size_t icons() const;
    // Changes the budget (tests); what is over it goes at once.
    void set_budget(qint64 max_bytes, std::size_t max_icons);

private:
    struct Entry {
        const VTFileWrapper* key = nullptr;
        std::weak_ptr<VTFileWrapper> record;
        QSize pixel_size;
        qint64 image = 0; // the image's cache key
    };
    using Order = std::list<Entry>;

    // The entry of `record`, or end() (an entry of a record that is gone is dropped).
    Order::iterator find_locked(const VTFileWrapperPtr& record);
    void erase_locked(Order::iterator it, bool let_go_of_icon);
    void trim_locked();
    void count_image_locked(const QImage& icon);
    void uncount_image_locked(qint64 image);

    mutable std::mutex mutex_;
    qint64 max_bytes_;
    std::size_t max_icons_;
    qint64 bytes_ = 0;
    // Most recently drawn first.
    Order order_;
    std::unordered_map<const VTFileWrapper*, Order::iterator> entries_;
    // Images held, by cache key: how many entries hold each, and its bytes.
    struct Image {
        std::size_t holders = 0;
        qint64 bytes = 0;
    };
    std::unordered_map<qint64, Image> images_;
};
