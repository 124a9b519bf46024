// The peptide fuzz target's seed corpus replayed through its invariants
// (support/peptide_invariants.h), so that every build checks them, not only the fuzz run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/peptide_invariants.h"

namespace ptxtest {
namespace {

TEST(PeptideCorpus, EverySeedKeepsTheInvariants) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(PTX_PEPTIDE_CORPUS)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(ptxtest::peptide_invariant_failure(
                  reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
              "");
  }
}

}  // namespace
}  // namespace ptxtest
