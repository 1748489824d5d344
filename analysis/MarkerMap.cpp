/*
 * Finds the map lying beside a Linkage path and turns its marker lines into one flag per marker,
 * in file order. Finding no map gives an empty path, while a map that can't be read or doesn't fit
 * raises an error.
 */
#include "analysis/MarkerMap.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "lib/Error.h"

namespace pelmark {

std::string MarkerMapBeside(const std::string& linkagePath) {
  const size_t slash = linkagePath.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = linkagePath.rfind('.');
  // In "data.v2/study" the dot (4) comes before the name (8), so ".map" is appended; a name's
  // leading dot starts no extension either.
  const bool hasExtension = dot != std::string::npos && dot > nameStart;
  const std::string map = (hasExtension ? linkagePath.substr(0, dot) : linkagePath) + ".map";
  // A linkage file itself ending in ".map" must not become its own map.
  if (map == linkagePath) return "";
  struct stat status;
  if (stat(map.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return "";
  return map;
}

std::vector<char> ChosenMapMarkers(const std::string& mapPath, const std::string& linkagePath,
                                   int markers, const ChromosomeChoice& chromosomes) {
  std::ifstream file(mapPath);
  if (!file) RaiseError("Couldn't open marker map %s", mapPath.c_str());
  std::vector<char> chosen;
  std::string line;
  std::string chromosome;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    if (!(fields >> chromosome)) continue;
    chosen.push_back(chromosomes.Includes(chromosome, true) ? 1 : 0);
  }
  // The loop also ends on a read error, which would otherwise pass for end of file.
  if (file.bad()) RaiseError("Couldn't read marker map %s", mapPath.c_str());
  if (static_cast<long long>(chosen.size()) != markers) {
    RaiseError("Marker map %s has %lld marker lines, but %d markers are loaded from %s",
               mapPath.c_str(), static_cast<long long>(chosen.size()), markers,
               linkagePath.c_str());
  }
  return chosen;
}

}  // namespace pelmark
