// Proteins from FASTA text: headers into accession and description, residues upper-cased and
// checked, and each problem reported with its protein and place (digestion/digestion.h).
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <functional>
#include <vector>

#include "common/text_conversion.h"
#include "digestion/digestion.h"
#include "digestion/gzip_input.h"
#include "platform/file_io.h"

namespace ptx {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The header after '>': "sp|ACC|NAME desc" and "tr|ACC|NAME desc" give ACC; any other header
// its first word. The description is what follows the first space.
void read_header(const std::string& header, Protein* protein) {
  const size_t space = header.find_first_of(" \t");
  const std::string word = header.substr(0, space);
  protein->description = space == std::string::npos ? "" : header.substr(space + 1);
  while (!protein->description.empty() && is_space(protein->description.front())) {
    protein->description.erase(0, 1);
  }
  protein->accession = word;
  if ((word.compare(0, 3, "sp|") == 0 || word.compare(0, 3, "tr|") == 0)) {
    const size_t bar = word.find('|', 3);
    const std::string accession = word.substr(3, bar == std::string::npos ? std::string::npos : bar - 3);
    if (!accession.empty()) protein->accession = accession;
  }
}

std::string protein_name(const Protein& protein) {
  return "protein '" + printable_text(protein.accession) + "' (line " +
         std::to_string(protein.line) + ")";
}

// Why a letter is not read as a residue.
std::string letter_reason(char c) {
  switch (c) {
    case 'B': return "B stands for D or N and is not weighed as D";
    case 'Z': return "Z stands for E or Q and is not weighed as E";
    case 'J': return "J stands for I or L and is not weighed as L";
    case 'X': return "X stands for any residue and is not weighed as L";
    case 'U': return "U (selenocysteine) is not a residue of the table";
    case 'O': return "O (pyrrolysine) is not a residue of the table";
    case '*': return "'*' (a stop) stands only at the end of a sequence";
    default: return "it is not a residue letter";
  }
}

constexpr bool bad_letter(char c) {
  if (c < 'A' || c > 'Z') return true;
  return c == 'B' || c == 'Z' || c == 'J' || c == 'X' || c == 'U' || c == 'O';
}

// The bytes bad_letter takes as residues, for the scan over a line's run of them.
struct ResidueBytes {
  bool is[256];
};
constexpr ResidueBytes residue_bytes() {
  ResidueBytes table{};
  for (int c = 'A'; c <= 'Z'; ++c) table.is[c] = !bad_letter(static_cast<char>(c));
  return table;
}
constexpr ResidueBytes kResidueBytes = residue_bytes();

// The accessions of the proteins taken, for the check that none comes twice: open addressing
// over their hashes and places in the list taken, so that a check is one hash and, mostly, no
// look at another protein (a set of strings cost a node, a division and the misses of a chain
// a protein).
class AccessionIndex {
 public:
  explicit AccessionIndex(const std::vector<Protein>* proteins) : proteins_(proteins) {}

  // Where the accession of that hash is or would go: *taken says whether a protein taken has it.
  size_t find(const std::string& accession, size_t hash, bool* taken) const {
    if (slots_.empty()) {
      *taken = false;
      return 0;
    }
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.place == 0 ||
          (slot.hash == hash && (*proteins_)[slot.place - 1].accession == accession)) {
        *taken = slot.place != 0;
        return at;
      }
    }
  }

  // Records that the protein at place in the list has the accession of that hash, which find
  // did not find at slot.
  void add(size_t slot, size_t hash, size_t place) {
    if (slots_.empty() || 2 * (count_ + 1) > slots_.size()) {
      grow();
      bool taken;
      slot = find((*proteins_)[place].accession, hash, &taken);
    }
    slots_[slot] = Slot{hash, place + 1};
    ++count_;
  }

 private:
  struct Slot {
    size_t hash = 0;
    size_t place = 0;  // the place in the list plus 1; 0 for a free slot
  };

  void grow() {
    std::vector<Slot> old(slots_.empty() ? 1024 : 2 * slots_.size());
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& entry : old) {
      if (entry.place == 0) continue;
      size_t at = entry.hash & mask;
      while (slots_[at].place != 0) at = (at + 1) & mask;
      slots_[at] = entry;
    }
  }

  const std::vector<Protein>* proteins_;
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

