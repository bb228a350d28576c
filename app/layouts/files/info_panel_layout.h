#pragma once
// The info panel beside the file list: three state views on one another, one for a single file
// (a text or image preview over the current and new name and five rows of details), one that
// says "No file selected" and one that says "Multiple files selected". The panel holds no file
// data: its controller fills the preview and the value fields.
#include "app/controllers/info_panel.h"
#include "app/layouts/chain/chain_layout_helpers.h"
#include "platform/view_layout.h"

class QFont;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class PreviewImageView;

class InfoPanelLayout : public platform::Layout, public ChainLayoutHelpers, public InfoPanel {
    Q_OBJECT
public:
    static constexpr double FIELD_LABEL_WIDTH = 103;
    static constexpr double FIELD_LABEL_X_OFFSET = 22;
    static constexpr double PREVIEW_AREA_MARGIN = 16;
    // Every value field leaves this much of its band's width to its title and the margins.
    static constexpr double VALUE_FIELD_DEDUCTION =
        FIELD_LABEL_WIDTH + FIELD_LABEL_X_OFFSET + PREVIEW_AREA_MARGIN;

    using platform::Layout::Layout;

    // InfoPanel
    void show_file_selected(std::size_t count) override;
    void select_preview_tab(int index) override;
    int selected_preview_tab() const override;
    void set_preview_text(const QString& text) override;
    void set_preview_image(const QImage& image) override;
    QSize preview_image_pixel_size() const override;
    void set_preview_grown_handler(std::function<void()> handler) override;
    void set_field(Field field, const QString& text) override;

    QStackedWidget* file_preview_tab_view() const;
    QPlainTextEdit* file_preview_text_view() const;
    PreviewImageView* file_preview_image_view() const;
    QLabel* field(Field field) const;
    QWidget* file_selected_view() const;
    QWidget* no_file_selected_view() const;
    QWidget* multiple_files_selected_view() const;

    // Metrics of the rows.
    double row_spacing() const override { return 19; }
    double label_x() const override { return FIELD_LABEL_X_OFFSET; }

protected:
    QWidget* make_root() override;
    void layout() override;

private:
    void file_preview_tab_view_style();
    void attribute_row(const QString& name, const QString& title, const QString& above);
    void name_row(const QString& name, const QString& title, const QString& below);
    void value_field(const QString& identifier, const QString& label_id, const QFont& font,
                     unsigned vertical_mask);
    void state_view_style();
    void big_centered_label(const QString& text);
};
