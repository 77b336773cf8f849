/*
 * Reads corpus files, splits them into cases, and normalizes and lays out S-expressions so they
 * can be compared and rewritten. The text is first cut into lines recorded as byte offsets, so
 * each case keeps the byte range of its expected tree in the original text, and a rewrite can
 * replace that range in place. Parsing stops at the first malformed spot and reports it in the
 * file's problem with a one-based line number; the cases read before that point are kept.
 * read_corpus_dir reads a directory's `.txt` files in sorted order through read_corpus_file, which
 * passes the whole text to parse_corpus_file.
 */
#include "corpus_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace jelvi::grammar_test {
namespace {

// For a line ended by a newline, next is end + 1; for a last line without one, end and next both
// equal the text size.
struct Line {
  std::size_t begin;  // offset of the first character
  std::size_t end;    // offset of the line end (or of the end of text)
  std::size_t next;   // offset of the following line
};

// A final newline adds no empty line after it: "a\nb\n" gives {0,1,2} and {2,3,4}, and empty text
// gives no lines. A CR before a newline stays inside the line's range.
std::vector<Line> split_lines(const std::string &text) {
  std::vector<Line> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) {
      lines.push_back({begin, text.size(), text.size()});
      break;
    }
    lines.push_back({begin, end, end + 1});
    begin = end + 1;
  }
  return lines;
}

// A line of three or more `mark` characters, optionally followed by trailing blanks or a CR.
bool is_rule_line(const std::string &text, const Line &line, char mark) {
  std::size_t i = line.begin;
  while (i < line.end && text[i] == mark) i++;
  // Fewer than three marks, such as `==`, is not a rule line; any other character after the marks,
  // text included, also disqualifies the line.
  if (i - line.begin < 3) return false;
  while (i < line.end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) i++;
  return i == line.end;
}

// An all-blank string trims to empty; CR and LF count as blanks along with spaces and tabs.
std::string trim(const std::string &text) {
  std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  std::size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

}  // namespace

// Each case runs from a header line through its closing header, its source up to the `---`
// divider, and its expected text up to the next header line or the end of the text.
CorpusFile parse_corpus_file(const std::string &path, const std::string &text) {
  CorpusFile file;
  file.path = path;
  file.text = text;
  const std::string file_name = std::filesystem::path(path).filename().string();
  const std::vector<Line> lines = split_lines(text);
  auto fail = [&](std::size_t line_index, const std::string &what) {
    file.problem = path + ":" + std::to_string(line_index + 1) + ": " + what;
    return file;
  };

  // Leading blank lines are skipped; any other text before the first header is reported as an
  // error.
  std::size_t i = 0;
  while (i < lines.size() && trim(text.substr(lines[i].begin, lines[i].end - lines[i].begin)).empty()) i++;
  while (i < lines.size()) {
    if (!is_rule_line(text, lines[i], '=')) return fail(i, "expected a header line of `=`");
    CorpusCase c;
    c.file = file_name;
    std::size_t j = i + 1;
    // Every non-blank line up to the closing `=` line is either an attribute or part of the name,
    // and several name lines are joined with one space.
    for (; j < lines.size() && !is_rule_line(text, lines[j], '='); j++) {
      std::string line = trim(text.substr(lines[j].begin, lines[j].end - lines[j].begin));
      if (line.empty()) continue;
      if (line[0] == ':') {
        if (line == ":error") {
          c.expect_error = true;
        } else if (line == ":skip") {
          c.skip = true;
        } else {
          return fail(j, "unknown attribute " + line);
        }
      } else {
        c.name += (c.name.empty() ? "" : " ") + line;
      }
    }
    // Reaching the end without a closing header is reported at the opening header.
    if (j == lines.size()) return fail(i, "header is not closed");
    if (c.name.empty()) return fail(i, "case without a name");

    std::size_t source_begin = lines[j].next;
    std::size_t k = j + 1;
    while (k < lines.size() && !is_rule_line(text, lines[k], '-')) k++;
    if (k == lines.size()) return fail(j, "case `" + c.name + "` has no `---` divider");
    // The line end just before the divider is not part of the source, and with CRLF both bytes are
    // dropped: "give 1\r\n---" yields "give 1".
    std::size_t source_end = lines[k].begin;
    if (source_end > source_begin && text[source_end - 1] == '\n') {
      source_end--;
      if (source_end > source_begin && text[source_end - 1] == '\r') source_end--;
    }
    c.source = text.substr(source_begin, source_end - source_begin);

    std::size_t m = k + 1;
    while (m < lines.size() && !is_rule_line(text, lines[m], '=')) m++;
    // The range runs from after the divider to the start of the next header, or to the end of the
    // text for the last case, so it includes the blank lines that separate cases; the updater
    // replaces exactly this range.
    c.expected_begin = lines[k].next;
    c.expected_end = m < lines.size() ? lines[m].begin : text.size();
    c.expected = trim(text.substr(c.expected_begin, c.expected_end - c.expected_begin));
    file.cases.push_back(std::move(c));
    // The next round starts at the header that ended this case; when m reaches lines.size(), the
    // loop ends.
    i = m;
  }
  return file;
}

