// MainShortcuts: the keyboard shortcuts of the main window's commands:
// Ctrl+O Load, Ctrl+P Print, Ctrl+, Options and Ctrl+Q Quit. Each is an
// action of the window ("LoadAction", "PrintAction", "OptionsAction",
// "QuitAction"), which the menus show too; each command's button names
// its shortcut in its tooltip.
#ifndef PELMARK_UI_MAINSHORTCUTS_H_
#define PELMARK_UI_MAINSHORTCUTS_H_

class TMainScreen;

// Adds the actions to main, their shortcuts active while it is the active
// window.
void AddMainShortcuts(TMainScreen* main);

#endif  // PELMARK_UI_MAINSHORTCUTS_H_
