/*
 * Formats the messages for definitions that cannot be applied and hands them to fatal_error, so
 * control does not come back to the caller. Names and formulas are escaped here, whereas detail
 * goes in as it stands.
 */
#include "modifications/modification_messages.h"

#include <string>

#include "common/fatal_error.h"
#include "common/text_conversion.h"
#include "modifications/modifications.h"

void reject_modification(const wchar_t* name, const std::string& detail) {
  fatal_error(format_prefixed_error(
      "The modification '%s' cannot be applied: %s.\n",
      escape_for_message(narrow_name(name).c_str()).c_str(), detail.c_str()));
}

// site_index counts from 0 but the message counts from 1, so index 0 is reported as site 1.
void reject_site_without_formula(const wchar_t* name, int site_index) {
  reject_modification(name, "site " + std::to_string(site_index + 1) +
                                " has no formula, and neither has the modification nor an "
                                "earlier site");
}

void reject_formula(const char* what, const char* formula, size_t limit) {
  fatal_error(format_prefixed_error("%s '%s' is longer than %zu characters.\n",
                                   what, escape_for_message(formula).c_str(),
                                   limit));
}