CorpusFile read_corpus_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    CorpusFile file;
    file.path = path;
    file.problem = path + ": cannot be read";
    return file;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse_corpus_file(path, text.str());
}

// The error_code overload does not throw. A directory that cannot be opened yields no paths plus
// one file entry that carries the problem, and sorting makes the order independent of the
// filesystem.
std::vector<CorpusFile> read_corpus_dir(const std::string &dir) {
  std::vector<std::string> paths;
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator(dir, error)) {
    if (entry.path().extension() == ".txt") paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<CorpusFile> files;
  if (error) {
    CorpusFile file;
    file.path = dir;
    file.problem = dir + ": " + error.message();
    files.push_back(std::move(file));
  }
  for (const auto &path : paths) files.push_back(read_corpus_file(path));
  return files;
}

// Example: "(a\n  (b) )" becomes "(a (b))". Leading blanks are dropped because out is still empty,
// and trailing blanks are never written because no character follows them.
std::string normalize_sexp(const std::string &sexp) {
  std::string out;
  bool pending_space = false;
  for (char c : sexp) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      pending_space = true;
      continue;
    }
    if (pending_space && !out.empty() && out.back() != '(' && c != ')') out += ' ';
    pending_space = false;
    out += c;
  }
  return out;
}

std::string layout_sexp(const std::string &sexp) {
  // Breaks the line before every opening parenthesis that follows a space, or a field label
  // followed by one; a quoted token such as (MISSING "(") is left intact.
  const std::string flat = normalize_sexp(sexp);
  std::string out;
  // depth counts the open parentheses so that each new line is indented two spaces per level: "(a
  // (b (c)))" becomes "(a\n  (b\n    (c)))".
  int depth = 0;
  bool in_quote = false;
  for (std::size_t i = 0; i < flat.size(); i++) {
    char c = flat[i];
    // Inside a double-quoted token, everything is copied unchanged up to the next quote.
    if (in_quote) {
      out += c;
      if (c == '"') in_quote = false;
      continue;
    }
    if (c == '"') {
      in_quote = true;
      out += c;
      continue;
    }
    if (c == '\'') {  // a character of (UNEXPECTED 'c'), which may itself be a quote
      // The search starts at i + 2 so that the quoted character, which may itself be a quote, is
      // not taken as the closer; without a closer, the rest is copied.
      std::size_t close = flat.find('\'', i + 2);
      if (close == std::string::npos) close = flat.size() - 1;
      out.append(flat, i, close - i + 1);
      i = close;
      continue;
    }
    // A space right after a label's colon is kept, so `field: (x)` stays on one line.
    if (c == ' ' && !out.empty() && out.back() != ':') {
      // Start a new line before `(` or before `label: (`, never between a label and its node.
      std::size_t next = i + 1;
      std::size_t colon = flat.find(": ", next);
      // The next word must end exactly at a ": " directly followed by `(`, as in " name:
      // (value_identifier)"; requiring that no blank or parenthesis comes first keeps a later
      // label from matching.
      bool labelled = colon != std::string::npos && flat.find_first_of(" ()", next) == colon + 1 &&
                      colon + 2 < flat.size() && flat[colon + 2] == '(';
      if (next < flat.size() && (flat[next] == '(' || labelled)) {
        out += '\n';
        out.append(static_cast<std::size_t>(2 * depth), ' ');
        continue;
      }
      out += c;
      continue;
    }
    if (c == '(') depth++;
    if (c == ')') depth--;
    out += c;
  }
  return out;
}

}  // namespace jelvi::grammar_test
