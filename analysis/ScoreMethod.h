// ScoreMethod: how a pair's outlier score measures its distance from the
// centre of its class (PairSums.h, PairScoring.h). The names are the ones
// the batch tool's --method and the Python module's method= take.
#ifndef PELMARK_ANALYSIS_SCOREMETHOD_H_
#define PELMARK_ANALYSIS_SCOREMETHOD_H_

namespace pelmark {

enum class ScoreMethod {
  Classic,      // the larger of the two standardised distances
  Mahalanobis,  // the squared Mahalanobis distance
};

// "classic" or "mahalanobis".
constexpr const char* ScoreMethodName(ScoreMethod method) {
  return method == ScoreMethod::Mahalanobis ? "mahalanobis" : "classic";
}

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_SCOREMETHOD_H_
