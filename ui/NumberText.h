// The two ways the windows read a number from a text box.
#ifndef PELMARK_UI_NUMBERTEXT_H_
#define PELMARK_UI_NUMBERTEXT_H_

#include <QString>

// Lenient reading, for the minimum genotype box: leading blanks, an
// optional sign, then decimal digits up to the first other character
// ("12abc" is 12); 0 when there are no digits. Values beyond the 32-bit
// range are held at its ends.
int LenientInteger(const QString& text);

// Strict reading, for the skip counts of the Load dialog: the whole text
// (blanks allowed around it) must be an optionally signed decimal integer
// within the 32-bit range; any other text is 0.
int IntegerOrZero(const QString& text);

#endif  // PELMARK_UI_NUMBERTEXT_H_
