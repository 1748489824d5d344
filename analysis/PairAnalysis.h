// The pair analysis: reads a pedigree file and stores, for every compared
// pair with at least one marker typed in both persons, its marker count,
// IBS mean, IBS standard deviation and relationship class.
#ifndef PELMARK_ANALYSIS_PAIRANALYSIS_H_
#define PELMARK_ANALYSIS_PAIRANALYSIS_H_

#include <cstdint>

#include "analysis/PairStore.h"
#include "pedigree/Pedigree.h"
#include "pedigree/Person.h"

// Fills the column layout of a new, empty pedigree: skipFirst ColumnSkip
// columns, then `markers` ColumnMarker columns named "0", "1", ... (marker
// i gets registry index i), then ColumnEnd.
void BuildLoadLayout(Pedigree& pedigree, int skipFirst, int markers);

// IBS count (0, 1 or 2) of two typed genotypes.
int IbsCount(const AllelePair& a, const AllelePair& b);

// The number of pairs the chosen mode can produce for a prepared pedigree:
// n(n-1)/2 for all pairs, the sum of f(f-1)/2 over the families otherwise.
int64_t PairBound(const Pedigree& pedigree, bool allPairs);

// Replaces pairStore's pedigree and pairs with those of the file at path.
// Reports progress through the installed ProgressSink. Every problem in the
// file, and a pair count beyond what can be held, ends the program through
// FatalError. The caller scores the pairs afterwards (PairScoring.h).
void AnalysePedigreeFile(const char* path, int skipFirst, int markers, bool allPairs);

#endif  // PELMARK_ANALYSIS_PAIRANALYSIS_H_
