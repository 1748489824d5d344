#include "analysis/GenotypeMatrix.h"

#include <algorithm>
#include <memory>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "analysis/ParallelWork.h"
#include "lib/Check.h"
#include "lib/HugePages.h"
#include "pedigree/Person.h"

namespace pelmark {

namespace {

// Every bit of a word whose markers are all untyped: A=0, B=1.
const uint64_t AllUntypedB = ~uint64_t{0};

// Alleles below this are kept as bits where a marker has more than two;
// nearly every allele of a multiallelic marker (microsatellite repeat
// counts and fragment lengths) is.
const int SmallAlleles = 1024;

// The third and later alleles of one marker: small ones as bits, others in
// a sorted list.
struct MoreAlleles {
  uint64_t small[SmallAlleles / 64] = {};
  std::vector<int> large;

  void Add(int allele) {
    if (allele < SmallAlleles) {
      small[allele / 64] |= uint64_t{1} << (allele % 64);
      return;
    }
    auto at = std::lower_bound(large.begin(), large.end(), allele);
    if (at == large.end() || *at != allele) large.insert(at, allele);
  }

  bool Has(int allele) const {
    if (allele < SmallAlleles) return (small[allele / 64] >> (allele % 64)) & 1;
    return std::binary_search(large.begin(), large.end(), allele);
  }

  void AppendTo(std::vector<int>* list) const {
    for (int w = 0; w < SmallAlleles / 64; w++) {
      for (uint64_t bits = small[w]; bits != 0; bits &= bits - 1) {
        list->push_back(w * 64 + __builtin_ctzll(bits));
      }
    }
    list->insert(list->end(), large.begin(), large.end());
  }
};

// The alleles seen at each marker by one part of the persons. Nearly every
// marker has one or two alleles, so the first two are kept in flat arrays
// and compared with directly; a third allele goes into the marker's
// MoreAlleles, made when first needed.
// Allele 0 never occurs in a typed genotype, so it marks an empty place.
struct AllelesSeen {
  explicit AllelesSeen(size_t markers) : first(markers, 0), second(markers, 0), more(markers) {}

  bool Has(size_t m, int allele) const {
    return allele == first[m] || allele == second[m] || (more[m] && more[m]->Has(allele));
  }

  // Notes the typed genotype's alleles unless both were seen.
  void NoteGenotype(size_t m, int allele1, int allele2) {
    if (Has(m, allele1) && Has(m, allele2)) return;
    Note(m, allele1);
    Note(m, allele2);
  }

  void Note(size_t m, int allele) {
    if (allele == first[m] || allele == second[m]) return;
    if (first[m] == 0) {
      first[m] = allele;
    } else if (second[m] == 0) {
      second[m] = allele;
    } else {
      if (!more[m]) more[m] = std::make_unique<MoreAlleles>();
      more[m]->Add(allele);
    }
  }

  std::vector<int> first, second;
  std::vector<std::unique_ptr<MoreAlleles>> more;
};

// True when the indexes are a run of consecutive registry indexes, so that
// the genotypes they name lie side by side in each person's array.
bool Contiguous(const std::vector<int>& indexes) {
  for (size_t m = 1; m < indexes.size(); m++) {
    if (indexes[m] != indexes[0] + static_cast<int>(m)) return false;
  }
  return !indexes.empty();
}

// Adds one biallelic genotype, marker j of its word, to the word's A and B
// bits: typed, A when a copy of the counted allele is there and B when two
// are; untyped, A=0 and B=1. Without branches, as typed and untyped
// genotypes mix unpredictably.
inline void AddGenotypeBits(const AllelePair& g, int counted, int j, uint64_t& aWord,
                            uint64_t& bWord) {
  const uint64_t typed = (g.allele1 != 0) & (g.allele2 != 0);
  const uint64_t copies = uint64_t(g.allele1 == counted) + uint64_t(g.allele2 == counted);
  aWord |= (typed & (copies != 0)) << j;
  bWord &= ~((typed & (copies != 2)) << j);
}

// The AVX2 forms of the two loops over every genotype of a load, for
// markers whose genotypes lie side by side: eight genotypes a step. They
// run only where the processor has AVX2 (HasAvx2), and give exactly what
// the plain loops give.
#if defined(__x86_64__)
bool HasAvx2() { return __builtin_cpu_supports("avx2"); }

// The first alleles of the eight genotypes at g, and their second alleles,
// each in genotype order.
__attribute__((target("avx2"))) inline void SplitAlleles(const AllelePair* g, __m256i* first,
                                                         __m256i* second) {
  const __m256 low = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(g)));
  const __m256 high =
      _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(g + 4)));
  // The shuffles leave genotypes 0, 1, 4, 5 in the low half and 2, 3, 6, 7
  // in the high half; the permutation puts them in order.
  const int inOrder = _MM_SHUFFLE(3, 1, 2, 0);
  *first = _mm256_permute4x64_epi64(
      _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0))), inOrder);
  *second = _mm256_permute4x64_epi64(
      _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1))), inOrder);
}
#else
bool HasAvx2() { return false; }
#endif

