/*
 * Rewrites source identities that lie under a root into slash-joined relative paths, working out
 * each distinct text once. relative_id computes and caches each answer. The JSON walk and the
 * data_object hook rewrite each object's own source_ref through it. The span overload adds a
 * second cache keyed by the shared identity's address, whose entries point into the first cache.
 */
#include "finish/relativize_source_ids.h"

#include <vector>

#include "platform/paths.h"
#include "platform/platform.h"

namespace jelvi {

const std::optional<SourceId> &SourceIdRelativizer::relative_id(const std::string &id) {
  // Spans that follow each other mostly name the same source.
  if (last_ != nullptr && last_->first == id) return last_->second;
  auto found = memo_.find(id);
  if (found != memo_.end()) {
    last_ = &*found;
    return found->second;
  }
  std::optional<SourceId> relative;
  // When the path has `root_` as its leading components, the remaining components become the
  // answer. Otherwise the answer stays empty, and that miss is cached as well.
  if (const auto rest = strip_prefix_components(platform::path_from_utf8(id), root_)) {
    relative = slash_joined_text(*rest);
  }
  // References to unordered_map elements survive later insertions, so `last_` and the answer
  // pointers held in span_answers_ stay valid.
  last_ = &*memo_.emplace(id, std::move(relative)).first;
  return last_->second;
}

void SourceIdRelativizer::rewrite_own_source_ref(JsonObject &object) {
  auto source_ref = object.find("source_ref");
  // Only an object-valued source_ref with a string source_id is rewritten; anything else is left
  // as it is.
  if (source_ref == object.end() || !source_ref->second.is_object()) return;
  auto id = source_ref->second.find("source_id");
  if (id != source_ref->second.end() && id->is_string()) {
    if (const auto &relative = relative_id(id->get_ref<const std::string &>())) *id = relative->str();
  }
}

void SourceIdRelativizer::operator()(nlohmann::json &value) {
  // Iterative: JSON values such as field defaults can nest deeply.
  std::vector<nlohmann::json *> pending{&value};
  // Works as a stack, so each node is visited once in last-in-first-out order, and no recursion is
  // needed.
  while (!pending.empty()) {
    nlohmann::json *current = pending.back();
    pending.pop_back();
    if (current->is_array()) {
      for (auto &element : *current) pending.push_back(&element);
    } else if (current->is_object()) {
      rewrite_own_source_ref(current->get_ref<JsonObject &>());
      for (auto &member : current->items()) pending.push_back(&member.value());
    }
  }
}

void SourceIdRelativizer::operator()(SourceRef &span) {
  // A fresh identity is looked up by address. The held SourceId in each entry keeps that address
  // from being reused for another text.
  if (last_span_ == nullptr || !span.source_id.shares_text_with(last_span_->held)) {
    auto [entry, added] = span_answers_.try_emplace(span.source_id.identity());
    if (added) entry->second = SpanAnswer{span.source_id, &relative_id(span.source_id.str())};
    last_span_ = &entry->second;
  }
  // Spans outside the root keep their identity.
  if (*last_span_->answer) span.source_id = **last_span_->answer;
}

void relativize_source_ids(nlohmann::json &value, const std::filesystem::path &root) {
  SourceIdRelativizer relativize(root);
  relativize(value);
}

}  // namespace jelvi
