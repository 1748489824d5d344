/*
 * Reads a comma-separated list into number ranges and single names, then tests chromosome names
 * against them. List items and tested names both go through Normal, so they are compared in one
 * form. Includes uses what Parse stored, or accepts numeric names when no list was given.
 */
#include "analysis/ChromosomeChoice.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace pelmark {

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The name in upper case without a leading "chr" (when something follows).
std::string Normal(const std::string& name) {
  std::string upper = Upper(name);
  // A bare "chr" is kept, so stripping never leaves an empty name.
  if (upper.size() > 3 && upper.compare(0, 3, "CHR") == 0) upper.erase(0, 3);
  return upper;
}

// The value of a name made only of decimal digits, or -1.
long NumberOf(const std::string& name) {
  // Nine digits fit even a 32-bit long, so the value cannot overflow.
  if (name.empty() || name.size() > 9) return -1;
  long value = 0;
  auto result = std::from_chars(name.data(), name.data() + name.size(), value);
  if (result.ec != std::errc() || result.ptr != name.data() + name.size()) return -1;
  return value;
}

// The letter name of a PLINK chromosome code 23-26, or "".
std::string PlinkLetters(long code) {
  switch (code) {
    case 23: return "X";
    case 24: return "Y";
    case 25: return "XY";
    case 26: return "MT";
  }
  return "";
}

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

}  // namespace

bool ChromosomeChoice::Parse(const std::string& list, ChromosomeChoice* choice,
                             std::string* error) {
  ChromosomeChoice parsed;
  parsed.defaultChoice = false;
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    std::string item = Trim(list.substr(start, comma == std::string::npos ? std::string::npos
                                                                           : comma - start));
    // Also catches an empty list and a trailing comma: "1," leaves "" as its last item.
    if (item.empty()) {
      *error = "an empty item in the chromosome list \"" + list + "\"";
      return false;
    }
    // Searching from index 1 keeps a leading dash out of the split. Any later dash makes a range,
    // so "scaffold-9" is refused: its first half gives -1.
    size_t dash = item.find('-', 1);
    if (dash != std::string::npos) {
      long first = NumberOf(Normal(Trim(item.substr(0, dash))));
      long last = NumberOf(Normal(Trim(item.substr(dash + 1))));
      if (first < 0 || last < first) {
        *error = "the range \"" + item + "\" is not two whole numbers, the first not above the last";
        return false;
      }
      parsed.ranges.push_back({first, last});
    } else {
      parsed.names.push_back(Normal(item));
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  *choice = std::move(parsed);
  return true;
}

bool ChromosomeChoice::Includes(const std::string& name, bool plinkCodes) const {
  const std::string normal = Normal(name);
  const long number = NumberOf(normal);
  const std::string letters = plinkCodes ? PlinkLetters(number) : "";
  // Code 23 is left out with plinkCodes but taken without, where letters stays empty.
  if (defaultChoice) return number >= 0 && letters.empty();
  for (const Range& range : ranges) {
    // Non-numeric names carry -1 and Parse stores no negative bound, so they match no range.
    // "1-29" does take PLINK code 23.
    if (number >= range.first && number <= range.last) return true;
  }
  for (const std::string& chosen : names) {
    if (chosen == normal || (!letters.empty() && chosen == letters)) return true;
    // Comparing values lets "01" match "1"; the guard stops two non-numeric names matching as -1.
    if (number >= 0 && NumberOf(chosen) == number) return true;
  }
  return false;
}

}  // namespace pelmark
