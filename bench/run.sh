#!/bin/sh
# Builds in Release and prints the figures: Google Benchmark runs of the
# workbench's inner loops on real texts, and whole-program runs in tmux,
# then one table of all of them (name, figure, unit).
#   bench/run.sh [benchmark filter regex]
# Texts come from Debian's bible-kjv package at run time:
#   genesis.txt  the Book of Genesis
#   kjv2mb.txt   the first 2 MB of the whole Bible
#   kjv.txt      the whole Bible, verse references included
#   hebgen.txt   Genesis in Hebrew, UTF-8 (bibledit-data, through make_bible_text)
#   tanakh.txt   the whole Hebrew Bible the same way
# ZEPHRAN_BENCH_WHOLE=0 leaves out the whole-program runs.
set -e
cd "$(dirname "$0")/.."
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZEPHRAN_BENCH=ON -DZEPHRAN_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
texts="$PWD/$build/texts"
mkdir -p "$texts"
command -v bible >/dev/null || { echo "bench: install Debian's bible-kjv package" >&2; exit 1; }
[ -s "$texts/genesis.txt" ] || bible gen1:1-gen50:26 > "$texts/genesis.txt"
[ -s "$texts/kjv2mb.txt" ] || bible gen1:1-rev22:21 | head -c 2000000 > "$texts/kjv2mb.txt"
[ -s "$texts/kjv.txt" ] || bible -f 'Gen1:1-Rev22:21' > "$texts/kjv.txt"
# Genesis in Hebrew (UTF-8, pointed) from the bibledit-data package.
if [ -x "$build/bin/make_bible_text" ] && [ ! -s "$texts/hebgen.txt" ]; then
  "$build/bin/make_bible_text" Gen > "$texts/hebgen.txt" || rm -f "$texts/hebgen.txt"
fi
# The server's texts: Genesis and the Torah as labelled verses
# ("Gen 1:1<TAB>..."), for bench/serve_bench.cpp and the page's figures.
if [ -x "$build/bin/make_bible_text" ] && [ ! -s "$texts/serve/torah.txt" ]; then
  mkdir -p "$texts/serve"
  "$build/bin/make_bible_text" -r Gen | sed 's/^\([^ ]* [0-9]*:[0-9]*\) /\1\t/' > "$texts/serve/genesis.txt"
  for book in Gen Exod Lev Num Deut; do "$build/bin/make_bible_text" -r "$book"; done |
    sed 's/^\([^ ]* [0-9]*:[0-9]*\) /\1\t/' > "$texts/serve/torah.txt" || rm -f "$texts/serve/torah.txt"
fi
# The whole Tanakh in Hebrew, book by book in the order of the Hebrew canon.
if [ -x "$build/bin/make_bible_text" ] && [ ! -s "$texts/tanakh.txt" ]; then
  for book in Gen Exod Lev Num Deut Josh Judg 1Sam 2Sam 1Kgs 2Kgs Isa Jer Ezek Hos Joel Amos Obad Jonah Mic \
              Nah Hab Zeph Hag Zech Mal Ps Prov Job Song Ruth Lam Eccl Esth Dan Ezra Neh 1Chr 2Chr; do
    "$build/bin/make_bible_text" "$book" || { rm -f "$texts/tanakh.txt.part"; break; }
  done > "$texts/tanakh.txt.part" && [ -s "$texts/tanakh.txt.part" ] && mv "$texts/tanakh.txt.part" "$texts/tanakh.txt"
fi
export ZEPHRAN_BENCH_TEXTS="$texts"
json="$PWD/$build/zep_bench.json"
tsv="$PWD/$build/whole_program.tsv"
rm -f "$json" "$tsv"
echo "== Google Benchmark =="
"$build/bin/zep_bench" --benchmark_filter="${1:-.}" --benchmark_counters_tabular=true \
  --benchmark_out="$json" --benchmark_out_format=json || echo "bench: zep_bench failed" >&2
if [ -x bench/whole_program.sh ] && [ "${ZEPHRAN_BENCH_WHOLE:-1}" != 0 ]; then
  echo
  echo "== Whole-program runs =="
  bench/whole_program.sh "$build" "$tsv" || echo "bench: whole-program runs failed" >&2
