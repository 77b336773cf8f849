/*
 * Prints a syntax tree as a corpus-style S-expression without recursion. A tree cursor walks the
 * nodes in preorder, while a stack of flags records for each level entered whether its opening was
 * printed, so leaving a level closes a parenthesis only if one was opened. Output grows in a
 * doubling buffer. An allocation failure is remembered in the buffer or reported by push, and the
 * caller then gets NULL instead of a partial string.
 */
#include "sexp.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// data stays NUL-terminated after every successful append, and once failed is set, every later
// append does nothing.
typedef struct {
  char *data;
  size_t size;
  size_t capacity;
  bool failed;
} Buffer;

static void append(Buffer *buffer, const char *text) {
  size_t length = strlen(text);
  if (buffer->failed) return;
  // The + 1 keeps room for the terminator. Capacity starts at 256 and doubles until the text fits:
  // with size 250 and 10 new bytes, it grows to 512.
  if (buffer->size + length + 1 > buffer->capacity) {
    size_t capacity = buffer->capacity ? buffer->capacity : 256;
    while (capacity < buffer->size + length + 1) capacity *= 2;
    char *data = realloc(buffer->data, capacity);
    if (data == NULL) {
      buffer->failed = true;
      return;
    }
    buffer->data = data;
    buffer->capacity = capacity;
  }
  memcpy(buffer->data + buffer->size, text, length + 1);
  buffer->size += length;
}

// One of a stack of flags: did the walk print an opening parenthesis for this level?
typedef struct {
  bool *items;
  size_t size;
  size_t capacity;
} FlagStack;

// Returns false if growing fails, leaving the stack as it was.
static bool push(FlagStack *stack, bool value) {
  if (stack->size == stack->capacity) {
    size_t capacity = stack->capacity ? stack->capacity * 2 : 64;
    bool *items = realloc(stack->items, capacity * sizeof *items);
    if (items == NULL) return false;
    stack->items = items;
    stack->capacity = capacity;
  }
  stack->items[stack->size++] = value;
  return true;
}

// The first character of an unexpected piece of text, or -1 for invalid UTF-8.
static int32_t first_character(const char *source, uint32_t length, uint32_t offset) {
  if (source == NULL || offset >= length) return -1;
  const unsigned char *s = (const unsigned char *)source + offset;
  uint32_t left = length - offset;
  if (s[0] < 0x80) return s[0];
  // extra is the count of continuation bytes implied by the lead byte, and a lone continuation
  // byte (0x80 to 0xBF) gives -1. The mask keeps the lead's payload bits: C3 A9 gives (0x03 << 6)
  // | 0x29 = 233.
  int extra = s[0] >= 0xF0 ? 3 : s[0] >= 0xE0 ? 2 : s[0] >= 0xC0 ? 1 : -1;
  // A sequence that would run past the end of the source counts as invalid.
  if (extra < 0 || (uint32_t)extra >= left) return -1;
  int32_t code = s[0] & (0x3F >> extra);
  for (int i = 1; i <= extra; i++) {
    if ((s[i] & 0xC0) != 0x80) return -1;
    code = (code << 6) | (s[i] & 0x3F);
  }
  return code;
}

static void append_character(Buffer *buffer, int32_t c) {
  char text[16];
  switch (c) {
    case -1: snprintf(text, sizeof text, "INVALID"); break;
    case '\0': snprintf(text, sizeof text, "'\\0'"); break;
    case '\n': snprintf(text, sizeof text, "'\\n'"); break;
    case '\t': snprintf(text, sizeof text, "'\\t'"); break;
    case '\r': snprintf(text, sizeof text, "'\\r'"); break;
    default:
      // Printable ASCII is quoted, and every other code point is printed in decimal, so é prints
      // as 233.
      if (c > 0 && c < 128 && isprint(c)) {
        snprintf(text, sizeof text, "'%c'", (char)c);
      } else {
        snprintf(text, sizeof text, "%d", (int)c);
      }
  }
  append(buffer, text);
}

// Writes the opening of the cursor's node when it is shown; tells whether it was.
static bool open_node(Buffer *buffer, TSTreeCursor *cursor, bool is_root, const char *source,
                      uint32_t length) {
  TSNode node = ts_tree_cursor_current_node(cursor);
  bool missing = ts_node_is_missing(node);
  // A non-root anonymous node prints nothing and pushes a false flag, so no parenthesis is closed
  // for it.
  if (!ts_node_is_named(node) && !missing) {
    if (!is_root) return false;
    // An anonymous node asked for by itself is still printed, quoted.
    append(buffer, "(\"");
    append(buffer, ts_node_type(node));
    append(buffer, "\"");
    return true;
  }

  // Child nodes get a separating space and their field label, if they have one; the root gets
  // neither.
  if (!is_root) {
    append(buffer, " ");
    const char *field = ts_tree_cursor_current_field_name(cursor);
    if (field != NULL) {
      append(buffer, field);
      append(buffer, ": ");
    }
  }
  // An error leaf covering at least one byte prints as UNEXPECTED with its first character; a
  // zero-width error falls through to the plain "(" plus type form.
  if (ts_node_is_error(node) && ts_node_child_count(node) == 0 &&
      ts_node_end_byte(node) > ts_node_start_byte(node)) {
    append(buffer, "(UNEXPECTED ");
    append_character(buffer, first_character(source, length, ts_node_start_byte(node)));
  } else if (missing) {
    append(buffer, "(MISSING ");
    if (ts_node_is_named(node)) {
      append(buffer, ts_node_type(node));
    } else {
      append(buffer, "\"");
      append(buffer, ts_node_type(node));
      append(buffer, "\"");
    }
  } else {
    append(buffer, "(");
    append(buffer, ts_node_type(node));
  }
  return true;
}

char *jelvi_sexp_string(TSNode node, const char *source, uint32_t length) {
  Buffer buffer = {0};
  FlagStack shown = {0};
  TSTreeCursor cursor = ts_tree_cursor_new(node);

  // The root is always shown, so the stack starts with one entry. The walk ends when that entry is
  // popped.
  bool ok = push(&shown, open_node(&buffer, &cursor, true, source, length));
  while (ok && shown.size > 0) {
    if (ts_tree_cursor_goto_first_child(&cursor)) {
      ok = push(&shown, open_node(&buffer, &cursor, false, source, length));
      continue;
    }
    // A leaf: close it and every ancestor that has no further sibling to visit.
    for (;;) {
      // Pop the level being left and close it if it was shown. Then try a sibling, or climb; at
      // the root both fail with the stack empty, which ends the outer loop.
      if (shown.items[--shown.size]) append(&buffer, ")");
      if (ts_tree_cursor_goto_next_sibling(&cursor)) {
        ok = push(&shown, open_node(&buffer, &cursor, false, source, length));
        break;
      }
      if (!ts_tree_cursor_goto_parent(&cursor)) break;
    }
  }

  ts_tree_cursor_delete(&cursor);
  free(shown.items);
  // On any failure, the partial output is freed, so the caller gets either a complete string or
  // NULL.
  if (!ok || buffer.failed) {
    free(buffer.data);
    return NULL;
  }
  if (buffer.data == NULL) append(&buffer, "");
  return buffer.failed ? NULL : buffer.data;
}
