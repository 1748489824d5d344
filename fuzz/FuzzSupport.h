// What the fuzz targets share: a refused input is a normal end, and an
// input can hold several files.
//
// The core gives back an error value for an input it refuses
// (lib/Error.h): an error is the expected answer to a hostile input, not a
// finding, so the targets simply go on with the next input.
#ifndef PELMARK_FUZZ_FUZZSUPPORT_H_
#define PELMARK_FUZZ_FUZZSUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The options byte that leads an input, and the text after it.
struct FuzzInput {
  uint8_t options = 0;
  std::string_view rest;
};

inline FuzzInput SplitOptions(const uint8_t* data, size_t size) {
  FuzzInput input;
  if (size == 0) return input;
  input.options = data[0];
  input.rest = std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1);
  return input;
}

// The files of one input, cut at each line "=====" (the dictionaries hold
// it); at most `parts` pieces, the last one taking the rest.
inline std::vector<std::string_view> SplitFiles(std::string_view text, size_t parts) {
  const std::string_view cut = "\n=====\n";
  std::vector<std::string_view> files;
  while (files.size() + 1 < parts) {
    const size_t at = text.find(cut);
    if (at == std::string_view::npos) break;
    files.push_back(text.substr(0, at + 1));
    text.remove_prefix(at + cut.size());
  }
  files.push_back(text);
  while (files.size() < parts) files.push_back(std::string_view());
  return files;
}

#endif  // PELMARK_FUZZ_FUZZSUPPORT_H_
