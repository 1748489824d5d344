#include "ui/NumberText.h"

#include <climits>
#include <cstdint>

namespace {

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Reads an optionally signed run of digits at text[*i], advancing *i past
// it. Sets *digits to the number of digits read and *held to whether the
// number lay outside [INT_MIN, INT_MAX], where the value is then held.
int ReadSignedDigits(const QString& text, int* i, int* digits, bool* held) {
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
  *held = value > INT_MAX || value < INT_MIN;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

int LenientInteger(const QString& text) {
  int i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  int digits = 0;
  bool held = false;
  return ReadSignedDigits(text, &i, &digits, &held);
}

int IntegerOrZero(const QString& text) {
  QString trimmed = text.trimmed();
  int i = 0;
  int digits = 0;
  bool held = false;
  int value = ReadSignedDigits(trimmed, &i, &digits, &held);
  if (digits == 0 || held || i != trimmed.size()) return 0;
  return value;
}
