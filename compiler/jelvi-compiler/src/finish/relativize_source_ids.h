#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "air/air_record_writer.h"
#include "source/source_id.h"
#include "source/source_ref.h"
#include "json/json_value.h"

namespace jelvi {

// Rewrites, in place, every `source_ref.source_id` that lies under `root` into the path relative
// to it (components joined with "/"); other identities stay as they are.
void relativize_source_ids(nlohmann::json &value, const std::filesystem::path &root);

// The same rewrite for many values under one root: each distinct identity is worked out once. It
// rewrites records on their way onto a tape, as a rewrite of the tape writer.
class SourceIdRelativizer final : public AirTapeRewrite {
 public:
  explicit SourceIdRelativizer(std::filesystem::path root) : root_(std::move(root)) {}

  void operator()(nlohmann::json &value);
  // The same rewrite straight on a record's span.
  void operator()(SourceRef &span);

  void span(SourceRef &span) override { (*this)(span); }
  void data(JsonValue &value) override { (*this)(value); }
  void data_object(JsonObject &object) override { rewrite_own_source_ref(object); }

 private:
  // The rewritten identity, or nothing when `id` does not lie under the root. Held as a shared id,
  // so that every span of one source shares the rewritten text too.
  const std::optional<SourceId> &relative_id(const std::string &id);
  // Rewrites the identity of the object's own `source_ref` member, if it has one.
  void rewrite_own_source_ref(JsonObject &object);

  std::filesystem::path root_;
  std::unordered_map<std::string, std::optional<SourceId>> memo_;
  const std::pair<const std::string, std::optional<SourceId>> *last_ = nullptr;  // the last answer
  // The spans of one source share one counted identity, so a span's answer is found by that
  // identity's address, without hashing or comparing its text. Each entry holds the identity, so
  // that its address cannot come back for another text.
  struct SpanAnswer {
    SourceId held;
    const std::optional<SourceId> *answer;
  };
  std::unordered_map<const void *, SpanAnswer> span_answers_;
  // The last span's entry: spans that follow each other mostly name the same source.
  const SpanAnswer *last_span_ = nullptr;
};

}  // namespace jelvi
