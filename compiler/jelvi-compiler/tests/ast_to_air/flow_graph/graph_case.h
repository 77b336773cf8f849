#pragma once

// One table row of a lowered body and its expected nodes, edges, expressions and diagnostics.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "lowering_fixture.h"

namespace jelvi::flow_graph_testing {

struct GraphCase {
  std::string_view name;
  std::string_view declarations;  // module-level declarations before strategy S
  std::string_view heading;       // S's own clauses before `do`
  std::string_view body;          // S's `do` block
  std::string_view nodes;
  std::string_view edges;
  std::string_view expressions;
  std::string_view diagnostics;
};

inline std::ostream& operator<<(std::ostream& out, const GraphCase& graph_case) {
  return out << graph_case.name;
}

inline std::string graph_case_name(const testing::TestParamInfo<GraphCase>& info) {
  return std::string(info.param.name);
}

inline void expect_graph(const GraphCase& graph_case) {
  LoweredBody body = lower_owner(
      strategy_module(graph_case.declarations, graph_case.heading, graph_case.body), "S");
  EXPECT_EQ(nodes_text(body), graph_case.nodes);
  EXPECT_EQ(edges_text(body), graph_case.edges);
  EXPECT_EQ(expressions_text(body), graph_case.expressions);
  EXPECT_EQ(diagnostics_text(body), graph_case.diagnostics);
}

}  // namespace jelvi::flow_graph_testing

namespace jelvi::flow_graph_testing {

// One expression lowered inside a statement: the value the statement's last node refers to, the
// expression records and the diagnostics.
struct ExpressionCase {
  std::string_view name;
  std::string_view declarations;
  std::string_view heading;
  std::string_view body;
  std::string_view value;  // the arguments of the body's last node, joined with ", "
  std::string_view expressions;
  std::string_view diagnostics;
};

inline std::ostream& operator<<(std::ostream& out, const ExpressionCase& expression_case) {
  return out << expression_case.name;
}

inline std::string expression_case_name(const testing::TestParamInfo<ExpressionCase>& info) {
  return std::string(info.param.name);
}

inline void expect_expression(const ExpressionCase& expression_case) {
  LoweredBody body = lower_owner(
      strategy_module(expression_case.declarations, expression_case.heading, expression_case.body),
      "S");
  const auto& nodes = body.finished.graph.nodes;
  std::string value;
  if (!nodes.empty()) {
    for (const std::string& argument : nodes.back().arguments) {
      if (!value.empty()) value += ", ";
      value += argument;
    }
  }
  EXPECT_EQ(shorten_ids(body, value), expression_case.value);
  EXPECT_EQ(expressions_text(body), expression_case.expressions);
  EXPECT_EQ(diagnostics_text(body), expression_case.diagnostics);
}

}  // namespace jelvi::flow_graph_testing
