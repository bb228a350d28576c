/*
 * Shows problems with preset files as warning sheets. Each override first runs the base class's
 * version, then fills the placeholders of its message and passes a headline and a detail text to
 * show(), which posts the building of the sheet to the main thread. No answer comes back: OK only
 * closes the sheet.
 */
#include "app/views/shell_presets_alerts.h"

#include "app/layouts/window_layout.h"
#include "app/lib/thread_helpers.h"
#include "platform/localized_string.h"
#include "platform/path_names.h"

#include <QMessageBox>

using platform::format_with_objects;
using platform::localized;

// The lambda holds its own copies of both strings, because it may run after the caller's have
// gone.
void ShellPresetsAlerts::show(const QString& message, const QString& informative) {
    ThreadHelpers::post_to_main_thread(
        nullptr, ThreadHelpers::OnMainThread::later, [message, informative] {
            // The parent window is looked up when the sheet is built, not when the problem is
            // reported.
            auto* alert = new QMessageBox(WindowLayout::instance().window());
            alert->setObjectName(QStringLiteral("presets_file_alert"));
            alert->setIcon(QMessageBox::Warning);
            alert->setText(message);
            // The paths it names break at their spaces, never at a "/".
            alert->setInformativeText(platform::path_for_wrapped_text(informative));
            alert->addButton(localized("OK"), QMessageBox::AcceptRole);
            alert->setWindowModality(Qt::WindowModal);
            // Nothing keeps a pointer to the box, so it must delete itself when it closes.
            alert->setAttribute(Qt::WA_DeleteOnClose);
            // open() returns at once, where exec() would wait in a nested event loop.
            alert->open();
        });
}

void ShellPresetsAlerts::presets_file_set_aside(const QString& file_path,
                                                const QString& copy_path) {
    PresetsAlerts::presets_file_set_aside(file_path, copy_path);
    // The values go in the order of the placeholders: the original first, then the copy.
    show(
        localized("The Vantlerlets file could not be read completely."),
        format_with_objects(localized("A copy of “%@” was kept as “%@”."), {file_path, copy_path}));
}

void ShellPresetsAlerts::presets_file_kept_unchanged(const QString& file_path,
                                                     const QString& reason) {
    PresetsAlerts::presets_file_kept_unchanged(file_path, reason);
    show(localized("The Vantlerlets file could not be read."),
         format_with_objects(
             localized("“%@” is left as it is and changes to Vantlerlets are not saved until "
                       "the next start (%@)."),
             {file_path, reason}));
}

void ShellPresetsAlerts::import_refused(const QString& path, const QString& reason) {
    PresetsAlerts::import_refused(path, reason);
    show(localized("The Vantlerlets could not be imported."),
         format_with_objects(localized("“%@” was not read: %@."), {path, reason}));
}

void ShellPresetsAlerts::import_incomplete(const QString& path, int failed, int total) {
    PresetsAlerts::import_incomplete(path, failed, total);
    // With 2 failures among 5 the text begins “2 of the 5 Vantlerlets in”, so failed comes before
    // total.
    show(localized("Not all of the Vantlerlets could be imported."),
         format_with_objects(localized("%@ of the %@ Vantlerlets in “%@” could not be read; the "
                                       "others were imported."),
                             {QString::number(failed), QString::number(total), path}));
}

void ShellPresetsAlerts::export_failed(const QString& path, const QString& reason) {
    PresetsAlerts::export_failed(path, reason);
    show(localized("The Vantlerlets could not be exported."),
         format_with_objects(localized("Writing “%@” failed: %@"), {path, reason}));
}