// Notes the alleles of the genotypes at g (markers 0 on of seen) eight at a
// time, and returns how many it went through (a multiple of eight; the
// caller does the rest). A step whose genotypes are all untyped or of
// alleles seen before costs a few instructions.
#if defined(__x86_64__)
__attribute__((target("avx2"))) size_t NoteAllelesAvx2(const AllelePair* g, size_t markers,
                                                       AllelesSeen& seen) {
  const __m256i zero = _mm256_setzero_si256();
  size_t m = 0;
  for (; m + 8 <= markers; m += 8) {
    __m256i a1, a2;
    SplitAlleles(g + m, &a1, &a2);
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&seen.first[m]));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&seen.second[m]));
    const __m256i untyped = _mm256_or_si256(_mm256_cmpeq_epi32(a1, zero), _mm256_cmpeq_epi32(a2, zero));
    const __m256i seen1 =
        _mm256_or_si256(_mm256_cmpeq_epi32(a1, first), _mm256_cmpeq_epi32(a1, second));
    const __m256i seen2 =
        _mm256_or_si256(_mm256_cmpeq_epi32(a2, first), _mm256_cmpeq_epi32(a2, second));
    const __m256i known = _mm256_or_si256(untyped, _mm256_and_si256(seen1, seen2));
    // The genotypes whose alleles are not both among the first two seen:
    // new alleles, or those of a marker with more than two.
    for (uint32_t unknown = ~_mm256_movemask_ps(_mm256_castsi256_ps(known)) & 0xff; unknown != 0;
         unknown &= unknown - 1) {
      const size_t k = m + __builtin_ctz(unknown);
      seen.NoteGenotype(k, g[k].allele1, g[k].allele2);
    }
  }
  return m;
}
#else
size_t NoteAllelesAvx2(const AllelePair*, size_t, AllelesSeen&) { return 0; }
#endif

