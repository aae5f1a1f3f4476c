// SPDX-License-Identifier: GPL-3.0-or-later
#include "VardoVX1.h"

#include "VardoApplication.h"

int RunVardoVX1(int argc, char** argv) {
    VardoApplication app(argc, argv);
    return 0;
}
