// pxchem mods: the modification ids in document order.
#include <string>
#include <vector>

#include "peptide/peptide.h"
#include "tools/mods_long.h"
#include "tools/options.h"
#include "tools/pxchem.h"
#include "tools/text_output.h"

namespace pxchem {

int run_mods(const std::vector<std::string>& args) {
  const ParsedOptions options = parse_options(
      args, {{"--json", OptionKind::kFlag}, {"--tsv", OptionKind::kFlag}, {"--long", OptionKind::kFlag}});
  if (!options.operands.empty()) throw UsageError("mods takes no operands");
  const RowFormat format = row_format(options, "mods");
  const bool json = format == RowFormat::kJson;
  if (options.has("--long")) {
    write_mods_long(json);
    return kExitOk;
  }
  load_plain();
  Output out;
  if (json) out.write("[");
  // --tsv: the one field of the JSON form under a header.
  if (format == RowFormat::kTsv) out.write("id\n");
  bool first = true;
  for (const ModificationDetails& mod : modification_details()) {
    if (json) {
      if (!first) out.write(", ");
      out.write(json_string(mod.has_id ? mod.id.c_str() : nullptr));
    } else {
      // A mod without an id is listed as an empty line, so that line numbers stay positions;
      // a tab or line feed in an id is escaped, so that it does not make a line of its own.
      out.write(mod.has_id ? text_field(mod.id.c_str()) : std::string());
      out.write("\n");
    }
    first = false;
  }
  if (json) out.write("]\n");
  out.flush();
  return kExitOk;
}

}  // namespace pxchem
