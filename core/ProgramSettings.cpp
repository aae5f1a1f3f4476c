// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProgramSettings.h"

// Defaulted out of line; each implementation releases its own state, and QObject releases its
// children.
ProgramSettings::~ProgramSettings() = default;
