// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

// An icon drawn from an SVG file only when it is first painted, at the size it is painted. Qt's own
// SVG icons parse every file once when the icon is made and again when it is drawn; a window with
// many buttons, most of them in menus or hidden panels, then pays at start for icons nobody sees yet.
QIcon SvgIcon(const QString& path);
