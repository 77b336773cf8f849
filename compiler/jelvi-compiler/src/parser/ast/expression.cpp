/*
 * Gives names to expression kinds and binary operators, and destroys and deep-copies expression
 * trees without recursion. One generic walker, for_each_subexpression, yields each node's
 * sub-expressions in field order, either as single boxed slots or as lists held by value, and both
 * detaching and cloning are built on it. The destructor moves children onto an explicit stack, so
 * each node is destroyed with no children left. clone_expression pairs each source node with a
 * shallow copy and fills the copy's empty fields from a job stack. That pairing works only because
 * the walker visits the same fields in the same order on a node and on its shallow copy.
 */
#include "parser/ast/expression.h"

namespace jelvi {

namespace {

// Expands to one string per line of the kinds list, in the same order as the ExpressionKind
// enumerators, so an enumerator's number indexes its own name.
constexpr std::array<std::string_view, kExpressionKindCount> kExpressionKindNames = {
#define JELVI_EXPRESSION_KIND(Kind) #Kind,
#include "parser/ast/expression_kinds.def"
};

// Calls `visit_slot(ExpressionPtr&)` for every single sub-expression field of `expression` and
// `visit_list(std::vector<Expression>&)` for every list of sub-expressions, in field order.
// Works on const and non-const expressions alike.
template <typename ExpressionRef, typename SlotVisitor, typename ListVisitor>
void for_each_subexpression(ExpressionRef &expression, SlotVisitor &&visit_slot,
                            ListVisitor &&visit_list) {
  // The branches must cover every payload alternative, because the static_assert in the last
  // branch stops compilation when a kind is added to the variant without a case here. The order of
  // the visit calls inside a branch is the field order that clone_expression relies on when it
  // pairs source and target fields by position.
  std::visit(
      [&](auto &payload) {
        using Payload = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<Payload, ListComprehensionExpression>) {
          visit_slot(payload.element);
          visit_slot(payload.collection);
          // Visited even when the comprehension has no filter, so every slot visitor receives the
          // null slot and must test it itself.
          visit_slot(payload.condition);
        } else if constexpr (std::is_same_v<Payload, ListConcatExpression> ||
                             std::is_same_v<Payload, BinaryExpression>) {
          visit_slot(payload.left);
          visit_slot(payload.right);
        } else if constexpr (std::is_same_v<Payload, TextJoinExpression>) {
          visit_slot(payload.values);
          visit_slot(payload.separator);
        } else if constexpr (std::is_same_v<Payload, ListExpression>) {
          visit_list(payload.elements);
        } else if constexpr (std::is_same_v<Payload, RecordExpression>) {
          // Each field's value is a slot of its own: a record with three fields gives three slot
          // visits, and a record copy visits its base before them.
          for (auto &field : payload.fields) visit_slot(field.value);
        } else if constexpr (std::is_same_v<Payload, RecordCopyExpression>) {
          visit_slot(payload.base);
          for (auto &field : payload.fields) visit_slot(field.value);
        } else if constexpr (std::is_same_v<Payload, OptionalSomeExpression> ||
                             std::is_same_v<Payload, TextConversionExpression> ||
                             std::is_same_v<Payload, DateConversionExpression> ||
                             std::is_same_v<Payload, ParenthesizedExpression>) {
          visit_slot(payload.value);
        } else if constexpr (std::is_same_v<Payload, FieldAccessExpression>) {
          visit_slot(payload.target);
        } else if constexpr (std::is_same_v<Payload, UnaryExpression>) {
          visit_slot(payload.operand);
        } else {
          // Leaves: identifiers, literals and the optional-none type hold no sub-expression.
          static_assert(std::is_same_v<Payload, OptionalNoneExpression> ||
                        std::is_same_v<Payload, SymbolIdentifierExpression> ||
                        std::is_same_v<Payload, ValueIdentifierExpression> ||
                        std::is_same_v<Payload, TextExpression> ||
                        std::is_same_v<Payload, IntegerExpression> ||
                        std::is_same_v<Payload, FloatExpression> ||
                        std::is_same_v<Payload, BooleanExpression>);
        }
      },
      expression.payload);
}

// Moves every direct sub-expression onto `pending`, leaving the fields empty.
void detach_subexpressions(Expression &expression, std::vector<Expression> &pending) {
  for_each_subexpression(
      expression,
      [&](ExpressionPtr &slot) {
        // A non-null child is moved out and its box reset, so this node no longer owns it; list
        // elements are moved out by value and the list is emptied.
        if (slot) {
          pending.push_back(std::move(*slot));
          slot.reset();
        }
      },
      [&](std::vector<Expression> &list) {
        for (auto &element : list) pending.push_back(std::move(element));
        list.clear();
      });
}

// A copy of the expression's own data whose sub-expression fields are still empty.
Expression shallow_copy(const Expression &expression) {
  return std::visit(
      [&](const auto &payload) {
        using Payload = std::decay_t<decltype(payload)>;
        // Starts from a value-initialised record, so every sub-expression slot is null and every
        // list is empty; only the data that is not an expression is copied in below.
        Payload copy{};
        if constexpr (std::is_same_v<Payload, ListComprehensionExpression>) {
          copy.item = payload.item;
        } else if constexpr (std::is_same_v<Payload, BinaryExpression>) {
          copy.op = payload.op;
        } else if constexpr (std::is_same_v<Payload, OptionalNoneExpression>) {
          copy.type = payload.type;
        } else if constexpr (std::is_same_v<Payload, RecordExpression> ||
                             std::is_same_v<Payload, RecordCopyExpression>) {
          if constexpr (std::is_same_v<Payload, RecordExpression>) copy.type = payload.type;
          copy.fields.reserve(payload.fields.size());
          for (const auto &field : payload.fields) {
            // The number and names of the fields are kept but each value is null, so the walker
            // later yields exactly as many slots on the copy as on the source.
            copy.fields.push_back(RecordField{field.name, nullptr, field.source_ref});
          }
        } else if constexpr (std::is_same_v<Payload, SymbolIdentifierExpression> ||
                             std::is_same_v<Payload, ValueIdentifierExpression> ||
                             std::is_same_v<Payload, IntegerExpression> ||
                             std::is_same_v<Payload, FloatExpression>) {
          copy.text = payload.text;
        } else if constexpr (std::is_same_v<Payload, TextExpression> ||
                             std::is_same_v<Payload, BooleanExpression>) {
          copy.value = payload.value;
        } else if constexpr (std::is_same_v<Payload, FieldAccessExpression>) {
          copy.field = payload.field;
        }
        // The source span is copied as well, so a clone reports the same location as the original.
        return Expression(std::move(copy), expression.source_ref);
      },
      expression.payload);
}

}  // namespace

