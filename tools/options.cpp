// Reading a subcommand's options.
#include "tools/options.h"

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

const std::vector<OptionSpec> kSelectionOptions = {
    {"--fixed", OptionKind::kRepeated},  {"--variable", OptionKind::kRepeated},
    {"--program", OptionKind::kValue},   {"--mode", OptionKind::kValue},
    {"--enzyme", OptionKind::kValue},    {"--user-aa", OptionKind::kValue},
};

std::vector<OptionSpec> with_selection(std::vector<OptionSpec> specs) {
  specs.insert(specs.end(), kSelectionOptions.begin(), kSelectionOptions.end());
  return specs;
}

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
  return selection;
}

}  // namespace pxchem
