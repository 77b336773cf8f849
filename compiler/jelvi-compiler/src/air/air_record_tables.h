/*
 * Describes every AIR record's JSON members as compile-time tables, one AirRecordTable
 * specialisation per record with a tuple of AirField rows. Each row is built by air_field or
 * air_size_field. These are consteval, so a row whose omission rule does not fit its member type
 * fails the build, and each row also gets its number word there. The writers and readers reach the
 * rows through for_each_air_field, for_each_air_field_while or the arrays derived in
 * air_record_layout.h. At write time, air_member_is_written applies a row's omission rule to the
 * member's current value. JELVI_AIR_RECORDS lists every tabled record, so per-record checks and
 * instantiations can be expanded over all of them.
 */
#pragma once

// One table per AIR record (and SourceSpan, the form a SourceRef is written and read in): for each
// member, in declaration order, its JSON key, its omission rule, the member pointer and, for number
// members, the word the reader's messages use.
// The writers and both reader forms are generic walks over these tables, so a member is described
// exactly once.
//
// A new member of a record is one row in its record's table, in declaration order. A member of a
// new type needs its JSON form in air_member_form(air/air_member_form.h) if it is none of the forms
// there; a new record needs a table here and a place in JELVI_AIR_RECORDS below.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "air/air_document.h"
#include "air/boxed_optional.h"
#include "source/source_ref.h"

namespace jelvi {

// When a member is written (by both writers alike).
enum class AirOmission : std::uint8_t {
  // check_omission refuses this rule on any optional member, so an optional row must say how
  // absence is written by using one of the two absent rules below.
  Always,             // written in every case; empty lists and maps as [] and {}
  // Only std::vector and std::map keyed by std::string pass check_omission for this rule;
  // air_member_is_written tests them with empty().
  LeftOutWhenEmpty,   // a list or map with no element is not written
  // Under this rule an absent optional yields no key at all, so a reader cannot tell it from a key
  // that was never there.
  LeftOutWhenAbsent,  // an absent optional is not written; any present value is
  // air_member_is_written returns true for this rule; the optional form then writes null for an
  // absent value and the inner value otherwise.
  NullWhenAbsent,     // always written; an absent optional as null
};

// Which number a number member holds: the span members of SourceSpan are machine sizes, the others
// 64-bit values. On 64-bit targets both are the same C++ type, so the tables say it explicitly.
enum class AirNumberWord : std::uint8_t {
  // air_field gives this word to every member whose value, after one optional layer is stripped,
  // is not std::uint64_t: texts, booleans, enumerations, records, lists and maps alike.
  NotANumber,
  // Only air_size_field produces this word. In the tables here it marks the six position rows of
  // SourceSpan.
  Size,
  // air_field picks this word for a std::uint64_t member or an optional of one, since
  // strip_optional removes the optional layer before the type test.
  U64,
};

// What the object-form reader does with a key that names no member.
enum class AirUnknownKeys : std::uint8_t {
  // Skip is the choice of every table below except three.
  Skip,
  // AirRunLimit, AirBudgets and AirApprovalPolicy are the only tables here that choose Refuse.
  Refuse,
};

// A row's types travel with it as record_type and member_type. This lets a generic walker that
// holds only the row recover the member's C++ type, as air_member_form.h does when it picks an
// emission for each row.
template <class Record, class Member>
struct AirField {
  using record_type = Record;
  using member_type = Member;

  // The text written as the JSON key; it may differ from the C++ member name, as with default and
  // operator below. air_member_form.h checks at compile time that no key needs a JSON escape, and
  // kAirKeyOrder sorts rows by the bytes of this text.
  std::string_view key;
  // The pointer to the member; air_member_address in air_record_layout.h applies it to a
  // type-erased record to reach the member.
  Member Record::*member;
  // Consulted both at write time by air_member_is_written and at compile time by check_omission,
  // so only a rule that suits the member type can end up here.
  AirOmission omission;
  // Set by air_field or air_size_field rather than inferred at the use site, because std::size_t
  // and std::uint64_t may be one and the same type.
  AirNumberWord number_word;

