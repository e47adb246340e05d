#!/usr/bin/env python3
# Lists the functions of the sources longer than a limit (default 100
# lines), longest first: tools/long_functions.py [LIMIT], from the source
# folder. A heuristic:
# comments and strings are blanked, and a "{" whose text since the last
# ";", "{" or "}" reads as a function head (a name, a parameter list, then
# const/override/noexcept/a trailing return type or a constructor's
# initialisers) opens a function that ends at its matching "}".
import re, subprocess, sys
limit = int(sys.argv[1]) if len(sys.argv) > 1 else 100
files = subprocess.check_output(['git', 'ls-files', '*.cpp', '*.h']).decode().split()
control = {'if', 'for', 'while', 'switch', 'catch', 'return', 'else', 'do', 'sizeof', 'decltype'}
rows = []
for f in files:
    if f.startswith(('tests/', 'bench/', 'fuzz/')): continue
    src = open(f, errors='replace').read()
    src = re.sub(r'//[^\n]*|/\*.*?\*/', lambda m: re.sub(r'[^\n]', ' ', m.group(0)), src, flags=re.S)
    src = re.sub(r'"(\\.|[^"\\\n])*"|\'(\\.|[^\'\\\n])*\'', lambda m: '"' + ' ' * (len(m.group(0)) - 2) + '"', src)
    src = re.sub(r'^[ \t]*#[^\n]*', lambda m: ' ' * len(m.group(0)), src, flags=re.M)
    stack = []  # (is_function, start offset, name)
    last = 0
    inside_fn = 0
    for i, ch in enumerate(src):
        if ch in ';':
            last = i + 1
        elif ch == '{':
            text = re.sub(r'^(\[\[[^\]]*\]\]\s*)+', '', src[last:i].strip())
            m = re.search(r'([~\w:]+(?:<[^<>]*>)?|operator\s*\S+)\s*\(', text)
            is_fn = False
            if inside_fn == 0 and m and ')' in text:
                word = re.match(r'[~\w]+', text)
                first = word.group(0) if word else ''
                name = m.group(1)
                if first not in control and name.split('::')[-1] not in control and not text.startswith('['):
                    is_fn = True
            stack.append((is_fn, i, m.group(1) if is_fn else ''))
            if is_fn: inside_fn += 1
            last = i + 1
        elif ch == '}':
            if stack:
                is_fn, start, name = stack.pop()
                if is_fn:
                    inside_fn -= 1
                    a = src.count('\n', 0, start) + 1
                    b = src.count('\n', 0, i) + 1
                    # the head's first line
                    head = src.count('\n', 0, src.rfind('\n', 0, last) + 1) + 1
                    n = b - a + 1
                    if n > limit: rows.append((n, f, a, name))
            last = i + 1
for n, f, ln, name in sorted(rows, reverse=True):
    print(f"{n:5d} {f}:{ln} {name}")
