// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VardoVX1.h"

// Passes the command line to RunVardoVX1 and returns its status as the process exit code.
int main(int argc, char** argv) {
    return RunVardoVX1(argc, argv);
}
