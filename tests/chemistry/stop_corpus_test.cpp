// The differential fuzz target's check over its seed corpus, in every test run: for each seed
// (one per stop of the build, and clean builds in each first-call order), the value build and
// the process build in a child agree on the stop, its bytes and status, or on the tables built.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/build_agreement.h"

namespace ptxtest {
namespace {

std::vector<std::filesystem::path> seeds() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(PTX_AGREEMENT_CORPUS)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(StopCorpus, ValueAndProcessBuildsAgreeOnEverySeed) {
  const ScratchDir dir;
  const std::vector<std::filesystem::path> files = seeds();
  ASSERT_FALSE(files.empty()) << PTX_AGREEMENT_CORPUS;
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const BuildInput input =
        decode_build_input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(build_disagreement(input, dir), "");
  }
}

}  // namespace
}  // namespace ptxtest
