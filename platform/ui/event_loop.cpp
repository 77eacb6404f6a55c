// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/event_loop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace ui {

namespace detail {
class WorkWait {
public:
    std::atomic<bool> done = false;
    QEventLoop* loop = nullptr;  // touched on the window's thread only
};
}  // namespace detail

namespace {

constexpr const char* kEndsProgram = "ruvomp3EndsProgram";

bool isHeldInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu: return true;
    default: return false;
    }
}

// What makes an event again, as it said when it came. A pointer event's
// points are shared with the device's, which Qt updates with each new event,
// so a pointer event is remembered by its values and made anew only as it is
// given back, one at a time.
std::function<std::unique_ptr<QEvent>()> remake(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto* m = static_cast<const QMouseEvent*>(event);
        return [type = m->type(), position = m->position(), scene = m->scenePosition(), global = m->globalPosition(),
                button = m->button(), buttons = m->buttons(), modifiers = m->modifiers(),
                device = QPointer<const QPointingDevice>(m->pointingDevice()), time = m->timestamp()] {
            auto copy =
                std::make_unique<QMouseEvent>(type, position, scene, global, button, buttons, modifiers,
                                              device ? device.data() : QPointingDevice::primaryPointingDevice());
            copy->setTimestamp(time);
            return std::unique_ptr<QEvent>(std::move(copy));
        };
    }
    case QEvent::Wheel: {
        const auto* w = static_cast<const QWheelEvent*>(event);
        return [position = w->position(), global = w->globalPosition(), pixels = w->pixelDelta(),
                angle = w->angleDelta(), buttons = w->buttons(), modifiers = w->modifiers(), phase = w->phase(),
                inverted = w->inverted(), source = w->source(),
                device = QPointer<const QPointingDevice>(w->pointingDevice()), time = w->timestamp()] {
            auto copy = std::make_unique<QWheelEvent>(
                position, global, pixels, angle, buttons, modifiers, phase, inverted, source,
                device ? device.data() : QPointingDevice::primaryPointingDevice());
            copy->setTimestamp(time);
            return std::unique_ptr<QEvent>(std::move(copy));
        };
    }
    default: {
        std::shared_ptr<QEvent> copy(event->clone());
        return [copy] { return std::unique_ptr<QEvent>(copy->clone()); };
    }
    }
}

bool endsProgram(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (widget->property(kEndsProgram).toBool()) return true;
    return false;
}

// What waits for the work to end, in order: input the user gave, changes
// from outside.
using Deferred = std::function<void()>;

// Holds the user's input to the windows while work is under way, all but a
// press that ends the program. Input is taken where it reaches a window, so
// that given back it finds its control as it would have.
class InputHolder : public QObject {
public:
    std::deque<Deferred>* queue = nullptr;

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (!target->isWindowType() || !isHeldInput(event->type())) return false;
        if (letThrough(event)) return false;
        queue->push_back([target = QPointer<QObject>(target), again = remake(event)] {
            if (!target) return;
            const std::unique_ptr<QEvent> copy = again();
            QCoreApplication::sendEvent(target, copy.get());
        });
        return true;
    }

private:
    bool letThrough(QEvent* event) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            pressPassed_ = endsProgram(QApplication::widgetAt(mouse->globalPosition().toPoint()));
            return pressPassed_;
        }
        case QEvent::MouseButtonRelease: {
            const bool passed = pressPassed_;
            pressPassed_ = false;
            return passed;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return endsProgram(QApplication::focusWidget());
        case QEvent::MouseMove:
            // The pointer passing over the controls changes nothing but the
            // hints, which must follow it: a hint left standing where the
            // pointer was would lie over the control pressed next.
            return pressPassed_ || static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton;
        default: return pressPassed_;
        }
    }

    bool pressPassed_ = false;
};

struct Helper {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> finished;
};

struct Home {
    std::mutex mutex;  // guards helpers
    std::list<Helper> helpers;
    std::stop_source ending;
    // The window's thread only:
    int depth = 0;
    std::deque<Deferred> deferred;
    InputHolder holder;

    ~Home() { stopAndJoin(); }

    void stopAndJoin() {
        std::list<Helper> all;
        {
            std::lock_guard lock(mutex);
            all.swap(helpers);
        }
        for (Helper& helper : all) helper.thread.request_stop();
        all.clear();  // joins
    }
};

Home& home() {
    static Home instance;
    return instance;
}

void post(std::function<void()> task) {
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, std::move(task), Qt::QueuedConnection);
}

// Gives back, in order, what waited for the work: behind every event already
// queued, so the work's own result is in place first.
void releaseDeferred() {
    std::deque<Deferred> deferred;
    deferred.swap(home().deferred);
    for (Deferred& item : deferred) post(std::move(item));
}

}  // namespace

void endEventLoop() {
    home().ending.request_stop();
    QCoreApplication::exit(0);
}

bool ending() { return home().ending.stop_requested(); }

void afterWork(std::function<void()> change) {
    if (home().depth > 0) {
        home().deferred.emplace_back(std::move(change));
    } else {
        change();
    }
}

void onWindowThread(std::function<void()> task) { post(std::move(task)); }

void beside(std::function<void(std::stop_token)> task) {
    Home& h = home();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(h.mutex);
    // Helpers that are done are joined as new ones come, which costs nothing.
    h.helpers.remove_if([](const Helper& helper) { return helper.finished->load(); });
    h.helpers.push_back({std::jthread([task = std::move(task), finished](std::stop_token stop) {
                             task(stop);
                             *finished = true;
                         }),
                         finished});
}

void markEndsProgram(QWidget* widget) { widget->setProperty(kEndsProgram, true); }

namespace detail {

std::shared_ptr<WorkWait> startWaiting() { return std::make_shared<WorkWait>(); }

std::stop_token endingToken() { return home().ending.get_token(); }

void markDone(const std::shared_ptr<WorkWait>& wait) {
    wait->done = true;
    wait->done.notify_all();
    post([wait] {
        if (wait->loop) wait->loop->quit();
    });
}

void waitFor(const std::shared_ptr<WorkWait>& wait) {
    Home& h = home();
    if (wait->done) return;
    if (h.depth++ == 0 && QCoreApplication::instance()) {
        h.holder.queue = &h.deferred;
        QCoreApplication::instance()->installEventFilter(&h.holder);
    }
    QEventLoop loop;
    wait->loop = &loop;
    while (!wait->done) {
        // Once the program ends no event loop runs again: the work, told to
        // stop, is waited for plainly.
        if (ending()) {
            wait->done.wait(false);
            break;
        }
        loop.exec();
    }
    wait->loop = nullptr;
    if (--h.depth == 0) {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(&h.holder);
        if (!ending())
            releaseDeferred();
        else
            h.deferred.clear();
    }
}

void stopAndJoinHelpers() { home().stopAndJoin(); }

}  // namespace detail

}  // namespace ui
