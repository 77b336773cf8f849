#pragma once

#include "source/shared_text.h"

namespace jelvi {

// The name of a source as every span of it carries it: one counted copy for all its spans.
using SourceId = SharedText;

}  // namespace jelvi
