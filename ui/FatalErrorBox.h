// The desktop program's answer to a load that failed: the core's message in
// a modal error box, after which the program ends with exit status 1.
#ifndef PELMARK_UI_FATALERRORBOX_H_
#define PELMARK_UI_FATALERRORBOX_H_

// Shows message in a message box captioned "Error" with the error icon and
// a single OK button, through DialogSeam, and returns when it is closed.
// Without a running QApplication (no windows possible) it writes the
// message and a line feed to standard error instead.
void ShowFatalErrorBox(const char* message);

// Shows message through ShowFatalErrorBox, then ends the process with exit
// status 1.
[[noreturn]] void EndWithFatalError(const char* message);

#endif  // PELMARK_UI_FATALERRORBOX_H_
