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
                            const std::vector<OptionSpec>& specs) {
  ParsedOptions parsed;
  bool options_end = false;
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
    if (spec == nullptr) throw UsageError("unknown option '" + printable(name) + "'");
    std::string value;
    if (spec->kind == OptionKind::kFlag) {
      if (equals != std::string::npos) throw UsageError(name + " takes no value");
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else {
      if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
      value = args[++i];
    }
    std::vector<std::string>& slot = parsed.given[name];
    if (!slot.empty() && spec->kind != OptionKind::kRepeated) {
      throw UsageError(name + " is given more than once");
    }
    slot.push_back(value);
  }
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
