#pragma once
// What screen readers are told about the program's own widgets: the link is a
// link that can be pressed, the file list's header box a check box that can
// be toggled (a child of the dialog holding the list, right after the list),
// a named list box is called by its name with its entry as value.
#include <QString>

class QComboBox;

// Installs the accessibility factory for the widgets above; later calls do nothing.
void install_accessible_controls();

// Gives box the accessible name, which screen readers then hear as its name
// (Qt's own list boxes give their current entry instead on Linux). Every list
// box of the program gets the interface that does so.
void name_list_box(QComboBox& box, const QString& name);
