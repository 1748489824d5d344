// The Python module `pelmark`: the batch tool's analysis for scripts.
//
//   result = pelmark.analyse("study.ped", min_genotypes=50, method="classic")
//   result.table["SCORE"]   # NumPy arrays keyed by the --table columns
//   result.persons["FID"]   # the --persons list, most suspect first
//
// The keywords are the batch tool's options, with its defaults; the input
// is checked, analysed, scored and ordered by the batch tool's own steps
// (batch/BatchAnalysis.h), so the rows, their order and their numbers are
// those of `pelmark-batch --table` and `--persons` (which print the doubles
// held here with six decimals). A file the tool refuses raises
// pelmark.Error with the tool's message; a keyword value it would refuse
// raises ValueError.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/ChromosomeChoice.h"
#include "analysis/MendelErrors.h"
#include "analysis/PairEvidence.h"
#include "analysis/PairList.h"
#include "analysis/PairStore.h"
#include "analysis/PairTable.h"
#include "batch/BatchAnalysis.h"
#include "batch/BatchOptions.h"
#include "batch/PersonTexts.h"
#include "pedigree/Pedigree.h"
#include "pedigree/Person.h"

using namespace pelmark;
using namespace pelmark::batch;

namespace py = pybind11;

namespace {

// pelmark.Error: a file the batch tool refuses, with its message.
class PelmarkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What analyse returns: the pair table and the persons list as columns.
struct AnalysisResult {
  py::dict table;
  py::dict persons;
};

// The column names of a list's header line ("A\tB\n").
std::vector<std::string> ColumnNames(const std::string& header) {
  std::vector<std::string> names(1);
  for (char c : header) {
    if (c == '\t') {
      names.emplace_back();
    } else if (c != '\n') {
      names.back() += c;
    }
  }
  return names;
}

// One list's columns as they fill, row by row; Fill turns them into NumPy
// arrays under the header's names, in its order.
class Columns {
 public:
  explicit Columns(const std::string& header) : names(ColumnNames(header)) {}

  // The next column of the current row: text, a whole number, a double,
  // a flag.
  void Text(const std::string& value) { Column().texts.push_back(value); }
  void Whole(int64_t value) { Column().wholes.push_back(value); }
  void Real(double value) { Column().reals.push_back(value); }
  void Flag(bool value) { Column().flags.push_back(value); }
  void EndRow() { next = 0; }

  void Fill(py::dict& into) {
    py::module_ numpy = py::module_::import("numpy");
    for (size_t c = 0; c < names.size(); c++) {
      static const Values none;
      const Values& values = columns.size() > c ? columns[c] : none;
      py::object array;
      if (!values.texts.empty() || kinds[c] == 't') {
        py::list texts;
        // Identifiers are bytes in the file: undecodable ones keep their
        // bytes as surrogates rather than failing.
        for (const std::string& text : values.texts) {
          texts.append(py::reinterpret_steal<py::str>(
              PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()),
                                   "surrogateescape")));
        }
        array = numpy.attr("array")(texts, py::arg("dtype") = numpy.attr("str_"));
      } else if (kinds[c] == 'w') {
        array = py::array_t<int64_t>(values.wholes.size(), values.wholes.data());
      } else if (kinds[c] == 'r') {
        array = py::array_t<double>(values.reals.size(), values.reals.data());
      } else {
        py::array_t<bool> flags(values.flags.size());
        for (size_t i = 0; i < values.flags.size(); i++) flags.mutable_at(i) = values.flags[i];
        array = flags;
      }
      into[py::str(names[c])] = array;
    }
  }

  // The kind of every column ('t', 'w', 'r' or 'f'), for an empty list.
  void SetKinds(const std::string& columnKinds) { kinds = columnKinds; }

 private:
  struct Values {
    std::vector<std::string> texts;
    std::vector<int64_t> wholes;
    std::vector<double> reals;
    std::vector<bool> flags;
  };
  Values& Column() {
    if (columns.size() <= next) columns.resize(next + 1);
    return columns[next++];
  }

  std::vector<std::string> names;
  std::string kinds;
  std::vector<Values> columns;
  size_t next = 0;
};

