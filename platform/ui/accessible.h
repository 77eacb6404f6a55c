// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a screen reader learns of the control kinds' widgets. Each kind marks
// its widget with the part it plays; the interfaces made from the marks give
// labels and links their roles and their texts, and leave the panels that
// only decorate the skin out of the tree, their controls taking their place.

class QWidget;

namespace ui {

enum class AccessiblePart {
    // A window of a design.
    Window,
    // A label, read by its text; it shows only while it has text and an area.
    Text,
    // A push button, read by its name and pressed as a click presses it.
    Button,
    // A link, read by its text and followed as a click follows it.
    Link,
    // A box to choose one of a few texts from (the drive and type boxes),
    // read by its name, the chosen text as its value.
    Choice,
    // A canvas, a shape, a picture or the hidden track bar: not in the tree.
    Decoration,
};

// Must be called before the widget is first shown; the mark lasts as long as
// the widget.
void markAccessible(QWidget* widget, AccessiblePart part);

// A label calls this when its text or its size changed: a reader is told when
// it starts or stops showing.
void noteAccessibleShowing(QWidget* label);

// Ties a label to the box it names. The label tells a reader which box it
// labels; a box of ours (a choice) tells which label labels it. Qt's own
// tree and list views report no relations of their own, so those are found
// through their labels.
void tieLabel(QWidget* label, QWidget* box);

}  // namespace ui
