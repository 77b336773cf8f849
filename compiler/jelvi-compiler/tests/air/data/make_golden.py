#!/usr/bin/env python3
"""Writes the golden texts of the fully populated AIR document, independently of the C++ writers.

The document is spelled out here with every member in declaration order (Python dicts keep insertion
order), every optional present, every list non-empty and every enumeration variant used. The C++ test
(full_document.cpp) builds the same document. Python's json module prints the same pretty layout,
string escapes and (for the floats used here) the same float forms as our printer.

    python3 make_golden.py   # rewrites full_document.text.json and full_document.value.json
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))

EXPRESSION_OPERATORS = ["not", "add", "subtract", "multiply", "divide", "integer_divide", "modulo",
                        "text_concat", "equal", "not_equal", "less_than", "greater_than",
                        "less_than_or_equal", "greater_than_or_equal", "and", "or"]
USER_INTERACTION_MODES = ["show", "ask"]
FAILURE_MODES = ["fallback", "stop"]
FLOW_EDGE_ROLES = ["next", "true", "false", "loop_next", "loop_exit", "failure", "fallback",
                   "expired", "rejected"]
FLOW_NODE_KINDS = ["call_function", "call_tool", "call_skill", "call_strategy", "call_agent",
                   "parallel_call", "bind", "human_approval", "user_interaction", "branch", "loop",
                   "give", "stop", "fallback"]
FAILURE_FAMILIES = ["business", "authority", "provider", "handler"]
EXPRESSION_KINDS = ["optional_some", "optional_none", "optional_present", "optional_value",
                    "enum_value", "value_ref", "literal_text", "literal_boolean", "literal_int",
                    "literal_float", "text_conversion", "date_conversion", "field_access",
                    "construct_record", "copy_record", "construct_list", "list_comprehension",
                    "list_concat", "text_join", "unary_op", "binary_op"]
TRACE_ANCHOR_KINDS = ["scope_entry", "scope_exit", "call", "branch", "loop", "binding",
                      "human_approval", "user_interaction", "failure", "fallback", "completion"]
HUMAN_APPROVAL_MODES = ["required_approval", "agent_review"]

GRAPH = "graph:skill:app/notify"
TRICKY_TEXT = "say \"hi\" \\ then\ttab\nline\x01 caf\u00e9 \u3000/"


def span(i):
    return {"source_id": "src/app.jv", "start_byte": 10 * i, "end_byte": 10 * i + 4,
            "start_line": i, "start_column": 2, "end_line": i + 1, "end_column": 6}


def generated_span():
    return {"source_id": "<generated>", "start_byte": 0, "end_byte": 0, "start_line": 1,
            "start_column": 1, "end_line": 1, "end_column": 1}


def signature(i, output):
    return {"inputs": [{"name": f"input{i}", "type_ref": "builtin:Text", "source_ref": span(i)}],
            "output_type": output}


def use_ref(target, i):
    return {"target_ref": target, "source_ref": span(i)}


def memory_scope(access, i):
    return {"memory_ref": "memory:app/notes", "access": access, "source_ref": span(i)}


def approval_policy(i):
    return {"role": f"manager{i}", "timeout_ms": 3600000 + i, "distinct_from": "requester",
            "exclude_signers": "bots"}


def node(i, kind):
    return {
        "id": f"node:{GRAPH}:{i + 1}",
        "kind": kind,
        "approval_ref": f"approval:{GRAPH}:{i + 1}",
        "approval_mode": HUMAN_APPROVAL_MODES[i % 2],
        "approval_policy": approval_policy(i),
        "context_refs": [f"value:context{i}"],
        "interaction_ref": f"interaction:{GRAPH}:{i + 1}",
        "interaction_mode": USER_INTERACTION_MODES[i % 2],
        "target_ref": "tool:app/send",
        "arguments": [f"value:arg{i}", "literal:int:3"],
        "result_binding": f"result{i}",
        "condition_ref": f"expr:expression:{GRAPH}:{i + 1}",
        "collection_ref": "value:items",
        "item_binding": "item",
        "max_concurrency": 4,
        "max_items": 100 + i,
        "trace_point_refs": [f"trace:{GRAPH}:{i + 1}"],
        "source_ref": span(100 + i),
    }


def edge(i, role):
    return {"from_node_id": f"node:{GRAPH}:{i + 1}", "to_node_id": f"node:{GRAPH}:{i + 2}",
            "role": role, "source_ref": span(200 + i)}


def expression(i, kind):
    return {
        "id": f"expression:{GRAPH}:{i + 1}",
        "kind": kind,
        "value_ref": f"value:v{i}",
        "literal_text": f"text {i}",
        "literal_boolean": i % 2 == 0,
        "literal_int": str(i),
        "literal_float": f"{i}.5",
        "operator": EXPRESSION_OPERATORS[i % len(EXPRESSION_OPERATORS)],
        "operands": [f"expr:expression:{GRAPH}:{i}", "symbol:total"],
        "field_name": f"field{i}",
        "record_fields": [{"name": "total", "value_ref": f"value:v{i}"}],
        "type_ref": "builtin:Int",
        "source_ref": span(300 + i),
    }


def failure_path(i, family):
    return {"id": f"failure:{GRAPH}:{i + 1}", "scope_ref": GRAPH,
            "trigger_node_id": f"node:{GRAPH}:2", "mode": FAILURE_MODES[i % 2],
            "failure_family": family, "target_node_id": f"node:{GRAPH}:14",
            "source_ref": span(400 + i)}


def trace_point(i, anchor):
    return {"id": f"trace:{GRAPH}:{i + 1}", "owner_ref": GRAPH, "anchor_kind": anchor,
            "node_id": f"node:{GRAPH}:{i + 1}", "source_ref": span(500 + i)}


def document():
    return {
        "air_schema_version": "jelvi-air-v1",
        "air_capability_profile": "jelvi-air-capabilities-v1",
        "air_json_profile": "jelvi-air-json-canonical-v1",
        "required_features": ["tool_operation_approval"],
        "module": {"id": "module:app", "name": "app", "source_ref": span(1)},
        "imports": [{"kind": "define", "name": "limit", "from_module": "lib.config",
                     "target_ref": "constant:lib.config/limit", "source_ref": span(2)}],
        "budgets": {"run": {
            "max_run_ms": {"value": 60000, "source_ref": span(3)},
            "max_steps": {"value": 9007199254740991, "source_ref": span(4)},
        }},
        "definitions": {
            "types": [{
                "id": "type:app/Order",
                "name": "Order",
                "fields": [
                    {"name": "total", "type_ref": "builtin:Float",
                     "constraints": {"max": 1e16, "min": -3}, "default": 2.5,
                     "source_ref": span(5)},
                    {"name": "email", "type_ref": "optional:builtin:Text",
                     "constraints": {"format": "email", "max_length": 200}, "default": None,
                     "source_ref": span(6)},
                    {"name": "tags", "type_ref": "list:builtin:Text",
                     "constraints": {"min_length": 0}, "default": [], "source_ref": span(7)},
                    {"name": "due", "type_ref": "optional:builtin:Date",
                     "constraints": {"format": "date"}, "default": {"present": False},
                     "source_ref": span(8)},
                ],
                "variants": [{"name": "Open", "source_ref": span(9)},
                             {"name": "Closed", "source_ref": span(10)}],
                "source_ref": span(11),
            }],
            "memories": [{"id": "memory:app/notes", "name": "notes", "source_ref": span(12)}],
            "constants": [{"id": "constant:app/greeting", "name": "greeting",
                           "type_ref": "builtin:Text", "literal_text": TRICKY_TEXT,
                           "literal_boolean": False, "literal_int": "-42",
                           "literal_float": "1.5e-7", "source_ref": span(13)}],
            "functions": [{"id": "function:app/total", "name": "total", "description": "",
                           "signature": signature(14, "builtin:Float"),
                           "body_graph_ref": "graph:function:app/total", "source_ref": span(15)}],
            "tools": [{"id": "tool:app/send", "name": "send", "description": "Sends mail",
                       "signature": signature(16, None), "approval_policy": approval_policy(17),
                       "binding_ref": "binding:send",
                       "required_capabilities": ["network.http", "memory.read"],
                       "required_secrets": ["SMTP_PASSWORD"],
                       "memory_accesses": [{"memory_ref": "memory:app/notes", "access": "read",
                                            "source_ref": span(18)}],
                       "failure_path_refs": [f"failure:{GRAPH}:1"], "source_ref": span(19)}],
            "skills": [{"id": "skill:app/notify", "name": "notify", "description": "Notifies",
                        "signature": signature(20, "builtin:Text"), "uses": ["tool:app/send"],
                        "use_refs": [use_ref("tool:app/send", 21)],
                        "memory_scopes": [memory_scope("write", 22)], "flow_graph_ref": GRAPH,
                        "failure_path_refs": [f"failure:{GRAPH}:1", f"failure:{GRAPH}:2"],
                        "source_ref": span(23)}],
            "agents": [{"id": "agent:app/helper", "name": "helper", "description": "Helps",
                        "responsibility": "answers questions",
                        "signature": signature(24, "builtin:Text"),
                        "uses": ["skill:app/notify", "tool:app/send"],
                        "use_refs": [use_ref("skill:app/notify", 25)],
                        "callable_by": [{"caller_ref": "strategy:app/main",
                                         "caller_kind": "strategy", "source_ref": span(26)}],
                        "memory_scopes": [memory_scope("read", 27)], "source_ref": span(28)}],
            "strategies": [{"id": "strategy:app/main", "name": "main", "description": "Main flow",
                            "uses": ["agent:app/helper"],
                            "use_refs": [use_ref("agent:app/helper", 29)],
                            "memory_scopes": [memory_scope("read", 30)],
                            "flow_graph_ref": "graph:strategy:app/main",
                            "signature": signature(31, None), "source_ref": span(32)}],
            "triggers": [{"id": "trigger:app/on_order", "name": "on_order",
                          "event": {"kind": "request", "value": "POST /orders",
                                    "source_ref": span(33)},
                          "target_ref": "strategy:app/main", "target_kind": "strategy",
                          "arguments": [{"input": "input31", "value_ref": "payload:order.note",
                                         "source_ref": span(34)}],
                          "payload": {"format": "json", "content_types": ["application/json"],
                                      "max_bytes": 65536,
                                      "map": {"input31": "$.order.note", "extra": "$.extra"},
                                      "source_ref": generated_span()},
                          "limits": {"max_runs_per_day": 100, "timeout_ms": 30000,
                                     "source_ref": span(35)},
                          "source_ref": span(36)}],
        },
        "execution_graphs": [{
            "id": GRAPH,
            "owner_ref": "skill:app/notify",
            "entry_node_id": f"node:{GRAPH}:1",
            "nodes": [node(i, kind) for i, kind in enumerate(FLOW_NODE_KINDS)],
            "edges": [edge(i, role) for i, role in enumerate(FLOW_EDGE_ROLES)],
            "expressions": [expression(i, kind) for i, kind in enumerate(EXPRESSION_KINDS)],
            "failure_paths": [failure_path(i, family) for i, family in enumerate(FAILURE_FAMILIES)],
            "failure_path_refs": [f"failure:{GRAPH}:{i + 1}" for i in range(len(FAILURE_FAMILIES))],
            "source_ref": span(37),
        }],
        "trace_points": [trace_point(i, anchor) for i, anchor in enumerate(TRACE_ANCHOR_KINDS)],
    }


def main():
    doc = document()
    # The map members are written in key order in both forms.
    doc["budgets"]["run"] = dict(sorted(doc["budgets"]["run"].items()))
    payload = doc["definitions"]["triggers"][0]["payload"]
    payload["map"] = dict(sorted(payload["map"].items()))
    for field in doc["definitions"]["types"][0]["fields"]:
        field["constraints"] = dict(sorted(field["constraints"].items()))
    with open(os.path.join(HERE, "full_document.text.json"), "w", encoding="utf-8") as out:
        out.write(json.dumps(doc, indent=2, ensure_ascii=False))
    with open(os.path.join(HERE, "full_document.value.json"), "w", encoding="utf-8") as out:
        out.write(json.dumps(doc, indent=2, ensure_ascii=False, sort_keys=True))


if __name__ == "__main__":
    main()
