// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The whole program: single-instance guard, splash, creation of every window, settings around the
// message loop. Returns the process exit status.
int RunVardoVX1(int argc, char** argv);
