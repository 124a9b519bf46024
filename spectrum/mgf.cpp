// Reading MGF: blocks of peaks with their keys, every fault reported at its line and the rest
// read on.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_conversion.h"
#include "spectrum/spectrum.h"

namespace {

// Parses MGF text into spectra, file-wide keys and a list of problems, and reads on after a fault.
// read_mgf_file loads a file whole and passes it to read_mgf, which runs one MgfReader over it.
// The reader cuts the text into lines and takes each as a block boundary, a peak or a key. The
// open block and its flags are shared state: BEGIN IONS resets them, and END IONS delivers the
// spectrum unless a fault has spoiled it.
bool blank(char c) { return c == ' ' || c == '\t'; }

// text[from, to) without the blanks around it.
void trim(const char* text, size_t* from, size_t* to) {
  while (*from < *to && blank(text[*from])) ++*from;
  while (*to > *from && blank(text[*to - 1])) --*to;
}

// A finite number making up the whole of [p, end).
bool read_number(const char* p, const char* end, double* value) {
  if (p == end) return false;
  // A lone '+' leaves an empty range, which from_chars refuses.
  if (*p == '+') ++p;  // from_chars takes no '+'
  const auto read = std::from_chars(p, end, *value);
  // The end test refuses trailing text, as in "12.1-13.4"; isfinite refuses the "inf" and "nan"
  // that from_chars accepts.
  return read.ec == std::errc() && read.ptr == end && std::isfinite(*value);
}

// The next blank-separated field of [*p, end), moving *p past it; false when none is left.
bool next_field(const char** p, const char* end, const char** start, const char** stop) {
  while (*p < end && blank(**p)) ++*p;
  if (*p == end) return false;
  *start = *p;
  while (*p < end && !blank(**p)) ++*p;
  *stop = *p;
  return true;
}

// Only the key is folded to upper case, so name must be given in capitals.
bool equal_key(std::string_view key, const char* name) {
  if (key.size() != std::strlen(name)) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(key[i])) != name[i]) return false;
  }
  return true;
}

// CHARGE: "2+", "2", "2-" (a negative charge is refused), "2+ and 3+", "2+,3+".
bool read_charges(const std::string& text, std::vector<int>* charges, std::string* why) {
  // A refusal further down can leave the charges read so far in the list; the caller must not use
  // them.
  charges->clear();
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (blank(text[at]) || text[at] == ',')) ++at;
    if (at >= text.size()) break;
    // Only a lower-case "and" at the start of a field is skipped: "2+ and 3+" gives 2 and 3, but
    // "2+and 3+" fails at the check after the sign.
    if (text.compare(at, 3, "and") == 0) {
      at += 3;
      continue;
    }
    const size_t start = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    // At most six digits are let through, which keeps std::stoi from overflowing and throwing.
    if (at == start || at - start > 6) {
      *why = "CHARGE '" + printable_text(text) + "' is not a list of charges such as 2+ or 2+ and 3+";
      return false;
    }
    const int z = std::stoi(text.substr(start, at - start));
    if (at < text.size() && text[at] == '-') {
      *why = "CHARGE '" + printable_text(text) + "': negative charges are not annotated";
      return false;
    }
    if (at < text.size() && text[at] == '+') ++at;
    // A charge must end at a blank, a comma or the end of the text, so "2x" and "2++" are refused.
    if (at < text.size() && !blank(text[at]) && text[at] != ',') {
      *why = "CHARGE '" + printable_text(text) + "' is not a list of charges such as 2+ or 2+ and 3+";
      return false;
    }
    if (z < 1) {
      *why = "CHARGE '" + printable_text(text) + "': a charge of 0";
      return false;
    }
    charges->push_back(z);
  }
  // Reached with nothing read when the text is empty or holds only separators.
  if (charges->empty()) {
    *why = "CHARGE is empty";
    return false;
  }
  return true;
}

// Works on borrowed text, which must stay valid while it runs. One reader serves one run, since
// run moves the result out.
class MgfReader {
 public:
  MgfReader(const char* text, size_t length) : text_(text), length_(length) {}