// The distinct alleles of every typed genotype of each loaded marker, each
// list sorted. Each thread reads a part of the persons, person by person as
// the genotypes lie in memory; the parts' alleles are then merged.
std::vector<std::vector<int>> DistinctAlleles(const Pedigree& pedigree,
                                              const std::vector<int>& markerIndexes,
                                              int threads) {
  const size_t markers = markerIndexes.size();
  const int persons = pedigree.personCount;
  const int parts = std::max(1, std::min(threads, persons));
  std::vector<AllelesSeen> seen;
  for (int part = 0; part < parts; part++) seen.emplace_back(markers);
  const bool vectors = Contiguous(markerIndexes) && HasAvx2();
  RunTasks(parts, parts, [&](int64_t part) {
    AllelesSeen& mine = seen[part];
    const int begin = static_cast<int>(persons * part / parts);
    const int end = static_cast<int>(persons * (part + 1) / parts);
    for (int p = begin; p < end; p++) {
      const AllelePair* genotypes = pedigree.persons[p]->genotypes;
      size_t m = 0;
      if (vectors) m = NoteAllelesAvx2(genotypes + markerIndexes[0], markers, mine);
      for (; m < markers; m++) {
        // (Hot: once per genotype.) Almost every genotype is untyped or
        // of alleles already seen, so that is tested with one branch.
        const AllelePair& g = genotypes[markerIndexes[m]];
        const int a1 = g.allele1, a2 = g.allele2;
        const bool untyped = (a1 == 0) | (a2 == 0);
        const bool seen1 = (a1 == mine.first[m]) | (a1 == mine.second[m]);
        const bool seen2 = (a2 == mine.first[m]) | (a2 == mine.second[m]);
        if (untyped | (seen1 & seen2)) continue;
        mine.NoteGenotype(m, a1, a2);
      }
    }
  });
  std::vector<std::vector<int>> alleles(markers);
  for (size_t m = 0; m < markers; m++) {
    std::vector<int>& list = alleles[m];
    for (const AllelesSeen& part : seen) {
      if (part.first[m] != 0) list.push_back(part.first[m]);
      if (part.second[m] != 0) list.push_back(part.second[m]);
      if (part.more[m]) part.more[m]->AppendTo(&list);
    }
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  return alleles;
}

// The dense code (from 1) of an allele of a sorted allele list.
uint32_t AlleleCode(const std::vector<int>& list, int allele) {
  return static_cast<uint32_t>(std::lower_bound(list.begin(), list.end(), allele) - list.begin() +
                               1);
}

// The codes of the alleles of the multiallelic markers (AlleleCode), looked
// up in a table over each marker's range of alleles where that range is
// short (repeat counts and fragment lengths lie close together), else
// searched for in its list. (Hot: twice per multiallelic genotype.)
class AlleleCoder {
 public:
  // lists: the sorted allele lists of the multiallelic markers, in order.
  explicit AlleleCoder(std::vector<const std::vector<int>*> lists) : lists(std::move(lists)) {
    const size_t maxTableEntries = size_t{1} << 22;  // 16 MiB at most
    for (const std::vector<int>* list : this->lists) {
      Range range;
      const int64_t span = int64_t{list->back()} - list->front() + 1;
      if (span <= SmallAlleles && codes.size() + static_cast<size_t>(span) <= maxTableEntries) {
        range.low = list->front();
        range.span = static_cast<int>(span);
        range.start = codes.size();
        codes.resize(codes.size() + static_cast<size_t>(span), 0);
        for (size_t i = 0; i < list->size(); i++) {
          codes[range.start + static_cast<size_t>((*list)[i] - range.low)] =
              static_cast<uint32_t>(i + 1);
        }
      }
      ranges.push_back(range);
    }
  }

  uint32_t Code(int marker, int allele) const {
    const Range& range = ranges[static_cast<size_t>(marker)];
    const int64_t place = int64_t{allele} - range.low;
    if (place >= 0 && place < range.span) return codes[range.start + static_cast<size_t>(place)];
    return AlleleCode(*lists[static_cast<size_t>(marker)], allele);
  }

 private:
  struct Range {
    int low = 0;
    int span = 0;  // 0: no table
    size_t start = 0;
  };

  std::vector<const std::vector<int>*> lists;
  std::vector<Range> ranges;
  std::vector<uint32_t> codes;
};

// Writes one person's A and B planes (words words each) from its genotypes
// at the biallelic markers, each word built in registers and stored once.
// (Hot: once per genotype of the load.)
void FillPlanes(const AllelePair* genotypes, const std::vector<int>& biallelicIndexes,
                const std::vector<int>& countedAllele, int words, uint64_t* a, uint64_t* b) {
  const int biallelic = static_cast<int>(biallelicIndexes.size());
  for (int w = 0; w < words; w++) {
    uint64_t aWord = 0, bWord = AllUntypedB;  // padding after the last marker: untyped
    const int first = w * 64;
    const int count = std::min(64, biallelic - first);
    for (int j = 0; j < count; j++) {
      AddGenotypeBits(genotypes[biallelicIndexes[first + j]], countedAllele[first + j], j, aWord,
                      bWord);
    }
    a[w] = aWord;
    b[w] = bWord;
  }
}

// FillPlanes for biallelic markers whose genotypes lie side by side from g
// on, eight genotypes a step.
#if defined(__x86_64__)
__attribute__((target("avx2"))) void FillPlanesAvx2(const AllelePair* g,
                                                    const std::vector<int>& countedAllele,
                                                    int words, uint64_t* a, uint64_t* b) {
  const int biallelic = static_cast<int>(countedAllele.size());
  const __m256i zero = _mm256_setzero_si256();
  for (int w = 0; w < words; w++) {
    uint64_t aWord = 0, bWord = AllUntypedB;
    const int first = w * 64;
    const int count = std::min(64, biallelic - first);
    int j = 0;
    for (; j + 8 <= count; j += 8) {
      __m256i a1, a2;
      SplitAlleles(g + first + j, &a1, &a2);
      const __m256i counted =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&countedAllele[first + j]));
      const __m256i untyped =
          _mm256_or_si256(_mm256_cmpeq_epi32(a1, zero), _mm256_cmpeq_epi32(a2, zero));
      const __m256i copy1 = _mm256_cmpeq_epi32(a1, counted);
      const __m256i copy2 = _mm256_cmpeq_epi32(a2, counted);
      // A: typed with a copy; B: untyped or two copies.
      const uint64_t aBits = static_cast<uint32_t>(_mm256_movemask_ps(
          _mm256_castsi256_ps(_mm256_andnot_si256(untyped, _mm256_or_si256(copy1, copy2)))));
      const uint64_t notB = static_cast<uint32_t>(~_mm256_movemask_ps(_mm256_castsi256_ps(
                                _mm256_or_si256(untyped, _mm256_and_si256(copy1, copy2))))) &
                            0xff;
      aWord |= aBits << j;
      bWord &= ~(notB << j);
    }
    for (; j < count; j++) AddGenotypeBits(g[first + j], countedAllele[first + j], j, aWord, bWord);
    a[w] = aWord;
    b[w] = bWord;
  }
}
#else
void FillPlanesAvx2(const AllelePair*, const std::vector<int>&, int, uint64_t*, uint64_t*) {}
#endif

}  // namespace

