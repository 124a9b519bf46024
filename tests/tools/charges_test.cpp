// CHARGES as pxchem reads them: the charges ascending, each once, whatever the items' order and
// overlaps; the refusals name the option and the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/charges.h"
#include "tools/pxchem.h"

namespace {

// Both ends are included, so range(2, 10) holds nine charges; a start above the end gives an empty
// vector.
std::vector<int> range(int from, int to) {
  std::vector<int> charges;
  for (int z = from; z <= to; ++z) charges.push_back(z);
  return charges;
}

TEST(Charges, UnionOfTheItemsAscending) {
  const struct {
    const char* text;
    std::vector<int> charges;
  } cases[] = {
      {"2", {2}},
      {"+3", {3}},
      {"1-3", {1, 2, 3}},
      {"3,1,2,2", {1, 2, 3}},
      {"5-8,1-2,7", {1, 2, 5, 6, 7, 8}},
      {"4-9,2-5,6-7,9-10", range(2, 10)},   // overlapping, inside, touching
      {"3-4,5-6", {3, 4, 5, 6}},            // adjacent ranges
      {"7,7-7,7", {7}},
      {"999999-1000000,1", {1, 999999, 1000000}},
      {"1-1000000,1-1000000,500-600", range(1, 1000000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Comparing whole vectors checks order and repeats as well as membership: "3,1,2,2" has to
    // come back as exactly {1, 2, 3}.
    EXPECT_EQ(pxchem::parse_charges(c.text, "--charge"), c.charges);
  }
}

TEST(Charges, Refusals) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"", "no charge given"},
      {"1,,2", "an empty item"},
      {"0", "a charge cannot be 0"},
      {"-2", "a charge cannot be negative"},
      {"1000001", "'1000001' is too large"},
      {"2-1", "the range '2-1' ends below its start"},
      {"1-x", "'x' is not a number"},
      {"1,2,z", "'z' is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      pxchem::parse_charges(c.text, "--charge");
      // Reached only when parse_charges returns normally; the failure is recorded without leaving
      // the loop, so the remaining texts are still tried.
      ADD_FAILURE() << "taken";
    } catch (const pxchem::UsageError& e) {
      const std::string message = e.what();
      // rfind from position 0 can match only at the start, so this is a prefix test: for "2-1" the
      // message must begin "--charge '2-1': the range '2-1' ends below its start; ", and whatever
      // follows is left open.
      EXPECT_EQ(message.rfind(std::string("--charge '") + c.text + "': " + c.why + "; ", 0), 0u)
          << message;
    }
  }
}

}  // namespace
