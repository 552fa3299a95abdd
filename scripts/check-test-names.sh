#!/usr/bin/env bash
# Fails when two files of one test program define the same class, struct, union, enum or inline
# function (or function template) at namespace scope outside an anonymous namespace, naming both
# files. The tests of a library are one program (tests/CMakeLists.txt), and such a pair breaks the
# one-definition rule without an error: the linker keeps one definition and the other file's tests
# silently run with it. A name of a file's own belongs in an anonymous namespace; a name meant for
# several files belongs in one header. tests/support is counted with every library: every program
# links it. Functions that are neither inline nor templates need no check: two of them fail to link.
# Usage: scripts/check-test-names.sh [root]   (root: the repository, by default this one)
set -euo pipefail
root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
cd "$root"

mapfile -t files < <(find tests -path tests/data -prune -o -path tests/entries -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print | LC_ALL=C sort)
if ((${#files[@]} == 0)); then
  echo "Nombres de las pruebas: no hay archivos en $root/tests" >&2
  exit 2
fi

# Prints "<key>\t<file>:<line>" for every name a file defines at namespace scope outside an
# anonymous namespace. A light scanner, not a compiler: comments, literals (raw strings too) and
# preprocessor lines are skipped, braces are followed, and the text before each brace at namespace
# scope says what it opens.
definitions() {
  awk '
  function trim(s) { gsub(/[ \t]+/, " ", s); sub(/^ /, "", s); sub(/ $/, "", s); return s }
  # Removes a leading template <...> (balanced) and [[...]] attributes; sets templated.
  function strip_prefixes(s,   depth, i, c) {
    templated = 0
    while (1) {
      s = trim(s)
      if (s ~ /^\[\[/) { i = index(s, "]]"); if (!i) return s; s = substr(s, i + 2); continue }
      if (s !~ /^template ?</) return s
      templated = 1
      depth = 0
      for (i = index(s, "<"); i <= length(s); i++) {
        c = substr(s, i, 1)
        if (c == "<") depth++
        else if (c == ">" && --depth == 0) break
      }
      s = substr(s, i + 1)
    }
  }
  function scope_name(   i, name) {
    name = ""
    for (i = 1; i <= depth; i++) if (names[i] != "") name = name names[i] "::"
    return name
  }
  # The parameter types of a parameter list, names and defaults left out.
  function parameter_types(list,   n, parts, i, p, out, level, c, j, start) {
    out = ""; level = 0; start = 1; n = 0
    for (j = 1; j <= length(list) + 1; j++) {
      c = (j <= length(list)) ? substr(list, j, 1) : ","
      if (c == "<" || c == "(" || c == "[") level++
      else if (c == ">" || c == ")" || c == "]") level--
      else if (c == "," && level == 0) { parts[++n] = substr(list, start, j - start); start = j + 1 }
    }
    for (i = 1; i <= n; i++) {
      p = parts[i]
      sub(/=.*/, "", p)
      p = trim(p)
      p = squeeze(p)
      if (p ~ /[^ &*<>:]+[ &*>][A-Za-z_][A-Za-z_0-9]*$/) sub(/ ?[A-Za-z_][A-Za-z_0-9]*$/, "", p)
      out = out (i > 1 ? "," : "") trim(p)
    }
    return out
  }
  # Drops the spaces around punctuation, so "const Foo &" and "const Foo&" are one type.
  function squeeze(s,   out, i, c) {
    out = ""
    for (i = 1; i <= length(s); i++) {
      c = substr(s, i, 1)
      if (c == " " && (substr(out, length(out)) ~ /[&*<>,(]/ || substr(s, i + 1, 1) ~ /[&*<>,)]/)) continue
      out = out c
    }
    return out
  }
  # Cuts a class head after its name: at " final" or at the single colon of the base list.
  function class_name(s,   i, c) {
    sub(/ final( .*)?$/, "", s)
    for (i = 1; i <= length(s); i++) {
      c = substr(s, i, 1)
      if (c == ":" && substr(s, i - 1, 1) != ":" && substr(s, i + 1, 1) != ":") return substr(s, 1, i - 1)
    }
    return s
  }
  function record(key) {
    printf "%s\t%s:%d\n", key, FILENAME, head_line
  }
  # What the brace after head opens, at namespace scope.
  function open_brace(   h, name, open, n, words, level, i, c, before) {
    h = strip_prefixes(head)
    if (h ~ /^(inline )?namespace$/) { push("anon", ""); return }
    if (h ~ /^(inline )?namespace [A-Za-z_:0-9 ]+$/) {
      name = h; sub(/^(inline )?namespace /, "", name); gsub(/ /, "", name)
      push("ns", name); return
    }
    if (h ~ /^extern ""$/) { push("ns", ""); return }
    if (h ~ /^(class|struct|union|enum|enum class|enum struct) [A-Za-z_]/) {
      name = h
      sub(/^(class|struct|union|enum|enum class|enum struct) /, "", name)
      name = class_name(name)
      gsub(/ /, "", name)
      if (name ~ /^[A-Za-z_][A-Za-z_0-9:<>,*&]*$/) record("tipo " scope_name() name)
      push("other", ""); return
    }
    open = index(h, "(")
    if (open > 1 && h !~ /^(static|extern) / && (templated || h ~ /(^| )(inline|constexpr|consteval)( |$)/)) {
      before = trim(substr(h, 1, open - 1))
      n = split(before, words, " ")
      name = words[n]
      if (name ~ /^operator/ || (n > 1 && words[n - 1] ~ /operator$/)) name = (n > 1 && words[n - 1] ~ /operator$/) ? words[n - 1] name : name
      level = 0
      for (i = open; i <= length(h); i++) {
        c = substr(h, i, 1)
        if (c == "(") level++
        else if (c == ")" && --level == 0) break
      }
      if (name ~ /^[A-Za-z_~:<>=!+*\/%&|^\[\]-]+[A-Za-z_0-9]*$/ && name !~ /^[A-Z_0-9]+$/)
        record("función " scope_name() name "(" parameter_types(substr(h, open + 1, i - open - 1)) ")")
    }
    push("other", "")
  }
  function push(kind, name) {
    depth++; kinds[depth] = kind; names[depth] = name
    if (kind != "ns") hidden++
  }
  function pop() {
    if (depth == 0) return
    if (kinds[depth] != "ns") hidden--
    depth--
  }
  function add(text) {
    if (head !~ /[^ \t]/ && text ~ /[^ \t]/) head_line = FNR
    head = head text
  }
  FNR == 1 { depth = 0; hidden = 0; parens = 0; head = ""; in_comment = 0; raw_end = ""; continued = 0 }
  {
    line = $0
    if (in_comment || raw_end != "") {
      # Carried over from the line before.
    } else if (continued || line ~ /^[ \t]*#/) {
      continued = (line ~ /\\$/)
      next
    }
    while (line != "") {
      if (in_comment) {
        i = index(line, "*/")
        if (!i) { line = ""; break }
        line = substr(line, i + 2); in_comment = 0; continue
      }
      if (raw_end != "") {
        i = index(line, raw_end)
        if (!i) { line = ""; break }
        line = substr(line, i + length(raw_end)); raw_end = ""; continue
      }
      if (!match(line, /[{}();"'\''\/]/)) { add(line); break }
      c = substr(line, RSTART, 1)
      before = substr(line, 1, RSTART - 1)
      line = substr(line, RSTART + 1)
      if (c == "/") {
        if (substr(line, 1, 1) == "/") { add(before); line = ""; break }
        if (substr(line, 1, 1) == "*") { add(before " "); in_comment = 1; line = substr(line, 2); continue }
        add(before c); continue
      }
      if (c == "\"") {
        if (before ~ /(^|[^A-Za-z_0-9])(u8|u|U|L)?R$/) {
          i = index(line, "(")
          raw_end = ")" substr(line, 1, i - 1) "\""
          line = substr(line, i + 1)
          add(before "\"\""); continue
        }
        # An ordinary string ends at the next quote not escaped.
        while (match(line, /^([^"\\]|\\.)*"/)) { line = substr(line, RLENGTH + 1); break }
        add(before "\"\""); continue
      }
      if (c == "'\''") {
        if (before ~ /[A-Za-z_0-9]$/) { add(before); continue }  # a digit separator
        if (match(line, /^([^'\''\\]|\\.)*'\''/)) line = substr(line, RLENGTH + 1)
        add(before "0"); continue
      }
      add(before)
      if (c == "(") { parens++; add(c); continue }
      if (c == ")") { if (parens > 0) parens--; add(c); continue }
      if (parens > 0) { add(c); continue }  # braces and semicolons inside a call or a lambda
      if (c == ";") { head = ""; continue }
      if (c == "{") {
        if (hidden == 0) open_brace(); else push("other", "")
        head = ""; continue
      }
      if (c == "}") { pop(); head = ""; continue }
    }
    add(" ")
  }
  ' "$@"
}

# The programs a file belongs to: its library, or every library for tests/support.
libraries="$(printf '%s\n' "${files[@]}" | awk -F/ '$2 != "support" && NF > 2 { print $2 }' | LC_ALL=C sort -u)"
report="$(definitions "${files[@]}" | awk -F'\t' -v libraries="$libraries" '
  BEGIN { n = split(libraries, list, "\n") }
  {
    split($2, parts, "/")
    file = $2; sub(/:[0-9]+$/, "", file)
    if (parts[2] == "support") { for (i = 1; i <= n; i++) add(list[i], $1, $2, file) }
    else add(parts[2], $1, $2, file)
  }
  function add(library, key, where, file,   k) {
    k = library SUBSEP key
    if (index(SUBSEP files[k] SUBSEP, SUBSEP file SUBSEP)) return
    files[k] = files[k] SUBSEP file
    places[k] = places[k] (places[k] == "" ? "" : " y en ") where
    count[k]++
  }
  END {
    for (k in count) if (count[k] > 1) {
      split(k, parts, SUBSEP)
      printf "test_%s: %s se define en %s\n", parts[1], parts[2], places[k]
    }
  }' | LC_ALL=C sort -u)"

if [ -n "$report" ]; then
  echo "$report" >&2
  echo "Nombres de las pruebas: $(wc -l <<<"$report") nombres definidos en dos archivos de un mismo programa" \
    "(ponlos en un espacio de nombres anónimo o cámbiales el nombre)" >&2
  exit 1
fi
echo "Nombres de las pruebas: sin repetir en ningún programa"
