#pragma once
// The facade of the files side: the one object through which the shell, the menu, the toolbar
// and status display, rename execution, the token readers and the presets sidebar reach the
// loaded files and the files pane. It owns no list, selection or view: each request goes to the
// file list model's controller, to the drop-zone/list swapper or through it to the file table's
// controller; it answers whether anything is selected or would be renamed, and enables three
// File menu items. It is also the loaded files the actions and tokens ask (LoadedFiles),
// installed at start-up. The controllers it builds never call it back: they are handed what
// they need.
#include "app/controllers/files_to_rename_counter.h"
#include "app/core/loaded_files.h"
#include "app/core/vantler.h"
#include "app/core/vt_file_repository.h"
#include "app/core/vt_file_wrapper.h"
#include "app/lib/singleton.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Document;
class FileListController;
class FileInfoPanelController;
class FileTabViewController;
class FilesPaneViews;

class FileController : public Singleton<FileController>, public LoadedFiles {
public:
    // Starts the file list model with the window's selection document, then builds the
    // controllers of the files pane on its views; a name typed into the file table goes to
    // `inline_rename`. Once, at start-up.
    void
    startup(Document& document, FilesPaneViews& views,
            std::function<void(const VTFileWrapperPtr& file, const QString& name)> inline_rename);

    // Forwarded to the file list model.
    void add_files(const QList<QUrl>& urls);
    void prompt_to_add_files();
    void remove_all_files();
    void remove_unaffected_files();
    std::vector<VTFileWrapperPtr> unaffected_files();
    std::vector<VTFileWrapperPtr> files();
    std::vector<VTFileWrapperPtr> files_to_be_renamed();
    void clear_new_names();
    void refresh_new_names();
    void register_file_observer(VTFilesObserver* observer);
    void prepare_files_for_rename(const std::vector<VTFileWrapperPtr>& files,
                                  const VantlerPtr& vantler);
    std::optional<QVariantMap> metadata_for_file_wrapper_at_path(const QString& path);
    std::optional<QVariantMap> set_metadata_for_file_wrapper_at_path(const QString& path,
                                                                     const QVariantMap& metadata);

    // True when at least one loaded record's new name differs from its name. Cheap on any
    // thread: it reads the count kept off the asking thread, which is exact when it is of the
    // list as it stands; otherwise a new count is asked for, the last one answers, and
    // the counter's counted() tells when the new one is there.
    bool ready_to_rename();
    // The count of the files the chain renames, when the one kept is of the list as it stands;
    // otherwise nothing, and a new count is asked for (the counter's counted() follows).
    std::optional<FilesToRenameCounter::Count> files_to_be_renamed_count();
    FilesToRenameCounter& rename_counter();
    // Whether the table has selected rows; false before start-up.
    bool selected();

    // On the main thread, waiting: the file list takes the place of the drop zone.
    void show_file_table();
    // The info panel beside the file list: shown when collapsed, else collapsed.
    void toggle_info_panel();

    // The file table's commands. Removing and deselecting first abandon an inline edit.
    VTIndexSet selected_indexes();
    void reveal_selected_files_in_finder();
    void open_selected_files_in_finder();
    void inline_edit_name();
    void remove_selected_files();
    void deselect_files();

    // The File menu's items by tag; every other item (untagged included) is enabled.
    bool validateMenuItem(int tag);

    // The info panel's controller; null before start-up.
    FileInfoPanelController* file_info_panel_controller() const {
        return file_info_panel_controller_.get();
    }
    // The file table's controller; null before start-up.
    FileListController* active_view_controller();

    // LoadedFiles
    quint64 loaded_file_count() override;
    std::optional<QVariantMap> metadata_for_file_at_path(const QString& path) override {
        return metadata_for_file_wrapper_at_path(path);
    }
    void set_metadata_for_file_at_path(const QString& path, const QVariantMap& metadata) override {
        set_metadata_for_file_wrapper_at_path(path, metadata);
    }

private:
    friend class Singleton<FileController>;
    FileController();
    ~FileController();

    std::unique_ptr<FileTabViewController> file_tab_view_controller_;
    std::unique_ptr<FileInfoPanelController> file_info_panel_controller_;
    FilesPaneViews* views_ = nullptr;
};
