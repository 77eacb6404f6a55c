// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's version is written once, as the build's project version
// (CMakeLists.txt), which hands it to the code as RUVOMP3_VERSION and to the
// packaging files as they are made.
#ifndef RUVOMP3_VERSION
#error "RUVOMP3_VERSION is given by the build"
#endif
