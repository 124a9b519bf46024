// Internal to the modifications: the fatal messages for definitions the setup cannot apply.
#pragma once

#include <cstddef>
#include <string>

// "<br><b>ERROR:</b> The modification 'NAME' cannot be applied: DETAIL.\n", then exit 1. The
// name is escaped here; detail is markup whose outside values the caller has escaped.
[[noreturn]] void reject_modification(const wchar_t* name, const std::string& detail);
// A site (index from 0) that needs a formula where neither the modification nor this or an
// earlier site gives one.
[[noreturn]] void reject_site_without_formula(const wchar_t* name, int site_index);
// "<br><b>ERROR:</b> WHAT 'FORMULA' is longer than LIMIT characters.\n", then exit 1.
[[noreturn]] void reject_formula(const char* what, const char* formula, size_t limit);
