// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The control kinds of the window designs. Each gives exactly the behaviour the
// designs rely on, once, for every window that uses it; each kind or small
// family of kinds has a file of its own.

#include "platform/ui/hyperlink_box.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/panels.h"
#include "platform/ui/push_button.h"
#include "platform/ui/slider.h"
#include "platform/ui/timer.h"
#include "platform/ui/window.h"
