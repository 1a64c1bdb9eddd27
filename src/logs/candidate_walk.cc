// The candidate walk through the visitor interface (the loops are in
// logs/candidate_walk_loops.h).
#include "logs/candidate_walk.h"

#include "logs/candidate_walk_loops.h"

namespace kestra {

size_t WalkCandidateLines(const char* data, size_t size, bool& inCall, CandidateVisitor& visitor,
                          ClassifierPath path) {
  return WalkCandidateLinesOf(data, size, inCall, visitor, path);
}

}  // namespace kestra
