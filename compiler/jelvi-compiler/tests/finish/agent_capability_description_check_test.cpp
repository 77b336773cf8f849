/*
 * Tests check_agent_capability_descriptions, which warns when an agent uses a tool, skill,
 * function or agent that has no usable description. The helpers build AIR definitions with ids
 * like "tool:app/<name>" and "agent:app/<name>". Each agent's span line is the length of its name,
 * so a warning's location can be matched to the agent that made the use. Blankness is judged by
 * Unicode white space, whose helpers are also tested directly. Warnings follow agent order, then
 * the order of each agent's uses, one per use including repeats; a use with no definition, or a
 * strategy use as here, adds none.
 */
#include "finish/agent_capability_description_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "air/white_space.h"

namespace jelvi {
namespace {

// Sets only the source id and the start line; the span test compares whole references.
SourceRef agent_span(std::size_t line) {
  return SourceSpan{.source_id = "src/app.jv", .start_line = line};
}

AirAgent agent(std::string name, std::vector<std::string> uses,
               std::optional<std::string> description = std::nullopt,
               std::string responsibility = "") {
  return AirAgent{.id = "agent:app/" + name,
                  .name = name,
                  .description = std::move(description),
                  .responsibility = std::move(responsibility),
                  .uses = std::move(uses),
                  .source_ref = agent_span(name.size())};
}

AirTool tool(std::string name, std::optional<std::string> description) {
  return AirTool{.id = "tool:app/" + name, .name = name, .description = std::move(description)};
}

// Gathers the messages and checks that every warning carries the description-required code, so a
// wrong code fails even when the texts match.
std::vector<std::string> messages(const std::vector<Diagnostic>& warnings) {
  std::vector<std::string> texts;
  for (const auto& warning : warnings) {
    EXPECT_EQ(warning.code, DiagnosticCode::AgentCapabilityDescriptionRequired);
    texts.push_back(warning.message);
  }
  return texts;
}

std::string warning_text(const std::string& used, const std::string& agent_id) {
  return "Add a description to `" + used +
         "` before exposing it to a decision provider through `" + agent_id + "`";
}

TEST(AgentDescriptionCheck, UndescribedToolWarnsAtTheAgentsSpan) {
  AirDocument document;
  document.definitions.tools = {tool("send", std::nullopt)};
  document.definitions.agents = {agent("bot", {"tool:app/send"}, "Bot")};
  auto warnings = check_agent_capability_descriptions(document);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].message, warning_text("tool:app/send", "agent:app/bot"));
  EXPECT_EQ(warnings[0].source_ref, agent_span(3));
}

struct BlankCase {
  const char* what;
  std::string description;
  bool blank;
};

TEST(AgentDescriptionCheck, BlankIsUnicodeWhiteSpaceNotAscii) {
  // Each row is checked twice: directly with is_blank_text, and through the full check, where a
  // blank tool description must warn exactly once. Invalid or truncated UTF-8 makes the text
  // non-blank, even after real blanks.
  const BlankCase cases[] = {
      {"empty", "", true},
      {"spaces and line breaks", "  \n\t\r\n ", true},
      {"vertical tab and form feed", "\v\f", true},
      {"no-break space U+00A0", "\xC2\xA0", true},
      {"ideographic space U+3000", "\xE3\x80\x80 ", true},
      {"next line U+0085 and line separator U+2028", "\xC2\x85\xE2\x80\xA8", true},
      {"zero-width space U+200B is not white space", "\xE2\x80\x8B", false},
      {"text between blanks", "\xC2\xA0 sends mail \xE3\x80\x80", false},
      {"invalid UTF-8 is not blank", "\xff", false},
      {"truncated UTF-8 after blanks", " \xE3\x80", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_blank_text(c.description), c.blank) << c.what;
    AirDocument document;
    document.definitions.tools = {tool("send", c.description)};
    document.definitions.agents = {agent("bot", {"tool:app/send"}, "Bot")};
    EXPECT_EQ(check_agent_capability_descriptions(document).size(), c.blank ? 1u : 0u) << c.what;
  }
}

TEST(AgentDescriptionCheck, TrimKeepsTheInnerText) {
  // Trimming removes Unicode white space at both ends only. Inner spaces stay, a leading
  // non-white-space character stops the trim, and a trailing incomplete byte is left in place.
  EXPECT_EQ(trim_unicode_white_space("\xC2\xA0 a b\t\xE3\x80\x80"), "a b");
  EXPECT_EQ(trim_unicode_white_space("\xE2\x80\x8B" "a"), "\xE2\x80\x8B" "a");
  EXPECT_EQ(trim_unicode_white_space("a\xC2"), "a\xC2");
}

