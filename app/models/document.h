#pragma once
// The main window's shared selection state: the files selected in the file table and the entry
// selected in the presets sidebar. The panes that own those selections write them here; a change
// of the file selection is announced with one notification. Main thread only.
#include "app/core/vt_file_wrapper.h"
#include "app/lib/notification_names.h"
#include "app/lib/notifier_and_listener.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class Vantlerlet;

class Document : public QObject, public NotifierAndListener {
    Q_OBJECT
public:
    inline static const QString& FileSelectionChangedNotification =
        notification_names::FileSelectionChangedNotification;

    Document() = default;

    // None until the table's first selection change, and again from the moment selected rows
    // are removed until its next one; otherwise a list, possibly empty.
    const std::optional<std::vector<VTFileWrapperPtr>>& selected_files() const {
        return selected_files_;
    }
    // Stores the selection and announces it, every time, also when it did not change.
    void set_selected_files(std::optional<std::vector<VTFileWrapperPtr>> files);

    bool file_selected() const { return selected_files_.has_value(); }
    std::size_t selected_file_count() const {
        return selected_files_ ? selected_files_->size() : 0;
    }
    VTFileWrapperPtr selected_file() const {
        return selected_files_ && !selected_files_->empty() ? selected_files_->front() : nullptr;
    }

    // The preset or group selected in the sidebar, or none; writing it announces nothing.
    std::shared_ptr<Vantlerlet> selected_vantlerlet() const { return selected_vantlerlet_; }
    void set_selected_vantlerlet(std::shared_ptr<Vantlerlet> entry) {
        selected_vantlerlet_ = std::move(entry);
    }
    bool vantlerlet_selected() const { return selected_vantlerlet_ != nullptr; }
    bool group_selected() const;

private:
    std::optional<std::vector<VTFileWrapperPtr>> selected_files_;
    std::shared_ptr<Vantlerlet> selected_vantlerlet_;
};