GenotypeMatrix::GenotypeMatrix(PlanesUnset, int persons, int biallelic, int multiallelic,
                               int maxAlleles)
    : persons(persons),
      biallelic(biallelic),
      multiallelic(multiallelic),
      words((biallelic + 63) / 64),
      byteCodes(maxAlleles <= MaxByteAlleles) {
  PELMARK_CHECK(persons >= 0 && biallelic >= 0 && multiallelic >= 0);
  // The planes of a large load are hundreds of megabytes: huge pages
  // before the first touch save most of the page faults.
  const size_t planeWords = size_t(persons) * 2 * words;
  planes.reserve(planeWords);
  AdviseHugePages(planes.data(), planeWords * sizeof(uint64_t));
  planes.resize(planeWords);  // not written: UnsetAllocator
  if (byteCodes) {
    narrow.assign(size_t(persons) * 2 * multiallelic, 0);
  } else {
    wide.assign(size_t(persons) * 2 * multiallelic, 0);
  }
}

GenotypeMatrix::GenotypeMatrix(int persons, int biallelic, int multiallelic, int maxAlleles)
    : GenotypeMatrix(PlanesUnset(), persons, biallelic, multiallelic, maxAlleles) {
  // A planes all 0, B planes all 1: every genotype untyped.
  for (int p = 0; p < persons; p++) {
    uint64_t* a = planes.data() + size_t(p) * 2 * words;
    std::fill(a, a + words, uint64_t{0});
    std::fill(a + words, a + 2 * words, AllUntypedB);
  }
}

GenotypeMatrix GenotypeMatrix::WithPlanesUnset(int persons, int biallelic, int multiallelic,
                                               int maxAlleles) {
  GenotypeMatrix matrix(PlanesUnset(), persons, biallelic, multiallelic, maxAlleles);
#ifndef NDEBUG
  std::fill(matrix.planes.begin(), matrix.planes.end(), 0xa5a5a5a5a5a5a5a5ULL);
#endif
  return matrix;
}

