// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work beside the window, in one place.
//
// The window's thread runs the event loop and nothing that may take long.
// Work that may take seconds (reading a list file, listing a big folder)
// runs on a thread of its own through whileWorking, which waits in a nested
// event loop meanwhile. Inside that loop:
//   - the windows repaint and timers tick (the clocks, the marquee);
//   - the pointer's moves go on (the hints follow it);
//   - the user's clicks and keys are held, and reach the windows in order
//     once the work is done, as if it had run on the window's thread; a press
//     on a control that ends the program (its exit button) is not held:
//     the work is asked to stop, and the program ends as soon as it has;
//   - drops and other changes from outside (afterWork) wait too, and are
//     applied in the order they came, after the work's own result.
// Helpers that need no answer (folder readers, the freeing of big lists) run
// through beside(): each is asked to stop when the program ends, and joined.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

class QWidget;

namespace ui {

// Ends the application's event loop with exit code 0. Work under way is
// asked to stop.
void endEventLoop();
// Whether the program is ending.
bool ending();

// Runs `change` on the window's thread: now when no work is under way, else
// once the work is over, after its result and in the order asked.
void afterWork(std::function<void()> change);

// Runs `task` on the window's thread soon; from any thread. Dropped when the
// application is gone.
void onWindowThread(std::function<void()> task);

// Runs `task` on a thread of its own beside the window. At the program's end
// its token asks it to stop, and it is joined.
void beside(std::function<void(std::stop_token)> task);

// Marks a control whose press ends the program: it is never held behind work.
void markEndsProgram(QWidget* widget);

namespace detail {
class WorkWait;
std::shared_ptr<WorkWait> startWaiting();
std::stop_token endingToken();
void markDone(const std::shared_ptr<WorkWait>& wait);
void waitFor(const std::shared_ptr<WorkWait>& wait);
// Asks every helper to stop and joins it; the application does this as it ends.
void stopAndJoinHelpers();
}  // namespace detail

// Runs `work(stop)` on a thread of its own and returns its result, or what
// it threw. See above for what the windows do meanwhile. When the program
// begins to end, `stop` is requested: the work should then end early, since
// this waits for it all the same (the work may use the caller's values).
template <class Work>
auto whileWorking(Work work) -> std::invoke_result_t<Work&, std::stop_token> {
    using Result = std::invoke_result_t<Work&, std::stop_token>;
    auto wait = detail::startWaiting();
    auto result = std::make_shared<std::optional<Result>>();
    auto error = std::make_shared<std::exception_ptr>();
    beside([work = std::move(work), wait, result, error, stop = detail::endingToken()](std::stop_token) mutable {
        struct Done {
            std::shared_ptr<detail::WorkWait> wait;
            ~Done() { detail::markDone(wait); }
        } done{wait};
        try {
            *result = work(stop);
        } catch (...) {
            *error = std::current_exception();
        }
    });
    detail::waitFor(wait);
    if (*error) std::rethrow_exception(*error);
    return std::move(**result);
}

}  // namespace ui
