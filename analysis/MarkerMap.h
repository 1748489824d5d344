// MarkerMap: the PLINK .map a Linkage text may have beside it (study.ped
// with study.map). It names the chromosome of each loaded marker, so the
// chromosome choice applies to Linkage text as it does to the other forms.
//
// A .map holds one line per marker: chromosome, marker name, genetic
// position and (optionally) base-pair position; blank lines are passed
// over. Its marker lines stand for the loaded markers (the data columns
// left after the skipped ones), in order. Chromosome names follow the
// PLINK codes: 23 to 26 are X, Y, XY and MT.
#ifndef PELMARK_ANALYSIS_MARKERMAP_H_
#define PELMARK_ANALYSIS_MARKERMAP_H_

#include <string>
#include <vector>

#include "analysis/ChromosomeChoice.h"

namespace pelmark {

// The .map beside linkagePath: the path with the extension of its file
// name (if any) replaced by ".map", when that is a regular file; ""
// otherwise.
std::string MarkerMapBeside(const std::string& linkagePath);

// For each of the `markers` loaded markers of linkagePath, 1 when the map
// at mapPath puts it on a chosen chromosome, 0 otherwise. Raises an
// Error (RaiseError) naming the map when it cannot be read, or when its
// marker lines are not exactly `markers`.
std::vector<char> ChosenMapMarkers(const std::string& mapPath, const std::string& linkagePath,
                                   int markers, const ChromosomeChoice& chromosomes);

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_MARKERMAP_H_
