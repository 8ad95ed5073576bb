#!/usr/bin/env python3
"""Turns the UI string table (strings.tsv) into clsResources.h and clsResources.cpp.

Usage: gen_strings.py <strings.tsv> <outdir>

strings.tsv is UTF-8, tab-separated, with the header row "key kind en fr de" and one row per key.
The kind says which texts a row holds; the columns a kind does not use must stay empty:

    three   English, French and German
    fe      English and French; German reads the English text
    shared  one text (column en) for English and French, German its own
    const   one text (column en) whatever the language

Texts may use the escapes \\t, \\n, \\r and \\\\; everything else is taken literally, blanks included.
Every text has to be representable in Windows-1252, because the texts end up in message boxes,
job files and printer output that only carry that code page.

Any malformed row, duplicate key, unknown kind or key that cannot be a C++ identifier stops the
build with a message naming the line.
"""

import os
import re
import sys

KINDS = {
    # kind: (C++ enumerator, columns that must hold a text, columns that must stay empty)
    "three": ("Three", ("en", "fr", "de"), ()),
    "fe": ("FrenchEnglishOnly", ("en", "fr"), ("de",)),
    "shared": ("SharedFrenchEnglish", ("en", "de"), ("fr",)),
    "const": ("Constant", ("en",), ("fr", "de")),
}
HEADER = ["key", "kind", "en", "fr", "de"]

# Names the generated class already uses, so a key may not take them.
MEMBER_NAMES = {"clsResources", "text", "keyCount", "keyName", "keyFromName", "Kind", "kind",
                "m_language"}

CPP_KEYWORDS = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t char32_t
class compl concept const consteval constexpr constinit const_cast continue co_await co_return
co_yield decltype default delete do double dynamic_cast else enum explicit export extern false float
for friend goto if inline int long mutable namespace new noexcept not not_eq nullptr operator or
or_eq private protected public register reinterpret_cast requires return short signed sizeof static
static_assert static_cast struct switch template this thread_local throw true try typedef typeid
typename union unsigned using virtual void volatile wchar_t while xor xor_eq
final override import module
emit signals slots foreach forever
""".split())

IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")


class TableError(Exception):
    pass


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        if i + 1 >= len(text):
            raise TableError(f"{where}: text ends in a lone backslash")
        nxt = text[i + 1]
        mapped = {"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}.get(nxt)
        if mapped is None:
            raise TableError(f"{where}: unknown escape \\{nxt}")
        out.append(mapped)
        i += 2
    return "".join(out)


def check_key(key, where):
    if not IDENTIFIER.match(key):
        raise TableError(f"{where}: key {key!r} is not a valid C++ identifier")
    if key in CPP_KEYWORDS:
        raise TableError(f"{where}: key {key!r} is a C++ keyword")
    if key.startswith("_") and len(key) > 1 and (key[1].isupper() or key[1] == "_") or "__" in key:
        raise TableError(f"{where}: key {key!r} is an identifier reserved to the implementation")
    if key in MEMBER_NAMES:
        raise TableError(f"{where}: key {key!r} clashes with a member of clsResources")


def read_table(path):
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        raise TableError(f"{path}: {e.strerror}")
    try:
        content = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        raise TableError(f"{path}: not UTF-8 ({e})")
    if content.startswith("\ufeff"):
        raise TableError(f"{path}: starts with a byte-order mark")
    lines = content.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines:
        raise TableError(f"{path}: empty file")
    if lines[0].rstrip("\r").split("\t") != HEADER:
        raise TableError(f"{path}:1: header must be {' '.join(HEADER)} separated by tabs")
    rows = []
    seen = {}
    for number, line in enumerate(lines[1:], start=2):
        where = f"{path}:{number}"
        if "\r" in line:
            raise TableError(f"{where}: raw carriage return (write line breaks inside texts as \\r\\n)")
        fields = line.split("\t")
        if len(fields) != len(HEADER):
            raise TableError(f"{where}: {len(fields)} columns, expected {len(HEADER)}")
        key, kind = fields[0], fields[1]
        check_key(key, where)
        if key in seen:
            raise TableError(f"{where}: duplicate key {key!r} (first on line {seen[key]})")
        seen[key] = number
        if kind not in KINDS:
            raise TableError(f"{where}: kind {kind!r} is not one of {', '.join(KINDS)}")
        texts = {col: unescape(value, f"{where} ({col})") for col, value in zip(HEADER[2:], fields[2:])}
        _, required, empty = KINDS[kind]
        for col in required:
            if texts[col] == "":
                raise TableError(f"{where}: kind {kind} needs a text in column {col}")
        for col in empty:
            if texts[col] != "":
                raise TableError(f"{where}: kind {kind} keeps column {col} empty")
        for col, value in texts.items():
            try:
                value.encode("cp1252")
            except UnicodeEncodeError as e:
                raise TableError(f"{where} ({col}): {value[e.start]!r} has no Windows-1252 code")
        rows.append((key, kind, texts))
    if not rows:
        raise TableError(f"{path}: no keys")
    return rows


def resolve(kind, texts):
    """The texts for English, French and German after the rules of the row's kind."""
    en, fr, de = texts["en"], texts["fr"], texts["de"]
    if kind == "three":
        return en, fr, de
    if kind == "fe":
        return en, fr, en
    if kind == "shared":
        return en, en, de
    return en, en, en


