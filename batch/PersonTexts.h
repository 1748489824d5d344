// PersonTexts: the batch tool's persons list and Mendel list as
// tab-separated text, one header line, identifiers as in the file.
#ifndef PELMARK_BATCH_PERSONTEXTS_H_
#define PELMARK_BATCH_PERSONTEXTS_H_

#include <string>
#include <vector>

#include "analysis/MendelErrors.h"
#include "analysis/PersonSuspects.h"
#include "analysis/PersonTallies.h"
#include "pedigree/Pedigree.h"

namespace pelmark::batch {

// The persons list's header line: "FID\tIID\tSCORE\tREASON\tPAIRS\t
// OUTLYING_PAIRS\tMENDEL_ERRORS\tMENDEL_TESTED\tWORST_PARTNER\n".
std::string PersonsHeader();

// PersonsHeader() and one line per person in the order given: SCORE with
// six decimals, WORST_PARTNER as FAMILY->INDIVIDUAL ("NA" without pairs).
std::string PersonsText(const Pedigree& pedigree, const std::vector<PersonSuspect>& persons);
std::string PersonsText(const std::vector<PersonFacts>& facts,
                        const std::vector<PersonSuspect>& persons);

// "FID\tCHILD\tFATHER\tMOTHER\tTESTED\tERRORS\n" and one line per child
// in the order given; a parent not in the file is "0".
std::string MendelText(const Pedigree& pedigree, const MendelCounts& mendel);
std::string MendelText(const std::vector<PersonFacts>& facts, const MendelCounts& mendel);

}  // namespace pelmark::batch

#endif  // PELMARK_BATCH_PERSONTEXTS_H_