fi
if [ "${ZEPHRAN_BENCH_WHOLE:-1}" != 0 ] && [ -s "$texts/serve/genesis.txt" ]; then
  echo
  echo "== The server's page in the browser =="
  [ -d tests/web/node_modules/playwright-core ] || npm ci --prefix tests/web --no-audit --no-fund >/dev/null
  ZEPHRAN="$PWD/$build/bin/zephran" node bench/serve_page_bench.js "$texts/serve" >> "$tsv" ||
    echo "bench: the page's figures failed (needs node, chromium and tests/web's npm packages)" >&2
fi
echo
echo "== Figures =="
command -v python3 >/dev/null || { echo "bench: python3 is needed for the table" >&2; exit 1; }
python3 - "$json" "$tsv" <<'PY'
import json, os, sys

# Times in the largest unit that keeps the figure at 1 or more.
SCALE = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def readable(value, unit):
    seconds = value * SCALE.get(unit, 1e-9)
    for name in ("s", "ms", "us", "ns"):
        if seconds >= SCALE[name] or name == "ns":
            return "%.3f" % (seconds / SCALE[name]), name


rows, notes = [], []
json_path, tsv_path = sys.argv[1], sys.argv[2]
data = {"benchmarks": []}
if os.path.exists(json_path):
    try:
        with open(json_path) as f:
            data = json.load(f)
    except ValueError:
        rows.append(("zep_bench", "n/a", "", "its JSON output could not be read"))
else:
    rows.append(("zep_bench", "n/a", "", "no results"))
for b in data.get("benchmarks", []):
    if b.get("run_type") == "aggregate":
        continue
    name = b.get("name", "?")
    if b.get("error_occurred"):
        rows.append((name, "n/a", "", b.get("error_message", "")))
        continue
    figure, unit = readable(b["real_time"], b.get("time_unit", "ns"))
    note = ""
    if "x_floor" in b and "phrases_per_s" in b:
        # The command line's search, the whole program against the floor.
        note = "best run: %.2fx the floor (%.1f ms), %.3g phrases/s, %.0f MB/s of report" % (
            b["x_floor"], b.get("floor_ms", 0), b["phrases_per_s"], b.get("MB_per_s", 0))
    elif "best_s" in b:
        note = "best run %.2f s, one thread" % b["best_s"]
    elif "peak_MB" in b:
        note = "peak %.1f MB against the bound of %.1f MB (64 MB beside the text): %.2fx" % (
            b["peak_MB"], b.get("bound_MB", 0), b.get("x_bound", 0))
    elif "x_floor" in b:
        # A case timed against its floor in the same run (the label says
        # what the floor is); the phrase search also against the literal walk.
        floor = b.get("label", "").replace("floor: ", "")
        note = "best run: %.2fx the floor (%.3f ms%s)" % (
            b["x_floor"], b.get("floor_ms", 0), ", " + floor if floor else "")
        if "x_literal" in b:
            note += ", %.0fx faster than the literal walk" % b["x_literal"]
    elif "bytes_per_second" in b:
        note = "%.0f MB/s" % (b["bytes_per_second"] / 1e6)
    elif "items_per_second" in b:
        note = "%.3g items/s" % b["items_per_second"]
    rows.append((name, figure, unit, note))
if os.path.exists(tsv_path):
    with open(tsv_path) as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if parts[0] == "#note" and len(parts) > 1:
                notes.append(parts[1])
            elif len(parts) >= 3:
                rows.append(("whole/" + parts[0], parts[1], parts[2], "wall clock, median"))
else:
    rows.append(("whole/*", "n/a", "", "no whole-program results"))
width = max(len(r[0]) for r in rows)
print("%-*s  %12s  %-4s  %s" % (width, "name", "figure", "unit", "note"))
print("-" * (width + 40))
for r in rows:
    print("%-*s  %12s  %-4s  %s" % (width, r[0], r[1], r[2], r[3]))
for n in notes:
    print("note: " + n)
PY
