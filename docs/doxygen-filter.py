#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Doxygen input filter for the public headers.

The headers document every declaration with plain comments, which Doxygen
would skip. This filter, run on each header as Doxygen reads it, turns:

- the file's opening comment into the file's description (@file);
- a comment directly above a declaration (no blank line between) into that
  declaration's documentation; a table's description above its size
  constants into the documentation of the table's record; when several declarations follow one comment
  without a blank line, they become one member group sharing it;
- a comment after a member on its line into that member's documentation;
- in C++ headers, // comments the same way.

Section rulers (/* ---- Files ---- */), the SPDX licence line and comments
followed by a blank line stay plain. Lines are seldom added (the @file line of a C++ header, a one-line table
description), so Doxygen's line numbers stay close to the header's.
"""
import re
import sys

RULER = re.compile(r"^\s*/\*\s*(-{3,}|={3,})")
STRUCT = re.compile(r"^struct (\w+_s) \{")
TRAILING_C = re.compile(r"^(?P<code>\s*\S.*?;?\s*)/\*(?!\*)(?P<rest>.*)$")
TRAILING_CPP = re.compile(r"^(?P<code>\s*[^/\s].*?)//(?!/)(?P<rest>.*)$")


def comment_end(lines, i, cpp):
    """Index of the last line of the comment starting at line i."""
    if cpp and lines[i].lstrip().startswith("//"):
        j = i
        while j + 1 < len(lines) and lines[j + 1].lstrip().startswith("//"):
            j += 1
        return j
    j = i
    while "*/" not in lines[j] and j + 1 < len(lines):
        j += 1
    return j


def declaration_run(lines, start):
    """The lines after a comment up to a blank line or another comment,
    and how many of them end a declaration."""
    j, ends, braces = start, 0, False
    while j < len(lines):
        s = lines[j].strip()
        if not s or s.startswith("/*") or s.startswith("//") or s.startswith("#"):
            break
        if s.endswith(";"):
            ends += 1
        braces = braces or "{" in s or "}" in s
        j += 1
    return j, 0 if braces else ends


def table_record(lines, start):
    """Name of the first "struct name_s {" after line start, up to the next
    ruler; None when there is none."""
    for j in range(start, len(lines)):
        if RULER.match(lines[j]) and "====" in lines[j]:
            return None
        m = STRUCT.match(lines[j])
        if m:
            return m.group(1)
    return None


def escape_comment_backslashes(lines, cpp):
    """Backslashes inside comments as Doxygen's \\, so that text such as
    "\\xNN" is not read as a command; code (macro line continuations) is
    left alone."""
    out, in_c = [], False
    for line in lines:
        res, i = [], 0
        while i < len(line):
            if in_c:
                if line.startswith("*/", i):
                    in_c = False
                    res.append("*/")
                    i += 2
                    continue
                res.append("\\\\" if line[i] == "\\" else line[i])
                i += 1
                continue
            if line.startswith("/*", i):
                in_c = True
                res.append("/*")
                i += 2
                continue
            if line.startswith("//", i):
                res.append(line[i:].replace("\\", "\\\\"))
                break
            if line[i] == '"':
                # A string literal: copied as it is.
                j = i + 1
                while j < len(line) and line[j] != '"':
                    j += 2 if line[j] == "\\" else 1
                res.append(line[i : j + 1])
                i = j + 1
                continue
            res.append(line[i])
            i += 1
        out.append("".join(res))
    return out


def filter_text(text, path):
    cpp = path.endswith(".hpp")
    lines = escape_comment_backslashes(text.split("\n"), cpp)
    out = list(lines)
    seen_first = False
    i = 0
    while i < len(lines):
        line = lines[i]
        stripped = line.lstrip()
        starts_c = stripped.startswith("/*") and not stripped.startswith("/**")
        starts_cpp = cpp and stripped.startswith("//") and not stripped.startswith("///")
        if (starts_c or starts_cpp) and "SPDX-License-Identifier" in line:
            i += 1  # the licence line stays out of the documentation
            continue
        if starts_c or starts_cpp:
            end = comment_end(lines, i, cpp)
            indent = line[: len(line) - len(stripped)]
            if not seen_first:
                seen_first = True
                name = path.rsplit("/", 1)[-1]
                if starts_c:
                    out[i] = indent + "/** @file " + name + stripped[2:]
                else:
                    for k in range(i, end + 1):
                        out[k] = lines[k].replace("//", "///", 1)
                    out[i] = "/// @file " + name + "\n" + out[i]
                i = end + 1
                continue
            if RULER.match(line):
                i = end + 1
                continue
            after = end + 1
            next_line = lines[after].lstrip() if after < len(lines) else ""
            if next_line.startswith("#define") and starts_c:
                # A table's description above its size constants documents
                # the table's record, the next "struct name_s {".
                record = table_record(lines, after)
                if record:
                    rest = stripped[2:]
                    # The name must end its line (what follows would be
                    # taken for a header name).
                    out[i] = indent + "/** @struct " + record + (
                        "\n * " + rest.lstrip() if rest.strip() else rest)
                    i = end + 1
                    continue
            if next_line.startswith("/*") or next_line.startswith("//"):
                # A heading over the comment that follows.
                i = end + 1
                continue
            if next_line and not next_line.startswith("#if"):
                if starts_c:
                    out[i] = indent + "/**" + stripped[2:]
                else:
                    for k in range(i, end + 1):
                        out[k] = lines[k].replace("//", "///", 1)
                run_end, ends = declaration_run(lines, after)
                if ends > 1:
                    # One comment for a run of declarations: a member group.
                    out[i] = indent + "/**@{*/ " + out[i].lstrip()
                    out[run_end - 1] = out[run_end - 1] + " /**@}*/"
            i = end + 1
            continue
        m = TRAILING_C.match(line) if not stripped.startswith("#include") else None
        if m and "/**" not in line and not stripped.startswith("*"):
            out[i] = m.group("code") + "/**<" + m.group("rest")
        elif cpp:
            m = TRAILING_CPP.match(line)
            if m and not stripped.startswith("//"):
                out[i] = m.group("code") + "///<" + m.group("rest")
        i += 1
    return "\n".join(out)


def main():
    path = sys.argv[1]
    with open(path, encoding="utf-8") as f:
        text = f.read()
    sys.stdout.write(filter_text(text, path))


if __name__ == "__main__":
    main()
