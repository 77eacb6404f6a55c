// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

struct Mark {
    AccessiblePart part;
    bool showing = false;  // a label's, as a reader was last told
    // A label's box, or a box's label.
    QPointer<QWidget> tied = nullptr;
};

// Kept beside the widgets rather than in them: a widget on its way out has
// already dropped its mark when Qt asks for its interface once more.
QHash<const QObject*, Mark>& marks() {
    static QHash<const QObject*, Mark> all;
    return all;
}

const Mark* markOf(const QObject* object) {
    auto it = marks().constFind(object);
    return it == marks().constEnd() ? nullptr : &*it;
}

bool isPart(const QObject* object, AccessiblePart part) {
    const Mark* mark = markOf(object);
    return mark && mark->part == part;
}

// A decoration leaves the tree when every control on it is one of ours, whose
// interfaces then name the decoration's own parent as theirs. One that held a
// widget of Qt's kinds stays, as a plain panel, since that widget's interface
// names its widget parent.
bool leftOut(const QWidget* widget) {
    if (!isPart(widget, AccessiblePart::Decoration)) return false;
    for (const QObject* child : widget->children())
        if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow() && !markOf(child)) return false;
    return true;
}

void collectShown(const QWidget* widget, QList<QWidget*>& shown) {
    for (QObject* child : widget->children()) {
        if (!child->isWidgetType()) continue;
        auto* w = static_cast<QWidget*>(child);
        if (w->isWindow()) continue;
        if (leftOut(w)) {
            collectShown(w, shown);
        } else {
            shown.append(w);
        }
    }
}

QList<QWidget*> shownChildren(const QWidget* widget) {
    QList<QWidget*> shown;
    collectShown(widget, shown);
    return shown;
}

QWidget* shownParent(const QWidget* widget) {
    QWidget* parent = widget->parentWidget();
    while (parent && !parent->isWindow() && leftOut(parent)) parent = parent->parentWidget();
    return parent;
}

// A label that has nothing to say, or no room to say it in (the level bars
// are labels of height 0), is as good as absent.
bool labelShows(const QWidget* label) {
    return !label->accessibleName().isEmpty() && label->width() > 0 && label->height() > 0;
}

QAccessible::Role roleOf(AccessiblePart part) {
    switch (part) {
    case AccessiblePart::Window: return QAccessible::Window;
    case AccessiblePart::Text: return QAccessible::StaticText;
    case AccessiblePart::Button: return QAccessible::Button;
    case AccessiblePart::Link: return QAccessible::Link;
    case AccessiblePart::Choice: return QAccessible::ComboBox;
    case AccessiblePart::Decoration: return QAccessible::Pane;
    }
    return QAccessible::Client;
}

class PartInterface : public QAccessibleWidget {
public:
    PartInterface(QWidget* widget, AccessiblePart part) : QAccessibleWidget(widget, roleOf(part)), part_(part) {}

    QAccessible::Role role() const override {
        // The modal windows wear a dialog's frame.
        if (part_ == AccessiblePart::Window && widget()->windowType() == Qt::Dialog) return QAccessible::Dialog;
        return QAccessibleWidget::role();
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (part_ == AccessiblePart::Text && !labelShows(widget())) state.invisible = true;
        if (part_ == AccessiblePart::Decoration && leftOut(widget())) state.invisible = true;
        if (auto* button = qobject_cast<QAbstractButton*>(widget()); button && button->isDown()) state.pressed = true;
        return state;
    }

    QString text(QAccessible::Text t) const override {
        // A choice is named by its label; the text chosen is its value, and
        // its description unless it has one of its own.
        const bool chosen = t == QAccessible::Value ||
                            (t == QAccessible::Description && widget()->accessibleDescription().isEmpty());
        if (auto* box = choice(); box && chosen) return box->currentText();
        return QAccessibleWidget::text(t);
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match = QAccessible::AllRelations) const override {
        auto related = QAccessibleWidget::relations(match);
        const Mark* mark = markOf(widget());
        if (!mark || !mark->tied) return related;
        // The relation says what the other one is to this one.
        const QAccessible::Relation tie = part_ == AccessiblePart::Text ? QAccessible::Labelled : QAccessible::Label;
        if (match & tie) related.append({QAccessible::queryAccessibleInterface(mark->tied), tie});
        return related;
    }

    QAccessibleInterface* parent() const override {
        if (widget()->isWindow()) return QAccessibleWidget::parent();
        return QAccessible::queryAccessibleInterface(shownParent(widget()));
    }
    // A choice holds the list it drops down; the list names the choice as
    // its parent.
    int childCount() const override {
        if (choice()) return 1;
        return static_cast<int>(shownChildren(widget()).size());
    }
    QAccessibleInterface* child(int index) const override {
        if (auto* box = choice()) return index == 0 ? QAccessible::queryAccessibleInterface(box->view()) : nullptr;
        const QList<QWidget*> shown = shownChildren(widget());
        if (index < 0 || index >= shown.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(shown.at(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || !child->object() || !child->object()->isWidgetType()) return -1;
        if (auto* box = choice()) return child->object() == box->view() ? 0 : -1;
        return static_cast<int>(shownChildren(widget()).indexOf(static_cast<QWidget*>(child->object())));
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (choice()) return nullptr;
        return QAccessibleWidget::childAt(x, y);
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (choice()) names = QStringList{showMenuAction(), pressAction()} + names;
        if (pressable()) names.prepend(pressAction());
        return names;
    }
    // A press is the Enter key on the widget, which runs what a click runs;
    // on a choice it drops the list down or takes it back.
    void doAction(const QString& name) override {
        if (auto* box = choice(); box && (name == pressAction() || name == showMenuAction())) {
            if (box->view()->isVisible())
                box->hidePopup();
            else
                box->showPopup();
            return;
        }
        if (name != pressAction() || !pressable()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(widget(), &press);
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == pressAction() && pressable()) return {QStringLiteral("Return")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

private:
    QComboBox* choice() const { return part_ == AccessiblePart::Choice ? qobject_cast<QComboBox*>(widget()) : nullptr; }

    bool pressable() const {
        return (part_ == AccessiblePart::Button || part_ == AccessiblePart::Link) && widget()->isEnabled();
    }

    AccessiblePart part_;
};

QAccessibleInterface* interfaceFor(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    const Mark* mark = markOf(object);
    return mark ? new PartInterface(static_cast<QWidget*>(object), mark->part) : nullptr;
}

}  // namespace

void markAccessible(QWidget* widget, AccessiblePart part) {
    // Installed after the application's own factory for Qt's widgets, so
    // ours is asked first: a label's frame would otherwise be read as a
    // window's frame, and a button would name a decoration as its parent.
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    (void)installed;
    marks().insert(widget, Mark{part, part == AccessiblePart::Text && labelShows(widget)});
    QObject::connect(widget, &QObject::destroyed, [widget] { marks().remove(widget); });
}

void tieLabel(QWidget* label, QWidget* box) {
    for (auto [one, other] : {std::pair{label, box}, std::pair{box, label}}) {
        auto it = marks().find(one);
        if (it != marks().end()) it->tied = other;
    }
}

void noteAccessibleShowing(QWidget* label) {
    auto it = marks().find(label);
    if (it == marks().end()) return;
    const bool showing = labelShows(label);
    if (showing == it->showing) return;
    it->showing = showing;
    // Asking for the interface makes one; nobody listens while no reader
    // is there.
    if (!QAccessible::isActive()) return;
    QAccessible::State changed;
    changed.invisible = true;
    QAccessibleStateChangeEvent event(label, changed);
    QAccessible::updateAccessibility(&event);
}

}  // namespace ui
