#pragma once
// What screen readers are told about the program's own widgets: the link is a
// link that can be pressed, the file list's header box a check box that can
// be toggled.

// Installs the accessibility factory for the widgets above; later calls do nothing.
void install_accessible_controls();
