// ChromosomeChoice: which chromosomes of a genotype file take part.
//
// By default the autosomes: every chromosome whose name is a whole number,
// with or without a "chr" prefix. In a PLINK fileset the codes 23 to 26
// stand for X, Y, XY and MT and are left out with them. A list such as
// "1-29,X" or "1,scaffold_9" chooses instead: a range covers the numeric
// names from its first to its last number, any other item one name. Names
// compare ignoring case and a "chr" prefix, so "2" also chooses "chr2"; in
// a PLINK fileset "X" also chooses code 23 (and so on for Y, XY, MT).
#ifndef PELMARK_ANALYSIS_CHROMOSOMECHOICE_H_
#define PELMARK_ANALYSIS_CHROMOSOMECHOICE_H_

#include <string>
#include <vector>

namespace pelmark {

class ChromosomeChoice {
 public:
  // The autosomes.
  ChromosomeChoice() = default;

  // Reads a list ("1-22", "1-29,X", "1,scaffold_9"). Returns false and sets
  // *error when an item is empty or a range is not two whole numbers in
  // increasing order; *choice is then unchanged.
  static bool Parse(const std::string& list, ChromosomeChoice* choice, std::string* error);

  // True when the chromosome of this name takes part. plinkCodes: the name
  // comes from a PLINK fileset, whose codes 23-26 are X, Y, XY and MT.
  bool Includes(const std::string& name, bool plinkCodes) const;

  // True when no list was given (the autosomes).
  bool IsDefault() const { return defaultChoice; }

 private:
  struct Range {
    long first = 0;
    long last = 0;
  };
  bool defaultChoice = true;
  std::vector<Range> ranges;
  std::vector<std::string> names;  // upper case, without "chr"
};

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_CHROMOSOMECHOICE_H_
