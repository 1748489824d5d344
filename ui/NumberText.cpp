#include "ui/NumberText.h"

#include <climits>
#include <cstdint>

namespace {

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Reads an optionally signed run of digits at text[*i], advancing *i past
// it. Sets *digits to the number of digits read; the value is held within
// [INT_MIN, INT_MAX].
int ReadSignedDigits(const QString& text, int* i, int* digits) {
  bool negative = false;
  if (*i < text.size() && (text[*i] == QLatin1Char('+') || text[*i] == QLatin1Char('-'))) {
    negative = text[*i] == QLatin1Char('-');
    ++*i;
  }
  int64_t value = 0;
  *digits = 0;
  while (*i < text.size() && IsDigit(text[*i])) {
    if (value <= int64_t{INT_MAX} + 1) value = value * 10 + (text[*i].unicode() - '0');
    ++*digits;
    ++*i;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

int LenientInteger(const QString& text) {
  int i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  int digits = 0;
  return ReadSignedDigits(text, &i, &digits);
}

int IntegerOrZero(const QString& text) {
  QString trimmed = text.trimmed();
  int i = 0;
  int digits = 0;
  int64_t value = ReadSignedDigits(trimmed, &i, &digits);
  if (digits == 0 || i != trimmed.size()) return 0;
  // A value held at a range end came from a number outside the range.
  if (value == INT_MAX || value == INT_MIN) {
    bool ok = false;
    trimmed.toInt(&ok);
    if (!ok) return 0;
  }
  return static_cast<int>(value);
}