std::string_view binary_operator_text(BinaryOperator op) {
  // Indexes the text table by the operator's number: IntegerDivide is number 4 and gives "//".
  return kBinaryOperatorTexts[static_cast<std::size_t>(op)];
}

std::optional<BinaryOperator> binary_operator_from_text(std::string_view text) {
  // A linear search over the fifteen texts with exact comparison, so "/" never matches "//" and
  // text that still carries blanks finds nothing.
  for (std::size_t index = 0; index < kBinaryOperatorTexts.size(); ++index) {
    if (kBinaryOperatorTexts[index] == text) return static_cast<BinaryOperator>(index);
  }
  return std::nullopt;
}

std::string_view expression_kind_name(ExpressionKind kind) {
  return kExpressionKindNames[static_cast<std::size_t>(kind)];
}

Expression::~Expression() {
  // Children wait on this heap-allocated stack instead of on the call stack, so a chain as deep as
  // the source allows costs memory, not stack frames.
  std::vector<Expression> pending;
  detach_subexpressions(*this, pending);
  while (!pending.empty()) {
    Expression current = std::move(pending.back());
    pending.pop_back();
    // Each popped node has its children pushed before it is destroyed at the end of the iteration;
    // its own destructor then finds nothing to detach and returns without going deeper.
    detach_subexpressions(current, pending);
  }  // `current` has no sub-expressions left when it is destroyed
}

Expression clone_expression(const Expression &expression) {
  struct Job {
    const Expression *from;
    Expression *to;
  };
  // The root is copied first. Every job then pairs a source node with a target that is already
  // shallow-copied and whose sub-expression fields are still empty.
  Expression root = shallow_copy(expression);
  std::vector<Job> jobs{{&expression, &root}};
  while (!jobs.empty()) {
    const Job job = jobs.back();
    jobs.pop_back();
    // Source and copy have the same kind and the same number of fields, so their sub-expression
    // fields can be walked side by side.
    std::vector<ExpressionPtr *> target_slots;
    // Pointers to the target's fields are gathered first; the walk over the source below uses them
    // by position, in the same order.
    std::vector<std::vector<Expression> *> target_lists;
    for_each_subexpression(
        *job.to, [&](ExpressionPtr &slot) { target_slots.push_back(&slot); },
        [&](std::vector<Expression> &list) { target_lists.push_back(&list); });
    std::size_t slot_index = 0;
    std::size_t list_index = 0;
    for_each_subexpression(
        *job.from,
        [&](const ExpressionPtr &slot) {
          ExpressionPtr &target = *target_slots[slot_index++];
          // The target slot is left null, which matches a source with no comprehension filter.
          if (!slot) return;
          // The child gets a boxed shallow copy now, and its own fields are filled when its job is
          // popped; because the copy lives in a box, the pointer stored in the job keeps pointing
          // at it.
          target = box(shallow_copy(*slot));
          jobs.push_back({slot.get(), target.get()});
        },
        [&](const std::vector<Expression> &list) {
          std::vector<Expression> &target = *target_lists[list_index++];
          target.reserve(list.size());
          // All elements are appended before any of their addresses is taken, so no later growth
          // of this list moves them; each list is visited only once, so the pointers pushed below
          // stay valid.
          for (const auto &element : list) target.push_back(shallow_copy(element));
          for (std::size_t index = 0; index < list.size(); ++index) {
            jobs.push_back({&list[index], &target[index]});
          }
        });
  }
  return root;
}

}  // namespace jelvi
