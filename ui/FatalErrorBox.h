// The desktop program's FatalError sink: the fatal message in a modal
// error box, after which FatalError ends the process with status 1.
#ifndef PELMARK_UI_FATALERRORBOX_H_
#define PELMARK_UI_FATALERRORBOX_H_

// Shows message in a message box captioned "Error" with the error icon and
// a single OK button, through DialogSeam, and returns when it is closed.
// Without a running QApplication (no windows possible) it writes the
// message and a line feed to standard error instead.
void ShowFatalErrorBox(const char* message);

// Installs ShowFatalErrorBox as FatalError's sink.
void InstallFatalErrorBox();

#endif  // PELMARK_UI_FATALERRORBOX_H_