  // The const overload serves walkers that only read a record; the non-const one lets a reader
  // fill the member through the same row.
  constexpr const Member& of(const Record& record) const { return record.*member; }
  constexpr Member& of(Record& record) const { return record.*member; }
};

namespace air_table_detail {

// Both std::optional and BoxedOptional count as optional, so either can sit behind an absent-value
// rule and reach the optional JSON form.
template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;
template <class T>
inline constexpr bool is_optional<BoxedOptional<T>> = true;

// Only std::vector with any allocator is a list; another sequence type falls through every case of
// air_member_form and stops the build at its static_assert.
template <class T>
inline constexpr bool is_list = false;
template <class T, class A>
inline constexpr bool is_list<std::vector<T, A>> = true;

// Only a std::map whose key is std::string is a text map, because map keys are written as JSON
// object keys; a map keyed by anything else has no form.
template <class T>
inline constexpr bool is_text_map = false;
template <class V, class C, class A>
inline constexpr bool is_text_map<std::map<std::string, V, C, A>> = true;

// strip_optional removes a single optional layer so that air_field can classify the value inside.
// For example, std::optional<std::uint64_t> becomes std::uint64_t and gets U64, while a nested
// optional keeps its inner optional and gets NotANumber.
template <class T>
struct strip_optional {
  using type = T;
};
template <class T>
struct strip_optional<std::optional<T>> {
  using type = T;
};
template <class T>
struct strip_optional<BoxedOptional<T>> {
  using type = T;
};

// Not constexpr on purpose: reaching a call in a table's constant initialisation fails the build.
void omission_rule_does_not_fit_member_type();

// Being consteval, this runs only during constant evaluation. A mismatch reaches the call to a
// function that is not constexpr, which makes the enclosing table initialisation ill-formed. For
// example, Always on a std::optional<std::string> member sets fits to false and stops the build at
// that table.
template <class Member>
consteval void check_omission(AirOmission omission) {
  // fits starts false, so an omission value that none of the four cases names is also refused.
  bool fits = false;
  switch (omission) {
    case AirOmission::Always:
      // Any non-optional member may be always written, including lists and maps, which then go out
      // as [] and {} when empty.
      fits = !is_optional<Member>;
      break;
    case AirOmission::LeftOutWhenEmpty:
      // A plain optional fails here even when it holds a list, because is_list and is_text_map
      // look at the member type itself.
      fits = is_list<Member> || is_text_map<Member>;
      break;
    case AirOmission::LeftOutWhenAbsent:
    // Both absent rules share one check; they differ only at write time, where
    // air_member_is_written drops an absent value under one rule and keeps it under the other.
    case AirOmission::NullWhenAbsent:
      fits = is_optional<Member>;
      break;
  }
  // No value is returned; the call is the whole effect, and it only fails the build when it is
  // actually reached.
  if (!fits) omission_rule_does_not_fit_member_type();
}

}  // namespace air_table_detail

// A table row; u64 members get AirNumberWord::U64.
template <class Record, class Member>
consteval AirField<Record, Member> air_field(std::string_view key, Member Record::*member,
                                             AirOmission omission) {
  // The check runs before anything else in the row, so a mismatched rule fails on the offending
  // row's own air_field call.
  air_table_detail::check_omission<Member>(omission);
  using Value = typename air_table_detail::strip_optional<Member>::type;
  // std::size_t may be the same type as std::uint64_t, so this test cannot tell the two apart;
  // machine-size members therefore use air_size_field instead.
  auto word = std::is_same_v<Value, std::uint64_t> ? AirNumberWord::U64 : AirNumberWord::NotANumber;
  // The field order in this braced list follows AirField's declaration: key, member, omission,
  // number_word.
  return {key, member, omission, word};
}

// A table row for a machine-size member (always written).
template <class Record>
consteval AirField<Record, std::size_t> air_size_field(std::string_view key,
                                                       std::size_t Record::*member) {
  // check_omission is skipped here, which is safe only because Always fits a plain std::size_t
  // member.
  return {key, member, AirOmission::Always, AirNumberWord::Size};
}

// AirRecordTable<R> has `name` (the record's name), `unknown_keys` and `fields` (a tuple of AirField
// rows in declaration order).
template <class Record>
struct AirRecordTable;

// Any type with an AirRecordTable specialisation that exposes fields is a record. SourceRef has no
// table of its own; it is reached through AirRecordForm and the span form, which use SourceSpan's
// table.
template <class R>
concept AirRecord = requires { AirRecordTable<R>::fields; };

// A record, or a span: its JSON form is the record SourceSpan, in both directions.
template <class R>
concept AirRecordForm = AirRecord<R> || std::is_same_v<R, SourceRef>;

// The number of rows in the tuple, for example 7 for SourceSpan and 3 for AirModule;
// air_record_layout.h sizes its per-record arrays with it.
template <AirRecord R>
inline constexpr std::size_t air_field_count =
    std::tuple_size_v<std::remove_cvref_t<decltype(AirRecordTable<R>::fields)>>;

// Calls visit(row) for every row, in declaration order.
template <AirRecord R, class Visit>
constexpr void for_each_air_field(Visit&& visit) {
  // The comma fold calls visit on the rows strictly left to right, so declaration order holds; the
  // rows are passed as const, so a visitor cannot alter a table.
  std::apply([&](const auto&... row) { (visit(row), ...); }, AirRecordTable<R>::fields);
}

// Calls visit(row, position) in declaration order, position being a std::integral_constant; stops
// after the first call that returns false. Returns whether every call returned true.
template <AirRecord R, class Visit>
constexpr bool for_each_air_field_while(Visit&& visit) {
  // An immediately invoked lambda template supplies the index pack, so each call can also receive
  // its position as a compile-time constant.
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    // The && fold short-circuits, so a false at position 2 means positions 3 onward are never
    // visited. A table with no rows would yield true, since an empty && fold is true.
    return (visit(std::get<I>(AirRecordTable<R>::fields), std::integral_constant<std::size_t, I>{}) &&
            ...);
  }(std::make_index_sequence<air_field_count<R>>{});
}

