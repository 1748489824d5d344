// The pedigree file probe and the marker-count rule of the Load command.
#ifndef PELMARK_ANALYSIS_PEDIGREEPROBE_H_
#define PELMARK_ANALYSIS_PEDIGREEPROBE_H_

#include <cstddef>
#include <string>

namespace pelmark {

// Counts the data columns of a pedigree file from its first line that holds
// a token (separators space, tab and slash). Returns true, and sets
// *dataColumns to tokens - 5, when the file opened and that line holds at
// least 7 tokens; otherwise returns false and leaves *dataColumns alone.
// Shows no message; when the file holds no text up to that line (a zero
// byte, a line beyond INT_MAX characters), *problem (when given) says so
// ("line 1, column 4 holds a zero byte: it is not a text file"); it is left
// alone otherwise. Reads the file once, in time linear in what it reads.
bool ProbePedigreeFile(const char* path, int* dataColumns, std::string* problem = nullptr);
// As ProbePedigreeFile, on the size bytes at data (a whole file in memory).
bool ProbePedigreeText(const char* data, size_t size, int* dataColumns,
                       std::string* problem = nullptr);

// (dataColumns - skipFirst - skipLast) / 2, truncated toward zero; may be 0
// or negative.
int LoadedMarkerCount(int dataColumns, int skipFirst, int skipLast);

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_PEDIGREEPROBE_H_
