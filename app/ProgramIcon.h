#pragma once
// The program's icon, shown for every window in the task switcher and the window list.

#include <QIcon>

#include "runtime/FileLocations.h"

// An installed copy takes the icon theme's icon named after its desktop entry. The SVG it
// installs beside the theme's other icons, or that a copy which is not installed keeps with
// its data files, stands in when the theme has none.
QIcon ProgramIcon(const FileLocations& locations);
