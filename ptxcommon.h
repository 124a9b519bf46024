// The suite's common library, ptxcommon: every public header in one include.
#pragma once

#include "chemconfig/config_document.h"
#include "chemconfig/config_loader.h"
#include "chemconfig/element_table.h"
#include "chemistry/chemistry.h"
#include "chemistry/formula_problem.h"
#include "common/fatal_error.h"
#include "common/html_escape.h"
#include "common/output_stream.h"
#include "common/settings.h"
#include "common/text_conversion.h"
#include "common/version.h"
#include "formula/formula.h"
#include "modifications/modifications.h"
#include "peptide/isotope_pattern.h"
#include "peptide/peptide.h"
#include "platform/xml_document.h"
#include "residues/amino_acids.h"
// Digestion, FASTA, candidate peptides; net charge and isoelectric point.
#include "digestion/digestion.h"
#include "peptide/charge.h"