// Whether a member with this value is written under its omission rule.
template <class Member>
constexpr bool air_member_is_written(const Member& value, AirOmission omission) {
  // The rule is compared at run time, but the empty() call is compiled only for lists and text
  // maps. Under this rule an empty vector gives false and is left out, while under Always the same
  // vector gives true and is written as [].
  if (omission == AirOmission::LeftOutWhenEmpty) {
    if constexpr (air_table_detail::is_list<Member> || air_table_detail::is_text_map<Member>) {
      return !value.empty();
    }
  }
  // NullWhenAbsent does not stop here, so it falls through to true and the value is written even
  // when absent.
  if (omission == AirOmission::LeftOutWhenAbsent) {
    if constexpr (air_table_detail::is_optional<Member>) return value.has_value();
  }
  // Any member type and rule pair not caught above is written; check_omission keeps mismatched
  // pairs out of the tables.
  return true;
}

// ---- The tables, in the order of the records in air_document.h ------------------------------------

template <>
struct AirRecordTable<SourceSpan> {
  // The name given is SourceRef, the type whose JSON form this table describes, not SourceSpan.
  static constexpr std::string_view name = "SourceRef";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // Row positions matter beyond this table. span_positions and span_at in air_member_form.h index
  // positions 1 to 6 by row, and a static_assert there pins the key sequence, so reordering these
  // rows requires changing both places.
  static constexpr auto fields = std::make_tuple(
      air_field("source_id", &SourceSpan::source_id, AirOmission::Always),
      air_size_field("start_byte", &SourceSpan::start_byte),
      air_size_field("end_byte", &SourceSpan::end_byte),
      air_size_field("start_line", &SourceSpan::start_line),
      air_size_field("start_column", &SourceSpan::start_column),
      air_size_field("end_line", &SourceSpan::end_line),
      air_size_field("end_column", &SourceSpan::end_column));
};

template <>
struct AirRecordTable<AirModule> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirModule";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // Three members, all always written, so every module object carries id, name and source_ref.
  static constexpr auto fields = std::make_tuple(air_field("id", &AirModule::id, Always),
                                                 air_field("name", &AirModule::name, Always),
                                                 air_field("source_ref", &AirModule::source_ref, Always));
};

template <>
struct AirRecordTable<AirImport> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirImport";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // Every AirImport row is Always, so all five keys appear in each import object.
  static constexpr auto fields = std::make_tuple(
      air_field("kind", &AirImport::kind, Always), air_field("name", &AirImport::name, Always),
      air_field("from_module", &AirImport::from_module, Always),
      air_field("target_ref", &AirImport::target_ref, Always),
      air_field("source_ref", &AirImport::source_ref, Always));
};

template <>
struct AirRecordTable<AirRunLimit> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirRunLimit";
  // Refuse makes the object-form reader reject any key other than value and source_ref inside a
  // run limit.
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Refuse;
  static constexpr auto fields =
      std::make_tuple(air_field("value", &AirRunLimit::value, Always),
                      air_field("source_ref", &AirRunLimit::source_ref, Always));
};