// The --table columns of one pair, in the header's order (PairTable.h).
void AddTableRow(const PairSummary& pair, const PairEvidence& evidence, Columns* row) {
  row->Text(pair.person1->familyId.Text());
  row->Text(pair.person1->personId.Text());
  row->Text(pair.person2->familyId.Text());
  row->Text(pair.person2->personId.Text());
  row->Whole(pair.markers);
  row->Real(pair.ibsMean);
  row->Real(pair.ibsStdDev);
  row->Text(RelationshipName(pair.relationship));
  row->Real(pair.outlierScore);
  for (uint32_t count : {evidence.ibs.ibs0, evidence.ibs.ibs1, evidence.ibs.ibs2,
                         evidence.kin.markers}) {
    row->Whole(count);
  }
  for (double value : {evidence.hethetShare, evidence.ibs0Share, evidence.kinship,
                       evidence.expectedKinship}) {
    row->Real(value);
  }
  row->Text(DegreeName(evidence.inferred));
  row->Flag(evidence.flagged);
  row->EndRow();
}
const char* const TableKinds = "ttttwrrtrwwwwrrrrtf";

// The --persons columns of one person (PersonTexts.h).
void AddPersonRow(const Pedigree& pedigree, const PersonSuspect& suspect, Columns* row) {
  const Person& person = *pedigree.persons[suspect.person];
  row->Text(person.familyId.Text());
  row->Text(person.personId.Text());
  row->Real(suspect.score);
  row->Text(suspect.reason);
  for (int count : {suspect.pairs, suspect.outlyingPairs, suspect.mendelErrors,
                    suspect.mendelTested}) {
    row->Whole(count);
  }
  row->Text(suspect.worstPartner < 0
                ? std::string("NA")
                : std::string(PersonLabel(*pedigree.persons[suspect.worstPartner]).Text()));
  row->EndRow();
}
const char* const PersonKinds = "ttrtwwwwt";

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The batch tool's options from analyse's keywords; ValueError for a value
// the tool would refuse.
BatchOptions OptionsOf(const std::string& path, const std::string& pedigree,
                       const std::string& chromosomes, bool haploidAsHomozygous, int skipFirst,
                       int skipLast, bool allPairs, int minGenotypes, const std::string& method,
                       const std::string& family, const std::vector<std::string>& classes,
                       std::optional<int> top, bool flaggedOnly, std::optional<double> minScore,
                       int threads) {
  BatchOptions options;
  options.pedigreeFile = path;
  options.vcfPedigreeFile = pedigree;
  options.chromosomes = chromosomes;
  if (!chromosomes.empty()) {
    ChromosomeChoice choice;
    std::string problem;
    if (!ChromosomeChoice::Parse(chromosomes, &choice, &problem)) {
      throw py::value_error("chromosomes: " + problem);
    }
  }
  options.haploidAsHomozygous = haploidAsHomozygous;
  if (skipFirst < 0 || skipLast < 0) {
    throw py::value_error("skip_first and skip_last must not be negative");
  }
  options.skipFirst = skipFirst;
  options.skipLast = skipLast;
  options.allPairs = allPairs;
  options.minGenotypes = minGenotypes;
  const std::string lowerMethod = Lower(method);
  if (lowerMethod != "classic" && lowerMethod != "mahalanobis") {
    throw py::value_error("method must be \"classic\" or \"mahalanobis\", not \"" + method + "\"");
  }
  options.scoreMethod =
      lowerMethod == "mahalanobis" ? ScoreMethod::Mahalanobis : ScoreMethod::Classic;
  options.family = family;
  std::vector<std::string> lowered;
  for (const std::string& name : classes) {
    lowered.push_back(Lower(name));
    bool known = lowered.back() == "all";
    for (const char* option : ClassOptionNames) known = known || lowered.back() == option;
    if (!known) {
      throw py::value_error("unknown class \"" + name +
                            "\": the classes are sib, half-sib, parent-offspring, unrelated, "
                            "other and all");
    }
  }
  SetClassVisibility(lowered, options.classVisible);
  if (top && *top < 0) throw py::value_error("top must not be negative");
  options.top = top ? *top : -1;
  options.flaggedOnly = flaggedOnly;
  options.scale.minScoreGiven = minScore.has_value();
  options.scale.minScore = minScore.value_or(0);
  if (threads < 0) throw py::value_error("threads must not be negative");
  options.threads = threads;
  options.quiet = true;
  return options;
}

