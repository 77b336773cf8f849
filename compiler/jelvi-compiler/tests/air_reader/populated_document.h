#pragma once

// A document with every member filled: optionals present, lists non-empty, every enumeration
// variant used, and a default of every JSON kind but a top-level null. Built once, in
// populated_document.cpp, so the tests that use it do not instantiate the filling per file.

#include <functional>

#include "air/air_document.h"
#include "source/source_ref.h"

namespace jelvi::testing {

AirDocument fully_populated_document();

// Leaves out, in a populated document, members of every kind the writer may leave out or write
// empty: optionals absent, lists and maps empty, a record present with no member.
void leave_members_out(AirDocument& document);

// Calls visit(span) for every SourceRef in the document, nested ones included.
void for_each_source_ref(AirDocument& document, const std::function<void(SourceRef&)>& visit);

}  // namespace jelvi::testing
