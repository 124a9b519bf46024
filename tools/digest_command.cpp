// pxchem digest: the peptides of proteins (--fasta, or sequences given) by an enzyme or a rule,
// one row a peptide, through the library's digestion (digestion/digestion.h) over the
// chemistry the selection gives.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "digestion/digestion.h"
#include "tools/decimal_digits.h"
#include "tools/digest_options.h"
#include "tools/options.h"
#include "tools/pxchem.h"
#include "tools/row_writer.h"
#include "tools/selection_check.h"
#include "tools/text_output.h"

namespace pxchem {

int run_digest(const std::vector<std::string>& args) {
  std::vector<OptionSpec> specs = with_selection(kDigestOptions);
  specs.insert(specs.end(), kRowFormatOptions.begin(), kRowFormatOptions.end());
  specs.push_back({"--strict", OptionKind::kFlag});
  const ParsedOptions options = parse_options(args, specs);
  const RowFormat format = row_format(options, "digest");
  const ptx::DigestOptions digest = digest_options(options);
  set_strict_warnings(options.has("--strict"));
  const Selection selection = selection_from(options);

  // The proteins first, so that an unreadable file is reported before the configuration loads.
  const std::vector<ptx::Protein> proteins = read_proteins(options, "digest", true);
  load_with_selection(selection);
  refuse_strict_warnings();
  const std::shared_ptr<const ptx::Chemistry> chemistry = loaded_chemistry(selection);
  const ptx::DigestPlan plan = ptx::plan_digest(*chemistry, digest);
  if (!plan.ok) throw InputError(plan.error);

  Output out;
  RowWriter rows(out, format,
                 {{"protein"}, {"start"}, {"end"}, {"missed"}, {"before"}, {"sequence"},
                  {"after"}, {"mass"}},
                 true);
  std::vector<ptx::DigestPeptide> peptides;
  std::string letters;
  for (size_t i = 0; i < proteins.size(); ++i) {
    peptides.clear();
    const std::string error = ptx::digest_protein(*chemistry, plan, digest, proteins[i],
                                                  static_cast<uint32_t>(i), &peptides);
    // Every letter a FASTA reading or the sequence check lets through is a standard residue,
    // which every chemistry weighs; only a selection that takes one below a count of 0 fails.
    if (!error.empty()) throw InputError(error);
    const std::string accession =
        rows.encode_text(proteins[i].accession.data(), proteins[i].accession.size());
    for (const ptx::DigestPeptide& p : peptides) {
      const char* residues = proteins[i].sequence.data() + p.start - 1;
      const size_t length = p.end - p.start + 1;
      if (p.lactone) {
        letters = ptx::peptide_sequence(proteins[i], p);
        residues = letters.data();
      }
      // The text and --tsv rows are the same, written whole in place: a proteome's digest is
      // millions of rows, and the row writer's field by field cost 45% of the benchmark's
      // time (bench/digest_bench.sh).
      const size_t room = accession.size() + length + 3 * kMaxUnsignedText + 8 + kMaxFixedText;
      if (format != RowFormat::kJson && room <= out.capacity()) {
        char* at = out.room(room);
        std::memcpy(at, accession.data(), accession.size());
        at += accession.size();
        *at++ = '\t';
        at = put_unsigned(at, p.start);
        *at++ = '\t';
        at = put_unsigned(at, p.end);
        *at++ = '\t';
        if (p.missed < 10) {
          *at++ = static_cast<char>('0' + p.missed);
        } else {
          at = put_unsigned(at, static_cast<unsigned>(p.missed));
        }
        *at++ = '\t';
        *at++ = p.before;
        *at++ = '\t';
        std::memcpy(at, residues, length);
        at += length;
        *at++ = '\t';
        *at++ = p.after;
        *at++ = '\t';
        at = put_fixed10(at, p.mass);
        *at++ = '\n';
        out.commit(at);
        continue;
      }
      rows.encoded(accession);
      rows.integer(p.start);
      rows.integer(p.end);
      rows.integer(p.missed);
      rows.letters(&p.before, 1);
      rows.letters(residues, length);
      rows.letters(&p.after, 1);
      rows.fixed(p.mass);
      rows.end_row();
    }
  }
  rows.finish();
  out.flush();
  return kExitOk;
}

}  // namespace pxchem
