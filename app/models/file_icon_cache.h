#pragma once
// Which loaded files hold a thumbnail. The file table draws each row's icon at the size the row
// shows (its icon's edge times the screen's pixel ratio), and thumbnails are made at that size;
// only the icons of the rows drawn most recently are kept, within a budget of bytes and of
// icons, so what is held stays bounded however far a long list is scrolled. A row whose icon was
// let go asks for it again when it is drawn again.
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
    // The edge, in points, of the icons the file table draws.
    static constexpr int kIconEdge = 32;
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
        qint64 bytes = 0;
    };
    using Order = std::list<Entry>;

    // The entry of `record`, or end() (an entry of a record that is gone is dropped).
    Order::iterator find_locked(const VTFileWrapperPtr& record);
    void erase_locked(Order::iterator it, bool let_go_of_icon);
    void trim_locked();

    mutable std::mutex mutex_;
    qint64 max_bytes_;
    std::size_t max_icons_;
    qint64 bytes_ = 0;
    // Most recently drawn first.
    Order order_;
    std::unordered_map<const VTFileWrapper*, Order::iterator> entries_;
};
