// The batch tool's persons and Mendel lists.
#include "batch/PersonTexts.h"

#include "analysis/PairList.h"
#include "batch/PairTexts.h"

namespace pelmark::batch {

namespace {

// The tab goes before the field, so a row's first column is appended without this function and no
// row ends in a tab.
void AppendField(std::string* text, const std::string& field) {
  *text += '\t';
  *text += field;
}

std::string IdOf(const std::vector<PersonFacts>& facts, int person) {
  // A negative index means no such parent, shown as "0" as pedigree files write it.
  return person < 0 ? "0" : facts[person].personId;
}

}  // namespace

std::string PersonsHeader() {
  return "FID\tIID\tSCORE\tREASON\tPAIRS\tOUTLYING_PAIRS\tMENDEL_ERRORS\tMENDEL_TESTED\t"
         "WORST_PARTNER\n";
}

// Goes through the facts, so a list made from a pedigree and one made from facts read out of part
// files share one layout.
std::string PersonsText(const Pedigree& pedigree, const std::vector<PersonSuspect>& persons) {
  return PersonsText(PersonFactsOf(pedigree), persons);
}

// Rows keep the order of persons, which the caller must have ranked already. Each index must lie
// within facts, as none is checked here.
std::string PersonsText(const std::vector<PersonFacts>& facts,
                        const std::vector<PersonSuspect>& persons) {
  std::string text = PersonsHeader();
  for (const PersonSuspect& s : persons) {
    const PersonFacts& person = facts[s.person];
    text += person.familyId;
    AppendField(&text, person.personId);
    AppendField(&text, FormatSixDecimals(s.score));
    AppendField(&text, s.reason);
    // These four follow the header's order, from PAIRS to MENDEL_TESTED; a change to one needs the
    // same change in the other.
    for (int count : {s.pairs, s.outlyingPairs, s.mendelErrors, s.mendelTested})
      AppendField(&text, std::to_string(count));
    AppendField(&text, s.worstPartner < 0 ? std::string("NA") : LabelOf(facts[s.worstPartner]));
    text += '\n';
  }
  return text;
}

std::string MendelText(const Pedigree& pedigree, const MendelCounts& mendel) {
  return MendelText(PersonFactsOf(pedigree), mendel);
}

std::string MendelText(const std::vector<PersonFacts>& facts, const MendelCounts& mendel) {
  std::string text = "FID\tCHILD\tFATHER\tMOTHER\tTESTED\tERRORS\n";
  for (const MendelChild& child : mendel.children) {
    // FID is the child's family; the parents are given by personId alone.
    const PersonFacts& person = facts[child.trio.child];
    text += person.familyId;
    AppendField(&text, person.personId);
    AppendField(&text, IdOf(facts, child.trio.father));
    AppendField(&text, IdOf(facts, child.trio.mother));
    AppendField(&text, std::to_string(child.tested));
    AppendField(&text, std::to_string(child.errors));
    text += '\n';
  }
  return text;
}

}  // namespace pelmark::batch
