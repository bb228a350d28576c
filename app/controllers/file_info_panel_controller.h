#pragma once
// Keeps the info panel in step with the file table's selection and with the file list: at every
// change of either it shows the panel's state for the selection and, with exactly one file
// selected, that file's names, kind, size, path and dates, and a preview of its start (a text
// file) or its thumbnail. The previews are read on a worker of their own, so a large file, a
// slow disk or a pipe behind a text name never holds up the window or an add of files; the
// panel shows them when they are ready, if the file is still the one selected.
#include "app/core/vt_file_repository.h"
#include "app/core/vt_file_wrapper.h"
#include "app/lib/notifier_and_listener.h"
#include "platform/serial_queue.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <optional>

class Document;
class InfoPanel;

class FileInfoPanelController : public QObject, public NotifierAndListener, public VTFilesObserver {
    Q_OBJECT
public:
    static constexpr int TEXT_FILE_TAB = 0;
    static constexpr int IMAGE_FILE_TAB = 1;
    // How much of a text file the preview shows: its start.
    static constexpr qint64 kTextPreviewBytes = 256 * 1024;

    // Follows `document`'s selection and `repository`'s list into `panel` (not owned); `toggle`
    // shows or hides the panel.
    FileInfoPanelController(Document& document, VTFileRepository& repository, InfoPanel* panel,
                            std::function<void()> toggle);
    ~FileInfoPanelController() override;

    void toggle_info_panel();
    // VTFilesObserver: the list changed; the panel follows as for a selection change.
    void filesDidUpdate(VTFileRepository& repository) override;

    // Whether the record gets the text preview: a text type by its name, and something at the
    // place it names (a relative link target counts from the link's folder).
    static bool shows_text_preview(const VTFileWrapper& file);
    // The start of the regular file at `path` (links followed) as UTF-8, with bytes that are not
    // UTF-8 shown as replacement characters; empty for anything that is no regular file.
    static QString text_preview(const QString& path, qint64 max_bytes = kTextPreviewBytes);
    // The text a field shows: the value, or "" (logged) when there is none.
    static QString display_file_attribute(const VTFileWrapper& file,
                                          const std::optional<QString>& value,
                                          const QString& field_name);

    // Blocks until the previews asked for so far are read (tests).
    void wait_for_previews() { previews_.wait_until_idle(); }

Q_SIGNALS:
    // On the main thread: a preview was put in the panel.
    void preview_shown();

private:
    void file_selection_changed();
    void wire_up_file_details_for_file_wrapper(const VTFileWrapperPtr& file);
    void load_preview(const VTFileWrapperPtr& file);

    Document& document_;
    VTFileRepository& repository_;
    InfoPanel* panel_;
    std::function<void()> toggle_;
    // Each fill asks for a preview; only the latest one is shown.
    std::atomic<quint64> generation_{0};
    platform::SerialQueue previews_;
};