// The protein being read: its residues and the first bad letter met.
struct Reading {
  Protein protein;
  bool open = false;
  bool empty_header = false;
  size_t bad_count = 0;
  FastaProblem bad;
  bool star_pending = false;  // the last residue read is a '*' (dropped if nothing follows)
  size_t star_line = 0;
};

class FastaParser {
 public:
  explicit FastaParser(FastaPolicy policy) : policy_(policy) { result_.ok = true; }

  FastaResult run(const char* text, size_t length) {
    size_t i = 0, line = 0;
    if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) i = 3;
    while (i < length && result_.ok) {
      const char* end = static_cast<const char*>(std::memchr(text + i, '\n', length - i));
      const size_t stop = end != nullptr ? static_cast<size_t>(end - text) : length;
      ++line;
      take_line(text + i, stop - i, line);
      if (current_.open && current_.protein.line == line && stop < length) {
        // A header: its sequence gets room for the lines up to the next '>' (the next header's,
        // unless a line holds one by mistake) at once, where growing line by line moved it
        // about ten times.
        const void* next = std::memchr(text + stop, '>', length - stop);
        current_.protein.sequence.reserve(
            next != nullptr ? static_cast<size_t>(static_cast<const char*>(next) - (text + stop))
                            : length - stop);
      }
      i = stop + 1;
    }
    if (result_.ok) finish_protein();
    if (!result_.ok) result_.proteins.clear();
    return std::move(result_);
  }

 private:
  void take_line(const char* p, size_t n, size_t line) {
    while (n > 0 && is_space(p[n - 1])) --n;
    if (n > 0 && p[0] == '>') {
      finish_protein();
      if (!result_.ok) return;
      current_ = Reading();
      current_.open = true;
      current_.protein.line = line;
      std::string header(p + 1, n - 1);
      while (!header.empty() && is_space(header.front())) header.erase(0, 1);
      current_.empty_header = header.empty();
      read_header(header, &current_.protein);
      return;
    }
    size_t k = 0;
    while (k < n && is_space(p[k])) ++k;
    if (k == n) return;
    if (!current_.open) {
      if (!text_before_reported_) {
        text_before_reported_ = true;
        FastaProblem problem;
        problem.kind = FastaProblemKind::kTextBeforeHeader;
        problem.line = line;
        problem.message = "line " + std::to_string(line) +
                          ": a sequence before the first '>' header belongs to no protein";
        report(problem);
      }
      return;
    }
    std::string& seq = current_.protein.sequence;
    // A run of upper-case residues, the usual line, is taken whole.
    size_t run = k;
    if (!current_.star_pending) {
      const unsigned char* bytes = reinterpret_cast<const unsigned char*>(p);
      while (run < n && kResidueBytes.is[bytes[run]]) ++run;
    }
    seq.append(p + k, run - k);
    k = run;
    for (; k < n; ++k) {
      char c = p[k];
      if (is_space(c)) continue;
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (current_.star_pending) {
        note_bad('*', seq.size(), current_.star_line);
        current_.star_pending = false;
      }
      if (c == '*') {
        current_.star_pending = true;
        current_.star_line = line;
      } else if (bad_letter(c)) {
        note_bad(c, seq.size() + 1, line);
      }
      seq += c;
    }
  }

  void note_bad(char c, size_t position, size_t line) {
    if (current_.bad_count++ > 0) return;
    current_.bad.kind = FastaProblemKind::kBadLetter;
    current_.bad.letter = c;
    current_.bad.position = position;
    current_.bad.line = line;
  }

  void finish_protein() {
    if (!current_.open) return;
    current_.open = false;
    Protein& protein = current_.protein;
    if (current_.star_pending) protein.sequence.pop_back();
    FastaProblem problem;
    problem.accession = protein.accession;
    problem.line = protein.line;
    if (current_.empty_header) {
      problem.kind = FastaProblemKind::kEmptyHeader;
      problem.message = "line " + std::to_string(protein.line) + ": an empty header ('>' alone)";
      report(problem);
      return;
    }
    if (protein.sequence.empty()) {
      problem.kind = FastaProblemKind::kEmptySequence;
      problem.message = protein_name(protein) + ": no residues";
      report(problem);
      return;
    }
    if (current_.bad_count > 0) {
      problem = current_.bad;
      problem.accession = protein.accession;
      const char shown[2] = {problem.letter, '\0'};
      problem.message = protein_name(protein) + ": residue " + std::to_string(problem.position) +
                        " (line " + std::to_string(problem.line) + ") is '" +
                        printable_text(shown, 1) + "': " + letter_reason(problem.letter);
      if (current_.bad_count > 1) {
        problem.message += " (and " + std::to_string(current_.bad_count - 1) + " more such " +
                           (current_.bad_count == 2 ? "residue" : "residues") + ")";
      }
      report(problem);
      return;
    }
    bool taken;
    const size_t hash = std::hash<std::string>()(protein.accession);
    const size_t slot = accessions_.find(protein.accession, hash, &taken);
    if (taken) {
      problem.kind = FastaProblemKind::kDuplicateAccession;
      problem.message = protein_name(protein) + ": the accession of a protein before it";
      report(problem);
      return;
    }
    result_.proteins.push_back(std::move(protein));
    accessions_.add(slot, hash, result_.proteins.size() - 1);
  }

  void report(const FastaProblem& problem) {
    result_.problems.push_back(problem);
    if (policy_ == FastaPolicy::kRefuse) {
      result_.ok = false;
      result_.error = problem.message;
    }
  }

  FastaPolicy policy_;
  FastaResult result_;
  Reading current_;
  bool text_before_reported_ = false;
  AccessionIndex accessions_{&result_.proteins};
};

}  // namespace

