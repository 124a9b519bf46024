/*
 * Runs one configuration build in a forked child and reports how it ended and what it left.
 * run_process_build writes the configuration, forks, and collects two pipes: one carries the
 * child's standard output, the other the status of a ConfigDocumentError. In the child, run_child
 * applies the settings, makes the optional first call, loads the configuration and prints the
 * resulting tables as text. The child leaves through _exit, so the parent's inherited exit
 * handlers do not run there.
 */
#include "support/process_build.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "chemconfig/config_loader.h"
#include "common/settings.h"
#include "formula/formula.h"
#include "modifications/modifications.h"
#include "platform/xml_document.h"

// Present when a sanitizer runtime is linked in.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)(void));

namespace ptxtest {

namespace {

constexpr int kHangSeconds = 5;

// Hexadecimal floating point loses no bits, so equal text means equal values; 1.0 is written as "
// 0x1p+0" with glibc. The leading space separates fields.
void put_hex(std::string* out, double v) {
  char text[64];
  std::snprintf(text, sizeof text, " %a", v);
  *out += text;
}

// Building a std::string from a null pointer is undefined, and the marker also keeps null distinct
// from an empty string in the output.
std::string text_of(const char* text) { return text != nullptr ? text : "(null)"; }

}  // namespace

// masses and elements must not be null, while the strings and table may be. A letter present in
// both residue lists is written twice, so a difference between the lists shows up too.
std::string tables_text(const BuildTables& t) {
  std::string out = "residues " + text_of(t.symbols) + " " + text_of(t.symbol_sources) + " " +
                    text_of(t.symbols_no_bz) + " " + text_of(t.symbol_sources_no_bz) + "\n";
  for (const char letter : text_of(t.symbols) + text_of(t.symbols_no_bz)) {
    // char may be signed; the conversion keeps a byte above 127 from becoming a negative index,
    // and the bound check then covers the upper end.
    const unsigned char code = static_cast<unsigned char>(letter);
    if (code >= kAminoAcidCount) continue;
    out += std::string(1, letter) + " ";
    out += t.table != nullptr ? text_of(t.table[code].formula) : "(no table)";
    put_hex(&out, t.masses[code]);
    out += "\n";
  }
  out += "terminals " + text_of(t.n_term_name) + "|" + text_of(t.n_term_formula) + "|" +
         text_of(t.c_term_name) + "|" + text_of(t.c_term_formula);
  put_hex(&out, t.variable_n_term_mass);
  put_hex(&out, t.variable_c_term_mass);
  const FormulaElementList& e = *t.elements;
  out += "\nelements " + std::to_string(e.count) + " " + text_of(t.hydrogen_symbol) + "\n";
  for (int i = 0; i < e.count; ++i) {
    out += text_of(e.symbols[i]);
    put_hex(&out, e.monoisotopic_mass[i]);
    put_hex(&out, e.average_mass[i]);
    for (int j = 0; j < e.isotope_count[i]; ++j) {
      put_hex(&out, e.isotope_mass[i][j]);
      put_hex(&out, e.isotope_abundance[i][j]);
    }
    out += "\n";
  }
  return out;
}

BuildTables process_tables() {
  // The values are matched to the fields by position, and many share a type, so a swapped pair
  // would still compile. The pointers refer to the process's own tables, not to copies of them.
  return BuildTables{aaSymbols,
                     aaSymbolSources,
                     aaSymbolsNoBZ,
                     aaSymbolSourcesNoBZ,
                     aaTable,
                     aaMass,
                     get_n_term(),
                     get_n_term_formula(),
                     get_c_term(),
                     get_c_term_formula(),
                     variableNTermMass,
                     variableCTermMass,
                     &formula_elements,
                     hydrogen_symbol};
}

namespace {

// Ends the child at its first exit handler: the status stays, and no other handler (a test
// framework's, a fuzzer's, a leak check's) runs in the child.
void on_child_exit(int status, void*) {
  // _exit does not flush stdio, so text printed before the library called exit would be lost
  // without this.
  std::fflush(stdout);
  _exit(status);
}

void on_sanitizer_death() { _exit(kSanitizerStatus); }

// Calls a setter only for values the input holds, leaving the others as the process has them. A
// terminal group is put when either its name or its formula is given, with null for the absent
// half.
void put_settings(const ProcessSettings& s) {
  if (s.program) put_program_id(s.program->c_str());
  if (s.mode) put_search_mode(s.mode->c_str());
  if (s.enzyme) put_enzyme(s.enzyme->c_str());
  if (s.user_aa) put_user_aa(s.user_aa->c_str());
  if (s.cys_mod) put_cys_mod(s.cys_mod->c_str());  // taken over: the input outlives the child
  if (s.n_term_name || s.n_term_formula) {
    put_n_term(s.n_term_name ? s.n_term_name->c_str() : nullptr,
               s.n_term_formula ? s.n_term_formula->c_str() : nullptr);
  }
  if (s.c_term_name || s.c_term_formula) {
    put_c_term(s.c_term_name ? s.c_term_name->c_str() : nullptr,
               s.c_term_formula ? s.c_term_formula->c_str() : nullptr);
  }
}

[[noreturn]] void run_child(const BuildInput& input, const std::string& dir, int status_fd) {
  // A harness's handlers belong to the parent: a hang ends the child by SIGALRM, an abort by
  // SIGABRT.
  signal(SIGALRM, SIG_DFL);
  signal(SIGABRT, SIG_DFL);
  // The symbol is weak, so its address is null when no sanitizer runtime is linked.
  if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(on_sanitizer_death);
  // on_exit handlers run in reverse order of registration, so this one comes before those
  // inherited from the parent.
  on_exit(on_child_exit, nullptr);
  alarm(kHangSeconds);
  errno = 0;  // as a fresh process starts
  put_params_dir(dir.c_str());
  put_settings(input.settings);
  std::vector<const char*> fixed, variable;
  for (const std::string& name : input.fixed) fixed.push_back(name.c_str());
  for (const std::string& name : input.variable) variable.push_back(name.c_str());
  try {
    // Either call runs ahead of load_configuration, so an exception from it reaches the same
    // handler as one from the load.
    if (input.first == FirstCall::kFormulaMass) formula_monoisotopic_mass("H");
    if (input.first == FirstCall::kAccessor) get_aa_composition('A');
    load_configuration(fixed.data(), static_cast<int>(fixed.size()), variable.data(),
                       static_cast<int>(variable.size()), nullptr,
                       input.lowercase_hydrogen ? 1 : 0);
  } catch (const ConfigDocumentError& error) {
    const int32_t status = error.status();
    // The status travels as raw bytes on its own pipe, so it cannot be confused with printed text.
    if (write(status_fd, &status, sizeof status) != static_cast<ssize_t>(sizeof status)) _exit(3);
    std::fflush(stdout);
    _exit(kDocumentErrorStatus);
  }
  const std::string built = tables_text(process_tables());
  std::fwrite(built.data(), 1, built.size(), stdout);
  std::fflush(stdout);
  _exit(0);
}

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  // Reads until each copy of the write end is closed. An interrupted read is retried; another
  // error ends the loop with what has arrived.
  while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

bool write_file(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Buffered data may reach the file only at fclose, so its result counts too. It comes first in
  // the condition so that the file is closed even after a short write.
  return std::fclose(f) == 0 && written;
}

}  // namespace

// When the file, a pipe or the fork fails, the default result comes back, with exit_status -1 and
// signal 0.
ProcessOutcome run_process_build(const BuildInput& input, const std::string& dir) {
  ProcessOutcome result;
  if (!write_file(dir + "/pxconfig.xml", input.configuration)) return result;
  int out[2], status[2];
  if (pipe(out) != 0) return result;
  if (pipe(status) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  // Output still buffered at the fork would be copied into the child and flushed into its pipe,
  // appearing in result.out.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    close(status[0]);
    dup2(out[1], STDOUT_FILENO);
    close(out[1]);
    run_child(input, dir, status[1]);
  }
  // The parent must drop its write ends, or read_all would never see end of file.
  close(out[1]);
  close(status[1]);
  if (pid > 0) {
    // Both pipes are drained before waitpid, because a child with more output than a pipe holds
    // blocks until someone reads. The four status bytes fit in their pipe, so reading it second
    // cannot stall the child.
    result.out = read_all(out[0]);
    const std::string code = read_all(status[0]);
    // The pipe stays empty unless a ConfigDocumentError was caught, so a full int32_t is the sign
    // of one.
    if (code.size() == sizeof result.status) {
      result.document_error = true;
      std::memcpy(&result.status, code.data(), sizeof result.status);
    }
    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wait_status)) result.exit_status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  }
  close(out[0]);
  close(status[0]);
  return result;
}

}  // namespace ptxtest