  MgfReading run() {
    size_t at = 0;
    size_t line = 0;
    while (at < length_) {
      const void* found = std::memchr(text_ + at, '\n', length_ - at);
      size_t end = found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - text_)
                                    : length_;
      // Without a final newline, end is length_ and next lies one past it, which ends the loop
      // after the last line.
      const size_t next = end + 1;
      // The '\r' of a CRLF ending is dropped here because blank() does not count it, so trim would
      // leave it on the line.
      if (end > at && text_[end - 1] == '\r') --end;
      ++line;
      take_line(at, end, line);
      at = next;
    }
    // The fault is reported at the line of BEGIN IONS, where the open block started.
    if (in_block_) {
      problem(block_.line, "BEGIN IONS without its END IONS before the end of the file; the block is left out");
    }
    return std::move(reading_);
  }

 private:
  void problem(size_t line, std::string message) {
    reading_.problems.push_back(MgfProblem{line, std::move(message)});
  }

  // A block's fault: reported once, and the block is left out when its END IONS comes.
  void spoil(size_t line, std::string message) {
    // Later faults in the same block are silent, so one damaged block gives one message from here.
    if (!spoiled_) problem(line, std::move(message) + "; the block is left out");
    spoiled_ = true;
  }

  void take_line(size_t from, size_t to, size_t line) {
    trim(text_, &from, &to);
    if (from == to) return;
    const char first = text_[from];
    if (first == '#' || first == ';' || first == '!') return;
    const std::string_view view(text_ + from, to - from);
    // Tested after the comment lines have been passed over, so a NUL inside a comment is not
    // reported.
    if (std::memchr(view.data(), '\0', view.size()) != nullptr) {
      if (in_block_) {
        spoil(line, "a NUL byte in the line");
      } else {
        problem(line, "a NUL byte in the line; the line is skipped");
      }
      return;
    }
    if (equal_key(view, "BEGIN IONS")) {
      // Uses problem, not spoil: the missing END IONS is reported even when the open block already
      // had a fault. begin_block then discards that block.
      if (in_block_) {
        problem(block_.line, "BEGIN IONS without its END IONS (another BEGIN IONS at line " +
                                 std::to_string(line) + "); the block is left out");
      }
      begin_block(line);
      return;
    }
    if (equal_key(view, "END IONS")) {
      if (!in_block_) {
        problem(line, "END IONS without a BEGIN IONS; the line is skipped");
        return;
      }
      end_block();
      return;
    }
    const char* p = text_ + from;
    const char* end = text_ + to;
    const char* equals = static_cast<const char*>(std::memchr(p, '=', to - from));
    const bool numeric = std::isdigit(static_cast<unsigned char>(first)) || first == '.' ||
                         first == '-' || first == '+';
    // Inside a block the first character decides before any '=' is looked at, so "1=2" is taken as
    // a peak line and refused there. Outside a block it is an ordinary key and value.
    if (in_block_ && numeric) {
      peak_line(p, end, line);
      return;
    }
    if (equals == nullptr || equals == p) {
      const std::string shown = printable_text(std::string(view.substr(0, 60)));
      if (in_block_) {
        spoil(line, "'" + shown + "' is neither a peak (m/z and intensity) nor KEY=VALUE");
      } else {
        problem(line, "'" + shown + "' outside a block is not KEY=VALUE; the line is skipped");
      }
      return;
    }
    // The first '=' splits the line: "TITLE=a=b" has the value "a=b".
    size_t key_from = from, key_to = static_cast<size_t>(equals - text_);
    trim(text_, &key_from, &key_to);
    size_t value_from = static_cast<size_t>(equals - text_) + 1, value_to = to;
    trim(text_, &value_from, &value_to);
    const std::string key(text_ + key_from, key_to - key_from);
    const std::string value(text_ + value_from, value_to - value_from);
    if (!in_block_) {
      // Every global pair is kept as text, including a CHARGE that cannot be read.
      reading_.globals.emplace_back(key, value);
      if (equal_key(key, "CHARGE")) {
        std::string why;
        if (!read_charges(value, &global_charges_, &why)) {
          problem(line, why + "; the global CHARGE is ignored");
          // Drops what read_charges stored before the fault: "2+,x" would otherwise leave a global
          // charge of 2.
          global_charges_.clear();
        }
      }
      return;
    }
    block_key(key, value, line);
  }

  void begin_block(size_t line) {
    // A fresh spectrum is needed here, as the old one may have been moved out or abandoned half
    // filled. The global charges stay.
    block_ = MeasuredSpectrum();
    block_.line = line;
    in_block_ = true;
    spoiled_ = false;
    own_charge_ = false;
  }

  void end_block() {
    in_block_ = false;
    if (spoiled_) return;
    // A block's own CHARGE replaces the global one and is not merged with it. The global value is
    // taken at END IONS, so a global CHARGE further down reaches only later blocks.
    if (!own_charge_) block_.charges = global_charges_;
    reading_.spectra.push_back(std::move(block_));
  }

  // A repeated TITLE or SCANS overwrites the earlier value, while keys without a field of their
  // own are all collected in other.
  void block_key(const std::string& key, const std::string& value, size_t line) {
    if (equal_key(key, "TITLE")) {
      block_.title = value;
    } else if (equal_key(key, "PEPMASS")) {
      const char* p = value.c_str();
      const char* end = p + value.size();
      const char *a, *b;
      double mz = 0.0, intensity = 0.0;
      // "500.25 1200" gives m/z and intensity, "500.25" alone leaves the intensity at 0, and a
      // third field is refused.
      bool good = next_field(&p, end, &a, &b) && read_number(a, b, &mz) && mz > 0.0;
      if (good && next_field(&p, end, &a, &b)) {
        good = read_number(a, b, &intensity) && intensity >= 0.0;
      }
      const char* c;
      if (good && next_field(&p, end, &a, &c)) good = false;
      if (!good) {
        spoil(line, "PEPMASS '" + printable_text(value) +
                        "' is not an m/z above 0, with or without an intensity");
        return;
      }
      block_.has_precursor = true;
      block_.precursor_mz = mz;
      block_.precursor_intensity = intensity;
    } else if (equal_key(key, "CHARGE")) {
      std::string why;
      if (!read_charges(value, &block_.charges, &why)) {
        spoil(line, why);
        return;
      }
      own_charge_ = true;
    } else if (equal_key(key, "RTINSECONDS")) {
      double rt = 0.0;
      if (!read_number(value.c_str(), value.c_str() + value.size(), &rt)) {
        // A range ("12.1-13.4") or another form: kept as read, as any other key.
        block_.other.emplace_back(key, value);
        return;
      }
      block_.has_retention_time = true;
      block_.retention_time = rt;
    } else if (equal_key(key, "SCANS")) {
      block_.scans = value;
    } else {
      block_.other.emplace_back(key, value);
    }
  }

  void peak_line(const char* p, const char* end, size_t line) {
    // The block will be left out anyway, so its remaining peaks are not parsed.
    if (spoiled_) return;
    const char* line_start = p;
    const char *a, *b;
    double mz = 0.0, intensity = 0.0;
    bool good = next_field(&p, end, &a, &b) && read_number(a, b, &mz) && mz > 0.0;
    good = good && next_field(&p, end, &a, &b) && read_number(a, b, &intensity) &&
           intensity >= 0.0;
    if (good && next_field(&p, end, &a, &b)) {
      // A third column is the peak's charge ("2+", "2"): nothing more may follow.
      good = true;
      // The third column is only checked for digits and signs: "147.1 500 2+" is stored as m/z and
      // intensity, without the charge.
      for (const char* q = a; q < b; ++q) {
        good = good && (std::isdigit(static_cast<unsigned char>(*q)) || *q == '+' || *q == '-');
      }
      const char* c;
      if (next_field(&p, end, &a, &c)) good = false;
    }
    if (!good) {
      const size_t shown = static_cast<size_t>(end - line_start);
      spoil(line, "'" + printable_text(std::string(line_start, shown < 60 ? shown : 60)) +
                      "' is not a peak: an m/z above 0 and an intensity of 0 or more");
      return;
    }
    // Peaks keep the order of the file; match_spectrum does its own sorting.
    block_.peaks.push_back(SpectrumPeak{mz, intensity});
  }

  const char* text_;
  size_t length_;
  MgfReading reading_;
  MeasuredSpectrum block_;
  bool in_block_ = false;
  bool spoiled_ = false;
  bool own_charge_ = false;
  std::vector<int> global_charges_;
};

}  // namespace

// The length bounds the scan, so the text needs no terminating NUL.
MgfReading read_mgf(const char* text, size_t length) {
  return MgfReader(text, length).run();
}

MgfReading read_mgf_file(const std::string& path) {
  // Binary mode hands over the bytes as they are in the file; run deals with the line endings.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    MgfReading reading;
    reading.problems.push_back(
        MgfProblem{0, "cannot open '" + printable_text(path) + "': " + std::strerror(errno)});
    return reading;
  }
  std::ostringstream content;
  content << in.rdbuf();
  // Tests the input, not content: an empty file sets the fail bit on content, yet it is no read
  // error and gives an empty reading.
  if (in.bad()) {
    MgfReading reading;
    reading.problems.push_back(MgfProblem{0, "cannot read '" + printable_text(path) + "'"});
    return reading;
  }
  const std::string text = content.str();
  return read_mgf(text.data(), text.size());
}
