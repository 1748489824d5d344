// The program's icon: a small scatter chart of coloured squares, drawn
// from the SVG picture in the program's resources.
#ifndef PELMARK_UI_PROGRAMICON_H_
#define PELMARK_UI_PROGRAMICON_H_

#include <QIcon>
#include <QPixmap>

// The picture at size x size pixels.
QPixmap ProgramIconPixmap(int size);
// The window icon, in the common sizes.
QIcon ProgramIcon();

#endif  // PELMARK_UI_PROGRAMICON_H_
