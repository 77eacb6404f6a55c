// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/form.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ui/file_boxes.h"
#include "platform/ui/fonts.h"

namespace ui {

// Builds a window's elements from the rows of a design and then ties operations to them. Rows are
// made in order and a child looks up its parent by name, so a parent's row must come before those
// of its children; the first row also names the form. The form owns the elements, while the name
// table holds plain pointers for find. Once the form stands, bindRow and addMenuRow attach code,
// returning an empty string or the text of a fault, and stopOnWiringFaults ends the program if its
// list holds one.
Form::Form(const std::vector<Row>& rows, QWidget* owner) {
    if (!rows.empty()) name_ = rows.front().name;
    for (const Row& row : rows) {
        Element& element = create(row, owner);
        byName_.emplace(row.name, &element);
    }
}

// Children go before their parents, so no widget is deleted twice.
Form::~Form() {
    while (!elements_.empty()) elements_.pop_back();
}

// An unknown name gives null, which callers must check, as bindRow does.
Element* Form::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

void Form::missing(std::string_view name) {
    // A string_view need not end in a zero byte, so the length is passed along, as the int that
    // %.*s expects.
    std::fprintf(stderr, "window design has no control %.*s of that kind\n", static_cast<int>(name.size()),
                 name.data());
    std::abort();
}

Element& Form::create(const Row& row, QWidget* owner) {
    const Looks& l = row.looks;
    QWidget* parent = owner;
    // The parent must be a control, since its widget is needed to hold the new one. A row that
    // names no parent goes straight into the owner.
    if (!row.parent.empty()) parent = get<Control>(row.parent).widget();

    std::unique_ptr<Element> element;
    // Shared by the kinds that are controls inside a window. Windows, timers and file dialogs do
    // without it.
    auto place = [&](Control& c) {
        c.setGeometry(row.left, row.top, row.width, row.height);
        c.setVisible(row.visible);
    };
    switch (row.kind) {
    case Kind::Window: {
        auto w = std::make_unique<Window>(row.name, owner);
        w->setSize(row.width, row.height);
        w->widget()->move(row.left, row.top);
        w->setTitle(l.caption);
        w->setBackground(l.back.value_or(Rgb{}), l.picture);
        if (l.border) w->setFramed();
        element = std::move(w);
        break;
    }
    case Kind::Label: {
        auto c = std::make_unique<Label>(row.name, parent);
        place(*c);
        // Both colours go over as optional, so the label can tell a missing colour from a given
        // one; several other kinds get a fixed default instead.
        c->setColors(l.text, l.back);
        if (l.font) c->setFont(*l.font);
        c->setAlignment(l.align);
        c->setWordWrap(l.wordWrap);
        c->setBorder(l.border);
        c->setCaption(l.caption);
        element = std::move(c);
        break;
    }
    case Kind::Canvas: {
        auto c = std::make_unique<Canvas>(row.name, parent);
        place(*c);
        if (l.back) c->setBackground(*l.back);
        c->setEdge(l.edge);
        if (!l.picture.empty()) c->setPicture(l.picture);
        c->setDragsWindow(l.dragsWindow);
        element = std::move(c);
        break;
    }
    case Kind::ShapeBox: {
        auto c = std::make_unique<ShapeBox>(row.name, parent);
        place(*c);
        c->setShape(l.shape, l.back.value_or(Rgb{255, 255, 255}), l.second);
        element = std::move(c);
        break;
    }
    case Kind::PushButton: {
        auto c = std::make_unique<PushButton>(row.name, parent);
        place(*c);
        if (l.font) c->widget()->setFont(fontFor(*l.font));
        c->setCaption(l.caption);
        element = std::move(c);
        break;
    }
    case Kind::ListBox: {
        auto c = std::make_unique<ListBox>(row.name, parent);
        place(*c);
        c->setColors(l.text.value_or(Rgb{}), l.back.value_or(Rgb{255, 255, 255}));
        if (l.font) c->setFont(*l.font);
        element = std::move(c);
        break;
    }
    case Kind::Slider: {
        auto c = std::make_unique<Slider>(row.name, parent);
        place(*c);
        // The range goes in before the position, so that the position is set against this row's
        // own limits.
        c->setRange(l.minimum, l.maximum);
        c->setPosition(l.position);
        element = std::move(c);
        break;
    }
    case Kind::HyperlinkBox: {
        auto c = std::make_unique<HyperlinkBox>(row.name, parent);
        place(*c);
        const Rgb text = l.text.value_or(Rgb{});
        c->setColors(text, l.back.value_or(Rgb{255, 255, 255}), l.second);
        if (l.font) c->setFont(*l.font);
        c->setCaption(l.caption);
        c->setAddress(l.address);
        element = std::move(c);
        break;
    }
    case Kind::Timer: {
        auto t = std::make_unique<Timer>(row.name, parent);
        t->setInterval(l.interval);
        element = std::move(t);
        break;
    }
    case Kind::PictureBox: {
        auto c = std::make_unique<PictureBox>(row.name, parent);
        place(*c);
        c->setPicture(l.picture);
        element = std::move(c);
        break;
    }
    case Kind::ComboBox: {
        auto c = std::make_unique<ComboBox>(row.name, parent);
        place(*c);
        c->setItems(l.items);
        element = std::move(c);
        break;
    }
    case Kind::DriveBox: {
        auto c = std::make_unique<DriveBox>(row.name, parent);
        place(*c);
        element = std::move(c);
        break;
    }
    case Kind::DirectoryBox: {
        auto c = std::make_unique<DirectoryBox>(row.name, parent);
        // The tree is still empty here: its model has no root until setDirectory is called.
        place(*c);
        element = std::move(c);
        break;
    }
    case Kind::FileBox: {
        auto c = std::make_unique<FileBox>(row.name, parent);
        place(*c);
        // Starts no read yet. With no directory set, the box just stores the pattern and counts as
        // complete; the first setDirectory reads the folder.
        c->setPattern(l.filter);
        element = std::move(c);
        break;
    }
    case Kind::OpenDialog:
    case Kind::SaveDialog:
        // No widget or parent is involved: the row is kept as a description with its mode, caption
        // and filter.
        element = std::make_unique<FileDialogSpec>(
            row.name, row.kind == Kind::OpenDialog ? FileDialogSpec::Mode::Open : FileDialogSpec::Mode::Save, l.caption,
            l.filter);
        break;
    }
    elements_.push_back(std::move(element));
    // The element is held by pointer, so this reference and the one in the name table stay good as
    // more elements are added.
    return *elements_.back();
}

std::string bindRow(const Form& form, const std::string& control, Event event, std::string_view operation,
                    Operation code) {
    // Made up front because each fault below begins with it, in a form such as "main: {play,
    // EVENT, start}", where EVENT is the event's name.
    const std::string row =
        form.name() + ": {" + control + ", " + eventName(event) + ", " + std::string(operation) + "}";
    Element* element = form.find(control);
    if (!element) return row + ": the design has no control " + control;
    // Caught at wiring time, so that an empty operation does not wait for the first event to show
    // itself.
    if (!code) return row + ": the operation has no code";
    // The name is copied into the hook, which outlives this call, and is passed on so that one
    // operation can serve several controls and tell them apart.
    if (!element->setHook(event, [code = std::move(code), control] { code(control); }))
        return row + ": " + control + " has no event " + eventName(event);
    return {};
}

std::string addMenuRow(PopupMenu& menu, const std::string& caption, std::string_view operation, Operation code) {
    // Has to come before the checks below, which would refuse a row without an operation. So "-"
    // alone adds a separator, "-" with an operation is a fault, and so is "Quit" without one.
    if (caption == "-" && operation.empty()) {
        menu.add(caption, {});
        return {};
    }
    const std::string row = menu.caption() + ": {" + caption + ", " + std::string(operation) + "}";
    if (caption == "-") return row + ": a separator runs nothing";
    if (operation.empty()) return row + ": the item runs no operation";
    if (!code) return row + ": the operation has no code";
    // Operations take the name of the control that fired; a menu item has none, so it passes an
    // empty one.
    menu.add(caption, [code = std::move(code)] { code(""); });
    return {};
}

// The list must hold real faults only: the empty string that bindRow returns for success would
// count as one here.
void stopOnWiringFaults(const std::vector<std::string>& faults) {
    if (faults.empty()) return;
    // All faults are printed before the program stops, so one run shows the whole list.
    for (const std::string& fault : faults) std::fprintf(stderr, "ruvomp3: wiring fault: %s\n", fault.c_str());
    std::abort();
}

}  // namespace ui
