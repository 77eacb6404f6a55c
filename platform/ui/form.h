// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Builds a window from its design: one table of rows, one row per control, and
// binds the design's events to the operations that the program supplies.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/kinds.h"
#include "platform/ui/popup_menu.h"

namespace ui {

enum class Kind {
    Window,
    Label,
    Canvas,
    ShapeBox,
    PushButton,
    ListBox,
    Slider,
    HyperlinkBox,
    Timer,
    OpenDialog,
    SaveDialog,
    ComboBox,
    DriveBox,
    DirectoryBox,
    FileBox,
    PictureBox,
};

// The kind-specific settings of a row; each kind reads the fields it has.
struct Looks {
    std::string caption{};             // labels, buttons, links; the title of a window or dialog
    std::vector<std::string> items{};  // combo boxes
    std::optional<Rgb> text{};
    std::optional<Rgb> back{};
    std::optional<Font> font{};
    Align align = Align::Left;
    bool wordWrap = false;
    bool border = false;  // labels: a thin line; windows: a dialog's frame and title bar
    Edge edge = Edge::None;
    std::string picture{};  // a resource path
    Shape shape = Shape::Rectangle;
    Rgb second{};  // a shape's outline; a link's colour under the pointer
    int minimum = 0, maximum = 0, position = 0;
    int interval = 0;
    std::string filter{};   // dialogs: "description|pattern"; file boxes: the wildcard
    std::string address{};  // links
    bool dragsWindow = false;
};

struct Row {
    Kind kind;
    std::string name;
    std::string parent;  // empty for the window itself
    int left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    Looks looks = {};
};

class Form {
public:
    // owner: the window that a modal window belongs to, or null.
    explicit Form(const std::vector<Row>& rows, QWidget* owner = nullptr);
    ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    Element* find(std::string_view name) const;
    // The window's name in its design: the first row's.
    const std::string& name() const { return name_; }

    template <class T>
    T& get(std::string_view name) const {
        if (auto* element = dynamic_cast<T*>(find(name))) return *element;
        missing(name);
    }

private:
    [[noreturn]] static void missing(std::string_view name);
    Element& create(const Row& row, QWidget* owner);

    std::vector<std::unique_ptr<Element>> elements_;
    std::map<std::string, Element*, std::less<>> byName_;
    std::string name_;
};

// A row of a window's event table: a control of the design by its name, one
// of its events, and the operation of the window that the event runs. Op is
// the window's enumeration of its operations, with a nameOf(Op) beside it.
template <class Op>
struct Binding {
    std::string control;
    Event event;
    Op operation;
};

// A row of a popup menu: its caption ("-" for a separator) and the operation
// it runs; a separator runs none.
template <class Op>
struct MenuRow {
    std::string caption;
    std::optional<Op> operation = std::nullopt;
};

// An operation is told which control raised the event.
using Operation = std::function<void(const std::string& control)>;

// Binds one row; returns what is wrong with it (a control the design does not
// have, an event that control does not have, an operation given no code), or
// nothing when it was bound.
std::string bindRow(const Form& form, const std::string& control, Event event, std::string_view operation,
                    Operation code);
// Adds one row to a menu; returns what is wrong with it, as bindRow does.
std::string addMenuRow(PopupMenu& menu, const std::string& caption, std::string_view operation, Operation code);
// A row that could not be bound is a fault of the program, not of its user: it
// stops at start-up with the rows in the message rather than leave a control
// dead.
void stopOnWiringFaults(const std::vector<std::string>& faults);

// Binds every row of `table` to operationFor(its operation); returns a message
// for each row that could not be bound.
template <class Op, class OperationFor>
std::vector<std::string> tryBind(const Form& form, const std::vector<Binding<Op>>& table, OperationFor operationFor) {
    std::vector<std::string> faults;
    for (const Binding<Op>& row : table) {
        std::string fault = bindRow(form, row.control, row.event, nameOf(row.operation), operationFor(row.operation));
        if (!fault.empty()) faults.push_back(std::move(fault));
    }
    return faults;
}

template <class Op, class OperationFor>
void bind(const Form& form, const std::vector<Binding<Op>>& table, OperationFor operationFor) {
    stopOnWiringFaults(tryBind(form, table, operationFor));
}

// Fills `menu` with the rows, each item running operationFor(its operation);
// returns a message for each row that names an operation without code.
template <class Op, class OperationFor>
std::vector<std::string> tryFillMenu(PopupMenu& menu, const std::vector<MenuRow<Op>>& rows, OperationFor operationFor) {
    std::vector<std::string> faults;
    for (const MenuRow<Op>& row : rows) {
        std::string fault = row.operation
                                ? addMenuRow(menu, row.caption, nameOf(*row.operation), operationFor(*row.operation))
                                : addMenuRow(menu, row.caption, {}, {});
        if (!fault.empty()) faults.push_back(std::move(fault));
    }
    return faults;
}

template <class Op, class OperationFor>
void fillMenu(PopupMenu& menu, const std::vector<MenuRow<Op>>& rows, OperationFor operationFor) {
    stopOnWiringFaults(tryFillMenu(menu, rows, operationFor));
}

}  // namespace ui