def cpp_literal(text):
    out = ['u"']
    for ch in text:
        code = ord(ch)
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif ch == "?":
            out.append("\\?")  # no trigraph can form, whatever the compiler mode
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\r":
            out.append("\\r")
        elif ch == "\t":
            out.append("\\t")
        elif code < 0x20 or code == 0x7F:
            out.append(f"\\{code:03o}")
        elif code < 0x7F:
            out.append(ch)
        else:
            out.append(f"\\u{code:04X}")
    out.append('"')
    return "".join(out)


def write_file(path, content):
    # Written through a temporary so that an interrupted run never leaves half a file behind.
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(content)
    os.replace(tmp, path)


def header_text(rows):
    enumerators = "\n".join(f"    {key}," for key, _, _ in rows)
    accessors = "\n".join(f"    QString {key}() const {{ return text(ResKey::{key}); }}" for key, _, _ in rows)
    return f"""// Generated by foundation/strings/gen_strings.py from foundation/strings/strings.tsv. Do not edit.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

enum class ResKey : int {{
{enumerators}
}};

// The captions and messages of the user interface in English, French and German. The object holds
// no texts of its own: it reads the program-wide language at every call, so a change of language
// shows in the next read without any refresh.
class clsResources {{
public:
    enum class Kind {{ Three, FrenchEnglishOnly, SharedFrenchEnglish, Constant }};

    // Keeps a reference to the program-wide language (1 French, 2 German, anything else English).
    explicit clsResources(const qint16& language) : m_language(language) {{}}
    // A temporary would leave the reference dangling.
    explicit clsResources(const qint16&& language) = delete;

    // A value that names no key (only a cast can make one) gives an empty text, a null name and
    // Kind::Constant.
    QString text(ResKey key) const;

{accessors}

    static int keyCount();
    static const char* keyName(ResKey key);
    static std::optional<ResKey> keyFromName(const QString& name);
    static Kind kind(ResKey key);

private:
    const qint16& m_language;
}};
"""


def source_text(rows):
    text_rows = []
    for key, kind, texts in rows:
        en, fr, de = (cpp_literal(t) for t in resolve(kind, texts))
        text_rows.append(f"    {{{en}, {fr}, {de}}}, // {key}")
    kinds = ",\n".join(f"    K::{KINDS[kind][0]}" for _, kind, _ in rows)
    names = ",\n".join(f'    "{key}"' for key, _, _ in rows)
    by_name = sorted(range(len(rows)), key=lambda i: rows[i][0].encode("ascii"))
    sorted_rows = ",\n".join(f'    {{"{rows[i][0]}", {i}}}' for i in by_name)
    count = len(rows)
    return f"""// Generated by foundation/strings/gen_strings.py from foundation/strings/strings.tsv. Do not edit.
#include "foundation/clsResources.h"

#include <QByteArray>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {{

constexpr int kKeyCount = {count};

// English, French and German of every key, with the rules of the row's kind already applied.
constexpr QStringView kTexts[kKeyCount][3] = {{
{chr(10).join(text_rows)}
}};

using K = clsResources::Kind;
constexpr K kKinds[kKeyCount] = {{
{kinds}
}};

constexpr const char* kNames[kKeyCount] = {{
{names}
}};

struct NameIndex {{
    const char* name;
    int key;
}};
// The key names in byte order, for the lookup by name.
constexpr NameIndex kByName[kKeyCount] = {{
{sorted_rows}
}};

static_assert(std::size(kTexts) == kKeyCount && std::size(kKinds) == kKeyCount && std::size(kNames) == kKeyCount);

// -1 for a value that names no key (only a cast can make one).
int indexOf(ResKey key)
{{
    const int i = static_cast<int>(key);
    return i >= 0 && i < kKeyCount ? i : -1;
}}

}} // namespace

QString clsResources::text(ResKey key) const
{{
    const int i = indexOf(key);
    if (i < 0)
        return QString();
    const QStringView t = kTexts[i][m_language == 1 ? 1 : m_language == 2 ? 2 : 0];
    // The texts live for the whole run, so the string can share them instead of copying.
    return QString::fromRawData(t.data(), t.size());
}}

int clsResources::keyCount()
{{
    return kKeyCount;
}}

const char* clsResources::keyName(ResKey key)
{{
    const int i = indexOf(key);
    return i < 0 ? nullptr : kNames[i];
}}

std::optional<ResKey> clsResources::keyFromName(const QString& name)
{{
    const QByteArray wanted = name.toUtf8();
    const auto less = [](const NameIndex& entry, const char* n) {{ return std::strcmp(entry.name, n) < 0; }};
    const auto it = std::lower_bound(std::begin(kByName), std::end(kByName), wanted.constData(), less);
    if (it == std::end(kByName) || wanted.size() != static_cast<qsizetype>(std::strlen(it->name))
        || std::strcmp(it->name, wanted.constData()) != 0)
        return std::nullopt;
    return static_cast<ResKey>(it->key);
}}

clsResources::Kind clsResources::kind(ResKey key)
{{
    const int i = indexOf(key);
    return i < 0 ? Kind::Constant : kKinds[i];
}}
"""


def main(argv):
    if len(argv) != 3:
        print("usage: gen_strings.py <strings.tsv> <outdir>", file=sys.stderr)
        return 2
    tsv, outdir = argv[1], argv[2]
    try:
        rows = read_table(tsv)
    except TableError as e:
        print(f"gen_strings.py: error: {e}", file=sys.stderr)
        return 1
    os.makedirs(outdir, exist_ok=True)
    write_file(os.path.join(outdir, "clsResources.h"), header_text(rows))
    write_file(os.path.join(outdir, "clsResources.cpp"), source_text(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