TEST(AgentDescriptionCheck, EachKindOfUsedDefinition) {
  AirDocument document;
  document.definitions.tools = {tool("t", std::nullopt)};
  document.definitions.skills = {AirSkill{.id = "skill:app/s", .name = "s"}};
  document.definitions.functions = {AirFunction{.id = "function:app/f", .name = "f",
                                                .description = " "}};
  document.definitions.strategies = {AirStrategy{.id = "strategy:app/main", .name = "main"}};
  document.definitions.agents = {
      agent("user", {"tool:app/t", "skill:app/s", "function:app/f", "strategy:app/main",
                     "tool:app/missing", "tool:app/t"},
            "Uses things")};
  // The order follows the uses list. The missing tool and the strategy add nothing, the function's
  // single-space description counts as blank, and the repeated tool use warns a second time.
  EXPECT_EQ(messages(check_agent_capability_descriptions(document)),
            (std::vector<std::string>{warning_text("tool:app/t", "agent:app/user"),
                                      warning_text("skill:app/s", "agent:app/user"),
                                      warning_text("function:app/f", "agent:app/user"),
                                      warning_text("tool:app/t", "agent:app/user")}));
}

struct AgentCase {
  const char* what;
  std::optional<std::string> description;
  std::string responsibility;
  bool warns;
};

TEST(AgentDescriptionCheck, UsedAgentDescribedByDescriptionOrResponsibility) {
  // A used agent counts as described by a non-blank description, or failing that by a
  // responsibility that, once trimmed, is not blank and differs from its name. The name comparison
  // is case-sensitive, so "Writer" passes for "writer".
  const AgentCase cases[] = {
      {"description", "Writes reports", "", false},
      {"responsibility other than the name", std::nullopt, "writes reports", false},
      {"responsibility equal to the name", std::nullopt, "writer", true},
      {"responsibility equal to the name after trimming", std::nullopt, " writer\xC2\xA0", true},
      {"blank responsibility", std::nullopt, "\xE3\x80\x80", true},
      {"name differs in case", std::nullopt, "Writer", false},
      {"blank description, good responsibility", " ", "writes reports", false},
  };
  for (const auto& c : cases) {
    AirDocument document;
    // Only "boss" uses "writer", so any warning here is about writer's own description or
    // responsibility.
    document.definitions.agents = {agent("writer", {}, c.description, c.responsibility),
                                   agent("boss", {"agent:app/writer"}, "Boss")};
    auto warnings = check_agent_capability_descriptions(document);
    EXPECT_EQ(warnings.size(), c.warns ? 1u : 0u) << c.what;
  }
}

TEST(AgentDescriptionCheck, TwoAgentsUsingOneUndescribedSkillWarnInAgentOrder) {
  AirDocument document;
  document.definitions.skills = {AirSkill{.id = "skill:app/s", .name = "s"}};
  document.definitions.agents = {agent("first", {"skill:app/s"}, "F"),
                                 agent("second", {"skill:app/s"}, "S")};
  // One undescribed skill is reported once for each agent that uses it, in the order the agents
  // are listed.
  EXPECT_EQ(messages(check_agent_capability_descriptions(document)),
            (std::vector<std::string>{warning_text("skill:app/s", "agent:app/first"),
                                      warning_text("skill:app/s", "agent:app/second")}));
}

TEST(AgentDescriptionCheck, LaterKindReplacesAnEarlierOneUnderTheSameId) {
  AirDocument document;
  document.definitions.tools = {AirTool{.id = "shared", .name = "t", .description = "Described"}};
  document.definitions.functions = {AirFunction{.id = "shared", .name = "f"}};
  document.definitions.agents = {agent("bot", {"shared"}, "Bot")};
  // The use resolves to the undescribed function, not the described tool with the same id, so
  // exactly one warning results.
  EXPECT_EQ(check_agent_capability_descriptions(document).size(), 1u);
}

TEST(AgentDescriptionCheck, NoAgentsOrEmptyUsesGiveNothing) {
  AirDocument document;
  document.definitions.tools = {tool("t", std::nullopt)};
  // Undescribed definitions warn only when some agent uses them, and an agent with no uses adds
  // nothing.
  EXPECT_TRUE(check_agent_capability_descriptions(document).empty());
  document.definitions.agents = {agent("bot", {})};
  EXPECT_TRUE(check_agent_capability_descriptions(document).empty());
}

}  // namespace
}  // namespace jelvi