void GenotypeMatrix::SetBiallelic(int person, int marker, int genotype) {
  PELMARK_CHECK(person >= 0 && person < persons && marker >= 0 && marker < biallelic);
  uint64_t* a = planes.data() + size_t(person) * 2 * words;
  uint64_t* b = a + words;
  const uint64_t bit = uint64_t{1} << (marker % 64);
  const int w = marker / 64;
  const bool aBit = genotype == 1 || genotype == 2;
  const bool bBit = genotype == 2 || genotype == Untyped;
  a[w] = aBit ? (a[w] | bit) : (a[w] & ~bit);
  b[w] = bBit ? (b[w] | bit) : (b[w] & ~bit);
}

void GenotypeMatrix::SetMultiallelic(int person, int marker, uint32_t allele1, uint32_t allele2) {
  PELMARK_CHECK(person >= 0 && person < persons && marker >= 0 && marker < multiallelic);
  PELMARK_CHECK(!byteCodes || (allele1 <= MaxByteAlleles && allele2 <= MaxByteAlleles));
  if (allele1 == 0 || allele2 == 0) allele1 = allele2 = 0;
  const size_t first = size_t(person) * 2 * multiallelic + marker;
  const size_t second = first + multiallelic;
  if (byteCodes) {
    narrow[first] = static_cast<uint8_t>(allele1);
    narrow[second] = static_cast<uint8_t>(allele2);
  } else {
    wide[first] = allele1;
    wide[second] = allele2;
  }
}

GenotypeMatrix GenotypeMatrix::FromPedigree(const Pedigree& pedigree,
                                            const std::vector<int>& markerIndexes, int threads) {
  const int n = pedigree.personCount;
  const int threadCount = ThreadCount(threads);
  std::vector<std::vector<int>> alleles = DistinctAlleles(pedigree, markerIndexes, threadCount);
  std::vector<int> biallelicIndexes, multiallelicIndexes;
  std::vector<int> countedAllele;  // per biallelic marker: the allele a genotype counts
  std::vector<size_t> multiallelicLists;
  size_t maxAlleles = 0;
  for (size_t m = 0; m < markerIndexes.size(); m++) {
    if (alleles[m].size() <= 2) {
      biallelicIndexes.push_back(markerIndexes[m]);
      countedAllele.push_back(alleles[m].size() == 2 ? alleles[m][1] : 0);
    } else {
      multiallelicIndexes.push_back(markerIndexes[m]);
      multiallelicLists.push_back(m);
      maxAlleles = std::max(maxAlleles, alleles[m].size());
    }
  }

  const int biallelic = static_cast<int>(biallelicIndexes.size());
  const int multiallelic = static_cast<int>(multiallelicIndexes.size());
  std::vector<const std::vector<int>*> multiallelicAlleles;
  for (size_t list : multiallelicLists) multiallelicAlleles.push_back(&alleles[list]);
  const AlleleCoder coder(std::move(multiallelicAlleles));
  const bool vectors = Contiguous(biallelicIndexes) && HasAvx2();
  // Every word of the planes is written below.
  GenotypeMatrix matrix(PlanesUnset(), n, biallelic, multiallelic, static_cast<int>(maxAlleles));
  // Blocks of persons, a few per thread so that uneven speeds even out.
  const int64_t blocks = std::min<int64_t>(n, int64_t{threadCount} * 8);
  RunTasks(threadCount, blocks, [&](int64_t block) {
    const int begin = static_cast<int>(n * block / blocks);
    const int end = static_cast<int>(n * (block + 1) / blocks);
    for (int p = begin; p < end; p++) {
      const AllelePair* genotypes = pedigree.persons[p]->genotypes;
      uint64_t* a = matrix.planes.data() + size_t(p) * 2 * matrix.words;
      if (vectors) {
        FillPlanesAvx2(genotypes + biallelicIndexes[0], countedAllele, matrix.words, a,
                       a + matrix.words);
      } else {
        FillPlanes(genotypes, biallelicIndexes, countedAllele, matrix.words, a, a + matrix.words);
      }
      for (int m = 0; m < multiallelic; m++) {
        const AllelePair& g = genotypes[multiallelicIndexes[m]];
        if (!g.IsTyped()) continue;
        matrix.SetMultiallelic(p, m, coder.Code(m, g.allele1), coder.Code(m, g.allele2));
      }
    }
  });
  return matrix;
}

}  // namespace pelmark