template <>
struct AirRecordTable<AirBudgets> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirBudgets";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Refuse;
  // AirBudgets has a single row and refuses unknown keys, so a budgets object may carry run and
  // nothing else.
  static constexpr auto fields = std::make_tuple(air_field("run", &AirBudgets::run, Always));
};

template <>
struct AirRecordTable<AirEnumVariant> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirEnumVariant";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  static constexpr auto fields =
      std::make_tuple(air_field("name", &AirEnumVariant::name, Always),
                      air_field("source_ref", &AirEnumVariant::source_ref, Always));
};

template <>
struct AirRecordTable<AirTypeField> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirTypeField";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // The JSON key default differs from the member default_value; the reader and writers match the
  // key text, not the member name.
  static constexpr auto fields = std::make_tuple(
      air_field("name", &AirTypeField::name, Always),
      air_field("type_ref", &AirTypeField::type_ref, Always),
      air_field("constraints", &AirTypeField::constraints, LeftOutWhenEmpty),
      air_field("default", &AirTypeField::default_value, LeftOutWhenAbsent),
      air_field("source_ref", &AirTypeField::source_ref, Always));
};

template <>
struct AirRecordTable<AirType> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirType";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // fields is always written, as [] when empty, while variants is dropped when empty, so a type
  // object without variants has no variants key at all.
  static constexpr auto fields = std::make_tuple(
      air_field("id", &AirType::id, Always), air_field("name", &AirType::name, Always),
      air_field("fields", &AirType::fields, Always),
      air_field("variants", &AirType::variants, LeftOutWhenEmpty),
      air_field("source_ref", &AirType::source_ref, Always));
};

template <>
struct AirRecordTable<AirMemory> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirMemory";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  static constexpr auto fields = std::make_tuple(air_field("id", &AirMemory::id, Always),
                                                 air_field("name", &AirMemory::name, Always),
                                                 air_field("source_ref", &AirMemory::source_ref, Always));
};

template <>
struct AirRecordTable<AirConstant> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirConstant";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // Each of the four literal rows is left out independently when absent, so a constant object may
  // carry any subset of the literal keys.
  static constexpr auto fields = std::make_tuple(
      air_field("id", &AirConstant::id, Always), air_field("name", &AirConstant::name, Always),
      air_field("type_ref", &AirConstant::type_ref, Always),
      air_field("literal_text", &AirConstant::literal_text, LeftOutWhenAbsent),
      air_field("literal_boolean", &AirConstant::literal_boolean, LeftOutWhenAbsent),
      air_field("literal_int", &AirConstant::literal_int, LeftOutWhenAbsent),
      air_field("literal_float", &AirConstant::literal_float, LeftOutWhenAbsent),
      air_field("source_ref", &AirConstant::source_ref, Always));
};

template <>
struct AirRecordTable<AirParameter> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirParameter";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  static constexpr auto fields =
      std::make_tuple(air_field("name", &AirParameter::name, Always),
                      air_field("type_ref", &AirParameter::type_ref, Always),
                      air_field("source_ref", &AirParameter::source_ref, Always));
};

template <>
struct AirRecordTable<AirSignature> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirSignature";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // This is the only NullWhenAbsent row in these tables: an absent output type is written as
  // "output_type": null rather than being left out.
  static constexpr auto fields =
      std::make_tuple(air_field("inputs", &AirSignature::inputs, Always),
                      air_field("output_type", &AirSignature::output_type, NullWhenAbsent));
};

template <>
struct AirRecordTable<AirFunction> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirFunction";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // Only description may be left out here; signature and body_graph_ref are always written.
  static constexpr auto fields = std::make_tuple(
      air_field("id", &AirFunction::id, Always), air_field("name", &AirFunction::name, Always),
      air_field("description", &AirFunction::description, LeftOutWhenAbsent),
      air_field("signature", &AirFunction::signature, Always),
      air_field("body_graph_ref", &AirFunction::body_graph_ref, Always),
      air_field("source_ref", &AirFunction::source_ref, Always));
};

template <>
struct AirRecordTable<AirApprovalPolicy> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirApprovalPolicy";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Refuse;
  // All four rows are left out when absent, so a policy with nothing set is written as {};
  // combined with Refuse, the reader rejects any key other than these four.
  static constexpr auto fields = std::make_tuple(
      air_field("role", &AirApprovalPolicy::role, LeftOutWhenAbsent),
      air_field("timeout_ms", &AirApprovalPolicy::timeout_ms, LeftOutWhenAbsent),
      air_field("distinct_from", &AirApprovalPolicy::distinct_from, LeftOutWhenAbsent),
      air_field("exclude_signers", &AirApprovalPolicy::exclude_signers, LeftOutWhenAbsent));
};

