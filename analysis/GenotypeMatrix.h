// GenotypeMatrix: the loaded genotypes of every person, laid out for the
// pair step. Built once per load; holds only the loaded markers.
//
// Each marker's alleles are recoded to small dense codes. A marker with at
// most two alleles goes into two bit planes per person, 64 markers a word:
// bit A (at least one copy of the second allele) and bit B (two copies),
// with the pattern A=0 B=1 for an untyped genotype (and for the padding
// after the last marker). A marker with more alleles keeps its two allele
// codes per person (0: untyped), a byte each when no marker has more than
// 255 alleles. Recoding keeps which alleles are equal, so IBS counts are
// those of the original alleles. Movable, not copyable.
#ifndef PELMARK_ANALYSIS_GENOTYPEMATRIX_H_
#define PELMARK_ANALYSIS_GENOTYPEMATRIX_H_

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "pedigree/Pedigree.h"

namespace pelmark {

class GenotypeMatrix {
 public:
  // A genotype of a biallelic marker: copies of the second allele (0, 1 or
  // 2), or Untyped.
  static constexpr int Untyped = -1;

  // Most alleles of one marker whose codes are kept in a byte.
  static constexpr int MaxByteAlleles = 255;

  GenotypeMatrix() = default;
  // persons rows of biallelic and multiallelic markers, every genotype
  // untyped; no multiallelic marker has more than maxAlleles alleles.
  GenotypeMatrix(int persons, int biallelic, int multiallelic, int maxAlleles = MaxByteAlleles);
  GenotypeMatrix(const GenotypeMatrix&) = delete;
  GenotypeMatrix& operator=(const GenotypeMatrix&) = delete;
  GenotypeMatrix(GenotypeMatrix&&) = default;
  GenotypeMatrix& operator=(GenotypeMatrix&&) = default;

  // The same matrix with its bit planes left unset, for a reader that sets
  // every word of every person's planes itself (FillPlanesFromSnpMajor
  // does): a large load then writes its hundreds of megabytes once, not
  // twice. Debug builds fill the planes with a pattern, so that a word a
  // reader leaves unset shows in the tests.
  static GenotypeMatrix WithPlanesUnset(int persons, int biallelic, int multiallelic,
                                        int maxAlleles = MaxByteAlleles);

  // The genotypes of every person of a prepared pedigree (in its order) at
  // the markers whose registry indexes markerIndexes lists. A genotype is
  // typed when both alleles are nonzero. Built on `threads` threads (0:
  // one per core); the matrix is the same for any count.
  static GenotypeMatrix FromPedigree(const Pedigree& pedigree,
                                     const std::vector<int>& markerIndexes, int threads = 1);

  // REQUIRES: 0 <= person < Persons(), 0 <= marker < BiallelicMarkers(),
  // genotype 0, 1, 2 or Untyped.
  void SetBiallelic(int person, int marker, int genotype);
  // REQUIRES: marker < MultiallelicMarkers(); codes 0 (untyped) or a
  // marker's dense allele code from 1 to maxAlleles; a genotype is typed
  // when both are nonzero (a half-typed one is stored as untyped).
  void SetMultiallelic(int person, int marker, uint32_t allele1, uint32_t allele2);

  int Persons() const { return persons; }
  int BiallelicMarkers() const { return biallelic; }
  int MultiallelicMarkers() const { return multiallelic; }
  // 64-marker words in each bit plane of a person.
  int Words() const { return words; }

  // The person's A plane (Words() words) followed by its B plane. (Pointer
  // arithmetic, not indexing: an array is empty when its kind of marker is
  // missing.)
  const uint64_t* Planes(int person) const { return planes.data() + size_t(person) * 2 * words; }
  // The same planes for writing, for readers that fill whole words (a set
  // B bit with a clear A bit is untyped; padding markers must stay so).
  uint64_t* MutablePlanes(int person) { return planes.data() + size_t(person) * 2 * words; }
  // True when the allele codes are kept in bytes.
  bool HasByteCodes() const { return byteCodes; }
  // The person's first allele code at every multiallelic marker, then the
  // second at every one. REQUIRES: HasByteCodes() (ByteCodes) or not
  // (WideCodes).
  const uint8_t* ByteCodes(int person) const {
    return narrow.data() + size_t(person) * 2 * multiallelic;
  }
  const uint32_t* WideCodes(int person) const {
    return wide.data() + size_t(person) * 2 * multiallelic;
  }

 private:
  // Leaves new elements uninitialised where a vector would zero them.
  template <typename T>
  struct UnsetAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
      using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <typename U>
    UnsetAllocator(const UnsetAllocator<U>&) {}  // NOLINT: as std::allocator
    template <typename U>
    void construct(U* place) {
      ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
      ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
  };
  struct PlanesUnset {};
  GenotypeMatrix(PlanesUnset, int persons, int biallelic, int multiallelic, int maxAlleles);

  int persons = 0;
  int biallelic = 0;
  int multiallelic = 0;
  int words = 0;
  bool byteCodes = true;
  std::vector<uint64_t, UnsetAllocator<uint64_t>> planes;
  std::vector<uint8_t> narrow;
  std::vector<uint32_t> wide;
};

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_GENOTYPEMATRIX_H_
