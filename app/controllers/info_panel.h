#pragma once
// The info panel beside the file list as its controller sees it: one of three states (no file,
// one file, several files), and for one file a text or an image preview and seven details. The
// panel's layout implements it; it keeps what it was last given while another state shows.
#include <QImage>
#include <QSize>
#include <QString>

#include <cstddef>
#include <functional>

class InfoPanel {
public:
    enum class Field { current_name, new_name, kind, size, path, created, modified };

    virtual ~InfoPanel() = default;
    // Shows the several-files view for more than one, the one-file view for one, else the
    // no-file view.
    virtual void show_file_selected(std::size_t count) = 0;
    // 0: the text preview, 1: the image preview.
    virtual void select_preview_tab(int index) = 0;
    virtual int selected_preview_tab() const = 0;
    virtual void set_preview_text(const QString& text) = 0;
    // A null image empties the image preview.
    virtual void set_preview_image(const QImage& image) = 0;
    // The size, in device pixels, at which the image preview shows a picture now; a picture
    // is made at that size, so the preview never enlarges a smaller thumbnail of a larger one.
    virtual QSize preview_image_pixel_size() const = 0;
    // Called when the image preview has grown larger than the size last asked.
    virtual void set_preview_grown_handler(std::function<void()> handler) = 0;
    virtual void set_field(Field field, const QString& text) = 0;
};