template <>
struct AirRecordTable<AirMemoryAccess> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirMemoryAccess";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // AirMemoryAccess and AirMemoryScope have identical keys and rules but separate tables, because
  // each table belongs to its own record type.
  static constexpr auto fields =
      std::make_tuple(air_field("memory_ref", &AirMemoryAccess::memory_ref, Always),
                      air_field("access", &AirMemoryAccess::access, Always),
                      air_field("source_ref", &AirMemoryAccess::source_ref, Always));
};

template <>
struct AirRecordTable<AirMemoryScope> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirMemoryScope";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  static constexpr auto fields =
      std::make_tuple(air_field("memory_ref", &AirMemoryScope::memory_ref, Always),
                      air_field("access", &AirMemoryScope::access, Always),
                      air_field("source_ref", &AirMemoryScope::source_ref, Always));
};

template <>
struct AirRecordTable<AirTool> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirTool";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // approval_policy is a record inside an optional, so when present it goes out as a nested
  // AirApprovalPolicy object through that table; when absent the key is dropped.
  static constexpr auto fields = std::make_tuple(
      air_field("id", &AirTool::id, Always), air_field("name", &AirTool::name, Always),
      air_field("description", &AirTool::description, LeftOutWhenAbsent),
      air_field("signature", &AirTool::signature, Always),
      air_field("approval_policy", &AirTool::approval_policy, LeftOutWhenAbsent),
      air_field("binding_ref", &AirTool::binding_ref, LeftOutWhenAbsent),
      air_field("required_capabilities", &AirTool::required_capabilities, LeftOutWhenEmpty),
      air_field("required_secrets", &AirTool::required_secrets, LeftOutWhenEmpty),
      air_field("memory_accesses", &AirTool::memory_accesses, LeftOutWhenEmpty),
      air_field("failure_path_refs", &AirTool::failure_path_refs, LeftOutWhenEmpty),
      air_field("source_ref", &AirTool::source_ref, Always));
};

template <>
struct AirRecordTable<AirUseRef> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirUseRef";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  static constexpr auto fields =
      std::make_tuple(air_field("target_ref", &AirUseRef::target_ref, Always),
                      air_field("source_ref", &AirUseRef::source_ref, Always));
};

template <>
struct AirRecordTable<AirSkill> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirSkill";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // uses is always written, while use_refs, memory_scopes and failure_path_refs are dropped when
  // empty.
  static constexpr auto fields = std::make_tuple(
      air_field("id", &AirSkill::id, Always), air_field("name", &AirSkill::name, Always),
      air_field("description", &AirSkill::description, LeftOutWhenAbsent),
      air_field("signature", &AirSkill::signature, Always),
      air_field("uses", &AirSkill::uses, Always),
      air_field("use_refs", &AirSkill::use_refs, LeftOutWhenEmpty),
      air_field("memory_scopes", &AirSkill::memory_scopes, LeftOutWhenEmpty),
      air_field("flow_graph_ref", &AirSkill::flow_graph_ref, Always),
      air_field("failure_path_refs", &AirSkill::failure_path_refs, LeftOutWhenEmpty),
      air_field("source_ref", &AirSkill::source_ref, Always));
};

template <>
struct AirRecordTable<AirCallableBy> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirCallableBy";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  static constexpr auto fields =
      std::make_tuple(air_field("caller_ref", &AirCallableBy::caller_ref, Always),
                      air_field("caller_kind", &AirCallableBy::caller_kind, Always),
                      air_field("source_ref", &AirCallableBy::source_ref, Always));
};

template <>
struct AirRecordTable<AirAgent> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirAgent";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // Unlike the function, tool and skill tables, an agent's signature may be absent and is then
  // left out.
  static constexpr auto fields = std::make_tuple(
      air_field("id", &AirAgent::id, Always), air_field("name", &AirAgent::name, Always),
      air_field("description", &AirAgent::description, LeftOutWhenAbsent),
      air_field("responsibility", &AirAgent::responsibility, Always),
      air_field("signature", &AirAgent::signature, LeftOutWhenAbsent),
      air_field("uses", &AirAgent::uses, Always),
      air_field("use_refs", &AirAgent::use_refs, LeftOutWhenEmpty),
      air_field("callable_by", &AirAgent::callable_by, LeftOutWhenEmpty),
      air_field("memory_scopes", &AirAgent::memory_scopes, LeftOutWhenEmpty),
      air_field("source_ref", &AirAgent::source_ref, Always));
};