bool read_protein_sequence(const std::string& text, std::string* sequence, FastaProblem* problem) {
  // One line: a line end inside the text is a character that is no residue, not a header.
  std::string line = text;
  for (char& c : line) {
    if (c == '\n') c = '\x01';
  }
  const std::string fasta = ">-\n" + line;
  const FastaResult read = parse_fasta(fasta.data(), fasta.size(), FastaPolicy::kRefuse);
  if (read.ok && read.proteins.size() == 1) {
    *sequence = read.proteins[0].sequence;
    return true;
  }
  *problem = read.problems.empty() ? FastaProblem() : read.problems[0];
  problem->accession.clear();
  problem->line = 0;
  if (problem->kind == FastaProblemKind::kBadLetter) {
    const char shown[2] = {problem->letter, '\0'};
    problem->message = "residue " + std::to_string(problem->position) + " is '" +
                       printable_text(shown, 1) + "': " + letter_reason(problem->letter);
  } else {
    problem->kind = FastaProblemKind::kEmptySequence;
    problem->message = "no residues";
  }
  return false;
}

FastaResult parse_fasta(const char* text, size_t length, FastaPolicy policy) {
  return FastaParser(policy).run(text, length);
}

FastaResult read_fasta(const std::string& path, FastaPolicy policy) {
  FastaResult failed;
  const std::string shown = printable_text(path);
  errno = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    failed.error = shown + ": cannot be opened: " + std::strerror(errno);
    return failed;
  }
  CFdGuard guard(fd);
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    failed.error = shown + ": is a directory, not a FASTA file";
    return failed;
  }
  CReadBuffer buffer;
  const size_t expected = S_ISREG(info.st_mode) ? static_cast<size_t>(info.st_size) : 0;
  const ReadOutcome outcome = read_all(fd, expected, static_cast<size_t>(-1) / 2, &buffer);
  if (outcome == ReadOutcome::kFailed) {
    failed.error = shown + ": cannot be read: " + std::strerror(errno);
    return failed;
  }
  if (outcome != ReadOutcome::kComplete) {
    failed.error = shown + ": cannot be read: out of memory";
    return failed;
  }
  if (gzip_data(buffer.data(), buffer.size())) {
    std::string text;
    const std::string error = gunzip(buffer.data(), buffer.size(), &text);
    if (!error.empty()) {
      failed.error = shown + ": " + error;
      return failed;
    }
    FastaResult result = parse_fasta(text.data(), text.size(), policy);
    if (!result.ok) result.error = shown + ": " + result.error;
    return result;
  }
  FastaResult result = parse_fasta(buffer.data(), buffer.size(), policy);
  if (!result.ok) result.error = shown + ": " + result.error;
  return result;
}

}  // namespace ptx
