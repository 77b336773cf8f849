#pragma once

// The debug form of a field's constraints object, as the "violates constraints" message shows it:
// {"max": Number(100.0), "min": Number(1.0)}.

#include <string>

#include "json/json_value.h"

namespace jelvi {

std::string constraints_debug_text(const JsonObject& constraints);

// A double in its debug form: the shortest digits that read back, with ".0" on a whole number,
// positional from 1e-4 up to below 1e16 and an exponent form outside (1e20, 2.5e-7).
void append_debug_float(std::string& out, double value);

}  // namespace jelvi
