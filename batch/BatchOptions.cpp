// The batch tool's command line, read with CLI11.
#include "batch/BatchOptions.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <charconv>
#include <iostream>
#include <vector>

#include "analysis/ChromosomeChoice.h"
#include "drawing/ChartFormat.h"

namespace pelmark::batch {

namespace {

// Turns the batch tool's arguments into a BatchOptions that RunBatch can act on, and holds the
// help text shown around the option list. Every option is registered on one CLI11 app before
// parsing. Plain values land straight in the caller's struct, while values that need translating
// (score method, axes, classes, size) wait in local strings and are carried over once parsing has
// succeeded. Checks here cover only what the arguments alone can show; whatever depends on the
// input file is left to RunBatch. The caller goes on only when the result is -1.
const char* const Description =
    "Checks the relationships stated in a pedigree file against the genotypes\n"
    "in that same file, without a window.\n"
    "\n"
    "Every pair of individuals within a family (or, with --all-pairs, every\n"
    "pair in the file) is compared marker by marker: at each marker typed in\n"
    "both, the two share 0, 1 or 2 alleles identical by state (IBS). A pair is\n"
    "summarised by the number of such markers, the mean and the standard\n"
    "deviation of its IBS counts, and the relationship class the pedigree\n"
    "gives it: sib, half-sib, parent-offspring, unrelated, or other relative.\n"
    "Each pair is scored by how far it lies from the centre of its class, and\n"
    "the pairs are written most outlying first: a sample swap, a wrong parent\n"
    "or relatives the pedigree does not know about come out on top.\n"
    "\n"
    "PEDIGREE_FILE is a Linkage-format pedigree, one line per individual:\n"
    "family, individual, father, mother (0 when unknown), sex (1 male,\n"
    "2 female, 0 unknown), then the data columns. Each marker takes two data\n"
    "columns, its two allele numbers (0 = untyped), which may also be written\n"
    "as one token such as 1/2. Data columns that are not markers (an\n"
    "affection status, a trait) are left out with --skip-first/--skip-last.\n"
    "A PLINK .map beside it (study.map for study.ped) names the chromosome\n"
    "of each marker left; then only the chosen chromosomes take part.\n"
    "\n"
    "PEDIGREE_FILE may also be a PLINK binary fileset (study.bed with\n"
    "study.bim and study.fam beside it, named by the .bed or the prefix) or\n"
    "a VCF or BCF file (.vcf, .vcf.gz, .bcf) whose samples are matched to\n"
    "the persons of --pedigree by individual or FAMILY_INDIVIDUAL. Only\n"
    "the autosomes take part unless --chromosomes says otherwise.\n";

// CLI11 prints this below the option list. It states defaults, column names and exit statuses that
// are set elsewhere in the program, so a change to any of those needs the same change here; the
// compiler will not notice a mismatch.
const char* const Footer =
    "Outputs (all written only when the whole run succeeds; nothing is left\n"
    "half-written, and files that existed before keep their old content when\n"
    "any output fails):\n"
    "  --summary  the pair summary text of the desktop program's details\n"
    "             window: columns Person1, Person2 (FAMILY->INDIVIDUAL),\n"
    "             Markers, IBS Mean, IBS StDev (two decimals), Relationship\n"
    "             (SIB-SIB, HALF-SIB, PARENT, Unrelated, Related).\n"
    "  --table    tab-separated, with the header FID1 IID1 FID2 IID2 MARKERS\n"
    "             IBS_MEAN IBS_SD RELATIONSHIP SCORE IBS0 IBS1 IBS2\n"
    "             KIN_MARKERS HETHET IBS0_SHARE KINSHIP EXPECTED_KINSHIP\n"
    "             INFERRED FLAG; numbers with six decimals; SCORE is the\n"
    "             outlier score of the chosen method. IBS0-IBS2 count the\n"
    "             markers by alleles shared; KINSHIP is the KING-robust\n"
    "             kinship over the KIN_MARKERS biallelic markers typed in\n"
    "             both, with the shares HETHET (heterozygous in both) and\n"
    "             IBS0_SHARE (opposite homozygotes); EXPECTED_KINSHIP is the\n"
    "             pedigree's kinship coefficient (0 across families).\n"
    "             INFERRED is duplicate, parent-offspring, full-sib, second,\n"
    "             third or unrelated (bounds 2^-1.5, 2^-2.5, 2^-3.5, 2^-4.5;\n"
    "             parent-offspring below an IBS0 share of 0.005), NA without\n"
    "             a kinship; FLAG is 1 where it contradicts the degree the\n"
    "             pedigree states and either is duplicate, first or second\n"
    "             degree.\n"
    "  --persons  tab-separated, with the header FID IID SCORE REASON PAIRS\n"
    "             OUTLYING_PAIRS MENDEL_ERRORS MENDEL_TESTED WORST_PARTNER: every\n"
    "             person, most suspect first. SCORE adds up the person's share\n"
    "             of its outlying pairs and its Mendel errors as a child;\n"
    "             REASON says what the pairs look like (e.g. \"all 6 family\n"
    "             pairs outlying: likely sample swap\"). Uses every pair the\n"
    "             run compared: with --all-pairs also duplicates and\n"
    "             relatives across families.\n"
    "  --mendel   tab-separated, FID CHILD FATHER MOTHER TESTED ERRORS: per\n"
    "             child, the markers typed in it and a parent, and those its\n"
    "             parents cannot explain (any number of alleles).\n"
  "  --chart    the IBS chart: IBS mean across, IBS standard deviation up\n"
    "             (with --axes kinship: kinship across, IBS0 share up, the\n"
    "             degree bounds drawn as faint lines),\n"
    "             one square per pair in the colour of its class (sib red,\n"
    "             half-sib green, parent-offspring yellow, unrelated cyan,\n"
    "             other relatives teal), the most outlying on top. The format\n"
    "             follows the file name: .png, .svg or .pdf. Axis titles and\n"
    "             a legend of the drawn classes are added unless\n"
    "             --plain-chart is given.\n"
    "  --html     one self-contained HTML page (nothing fetched when opened):\n"
    "             the chart in either view, hover naming the pair, box and\n"
    "             lasso selection listing the pairs below with a TSV download,\n"
    "             class check boxes; its data is JSON in the element with id\n"
    "             pelmark-data. Squares that squares of their own class hide\n"
    "             completely are left out, so large runs stay quick to open.\n"
    "             With --persons the page lists the persons too. A streamed\n"
    "             run's report shows the IBS view only.\n"
    "  The lists and the chart hold the same pairs: pairs with more than\n"
    "  --min-genotypes markers typed in both, of the --classes chosen and,\n"
    "  with --family, with at least one person in that family. --top and\n"
    "  --flagged-only limit the lists, not the chart. With no output option\n"
    "  the summary goes to standard output; \"-\" as the --summary or --table\n"
    "  file means standard output too.\n"
    "\n"
    "Exit status: 0 done; 1 the pedigree file or an output file cannot be\n"
    "used (a message on standard error says why); 2 wrong options, skip\n"
    "counts that leave no marker, or a --family that is not in the file.\n"
    "\n"
    "Examples:\n"
    "  pelmark-batch --chart chart.png --summary pairs.txt study.ped\n"
    "  pelmark-batch --table pairs.tsv study.bed\n"
    "  pelmark-batch --pedigree study.fam --chromosomes 1-29 study.vcf.gz\n"
    "  pelmark-batch --skip-first 1 --all-pairs --top 20 study.ped\n"
    "  pelmark-batch --classes all --method mahalanobis --table pairs.tsv \\\n"
    "      --chart chart.pdf --title \"Study 7\" study.ped\n"
    "\n"
    "Large cohorts: --stream holds only the kept pairs (--top, --min-score,\n"
    "--flagged-only) and writes what the run holding every pair writes. A run\n"
    "cut into N shards takes four steps (workflow/Snakefile runs them):\n"
    "  pelmark-batch study.bed --all-pairs --shard K/N --sums-out sums.K\n"
    "  pelmark-batch merge-sums --out sums.all sums.1 ... sums.N\n"
    "  pelmark-batch study.bed --all-pairs --top 1000 --shard K/N \\\n"
    "      --sums sums.all --part-out part.K\n"
    "  pelmark-batch merge --all-pairs --top 1000 --table pairs.tsv \\\n"
    "      --chart chart.png part.1 ... part.N\n";

// The cast to unsigned char matters because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string ToLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Reads one side of a chart size. *value may be overwritten even when the answer is false ("20000"
// is stored, then fails the range test), so callers pass a scratch variable.
bool ParseSide(const std::string& text, int* value) {
  if (text.empty()) return false;
  for (char c : text) {
    // from_chars would accept a leading minus, and signs, blanks or units have no place in a size,
    // so anything but digits is refused first.
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  const char* end = text.data() + text.size();
  std::from_chars_result result = std::from_chars(text.data(), end, *value);
  // ec catches numbers too large for int, such as "99999999999"; the bounds then refuse 0 and
  // anything above MaxChartSide. Leading zeros pass: "0800" is 800.
  return result.ec == std::errc() && result.ptr == end && *value >= 1 && *value <= MaxChartSide;
}

}  // namespace

// The position in this array is the class code and so the index into classVisible. Reordering the
// names without the codes would switch the wrong classes on.
const char* const ClassOptionNames[RelationshipClassCount] = {"sib", "half-sib", "parent-offspring",
                                                              "unrelated", "other"};

// Sets visible[] from the class names given; "all" turns every class on.
void SetClassVisibility(const std::vector<std::string>& names,
                        bool visible[RelationshipClassCount]) {
  // Clearing first makes the list replace the earlier choice instead of adding to it: {"sib"}
  // leaves the other four classes off, and an empty list leaves all of them off.
  for (int c = 0; c < RelationshipClassCount; c++) visible[c] = false;
  for (const std::string& name : names) {
    for (int c = 0; c < RelationshipClassCount; c++) {
      // The comparison respects case and a name that matches nothing is skipped without a message,
      // so callers lower-case and check names beforehand. Repeated names do no harm.
      if (name == "all" || name == ClassOptionNames[c]) visible[c] = true;
    }
  }
}

bool ParseChartSize(const std::string& text, int* width, int* height) {
  // Splits at the first x only. "1600x1200" gives "1600" and "1200"; "1600x1200x3" leaves
  // "1200x3", which ParseSide refuses at its x. "x1200" and "1600x" each give an empty side,
  // refused as well.
  size_t cross = text.find_first_of("xX");
  if (cross == std::string::npos) return false;
  // Both sides are read into locals so that a good width with a bad height does not leave *width
  // changed.
  int w = 0, h = 0;
  if (!ParseSide(text.substr(0, cross), &w) || !ParseSide(text.substr(cross + 1), &h)) {
    return false;
  }
  *width = w;
  *height = h;
  return true;
}

// Options are bound by address, so the locals declared along the way must stay alive until
// app.parse has run. After an error *options may be partly filled and should not be used.
int ParseBatchOptions(int argc, char** argv, BatchOptions* options) {
  CLI::App app(Description, "pelmark-batch");
  app.footer(Footer);
  // Leaves 28 columns for the option names. The descriptions below are broken by hand at about
  // fifty characters so that they fit an 80-column terminal beside them; keep new ones as short.
  app.get_formatter()->column_width(28);
  app.set_help_flag("-h,--help", "Show this help and exit");
  app.set_version_flag("--version", std::string("pelmark-batch ") + PELMARK_VERSION,
                       "Show the version and exit");

  // The validators' own descriptions would clutter the option column; the
  // help texts say what is allowed.
  CLI::Validator nonNegative = CLI::NonNegativeNumber;
  nonNegative.description("");
  CLI::Validator methods = CLI::IsMember({"classic", "mahalanobis"}, CLI::ignore_case);
  methods.description("");
  // Has to accept the same names as ClassOptionNames, plus "all". A name allowed here but absent
  // there would pass the check and then select nothing.
  CLI::Validator classNames = CLI::IsMember(
      {"sib", "half-sib", "parent-offspring", "unrelated", "other", "all"}, CLI::ignore_case);
  classNames.description("");
  // A CLI11 validator returns an empty string to accept and a message to refuse. The format found
  // is dropped; RunBatch derives it again from the name without looking at the result, relying on
  // this check. A bad ending thus stops the run before any pair is compared.
  CLI::Validator chartName(
      [](std::string& name) {
        ChartFormat format;
        return ChartFormatOf(name, &format) ? std::string()
                                            : "the chart file name must end in .png, .svg or .pdf";
      },
      "", "chart file");
  // Uses the same parser that later stores the size, so a text accepted here cannot fail then.
  CLI::Validator chartSize(
      [](std::string& text) {
        int w = 0, h = 0;
        return ParseChartSize(text, &w, &h) ? std::string()
                                            : "the size must be WIDTHxHEIGHT, each from 1 to " +
                                                  std::to_string(MaxChartSide);
      },
      "", "chart size");

  // Must be settled before the options are added, since it decides which positional argument
  // exists. Only the exact word in first place counts, so an input file called merge has to be
  // written another way, such as ./merge.
  options->scale.merging = argc > 1 && std::string(argv[1]) == "merge";
  if (options->scale.merging) {
    // Bound to a vector, so it collects every positional argument, whereas the normal run takes a
    // single input.
    app.add_option("PART_FILES", options->scale.partFiles, "The part files of every shard")
        ->type_name("")
        ->required();
  } else {
    app.add_option("PEDIGREE_FILE", options->pedigreeFile,
                   "The genotypes: a Linkage-format pedigree file, a\n"
                   "PLINK .bed (or the fileset's prefix), or a .vcf,\n"
                   ".vcf.gz or .bcf with --pedigree")
        ->type_name("")
        ->required();
  }
  // Not required here, because whether it is needed depends on the input's form; CheckInput
  // decides that.
  app.add_option("--pedigree", options->vcfPedigreeFile,
                 "The persons of a VCF or BCF input: family,\n"
                 "individual, father, mother, sex in the first five\n"
                 "columns (a .fam or a Linkage file)")
      ->type_name("FILE");
  // Parses the list into a throwaway choice just to report errors early; the options keep the text
  // itself.
  CLI::Validator chromosomeList(
      [](std::string& text) {
        ChromosomeChoice choice;
        std::string error;
        return ChromosomeChoice::Parse(text, &choice, &error) ? std::string() : error;
      },
      "", "chromosome list");
  app.add_option("--chromosomes", options->chromosomes,
                 "PLINK and VCF inputs, and Linkage text with a .map\n"
                 "beside it: the chromosomes that take part, e.g.\n"
                 "1-29,X or 1,scaffold_9 (default: the autosomes,\n"
                 "every numeric name)")
      ->type_name("LIST")
      ->check(chromosomeList);
  app.add_flag("--haploid-as-homozygous", options->haploidAsHomozygous,
               "VCF: count a haploid call as two copies of its\n"
               "allele (default: untyped)");
  // Only the sign is checked. Whether any marker is left after skipping is known once the file's
  // columns are seen, in CheckInput.
  app.add_option("--skip-first", options->skipFirst,
                 "Data columns to leave out at the start of every\n"
                 "line (default 0)")
      ->type_name("N")
      ->check(nonNegative);
  app.add_option("--skip-last", options->skipLast,
                 "Data columns to leave out at the end of every\n"
                 "line (default 0)")
      ->type_name("N")
      ->check(nonNegative);
  app.add_flag("--all-pairs", options->allPairs,
               "Compare every pair in the file (default: only\n"
               "the pairs within each family)");
  // Has no nonNegative check because a negative N is meaningful. The limit itself is excluded:
  // with the default, a pair needs at least 51 markers.
  app.add_option("--min-genotypes", options->minGenotypes,
                 "Use only pairs with more than N markers typed in\n"
                 "both (default 50; a negative N uses every pair)")
      ->type_name("N");
  std::string method = "classic";
  app.add_option("--method", method,
                 "Outlier score: classic (the larger standardised\n"
                 "distance from the class centre; the default) or\n"
                 "mahalanobis (squared Mahalanobis distance)")
      ->type_name("NAME")
      ->check(methods);
  // Any text is accepted at this point; RunBatch compares it with the pedigree after the analysis
  // and ends with UsageExitStatus if no family matches.
  app.add_option("--family", options->family,
                 "Show only pairs with a person in family ID\n"
                 "(written as in the file)")
      ->type_name("ID");
  // These defaults stand only while --classes is absent; giving the option replaces them.
  std::vector<std::string> classes = {"sib", "half-sib", "parent-offspring", "unrelated"};
  // An option bound to a vector would otherwise go on taking the arguments after it. With
  // allow_extra_args(false), "--classes all study.ped" leaves study.ped to be the input; several
  // classes are joined by commas instead, and each piece is checked on its own.
  app.add_option("--classes", classes,
                 "Classes to show, comma-separated: sib, half-sib,\n"
                 "parent-offspring, unrelated, other, or all\n"
                 "(default: all but other)")
      ->delimiter(',')
      ->allow_extra_args(false)
      ->type_name("LIST")
      ->check(classNames);
  // Output names are stored as typed. Except when merging, RunBatch refuses two that name the same
  // file, or one that names an input, before the analysis starts.
  app.add_option("--summary", options->summaryFile, "Write the pair summary to FILE")
      ->type_name("FILE");
  app.add_option("--table", options->tableFile, "Write the tab-separated pair table to FILE")
      ->type_name("FILE");
  app.add_option("--persons", options->personsFile,
                 "Write the persons, most suspect first, to FILE")
      ->type_name("FILE");
  app.add_option("--mendel", options->mendelFile, "Write the Mendel errors per child to FILE")
      ->type_name("FILE");
  // With negatives refused, the default -1 is the one way to ask for all rows. 0 is a real limit:
  // ProducePairLines then writes just the header.
  app.add_option("--top", options->top,
                 "Write only the N most outlying pairs to the lists\n"
                 "(default: all)")
      ->type_name("N")
      ->check(nonNegative);
  app.add_flag("--flagged-only", options->flaggedOnly,
               "Write only the pairs whose inferred relationship\n"
               "contradicts the pedigree (FLAG 1) to the lists");
  app.add_option("--chart", options->chartFile, "Draw the chart into FILE (.png, .svg or .pdf)")
      ->type_name("FILE")
      ->check(chartName);
  app.add_option("--html", options->htmlFile,
                 "Write the interactive HTML report to FILE: the\n"
                 "chart (hover names a pair, a box or lasso lists\n"
                 "pairs), self-contained")
      ->type_name("FILE");
  std::string axes = "ibs";
  CLI::Validator axesNames = CLI::IsMember({"ibs", "kinship"}, CLI::ignore_case);
  axesNames.description("");
  app.add_option("--axes", axes,
                 "Chart axes: ibs (IBS mean and SD; the default) or\n"
                 "kinship (kinship and IBS0 share)")
      ->type_name("NAME")
      ->check(axesNames);
  app.add_flag("--plain-chart", options->plainChart,
               "Draw the chart as the desktop program shows it,\n"
               "without axis titles and legend");
  // Stays empty when --size is absent, which leaves width and height at 0, meaning the default
  // size.
  std::string size;
  app.add_option("--size", size,
                 "Chart size: pixels for PNG and SVG (default\n"
                 "1600x1200); points (1/72 inch) of the PDF page\n"
                 "(default A4 landscape)")
      ->type_name("WxH")
      ->check(chartSize);
  // The option's handle is kept because an empty title is a valid choice: only its count tells
  // --title "" (no title) from no --title at all (the file's name).
  CLI::Option* titleOption = app.add_option("--title", options->title,
                                            "Chart title (default: the pedigree file's name;\n"
                                            "\"\" for none)")
                                 ->type_name("TEXT");
  app.add_flag("-q,--quiet", options->quiet,
               "No progress bar (it shows only when standard\n"
               "error is a terminal)");
  // The range starts at 1, so 0, which stands for one per core, is reached only by leaving the
  // option out.
  app.add_option("--threads", options->threads,
                 "Threads for comparing and scoring the pairs\n"
                 "(default: one per core)")
      ->type_name("N")
      ->check(CLI::Range(1, 4096));
  app.add_flag("--timings", options->timings,
               "Print the wall time of each stage to standard\n"
               "error");

  // Adds its options to the same app, so it has to come before parsing for them to be recognised
  // and listed in the help.
  AddScaleOptions(app, &options->scale);

  try {
    if (options->scale.merging) {
      // Shifts by one so that "merge" sits where CLI11 expects the program name and is skipped.
      // For "pelmark-batch merge part.1" the parser sees just part.1; unshifted, "merge" would
      // become the first part file. argc is at least 2 here.
      app.parse(argc - 1, argv + 1);
    } else {
      app.parse(argc, argv);
    }
  } catch (const CLI::ParseError& error) {
    // --help and --version also arrive as exceptions. exit prints the help, version or error text
    // and returns 0 for the first two; CLI11's various error codes are folded into the one status
    // the help documents.
    int status = app.exit(error);
    return status == 0 ? 0 : UsageExitStatus;
  }

  // The check ignores case but leaves the text as typed, so "Mahalanobis" must be lowered before
  // comparing. Anything else can only be classic by now.
  options->scoreMethod =
      ToLower(method) == "mahalanobis" ? ScoreMethod::Mahalanobis : ScoreMethod::Classic;
  options->kinshipAxes = ToLower(axes) == "kinship";
  std::vector<std::string> lowered;
  for (const std::string& name : classes) lowered.push_back(ToLower(name));
  // Runs whether or not --classes was given, so for the command line the default list above
  // decides, not the initial values in BatchOptions; keep the two alike.
  SetClassVisibility(lowered, options->classVisible);
  // The result can be ignored because the chartSize check has already accepted this text.
  if (!size.empty()) ParseChartSize(size, &options->chartWidth, &options->chartHeight);
  options->titleGiven = titleOption->count() > 0;
  // Looks at options in combination, which the checks on single options cannot do. It needs
  // kinshipAxes, so it must follow the line that sets it.
  std::string problem = ScaleOptionsProblem(options->scale, options->kinshipAxes);
  if (!problem.empty()) {
    std::cerr << "pelmark-batch: " << problem << "\n";
    return UsageExitStatus;
  }
  // Cannot be mistaken for an exit status, as the other returns give only 0 or UsageExitStatus.
  return -1;
}

}  // namespace pelmark::batch
