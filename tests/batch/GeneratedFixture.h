// A pedigree made by the project's seeded generator for the batch tests:
// a dozen families, some of three generations, 80 markers with missing
// genotypes, and the generator's planted problems. Written once per test
// process into a temporary folder.
#ifndef PELMARK_TESTS_BATCH_GENERATEDFIXTURE_H_
#define PELMARK_TESTS_BATCH_GENERATEDFIXTURE_H_

#include <string>

// The path of the fixture file.
std::string GeneratedFixture();

#endif  // PELMARK_TESTS_BATCH_GENERATEDFIXTURE_H_
