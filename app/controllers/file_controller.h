#pragma once
// The facade of the files side, used by the menu, the toolbar, the shell and the tokens.
// (First form: what the file list model and the rename side call; the files pane grows it with
// its table, drop zone and their swap.)
#include "app/core/loaded_files.h"
#include "app/core/vantler.h"
#include "app/core/vt_file_wrapper.h"
#include "app/lib/singleton.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

class Document;
class VTFilesObserver;

// It is also the loaded files the actions and tokens ask (LoadedFiles), installed at start-up.
class FileController : public Singleton<FileController>, public LoadedFiles {
public:
    // Starts the file list model with the application's selection document.
    void startup(Document& document);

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

    // True when at least one loaded record's new name differs from its name, every stale or
    // missing new name computed first.
    bool ready_to_rename();

    // On the main thread, waiting: the file list takes the place of the drop zone.
    void show_file_table();
    // On the calling thread: ends any inline editing of a name and deselects every row.
    void deselect_files();

    // What the files pane does for the two calls above, set by it when it is built.
    void set_show_file_table_handler(std::function<void()> handler);
    void set_deselect_files_handler(std::function<void()> handler);

    std::optional<QVariantMap> metadata_for_file_wrapper_at_path(const QString& path);
    std::optional<QVariantMap> set_metadata_for_file_wrapper_at_path(const QString& path,
                                                                     const QVariantMap& metadata);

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
    FileController() = default;

    std::function<void()> show_file_table_handler_;
    std::function<void()> deselect_files_handler_;
};
