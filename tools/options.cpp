// Reading a subcommand's options.
#include "tools/options.h"

#include <algorithm>
#include <string>
#include <vector>

#include "chemistry/chemistry.h"
#include "common/text_conversion.h"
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

ParsedOptions parse_options(const std::vector<std::string>& args,
                            const std::vector<OptionSpec>& command_specs) {
  // The tool's global options, taken by every command.
  std::vector<OptionSpec> specs = command_specs;
  specs.push_back({"--params", OptionKind::kValue});
  specs.push_back({"--help", OptionKind::kFlag});
  specs.push_back({"-h", OptionKind::kFlag});

  ParsedOptions parsed;
  bool options_end = false;
  bool help = false;
  // The first fault is reported once every option has been read, so that --help anywhere
  // still prints the usage.
  std::string fault;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      parsed.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& s : specs) {
      if (name == s.name) spec = &s;
    }
    if (spec == nullptr) {
      if (fault.empty()) fault = "unknown option '" + printable_text(name) + "'";
      continue;
    }
    std::string value;
    if (spec->kind == OptionKind::kFlag) {
      if (equals != std::string::npos) {
        if (fault.empty()) fault = name + " takes no value";
        continue;
      }
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else {
      if (i + 1 >= args.size()) {
        if (fault.empty()) fault = name + " needs a value";
        continue;
      }
      value = args[++i];
    }
    if (name == "--help" || name == "-h") {
      help = true;
      continue;
    }
    std::vector<std::string>& slot = parsed.given[name];
    if (!slot.empty() && spec->kind != OptionKind::kRepeated) {
      if (fault.empty()) fault = name + " is given more than once";
      continue;
    }
    slot.push_back(value);
  }
  if (help) throw HelpRequest();
  if (!fault.empty()) throw UsageError(fault);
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
  return selection;
}

}  // namespace pxchem
