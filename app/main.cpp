// SPDX-License-Identifier: GPL-3.0-or-later
#include "VardoVX1.h"

int main(int argc, char** argv) {
    return RunVardoVX1(argc, argv);
}