template <>
struct AirRecordTable<AirStrategy> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirStrategy";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // Here signature comes after flow_graph_ref. Sinks that write in declaration order follow this
  // row order, while key-order sinks sort by key through kAirKeyOrder.
  static constexpr auto fields = std::make_tuple(
      air_field("id", &AirStrategy::id, Always), air_field("name", &AirStrategy::name, Always),
      air_field("description", &AirStrategy::description, LeftOutWhenAbsent),
      air_field("uses", &AirStrategy::uses, Always),
      air_field("use_refs", &AirStrategy::use_refs, LeftOutWhenEmpty),
      air_field("memory_scopes", &AirStrategy::memory_scopes, LeftOutWhenEmpty),
      air_field("flow_graph_ref", &AirStrategy::flow_graph_ref, Always),
      air_field("signature", &AirStrategy::signature, LeftOutWhenAbsent),
      air_field("source_ref", &AirStrategy::source_ref, Always));
};

template <>
struct AirRecordTable<AirTriggerEvent> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirTriggerEvent";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  static constexpr auto fields =
      std::make_tuple(air_field("kind", &AirTriggerEvent::kind, Always),
                      air_field("value", &AirTriggerEvent::value, Always),
                      air_field("source_ref", &AirTriggerEvent::source_ref, Always));
};

template <>
struct AirRecordTable<AirTriggerArgument> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirTriggerArgument";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  static constexpr auto fields =
      std::make_tuple(air_field("input", &AirTriggerArgument::input, Always),
                      air_field("value_ref", &AirTriggerArgument::value_ref, Always),
                      air_field("source_ref", &AirTriggerArgument::source_ref, Always));
};

template <>
struct AirRecordTable<AirTriggerPayloadContract> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirTriggerPayloadContract";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // Every row is Always, so content_types and map appear even when empty; map is the JSON key,
  // spelled as the member.
  static constexpr auto fields = std::make_tuple(
      air_field("format", &AirTriggerPayloadContract::format, Always),
      air_field("content_types", &AirTriggerPayloadContract::content_types, Always),
      air_field("max_bytes", &AirTriggerPayloadContract::max_bytes, Always),
      air_field("map", &AirTriggerPayloadContract::map, Always),
      air_field("source_ref", &AirTriggerPayloadContract::source_ref, Always));
};

template <>
struct AirRecordTable<AirTriggerLimits> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirTriggerLimits";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  static constexpr auto fields =
      std::make_tuple(air_field("max_runs_per_day", &AirTriggerLimits::max_runs_per_day, Always),
                      air_field("timeout_ms", &AirTriggerLimits::timeout_ms, Always),
                      air_field("source_ref", &AirTriggerLimits::source_ref, Always));
};

template <>
struct AirRecordTable<AirTrigger> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirTrigger";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // payload is left out when absent and arguments when empty; limits is a nested record that is
  // always written.
  static constexpr auto fields = std::make_tuple(
      air_field("id", &AirTrigger::id, Always), air_field("name", &AirTrigger::name, Always),
      air_field("event", &AirTrigger::event, Always),
      air_field("target_ref", &AirTrigger::target_ref, Always),
      air_field("target_kind", &AirTrigger::target_kind, Always),
      air_field("arguments", &AirTrigger::arguments, LeftOutWhenEmpty),
      air_field("payload", &AirTrigger::payload, LeftOutWhenAbsent),
      air_field("limits", &AirTrigger::limits, Always),
      air_field("source_ref", &AirTrigger::source_ref, Always));
};

template <>
struct AirRecordTable<AirDefinitions> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirDefinitions";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // types, functions, tools, skills, agents and strategies are written as [] even when empty,
  // while memories, constants and triggers are dropped when empty.
  static constexpr auto fields = std::make_tuple(
      air_field("types", &AirDefinitions::types, Always),
      air_field("memories", &AirDefinitions::memories, LeftOutWhenEmpty),
      air_field("constants", &AirDefinitions::constants, LeftOutWhenEmpty),
      air_field("functions", &AirDefinitions::functions, Always),
      air_field("tools", &AirDefinitions::tools, Always),
      air_field("skills", &AirDefinitions::skills, Always),
      air_field("agents", &AirDefinitions::agents, Always),
      air_field("strategies", &AirDefinitions::strategies, Always),
      air_field("triggers", &AirDefinitions::triggers, LeftOutWhenEmpty));
};

