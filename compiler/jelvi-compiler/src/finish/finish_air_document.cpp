/*
 * Finishes a compiled document in a fixed order. Source identities are made relative and the
 * document is round-tripped first, then the description check runs on the result, so its warnings
 * carry relative paths. A read-back failure is returned as a FinishFailure with a fixed prefix
 * instead of being thrown on.
 */
#include "finish/finish_air_document.h"

#include <utility>

#include "finish/agent_capability_description_check.h"
#include "finish/document_round_trip.h"
#include "finish/relativize_source_ids.h"

namespace jelvi {

std::variant<FinishedDocument, FinishFailure> finish_air_document(AirDocument compiled,
                                                                  const std::filesystem::path &root) {
  SourceIdRelativizer relativize(root);
  FinishedDocument finished;
  try {
    finished.document = round_trip_document(std::move(compiled), relativize);
  } catch (const ReadBackFailure &failure) {
    return FinishFailure{std::string("source identities preserve AIR shape: ") + failure.what()};
  }
  // This runs only after a successful round trip.
  finished.warnings = check_agent_capability_descriptions(finished.document);
  return finished;
}

}  // namespace jelvi
