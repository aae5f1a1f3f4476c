// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// The change-list file published beside the version file: one element "Ver_<packed version>" per
// version under the root History_Vardo_VX1, written in windows-1251 as the site serves it.
// Sets the entry of version to text (added, or replaced when present) and writes the file whole. An
// existing file that is not a readable change list is left as it is. Returns an error text, or nothing on success.
std::optional<QString> WriteHistoryEntry(const QString& path, uint32_t version, const QString& text);
