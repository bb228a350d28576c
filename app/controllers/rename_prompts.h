#pragma once
// The batch's questions to the user and its reports, as the interface side puts them on the
// main window, and the worker's side of a question: it waits for the answer while the main
// thread goes on.
#include "app/core/vt_file_vantler.h"
#include "app/lib/thread_helpers.h"
#include "platform/main_thread.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QWidget;

// The batch's questions and its error sheet, which the interface side puts on the main window.
// Every call comes on the main thread and returns at once: a question is opened window-modal
// and answered later, through `answered`, on the main thread, once (a prompt closed by the
// program quitting answers as its cancelling button).
class RenamePrompts {
public:
    struct Answer {
        VTCollisionChoice choice = VTCollisionChoice::VTFileVantlerFileCancel;
        // "Apply to all" was ticked: the choice holds for the rest of the batch.
        bool apply_to_all = false;
    };
    template <class T> using Reply = std::function<void(T)>;
    virtual ~RenamePrompts() = default;
    // An item is about to be renamed onto the existing `path`; `count` records are in the batch.
    // `batch_file`: what is at `path` is another file of this batch, renamed there by it (two
    // files of the batch meet one name), so replacing it overwrites one of the batch's own files.
    virtual void prompt_for_overwrite(QWidget* window, qint64 count, const QString& path,
                                      bool batch_file, Reply<Answer> answered) = 0;
    // A folder is about to be renamed onto the existing folder `path`.
    virtual void prompt_for_merge(QWidget* window, qint64 count, const QString& path,
                                  Reply<Answer> answered) = 0;
    // Operations of a batch (or of its undo) failed: each with its item, the name it was to
    // take and the reason, when known.
    virtual void show_rename_errors(QWidget* window, const std::vector<JobFailure>& failures) = 0;
    // `lines` lines of a batch could not be written to the rename log at `log_path`, for
    // `reason` (the system's words); the batch itself went on.
    virtual void show_log_incomplete(QWidget* window, const QString& log_path, quint64 lines,
                                     const QString& reason) = 0;
    // No journal could be written in the state folder `folder` (for `reason`) for a batch that
    // moves items through temporary names: answers whether to rename all the same. Asked before
    // the first rename.
    virtual void prompt_for_no_journal(QWidget* window, const QString& folder,
                                       const QString& reason, Reply<bool> answered) = 0;
    // The same for a batch without temporary names, which goes on: only told.
    virtual void show_no_journal(QWidget* window, const QString& folder, const QString& reason) = 0;
};

// Asks `question` on the main thread from a worker and waits for its answer; the main thread
// only opens the question and goes on. Empty when nobody answered: the program quit before the
// question was opened, or it was asked on the main thread itself, where nothing may wait and
// only an answer given at once counts.
template <class T>
std::optional<T> ask_on_main_thread(std::function<void(RenamePrompts::Reply<T>)> question) {
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        bool opened = false;
        bool abandoned = false;
        std::optional<T> answer;
    };
    auto state = std::make_shared<State>();
    auto reply = [state](T answer) {
        std::lock_guard lock(state->mutex);
        if (!state->answer)
            state->answer.emplace(std::move(answer));
        state->cv.notify_all();
    };
    if (platform::is_main_thread()) {
        question(reply);
        std::lock_guard lock(state->mutex);
        return state->answer;
    }
    const bool posted =
        ThreadHelpers::post_to_main_thread(nullptr, ThreadHelpers::OnMainThread::later,
                                           [state, question = std::move(question), reply] {
                                               {
                                                   std::lock_guard lock(state->mutex);
                                                   if (state->abandoned)
                                                       return;
                                                   state->opened = true;
                                               }
                                               question(reply);
                                           });
    if (!posted)
        return std::nullopt;
    std::unique_lock lock(state->mutex);
    while (!state->answer) {
        if (state->cv.wait_for(lock, std::chrono::milliseconds(50),
                               [&] { return state->answer.has_value(); }))
            break;
        // An open question is closed by quitting, which answers it; one that never opened is
        // given up.
        if (platform::shutdown_requested() && !state->opened) {
            state->abandoned = true;
            return std::nullopt;
        }
    }
    return state->answer;
}
