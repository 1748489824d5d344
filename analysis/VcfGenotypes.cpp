#include "analysis/VcfGenotypes.h"

#include <htslib/bgzf.h>
#include <htslib/hfile.h>
#include <htslib/hts.h>
#include <htslib/vcf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "analysis/PairAnalysis.h"
#include "analysis/PairStore.h"
#include "analysis/SnpMajorPlanes.h"
#include "lib/Error.h"
#include "lib/FileBytes.h"

namespace pelmark {

namespace {

// Quiets htslib's own messages while it lives: problems are reported once,
// by RaiseError, naming the file and record.
class QuietHtslib {
 public:
  QuietHtslib() : previous(hts_get_log_level()) { hts_set_log_level(HTS_LOG_OFF); }
  ~QuietHtslib() { hts_set_log_level(previous); }
  QuietHtslib(const QuietHtslib&) = delete;
  QuietHtslib& operator=(const QuietHtslib&) = delete;

 private:
  htsLogLevel previous;
};

// The open file, its header and one record, released together.
struct VcfFile {
  htsFile* file = nullptr;
  bcf_hdr_t* header = nullptr;
  bcf1_t* record = nullptr;
  int32_t* gt = nullptr;
  int gtSize = 0;

  ~VcfFile() {
    std::free(gt);
    if (record != nullptr) bcf_destroy(record);
    if (header != nullptr) bcf_hdr_destroy(header);
    if (file != nullptr) hts_close(file);
  }
};

// The pedigree index of each sample, or -1 for a sample without a person.
std::vector<int> MatchSamples(const bcf_hdr_t* header, const std::string& vcfPath,
                              const std::string& pedigreePath, const Pedigree& pedigree) {
  std::unordered_map<std::string, int> byJoined;
  std::unordered_map<std::string, int> byIndividual;  // -2: in several families
  for (int i = 0; i < pedigree.personCount; i++) {
    const Person& person = *pedigree.persons[i];
    const std::string individual = person.personId.Text();
    byJoined.emplace(std::string(person.familyId.Text()) + "_" + individual, i);
    auto [at, added] = byIndividual.emplace(individual, i);
    if (!added) at->second = -2;
  }
  const int samples = bcf_hdr_nsamples(header);
  std::vector<int> rowOfSample(samples, -1);
  std::vector<int> sampleOfPerson(pedigree.personCount, -1);
  int unmatched = 0;
  for (int s = 0; s < samples; s++) {
    const std::string name = header->samples[s];
    int person = -1;
    if (auto joined = byJoined.find(name); joined != byJoined.end()) {
      person = joined->second;
    } else if (auto single = byIndividual.find(name);
               single != byIndividual.end() && single->second >= 0) {
      person = single->second;
    }
    if (person < 0) {
      unmatched++;
      continue;
    }
    if (sampleOfPerson[person] >= 0)
      RaiseError("Genotype file %s: samples %s and %s both belong to individual %s of family %s",
                 vcfPath.c_str(), header->samples[sampleOfPerson[person]], name.c_str(),
                 pedigree.persons[person]->personId.Text(),
                 pedigree.persons[person]->familyId.Text());
    sampleOfPerson[person] = s;
    rowOfSample[s] = person;
  }
  if (unmatched == samples)
    RaiseError("The pedigree file %s names none of the %d samples of %s (a sample must be named "
               "as an individual, or as FAMILY_INDIVIDUAL)",
               pedigreePath.c_str(), samples, vcfPath.c_str());
  if (unmatched > 0) {
    std::fprintf(stderr, "Warning: %d of the %d samples of %s are not in the pedigree file %s "
                 "and are left out\n",
                 unmatched, samples, vcfPath.c_str(), pedigreePath.c_str());
    std::fflush(stderr);
  }
  return rowOfSample;
}

// One call: its two allele indexes, or typed false.
struct Call {
  bool typed = false;
  int allele1 = 0;
  int allele2 = 0;
};

Call ReadCall(const int32_t* values, int ploidy, bool haploidAsHomozygous) {
  int alleles[2] = {0, 0};
  int count = 0;
  for (int k = 0; k < ploidy; k++) {
    if (values[k] == bcf_int32_vector_end) break;
    if (bcf_gt_is_missing(values[k])) return Call{};
    if (count == 2) return Call{};  // more than two alleles
    alleles[count++] = bcf_gt_allele(values[k]);
  }
  if (count == 2) return Call{true, alleles[0], alleles[1]};
  if (count == 1 && haploidAsHomozygous) return Call{true, alleles[0], alleles[0]};
  return Call{};
}

// The most bytes a BGZF stream of compressedBytes can hold once inflated:
// every block holds at most 64 KiB and takes at least 28 bytes (header,
// an empty deflate stream, trailer). A margin of one block more.
int64_t MostInflatedBytes(int64_t compressedBytes) {
  return (compressedBytes / 28 + 1) * 65536 + 65536;
}

// Refuses a BCF whose header declares more text than the input, of
// inputBytes (unknown when negative), could hold, before htslib allocates
// that much: a damaged length field would otherwise cost gigabytes. Reads
// the stream's first block, which the header reading then goes on from.
// That block must hold the header's first nine bytes, as every writer puts
// them there; a first block that cannot be read or holds fewer is refused
// too, or the header reading would go on to a later block unchecked.
void CheckBcfHeaderLength(VcfFile& input, int64_t inputBytes, const std::string& vcfPath) {
  if (inputBytes < 0 || hts_get_format(input.file)->format != bcf) return;
  BGZF* stream = input.file->fp.bgzf;
  if (stream->block_length == 0 && bgzf_read_block(stream) != 0)
    RaiseError("Genotype file %s: its header cannot be read", vcfPath.c_str());
  const auto* block = static_cast<const unsigned char*>(stream->uncompressed_block);
  const int available = stream->block_length - stream->block_offset;
  // "BCF", two version bytes, then the header text's length (little endian).
  if (available < 9) RaiseError("Genotype file %s: its header cannot be read", vcfPath.c_str());
  const unsigned char* length = block + stream->block_offset + 5;
  const int64_t declared = static_cast<int64_t>(length[0]) | static_cast<int64_t>(length[1]) << 8 |
                           static_cast<int64_t>(length[2]) << 16 |
                           static_cast<int64_t>(length[3]) << 24;
  if (declared > MostInflatedBytes(inputBytes))
    RaiseError("Genotype file %s: its header cannot be read", vcfPath.c_str());
}

// Reads the genotypes of the opened file (input.file) for the persons of
// pedigree (prepared).
GenotypeMatrix ReadOpenVcf(VcfFile& input, int64_t inputBytes, const std::string& vcfPath,
                           const std::string& pedigreePath, const VcfReadOptions& options,
                           Pedigree& pedigree) {
  const htsExactFormat format = hts_get_format(input.file)->format;
  if (format != vcf && format != bcf)
    RaiseError("Genotype file %s is not a VCF or BCF file", vcfPath.c_str());
  CheckBcfHeaderLength(input, inputBytes, vcfPath);
  input.header = bcf_hdr_read(input.file);
  if (input.header == nullptr)
    RaiseError("Genotype file %s: its header cannot be read", vcfPath.c_str());
  // A second thread decompresses ahead, unless the caller asked for one thread.
  if (options.threads != 1) hts_set_threads(input.file, 2);
  input.record = bcf_init();

  const std::vector<int> rowOfSample = MatchSamples(input.header, vcfPath, pedigreePath, pedigree);
  const int samples = static_cast<int>(rowOfSample.size());
  const size_t rowBytes = (static_cast<size_t>(samples) + 3) / 4;

  std::vector<uint8_t> snpRows;          // biallelic sites, 2-bit codes of allele 0's copies
  std::vector<uint32_t> multiallelic;    // per site and sample: two codes (allele + 1, 0 untyped)
  int biallelicSites = 0, multiallelicSites = 0, maxAlleles = 0;
  std::vector<signed char> chosenContig;  // by contig id: -1 unknown, 0 no, 1 yes
  long long recordNumber = 0;
  const ReportedProgress progress(options.progress);

  for (;;) {
    // Records of many samples take a while each: the caller's stop request
    // is looked at every 1024 of them.
    if (recordNumber % 1024 == 1023) progress.CheckStop();
    const int status = bcf_read(input.file, input.header, input.record);
    if (status == -1) break;
    recordNumber++;
    bcf1_t* record = input.record;
    const int ignorable = BCF_ERR_CTG_UNDEF | BCF_ERR_TAG_UNDEF;
    if (status < -1 || (record->errcode & ~ignorable) != 0)
      RaiseError("Genotype file %s: record %lld cannot be read", vcfPath.c_str(), recordNumber);
    if (static_cast<int>(record->n_sample) != samples)
      RaiseError("Genotype file %s: record %lld holds %d samples, but the header names %d",
                 vcfPath.c_str(), recordNumber, static_cast<int>(record->n_sample), samples);
    const int contig = record->rid;
    if (contig < 0) RaiseError("Genotype file %s: record %lld names no chromosome",
                               vcfPath.c_str(), recordNumber);
    if (contig >= static_cast<int>(chosenContig.size())) chosenContig.resize(contig + 1, -1);
    if (chosenContig[contig] < 0)
      chosenContig[contig] =
          options.chromosomes.Includes(bcf_seqname(input.header, record), false) ? 1 : 0;
    if (chosenContig[contig] == 0) continue;

    const int values = bcf_get_genotypes(input.header, record, &input.gt, &input.gtSize);
    if (values == -3) continue;  // no GT at this site
    if (values < 0 || samples == 0 || values % samples != 0)
      RaiseError("Genotype file %s: the GT field of record %lld (%s:%lld) cannot be read",
                 vcfPath.c_str(), recordNumber, bcf_seqname(input.header, record),
                 static_cast<long long>(record->pos) + 1);
    const int ploidy = values / samples;
    const int alleles = record->n_allele;
    const bool biallelic = alleles <= 2;
    size_t rowStart = 0, codeStart = 0;
    if (biallelic) {
      rowStart = snpRows.size();
      snpRows.resize(rowStart + rowBytes, 0);
    } else {
      codeStart = multiallelic.size();
      multiallelic.resize(codeStart + 2 * static_cast<size_t>(samples), 0);
    }
    for (int s = 0; s < samples; s++) {
      Call call = ReadCall(input.gt + static_cast<size_t>(s) * ploidy, ploidy,
                           options.haploidAsHomozygous);
      if (call.typed && (call.allele1 >= alleles || call.allele2 >= alleles))
        RaiseError("Genotype file %s: record %lld (%s:%lld) calls allele %d of a site with %d",
                   vcfPath.c_str(), recordNumber, bcf_seqname(input.header, record),
                   static_cast<long long>(record->pos) + 1, std::max(call.allele1, call.allele2),
                   alleles);
      if (biallelic) {
        const int copies =
            call.typed ? (call.allele1 == 0) + (call.allele2 == 0) : GenotypeMatrix::Untyped;
        snpRows[rowStart + s / 4] |= static_cast<uint8_t>(SnpMajorCode(copies) << (2 * (s % 4)));
      } else if (call.typed) {
        multiallelic[codeStart + 2 * s] = static_cast<uint32_t>(call.allele1 + 1);
        multiallelic[codeStart + 2 * s + 1] = static_cast<uint32_t>(call.allele2 + 1);
      }
    }
    if (biallelic) {
      biallelicSites++;
    } else {
      multiallelicSites++;
      maxAlleles = std::max(maxAlleles, alleles);
    }
    if (static_cast<int64_t>(biallelicSites) + multiallelicSites > MaxPairMarkers)
      RaiseError("Genotype file %s holds more than %lld sites; at most that many can be compared.",
                 vcfPath.c_str(), static_cast<long long>(MaxPairMarkers));
  }

  GenotypeMatrix matrix = GenotypeMatrix::WithPlanesUnset(
      pedigree.personCount, biallelicSites, multiallelicSites, std::max(maxAlleles, 1));
  std::vector<const uint8_t*> rows(static_cast<size_t>(biallelicSites));
  for (int i = 0; i < biallelicSites; i++) rows[i] = snpRows.data() + rowBytes * i;
  FillPlanesFromSnpMajor(rows, samples, rowOfSample, options.threads, matrix, options.progress);
  for (int m = 0; m < multiallelicSites; m++) {
    const uint32_t* codes = multiallelic.data() + static_cast<size_t>(m) * 2 * samples;
    for (int s = 0; s < samples; s++) {
      if (rowOfSample[s] >= 0) matrix.SetMultiallelic(rowOfSample[s], m, codes[2 * s], codes[2 * s + 1]);
    }
  }
  return matrix;
}

}  // namespace

GenotypeMatrix ReadVcfGenotypes(const std::string& vcfPath, const std::string& pedigreePath,
                                const VcfReadOptions& options, Pedigree& pedigree) {
  BuildLoadLayout(pedigree, 0, 0);
  RaiseIfError(pedigree.LoadFile(pedigreePath.c_str(),
                                 ReportedProgress(options.progress).AsStopRequest()));

  QuietHtslib quiet;
  VcfFile input;
  input.file = hts_open(vcfPath.c_str(), "r");
  if (input.file == nullptr) RaiseError("Couldn't open genotype file %s", vcfPath.c_str());
  return ReadOpenVcf(input, RegularFileBytes(vcfPath.c_str()), vcfPath, pedigreePath, options, pedigree);
}

GenotypeMatrix ReadVcfGenotypesInMemory(std::string_view vcfBytes, std::string_view pedigreeText,
                                        const VcfReadOptions& options, Pedigree& pedigree) {
  const std::string vcfPath = "(genotypes in memory)";
  const std::string pedigreePath = "(pedigree in memory)";
  BuildLoadLayout(pedigree, 0, 0);
  RaiseIfError(pedigree.ReadText(pedigreeText.data(), pedigreeText.size()));

  QuietHtslib quiet;
  VcfFile input;
  // The memory stream takes the copy and frees it when it closes.
  char* copy = static_cast<char*>(std::malloc(vcfBytes.size() + 1));
  if (copy == nullptr) throw std::bad_alloc();
  if (!vcfBytes.empty()) std::memcpy(copy, vcfBytes.data(), vcfBytes.size());
  hFILE* memory = hopen("mem:", "rb:", copy, vcfBytes.size());
  if (memory == nullptr) {
    std::free(copy);
    RaiseError("Couldn't open genotype file %s", vcfPath.c_str());
  }
  input.file = hts_hopen(memory, vcfPath.c_str(), "rb");
  if (input.file == nullptr) {
    hclose_abruptly(memory);
    RaiseError("Couldn't open genotype file %s", vcfPath.c_str());
  }
  return ReadOpenVcf(input, static_cast<int64_t>(vcfBytes.size()), vcfPath, pedigreePath, options,
                     pedigree);
}

}  // namespace pelmark
