// The table of pxchem's commands and what is made from it: the usage, each command's help, the
// manual page and the bash completion.
#include "tools/commands.h"

#include <cstring>
#include <string>
#include <vector>

#include "tools/pxchem.h"

namespace pxchem {

namespace {

// Ends in a space because a synopsis, which starts with the command's name, is appended directly.
const char kSynopsisStart[] = "pxchem [--params DIR] ";
const char kExitStatus[] = "Exit status: 0 success, 1 failure, 2 usage error.";
// The first column of the descriptions, before the text: two spaces and the name, padded.
constexpr size_t kNameColumn = 14;

}  // namespace

// The table is built on the first call and then lives unchanged to the end of the program, so
// references and pointers into it stay valid. Its order is the order of the usage, the manual page
// and the completion. The synopsis strings are data as well as text: takes_selection looks in them
// for "[SELECTION]", add_options reads option names out of them, and command_usage searches them
// to choose the shared blocks. Rewording a synopsis can therefore change a command's completion
// and help.
const std::vector<Command>& commands() {
  static const std::vector<Command> kCommands = {
      {"check",
       {"check [SELECTION]"},
       {"lints the configuration, one line a finding naming its place: what the",
        "library would refuse, read only in part or use otherwise than meant; with",
        "a selection, also what its build refuses and the plan's notes"},
       run_check},
      {"mass",
       {"mass [--average] [--tsv | --json] FORMULA...",
        "mass [--average] [--tsv | --json] [--keep-going] --file PATH  (one formula a line; - "
        "for stdin)"},
       {"formula masses, one %.10f line each (monoisotopic unless --average);",
        "FORMULA as the library writes it (C6 H12 O6) or compactly (C6H12O6)"},
       run_mass},
      {"residues",
       {"residues [SELECTION] [--json | --tsv] [--strict] [LETTER...]"},
       {"the residue table after the selection; with LETTERs, their rows only;",
        "--tsv: the rows alone"},
       run_residues},
      {"peptide",
       {"peptide [SELECTION] [--average] [--charge CHARGES] [--tsv | --json] [--strict] "
        "SEQUENCE...",
        "peptide [SELECTION] [--average] [--charge CHARGES] [--tsv | --json] [--strict] "
        "[--keep-going] --file PATH"},
       {"peptide masses, or with --charge the m/z of [M+ZH]Z+ at each charge;",
        "CHARGES: Z, a range A-B or a comma list (1,2,4), whole numbers from 1;",
        "--tsv: a table with a header. SEQUENCE: residue letters, modifications",
        "in brackets: PEPM[Oxidation]K, [Acetyl]-PEPTIDE, PEPTIDE-[Amidated],",
        "PEPM[+15.9949]K"},
       run_peptide},
      {"fragments",
       {"fragments [SELECTION] [--ions LIST] [--charge CHARGES | --max-charge Z] [--losses L] [--max-losses N] [--immonium] [--precursor] "
        "[--json | --tsv] [--strict] SEQUENCE...",
        "fragments [SELECTION] [--ions LIST] [--charge CHARGES | --max-charge Z] [--losses L] [--max-losses N] [--immonium] [--precursor] "
        "[--json | --tsv] [--strict] [--keep-going] --file PATH"},
       {"fragment ion m/z, one a row with its mzPAF name: --ions LIST a comma",
        "list of a, b, c, x, y, z (default b,y); --charge CHARGES (default 1) or",
        "--max-charge Z (1 to Z); z is the even-electron ion (z-dot is z + H);",
        "--losses none|standard|mods|all: H2O (S, T, E, D, the free acid's",
        "C-terminus) and NH3 (R, K, N, Q), the modifications' own (neutralLoss),",
        "or both; --max-losses 1|2 per ion (default 1); --immonium, --precursor",
        "(at each charge) add those;",
        "SEQUENCE and CHARGES as for peptide"},
       run_fragments},
      {"annotate",
       {"annotate [SELECTION] --mgf PATH [--title T | --index N] [--tolerance TOL] "
        "[--max-charge Z] [--losses L] [--max-losses N] [--immonium] [--precursor] [--json | --tsv] [--strict] SEQUENCE",
        "annotate [SELECTION] --mgf PATH --pairs FILE [--tolerance TOL] [--max-charge Z] [--losses L] [--max-losses N] [--immonium] [--precursor] "
        "[--json | --tsv] [--strict] [--keep-going]"},
       {"a measured spectrum annotated by the peptide's ions: one row a peak",
        "(peak mz intensity annotation error_ppm; mzPAF names, empty for an",
        "unexplained peak), then the intensity explained and the b/y coverage;",
        "TOL 20ppm (default) or 0.02Da; fragments at 1 to the precursor charge",
        "less 1 (--max-charge Z); ion options as for fragments; --pairs: lines of",
        "a title, a tab and a sequence"},
       run_annotate},
      {"mods",
       {"mods [--long] [--json | --tsv]"},
       {"the modification ids in document order; --long the definitions in",
        "detail (formula, deltas, type, sites, labelling, SILAC, as written)"},
       run_mods},
      {"isotopes",
       {"isotopes [--threshold T] [--json | --tsv] FORMULA...",
        "isotopes [--threshold T] [--json | --tsv] [--keep-going] --file PATH",
        "isotopes --peptide [SELECTION] [--threshold T] [--json | --tsv] [--strict] SEQUENCE...",
        "isotopes --peptide [SELECTION] [--threshold T] [--json | --tsv] [--strict] "
        "[--keep-going] --file PATH"},
       {"isotope patterns from the configuration's isotopes (of formulas, or with",
        "--peptide of sequences after the selection): the peaks of at least T of",
        "the whole (default 1e-6) by nucleon offset from the monoisotopic one;",
        "FORMULA as for mass"},
       run_isotopes},
      // Digestion, candidate peptides and isoelectric points.
      {"digest",
       {"digest [--rule RULE] [--missed N] [--semi | --nonspecific] [--min-length N] "
        "[--max-length N] [--min-mass M] [--max-mass M] [--keep-met] [SELECTION] "
        "[--tsv | --json] [--strict] (--fasta PATH | SEQUENCE...)"},
       {"the peptides of proteins, one a row (protein, start, end, missed",
        "cleavages, residues before and after, sequence, monoisotopic mass);",
        "--enzyme NAME (default Trypsin; --enzyme bogus lists them) or --rule",
        "RULE, SIDE:CLEAVE:BLOCK joined by ';' (C:KR:P is Trypsin, N:K: Lys-N);",
        "a protein starting with M is also digested without it unless --keep-met;",
        "--fasta: plain or gzip, a protein with a bad letter left out with a",
        "warning"},
       run_digest},
      {"candidates",
       {"candidates --fasta PATH --mz MZ... --charge Z [--tolerance T] [--max-mods K] "
        "[--rule RULE] [--missed N] [--semi | --nonspecific] [--min-length N] [--max-length N] "
        "[--min-mass M] [--max-mass M] [--keep-met] [SELECTION] [--tsv | --json] [--strict]",
        "candidates --fasta PATH --file PATH [--tolerance T] [--max-mods K] [the same digest "
        "options] [SELECTION] [--tsv | --json] [--strict]  (one 'MZ CHARGE' a line)"},
       {"the digest's peptides whose m/z at the charge lies within T of an",
        "observed m/z (T: 10ppm by default, or in Da: 0.02Da), with at most K",
        "(default 2) of the selection's variable forms: query, m/z, charge,",
        "modified sequence, proteins, mass and error in ppm"},
       run_candidates},
      {"pi",
       {"pi [SELECTION] [--ph PH] [--tsv | --json] [--strict] SEQUENCE...",
        "pi [SELECTION] [--ph PH] [--tsv | --json] [--strict] [--keep-going] --file PATH"},
       {"the isoelectric point of each sequence from the configuration's pK",
        "values, to 0.001; with --ph, the net charge at that pH; SEQUENCE as for",
        "peptide (a blocked terminus has no terminal pK)"},
       run_pi},
  };
  return kCommands;
}

// The match is exact and case-sensitive. An unknown name gives nullptr, which the caller must
// test; a found pointer refers to the static table and is not to be freed.
const Command* find_command(const std::string& name) {
  for (const Command& command : commands()) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// A block's name is both its printed heading and, through block_key, the text that command_usage
// looks for in a synopsis. The first option in the name therefore decides which commands show the
// block: "--tsv, --json" appears where a synopsis contains "--tsv".
const std::vector<UsageBlock>& shared_options() {
  static const std::vector<UsageBlock> kShared = {
      {"--params DIR",
       {"the parameters directory holding pxconfig.xml, before or after the command",
        "(\"\" is the working directory; default: msparams_ptx in the working",
        "directory, else the configuration installed with pxchem)"}},
      {"--help", {"this usage; after a command, that command's usage"}},
      {"--keep-going",
       {"with --file: a refused line is reported on standard error with its number",
        "and the others' rows are printed; the exit status is 1 if any was refused"}},
      {"--strict", {"every warning is a refusal: exit 1 and nothing printed"}},
      {"--tsv, --json",
       {"the rows as a table with a header, or as a JSON array of objects with",
        "the fields the header names"}},
  };
  return kShared;
}

// Spells out the placeholder [SELECTION] of the synopses. The lines are printed in the usage and
// the manual page, and command_options also reads option names from them, so they must keep the
// form that add_options recognises.
const std::vector<const char*>& selection_synopsis() {
  static const std::vector<const char*> kSelection = {
      "SELECTION: [--fixed NAME]... [--variable NAME]... [--program ID] [--mode MODE]",
      "           [--enzyme NAME] [--user-aa FORMULA]"};
  return kSelection;
}

namespace {

// One synopsis line with the literal "[SELECTION]", brackets included, is enough. isotopes counts
// as taking a selection although its formula forms do not have one.
bool takes_selection(const Command& command) {
  for (const char* line : command.synopsis) {
    if (std::strstr(line, "[SELECTION]") != nullptr) return true;
  }
  return false;
}

// The options ("--name", after a space, a '[' or at the start) written in text, in order,
// each once, added to names.
void add_options(const char* text, std::vector<std::string>* names) {
  for (const char* p = text; *p != '\0'; ++p) {
    // The test for the start of the text comes first, so p[-1] is not read before the string.
    // Requiring a boundary keeps a "--" inside a word from being taken as an option.
    const bool starts = p == text || p[-1] == ' ' || p[-1] == '[';
    if (!starts || std::strncmp(p, "--", 2) != 0) continue;
    const char* end = p + 2;
    while (*end == '-' || (*end >= 'a' && *end <= 'z')) ++end;
    // A bare "--" with no name after it is passed over.
    if (end == p + 2) continue;
    const std::string name(p, end);
    // names may already hold options from earlier lines, so the search covers those too. A
    // repeated option, such as --strict in both forms of peptide, keeps its first place.
    bool known = false;
    for (const std::string& n : *names) known = known || n == name;
    if (!known) names->push_back(name);
    // The loop's own ++p then lands on the first character after the name. In "[--tsv | --json]"
    // the name spans 1 to 5 and end is 6, so p becomes 5 and the scan goes on at 6.
    p = end - 1;
  }
}

// The key of a shared block: its first option ("--tsv" of "--tsv, --json").
std::string block_key(const UsageBlock& block) {
  // find_first_of stops at either a comma or a space, so "--params DIR" gives "--params". "--help"
  // has neither, and the npos count keeps the whole name.
  const std::string name = block.name;
  return name.substr(0, name.find_first_of(", "));
}

// Lays out a name with its description beside it, the later lines indented to the same column. The
// newlines come from the description lines, so lines needs at least one entry for the block to end
// its line.
std::string block_text(const char* name, const std::vector<const char*>& lines) {
  std::string text = std::string("  ") + name;
  const size_t width = std::strlen(name);
  // "check" has width 5 and gets 9 spaces, so its text starts at column 16, counting from 0, which
  // is the indent of the following lines. "--tsv, --json" has width 13 and gets the minimum of one
  // space, which still reaches 16; a longer name pushes its first line to the right. The
  // subtraction runs only for widths below 13, so the unsigned difference cannot wrap.
  text += std::string(width + 1 < kNameColumn ? kNameColumn - width : 1, ' ');
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += std::string(kNameColumn + 2, ' ');
    text += std::string(lines[i]) + "\n";
  }
  return text;
}

std::string selection_text() {
  std::string text;
  for (const char* line : selection_synopsis()) text += std::string("  ") + line + "\n";
  return text;
}

}  // namespace

// Options come in the order of the synopsis lines, then those of the selection if the command
// takes one, then --params and --help. bash_completion offers this list once the command is known.
std::vector<std::string> command_options(const Command& command) {
  std::vector<std::string> names;
  for (const char* line : command.synopsis) add_options(line, &names);
  if (takes_selection(command)) {
    for (const char* line : selection_synopsis()) add_options(line, &names);
  }
  add_options("--params --help", &names);
  return names;
}

// The general usage prints all the shared blocks, without the filtering of command_usage, and
// places the selection's lines once, after the last synopsis.
std::string usage_text() {
  std::string text = "Usage:\n";
  for (const Command& command : commands()) {
    for (const char* line : command.synopsis) text += std::string("  ") + kSynopsisStart + line + "\n";
  }
  text += "  pxchem --help | --version\n" + selection_text() + "\n";
  for (const UsageBlock& block : shared_options()) text += block_text(block.name, block.lines);
  for (const Command& command : commands()) text += block_text(command.name, command.description);
  return text + kExitStatus + "\n";
}

// Builds one command's help from its own synopsis and description plus the shared blocks that
// concern it. For mods these are --params and "--tsv, --json", as its synopsis names neither
// --strict nor --keep-going.
std::string command_usage(const Command& command) {
  std::string text = "Usage:\n";
  for (const char* line : command.synopsis) text += std::string("  ") + kSynopsisStart + line + "\n";
  if (takes_selection(command)) text += selection_text();
  text += "\n";
  for (const UsageBlock& block : shared_options()) {
    const std::string key = block_key(block);
    if (key == "--help") continue;
    // --params stands in kSynopsisStart and not in the table's synopses, so the search below would
    // not find it; it is shown for each command.
    bool named = key == "--params";
    // This is a plain substring search, so a new block whose key is the beginning of a longer
    // option would also be shown for commands that have just the longer one.
    for (const char* line : command.synopsis) named = named || std::strstr(line, key.c_str()) != nullptr;
    if (named) text += block_text(block.name, block.lines);
  }
  return text + block_text(command.name, command.description) + kExitStatus + "\n";
}

namespace {

// Text for troff: a backslash and a minus escaped, a line that would start a request kept as
// text.
std::string troff(const std::string& text) {
  // "\e" prints the escape character itself, and "\-" prints a real minus where a bare '-' may be
  // set as a hyphen, which matters for options that are copied or searched for. "--tsv" becomes
  // "\-\-tsv".
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  // troff takes a line beginning with '.' or an apostrophe as a request; the zero-width "\&" in
  // front prevents that. Just the start of the string is tested, so a caller must pass one output
  // line at a time, without newlines inside.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// Joins the lines with single spaces, dropping the fixed line breaks of the usage, so that troff
// can fill the paragraph to the page's width.
std::string joined(const std::vector<const char*>& lines) {
  std::string text;
  for (const char* line : lines) text += (text.empty() ? "" : " ") + std::string(line);
  return text;
}

}  // namespace

// Values from the tables and the version go through troff(), while the literal pieces are already
// written as troff source and must not be escaped again. Each request has to start its own line,
// so each piece appended before one ends with a newline.
std::string man_page(const std::string& version) {
  std::string page = ".TH PXCHEM 1 \"\" \"pxchem " + troff(version) + "\" \"User Commands\"\n";
  page += ".SH NAME\npxchem \\- the proteomics suite's chemistry tool for administrators\n";
  // Between .nf and .fi troff does not fill, which keeps each synopsis on a line of its own;
  // without .fi the description would stay unfilled too.
  page += ".SH SYNOPSIS\n.nf\n";
  for (const Command& command : commands()) {
    for (const char* line : command.synopsis) page += troff(std::string(kSynopsisStart) + line) + "\n";
  }
  page += troff("pxchem --help | --version") + "\n";
  for (const char* line : selection_synopsis()) page += troff(line) + "\n";
  page += ".fi\n.SH DESCRIPTION\n";
  page += "pxchem answers chemistry questions with the library's own operations, over the "
          "configuration (pxconfig.xml) of a parameters directory. Where the library would do "
          "something other than what was plainly asked for, pxchem refuses or warns.\n";
  page += ".SH OPTIONS\n";
  for (const UsageBlock& block : shared_options()) {
    // .TP takes the next line as the tag and the text after it as the indented body, so the bold
    // name must come directly after it and the joined description follow.
    page += ".TP\n.B " + troff(block.name) + "\n" + troff(joined(block.lines)) + "\n";
  }
  page += ".SH COMMANDS\n";
  for (const Command& command : commands()) {
    page += ".TP\n.B " + troff(command.name) + "\n" + troff(joined(command.description)) + "\n";
  }
  // This wording is separate from kExitStatus, so a change in the meaning of the statuses has to
  // be made in both places.
  page += ".SH EXIT STATUS\n0 success, 1 failure (refused input, a library failure), 2 usage "
          "error.\n";
  page += ".SH SEE ALSO\n" + troff("pxchem --help, pxchem COMMAND --help") + "\n";
  return page;
}

std::string bash_completion() {
  // The script's loop looks for the command among the words before the cursor, stepping over
  // options and over the value of --params. For "pxchem --params DIR pep" with the cursor on the
  // last word, it skips words 1 and 2 and stops at 3, so command stays empty and the command names
  // are offered. The word being typed is thus not mistaken for the command.
  std::string script =
      "# bash completion for pxchem: its commands and each command's options.\n"
      "_pxchem() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command= i\n"
      "  case $prev in\n"
      "    --params) COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n"
      "    --file) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
      "  esac\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    case ${COMP_WORDS[i]} in\n"
      "      --params) ((i++)) ;;\n"
      "      -*) ;;\n"
      "      *) command=${COMP_WORDS[i]}; break ;;\n"
      "    esac\n"
      "  done\n"
      "  local words\n"
      "  case $command in\n";
  // The names are gathered in the same pass that writes each command's branch, because the
  // fallback branch written after the loop lists them all.
  std::string names;
  for (const Command& command : commands()) {
    names += std::string(names.empty() ? "" : " ") + command.name;
    std::string options;
    for (const std::string& option : command_options(command)) {
      options += (options.empty() ? "" : " ") + option;
    }
    // The option list goes between double quotes in the script. That holds because add_options
    // yields just lowercase letters and hyphens; a command's name must likewise contain nothing
    // the shell would interpret, as it is also the case pattern.
    script += std::string("    ") + command.name + ") words=\"" + options + "\" ;;\n";
  }
  // The fallback must stay the last branch, since the shell takes the first pattern that matches
  // and '*' matches anything, including the empty command.
  script += "    *) words=\"" + names + " --params --help --version\" ;;\n";
  script +=
      "  esac\n"
      "  COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
      "}\n"
      "complete -F _pxchem pxchem\n";
  return script;
}

}  // namespace pxchem
