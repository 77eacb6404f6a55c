// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small conversions between the designs' values and Qt's, for the control
// kinds' own sources.

#include <QColor>
#include <QImageReader>
#include <QKeyEvent>
#include <QPixmap>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <string>

#include "platform/ui/control.h"

namespace ui {

inline QColor qcolor(Rgb c) { return QColor(c.r, c.g, c.b); }
inline QString qtext(const std::string& text) { return QString::fromStdString(text); }

inline void setRole(QWidget* widget, QPalette::ColorRole role, Rgb colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, qcolor(colour));
    widget->setPalette(palette);
}

// Enter on either keyboard, with no modifier held.
inline bool isEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// One of the program's own pictures, read by the format its name ends in.
// Qt would otherwise offer the file to every image plugin first, which loads
// them all, and their decoders, into a program that needs none of them.
inline QPixmap picture(const QString& name) {
    QImageReader reader(name, name.section(QLatin1Char('.'), -1).toLatin1().toLower());
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

inline void startWindowMove(QWidget* widget) {
    if (QWindow* window = widget->window()->windowHandle()) window->startSystemMove();
}

}  // namespace ui
