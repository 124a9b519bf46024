// MGF as user input: two spectra read whole around a malformed block, odd keys, comments,
// global parameters and every CHARGE form; each fault at its line, the rest read on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "spectrum/spectrum.h"

namespace {

// Line numbers are in the comments on the right.
const char kFixture[] =
    "# made by hand\n"                 // 1
    "COM=test file\n"                  // 2
    "CHARGE=3+\n"                      // 3
    "\n"                               // 4
    "BEGIN IONS\n"                     // 5
    "TITLE=first spectrum\n"           // 6
    "PEPMASS=512.25 1000.5\n"          // 7
    "CHARGE=2+ and 3+\n"               // 8
    "RTINSECONDS=61.5\n"               // 9
    "SCANS=17\n"                       // 10
    "INSTRUMENT=ESI-QUAD-TOF\n"        // 11
    "100.5 20\n"                       // 12
    "200.25\t40.5\n"                   // 13
    "300 0 1+\n"                       // 14
    "END IONS\n"                       // 15
    "BEGIN IONS\n"                     // 16
    "TITLE=broken\n"                   // 17
    "PEPMASS=400\n"                    // 18
    "150 abc\n"                        // 19
    "160 10\n"                         // 20
    "END IONS\n"                       // 21
    "stray text\n"                     // 22
    "BEGIN IONS\r\n"                   // 23
    "TITLE=second\r\n"                 // 24
    "PEPMASS=700.5\r\n"                // 25
    "110 5\r\n"                        // 26
    "END IONS\r\n"                     // 27
    "BEGIN IONS\n"                     // 28
    "TITLE=bad charge\n"               // 29
    "CHARGE=two\n"                     // 30
    "END IONS\n"                       // 31
    "BEGIN IONS\n"                     // 32
    "TITLE=unclosed\n"                 // 33
    "120 5\n"                          // 34
    "BEGIN IONS\n"                     // 35
    "TITLE=last, never closed\n"       // 36
    "130 1\n";                         // 37

TEST(MgfTest, FixtureWithFaults) {
  const MgfReading r = read_mgf(kFixture, sizeof kFixture - 1);
  ASSERT_EQ(r.spectra.size(), 2u);
  const MeasuredSpectrum& a = r.spectra[0];
  EXPECT_EQ(a.title, "first spectrum");
  EXPECT_EQ(a.line, 5u);
  EXPECT_TRUE(a.has_precursor);
  EXPECT_DOUBLE_EQ(a.precursor_mz, 512.25);
  EXPECT_DOUBLE_EQ(a.precursor_intensity, 1000.5);
  EXPECT_EQ(a.charges, (std::vector<int>{2, 3}));
  EXPECT_TRUE(a.has_retention_time);
  EXPECT_DOUBLE_EQ(a.retention_time, 61.5);
  EXPECT_EQ(a.scans, "17");
  ASSERT_EQ(a.other.size(), 1u);
  EXPECT_EQ(a.other[0].first, "INSTRUMENT");
  EXPECT_EQ(a.other[0].second, "ESI-QUAD-TOF");
  ASSERT_EQ(a.peaks.size(), 3u);
  EXPECT_DOUBLE_EQ(a.peaks[1].mz, 200.25);
  EXPECT_DOUBLE_EQ(a.peaks[1].intensity, 40.5);
  EXPECT_DOUBLE_EQ(a.peaks[2].intensity, 0.0);
  // The second: "\r\n" line ends, no intensity on PEPMASS, the global CHARGE.
  const MeasuredSpectrum& b = r.spectra[1];
  EXPECT_EQ(b.title, "second");
  EXPECT_DOUBLE_EQ(b.precursor_mz, 700.5);
  EXPECT_DOUBLE_EQ(b.precursor_intensity, 0.0);
  EXPECT_EQ(b.charges, (std::vector<int>{3}));
  ASSERT_EQ(b.peaks.size(), 1u);
  ASSERT_EQ(r.globals.size(), 2u);
  EXPECT_EQ(r.globals[0].first, "COM");
  EXPECT_EQ(r.globals[0].second, "test file");

  const struct {
    size_t line;
    const char* words;
  } problems[] = {
      {19, "'150 abc' is not a peak"},
      {22, "'stray text' outside a block"},
      {30, "CHARGE 'two'"},
      {32, "without its END IONS (another BEGIN IONS at line 35)"},
      {35, "before the end of the file"},
  };
  ASSERT_EQ(r.problems.size(), sizeof problems / sizeof problems[0]);
  for (size_t i = 0; i < r.problems.size(); ++i) {
    SCOPED_TRACE(r.problems[i].message);
    EXPECT_EQ(r.problems[i].line, problems[i].line);
    EXPECT_NE(r.problems[i].message.find(problems[i].words), std::string::npos);
  }
}

// Each malformed line drops its block, at that line, and the next block is read.
TEST(MgfTest, MalformedLines) {
  const char* cases[] = {
      "PEPMASS=-5",       "PEPMASS=400 x",  "PEPMASS=",        "CHARGE=",
      "CHARGE=2-",        "CHARGE=0",       "-100 5",          "100 -5",
      "nan 5",            "100 inf",        "100",             "100 5 2+ extra",
      "100 5 x",          "1e999 5",        "KEY VALUE",       "100 5\x01",
  };
  for (const char* bad : cases) {
    SCOPED_TRACE(bad);
    const std::string text = std::string("BEGIN IONS\nTITLE=a\n") + bad +
                             "\nEND IONS\nBEGIN IONS\nTITLE=b\n100 1\nEND IONS\n";
    const MgfReading r = read_mgf(text.data(), text.size());
    ASSERT_EQ(r.spectra.size(), 1u);
    EXPECT_EQ(r.spectra[0].title, "b");
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].line, 3u);
  }
  // A NUL byte is malformed text, not an end.
  const std::string nul("BEGIN IONS\n100\0 5\nEND IONS\n", 26);
  const MgfReading r = read_mgf(nul.data(), nul.size());
  EXPECT_TRUE(r.spectra.empty());
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0].line, 2u);
  // Nothing at all, and END IONS alone.
  EXPECT_TRUE(read_mgf("", 0).spectra.empty());
  const MgfReading end = read_mgf("END IONS\n", 9);
  ASSERT_EQ(end.problems.size(), 1u);
  EXPECT_EQ(end.problems[0].line, 1u);
}

// A temporary file below the working directory, removed when the object ends.
struct TempFile {
  char path[32] = "mgf_test_XXXXXX";
  int fd = mkstemp(path);
  ~TempFile() {
    if (fd >= 0) std::remove(path);
  }
};

// A file: read whole; one that cannot be opened is one problem at line 0.
TEST(MgfTest, Files) {
  TempFile file;
  ASSERT_GE(file.fd, 0);
  const ssize_t written = write(file.fd, kFixture, sizeof kFixture - 1);
  close(file.fd);
  ASSERT_EQ(written, static_cast<ssize_t>(sizeof kFixture - 1));
  EXPECT_EQ(read_mgf_file(file.path).spectra.size(), 2u);
  const MgfReading missing = read_mgf_file("no/such/file.mgf");
  ASSERT_EQ(missing.problems.size(), 1u);
  EXPECT_EQ(missing.problems[0].line, 0u);
  EXPECT_NE(missing.problems[0].message.find("no/such/file.mgf"), std::string::npos);
}

}  // namespace
