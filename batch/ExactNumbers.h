// Doubles in the part files of sharded runs: written in hexadecimal
// floating point, so that reading them back gives exactly the same value.
#ifndef PELMARK_BATCH_EXACTNUMBERS_H_
#define PELMARK_BATCH_EXACTNUMBERS_H_

#include <cstdio>
#include <cstdlib>
#include <istream>
#include <string>

namespace pelmark::batch {

// value as text that ReadExact reads back bit for bit.
inline std::string Exact(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// Reads the next word of in as a double into *value; false when there is
// none or it is not wholly a number.
inline bool ReadExact(std::istream& in, double* value) {
  std::string word;
  if (!(in >> word)) return false;
  char* end = nullptr;
  *value = std::strtod(word.c_str(), &end);
  return !word.empty() && end != nullptr && *end == '\0';
}

}  // namespace pelmark::batch

#endif  // PELMARK_BATCH_EXACTNUMBERS_H_