template <>
struct AirRecordTable<AirFlowNode> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirFlowNode";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // Of these eighteen rows, only id, kind and source_ref are always written; each of the other
  // fifteen is dropped when absent or empty, so a node object carries only the keys it uses.
  static constexpr auto fields = std::make_tuple(
      air_field("id", &AirFlowNode::id, Always), air_field("kind", &AirFlowNode::kind, Always),
      air_field("approval_ref", &AirFlowNode::approval_ref, LeftOutWhenAbsent),
      air_field("approval_mode", &AirFlowNode::approval_mode, LeftOutWhenAbsent),
      air_field("approval_policy", &AirFlowNode::approval_policy, LeftOutWhenAbsent),
      air_field("context_refs", &AirFlowNode::context_refs, LeftOutWhenEmpty),
      air_field("interaction_ref", &AirFlowNode::interaction_ref, LeftOutWhenAbsent),
      air_field("interaction_mode", &AirFlowNode::interaction_mode, LeftOutWhenAbsent),
      air_field("target_ref", &AirFlowNode::target_ref, LeftOutWhenAbsent),
      air_field("arguments", &AirFlowNode::arguments, LeftOutWhenEmpty),
      air_field("result_binding", &AirFlowNode::result_binding, LeftOutWhenAbsent),
      air_field("condition_ref", &AirFlowNode::condition_ref, LeftOutWhenAbsent),
      air_field("collection_ref", &AirFlowNode::collection_ref, LeftOutWhenAbsent),
      air_field("item_binding", &AirFlowNode::item_binding, LeftOutWhenAbsent),
      air_field("max_concurrency", &AirFlowNode::max_concurrency, LeftOutWhenAbsent),
      air_field("max_items", &AirFlowNode::max_items, LeftOutWhenAbsent),
      air_field("trace_point_refs", &AirFlowNode::trace_point_refs, LeftOutWhenEmpty),
      air_field("source_ref", &AirFlowNode::source_ref, Always));
};

template <>
struct AirRecordTable<AirFlowEdge> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirFlowEdge";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // source_ref is optional here and left out when absent, unlike most records above, which always
  // write it.
  static constexpr auto fields =
      std::make_tuple(air_field("from_node_id", &AirFlowEdge::from_node_id, Always),
                      air_field("to_node_id", &AirFlowEdge::to_node_id, Always),
                      air_field("role", &AirFlowEdge::role, Always),
                      air_field("source_ref", &AirFlowEdge::source_ref, LeftOutWhenAbsent));
};

template <>
struct AirRecordTable<AirRecordField> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirRecordField";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  static constexpr auto fields =
      std::make_tuple(air_field("name", &AirRecordField::name, Always),
                      air_field("value_ref", &AirRecordField::value_ref, Always));
};

template <>
struct AirRecordTable<AirExpression> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirExpression";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // The key operator maps to the member operator_, because operator is a reserved word in C++.
  static constexpr auto fields = std::make_tuple(
      air_field("id", &AirExpression::id, Always), air_field("kind", &AirExpression::kind, Always),
      air_field("value_ref", &AirExpression::value_ref, LeftOutWhenAbsent),
      air_field("literal_text", &AirExpression::literal_text, LeftOutWhenAbsent),
      air_field("literal_boolean", &AirExpression::literal_boolean, LeftOutWhenAbsent),
      air_field("literal_int", &AirExpression::literal_int, LeftOutWhenAbsent),
      air_field("literal_float", &AirExpression::literal_float, LeftOutWhenAbsent),
      air_field("operator", &AirExpression::operator_, LeftOutWhenAbsent),
      air_field("operands", &AirExpression::operands, LeftOutWhenEmpty),
      air_field("field_name", &AirExpression::field_name, LeftOutWhenAbsent),
      air_field("record_fields", &AirExpression::record_fields, LeftOutWhenEmpty),
      air_field("type_ref", &AirExpression::type_ref, LeftOutWhenAbsent),
      air_field("source_ref", &AirExpression::source_ref, Always));
};

