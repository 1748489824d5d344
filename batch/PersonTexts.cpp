// The batch tool's persons and Mendel lists.
#include "batch/PersonTexts.h"

#include "analysis/PairList.h"
#include "batch/PairTexts.h"
#include "pedigree/Person.h"

namespace {

void AppendField(std::string* text, const std::string& field) {
  *text += '\t';
  *text += field;
}

std::string IdOf(const Pedigree& pedigree, int person) {
  return person < 0 ? "0" : pedigree.persons[person]->personId.Text();
}

}  // namespace

std::string PersonsText(const Pedigree& pedigree, const std::vector<PersonSuspect>& persons) {
  std::string text =
      "FID\tIID\tSCORE\tREASON\tPAIRS\tOUTLYING_PAIRS\tMENDEL_ERRORS\tMENDEL_TESTED\t"
      "WORST_PARTNER\n";
  for (const PersonSuspect& s : persons) {
    const Person& person = *pedigree.persons[s.person];
    text += person.familyId.Text();
    AppendField(&text, person.personId.Text());
    AppendField(&text, FormatSixDecimals(s.score));
    AppendField(&text, s.reason);
    for (int count : {s.pairs, s.outlyingPairs, s.mendelErrors, s.mendelTested})
      AppendField(&text, std::to_string(count));
    AppendField(&text, s.worstPartner < 0
                           ? std::string("NA")
                           : std::string(PersonLabel(*pedigree.persons[s.worstPartner]).Text()));
    text += '\n';
  }
  return text;
}

std::string MendelText(const Pedigree& pedigree, const MendelCounts& mendel) {
  std::string text = "FID\tCHILD\tFATHER\tMOTHER\tTESTED\tERRORS\n";
  for (const MendelChild& child : mendel.children) {
    const Person& person = *pedigree.persons[child.trio.child];
    text += person.familyId.Text();
    AppendField(&text, person.personId.Text());
    AppendField(&text, IdOf(pedigree, child.trio.father));
    AppendField(&text, IdOf(pedigree, child.trio.mother));
    AppendField(&text, std::to_string(child.tested));
    AppendField(&text, std::to_string(child.errors));
    text += '\n';
  }
  return text;
}
