// SPDX-License-Identifier: GPL-3.0-or-later
// The resources of this library are registered by the objects Qt generates for them; this file only
// gives the library a translation unit of its own.
namespace vx_resources_detail {
int anchor = 0;
}