template <>
struct AirRecordTable<AirFailurePath> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirFailurePath";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // Every row is Always, so each failure path object carries all seven keys.
  static constexpr auto fields = std::make_tuple(
      air_field("id", &AirFailurePath::id, Always),
      air_field("scope_ref", &AirFailurePath::scope_ref, Always),
      air_field("trigger_node_id", &AirFailurePath::trigger_node_id, Always),
      air_field("mode", &AirFailurePath::mode, Always),
      air_field("failure_family", &AirFailurePath::failure_family, Always),
      air_field("target_node_id", &AirFailurePath::target_node_id, Always),
      air_field("source_ref", &AirFailurePath::source_ref, Always));
};

template <>
struct AirRecordTable<AirFlowGraph> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirFlowGraph";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // nodes and edges are always written, as [] when empty; the three failure and expression lists
  // are dropped when empty.
  static constexpr auto fields = std::make_tuple(
      air_field("id", &AirFlowGraph::id, Always),
      air_field("owner_ref", &AirFlowGraph::owner_ref, Always),
      air_field("entry_node_id", &AirFlowGraph::entry_node_id, Always),
      air_field("nodes", &AirFlowGraph::nodes, Always),
      air_field("edges", &AirFlowGraph::edges, Always),
      air_field("expressions", &AirFlowGraph::expressions, LeftOutWhenEmpty),
      air_field("failure_paths", &AirFlowGraph::failure_paths, LeftOutWhenEmpty),
      air_field("failure_path_refs", &AirFlowGraph::failure_path_refs, LeftOutWhenEmpty),
      air_field("source_ref", &AirFlowGraph::source_ref, Always));
};

template <>
struct AirRecordTable<AirTracePoint> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirTracePoint";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // Both node_id and source_ref may be absent, in which case their keys are left out.
  static constexpr auto fields = std::make_tuple(
      air_field("id", &AirTracePoint::id, Always),
      air_field("owner_ref", &AirTracePoint::owner_ref, Always),
      air_field("anchor_kind", &AirTracePoint::anchor_kind, Always),
      air_field("node_id", &AirTracePoint::node_id, LeftOutWhenAbsent),
      air_field("source_ref", &AirTracePoint::source_ref, LeftOutWhenAbsent));
};

template <>
struct AirRecordTable<AirDocument> {
  using enum AirOmission;
  static constexpr std::string_view name = "AirDocument";
  static constexpr AirUnknownKeys unknown_keys = AirUnknownKeys::Skip;
  // This table is the document root. budgets is the only optional record at this level;
  // required_features and imports are dropped when empty.
  static constexpr auto fields = std::make_tuple(
      air_field("air_schema_version", &AirDocument::air_schema_version, Always),
      air_field("air_capability_profile", &AirDocument::air_capability_profile, Always),
      air_field("air_json_profile", &AirDocument::air_json_profile, Always),
      air_field("required_features", &AirDocument::required_features, LeftOutWhenEmpty),
      air_field("module", &AirDocument::module, Always),
      air_field("imports", &AirDocument::imports, LeftOutWhenEmpty),
      air_field("budgets", &AirDocument::budgets, LeftOutWhenAbsent),
      air_field("definitions", &AirDocument::definitions, Always),
      air_field("execution_graphs", &AirDocument::execution_graphs, Always),
      air_field("trace_points", &AirDocument::trace_points, Always));
};

// Every record with a table, in the order above: X(Record) per record (for explicit instantiation).
#define JELVI_AIR_RECORDS(X)                                                                       \
  X(SourceSpan) X(AirModule) X(AirImport) X(AirRunLimit) X(AirBudgets) X(AirEnumVariant)            \
  X(AirTypeField) X(AirType) X(AirMemory) X(AirConstant) X(AirParameter) X(AirSignature)           \
  X(AirFunction) X(AirApprovalPolicy) X(AirMemoryAccess) X(AirMemoryScope) X(AirTool) X(AirUseRef) \
  X(AirSkill) X(AirCallableBy) X(AirAgent) X(AirStrategy) X(AirTriggerEvent) X(AirTriggerArgument) \
  X(AirTriggerPayloadContract) X(AirTriggerLimits) X(AirTrigger) X(AirDefinitions) X(AirFlowNode)  \
  X(AirFlowEdge) X(AirRecordField) X(AirExpression) X(AirFailurePath) X(AirFlowGraph)              \
  X(AirTracePoint) X(AirDocument)

}  // namespace jelvi
