// The pedigree file probe and the marker-count rule of the Load command.
#ifndef PELMARK_ANALYSIS_PEDIGREEPROBE_H_
#define PELMARK_ANALYSIS_PEDIGREEPROBE_H_

// Counts the data columns of a pedigree file from its first line that holds
// a token (separators space, tab and slash). Returns true, and sets
// *dataColumns to tokens - 5, when the file opened and that line holds at
// least 7 tokens; otherwise returns false and leaves *dataColumns alone.
// Shows no message.
bool ProbePedigreeFile(const char* path, int* dataColumns);

// (dataColumns - skipFirst - skipLast) / 2, truncated toward zero; may be 0
// or negative.
int LoadedMarkerCount(int dataColumns, int skipFirst, int skipLast);

#endif  // PELMARK_ANALYSIS_PEDIGREEPROBE_H_