// The run: the batch tool's steps with the lists kept as columns.
AnalysisResult Analyse(const BatchOptions& options) {
  // The tool's exit status 1 is a file it cannot use; 2 options that do
  // not fit the file.
  const InputCheck input = CheckInput(options, nullptr);
  if (input.status == UsageExitStatus) throw py::value_error(input.message);
  if (input.status != 0) throw PelmarkError(input.message);

  PairStore store;
  StageTimes times;
  Columns table(PairTableHeader());
  Columns persons(PersonsHeader());
  table.SetKinds(TableKinds);
  persons.SetKinds(PersonKinds);
  ErrorOutcome failure;
  {
    py::gil_scoped_release released;
    failure = AnalyseAndScore(options, input.markers, nullptr, nullptr, store, &times);
  }
  if (failure) {
    // The message as the tool prints it, without the line feeds that end it.
    std::string message = failure->message;
    while (!message.empty() && message.back() == '\n') message.pop_back();
    throw PelmarkError(message);
  }
  if (!options.family.empty()) {
    const std::string problem = FamilyProblem(store, options.family);
    if (!problem.empty()) throw py::value_error(problem);
  }
  {
    py::gil_scoped_release released;
    const ChartView view = MakeChartView(options);
    const EvidenceSource evidence(store);
    const ListedPairFilter listed(store, view, options.flaggedOnly ? &evidence : nullptr,
                                  options.scale);
    ForEachListedPair(store, listed, options.top, [&](const PairRecord& record) {
      AddTableRow(store.Summary(record), evidence.Of(record), &table);
    });
    const MendelCounts mendel =
        CountMendelErrors(*store.genotypes, TriosOf(*store.pedigree), options.threads);
    for (const PersonSuspect& suspect : RankedSuspects(options, store, mendel)) {
      AddPersonRow(*store.pedigree, suspect, &persons);
    }
  }
  AnalysisResult result;
  table.Fill(result.table);
  persons.Fill(result.persons);
  return result;
}

}  // namespace

PYBIND11_MODULE(pelmark, module) {
  module.doc() =
      "Checks the relationships stated in a pedigree against its genotypes, as pelmark-batch "
      "does, and gives its pair table and persons list as NumPy arrays.";
  py::register_exception<PelmarkError>(module, "Error");

  py::class_<AnalysisResult>(module, "Result",
                             "The lists of one analysis: table (the pair table, most outlying "
                             "pair first) and persons (most suspect first), each a dict of "
                             "NumPy arrays keyed by the batch tool's column names.")
      .def_readonly("table", &AnalysisResult::table)
      .def_readonly("persons", &AnalysisResult::persons);

  module.def(
      "analyse",
      [](const std::string& path, const std::string& pedigree, const std::string& chromosomes,
         bool haploidAsHomozygous, int skipFirst, int skipLast, bool allPairs, int minGenotypes,
         const std::string& method, const std::string& family,
         const std::vector<std::string>& classes, std::optional<int> top, bool flaggedOnly,
         std::optional<double> minScore, int threads) {
        return Analyse(OptionsOf(path, pedigree, chromosomes, haploidAsHomozygous, skipFirst,
                                 skipLast, allPairs, minGenotypes, method, family, classes, top,
                                 flaggedOnly, minScore, threads));
      },
      py::arg("path"), py::kw_only(), py::arg("pedigree") = "", py::arg("chromosomes") = "",
      py::arg("haploid_as_homozygous") = false, py::arg("skip_first") = 0,
      py::arg("skip_last") = 0, py::arg("all_pairs") = false, py::arg("min_genotypes") = 50,
      py::arg("method") = "classic", py::arg("family") = "",
      py::arg("classes") =
          std::vector<std::string>{"sib", "half-sib", "parent-offspring", "unrelated"},
      py::arg("top") = py::none(), py::arg("flagged_only") = false,
      py::arg("min_score") = py::none(), py::arg("threads") = 0,
      "Analyses the genotype file at path (Linkage .ped, PLINK .bed, VCF or BCF with pedigree= "
      "naming its persons) with the batch tool's options and defaults, and returns a Result.");
}
