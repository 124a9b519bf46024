// Internal to the library: what a ptx::Chemistry holds, the state its build left, frozen, and
// the per-letter tables the peptide module reads.
#pragma once

#include <memory>
#include <string>

#include "chemistry/chemistry.h"
#include "chemistry/configuration_data.h"
#include "chemistry/state_storage.h"
#include "peptide/chemistry.h"

namespace ptx {

struct ChemistryData {
  std::shared_ptr<const ConfigurationData> configuration;  // null for a process snapshot
  std::unique_ptr<chemistry_state::StateStorage> storage;
  Plan plan;
  // The letters' tables; when taking them ended in a fault of the configuration (a letter
  // without a formula), peptide_error holds the fault and no peptide is read.
  PeptideChemistry peptide;
  std::string peptide_error;

  chemistry_state::ChemistryState& state() const { return storage->state(); }
};

// The plan's summary of what a build left in state: terminal groups, cysteine name, letters.
void finish_plan(const chemistry_state::ChemistryState& state, Plan* plan);
// Takes the per-letter tables of data's built state and freezes the state for reading.
void take_tables(ChemistryData* data);

// Reading a built chemistry on the calling thread: its state in force until the scope closes.
class ChemistryReading {
 public:
  explicit ChemistryReading(const Chemistry& chemistry) : scope_(chemistry.data().state()) {}

 private:
  chemistry_state::ChemistryScope scope_;
};

}  // namespace ptx
