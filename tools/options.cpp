// Reading a subcommand's options.
#include "tools/options.h"

#include <strings.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "chemistry/chemistry.h"
#include "common/text_conversion.h"
#include "digestion/digestion.h"
#include "tools/error_text.h"

namespace pxchem {

const std::string* ParsedOptions::value(const char* name) const {
  auto it = given.find(name);
  return it == given.end() ? nullptr : &it->second.front();
}

const std::vector<std::string>& ParsedOptions::values(const char* name) const {
  static const std::vector<std::string> kNone;
  auto it = given.find(name);
  return it == given.end() ? kNone : it->second;
}

namespace {

// Reads a command line one argument at a time. The first fault is kept and reported once
// every option has been read, so that --help anywhere still prints the usage.
class OptionReader {
 public:
  OptionReader(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs)
      : args_(args), specs_(specs) {}

  ParsedOptions read() {
    for (next_ = 0; next_ < args_.size();) take(args_[next_++]);
    if (help_) throw HelpRequest();
    if (!fault_.empty()) throw UsageError(fault_);
    return std::move(parsed_);
  }

 private:
  void take(const std::string& arg) {
    if (options_end_ || arg.size() < 2 || arg[0] != '-') {
      parsed_.operands.push_back(arg);
    } else if (arg == "--") {
      options_end_ = true;
    } else {
      take_option(arg);
    }
  }

  void take_option(const std::string& arg) {
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionSpec* spec = find(name);
    if (spec == nullptr) return fail("unknown option '" + printable_text(name) + "'");
    std::string value;
    if (spec->kind == OptionKind::kFlag) {
      if (equals != std::string::npos) return fail(name + " takes no value");
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else {
      if (next_ >= args_.size()) return fail(name + " needs a value");
      value = args_[next_++];
    }
    if (name == "--help" || name == "-h") {
      help_ = true;
      return;
    }
    std::vector<std::string>& slot = parsed_.given[name];
    if (!slot.empty() && spec->kind != OptionKind::kRepeated) {
      return fail(name + " is given more than once");
    }
    slot.push_back(value);
  }

  // The spec of that name (the last one, should two share it), or null.
  const OptionSpec* find(const std::string& name) const {
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& s : specs_) {
      if (name == s.name) spec = &s;
    }
    return spec;
  }

  void fail(const std::string& fault) {
    if (fault_.empty()) fault_ = fault;
  }

  const std::vector<std::string>& args_;
  const std::vector<OptionSpec>& specs_;
  size_t next_ = 0;
  bool options_end_ = false;
  bool help_ = false;
  std::string fault_;
  ParsedOptions parsed_;
};

}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& args,
                            const std::vector<OptionSpec>& command_specs) {
  // The tool's global options, taken by every command.
  std::vector<OptionSpec> specs = command_specs;
  specs.push_back({"--params", OptionKind::kValue});
  specs.push_back({"--help", OptionKind::kFlag});
  specs.push_back({"-h", OptionKind::kFlag});
  ParsedOptions parsed = OptionReader(args, specs).read();
  settle_params_dir(parsed.value("--params"));
  return parsed;
}

RowFormat row_format(const ParsedOptions& options, const char* command) {
  const bool tsv = options.has("--tsv");
  const bool json = options.has("--json");
  if (tsv && json) throw UsageError(std::string(command) + " takes --tsv or --json, not both");
  return tsv ? RowFormat::kTsv : json ? RowFormat::kJson : RowFormat::kText;
}

const std::vector<OptionSpec> kRowFormatOptions = {{"--tsv", OptionKind::kFlag},
                                                   {"--json", OptionKind::kFlag}};

const std::vector<OptionSpec> kSelectionOptions = {
    {"--fixed", OptionKind::kRepeated},  {"--variable", OptionKind::kRepeated},
    {"--program", OptionKind::kValue},   {"--mode", OptionKind::kValue},
    {"--enzyme", OptionKind::kValue},    {"--user-aa", OptionKind::kValue},
};

std::vector<OptionSpec> with_selection(std::vector<OptionSpec> specs) {
  specs.insert(specs.end(), kSelectionOptions.begin(), kSelectionOptions.end());
  return specs;
}

namespace {

// A mode none of the library's, in any case, is a usage error unless a program is named: the
// gate takes it as one more mode, which a named program may mean (the plan's note says what the
// gate does with it). A known mode in another case is the plan's refusal.
void check_mode(const Selection& selection) {
  if (selection.mode == nullptr || selection.program != nullptr) return;
  const std::vector<std::string>& modes = ptx::search_modes();
  if (std::find(modes.begin(), modes.end(), selection.mode) != modes.end()) return;
  ptx::Selection asked;
  asked.mode = selection.mode;
  for (const ptx::Diagnostic& d : ptx::selection_refusals(asked)) {
    if (d.code == std::string(ptx::code::kModeCase)) return;
  }
  std::string listed;
  for (size_t i = 0; i < modes.size(); ++i) {
    listed += (i == 0 ? "" : i + 1 == modes.size() ? " or " : ", ") + modes[i];
  }
  throw UsageError("--mode '" + printable_text(selection.mode) + "' is not a mode: MODE is " +
                   listed + " (with --program, any mode is passed on to the library)");
}

// --enzyme names one of the library's enzymes, compared exactly as the library compares the
// setting with "CNBr": a name it does not know would be digested with nothing, and one in
// another case ("cnbr") would leave out the lactone 'o'.
void check_enzyme(const Selection& selection) {
  if (selection.enzyme == nullptr || ptx::find_enzyme(selection.enzyme) != nullptr) return;
  std::string near;
  for (const ptx::Enzyme& enzyme : ptx::enzymes()) {
    if (strcasecmp(enzyme.name, selection.enzyme) == 0) {
      near = std::string(" (did you mean '") + enzyme.name + "'? names are compared exactly)";
    }
  }
  throw UsageError("--enzyme '" + printable_text(selection.enzyme) + "' is not an enzyme" + near +
                   ": NAME is one of " + ptx::enzyme_list());
}

}  // namespace

Selection selection_from(const ParsedOptions& options) {
  Selection selection;
  for (const std::string& name : options.values("--fixed")) selection.fixed.push_back(name.c_str());
  for (const std::string& name : options.values("--variable")) {
    selection.variable.push_back(name.c_str());
  }
  auto text = [&options](const char* name) -> const char* {
    const std::string* v = options.value(name);
    return v == nullptr ? nullptr : v->c_str();
  };
  selection.program = text("--program");
  selection.mode = text("--mode");
  selection.enzyme = text("--enzyme");
  selection.user_aa = text("--user-aa");
  check_mode(selection);
  check_enzyme(selection);
  return selection;
}

}  // namespace pxchem
