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

namespace ui {

enum class Kind {
    Window, Label, Canvas, ShapeBox, PushButton, ListBox, Slider, HyperlinkBox, Timer, OpenDialog, SaveDialog,
    ComboBox, DriveBox, DirectoryBox, FileBox, PictureBox,
};

// The kind-specific settings of a row; each kind reads the fields it has.
struct Looks {
    std::string caption{};  // labels, buttons, links; the title of a window or dialog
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
};

struct Binding {
    std::string control;
    Event event;
    std::string operation;
};

// An operation is told which control raised the event.
using Operation = std::function<void(const std::string& control)>;
using Operations = std::map<std::string, Operation, std::less<>>;

// Binds every row of the table whose operation is supplied; rows whose
// operation is not (yet) supplied stay unbound and are returned.
std::vector<Binding> bind(const Form& form, const std::vector<Binding>& table, const Operations& operations);

}  // namespace ui
