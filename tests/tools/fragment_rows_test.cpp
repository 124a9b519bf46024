// pxchem fragments' own writer of text and --tsv rows against the general row writer fed the
// fields one by one (as fragments wrote its rows before): the same bytes for every kind of ion
// a series holds, for numbers and charges past the digits the writer keeps, for m/z values of
// every form, across sequences, and for rows longer than the output buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "peptide/ion_series.h"
#include "support/child_process.h"
#include "tools/fragment_rows.h"
#include "tools/ion_options.h"
#include "tools/options.h"
#include "tools/row_writer.h"
#include "tools/text_output.h"

namespace {

using pxchem::RowFormat;

TheoreticalIon ion(IonKind kind, IonType type, int number, int charge, double mz,
                   int16_t first_loss = -1, int16_t second_loss = -1) {
  TheoreticalIon made;
  made.kind = kind;
  made.type = type;
  made.number = number;
  made.charge = charge;
  made.mz = mz;
  made.loss[0] = first_loss;
  made.loss[1] = second_loss;
  return made;
}

TheoreticalIon fragment(IonType type, int number, int charge, double mz, int16_t first_loss = -1,
                        int16_t second_loss = -1) {
  return ion(IonKind::kFragment, type, number, charge, mz, first_loss, second_loss);
}

// Every kind of row, in an order no real series has, so that each change of ion is met.
IonSeries mixed_series() {
  IonSeries series;
  auto losses = std::make_shared<std::vector<NeutralLoss>>();
  losses->push_back({"H2 O1", "H2O", 18.0105646838});
  losses->push_back({"H3 N1", "NH3", 17.0265491015});
  losses->push_back({"H3 O4 P1", "H3PO4", 97.9768955});
  series.losses = losses;
  series.immonium = {"Y[Phospho]", "M", "K"};
  series.immonium_numbers = {2, 5, 5};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  series.ions = {
      fragment(IonType::b, 1, 1, 58.0287401873),
      fragment(IonType::b, 1, 2, 29.5180083),
      fragment(IonType::b, 1, 1, 40.0181755, 0),
      fragment(IonType::b, 1, 2, 12.0, 0, 1),
      fragment(IonType::b, 1, 3, 9.5, -1, 2),  // a second loss alone
      fragment(IonType::y, 1, 1, 147.1128041658),
      fragment(IonType::b, 1, 1, 58.0287401873),  // b1 again after y1
      fragment(IonType::a, 9, 1, 1234.5678901234),
      fragment(IonType::c, 10, 1, 9999.99999999995),
      fragment(IonType::x, 63, 63, 10000.00000000005),
      fragment(IonType::z, 64, 64, 123456.7890123456),
      fragment(IonType::y, 99, 100, 0.000123456789),
      fragment(IonType::y, 100, 1000000, 0.00000012345),
      fragment(IonType::y, 12345, 7, 2e9),
      fragment(IonType::b, 2147483647, 2147483647, -0.0),
      fragment(IonType::b, -3, -1, -58.25),
      fragment(IonType::a, 0, 0, nan),
      fragment(IonType::a, 0, 1, std::numeric_limits<double>::infinity()),
      ion(IonKind::kImmonium, IonType::b, 2, 1, 216.0424),
      ion(IonKind::kImmonium, IonType::b, 5, 1, 104.0528, 0),
      ion(IonKind::kImmonium, IonType::y, 5, 2, 52.5),
      ion(IonKind::kImmonium, IonType::b, 7, 1, 30.0),  // a place with no entry
      ion(IonKind::kPrecursor, IonType::b, 0, 2, 400.25),
      ion(IonKind::kPrecursor, IonType::b, 0, 2, 391.2, 0, 1),
      fragment(IonType::b, 1, 2, 29.5180083),  // a fragment after the precursor
  };
  return series;
}

IonSeries plain_series() {
  IonSeries series;
  series.losses = std::make_shared<std::vector<NeutralLoss>>();
  series.ions = {fragment(IonType::b, 1, 1, 98.0600403162), fragment(IonType::b, 1, 2, 49.5336),
                 fragment(IonType::y, 1, 1, 147.1128041658)};
  return series;
}

const std::vector<pxchem::Column> kColumns = {{"sequence"},        {"ion"},  {"type", false},
                                              {"number", false},   {"charge"}, {"mz"},
                                              {"name"}};

// The rows of each (sequence field, series) as the general writer makes them.
std::string general_rows(RowFormat format,
                         const std::vector<std::pair<std::string, IonSeries>>& sequences) {
  const ptxtest::ChildResult r = ptxtest::run_in_child([&] {
    pxchem::Output out;
    pxchem::RowWriter rows(out, format, kColumns, false);
    for (const auto& [sequence, series] : sequences) {
      pxchem::IonRowTexts texts;
      for (const TheoreticalIon& each : series.ions) {
        texts.take(series, each);
        rows.encoded(sequence);
        rows.word(texts.ion);
        rows.word(texts.type);
        rows.integer(texts.number);
        rows.integer(each.charge);
        rows.fixed(each.mz);
        rows.word(texts.name);
        rows.end_row();
      }
    }
    rows.finish();
  });
  EXPECT_EQ(r.exit_status, 0);
  // --tsv's header comes first whatever the writer is told; fragments writes it itself.
  return format == RowFormat::kTsv ? r.out.substr(r.out.find('\n') + 1) : r.out;
}

std::string fragment_rows(RowFormat format,
                          const std::vector<std::pair<std::string, IonSeries>>& sequences) {
  const ptxtest::ChildResult r = ptxtest::run_in_child([&] {
    pxchem::Output out;
    pxchem::FragmentRows rows(out, format);
    for (const auto& [sequence, series] : sequences) rows.write(sequence, series);
  });
  EXPECT_EQ(r.exit_status, 0);
  return r.out;
}

TEST(FragmentRows, TheGeneralWritersBytes) {
  const std::string longer_than_the_buffer(pxchem::Output().capacity() + 100, 'W');
  const struct {
    const char* what;
    std::vector<std::pair<std::string, IonSeries>> sequences;
  } cases[] = {
      {"every kind of ion", {{"PEPS[Phospho]K", mixed_series()}}},
      {"three sequences", {{"GAK", plain_series()}, {"M[Oxidation]K", mixed_series()},
                           {"A\\tB", plain_series()}}},
      {"a field of 40 bytes, past a block", {{std::string(40, 'K'), mixed_series()}}},
      {"no ions", {{"G", IonSeries()}}},
      {"rows longer than the output buffer",
       {{"GAK", plain_series()}, {longer_than_the_buffer, mixed_series()},
        {"GAK", plain_series()}}},
  };
  for (const auto& c : cases) {
    for (RowFormat format : {RowFormat::kText, RowFormat::kTsv}) {
      SCOPED_TRACE(std::string(c.what) + (format == RowFormat::kTsv ? ", --tsv" : ", text"));
      const std::string expected = general_rows(format, c.sequences);
      const std::string made = fragment_rows(format, c.sequences);
      EXPECT_EQ(made.size(), expected.size());
      EXPECT_TRUE(made == expected) << made.substr(0, 2000);
    }
  }
}

}  // namespace
